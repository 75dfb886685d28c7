#include "leasing/RentCycle.h"

#include "services/TclassDatetimeBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Date steps of the rent cycle. Shifting keeps the day and clamps it to the last day of the
// target month; a year step turns 29 February into 28 February.
QDate addMonthsClamped(const QDate& date, int months) {
    if (!date.isValid())
        return {};
    return TclassDatetimeBase::AddMonthsClamped(months, date.year(), date.day(), date.month());
}

QDate addYearsClamped(const QDate& date, int years) {
    return addMonthsClamped(date, 12 * years);
}

QDate endOfMonth(const QDate& date) {
    return TclassDatetimeBase::EndOfMonth(date);
}

bool isListedMultiMonth(const QString& type) {
    return type == PaymentType::bimonthly() || type == PaymentType::quarterly() ||
           type == PaymentType::halfYearly() || type == PaymentType::yearly();
}

// Months of the types that the period rules list; everything else counts one month.
int listedMonths(const QString& type) {
    if (type == PaymentType::bimonthly())
        return 2;
    if (type == PaymentType::quarterly())
        return 3;
    if (type == PaymentType::halfYearly())
        return 6;
    if (type == PaymentType::yearly())
        return 12;
    return 1;
}

// Shift of a reading date to the end of the period it opens; the yearly step is a calendar
// year. Returns a null date for types without such a step.
QDate shiftByCycle(const QDate& date, const QString& type) {
    if (type == PaymentType::monthly())
        return addMonthsClamped(date, 1);
    if (type == PaymentType::bimonthly())
        return addMonthsClamped(date, 2);
    if (type == PaymentType::quarterly())
        return addMonthsClamped(date, 3);
    if (type == PaymentType::halfYearly())
        return addMonthsClamped(date, 6);
    if (type == PaymentType::yearly())
        return addYearsClamped(date, 1);
    return {};
}

// End of the first period of a monthly lease: the first settlement day on or after the start,
// or a whole month when the start is itself a settlement day.
QDate firstMonthlyPeriodEnd(int jfdate, const QDate& start) {
    if (jfdate == 0) {
        if (start.day() == start.daysInMonth())
            return endOfMonth(addMonthsClamped(start, 1));
        return endOfMonth(start);
    }
    if (start.day() == jfdate)
        return addMonthsClamped(start, 1);
    if (start.day() < jfdate)
        return SettlementDayIn(start, jfdate);
    return SettlementDayIn(addMonthsClamped(QDate(start.year(), start.month(), 1), 1), jfdate);
}

} // namespace

double RoundAmount(double x, bool ismoney) {
    double result;
    if (ismoney) {
        // Whole amounts: the 0.01 lifts x.5 over the tie; a tie left after it goes to even.
        const double lifted = x + 0.01;
        result = std::floor(lifted);
        const double fraction = lifted - result;
        if (fraction > 0.5 || (fraction == 0.5 && std::fmod(result, 2.0) != 0))
            result += 1;
    } else {
        // Two decimals. An amount such as 1.005 is stored as 1.00499999..., yet stands for a
        // half cent; judge the half on the decimal value so that it goes away from zero.
        const double scaled = x * 100.0;
        const double whole = std::trunc(scaled);
        const double fraction = std::fabs(scaled - whole);
        // The slack is a few units in the last place of x·100: enough for the error of the
        // multiplication, never enough to take 1000000.004999 for a half.
        const double magnitude = std::fabs(scaled);
        const double tolerance =
            4 * (std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude);
        if (std::fabs(fraction - 0.5) <= tolerance)
            result = (whole + std::copysign(1.0, scaled)) / 100.0;
        else
            result = std::round(scaled) / 100.0;
    }
    return result == 0 ? 0.0 : result; // no negative zero in stored amounts
}

int CycleMonths(const QString& type) {
    if (type == PaymentType::fourMonthly())
        return 4;
    return listedMonths(type);
}

QString MonthKey(const QDate& date) {
    if (!date.isValid())
        return {};
    return QStringLiteral("%1%2")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'));
}

QDate MonthKeyDate(const QString& month) {
    if (month.size() != 6)
        return {};
    bool okYear = false;
    bool okMonth = false;
    const int year = month.left(4).toInt(&okYear);
    const int mon = month.mid(4).toInt(&okMonth);
    if (!okYear || !okMonth || mon < 1 || mon > 12)
        return {};
    return QDate(year, mon, 1);
}

