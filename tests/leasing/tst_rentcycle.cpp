/*
 * Pins the rent arithmetic of RentCycle with table-driven cases: each _data slot lists inputs and
 * exact expected outputs, and its matching slot passes one row to one function. The cases follow a
 * lease through its life: the payment-type texts and their cycle lengths, the first charge at
 * check-in (paid-until date, prorated rent, fees, total), the monthly bill (rent and fees due,
 * period dates, next paid-until, the dates written when a bill is saved), a payment and a
 * hand-edited period. Most rows use rent 900 and settlement day 9, so the same proration keeps
 * recurring: a first part of 5 or 21 days in 31-day March. The functions take plain values, so no
 * database or window is involved.
 */
#include "leasing/RentCycle.h"

#include <QtTest>

#include <cmath>

namespace {

QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}
QString t(const char* text) {
    return QString::fromUtf8(text);
}

// The payment-type texts as stored in jzlx. Every function matches them exactly, so a stray space
// or another spelling counts as unknown.
const char* const kDaily = "按天交租";
const char* const kMonthly = "月交租";
const char* const kBimonthly = "双月交租";
const char* const kQuarterly = "季度交租";
const char* const kFourMonthly = "四月交租";
const char* const kHalfYearly = "半年交租";
const char* const kYearly = "年交租";

} // namespace

class TestRentCycle : public QObject {
    Q_OBJECT

private slots:
    void paymentTypeTexts();
    void roundAmount_data();
    void roundAmount();
    void cycleMonths_data();
    void cycleMonths();
    void defaultSettlementDay_data();
    void defaultSettlementDay();
    void checkIn_data();
    void checkIn();
    void checkInFees_data();
    void checkInFees();
    void checkInRounded_data();
    void checkInRounded();
    void checkInUnknownType_data();
    void checkInUnknownType();
    void checkInTotalAfterEdit();
    void rentForMonth_data();
    void rentForMonth();
    void feeForCycle_data();
    void feeForCycle();
    void flatWaterFee_data();
    void flatWaterFee();
    void previousPeriodMonth_data();
    void previousPeriodMonth();
    void billPeriodDates_data();
    void billPeriodDates();
    void nextPaidUntil_data();
    void nextPaidUntil();
    void savedBill_data();
    void savedBill();
    void payment();
    void editedPeriod_data();
    void editedPeriod();
};

// The other rows use these literals directly, so this check ties them to the texts PaymentType
// returns.
void TestRentCycle::paymentTypeTexts() {
    QCOMPARE(PaymentType::daily(), t(kDaily));
    QCOMPARE(PaymentType::monthly(), t(kMonthly));
    QCOMPARE(PaymentType::bimonthly(), t(kBimonthly));
    QCOMPARE(PaymentType::quarterly(), t(kQuarterly));
    QCOMPARE(PaymentType::fourMonthly(), t(kFourMonthly));
    QCOMPARE(PaymentType::halfYearly(), t(kHalfYearly));
    QCOMPARE(PaymentType::yearly(), t(kYearly));
}

// ismoney true rounds to whole units, false to cents. QCOMPARE compares doubles relatively, to
// about one part in 10^12, so 12000000.0 and 12000000.01 still count as different.
void TestRentCycle::roundAmount_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("ismoney");
    QTest::addColumn<double>("expected");

    QTest::newRow("whole: 2.5 up") << 2.5 << true << 3.0;
    QTest::newRow("whole: 2.48 down") << 2.48 << true << 2.0;
    QTest::newRow("whole: 145.16") << 145.16 << true << 145.0;
    QTest::newRow("whole: 2409.68") << 2409.68 << true << 2410.0;
    QTest::newRow("whole: 3.5 up") << 3.5 << true << 4.0;
    // Whole-unit rounding is not plain nearest: 2.5 and 3.5 go up, -2.5 gives -2, 0.49 gives 0 and
    // 1.49 gives 2, as the row names put it; these rows fix exactly that behaviour.
    QTest::newRow("whole: 0.49 lifted to a tie, even") << 0.49 << true << 0.0;
    QTest::newRow("whole: 1.49 lifted to a tie, even") << 1.49 << true << 2.0;
    QTest::newRow("whole: negative") << -2.5 << true << -2.0;
    QTest::newRow("whole: integer stays") << 900.0 << true << 900.0;

    // Built from the check-in proration: 900 × 5/31 = 145.1613 gives 145.16, and 900 × 21/31 +
    // 1800 = 2409.677 gives 2409.68.
    QTest::newRow("cents: 145.1613") << 900.0 * 5 / 31 << false << 145.16;
    QTest::newRow("cents: 2409.677") << 900.0 * 21 / 31 + 1800 << false << 2409.68;
    QTest::newRow("cents: 2.5 kept") << 2.5 << false << 2.5;
    QTest::newRow("cents: 2.48 kept") << 2.48 << false << 2.48;
    // Halves go away from zero. That includes 1.005 and 2.675, whose double value lies just below
    // the half, so scaling by 100 and rounding would give 1.00 and 2.67 instead.
    QTest::newRow("cents: exact half up") << 0.125 << false << 0.13;
    QTest::newRow("cents: exact half negative") << -0.125 << false << -0.13;
    QTest::newRow("cents: decimal half 1.005") << 1.005 << false << 1.01;
    QTest::newRow("cents: decimal half 2.675") << 2.675 << false << 2.68;
    QTest::newRow("cents: below half") << 2.674 << false << 2.67;
    QTest::newRow("cents: negative below half") << -2.674 << false << -2.67;
    // Near ten million the cents sit close to the limit of double precision; 12000000.0049 must
    // still round down and 12000000.005 up.
    QTest::newRow("cents: large, just below half") << 12000000.0049 << false << 12000000.0;
    QTest::newRow("cents: million, just below half") << 1000000.004999 << false << 1000000.0;
    QTest::newRow("cents: large half up") << 12000000.005 << false << 12000000.01;
    QTest::newRow("cents: 500 million kept") << 500000000.12 << false << 500000000.12;
    QTest::newRow("cents: 900 million kept") << 900000000.0 << false << 900000000.0;
    QTest::newRow("cents: 900 million below half") << -900000000.104 << false << -900000000.1;
}

