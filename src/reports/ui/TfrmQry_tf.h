#pragma once

#include "reports/ui/TfrmBase_Qry.h"

// 退房浏览: the check-outs of a date range.
class TfrmQry_tf : public TfrmBase_Qry {
    Q_OBJECT
public:
    explicit TfrmQry_tf(QWidget* parent = nullptr);

protected:
    QString statement() const override;
};
