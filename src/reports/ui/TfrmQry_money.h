#pragma once

#include "reports/ui/TfrmBase_Qry.h"

// 收费浏览: the paid bills of a month range, with the reprint of the focused bill (补收费单).
class TfrmQry_money : public TfrmBase_Qry {
    Q_OBJECT
public:
    explicit TfrmQry_money(QWidget* parent = nullptr);
    // 补收费单: the notice box first when the office prints notices, then the receipt.
    void reprint();

protected:
    QString statement() const override;
};
