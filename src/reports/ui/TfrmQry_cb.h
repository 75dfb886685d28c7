#pragma once

#include "reports/ui/TfrmBase_Qry.h"

// 抄表浏览: readings and bills of a month range, paid ones highlighted.
class TfrmQry_cb : public TfrmBase_Qry {
    Q_OBJECT
public:
    explicit TfrmQry_cb(QWidget* parent = nullptr);

protected:
    QString statement() const override;
};
