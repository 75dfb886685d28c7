#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// What happens to the text of an input box when the cursor leaves it.
namespace LeaveRules {

// An amount: empty becomes "0"; anything that is not a number is told to the operator (the
// text stays). Returns the text the box keeps.
QString LeaveAmountBox(const QString& text, bool* ok = nullptr);
// A number that is no amount (a unit price, a threshold): empty becomes "0"; anything that is
// not a plain decimal number is told with the numeric-box message (the text stays).
QString LeaveNumberBox(const QString& text, bool* ok = nullptr);
bool isPlainNumber(const QString& text);
// The same for an identity number, which may end in X and may stay empty.
QString LeaveIdNumberBox(const QString& text, bool* ok = nullptr);

// An amount field of the current record, as a save takes it: text the operator emptied
// becomes 0, an amount is kept rounded to cents (the amount box's rule), anything else is told
// with the numeric-box message and answers false. A field never filled in stays as it is.
bool LeaveAmountField(Dataset& ds, const QString& field);
// The same for each field, stopping at the first that is no amount.
bool AllAmountFields(Dataset& ds, const QStringList& fields);

} // namespace LeaveRules
