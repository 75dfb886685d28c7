#include "data/ui/AmountEdit.h"

#include "services/AmountText.h"

#include <QFocusEvent>

AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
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
    return ok;
}

void AmountEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only when the operator leaves the box, not when another window (or the message that
    // this rule shows) comes up over it.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (isReadOnly() || !isEnabled())
        return;
    applyRule();
}
