/*
 * Collects the closing meter readings of the picked room and passes a loaded CheckOut on to the
 * settlement sheet. The constructor loads the CheckOut, shows its room and last reading date, and
 * builds one previous/current box pair per meter, indexed by the Meter enum. confirm parses all
 * eight boxes through readBoxes, hands the values to ApplyReadings, closes this dialog and opens
 * TfrmSfTf on the same shared CheckOut. Enter in any box moves focus onward through eventFilter.
 */
#include "leasing/ui/TfrmTf_sub.h"

#include "data/Guarded.h"
#include "data/TDM.h"
#include "leasing/ui/TfrmSfTf.h"
#include "services/Prompt.h"
#include "services/ui/TclassFormBase.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Up to 15 significant digits with trailing zeros dropped, so 12.5 shows as "12.5" and a sum such
// as 0.1+0.2 shows as "0.3".
QString readingText(double v) {
    return QString::number(v, 'g', 15);
}

} // namespace

TfrmTf_sub::TfrmTf_sub(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmTf_sub"));
    setWindowTitle(QStringLiteral("退房水电刻度录入"));
    // Shared so the settlement sheet opened by confirm can keep working on this same object after
    // the dialog is gone.
    m_checkOut = std::make_shared<CheckOut>(*DM, Picked::room());
    guarded([this] { m_checkOut->Load(); });

    const RuntimeSettings& rs = RuntimeSettings::instance();
    auto* root = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    m_room = new QLabel(m_checkOut->room().code, this);
    m_date = new QLabel(m_checkOut->lastReadingDate().toString(QStringLiteral("yyyy-MM-dd")), this);
    head->addWidget(new QLabel(QStringLiteral("房号："), this));
    head->addWidget(m_room);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("最后抄表时间："), this));
    head->addWidget(m_date);
    head->addStretch();
    root->addLayout(head);

    auto* group = new QGroupBox(QStringLiteral("抄刻度"), this);
    auto* grid = new QGridLayout(group);
    // Array positions follow the Meter enum: 0 hot water, 1 cold water, 2 electricity, 3 gas; the
    // values below must keep the same order.
    const QString names[4] = {rs.rs, rs.ls, rs.db, rs.mq};
    const MeterValues& start = m_checkOut->startReadings();
    const double values[4] = {start.rs, start.ls, start.df, start.mq};
    for (int m = 0; m < 4; ++m) {
        // Both boxes start at the stored reading, so a current box left untouched carries that
        // same reading.
        m_previous[m] = new QLineEdit(readingText(values[m]), group);
        m_current[m] = new QLineEdit(readingText(values[m]), group);
        for (QLineEdit* e : {m_previous[m], m_current[m]}) {
            e->setAlignment(Qt::AlignRight);
            // Routes key presses to eventFilter, which turns Enter into a move to the next box.
            e->installEventFilter(this);
        }
        auto* prevLabel = new QLabel(QStringLiteral("前刻度："), group);
        auto* curLabel = new QLabel(names[m] + QStringLiteral("现刻度："), group);
        grid->addWidget(prevLabel, m, 0);
        grid->addWidget(m_previous[m], m, 1);
        grid->addWidget(curLabel, m, 2);
        grid->addWidget(m_current[m], m, 3);
        // Hot water and gas are kept but not read at check-out.
        if (m == HotWater || m == Gas) {
            for (QWidget* w :
                 {static_cast<QWidget*>(prevLabel), static_cast<QWidget*>(curLabel),
                  static_cast<QWidget*>(m_previous[m]), static_cast<QWidget*>(m_current[m])})
                w->hide();
        }
    }
    root->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    // With auto-default off, Enter pressed in a box is not taken as a click on the button.
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    // Only for a room the rooms window picked.
    m_ok->setEnabled(m_checkOut->room().isValid());
    buttons->addWidget(m_ok);
    root->addLayout(buttons);

    // Only the two visible meters are chained, so Tab never lands on the hidden hot water or gas
    // boxes.
    setTabOrder(m_previous[ColdWater], m_current[ColdWater]);
    setTabOrder(m_current[ColdWater], m_previous[Electricity]);
    setTabOrder(m_previous[Electricity], m_current[Electricity]);
    setTabOrder(m_current[Electricity], m_ok);
    m_current[ColdWater]->setFocus();
}

TfrmTf_sub::~TfrmTf_sub() = default;

// Returns false at the first bad box, leaving it focused and selected and both outputs untouched;
// previous and current are written only when all eight boxes parse.
bool TfrmTf_sub::readBoxes(MeterValues& previous, MeterValues& current) {
    double prev[4], cur[4];
    for (int m = 0; m < 4; ++m) {
        for (auto [box, out] :
             {std::pair{m_previous[m], &prev[m]}, std::pair{m_current[m], &cur[m]}}) {
            const QString text = box->text().trimmed();
            bool ok = text.isEmpty();
            *out = ok ? 0.0 : text.toDouble(&ok);
            // Also rejects text that parses to a non-finite value such as infinity.
            if (!ok || !std::isfinite(*out)) {
                showInfo(QStringLiteral("输入不正确,请输入数值型!"));
                box->setFocus();
                box->selectAll();
                return false;
            }
        }
    }
    // Positional order matches the box index, the same order in which start readings were read
    // from MeterValues.
    previous = {prev[0], prev[1], prev[2], prev[3]};
    current = {cur[0], cur[1], cur[2], cur[3]};
    return true;
}

void TfrmTf_sub::confirm() {
    MeterValues previous, current;
    if (!readBoxes(previous, current))
        return; // the dialog stays open for the correction
    m_checkOut->ApplyReadings(previous, current);
    // The readings dialog goes; the settlement sheet takes its place over the rooms window.
    accept();
    // The sheet is parented to this dialog's parent, since this dialog has already been accepted.
    TclassFormBase::ShowFormModal(new TfrmSfTf(m_checkOut, parentWidget()));
}

// Only plain Enter or Return is taken over; Shift+Enter and every other key go on to QDialog.
bool TfrmTf_sub::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