int DaysInMonthKey(const QString& month) {
    const QDate first = MonthKeyDate(month);
    return first.isValid() ? first.daysInMonth() : 0;
}

QDate SettlementDayIn(const QDate& date, int jfdate) {
    if (!date.isValid())
        return {};
    const int last = date.daysInMonth();
    const int day = (jfdate <= 0 || jfdate > last) ? last : jfdate;
    return QDate(date.year(), date.month(), day);
}

int DefaultSettlementDay(const QDate& startdate, int mrjz) {
    const int day = startdate.day();
    if (mrjz == -1) {
        if (day == 1 || day == 30 || day == 31)
            return 0;
        return day - 1;
    }
    return day;
}

QDate CheckInPaidUntil(const QString& type, int jfdate, const QDate& startdate,
                       const QDate& enddate) {
    if (type == PaymentType::daily())
        return enddate;
    if (!startdate.isValid())
        return {};
    const QDate firstEnd = firstMonthlyPeriodEnd(jfdate, startdate);
    if (type == PaymentType::monthly())
        return firstEnd;
    if (!isListedMultiMonth(type))
        return {};
    // The first, partial month ends on the first settlement day; the other months follow in
    // full. This is what the first-period amount charges, so the paid period matches it.
    const int months = listedMonths(type) - 1;
    return SettlementDayIn(addMonthsClamped(QDate(firstEnd.year(), firstEnd.month(), 1), months),
                           jfdate);
}

std::optional<CheckInAmounts> CalcCheckInAmounts(const CheckInTerms& lease, const RoomFees& room,
                                                 bool ismoney) {
    const bool daily = lease.jzlx == PaymentType::daily();
    if (!daily && lease.jzlx != PaymentType::monthly() && !isListedMultiMonth(lease.jzlx))
        return std::nullopt;

    const QDate& start = lease.startdate;
    if (!start.isValid())
        return std::nullopt;
    const double x = lease.fwzj;
    CheckInAmounts out;
    out.rzfzts = lease.rzfzts;

    const int a = start.daysInMonth();
    const int jDays = lease.jfdate != 0 ? lease.jfdate : a;
    if (lease.enddate != start) {
        out.rzfzts = static_cast<int>(start.daysTo(lease.enddate));
        out.yjfy = out.rzfzts * x;
    } else {
        out.yjfy = x;
    }

    const int h = start.day();
    int p = a;
    if (h < jDays)
        p = jDays - h + 1;
    else if (h > jDays)
        p = a - h + jDays + 1;

    const int n = listedMonths(lease.jzlx);
    if (!daily)
        out.yjfy = h == jDays ? n * x : x * p / a + (n - 1) * x;

    auto fee = [&](double v) { return RoundAmount(daily ? v : v * p / a + (n - 1) * v, ismoney); };
    out.rzds = fee(room.expand13);
    out.rzqt = fee(room.expand14);
    out.field1 = fee(room.field1);
    out.field2 = fee(room.field2);
    out.field3 = fee(room.field3);
    out.field4 = fee(room.field4);
    out.field5 = fee(room.field5);
    out.field6 = fee(room.field6);
    out.yjfy = RoundAmount(out.yjfy, ismoney);
    if (!daily)
        out.rzfzts = p;

    out.hj = CheckInTotal(out, lease.sbyj, ismoney);
    out.ysje = out.hj;
    return out;
}

double CheckInTotal(const CheckInAmounts& amounts, double sbyj, bool ismoney) {
    return RoundAmount(sbyj + amounts.yjfy + amounts.rzds + amounts.rzqt + amounts.field1 +
                           amounts.field2 + amounts.field3 + amounts.field4 + amounts.field5 +
                           amounts.field6,
                       ismoney);
}

MonthRent RentForMonth(const QString& type, const QString& month, const QDate& roomPaidUntil,
                       double monthlyRent) {
    if (type == PaymentType::monthly())
        return {monthlyRent, true};
    if (MonthKey(roomPaidUntil) != month)
        return {0, false};
    // A multi-month lease pays its whole cycle on the bill of the month its paid-until date
    // falls in. A type without a rent step ("四月交租" or any other text) charges no rent.
    if (type != PaymentType::daily() && !isListedMultiMonth(type))
        return {0, true};
    return {monthlyRent * listedMonths(type), true};
}

double FeeForCycle(const QString& type, double amount, bool rentDue, const QString& fyx_sf) {
    if (fyx_sf == QLatin1String("1"))
        return amount;
    if (!rentDue)
        return 0;
    return amount * CycleMonths(type);
}

