/*
 * Factory helpers that build the preconfigured input boxes the leasing windows share, and open the
 * client picker. Each widget is created under the given parent, which owns it by Qt's parent-child
 * rules.
 */
#include "leasing/ui/LeaseWidgets.h"

#include "data/ui/AmountEdit.h"
#include "masterdata/ui/TfrmSel_client.h"

#include <QDateEdit>
#include <QLineEdit>

namespace LeaseWidgets {

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

AmountEdit* amountEdit(QWidget* parent) {
    return new AmountEdit(parent);
}

QLineEdit* readingEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLineEdit* shownEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Trims before testing, so a name of only spaces falls back: caption("  ", "费用1", "：") gives
// "费用1：".
QString caption(const QString& name, const QString& fallback, const QString& suffix) {
    return (name.trimmed().isEmpty() ? fallback : name.trimmed()) + suffix;
}

PickedClient pickClient(QWidget* parent) {
    return TfrmSel_client::pick(parent);
}

} // namespace LeaseWidgets
