/*
 * Registers SQLite scalar functions named jet_* that reproduce Jet's operators, conversions, date
 * and text functions over SQLite values. Each function reads its arguments into a Value, converts
 * them through the shared helpers (textNumber, toNumber, toText, toDate, parseDate) and answers
 * through resultText, resultNumber or resultDate, which report non-finite numbers and out-of-range
 * dates as SQLite errors. Dates travel as text in the stored yyyy-MM-dd[ hh:mm:ss] form and become
 * Jet serial day numbers for arithmetic. Null values read through the number, text and date
 * helpers give null. installJetFunctions adds the kFunctions table to one connection and must run
 * before statements call these names.
 */
#include "data/JetFunctions.h"

#include "services/Clock.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace {

// Day 0 of Jet's date serial numbers.
const QDate kEpoch(1899, 12, 30);

// Below this magnitude every whole double is an exact integer; numberValue turns only whole
// doubles under it into integers.
constexpr double kMaxExactInteger = 9007199254740992.0; // 2^53

// Stored dates carry no time zone. Kept as UTC values so that no time-zone rule (and no look-up
// of the system's zone on every call) gets involved.
QDateTime dateTime(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

enum class Kind { Null, Integer, Real, Text, Blob };

// One argument after read: only the member matching kind is filled, and a blob carries no data.
struct Value {
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QString text;

    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    // Integers widen to double here; above 2^53 the widened value can lose its last digits.
    double number() const { return kind == Kind::Integer ? double(integer) : real; }
};

Value read(sqlite3_value* v) {
    Value out;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.kind = Kind::Integer;
        out.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        out.kind = Kind::Real;
        out.real = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT:
        out.kind = Kind::Text;
        out.text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                     sqlite3_value_bytes(v));
        break;
    case SQLITE_BLOB:
        out.kind = Kind::Blob;
        break;
    default:
        break;
    }
    return out;
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is freed when this returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double value) {
    // Infinity and NaN become an error instead of a stored value.
    if (!std::isfinite(value)) {
        sqlite3_result_error(ctx, "溢出", -1);
        return;
    }
    sqlite3_result_double(ctx, value);
}

void resultDate(sqlite3_context* ctx, const QDateTime& value) {
    // Covers an invalid result from fromSerial's range check as well as years outside 100 to 9999.
    if (!value.isValid() || value.date().year() < 100 || value.date().year() > 9999) {
        sqlite3_result_error(ctx, "日期超出范围", -1);
        return;
    }
    resultText(ctx, Jet::storedDate(value));
}

void typeMismatch(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "类型不匹配", -1);
}

