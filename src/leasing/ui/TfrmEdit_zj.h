#pragma once

#include "leasing/RentPeriodCorrection.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

// 修改收租时间段: the rent period of the current bill of the data module's bill dataset.
// 确定 saves it; 退出 closes and leaves the bill in edit state for the calling window.
class TfrmEdit_zj : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEdit_zj(QWidget* parent = nullptr);
    QDateEdit* startEdit() const { return m_start; }
    QDateEdit* endEdit() const { return m_end; }
    QPushButton* okButton() const { return m_ok; }
    bool confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    RentPeriodCorrection m_period;
    bool m_ready = false;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QPushButton* m_ok = nullptr;
};
