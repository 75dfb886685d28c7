#pragma once

#include <QDate>
#include <QString>

// Date arithmetic on dates and on eight-digit yyyymmdd texts. Failures are shown to the
// operator through Prompt and give an empty text; callers carry on with it.
class TclassDatetimeBase {
public:
    // The last day of the date's month.
    static QDate EndOfMonth(const QDate& date);

    // The day `day` of the month `month` + `delta` (carried over years), or that month's last
    // day when it has no such day: 31 January plus one month is the end of February.
    // Invalid (null) when `day` is below 1.
    static QDate AddMonthsClamped(int delta, int year, int day, int month);

    // Shifts a yyyymmdd text by `amount` years (selector 0; 29 February becomes 28 February),
    // months (1, clamped to the month's end) or days (2).
    static QString ShiftYmd(const QString& ymd, int amount, int selector);

    // "20140801" -> "2014-08-01"; a negative number keeps its "-" in front. The digits are cut
    // or zero-padded to eight; the date itself is not checked.
    static QString FormatYmd(const QString& number);

    // Completes a typed date or date part. With `wholeDate` the text is year-month-day with
    // "-" ("14-8-1") and the result is eight digits ("20140801"). Otherwise selector 0 completes
    // a two-digit year ("14" -> "2014") and selector 1 a one-digit month or day ("8" -> "08").
    // Anything else is returned unchanged.
    static QString NormalizeDateText(int selector, const QString& text, bool wholeDate);

    static QString selectorMessage();
    static QString shiftFailedMessage();
    static QString formatFailedMessage();
};
