#pragma once

#include "leasing/CheckOut.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// The first step of a check-out ("退房水电刻度录入"): the final meter readings of the room
// the rooms window picked. "确定" computes the usages and charges and goes on to the
// settlement sheet.
class TfrmTf_sub : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTf_sub(QWidget* parent = nullptr);
    ~TfrmTf_sub() override;

    // The boxes: previous and current reading of each meter (hot water and gas hidden).
    QLineEdit* previousBox(int meter) const { return m_previous[meter]; }
    QLineEdit* currentBox(int meter) const { return m_current[meter]; }
    QLabel* roomLabel() const { return m_room; }
    QLabel* dateLabel() const { return m_date; }
    QPushButton* okButton() const { return m_ok; }
    CheckOut& checkOut() { return *m_checkOut; }

    enum Meter { HotWater = 0, ColdWater = 1, Electricity = 2, Gas = 3 };

    // "确定": the readings, then the settlement sheet.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readBoxes(MeterValues& previous, MeterValues& current);

    std::shared_ptr<CheckOut> m_checkOut;
    QLabel* m_room = nullptr;
    QLabel* m_date = nullptr;
    QLineEdit* m_previous[4] = {};
    QLineEdit* m_current[4] = {};
    QPushButton* m_ok = nullptr;
};