void TestRentCycle::roundAmount() {
    QFETCH(double, x);
    QFETCH(bool, ismoney);
    QFETCH(double, expected);
    QCOMPARE(RoundAmount(x, ismoney), expected);
}

// Only an exact match sets the cycle length. Empty, unknown or untrimmed text counts as one month,
// and daily also counts one.
void TestRentCycle::cycleMonths_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("months");
    QTest::newRow("daily") << t(kDaily) << 1;
    QTest::newRow("monthly") << t(kMonthly) << 1;
    QTest::newRow("bimonthly") << t(kBimonthly) << 2;
    QTest::newRow("quarterly") << t(kQuarterly) << 3;
    QTest::newRow("four-monthly") << t(kFourMonthly) << 4;
    QTest::newRow("half-yearly") << t(kHalfYearly) << 6;
    QTest::newRow("yearly") << t(kYearly) << 12;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("unknown text") << t("周交租") << 1;
    QTest::newRow("not trimmed") << t("季度交租 ") << 1;
}

void TestRentCycle::cycleMonths() {
    QFETCH(QString, type);
    QFETCH(int, months);
    QCOMPARE(CycleMonths(type), months);
}

// With mrjz -1 the day is the start day minus one, except that a start on the 1st, 30th or 31st
// gives 0, the month-end marker. Any other mrjz, here 0, 15 and 28, gives the start day itself.
void TestRentCycle::defaultSettlementDay_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("mrjz");
    QTest::addColumn<int>("expected");
    QTest::newRow("-1: day before") << d("2014-03-10") << -1 << 9;
    QTest::newRow("-1: 2nd") << d("2014-03-02") << -1 << 1;
    QTest::newRow("-1: 29th") << d("2014-03-29") << -1 << 28;
    QTest::newRow("-1: 1st is month end") << d("2014-03-01") << -1 << 0;
    QTest::newRow("-1: 30th is month end") << d("2014-04-30") << -1 << 0;
    QTest::newRow("-1: 31st is month end") << d("2014-03-31") << -1 << 0;
    QTest::newRow("0: start day") << d("2014-03-10") << 0 << 10;
    QTest::newRow("15: start day, not 15") << d("2014-03-10") << 15 << 10;
    QTest::newRow("28: start day") << d("2014-03-01") << 28 << 1;
}

void TestRentCycle::defaultSettlementDay() {
    QFETCH(QDate, start);
    QFETCH(int, mrjz);
    QFETCH(int, expected);
    QCOMPARE(DefaultSettlementDay(start, mrjz), expected);
}

