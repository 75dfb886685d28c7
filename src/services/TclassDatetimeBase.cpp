/*
 * Shifts and formats date texts. It parses eight-digit yyyymmdd strings into QDate, does the
 * arithmetic there, and writes the result back as eight digits. Month shifts go through
 * AddMonthsClamped, which counts months from year zero and uses floorDiv so that a negative total
 * lands in the right year. Parse and range failures show a fixed message through Prompt and return
 * empty text. FormatYmd uses TclassRestrictBase::PadLeft to reach its width.
 */
#include "services/TclassDatetimeBase.h"

#include "services/Prompt.h"
#include "services/TclassRestrictBase.h"

#include <QStringList>

namespace {

bool isDigits(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Integer division rounding towards minus infinity, so that month 0 falls in the year before.
int floorDiv(int a, int b) {
    // Example: floorDiv(-1, 12) is 0 - 1 = -1, where plain division gives 0; floorDiv(13, 12) is
    // 1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QString TclassDatetimeBase::selectorMessage() {
    return QStringLiteral("输入的时间标识超出范围，表示为0，1，2！");
}

QString TclassDatetimeBase::shiftFailedMessage() {
    return QStringLiteral("时间处理出错，请查看传入的时间格式是否20001102这格式！");
}

QString TclassDatetimeBase::formatFailedMessage() {
    return QStringLiteral("时间处理出错，请查看传入的时间格式是否20001112这格式！");
}

QDate TclassDatetimeBase::EndOfMonth(const QDate& date) {
    if (!date.isValid())
        return {};
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QDate TclassDatetimeBase::AddMonthsClamped(int delta, int year, int day, int month) {
    if (day < 1)
        return {};
    // This counts months from year 0. For 31 January 2014 plus 1: 2014*12 + 0 + 1 = 24169, so y =
    // 2014 and m = 2, and day 31 is clamped to 28.
    const int total = year * 12 + (month - 1) + delta;
    const int y = floorDiv(total, 12);
    const int m = total - y * 12 + 1;
    const QDate first(y, m, 1);
    if (!first.isValid())
        return {};
    return QDate(y, m, qMin(day, first.daysInMonth()));
}

QString TclassDatetimeBase::ShiftYmd(const QString& ymd, int amount, int selector) {
    if (selector < 0 || selector > 2) {
        showInfo(selectorMessage());
        return {};
    }
    const QString text = ymd.trimmed();
    QDate date;
    // Only exactly eight digits are parsed. QDate rejects parts such as month 13, which leaves
    // date invalid and leads to the failure message.
    if (text.size() == 8 && isDigits(text))
        date = QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    QDate result;
    if (date.isValid()) {
        switch (selector) {
        case 0:
            result = QDate(date.year() + amount, date.month(), date.day());
            // Shifting 29 February into a non-leap year gives an invalid date, so the result falls
            // back to 28 February.
            if (!result.isValid() && date.month() == 2 && date.day() == 29)
                result = QDate(date.year() + amount, 2, 28);
            break;
        case 1:
            result = AddMonthsClamped(amount, date.year(), date.day(), date.month());
            break;
        default:
            result = date.addDays(amount);
            break;
        }
    }
    // Only years 1 to 9999 can be written back as eight digits.
    if (!result.isValid() || result.year() < 1 || result.year() > 9999) {
        showInfo(shiftFailedMessage());
        return {};
    }
    return result.toString(QStringLiteral("yyyyMMdd"));
}

QString TclassDatetimeBase::FormatYmd(const QString& number) {
    QString text = number.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    if (!isDigits(text)) {
        showInfo(formatFailedMessage());
        return {};
    }
    // Leading zeros are dropped so that the real digits fill from the left. "0" itself stays, and
    // minus zero loses its sign.
    while (text.size() > 1 && text.startsWith(u'0'))
        text.remove(0, 1);
    if (text == QLatin1String("0"))
        negative = false;
    // PadLeft keeps the first eight digits and pads shorter input on the left: "140801" becomes
    // "00140801", which is formatted as "0014-08-01".
    const QString digits = TclassRestrictBase::PadLeft(text, QStringLiteral("0"), 8);
    const QString date = digits.left(4) + u'-' + digits.mid(4, 2) + u'-' + digits.mid(6, 2);
    return negative ? u'-' + date : date;
}

QString TclassDatetimeBase::NormalizeDateText(int selector, const QString& text, bool wholeDate) {
    if (wholeDate) {
        const QStringList parts = text.split(u'-');
        if (parts.size() != 3)
            return text;
        // Example: "14-8-1" gives "2014" + "08" + "01".
        return NormalizeDateText(0, parts.at(0), false) + NormalizeDateText(1, parts.at(1), false) +
               NormalizeDateText(1, parts.at(2), false);
    }
    if (selector == 0 && text.size() == 2)
        return QStringLiteral("20") + text;
    if (selector == 1 && text.size() == 1)
        return u'0' + text;
    return text;
}
