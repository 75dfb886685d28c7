/*
 * Converts a Gregorian day into the Chinese calendar through ICU and spells its parts in Chinese
 * characters. fromDate fills the fields and sets valid only when every ICU call succeeds. Each
 * name method returns empty text for an invalid date; otherwise it indexes the character tables
 * with the stored numbers, and text joins the pieces.
 */
#include "services/ChineseCalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

const char16_t kStems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t kBranches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t kAnimals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
const char16_t kDigits[] = u"一二三四五六七八九十";

QString ch(const char16_t* table, int index) {
    return QString(QChar(table[index]));
}

} // namespace

ChineseDate ChineseDate::fromDate(const QDate& date) {
    ChineseDate d;
    if (!date.isValid())
        return d;
    UErrorCode status = U_ZERO_ERROR;
    // In GMT, so that the day given is the day converted whatever the machine's zone.
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("GMT"), icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status) || !cal)
        return d;
    // Milliseconds since the epoch at noon GMT of the given day, which keeps the instant away from
    // both day boundaries.
    const double ms = double(QDate(1970, 1, 1).daysTo(date)) * 86400000.0 + 12 * 3600000.0;
    cal->setTime(ms, status);
    const int year = cal->get(UCAL_YEAR, status);
    const int month = cal->get(UCAL_MONTH, status);
    const int leap = cal->get(UCAL_IS_LEAP_MONTH, status);
    const int day = cal->get(UCAL_DATE, status);
    // Checked once after all the reads, because a failed status set by any ICU call stays in
    // place.
    if (U_FAILURE(status))
        return d;
    d.valid = true;
    d.cycleYear = year;
    // ICU counts months from zero.
    d.month = month + 1;
    d.leapMonth = leap != 0;
    d.day = day;
    return d;
}

QString ChineseDate::yearName() const {
    if (!valid)
        return {};
    // The sixty-year cycle pairs a stem with a branch: cycleYear 41 gives indices 0 and 4, so 甲辰.
    return ch(kStems, (cycleYear - 1) % 10) + ch(kBranches, (cycleYear - 1) % 12);
}

QString ChineseDate::zodiac() const {
    return valid ? ch(kAnimals, (cycleYear - 1) % 12) : QString();
}

QString ChineseDate::monthName() const {
    if (!valid)
        return {};
    QString name;
    if (month == 1)
        name = QStringLiteral("正");
    else if (month == 11)
        name = QStringLiteral("冬");
    else if (month == 12)
        name = QStringLiteral("腊");
    else
        name = ch(kDigits, month - 1);
    return (leapMonth ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString ChineseDate::dayName() const {
    if (!valid)
        return {};
    // Days 1 to 10 take 初, 11 to 19 take 十 and 21 to 29 take 廿, so day 23 gives 廿三.
    if (day <= 10)
        return QStringLiteral("初") + ch(kDigits, day - 1);
    if (day < 20)
        return QStringLiteral("十") + ch(kDigits, day - 11);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + ch(kDigits, day - 21);
    return QStringLiteral("三十");
}

QString ChineseDate::text() const {
    if (!valid)
        return {};
    return yearName() + QStringLiteral("年(") + zodiac() + QStringLiteral(") ") + monthName() +
           dayName();
}