// A text converts to a number when it is one, blanks around it allowed; "" does not.
bool textNumber(const QString& text, double* out) {
    // Blanks are trimmed first, so " 12 " reads as 12; "1.5e3" passes the last-digit test and
    // reads as 1500.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t.back();
    if (!(c.isDigit() || c == u'.'))
        return false; // refuses "inf", "nan" and "1e"
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

double toSerial(const QDateTime& dt) {
    // Whole days from the epoch plus the fraction of the day: 1900-01-01 12:00 gives 2 + 0.5 =
    // 2.5.
    return double(kEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromSerial(double serial) {
    // Floor keeps the time of day positive: -0.25 is day -1 at 18:00. Seconds are rounded to the
    // nearest whole second.
    double days = std::floor(serial);
    qint64 seconds = std::llround((serial - days) * 86400.0);
    // Rounding can reach a full day, e.g. a fraction of 0.9999999, which rolls over to midnight of
    // the next day.
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    // Serials this far from the epoch give an invalid value, which resultDate then reports.
    if (std::fabs(days) > 3000000)
        return {};
    return dateTime(kEpoch.addDays(qint64(days)), QTime(0, 0).addSecs(int(seconds)));
}

bool toDate(const Value& v, QDateTime* out) {
    // Text must parse as a date; numbers are read as serial days.
    if (v.kind == Kind::Text)
        return Jet::parseDate(v.text, out);
    if (v.isNumber()) {
        *out = fromSerial(v.number());
        return out->isValid();
    }
    return false;
}

// Number of a value as Jet's numeric conversions see it: numbers, numeric texts, and dates
// (as serial numbers).
bool toNumber(const Value& v, double* out) {
    if (v.isNumber()) {
        *out = v.number();
        return true;
    }
    if (v.kind != Kind::Text)
        return false;
    if (textNumber(v.text, out))
        return true;
    // A text that is not a number but parses as a date becomes its serial, so "1900-01-01" gives
    // 2.
    QDateTime dt;
    if (Jet::parseDate(v.text, &dt)) {
        *out = toSerial(dt);
        return true;
    }
    return false;
}

// CStr of a non-null value.
bool toText(const Value& v, QString* out) {
    switch (v.kind) {
    case Kind::Integer:
        *out = QString::number(v.integer);
        return true;
    case Kind::Real:
        *out = Jet::numberText(v.real);
        return true;
    case Kind::Text:
        // Stored dates are rewritten with the hour unpadded: "2014-08-01 09:05:00" becomes
        // "2014-08-01 9:05:00"; other texts pass unchanged.
        if (Jet::isStoredDate(v.text)) {
            QDateTime dt;
            Jet::parseDate(v.text, &dt);
            *out = Jet::dateText(dt);
        } else {
            *out = v.text;
        }
        return true;
    default:
        return false;
    }
}

// Adds or subtracts two numbers, staying whole when both are whole and the result fits.
void arithmetic(sqlite3_context* ctx, const Value& a, const Value& b, bool subtract) {
    // Two integers stay integer; on int64 overflow the result falls back to a double, so
    // 9223372036854775807 + 1 gives about 9.22E18 instead of wrapping.
    if (a.kind == Kind::Integer && b.kind == Kind::Integer) {
        qint64 r = 0;
        const bool overflow = subtract ? __builtin_sub_overflow(a.integer, b.integer, &r)
                                       : __builtin_add_overflow(a.integer, b.integer, &r);
        if (!overflow) {
            sqlite3_result_int64(ctx, r);
            return;
        }
    }
    resultNumber(ctx, subtract ? a.number() - b.number() : a.number() + b.number());
}

Value numberValue(double d) {
    Value v;
    // Whole values under 2^53 become integers, so "3" + 4 gives the integer 7, not 7.0.
    if (d == std::trunc(d) && std::fabs(d) < kMaxExactInteger) {
        v.kind = Kind::Integer;
        v.integer = qint64(d);
    } else {
        v.kind = Kind::Real;
        v.real = d;
    }
    return v;
}

void dateShift(sqlite3_context* ctx, const QDateTime& date, double days) {
    // A day count of 1.5 moves the date by one day and twelve hours.
    resultDate(ctx, fromSerial(toSerial(date) + days));
}

// a + b: two texts are joined, numbers (and numeric texts beside a number) are added, a date
// plus a number of days is a date; anything else is a type mismatch. Null gives null.
void jetAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = read(argv[0]), b = read(argv[1]);
    if (a.isNull() || b.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a.kind == Kind::Blob || b.kind == Kind::Blob)
        return typeMismatch(ctx);
    // Two texts join even when both look numeric: "1" + "2" gives "12".
    if (a.kind == Kind::Text && b.kind == Kind::Text)
        return resultText(ctx, a.text + b.text);
    if (a.isNumber() && b.isNumber())
        return arithmetic(ctx, a, b, false);
    // The null, blob, both-text and both-number cases are gone, so exactly one side is text and
    // the other a number.
    const Value& text = a.kind == Kind::Text ? a : b;
    const Value& num = a.kind == Kind::Text ? b : a;
    double d = 0;
    // A numeric text adds as a number ("5" + 2 gives 7); a date text plus a number shifts the date
    // ("2014-08-01" + 1 gives "2014-08-02").
    if (textNumber(text.text, &d))
        return arithmetic(ctx, numberValue(d), num, false);
    QDateTime dt;
    if (Jet::parseDate(text.text, &dt))
        return dateShift(ctx, dt, num.number());
    typeMismatch(ctx);
}

// a - b: numbers subtract, a date less a number of days is a date, a date less a date is the
// number of days between them.
void jetSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = read(argv[0]), b = read(argv[1]);
    if (a.isNull() || b.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a.kind == Kind::Blob || b.kind == Kind::Blob)
        return typeMismatch(ctx);
    if (a.isNumber() && b.isNumber())
        return arithmetic(ctx, a, b, true);
    double da = 0, db = 0;
    // na and nb mark numbers and numeric texts; da and db hold the parsed texts, and va and vb are
    // the operands as numbers, whole ones as integers.
    const bool na = a.isNumber() || (a.kind == Kind::Text && textNumber(a.text, &da));
    const bool nb = b.isNumber() || (b.kind == Kind::Text && textNumber(b.text, &db));
    const Value va = a.isNumber() ? a : numberValue(da);
    const Value vb = b.isNumber() ? b : numberValue(db);
    if (na && nb)
        return arithmetic(ctx, va, vb, true);
    QDateTime ta, tb;
    // A side counts as a date only when it is not already numeric and parses as one.
    const bool isDateA = !na && a.kind == Kind::Text && Jet::parseDate(a.text, &ta);
    const bool isDateB = !nb && b.kind == Kind::Text && Jet::parseDate(b.text, &tb);
    if (isDateA && nb)
        return dateShift(ctx, ta, -vb.number());
    // "2014-08-03" - "2014-08-01" gives 2; a number less a date gives the number less that date's
    // serial.
    if (isDateA && isDateB)
        return resultNumber(ctx, toSerial(ta) - toSerial(tb));
    if (na && isDateB)
        return resultNumber(ctx, va.number() - toSerial(tb));
    typeMismatch(ctx);
}

// a & b: always text; a single null counts as "", two nulls give null.
void jetConcat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = read(argv[0]), b = read(argv[1]);
    if (a.isNull() && b.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    QString ta, tb;
    // A non-null side with no text form makes the whole result a mismatch; a null side stays "",
    // so 1 & null gives "1".
    if ((!a.isNull() && !toText(a, &ta)) || (!b.isNull() && !toText(b, &tb)))
        return typeMismatch(ctx);
    resultText(ctx, ta + tb);
}

// Compares two values of different kinds as Jet does: a number and a numeric text (or a date)
// as numbers, two texts as texts. Gives -1, 0 or 1, null when either is null.
void jetCmp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = read(argv[0]), b = read(argv[1]);
    if (a.isNull() || b.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a.kind == Kind::Blob || b.kind == Kind::Blob)
        return typeMismatch(ctx);
    // QString::compare is case-sensitive by UTF-16 code units, so "B" sorts before "a".
    if (a.kind == Kind::Text && b.kind == Kind::Text) {
        const int c = a.text.compare(b.text);
        sqlite3_result_int(ctx, c < 0 ? -1 : (c > 0 ? 1 : 0));
        return;
    }
    double x = 0, y = 0;
    // Mixed kinds compare as numbers: 5 against "10" gives -1, and a date text against a number
    // compares its serial; a text that is neither is a mismatch.
    if (!toNumber(a, &x) || !toNumber(b, &y))
        return typeMismatch(ctx);
    sqlite3_result_int(ctx, x < y ? -1 : (x > y ? 1 : 0));
}

