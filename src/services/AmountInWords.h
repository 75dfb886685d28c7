#pragma once

#include <QString>

// An amount written in Chinese capital numerals, as printed on receipts and stored in `dxze`:
// "1234.56" gives "壹仟贰佰叁拾肆元伍角陆分". `amount` is the plain text of a money value
// (optional "-", digits, optional "." and decimals); decimals after the second are cut, not
// rounded. A text with any other character is refused: the result is empty and `*ok` false.
QString AmountInWords(const QString& amount, bool* ok = nullptr);

// The same for a number, written the way a money field shows it (no exponent, no trailing
// zeros), so 1234.5 and "1234.5" give the same words.
QString AmountInWords(double amount, bool* ok = nullptr);