// For each check-in, paidUntil is the first paid-until date, yjfy the rent charged up front and
// rzfzts the day count of the first part period that the proration uses.
void TestRentCycle::checkIn_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("jfdate");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<double>("rent");
    QTest::addColumn<QDate>("paidUntil");
    QTest::addColumn<double>("yjfy");
    QTest::addColumn<int>("rzfzts");

    const QDate end = d("2015-03-04");
    // The worked examples.
    QTest::newRow("monthly before the day: 5/31")
        << t(kMonthly) << 9 << d("2014-03-05") << end << 900.0 << d("2014-03-09") << 145.16 << 5;
    QTest::newRow("monthly after the day: whole month")
        << t(kMonthly) << 9 << d("2014-03-10") << end << 900.0 << d("2014-04-09") << 900.0 << 31;
    // Quarterly from 20 March: 21 days to 9 April (12 in March plus 9), 900 × 21/31 = 609.68, plus
    // two whole months 1800 = 2409.68, paid until 9 June.
    QTest::newRow("quarterly after the day: 21/31 + 2")
        << t(kQuarterly) << 9 << d("2014-03-20") << end << 900.0 << d("2014-06-09") << 2409.68
        << 21;

    // Every type with a first period starting before, on and after the settlement day 9.
    struct Case {
        const char* type;
        double before;
        const char* beforeUntil;
        double on;
        const char* onUntil;
        double after;
        const char* afterUntil;
    };
    // Four-monthly is absent because checkInUnknownType expects no result for it.
    const Case cases[] = {
        {kMonthly, 145.16, "2014-03-09", 900, "2014-04-09", 609.68, "2014-04-09"},
        {kBimonthly, 1045.16, "2014-04-09", 1800, "2014-05-09", 1509.68, "2014-05-09"},
        {kQuarterly, 1945.16, "2014-05-09", 2700, "2014-06-09", 2409.68, "2014-06-09"},
        {kHalfYearly, 4645.16, "2014-08-09", 5400, "2014-09-09", 5109.68, "2014-09-09"},
        {kYearly, 10045.16, "2015-02-09", 10800, "2015-03-09", 10509.68, "2015-03-09"},
    };
    for (const Case& c : cases) {
        const QByteArray name = QByteArray(c.type);
        QTest::newRow(QByteArray(name + " starting before the day").constData())
            << t(c.type) << 9 << d("2014-03-05") << end << 900.0 << d(c.beforeUntil) << c.before
            << 5;
        QTest::newRow(QByteArray(name + " starting on the day").constData())
            << t(c.type) << 9 << d("2014-03-09") << end << 900.0 << d(c.onUntil) << c.on << 31;
        QTest::newRow(QByteArray(name + " starting after the day").constData())
            << t(c.type) << 9 << d("2014-03-20") << end << 900.0 << d(c.afterUntil) << c.after
            << 21;
    }
    // Daily rent: whole days to the lease end, paid until the lease end.
    QTest::newRow("daily: 15 days") << t(kDaily) << 0 << d("2014-03-05") << d("2014-03-20") << 50.0
                                    << d("2014-03-20") << 750.0 << 15;
    // 25 February to 3 March 2014 is 6 days, since February has 28: 6 × 50 = 300.
    QTest::newRow("daily: across a month end")
        << t(kDaily) << 0 << d("2014-02-25") << d("2014-03-03") << 50.0 << d("2014-03-03") << 300.0
        << 6;
    // Start equal to end still charges one day, though the day count reported is 0.
    QTest::newRow("daily: start = end charges one day's rent")
        << t(kDaily) << 0 << d("2014-03-05") << d("2014-03-05") << 50.0 << d("2014-03-05") << 50.0
        << 0;

    // Settlement day 0: the last day of each month.
    QTest::newRow("day 0, start on the month end: one full month")
        << t(kMonthly) << 0 << d("2014-03-31") << end << 900.0 << d("2014-04-30") << 900.0 << 31;
    // 15 to 31 March is 17 days: 900 × 17/31 = 493.548, which rounds to 493.55.
    QTest::newRow("day 0, start mid-month: 17/31")
        << t(kMonthly) << 0 << d("2014-03-15") << end << 900.0 << d("2014-03-31") << 493.55 << 17;
    QTest::newRow("day 0, start on the 1st: the whole month")
        << t(kMonthly) << 0 << d("2014-03-01") << end << 900.0 << d("2014-03-31") << 900.0 << 31;
    // From 31 January the month end lands on 28 February, still one whole month of 900.
    QTest::newRow("day 0, January 31st ends in February")
        << t(kMonthly) << 0 << d("2014-01-31") << end << 900.0 << d("2014-02-28") << 900.0 << 31;
    QTest::newRow("day 0 quarterly, start on the 1st: three months")
        << t(kQuarterly) << 0 << d("2014-03-01") << end << 900.0 << d("2014-05-31") << 2700.0 << 31;
    QTest::newRow("day 0 quarterly, start on the month end")
        << t(kQuarterly) << 0 << d("2014-03-31") << end << 900.0 << d("2014-06-30") << 2700.0 << 31;
    // 493.55 for March plus two whole months gives 2293.55, paid until 31 May.
    QTest::newRow("day 0 quarterly, start mid-month")
        << t(kQuarterly) << 0 << d("2014-03-15") << end << 900.0 << d("2014-05-31") << 2293.55
        << 17;

    // Leap years.
    QTest::newRow("yearly from 29 Feb 2016, day 0")
        << t(kYearly) << 0 << d("2016-02-29") << d("2017-02-27") << 900.0 << d("2017-02-28")
        << 10800.0 << 29;
    // Day 9 from 29 February: 10 days to 9 March in 29-day February, 900 × 10/29 = 310.34, plus 11
    // whole months 9900 = 10210.34, paid until 9 February 2017.
    QTest::newRow("yearly from 29 Feb 2016, day 9")
        << t(kYearly) << 9 << d("2016-02-29") << d("2017-02-27") << 900.0 << d("2017-02-09")
        << 10210.34 << 10;
    QTest::newRow("yearly from 29 Feb 2016, day 28")
        << t(kYearly) << 28 << d("2016-02-29") << d("2017-02-27") << 900.0 << d("2017-02-28")
        << 10800.0 << 29;
    // With day 28, a start on 29 January is still charged as one whole month of 900 up to 28
    // February.
    QTest::newRow("monthly from 29 Jan 2016, day 28, February has 29 days")
        << t(kMonthly) << 28 << d("2016-01-29") << end << 900.0 << d("2016-02-28") << 900.0 << 31;
}

void TestRentCycle::checkIn() {
    QFETCH(QString, type);
    QFETCH(int, jfdate);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(double, rent);
    QFETCH(QDate, paidUntil);
    QFETCH(double, yjfy);
    QFETCH(int, rzfzts);

    // The paid-until date is checked on its own, then the full amounts for the same row.
    QCOMPARE(CheckInPaidUntil(type, jfdate, start, end), paidUntil);

    CheckInTerms lease;
    lease.jzlx = type;
    lease.fwzj = rent;
    lease.startdate = start;
    lease.enddate = end;
    lease.jfdate = jfdate;
    // A deposit of 500 and no room fees, so the fee fields stay 0 and the total is deposit plus
    // rent, rounded to cents.
    lease.sbyj = 500;
    // An empty optional stands for a payment type with no check-in rule; these rows all expect a
    // value.
    const std::optional<CheckInAmounts> amounts = CalcCheckInAmounts(lease, RoomFees(), false);
    QVERIFY(amounts.has_value());
    QCOMPARE(amounts->yjfy, yjfy);
    QCOMPARE(amounts->rzfzts, rzfzts);
    QCOMPARE(amounts->rzds, 0.0);
    QCOMPARE(amounts->field6, 0.0);
    QCOMPARE(amounts->hj, RoundAmount(500 + yjfy, false));
    QCOMPARE(amounts->ysje, amounts->hj);
}

