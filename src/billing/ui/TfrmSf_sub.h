#pragma once

#include <QDialog>

class AmountEdit;
class DataBinder;
class Payment;
class QPushButton;
class TDM;

// 财务收费: the receivable, the amount received and the payment date of the bill being
// paid. "确定" takes the payment; "返回" leaves the bill open.
class TfrmSf_sub : public QDialog {
    Q_OBJECT
public:
    TfrmSf_sub(TDM& dm, Payment& payment, QWidget* parent = nullptr);

    AmountEdit* receivableEdit() const { return m_ysje; }
    AmountEdit* receivedEdit() const { return m_received; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* returnButton() const { return m_return; }
    qint64 paidBill() const { return m_paid; }

private:
    void confirm();
    TDM& m_dm;
    Payment& m_payment;
    DataBinder* m_binder = nullptr;
    AmountEdit* m_ysje = nullptr;
    AmountEdit* m_received = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_return = nullptr;
    qint64 m_paid = 0;
};
