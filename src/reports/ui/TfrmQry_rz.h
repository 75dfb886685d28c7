#pragma once

#include "reports/ui/TfrmBase_Qry.h"

// 客户入住浏览: the check-ins whose first charge date lies in a date range, newest first.
class TfrmQry_rz : public TfrmBase_Qry {
    Q_OBJECT
public:
    explicit TfrmQry_rz(QWidget* parent = nullptr);

protected:
    QString statement() const override;
    void presetPeriod() override;
};