// Each room fee is prorated by the same factor as the rent. Quarterly from 20 March is 21/31 + 2 =
// 2.6774 months, so 30 gives 80.32, 20 gives 53.55, 10 gives 26.77 and 5 gives 13.39, and the
// total is 1000 + 2409.68 + 80.32 + 53.55 + 26.77 + 13.39 = 3583.71.
void TestRentCycle::checkInFees_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("ismoney");
    QTest::addColumn<double>("rzds");
    QTest::addColumn<double>("rzqt");
    QTest::addColumn<double>("field1");
    QTest::addColumn<double>("field6");
    QTest::addColumn<double>("hj");

    // Room fees 30, 20, 10 (field1) and 5 (field6); deposit 1000; rent 900; settlement day 9.
    QTest::newRow("quarterly 21/31 + 2 months")
        << t(kQuarterly) << d("2014-03-20") << d("2015-03-19") << false << 80.32 << 53.55 << 26.77
        << 13.39 << 3583.71;
    // With whole amounts each part is rounded before summing: 1000 + 2410 + 80 + 54 + 27 + 13 =
    // 3584.
    QTest::newRow("quarterly, whole amounts") << t(kQuarterly) << d("2014-03-20") << d("2015-03-19")
                                              << true << 80.0 << 54.0 << 27.0 << 13.0 << 3584.0;
    QTest::newRow("monthly on the day: one month")
        << t(kMonthly) << d("2014-03-09") << d("2015-03-08") << false << 30.0 << 20.0 << 10.0 << 5.0
        << 1965.0;
    // 5/31 of each fee: 4.84, 3.23, 1.61 and 0.81; total 1000 + 145.16 + those = 1155.65.
    QTest::newRow("monthly before the day: 5/31")
        << t(kMonthly) << d("2014-03-05") << d("2015-03-04") << false << 4.84 << 3.23 << 1.61
        << 0.81 << 1155.65;
    // Daily charges each fee once, not per day: 3 days × 900 = 2700, plus deposit 1000 and fees
    // 65, gives 3765.
    QTest::newRow("daily: the fees once") << t(kDaily) << d("2014-03-05") << d("2014-03-08")
                                          << false << 30.0 << 20.0 << 10.0 << 5.0 << 3765.0;
}

void TestRentCycle::checkInFees() {
    QFETCH(QString, type);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(bool, ismoney);
    QFETCH(double, rzds);
    QFETCH(double, rzqt);
    QFETCH(double, field1);
    QFETCH(double, field6);
    QFETCH(double, hj);

    CheckInTerms lease;
    lease.jzlx = type;
    lease.fwzj = 900;
    lease.startdate = start;
    lease.enddate = end;
    lease.jfdate = 9;
    lease.sbyj = 1000;
    // expand13 feeds rzds and expand14 feeds rzqt; field2 is left 0 and is expected to stay 0.
    RoomFees room;
    room.expand13 = 30;
    room.expand14 = 20;
    room.field1 = 10;
    room.field6 = 5;
    const std::optional<CheckInAmounts> amounts = CalcCheckInAmounts(lease, room, ismoney);
    QVERIFY(amounts.has_value());
    QCOMPARE(amounts->rzds, rzds);
    QCOMPARE(amounts->rzqt, rzqt);
    QCOMPARE(amounts->field1, field1);
    QCOMPARE(amounts->field2, 0.0);
    QCOMPARE(amounts->field6, field6);
    QCOMPARE(amounts->hj, hj);
    QCOMPARE(amounts->ysje, hj);
}

// The deposit is left unset, so the rows expect the total to equal the rounded rent alone.
void TestRentCycle::checkInRounded_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<double>("yjfy");
    QTest::newRow("145.16 becomes 145") << t(kMonthly) << d("2014-03-05") << 145.0;
    QTest::newRow("2409.68 becomes 2410") << t(kQuarterly) << d("2014-03-20") << 2410.0;
    QTest::newRow("900 stays") << t(kMonthly) << d("2014-03-10") << 900.0;
}

void TestRentCycle::checkInRounded() {
    QFETCH(QString, type);
    QFETCH(QDate, start);
    QFETCH(double, yjfy);
    CheckInTerms lease;
    lease.jzlx = type;
    lease.fwzj = 900;
    lease.startdate = start;
    lease.enddate = start.addYears(1);
    lease.jfdate = 9;
    const std::optional<CheckInAmounts> amounts = CalcCheckInAmounts(lease, RoomFees(), true);
    QVERIFY(amounts.has_value());
    QCOMPARE(amounts->yjfy, yjfy);
    QCOMPARE(amounts->hj, yjfy);
}

// Four-monthly has a cycle length of 4 in CycleMonths yet no check-in rule, like empty or unknown
// text: no amounts and a null paid-until date.
void TestRentCycle::checkInUnknownType_data() {
    QTest::addColumn<QString>("type");
    QTest::newRow("four-monthly") << t(kFourMonthly);
    QTest::newRow("empty") << QString();
    QTest::newRow("other text") << t("周交租");
}

void TestRentCycle::checkInUnknownType() {
    QFETCH(QString, type);
    CheckInTerms lease;
    lease.jzlx = type;
    lease.fwzj = 900;
    lease.startdate = d("2014-03-05");
    lease.enddate = d("2015-03-04");
    lease.jfdate = 9;
    QVERIFY(!CalcCheckInAmounts(lease, RoomFees(), false).has_value());
    QVERIFY(CheckInPaidUntil(type, 9, lease.startdate, lease.enddate).isNull());
}

