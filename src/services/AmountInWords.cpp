#include "services/AmountInWords.h"

#include <cmath>

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QChar kTen(u'拾'), kHundred(u'佰'), kThousand(u'仟'), kWan(u'万'), kYi(u'亿'), kZero(u'零');

bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QChar digitChar(QChar c) {
    return kDigits.at(c.unicode() - u'0');
}

// Words of the integer part, built from the units digit leftwards. Every digit writes itself
// (zeros as 零) and a unit; runs of 零 are folded afterwards.
QString integerWords(QStringView digits) {
    QString r;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = digits.at(n - 1 - i);
        const int d = c.unicode() - u'0';
        if (d == 0 && i == n - 1) {
            r = QString(kZero);
            continue;
        }
        QString unit;
        if (d > 0) {
            switch (i) {
            case 1:
            case 5:
            case 9:
                unit = kTen;
                break;
            case 2:
            case 6:
            case 10:
                unit = kHundred;
                break;
            case 3:
            case 7:
            case 11:
                unit = kThousand;
                break;
            case 4:
            case 12:
                unit = kWan;
                break;
            default:
                break;
            }
            // 十万 to 千万 carry the 万 themselves when the 万 digit is zero.
            if (i >= 5 && i <= 7 && !r.contains(kWan))
                unit += kWan;
        }
        r = digitChar(c) + unit + r;
        if (i == 8)
            r.insert(1, kYi);
    }
    const QString zeroZero = QStringLiteral("零零");
    for (qsizetype p; (p = r.indexOf(zeroZero)) >= 0;)
        r.remove(p, 1);
    if (r.endsWith(kZero))
        r.chop(1);
    const qsizetype zy = r.indexOf(QStringLiteral("零亿"));
    if (zy >= 0)
        r.remove(zy, 1);
    return r;
}

void removeFirst(QString& s, const QString& what) {
    const qsizetype p = s.indexOf(what);
    if (p >= 0)
        s.remove(p, what.size());
}

} // namespace

QString AmountInWords(const QString& amount, bool* ok) {
    if (ok)
        *ok = false;
    QString text = amount.trimmed();
    QString sign;
    if (text.startsWith(u'-')) {
        text.remove(0, 1);
        sign = QStringLiteral("负");
    }
    const qsizetype dot = text.indexOf(u'.');
    QStringView integer = dot < 0 ? QStringView(text) : QStringView(text).left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : QStringView(text).mid(dot + 1);
    if (text.isEmpty() || text == QLatin1String(".") || !allDigits(integer) || !allDigits(fraction))
        return {};
    // Leading zeros would otherwise wipe the words built for the digits after them.
    while (integer.size() > 1 && integer.front() == u'0')
        integer = integer.mid(1);

    const QString intWords = integerWords(integer);
    QString r = intWords;
    if (fraction.isEmpty()) {
        r += QStringLiteral("元整");
    } else {
        r += u'元';
        r += digitChar(fraction.at(0));
        r += u'角';
        if (fraction.size() > 1) {
            r += digitChar(fraction.at(1));
            r += u'分';
        }
        const QString noChange = QStringLiteral("零角零分");
        if (r.contains(noChange)) {
            removeFirst(r, noChange);
            r += u'整';
        }
        removeFirst(r, QStringLiteral("零角"));
        removeFirst(r, QStringLiteral("零分"));
    }
    // Below one yuan there are no integer words: a bare "元" in front would be wrong on a
    // receipt, and nothing at all must still read as zero.
    if (intWords.isEmpty()) {
        r.remove(0, 1); // the 元
        if (r.isEmpty() || r == QStringLiteral("整")) {
            r = QStringLiteral("零元整");
            sign.clear();
        }
    }
    if (ok)
        *ok = true;
    return sign + r;
}

QString AmountInWords(double amount, bool* ok) {
    if (!std::isfinite(amount)) {
        if (ok)
            *ok = false;
        return {};
    }
    // Ten decimals absorb the binary noise of values like 0.1 + 0.2 and keep a third decimal
    // that is really there, so that it is cut like in a typed text.
    QString text = QString::number(amount, 'f', 10);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return AmountInWords(text, ok);
}