// Reads the first n arguments into out, which must hold n doubles. It stops at the first null
// (answering null) or non-numeric argument (answering a mismatch) and returns false, so the caller
// writes no further result.
bool numericArgs(sqlite3_context* ctx, sqlite3_value** argv, int n, double* out) {
    for (int i = 0; i < n; ++i) {
        const Value v = read(argv[i]);
        if (v.isNull()) {
            sqlite3_result_null(ctx);
            return false;
        }
        if (!toNumber(v, &out[i])) {
            typeMismatch(ctx);
            return false;
        }
    }
    return true;
}

void jetDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double v[2];
    if (!numericArgs(ctx, argv, 2, v))
        return;
    // Dividing by zero is an error, not infinity.
    if (v[1] == 0)
        return sqlite3_result_error(ctx, "除数为零", -1);
    resultNumber(ctx, v[0] / v[1]);
}

void jetIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double v[2];
    if (!numericArgs(ctx, argv, 2, v))
        return;
    const double a = Jet::roundHalfEven(v[0]), b = Jet::roundHalfEven(v[1]);
    if (b == 0)
        return sqlite3_result_error(ctx, "除数为零", -1);
    sqlite3_result_int64(ctx, qint64(std::trunc(a / b)));
}

void jetMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double v[2];
    if (!numericArgs(ctx, argv, 2, v))
        return;
    const double a = Jet::roundHalfEven(v[0]), b = Jet::roundHalfEven(v[1]);
    if (b == 0)
        return sqlite3_result_error(ctx, "除数为零", -1);
    // fmod keeps the dividend's sign: -7 Mod 2 gives -1, and 5.5 Mod 2 rounds to 6 Mod 2 = 0.
    sqlite3_result_int64(ctx, qint64(std::fmod(a, b)));
}