void TestRentCycle::checkInTotalAfterEdit() {
    CheckInAmounts amounts;
    amounts.yjfy = 145.16;
    amounts.rzds = 10.5;
    amounts.rzqt = 0.25;
    amounts.field1 = 1;
    amounts.field2 = 2;
    amounts.field3 = 3;
    amounts.field4 = 4;
    amounts.field5 = 5;
    amounts.field6 = 6;
    QCOMPARE(CheckInTotal(amounts, 1000, false), 1176.91);
    QCOMPARE(CheckInTotal(amounts, 1000, true), 1177.0);
}

// Rent is 900 times the cycle months when the room's paid-until date falls in the bill month
// (yyyymm); rentDue says whether the month is a rent month at all.
void TestRentCycle::rentForMonth_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QDate>("paidUntil");
    QTest::addColumn<double>("rent");
    QTest::addColumn<bool>("rentDue");

    QTest::newRow("monthly, paid-until this month")
        << t(kMonthly) << t("201403") << d("2014-03-09") << 900.0 << true;
    // Monthly is a rent month whatever the paid-until date, so the rent stays 900.
    QTest::newRow("monthly, paid-until elsewhere: still rent")
        << t(kMonthly) << t("201405") << d("2014-01-09") << 900.0 << true;
    QTest::newRow("daily, this month")
        << t(kDaily) << t("201403") << d("2014-03-20") << 900.0 << true;
    QTest::newRow("bimonthly, this month")
        << t(kBimonthly) << t("201403") << d("2014-03-09") << 1800.0 << true;
    QTest::newRow("quarterly, this month")
        << t(kQuarterly) << t("201406") << d("2014-06-09") << 2700.0 << true;
    QTest::newRow("half-yearly, this month")
        << t(kHalfYearly) << t("201409") << d("2014-09-30") << 5400.0 << true;
    QTest::newRow("yearly, this month")
        << t(kYearly) << t("201502") << d("2015-02-28") << 10800.0 << true;
    // Four-monthly and unknown text still count as rent months when the date matches, but no rent
    // is computed for them.
    QTest::newRow("four-monthly, this month: no rent step")
        << t(kFourMonthly) << t("201403") << d("2014-03-09") << 0.0 << true;
    QTest::newRow("text outside the table, this month: no rent step")
        << t("周交租") << t("201403") << d("2014-03-09") << 0.0 << true;
    QTest::newRow("text outside the table, other month")
        << t("周交租") << t("201404") << d("2014-03-09") << 0.0 << false;
    QTest::newRow("quarterly, other month")
        << t(kQuarterly) << t("201404") << d("2014-06-09") << 0.0 << false;
    // The year is part of the match: June 2015 does not match a June 2014 date.
    QTest::newRow("quarterly, same month of another year")
        << t(kQuarterly) << t("201506") << d("2014-06-09") << 0.0 << false;
    QTest::newRow("daily, other month")
        << t(kDaily) << t("201404") << d("2014-03-20") << 0.0 << false;
    // With no paid-until date no month is a rent month.
    QTest::newRow("quarterly, no paid-until date")
        << t(kQuarterly) << t("201406") << QDate() << 0.0 << false;
}

void TestRentCycle::rentForMonth() {
    QFETCH(QString, type);
    QFETCH(QString, month);
    QFETCH(QDate, paidUntil);
    QFETCH(double, rent);
    QFETCH(bool, rentDue);
    const MonthRent result = RentForMonth(type, month, paidUntil, 900);
    QCOMPARE(result.rent, rent);
    QCOMPARE(result.rentDue, rentDue);
}

// Outside a rent month the fee is 0 unless fyx_sf is exactly "1", which charges a single month's
// fee. In a rent month the fee 30 is multiplied by the cycle months, unless fyx_sf is "1", which
// keeps it single.
void TestRentCycle::feeForCycle_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rentDue");
    QTest::addColumn<QString>("fyx_sf");
    QTest::addColumn<double>("expected");

    QTest::newRow("daily") << t(kDaily) << true << QString() << 30.0;
    QTest::newRow("monthly") << t(kMonthly) << true << QString() << 30.0;
    QTest::newRow("bimonthly") << t(kBimonthly) << true << QString() << 60.0;
    QTest::newRow("quarterly") << t(kQuarterly) << true << t("0") << 90.0;
    // Here four-monthly counts 4 months, unlike check-in, which has no rule for it.
    QTest::newRow("four-monthly") << t(kFourMonthly) << true << QString() << 120.0;
    QTest::newRow("half-yearly") << t(kHalfYearly) << true << QString() << 180.0;
    QTest::newRow("yearly") << t(kYearly) << true << QString() << 360.0;
    QTest::newRow("rent-free month") << t(kQuarterly) << false << QString() << 0.0;
    QTest::newRow("rent-free month, fyx_sf 0") << t(kQuarterly) << false << t("0") << 0.0;
    QTest::newRow("rent-free month, every month") << t(kQuarterly) << false << t("1") << 30.0;
    QTest::newRow("rent month, every month: not multiplied")
        << t(kQuarterly) << true << t("1") << 30.0;
    QTest::newRow("only '1' switches it on") << t(kQuarterly) << false << t("true") << 0.0;
}

void TestRentCycle::feeForCycle() {
    QFETCH(QString, type);
    QFETCH(bool, rentDue);
    QFETCH(QString, fyx_sf);
    QFETCH(double, expected);
    QCOMPARE(FeeForCycle(type, 30, rentDue, fyx_sf), expected);
}

