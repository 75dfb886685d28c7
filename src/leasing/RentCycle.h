#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Rent-cycle rules shared by check-in, the monthly bill, payment and check-out.
// Every rule is a plain function of its inputs: the caller reads the lease, the room and the
// settings and copies the results into the record it is editing.

// The payment types (column `jzlx`), stored as these texts and compared for exact equality.
namespace PaymentType {
inline QString daily() {
    return QStringLiteral("按天交租");
}
inline QString monthly() {
    return QStringLiteral("月交租");
}
inline QString bimonthly() {
    return QStringLiteral("双月交租");
}
inline QString quarterly() {
    return QStringLiteral("季度交租");
}
inline QString fourMonthly() {
    return QStringLiteral("四月交租");
}
inline QString halfYearly() {
    return QStringLiteral("半年交租");
}
inline QString yearly() {
    return QStringLiteral("年交租");
}
} // namespace PaymentType

// Money rounding of every computed amount. With `ismoney` ("金额取整") set: add 0.01 and round
// to a whole number, ties to even (2.5 -> 3, 2.48 -> 2). Otherwise two decimals, halves away
// from zero, judged on the decimal value the amount stands for (1.005 -> 1.01).
double RoundAmount(double x, bool ismoney);

// Months one payment covers: 1, 2, 3, 4, 6, 12; "按天交租" and unknown texts count 1.
int CycleMonths(const QString& type);

// Month keys "yyyymm".
QString MonthKey(const QDate& date);
// First day of the month of a "yyyymm" key; a null date when the key is not one.
QDate MonthKeyDate(const QString& month);
// Number of days of the month of a "yyyymm" key (0 for an invalid key).
int DaysInMonthKey(const QString& month);

// Day `jfdate` of the month of `date`; its last day when `jfdate` is 0 or beyond it.
QDate SettlementDayIn(const QDate& date, int jfdate);

// Settlement day proposed for a new lease starting on `startdate`, from the setting `mrjz`.
int DefaultSettlementDay(const QDate& startdate, int mrjz);

// Paid-until date of a new lease (`client_into.zjyxq` and `zjyxq_zx`). "按天交租" pays until
// `enddate`. A null date for a type the check-in does not offer.
QDate CheckInPaidUntil(const QString& type, int jfdate, const QDate& startdate,
                       const QDate& enddate);

// The lease values that the first-period computation reads.
struct CheckInTerms {
    QString jzlx;
    double fwzj = 0; // rent per month, per day for "按天交租"
    QDate startdate;
    QDate enddate;
    int jfdate = 0;
    double sbyj = 0; // deposit
    int rzfzts = 0;  // kept when start and end are the same day of a daily lease
};

// The room's monthly fees (room `expand13`, `expand14`, `field1`..`field6`).
struct RoomFees {
    double expand13 = 0;
    double expand14 = 0;
    double field1 = 0;
    double field2 = 0;
    double field3 = 0;
    double field4 = 0;
    double field5 = 0;
    double field6 = 0;
};

// The lease columns filled by the first-period computation.
struct CheckInAmounts {
    double yjfy = 0;
    double rzds = 0;
    double rzqt = 0;
    double field1 = 0;
    double field2 = 0;
    double field3 = 0;
    double field4 = 0;
    double field5 = 0;
    double field6 = 0;
    int rzfzts = 0;
    double hj = 0;
    double ysje = 0;
};

// First-period amounts charged at check-in. Nothing for a type the check-in does not offer
// ("四月交租" or any other text) or without a start date: the lease keeps its amounts.
std::optional<CheckInAmounts> CalcCheckInAmounts(const CheckInTerms& lease, const RoomFees& room,
                                                 bool ismoney);

// Check-in total (`hj`, also `ysje`) after the operator edited single amounts.
double CheckInTotal(const CheckInAmounts& amounts, double sbyj, bool ismoney);

// Rent of a monthly bill and whether the bill month is a rent month (`RentDue`).
struct MonthRent {
    double rent = 0;
    bool rentDue = false;
};
// `month` is the bill month "yyyymm", `roomPaidUntil` the room's `zjyxq`, `monthlyRent` the
// room's `expand5`. A type without a rent step ("四月交租", texts outside the table) charges
// nothing, even in its month.
MonthRent RentForMonth(const QString& type, const QString& month, const QDate& roomPaidUntil,
                       double monthlyRent);

// A fixed or custom fee `amount` on a monthly bill; `fyx_sf` is the login setting ("1" charges
// the fees every month).
double FeeForCycle(const QString& type, double amount, bool rentDue, const QString& fyx_sf);

// Flat cold-water amount of a bill (`FlatWater`); 0 when the meter is used. `shared` is room
// `expand11`, `notCharged` lease `isls`, `amount` lease `jznum` x room `expand12`, `iscb` the
// setting "每月必须抄表，否则按交租类型抄表".
double FlatWaterFee(bool shared, bool notCharged, const QString& type, double amount, bool iscb);

// Month whose bill a new bill continues from ("yyyymm"); empty for an invalid month.
QString PreviousPeriodMonth(const QString& month, const QString& type);
// The plain previous month, the second choice when that bill does not exist.
QString MonthBefore(const QString& month);

// Rent period start and computed period end of a new bill (`cb_update`, `cb_thisdate`).
struct PeriodDates {
    QDate cb_update;
    QDate cb_thisdate;
};
PeriodDates BillPeriodDates(const QString& month, int jfdate, const QString& type);

// Paid-until date that a bill read on `readingDate` extends to; null for types without a step
// ("按天交租" and texts outside the table).
QDate NextPaidUntil(const QString& type, int jfdate, const QDate& readingDate);

// The date columns of a bill being saved from the reading window.
struct SavedBillInput {
    QString jzlx;
    int jfdate = 0;
    int year = 0;  // `cb_year`
    int month = 0; // `cb_month`
    bool firstSave = false;
    QDate cb_update;
    QDate up_cbdatetime;
    QDate cb_thisdate;
    int jfdate1 = 0;
    QDate roomPaidUntil; // the room's `zjyxq`
    bool rentDue = true; // the bill charges the rent of its cycle
};
struct SavedBillDates {
    QDate cb_update;
    QDate up_cbdatetime;
    QDate cb_thisdate;
    int jfdate1 = 0;
    QDate cbdatetime;
    QDate zjyxq;
};
// Dates of a saved bill: the period moves to the day after the settlement day on the first
// save, and the bill's paid-until date never falls behind the room's. A bill that charges no
// rent, or whose type has no paid-until step, keeps the room's date: paying it must neither
// give months away nor clear the date.
SavedBillDates PaidUntilOfSavedBill(const SavedBillInput& bill);

// What paying a bill writes into the room and the lease.
struct PaymentUpdate {
    QDate roomZjyxq;    // room `zjyxq`
    QDate leaseZjyxqZx; // lease `zjyxq_zx`
    QString leaseJzlx;  // lease `jzlx`
};
PaymentUpdate PaymentOfBill(const QDate& billZjyxq, const QString& billJzlx);

// Bill month of a bill whose rent period was edited by hand.
struct EditedPeriodMonth {
    int thismonth = 0; // yyyymm
    QString cb_year;
    QString cb_month; // two digits
    QDate cb_thisdate;
};
EditedPeriodMonth MonthOfEditedPeriod(const QDate& cb_update, const QDate& zjyxq);
