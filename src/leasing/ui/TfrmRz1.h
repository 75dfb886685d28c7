#pragma once

#include "data/ui/EditWindowBase.h"
#include "leasing/LeaseCorrection.h"

class QLineEdit;

// 入住纠正: the leases in a grid beside their input panel; edit or delete a lease. The account
// audit opens it for one room through filterRoom().
class TfrmRz1 : public EditWindowBase {
    Q_OBJECT
public:
    explicit TfrmRz1(QWidget* parent = nullptr);
    ~TfrmRz1() override;

    LeaseCorrection& correction() { return m_correction; }
    // Shows the leases of one room ("查询显示" with its code).
    void filterRoom(const QString& roomCode);
    void query();
    void history();
    void all();

protected:
    void onEdit() override;
    void onDelete() override;
    void onSave() override;
    void onCancel() override;
    void onRefresh() override;

private:
    void buildSearch();
    void buildPanel();
    void pickTenant();

    LeaseCorrection m_correction;
    QLineEdit* m_roomCode = nullptr;
    QLineEdit* m_displayCode = nullptr;
    QLineEdit* m_tenant = nullptr;
};