// Not shared means no flat fee. Not charged also gives 0. iscb, read every month, charges one
// month's 20. Otherwise 20 is multiplied by the cycle months, with four-monthly counting only one
// here.
void TestRentCycle::flatWaterFee_data() {
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("notCharged");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("iscb");
    QTest::addColumn<double>("expected");

    QTest::newRow("meter used") << false << false << t(kQuarterly) << false << 0.0;
    QTest::newRow("shared, tenant not charged") << true << true << t(kMonthly) << false << 0.0;
    QTest::newRow("shared, read every month") << true << false << t(kQuarterly) << true << 20.0;
    QTest::newRow("shared, daily") << true << false << t(kDaily) << false << 20.0;
    QTest::newRow("shared, monthly") << true << false << t(kMonthly) << false << 20.0;
    QTest::newRow("shared, bimonthly") << true << false << t(kBimonthly) << false << 40.0;
    QTest::newRow("shared, quarterly") << true << false << t(kQuarterly) << false << 60.0;
    QTest::newRow("shared, half-yearly") << true << false << t(kHalfYearly) << false << 120.0;
    QTest::newRow("shared, yearly") << true << false << t(kYearly) << false << 240.0;
    QTest::newRow("shared, four-monthly counts one")
        << true << false << t(kFourMonthly) << false << 20.0;
}

void TestRentCycle::flatWaterFee() {
    QFETCH(bool, shared);
    QFETCH(bool, notCharged);
    QFETCH(QString, type);
    QFETCH(bool, iscb);
    QFETCH(double, expected);
    QCOMPARE(FlatWaterFee(shared, notCharged, type, 20, iscb), expected);
}

// Steps back from a yyyymm month by one cycle; daily and four-monthly step one month. Text that is
// not yyyymm gives an empty string.
void TestRentCycle::previousPeriodMonth_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");

    // February 2014 minus three months crosses the year: 201311.
    QTest::newRow("quarterly February looks back to November")
        << t("201402") << t(kQuarterly) << t("201311");
    QTest::newRow("monthly") << t("201402") << t(kMonthly) << t("201401");
    QTest::newRow("monthly January") << t("201401") << t(kMonthly) << t("201312");
    QTest::newRow("bimonthly") << t("201405") << t(kBimonthly) << t("201403");
    QTest::newRow("half-yearly") << t("201406") << t(kHalfYearly) << t("201312");
    QTest::newRow("yearly") << t("201402") << t(kYearly) << t("201302");
    QTest::newRow("daily: one month") << t("201405") << t(kDaily) << t("201404");
    QTest::newRow("four-monthly: one month") << t("201405") << t(kFourMonthly) << t("201404");
    QTest::newRow("two-digit month") << t("201412") << t(kQuarterly) << t("201409");
    QTest::newRow("not a month") << t("2014") << t(kMonthly) << QString();
}

void TestRentCycle::previousPeriodMonth() {
    QFETCH(QString, month);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    QCOMPARE(PreviousPeriodMonth(month, type), expected);
    // MonthBefore must agree with the monthly step for every valid month.
    if (!expected.isEmpty())
        QCOMPARE(MonthBefore(month), PreviousPeriodMonth(month, t(kMonthly)));
}

// cb_update is the settlement day in the bill month, or its last day for day 0; cb_thisdate adds
// the cycle months. Four-monthly is not moved.
void TestRentCycle::billPeriodDates_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("jfdate");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("cbUpdate");
    QTest::addColumn<QDate>("cbThisdate");

    QTest::newRow("monthly") << t("201403") << 9 << t(kMonthly) << d("2014-03-09")
                             << d("2014-04-09");
    QTest::newRow("daily: one month")
        << t("201403") << 9 << t(kDaily) << d("2014-03-09") << d("2014-04-09");
    QTest::newRow("bimonthly") << t("201403") << 9 << t(kBimonthly) << d("2014-03-09")
                               << d("2014-05-09");
    QTest::newRow("quarterly") << t("201403") << 9 << t(kQuarterly) << d("2014-03-09")
                               << d("2014-06-09");
    QTest::newRow("half-yearly") << t("201408") << 15 << t(kHalfYearly) << d("2014-08-15")
                                 << d("2015-02-15");
    QTest::newRow("yearly from February of a leap year")
        << t("201602") << 0 << t(kYearly) << d("2016-02-29") << d("2017-02-28");
    QTest::newRow("day 0, January to February")
        << t("201401") << 0 << t(kMonthly) << d("2014-01-31") << d("2014-02-28");
    // Day 0 in February gives 28 February, and adding a month keeps the day, so the end is 28
    // March rather than the month end; nextPaidUntil behaves differently.
    QTest::newRow("day 0, February")
        << t("201402") << 0 << t(kMonthly) << d("2014-02-28") << d("2014-03-28");
    QTest::newRow("four-monthly: unshifted")
        << t("201403") << 9 << t(kFourMonthly) << d("2014-03-09") << d("2014-03-09");
}

void TestRentCycle::billPeriodDates() {
    QFETCH(QString, month);
    QFETCH(int, jfdate);
    QFETCH(QString, type);
    QFETCH(QDate, cbUpdate);
    QFETCH(QDate, cbThisdate);
    const PeriodDates period = BillPeriodDates(month, jfdate, type);
    QCOMPARE(period.cb_update, cbUpdate);
    QCOMPARE(period.cb_thisdate, cbThisdate);
}

