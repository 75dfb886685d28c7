/*
 * Builds the shared tenant form and its two variants. Each box is bound through a DataBinder to
 * the client dataset of the TenantCorrection member, and the subclass constructor loads the record
 * and passes to setReady whether that worked. A failed load closes the dialog as soon as it is
 * shown. 保存 first applies the identity-number rule if that box still has focus, then runs the
 * subclass's saveRecord and accepts. Every close goes through done, which cancels a pending edit
 * or insert on the client dataset.
 */
#include "leasing/ui/TenantDialog.h"

#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/ui/DataBinder.h"
#include "masterdata/Picked.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

// nameEditable is false for TfrmHdh and true for TfrmHzh, so a name can be typed only when
// registering a new tenant.
TenantDialog::TenantDialog(bool nameEditable, QWidget* parent)
    : QDialog(parent), m_correction(*DM) {
    m_binder = new DataBinder(&m_correction.client(), this);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    root->addLayout(form);

    auto* name = new QLineEdit(this);
    name->setReadOnly(!nameEditable);
    bind(name, s("name"));
    form->addRow(s("客户名称："), name);
    auto* sex = new QComboBox(this);
    sex->addItems({s("男"), s("女")});
    bind(sex, s("expand1"));
    form->addRow(s("性别："), sex);
    m_idNumber = new QLineEdit(this);
    bind(m_idNumber, s("expand2"));
    form->addRow(s("身份证号："), m_idNumber);
    auto* phone = new QLineEdit(this);
    bind(phone, s("expand4"));
    form->addRow(s("联系电话："), phone);
    auto* place = new QLineEdit(this);
    bind(place, s("expand5"));
    form->addRow(s("籍贯："), place);
    auto* birth = new QLineEdit(this);
    birth->setPlaceholderText(s("yyyy-mm-dd"));
    bind(birth, s("expand9"));
    form->addRow(s("出生日期："), birth);
    // The memo is bound without the event filter, so Enter adds a line there instead of moving on.
    auto* memo = new QPlainTextEdit(this);
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(60);
    m_controls.insert(s("expand20"), memo);
    m_binder->bind(memo, s("expand20"));
    form->addRow(s("详细说明："), memo);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(s("保存"), this);
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    buttons->addWidget(m_save);
    root->addLayout(buttons);
    resize(420, 320);
}

void TenantDialog::bind(QWidget* control, const QString& field) {
    m_controls.insert(field, control);
    m_binder->bind(control, field);
    control->installEventFilter(this);
}

// Enter without modifiers moves focus like Tab and is consumed, so it never triggers a button.
// Leaving the identity box runs IdNumberLeft only after a successful load, and not when focus goes
// to another window or a popup.
bool TenantDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && watched == m_idNumber && m_ready) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded([this] { m_correction.IdNumberLeft(); });
    }
    return QDialog::eventFilter(watched, event);
}

bool TenantDialog::save() {
    if (!m_ready)
        return false;
    // The focused box has had no FocusOut yet, so the identity rule is applied here before the
    // record is saved.
    if (focusWidget() == m_idNumber)
        m_correction.IdNumberLeft();
    if (!saveRecord())
        return false;
    accept();
    return true;
}

void TenantDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A zero timer defers the reject until the show has finished, so the dialog closes right after
    // it appears.
    if (!m_ready)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void TenantDialog::done(int result) {
    Dataset& c = m_correction.client();
    if (c.state() == Dataset::State::Edit || c.state() == Dataset::State::Insert)
        c.cancel();
    QDialog::done(result);
}

TfrmHdh::TfrmHdh(QWidget* parent) : TenantDialog(false, parent) {
    setObjectName(s("TfrmHdh"));
    setWindowTitle(s("修改租户资料"));
    PickedRoom room = Picked::room();
    // A picked room known only by id is reloaded to get its code, because LoadTenant looks the
    // lease up by code.
    if (room.code.isEmpty() && room.isValid())
        room = PickedRoom::load(room.id);
    setReady(guarded<bool>([&] { return m_correction.LoadTenant(room.code); }, false));
}

TfrmHzh::TfrmHzh(QWidget* parent) : TenantDialog(true, parent) {
    setObjectName(s("TfrmHzh"));
    setWindowTitle(s("请输入新的租户资料"));
    const qint64 room = Picked::room().id;
    setReady(guarded<bool>([&] { return m_correction.StartNewTenant(room); }, false));
    if (QWidget* name = control(s("name")))
        name->setFocus();
}
