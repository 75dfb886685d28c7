#pragma once

#include "masterdata/Picked.h"

#include <QString>

class AmountEdit;
class QDateEdit;
class QLineEdit;
class QWidget;

// Small pieces the leasing windows share.
namespace LeaseWidgets {

QDateEdit* dateEdit(QWidget* parent);
// A box for money: the amount box with its rule.
AmountEdit* amountEdit(QWidget* parent);
// A right-aligned box for a meter reading.
QLineEdit* readingEdit(QWidget* parent);
// A read-only box.
QLineEdit* shownEdit(QWidget* parent);

// A custom fee or meter name followed by `suffix`; `fallback` when no name is set.
QString caption(const QString& name, const QString& fallback, const QString& suffix);

// Opens the client picker modally; the client chosen, or an invalid one.
PickedClient pickClient(QWidget* parent);

} // namespace LeaseWidgets
