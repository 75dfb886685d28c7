#pragma once

#include <QDialog>

class AmountEdit;
class DataBinder;
class DatasetModel;
class Payment;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TDM;

// 租户交钱: the open bills, their charges adjusted, and the payment taken in TfrmSf_sub.
class TfrmSf : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSf(QWidget* parent = nullptr);
    ~TfrmSf() override;

    QTableView* grid() const { return m_grid; }
    QPushButton* button(const QString& caption) const;
    Payment& payment() { return *m_payment; }
    // "收费": the payment dialog for the current bill (made by `makeDialog` in tests).
    void takePayment();
    // The room code in the quick search and that room's open bills (the check-out's detour).
    Q_INVOKABLE void setRoomCode(const QString& code);

private:
    void setEditing(bool editing);
    void chargeLeft(AmountEdit* edit);

    TDM& m_dm;
    Payment* m_payment = nullptr;
    DatasetModel* m_model = nullptr;
    DataBinder* m_binder = nullptr;
    QTableView* m_grid = nullptr;
    QGroupBox* m_info = nullptr;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_searchDisplay = nullptr;
    QList<QPushButton*> m_buttons;
};