void jetPow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double v[2];
    if (!numericArgs(ctx, argv, 2, v))
        return;
    // Non-finite powers, such as 0 ^ -1, end as an error through resultNumber.
    resultNumber(ctx, std::pow(v[0], v[1]));
}

void jetCStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value v = read(argv[0]);
    if (v.isNull())
        return sqlite3_result_null(ctx);
    QString text;
    if (!toText(v, &text))
        return typeMismatch(ctx);
    resultText(ctx, text);
}

void wholeNumber(sqlite3_context* ctx, sqlite3_value** argv, double low, double high) {
    double v = 0;
    if (!numericArgs(ctx, argv, 1, &v))
        return;
    // Rounds half-even before the range check: CInt(2.5) is 2, and CInt(32767.5) rounds to 32768
    // and overflows.
    const double r = Jet::roundHalfEven(v);
    if (r < low || r > high)
        return sqlite3_result_error(ctx, "溢出", -1);
    sqlite3_result_int64(ctx, qint64(r));
}

void jetCInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    wholeNumber(ctx, argv, -32768, 32767);
}

void jetCLng(sqlite3_context* ctx, int, sqlite3_value** argv) {
    wholeNumber(ctx, argv, -2147483648.0, 2147483647.0);
}

void jetCDbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double v = 0;
    // A date text converts to its serial, so CDbl("1900-01-01 12:00") gives 2.5.
    if (numericArgs(ctx, argv, 1, &v))
        sqlite3_result_double(ctx, v);
}

// A date argument. An empty text counts as no date: a cleared date box may have left one, and
// a whole list must not fail on it.
bool dateArg(sqlite3_context* ctx, sqlite3_value* arg, QDateTime* out) {
    const Value v = read(arg);
    if (v.isNull() || (v.kind == Kind::Text && v.text.trimmed().isEmpty())) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (!toDate(v, out)) {
        typeMismatch(ctx);
        return false;
    }
    return true;
}

void jetCDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QDateTime dt;
    if (dateArg(ctx, argv[0], &dt))
        resultDate(ctx, dt);
}

// Part indexes values in year, month, day, hour, minute, second order, matching the jet_year to
// jet_second entries of kFunctions.
template <int Part> void datePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QDateTime dt;
    if (!dateArg(ctx, argv[0], &dt))
        return;
    const int values[] = {dt.date().year(), dt.date().month(),  dt.date().day(),
                          dt.time().hour(), dt.time().minute(), dt.time().second()};
    sqlite3_result_int(ctx, values[Part]);
}

