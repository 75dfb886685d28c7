#pragma once

#include <QString>

#include <optional>

// The one rule for money typed into an amount box. Accepted: digits with an optional sign,
// one decimal point and thousands separators (groups of three); full-width digits, sign, point
// and comma are read as their ASCII forms. Refused: exponents, anything else, and amounts of
// 1,000,000,000 or more in absolute value. The value is rounded to cents, halves away from
// zero, on the typed decimals themselves, so 2.675 gives 2.68 whatever a double makes of it.
namespace AmountText {

// The amount in cents, or nothing when the text is not an amount. Empty text is no amount.
std::optional<qint64> parseCents(const QString& text);
std::optional<double> parse(const QString& text);

// The text a box and the database keep for an amount: no exponent, no grouping, at most two
// decimals and no trailing zeros ("1234.5", "-3", "0").
QString format(qint64 cents);
QString format(double value);

// An amount box that the cursor leaves: empty text becomes "0", an amount its canonical text.
// Anything else is told to the operator with the numeric-box message and kept as typed.
QString leave(const QString& text, bool* ok = nullptr);

// The numeric-box message.
QString notANumberText();

// Amounts at or beyond this many yuan are refused.
constexpr qint64 kLimitYuan = 1000000000;

} // namespace AmountText
