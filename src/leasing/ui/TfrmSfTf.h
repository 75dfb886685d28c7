#pragma once

#include "leasing/CheckOut.h"

#include <QDialog>
#include <QHash>
#include <memory>

class DataBinder;
class Dataset;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The settlement sheet of a check-out ("退房处理"): the new check-out record with the deposit,
// the rent still due, the last meter charges and fees and the amount handed back, which the
// operator adjusts and confirms. Closing it without "确定" writes nothing.
class TfrmSfTf : public QDialog {
    Q_OBJECT
public:
    TfrmSfTf(std::shared_ptr<CheckOut> checkOut, QWidget* parent = nullptr);
    ~TfrmSfTf() override;

    Dataset* record() const { return m_ds; }
    // The box bound to `field`, or null.
    QLineEdit* box(const QString& field) const { return m_boxes.value(field); }
    QDateEdit* dateBox() const { return m_tfdate; }
    QPushButton* okButton() const { return m_ok; }

    // "确定": confirms the check-out; with unpaid bills goes to the payment window first.
    void confirm();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addBox(class QFormLayout* form, const QString& caption, const QString& field,
                      bool readOnly = false);
    void openPayment();
    void print();

    std::shared_ptr<CheckOut> m_checkOut;
    Dataset* m_ds = nullptr;
    DataBinder* m_binder = nullptr;
    QHash<QString, QLineEdit*> m_boxes;
    QHash<QObject*, QString> m_fieldOf;
    QDateEdit* m_tfdate = nullptr;
    QPushButton* m_ok = nullptr;
};