QString intervalArg(sqlite3_value* arg) {
    const Value v = read(arg);
    // Trimmed and lowered, so " M " works as "m"; a non-text interval gives "", which the callers
    // report as a bad interval.
    return v.kind == Kind::Text ? v.text.trimmed().toLower() : QString();
}

qint64 weekStart(const QDate& d) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so mod 7 makes Sunday 0 and the result is
    // the serial of the Sunday on or before d.
    return kEpoch.daysTo(d) - (d.dayOfWeek() % 7);
}

// DateDiff counts the boundaries of the interval crossed between the two dates: "d" midnights,
// "m" month starts, "yyyy" year starts, and so on.
void jetDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString interval = intervalArg(argv[0]);
    QDateTime a, b;
    // Dates are checked before the interval, so a null date gives null even with a bad interval.
    if (!dateArg(ctx, argv[1], &a) || !dateArg(ctx, argv[2], &b))
        return;
    const QDate da = a.date(), db = b.date();
    const qint64 days = da.daysTo(db);
    // The time parts' millisecond difference is truncated toward zero when turned into seconds.
    const qint64 secs = qint64(days) * 86400 +
                        (b.time().msecsSinceStartOfDay() - a.time().msecsSinceStartOfDay()) / 1000;
    qint64 r = 0;
    // "m" from 2014-01-31 to 2014-02-01 is 1, "yyyy" from 2014-12-31 to 2015-01-01 is 1, and "h"
    // from 10:59 to 11:01 is 1. "d" and "y" both count days; "ww" counts Sundays crossed through
    // weekStart, while "w" is whole weeks of days, truncated.
    if (interval == u"d" || interval == u"y")
        r = days;
    else if (interval == u"m")
        r = qint64(db.year() - da.year()) * 12 + db.month() - da.month();
    else if (interval == u"yyyy")
        r = db.year() - da.year();
    else if (interval == u"q")
        r = qint64(db.year() - da.year()) * 4 + (db.month() - 1) / 3 - (da.month() - 1) / 3;
    else if (interval == u"w")
        r = days / 7;
    else if (interval == u"ww")
        r = (weekStart(db) - weekStart(da)) / 7;
    else if (interval == u"h")
        r = days * 24 + b.time().hour() - a.time().hour();
    else if (interval == u"n")
        r = (days * 24 + b.time().hour() - a.time().hour()) * 60 + b.time().minute() -
            a.time().minute();
    else if (interval == u"s")
        r = secs;
    else
        return sqlite3_result_error(ctx, "DateDiff 的时间间隔参数不正确", -1);
    sqlite3_result_int64(ctx, r);
}

void jetDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString interval = intervalArg(argv[0]);
    double n = 0;
    if (!numericArgs(ctx, argv + 1, 1, &n))
        return;
    QDateTime d;
    if (!dateArg(ctx, argv[2], &d))
        return;
    // Truncates toward zero: a count of 1.9 adds one day and -1.9 subtracts one.
    const qint64 k = qint64(std::trunc(n));
    QDateTime r;
    // addMonths keeps the time and clamps the day to the month's end: 2014-01-31 plus one month is
    // 2014-02-28.
    if (interval == u"d" || interval == u"y" || interval == u"w")
        r = d.addDays(k);
    else if (interval == u"ww")
        r = d.addDays(7 * k);
    else if (interval == u"m")
        r = dateTime(d.date().addMonths(int(k)), d.time());
    else if (interval == u"q")
        r = dateTime(d.date().addMonths(int(3 * k)), d.time());
    else if (interval == u"yyyy")
        r = dateTime(d.date().addYears(int(k)), d.time());
    else if (interval == u"h")
        r = d.addSecs(3600 * k);
    else if (interval == u"n")
        r = d.addSecs(60 * k);
    else if (interval == u"s")
        r = d.addSecs(k);
    else
        return sqlite3_result_error(ctx, "DateAdd 的时间间隔参数不正确", -1);
    resultDate(ctx, r);
}

