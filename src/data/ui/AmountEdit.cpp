#include "data/ui/AmountEdit.h"

#include "services/AmountText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>

namespace {

// The box whose text was refused as the cursor left it, while the cursor has not moved on
// from where it went: a click on a save button leaves the box first, and the save that
// follows must not tell the operator a second time. Held as a plain widget: focus moves while
// the box is being destroyed, when it is no longer an amount box.
QPointer<QWidget>& justRefused() {
    static QPointer<QWidget> box;
    return box;
}

void followFocus() {
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    // Moves within the box's window forget it; a message box coming and going does not.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        const QWidget* box = justRefused();
        if (box && old && now && old != box && old->window() == box->window() &&
            now->window() == box->window())
            justRefused().clear();
    });
}

} // namespace

AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textChanged, this, [this] { m_told = false; });
    followFocus();
}

std::optional<double> AmountEdit::amount() const {
    if (text().trimmed().isEmpty())
        return 0.0;
    return AmountText::parse(text());
}

void AmountEdit::setAmount(double value) {
    setText(AmountText::format(value));
}

bool AmountEdit::applyRule() {
    bool ok = false;
    const QString kept = AmountText::leave(text(), &ok);
    if (kept != text()) {
        setText(kept);
        emit amountLeft(kept);
    }
    m_told = !ok;
    return ok;
}

bool AmountEdit::leaveForSave(QWidget* target) {
    QWidget* focused = target->window()->focusWidget();
    if (focused == target) {
        // The click that started the save has left the box already.
        auto* left = qobject_cast<AmountEdit*>(justRefused().data());
        justRefused().clear();
        return !(left && left->window() == target->window() && !left->amount());
    }
    auto* box = qobject_cast<AmountEdit*>(focused);
    // The rule runs here rather than on the focus change, so it runs once whether or not the
    // window is active.
    if (box)
        box->m_quiet = true;
    target->setFocus(Qt::OtherFocusReason);
    if (!box)
        return true;
    box->m_quiet = false;
    if (box->isReadOnly() || !box->isEnabled())
        return true;
    if (!box->amount() && box->m_told)
        return false;
    return box->applyRule();
}

void AmountEdit::focusInEvent(QFocusEvent* event) {
    m_told = false;
    QLineEdit::focusInEvent(event);
}

void AmountEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only when the operator leaves the box, not when another window (or the message that
    // this rule shows) comes up over it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    // Nor when the rule already ran on the way out (a window's own handler of the box), or
    // that handler gave the box the cursor back.
    if (isReadOnly() || !isEnabled() || m_quiet || hasFocus())
        return;
    if (m_told || !applyRule())
        justRefused() = this;
}
