#pragma once

#include <QString>

// What happens to the text of an input box when the cursor leaves it.
namespace LeaveRules {

// An amount: empty becomes "0"; anything that is not a number is told to the operator (the
// text stays). Returns the text the box keeps.
QString LeaveAmountBox(const QString& text, bool* ok = nullptr);
// The same for an identity number, which may end in X and may stay empty.
QString LeaveIdNumberBox(const QString& text, bool* ok = nullptr);

} // namespace LeaveRules