double FlatWaterFee(bool shared, bool notCharged, const QString& type, double amount, bool iscb) {
    if (!shared || notCharged)
        return 0;
    return iscb ? amount : amount * listedMonths(type);
}

QString PreviousPeriodMonth(const QString& month, const QString& type) {
    const QDate first = MonthKeyDate(month);
    if (!first.isValid())
        return {};
    return MonthKey(addMonthsClamped(first, -listedMonths(type)));
}

QString MonthBefore(const QString& month) {
    return PreviousPeriodMonth(month, QString());
}

PeriodDates BillPeriodDates(const QString& month, int jfdate, const QString& type) {
    const QDate first = MonthKeyDate(month);
    if (!first.isValid())
        return {};
    PeriodDates out;
    out.cb_update = SettlementDayIn(first, jfdate);
    if (type == PaymentType::daily())
        out.cb_thisdate = addMonthsClamped(out.cb_update, 1);
    else if (const QDate shifted = shiftByCycle(out.cb_update, type); shifted.isValid())
        out.cb_thisdate = shifted;
    else
        out.cb_thisdate = out.cb_update;
    return out;
}

QDate NextPaidUntil(const QString& type, int jfdate, const QDate& readingDate) {
    const QDate shifted = shiftByCycle(readingDate, type);
    if (!shifted.isValid())
        return {};
    return SettlementDayIn(shifted, jfdate);
}

SavedBillDates PaidUntilOfSavedBill(const SavedBillInput& bill) {
    SavedBillDates out;
    out.cb_update = bill.cb_update;
    out.up_cbdatetime = bill.up_cbdatetime;
    out.cb_thisdate = bill.cb_thisdate;
    out.jfdate1 = bill.jfdate1;
    const QDate billMonth(bill.year, bill.month, 1);
    const int j = bill.jfdate;

    if (bill.firstSave) {
        // The rent period begins the day after the settlement day, the reading period the day
        // after the previous reading.
        out.cb_update = out.cb_update.addDays(1);
        out.up_cbdatetime = out.up_cbdatetime.addDays(1);
    }
    if (j != 0)
        out.jfdate1 = j;
    if (bill.firstSave) {
        if (j == 0) {
            out.cb_thisdate = endOfMonth(out.cb_thisdate);
            out.jfdate1 = billMonth.daysInMonth();
        } else if (j == 1) {
            out.cb_thisdate = out.cb_thisdate.addDays(-1);
        }
    }
    out.cbdatetime = SettlementDayIn(billMonth, out.jfdate1);

    const QDate next = NextPaidUntil(bill.jzlx, j, out.cbdatetime);
    const QDate& current = bill.roomPaidUntil;
    const bool extends = next.isValid() && (!current.isValid() || next > current);
    // The period then ends the day before the settlement day, whether or not the bill
    // charges rent.
    if (extends && j != 0 && j != 1 && bill.firstSave)
        out.cb_thisdate = out.cb_thisdate.addDays(-1);
    if (!bill.rentDue && current.isValid()) {
        // A multi-month lease read outside its rent month: the bill pays meters and fees only.
        out.zjyxq = current;
    } else if (extends) {
        out.zjyxq = next;
    } else if (current.isValid() && MonthKey(current) > MonthKey(billMonth)) {
        out.zjyxq = current; // rent already paid beyond the bill month
    } else if (next.isValid()) {
        out.zjyxq = next;
    } else {
        // No paid-until step for this type: paying the bill must not clear the room's date.
        out.zjyxq = current;
    }
    return out;
}

PaymentUpdate PaymentOfBill(const QDate& billZjyxq, const QString& billJzlx) {
    return {billZjyxq, billZjyxq, billJzlx};
}

EditedPeriodMonth MonthOfEditedPeriod(const QDate& cb_update, const QDate& zjyxq) {
    EditedPeriodMonth out;
    out.cb_thisdate = zjyxq;
    if (!cb_update.isValid())
        return out;
    // A period starting on the 1st belongs to the month before, whose settlement closed it.
    const QDate month = cb_update.day() == 1 ? addMonthsClamped(cb_update, -1) : cb_update;
    out.thismonth = month.year() * 100 + month.month();
    out.cb_year = QStringLiteral("%1").arg(month.year(), 4, 10, QLatin1Char('0'));
    out.cb_month = QStringLiteral("%1").arg(month.month(), 2, 10, QLatin1Char('0'));
    return out;
}