// Steps the paid-until date by one cycle. Day 0 keeps month ends, so 28 February goes to 31 March
// and 30 November to 28 February. Daily and four-monthly give a null date.
void TestRentCycle::nextPaidUntil_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("jfdate");
    QTest::addColumn<QDate>("reading");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("monthly") << t(kMonthly) << 9 << d("2014-03-09") << d("2014-04-09");
    QTest::newRow("monthly, day 0 into February")
        << t(kMonthly) << 0 << d("2014-01-31") << d("2014-02-28");
    QTest::newRow("monthly, day 0 from February")
        << t(kMonthly) << 0 << d("2014-02-28") << d("2014-03-31");
    QTest::newRow("bimonthly") << t(kBimonthly) << 9 << d("2014-03-09") << d("2014-05-09");
    QTest::newRow("quarterly, day 0") << t(kQuarterly) << 0 << d("2014-03-31") << d("2014-06-30");
    QTest::newRow("quarterly across the year")
        << t(kQuarterly) << 0 << d("2014-11-30") << d("2015-02-28");
    QTest::newRow("half-yearly") << t(kHalfYearly) << 15 << d("2014-08-15") << d("2015-02-15");
    QTest::newRow("yearly from 29 February")
        << t(kYearly) << 0 << d("2016-02-29") << d("2017-02-28");
    QTest::newRow("yearly") << t(kYearly) << 9 << d("2014-03-09") << d("2015-03-09");
    QTest::newRow("daily: no step") << t(kDaily) << 9 << d("2014-03-09") << QDate();
    QTest::newRow("four-monthly: no step") << t(kFourMonthly) << 9 << d("2014-03-09") << QDate();
}

void TestRentCycle::nextPaidUntil() {
    QFETCH(QString, type);
    QFETCH(int, jfdate);
    QFETCH(QDate, reading);
    QFETCH(QDate, expected);
    QCOMPARE(NextPaidUntil(type, jfdate, reading), expected);
}

void TestRentCycle::savedBill_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("jfdate");
    QTest::addColumn<QString>("month"); // yyyymm of the bill
    QTest::addColumn<bool>("firstSave");
    QTest::addColumn<bool>("rentDue");
    QTest::addColumn<QDate>("roomPaidUntil");
    QTest::addColumn<QDate>("cbUpdate");
    QTest::addColumn<QDate>("upCbdatetime");
    QTest::addColumn<QDate>("cbThisdate");
    QTest::addColumn<int>("jfdate1");
    QTest::addColumn<QDate>("cbdatetime");
    QTest::addColumn<QDate>("zjyxq");

    // Inputs of every row: the period of BillPeriodDates, the previous reading on the 9th of
    // the month before, and jfdate1 = the day count of the bill month as BuildBill leaves it.
    QTest::newRow("monthly, first save: period from the 10th")
        << t(kMonthly) << 9 << t("201404") << true << true << d("2014-04-09") << d("2014-04-10")
        << d("2014-03-10") << d("2014-05-08") << 9 << d("2014-04-09") << d("2014-05-09");
    // Together with the first-save row above: a repeat save keeps the period BillPeriodDates gave
    // (9 April to 9 May, previous reading 9 March). The first save moves the start and the
    // previous reading one day later and the end one day earlier (10 April, 10 March, 8 May). Both
    // return jfdate1 9, cbdatetime 9 April and zjyxq 9 May.
    QTest::newRow("monthly, saved again: dates stay")
        << t(kMonthly) << 9 << t("201404") << false << true << d("2014-04-09") << d("2014-04-09")
        << d("2014-03-09") << d("2014-05-09") << 9 << d("2014-04-09") << d("2014-05-09");
    // Day 0 in February: the period 28 February to 28 March becomes 1 March to 31 March. jfdate1
    // returns 28, the month's day count, and the paid-until date becomes 31 March.
    QTest::newRow("monthly, day 0, first save")
        << t(kMonthly) << 0 << t("201402") << true << true << d("2014-02-28") << d("2014-03-01")
        << d("2014-01-10") << d("2014-03-31") << 28 << d("2014-02-28") << d("2014-03-31");
    // Saved again, the period end stays 28 March while the paid-until date is still 31 March.
    QTest::newRow("monthly, day 0, saved again: jfdate1 stays the day count")
        << t(kMonthly) << 0 << t("201402") << false << true << d("2014-02-28") << d("2014-02-28")
        << d("2014-01-09") << d("2014-03-28") << 28 << d("2014-02-28") << d("2014-03-31");
    // Day 1: 1 March to 1 April becomes 2 March to 31 March, and the paid-until date steps to 1
    // April.
    QTest::newRow("monthly, day 1, first save")
        << t(kMonthly) << 1 << t("201403") << true << true << d("2014-03-01") << d("2014-03-02")
        << d("2014-02-10") << d("2014-03-31") << 1 << d("2014-03-01") << d("2014-04-01");
    // The room is already paid until 9 May, beyond the bill's step to 9 April, so its date is
    // kept.
    QTest::newRow("monthly, prepaid beyond the bill month keeps the room's date")
        << t(kMonthly) << 9 << t("201403") << true << true << d("2014-05-09") << d("2014-03-10")
        << d("2014-02-10") << d("2014-04-09") << 9 << d("2014-03-09") << d("2014-05-09");
    // With no room date the step starts from the bill's own date: 9 March becomes 9 April.
    QTest::newRow("room without a paid-until date")
        << t(kMonthly) << 9 << t("201403") << true << true << QDate() << d("2014-03-10")
        << d("2014-02-10") << d("2014-04-08") << 9 << d("2014-03-09") << d("2014-04-09");
    // A quarterly rent month steps three months: 9 June becomes 9 September, and the period ends 8
    // September.
    QTest::newRow("quarterly, rent month")
        << t(kQuarterly) << 9 << t("201406") << true << true << d("2014-06-09") << d("2014-06-10")
        << d("2014-05-10") << d("2014-09-08") << 9 << d("2014-06-09") << d("2014-09-09");
    // The period end still closes the day before the settlement day; only the paid-until
    // date stays.
    QTest::newRow("quarterly read in a month without rent keeps the room's date")
        << t(kQuarterly) << 9 << t("201404") << true << false << d("2014-06-09") << d("2014-04-10")
        << d("2014-03-10") << d("2014-07-08") << 9 << d("2014-04-09") << d("2014-06-09");
    QTest::newRow("quarterly without rent, saved again: period end stays")
        << t(kQuarterly) << 9 << t("201404") << false << false << d("2014-06-09") << d("2014-04-09")
        << d("2014-03-09") << d("2014-07-09") << 9 << d("2014-04-09") << d("2014-06-09");
    // Day 0 in April: jfdate1 returns 30, the period 30 April to 30 July becomes 1 May to 31 July,
    // and the room keeps 30 June.
    QTest::newRow("quarterly without rent, day 0: month end, date stays")
        << t(kQuarterly) << 0 << t("201404") << true << false << d("2014-06-30") << d("2014-05-01")
        << d("2014-03-10") << d("2014-07-31") << 30 << d("2014-04-30") << d("2014-06-30");
    // Daily has no step: the period end stays 9 April and the room keeps 20 March.
    QTest::newRow("daily: no step keeps the room's date")
        << t(kDaily) << 9 << t("201403") << true << true << d("2014-03-20") << d("2014-03-10")
        << d("2014-02-10") << d("2014-04-09") << 9 << d("2014-03-09") << d("2014-03-20");
    // Four-monthly has no step and an unshifted period, so the end stays 9 March even on a first
    // save.
    QTest::newRow("four-monthly: no step keeps the room's date")
        << t(kFourMonthly) << 9 << t("201403") << true << true << d("2014-03-09") << d("2014-03-10")
        << d("2014-02-10") << d("2014-03-09") << 9 << d("2014-03-09") << d("2014-03-09");
}

