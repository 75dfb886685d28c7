#include "services/AmountText.h"

#include "services/Prompt.h"

#include <QStringList>

#include <cmath>

namespace {

// Full-width forms (U+FF01..U+FF5E) map onto ASCII by a fixed offset; the ideographic full
// stop is also taken as a decimal point, as Chinese input methods type it.
QChar narrow(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFF01 + 0x21));
    if (u == 0x3002)
        return QLatin1Char('.');
    return c;
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

namespace AmountText {

std::optional<qint64> parseCents(const QString& text) {
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        t.append(narrow(c));
    t = t.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    const int point = t.indexOf(QLatin1Char('.'), i);
    const QString whole = t.mid(i, point < 0 ? -1 : point - i);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;

    // The whole part: digits, or groups of three after a first group of one to three.
    QString digits;
    if (whole.contains(QLatin1Char(','))) {
        const QStringList groups = whole.split(QLatin1Char(','));
        for (int g = 0; g < groups.size(); ++g) {
            const QString& group = groups[g];
            const bool sized = g == 0 ? group.size() >= 1 && group.size() <= 3 : group.size() == 3;
            if (!sized)
                return std::nullopt;
            digits += group;
        }
    } else {
        digits = whole;
    }
    for (QChar c : digits)
        if (!isDigit(c))
            return std::nullopt;
    for (QChar c : fraction)
        if (!isDigit(c))
            return std::nullopt;

    // Leading zeros do not count towards the limit.
    int first = 0;
    while (first < digits.size() - 1 && digits[first] == QLatin1Char('0'))
        ++first;
    digits = digits.mid(first);
    if (digits.size() > 10)
        return std::nullopt;

    qint64 cents = 0;
    for (QChar c : digits)
        cents = cents * 10 + (c.unicode() - '0');
    cents *= 100;
    if (fraction.size() >= 1)
        cents += 10 * (fraction[0].unicode() - '0');
    if (fraction.size() >= 2)
        cents += fraction[1].unicode() - '0';
    // Half a cent or more rounds the magnitude up: halves go away from zero.
    if (fraction.size() >= 3 && fraction[2] >= QLatin1Char('5'))
        cents += 1;
    if (cents >= kLimitYuan * 100)
        return std::nullopt;
    return negative ? -cents : cents;
}

std::optional<double> parse(const QString& text) {
    const std::optional<qint64> cents = parseCents(text);
    if (!cents)
        return std::nullopt;
    return double(*cents) / 100.0;
}

QString format(qint64 cents) {
    const bool negative = cents < 0;
    const qint64 magnitude = negative ? -cents : cents;
    QString out = QString::number(magnitude / 100);
    const qint64 rest = magnitude % 100;
    if (rest % 10 != 0)
        out += QLatin1Char('.') + QString::number(rest).rightJustified(2, QLatin1Char('0'));
    else if (rest != 0)
        out += QLatin1Char('.') + QString::number(rest / 10);
    return negative && magnitude != 0 ? QLatin1Char('-') + out : out;
}

QString format(double value) {
    if (!std::isfinite(value))
        return QString();
    // Through the shortest decimal text of the double, so 2.675 rounds as it reads.
    const std::optional<qint64> cents = parseCents(QString::number(value, 'f', 6));
    if (cents)
        return format(*cents);
    return QString::number(value, 'f', 2);
}

QString leave(const QString& text, bool* ok) {
    if (text.trimmed().isEmpty()) {
        if (ok)
            *ok = true;
        return QStringLiteral("0");
    }
    const std::optional<qint64> cents = parseCents(text);
    if (ok)
        *ok = bool(cents);
    if (!cents) {
        showInfo(notANumberText());
        return text;
    }
    return format(*cents);
}

QString notANumberText() {
    return QStringLiteral("输入不正确,请输入数值型!");
}

} // namespace AmountText