void jetNow(sqlite3_context* ctx, int, sqlite3_value**) {
    // Rebuilding the time from hours, minutes and seconds drops milliseconds, so the text never
    // carries a fraction; at exactly midnight storedDate writes the date alone.
    const QDateTime now = Clock::now();
    resultText(ctx,
               Jet::storedDate(dateTime(now.date(), QTime(now.time().hour(), now.time().minute(),
                                                          now.time().second()))));
}

void jetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    // The date alone in the stored form, as storedDate writes a midnight value.
    resultText(ctx, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
}

bool textArg(sqlite3_context* ctx, sqlite3_value* arg, QString* out) {
    const Value v = read(arg);
    if (v.isNull()) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (!toText(v, out)) {
        typeMismatch(ctx);
        return false;
    }
    return true;
}

bool countArg(sqlite3_context* ctx, sqlite3_value* arg, qint64* out) {
    double d = 0;
    if (!numericArgs(ctx, &arg, 1, &d))
        return false;
    // The range is checked before rounding; half-even rounding then makes Left("abc", 1.5) take
    // two characters.
    if (d < 0 || d > 2147483647.0) {
        sqlite3_result_error(ctx, "无效的过程调用或参数", -1);
        return false;
    }
    *out = qint64(Jet::roundHalfEven(d));
    return true;
}

void jetMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString s;
    qint64 start = 0, length = -1;
    if (!textArg(ctx, argv[0], &s) || !countArg(ctx, argv[1], &start))
        return;
    // Start is 1-based and checked before the length is read. Mid("hello", 2, 3) gives "ell";
    // without a length, -1 makes mid take the rest, and a start past the end gives "".
    if (start < 1)
        return sqlite3_result_error(ctx, "无效的过程调用或参数", -1);
    if (argc > 2 && !countArg(ctx, argv[2], &length))
        return;
    resultText(ctx, s.mid(start - 1, length));
}

void jetLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString s;
    qint64 n = 0;
    if (textArg(ctx, argv[0], &s) && countArg(ctx, argv[1], &n))
        resultText(ctx, s.left(n));
}

void jetRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString s;
    qint64 n = 0;
    if (textArg(ctx, argv[0], &s) && countArg(ctx, argv[1], &n))
        resultText(ctx, s.right(n));
}

// Val reads the number at the start of a text, skipping blanks; no number gives 0.
void jetVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value v = read(argv[0]);
    if (v.isNull())
        return sqlite3_result_null(ctx);
    // Numeric input passes through unchanged; only text is scanned.
    if (v.isNumber())
        return sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? sqlite3_result_int64(ctx, v.integer)
                                                             : sqlite3_result_double(ctx, v.real);
    QString t;
    if (!toText(v, &t))
        return typeMismatch(ctx);
    QString digits;
    bool dot = false, exp = false;
    for (const QChar c : t) {
        // Blanks anywhere are skipped, so "1 2 3" reads as 123.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // Only ASCII digits count, and a sign is taken only at the start or right after the
        // exponent mark.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if ((c == u'-' || c == u'+') && (digits.isEmpty() || digits.endsWith(u'e'))) {
            digits += c;
        } else if (c == u'.' && !dot && !exp) {
            dot = true;
            digits += c;
        } else if ((c == u'e' || c == u'E') && !exp && !digits.isEmpty()) {
            exp = true;
            digits += u'e';
        } else {
            break;
        }
    }
    // Drops a dangling dot, sign or exponent mark: " 12.5abc" reads 12.5, "-3e" reads -3, and
    // "abc" leaves nothing, which reads as 0.
    while (!digits.isEmpty() && !digits.back().isDigit())
        digits.chop(1);
    bool ok = false;
    const double d = digits.toDouble(&ok);
    resultNumber(ctx, ok ? d : 0.0);
}

void jetInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double v = 0;
    // Int floors and Fix truncates: Int(-2.5) is -3 and Fix(-2.5) is -2.
    if (numericArgs(ctx, argv, 1, &v))
        resultNumber(ctx, std::floor(v));
}

void jetFix(sqlite3_context* ctx, int, sqlite3_value** argv) {
    double v = 0;
    if (numericArgs(ctx, argv, 1, &v))
        resultNumber(ctx, std::trunc(v));
}

void jetRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    double v[2] = {0, 0};
    // With one argument v[1] stays 0, so the scale is 1 and Round(2.5) gives 2.
    if (!numericArgs(ctx, argv, argc, v))
        return;
    // Digits are truncated, then the scaled value rounds half-even: Round(0.125, 2) rounds 12.5 to
    // 12, giving 0.12.
    const double scale = std::pow(10.0, std::trunc(v[1]));
    resultNumber(ctx, Jet::roundHalfEven(v[0] * scale) / scale);
}

// One registration: SQL name, argument count, and whether SQLite may treat the result as fixed for
// the same arguments.
struct Function {
    const char* name;
    int args;
    bool deterministic;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
};

// jet_mid and jet_round appear twice because SQLite keeps a separate registration per argument
// count; jet_now and jet_date read the clock, so they are not deterministic.
const Function kFunctions[] = {
    {"jet_add", 2, true, jetAdd},         {"jet_sub", 2, true, jetSub},
    {"jet_concat", 2, true, jetConcat},   {"jet_cmp", 2, true, jetCmp},
    {"jet_div", 2, true, jetDiv},         {"jet_intdiv", 2, true, jetIntDiv},
    {"jet_mod", 2, true, jetMod},         {"jet_pow", 2, true, jetPow},
    {"jet_cstr", 1, true, jetCStr},       {"jet_cint", 1, true, jetCInt},
    {"jet_clng", 1, true, jetCLng},       {"jet_cdbl", 1, true, jetCDbl},
    {"jet_cdate", 1, true, jetCDate},     {"jet_year", 1, true, datePart<0>},
    {"jet_month", 1, true, datePart<1>},  {"jet_day", 1, true, datePart<2>},
    {"jet_hour", 1, true, datePart<3>},   {"jet_minute", 1, true, datePart<4>},
    {"jet_second", 1, true, datePart<5>}, {"jet_datediff", 3, true, jetDateDiff},
    {"jet_dateadd", 3, true, jetDateAdd}, {"jet_now", 0, false, jetNow},
    {"jet_date", 0, false, jetDate},      {"jet_mid", 2, true, jetMid},
    {"jet_mid", 3, true, jetMid},         {"jet_left", 2, true, jetLeft},
    {"jet_right", 2, true, jetRight},     {"jet_val", 1, true, jetVal},
    {"jet_int", 1, true, jetInt},         {"jet_fix", 1, true, jetFix},
    {"jet_round", 1, true, jetRound},     {"jet_round", 2, true, jetRound},
};

// Reads at most maxDigits ASCII digits at pos and advances past them, giving -1 when none are
// read; "20140" with a limit of 4 gives 2014 and leaves pos at the 0.
int readNumber(QStringView s, qsizetype& pos, int maxDigits) {
    int value = 0, digits = 0;
    while (pos < s.size() && digits < maxDigits && s[pos].isDigit() && s[pos].unicode() < 128) {
        value = value * 10 + (s[pos].unicode() - '0');
        ++pos;
        ++digits;
    }
    return digits ? value : -1;
}

} // namespace