void TestRentCycle::savedBill() {
    QFETCH(QString, type);
    QFETCH(int, jfdate);
    QFETCH(QString, month);
    QFETCH(bool, firstSave);
    QFETCH(bool, rentDue);
    QFETCH(QDate, roomPaidUntil);

    SavedBillInput in;
    in.jzlx = type;
    in.jfdate = jfdate;
    in.year = month.left(4).toInt();
    in.month = month.mid(4).toInt();
    in.firstSave = firstSave;
    const PeriodDates period = BillPeriodDates(month, jfdate, type);
    in.cb_update = period.cb_update;
    in.cb_thisdate = period.cb_thisdate;
    // The previous reading is on the 9th of the month before the bill month, for every row.
    in.up_cbdatetime = QDate(in.year, in.month, 9).addMonths(-1);
    // For 201404 this is 30, yet the rows expect jfdate1 to come back equal to jfdate whenever
    // jfdate is not 0.
    in.jfdate1 = DaysInMonthKey(month);
    in.roomPaidUntil = roomPaidUntil;
    in.rentDue = rentDue;

    const SavedBillDates out = PaidUntilOfSavedBill(in);
    QTEST(out.cb_update, "cbUpdate");
    QTEST(out.up_cbdatetime, "upCbdatetime");
    QTEST(out.cb_thisdate, "cbThisdate");
    QTEST(out.jfdate1, "jfdate1");
    QTEST(out.cbdatetime, "cbdatetime");
    QTEST(out.zjyxq, "zjyxq");
}

// A payment sets the room's and the lease's paid-until dates both to the bill's date and copies
// the payment type onto the lease.
void TestRentCycle::payment() {
    const PaymentUpdate update = PaymentOfBill(d("2014-06-09"), t(kQuarterly));
    QCOMPARE(update.roomZjyxq, d("2014-06-09"));
    QCOMPARE(update.leaseZjyxqZx, d("2014-06-09"));
    QCOMPARE(update.leaseJzlx, t(kQuarterly));
}

// thismonth is the month of cb_update, except that a start on the 1st belongs to the month before.
// cb_month is two digits, and cb_thisdate takes zjyxq.
void TestRentCycle::editedPeriod_data() {
    QTest::addColumn<QDate>("cbUpdate");
    QTest::addColumn<QDate>("zjyxq");
    QTest::addColumn<int>("thismonth");
    QTest::addColumn<QString>("cbYear");
    QTest::addColumn<QString>("cbMonth");

    QTest::newRow("mid-month") << d("2014-03-10") << d("2014-04-09") << 201403 << t("2014")
                               << t("03");
    QTest::newRow("on the 1st: the month before")
        << d("2014-03-01") << d("2014-03-31") << 201402 << t("2014") << t("02");
    // 1 January goes back across the year: 201312 with year "2013".
    QTest::newRow("1 January: December before")
        << d("2014-01-01") << d("2014-01-31") << 201312 << t("2013") << t("12");
    QTest::newRow("two-digit month")
        << d("2014-11-15") << d("2014-12-14") << 201411 << t("2014") << t("11");
}

void TestRentCycle::editedPeriod() {
    QFETCH(QDate, cbUpdate);
    QFETCH(QDate, zjyxq);
    const EditedPeriodMonth out = MonthOfEditedPeriod(cbUpdate, zjyxq);
    QTEST(out.thismonth, "thismonth");
    QTEST(out.cb_year, "cbYear");
    QTEST(out.cb_month, "cbMonth");
    QCOMPARE(out.cb_thisdate, zjyxq);
}

// All the functions tested here take plain values, so the test runs under QCoreApplication without
// a GUI.
QTEST_GUILESS_MAIN(TestRentCycle)
#include "tst_rentcycle.moc"
