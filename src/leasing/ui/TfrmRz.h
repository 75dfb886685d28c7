#pragma once

#include "leasing/CheckIn.h"

#include <QDialog>
#include <QHash>

class DataBinder;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// 客户入住登记: checks a tenant into the room the rooms window picked (Picked::room()). The
// boxes are bound to the new lease; leaving a box runs its rule; 确定 saves and then offers the
// contract and the receipt.
class TfrmRz : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRz(QWidget* parent = nullptr);
    ~TfrmRz() override;

    CheckIn& checkIn() { return m_checkIn; }
    QWidget* control(const QString& field) const { return m_controls.value(field); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* pickTenantButton() const { return m_pickTenant; }
    QLabel* rentLabel() const { return m_rentLabel; }

    // The commands, as their buttons run them.
    // The hidden room 选: another room through the room picker, with a new lease for it.
    void pickRoom();
    QPushButton* pickRoomButton() const { return m_pickRoom; }
    void pickTenant();
    void pickCoTenant(int n);
    bool save();
    void printContract();
    void printReceipt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void bind(QWidget* control, const QString& field);
    void leave(QWidget* control);
    void showPaymentType(bool daily);
    void showOccupants();
    void showCoTenantNames();

    CheckIn m_checkIn;
    bool m_ready = false;
    bool m_saving = false;
    DataBinder* m_binder = nullptr;
    QHash<QString, QWidget*> m_controls;
    QHash<QObject*, QString> m_fieldOf;
    QLabel* m_rentLabel = nullptr;
    QSpinBox* m_jfdate = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_pickTenant = nullptr;
    QPushButton* m_pickRoom = nullptr;
    QLineEdit* m_coTenant[5] = {};
    QPushButton* m_pickCoTenant[5] = {};
};