namespace Jet {

bool parseDate(QStringView text, QDateTime* out) {
    const QStringView s = text.trimmed();
    qsizetype pos = 0;
    const int a = readNumber(s, pos, 4);
    // Exactly four leading digits mean year first; fewer mean month/day/year.
    const bool yearFirst = pos == 4;
    if (a < 0 || pos >= s.size())
        return false;
    const QChar sep = s[pos];
    if (sep != u'-' && sep != u'/')
        return false;
    ++pos;
    const int b = readNumber(s, pos, 2);
    // Both separators must match, so "2014-08/01" fails.
    if (b < 0 || pos >= s.size() || s[pos] != sep)
        return false;
    ++pos;
    const qsizetype cStart = pos;
    const int c = readNumber(s, pos, 4);
    if (c < 0)
        return false;
    QDate date;
    // A year-first date needs a one- or two-digit day and a month-first one a four-digit year; any
    // other mix leaves date invalid and fails, as does an impossible day such as 2014-02-30.
    if (yearFirst && pos - cStart <= 2)
        date = QDate(a, b, c);
    else if (!yearFirst && pos - cStart == 4)
        date = QDate(c, a, b); // month/day/year, as Jet reads #8/1/2014#
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    // Anything after the date must be blanks, then h:mm with optional :ss and an optional AM or
    // PM; seconds default to 0.
    if (pos < s.size()) {
        if (s[pos] != u' ')
            return false;
        while (pos < s.size() && s[pos] == u' ')
            ++pos;
        int h = readNumber(s, pos, 2);
        if (h < 0 || pos >= s.size() || s[pos] != u':')
            return false;
        ++pos;
        const int m = readNumber(s, pos, 2);
        int sec = 0;
        if (m < 0)
            return false;
        if (pos < s.size() && s[pos] == u':') {
            ++pos;
            sec = readNumber(s, pos, 2);
            if (sec < 0)
                return false;
        }
        while (pos < s.size() && s[pos] == u' ')
            ++pos;
        const QStringView rest = s.mid(pos);
        if (!rest.isEmpty()) {
            const bool pm = rest.compare(u"PM", Qt::CaseInsensitive) == 0;
            if (!pm && rest.compare(u"AM", Qt::CaseInsensitive) != 0)
                return false;
            if (h < 1 || h > 12)
                return false;
            // 12 AM becomes hour 0, 12 PM stays 12, and 3 PM becomes 15.
            h = h % 12 + (pm ? 12 : 0);
        }
        time = QTime(h, m, sec);
        if (!time.isValid())
            return false;
    }
    *out = dateTime(date, time);
    return true;
}

bool isStoredDate(QStringView t) {
    // Only the exact stored shapes qualify: ten characters for a date, nineteen with the time,
    // ASCII digits where the pattern has d and the same literal elsewhere.
    if (t.size() != 10 && t.size() != 19)
        return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (qsizetype i = 0; i < t.size(); ++i) {
        const bool digit = t[i].isDigit() && t[i].unicode() < 128;
        if (pattern[i] == 'd' ? !digit : t[i] != QLatin1Char(pattern[i]))
            return false;
    }
    QDateTime dt;
    // The shape test alone passes impossible dates, so the text must also parse.
    return parseDate(t, &dt);
}

QString storedDate(const QDateTime& value) {
    // Midnight writes the date alone, so a date with no time round-trips as "yyyy-MM-dd".
    return value.time() == QTime(0, 0) ? value.date().toString(QStringLiteral("yyyy-MM-dd"))
                                       : value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString dateText(const QDateTime& value) {
    // H drops the hour's leading zero, the form CStr and & show, while storage keeps hh.
    return value.time() == QTime(0, 0) ? value.date().toString(QStringLiteral("yyyy-MM-dd"))
                                       : value.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
}

QString numberText(double value) {
    // Negative zero equals zero as well, so it also prints as "0".
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) // VBA writes 1E+20 and 1E-07
        s[e] = u'E';
    return s;
}

double roundHalfEven(double value) {
    const double r = std::round(value);
    // Only an exact .5 fraction goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5
    // gives -2; other values round normally.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return r;
}

} // namespace Jet

bool installJetFunctions(sqlite3* db) {
    if (!db)
        return false;
    // Stops at the first failed registration; names registered before it stay on the connection.
    for (const Function& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}
