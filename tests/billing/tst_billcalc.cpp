/*
 * Tests BillCalc's bill arithmetic on plain values, with no database: ComputeBill for usage,
 * charges and totals, SurchargeUnits and SetSurchargeFromTexts for extra power units,
 * ApplyEditedTotal for totals after editing, FillPreviousReadings and BuildBill for assembling a
 * bill from lease, room and client, and BillPeriodDates with ApplySavedBillDates for the dates set
 * on save. Inputs are Bill, BillLease, BillRoom and BillClient values made by the helpers below,
 * and each test inspects the Bill the function changed in place. The meter rows reach each meter's
 * columns through pointers to members, so one table serves cold, hot, power and gas. buildBill
 * calls FillPreviousReadings before BuildBill, so previous readings are in place when the bill is
 * built.
 */
#include "billing/BillCalc.h"

#include <QtTest>

namespace {

// Parses yyyy-MM-dd; a malformed text gives an invalid QDate.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}
// Decodes UTF-8, so the Chinese literals in this file reach the code as the characters written.
QString t(const char* text) {
    return QString::fromUtf8(text);
}

const char* const kMonthly = "月交租";
const char* const kQuarterly = "季度交租";

// One meter's columns of a bill, so that the four meters share their test rows.
struct MeterColumns {
    // Pointers to members let one test body read and write, for example, Bill::ls or Bill::rs
    // through the same code.
    double Bill::*current;
    double Bill::*previous;
    double Bill::*usage;
    double Bill::*charge;
    double Bill::*price;
    bool Bill::*replaced;
    // Points into BillLease, not Bill: the lease flag the tenant-not-charged rows set.
    bool BillLease::*notCharged;
    // Points into BillRoom; the meter test sets this room price to 2 for every meter.
    double BillRoom::*roomPrice;
};

// Any key other than cold, hot or power falls through to the gas columns, so the gas rows rely on
// this default.
MeterColumns meterColumns(const QString& meter) {
    if (meter == QLatin1String("cold"))
        return {&Bill::ls,      &Bill::upls, &Bill::lsyl,      &Bill::lsfy,
                &Bill::sfprice, &Bill::isls, &BillLease::isls, &BillRoom::z2};
    if (meter == QLatin1String("hot"))
        return {&Bill::rs,      &Bill::uprs, &Bill::rsyl,      &Bill::rsfy,
                &Bill::rsprice, &Bill::isrs, &BillLease::isrs, &BillRoom::z1};
    if (meter == QLatin1String("power"))
        return {&Bill::df,      &Bill::upydl, &Bill::ydl,       &Bill::ydfy,
                &Bill::dfprice, &Bill::isdb,  &BillLease::isdf, &BillRoom::z3};
    return {&Bill::mq,      &Bill::upmqyl, &Bill::mqyl,      &Bill::mqfy,
            &Bill::mqprice, &Bill::ismq,   &BillLease::ismq, &BillRoom::z4};
}

// Custom names change the refusal texts: cold gets 水表刻度 without brackets, the others (热水表刻度),
// (电度刻度) and (燃气刻度).
BillSettings customNames() {
    BillSettings settings;
    settings.names.ls = t("水表");
    settings.names.rs = t("热水表");
    settings.names.db = t("电度");
    settings.names.mq = t("燃气");
    return settings;
}

// Quarterly with settlement day 9 and jznum 2, which the buildBill rows expect as mans 2;
// cs_cb_date 2014-03-20 becomes the previous date of a first bill.
BillLease quarterlyLease() {
    BillLease lease;
    lease.kh_id = 7;
    lease.jzlx = t(kQuarterly);
    lease.jfdate = 9;
    lease.jznum = 2;
    lease.ls = 120;
    lease.rs = 0;
    lease.df = 3400;
    lease.mq = 15;
    lease.cs_cb_date = d("2014-03-20");
    return lease;
}

// yskye -50 reappears on bills as up_yskye -50 and lowers totals by 50; fees 30, 20, 10 and 5 and
// expand12 15 feed the buildBill rows.
BillRoom roomOf(const QDate& paidUntil) {
    BillRoom room;
    room.bm_id = 12;
    room.zjyxq = paidUntil;
    room.yskye = -50; // a credit of 50
    room.expand5 = 900;
    room.fees.expand13 = 30;
    room.fees.expand14 = 20;
    room.fees.field1 = 10;
    room.fees.field6 = 5;
    room.expand12 = 15;
    room.z1 = 8;
    room.z2 = 3.5;
    room.z3 = 0.6;
    room.z4 = 2.2;
    return room;
}

BillClient client() {
    return {t("张三"), t("13800000000"), t("110101199001011234")};
}

} // namespace

class TestBillCalc : public QObject {
    Q_OBJECT

private slots:
    void meter_data();
    void meter();
    void refusalKeepsEarlierMeters();
    void surcharge_data();
    void surcharge();
    void surchargeTexts_data();
    void surchargeTexts();
    void flatWater_data();
    void flatWater();
    void total();
    void totalAfterEdit_data();
    void totalAfterEdit();
    void previousReadings_data();
    void previousReadings();
    void buildBill_data();
    void buildBill();
    void buildBillWithoutLeaseOrRoom_data();
    void buildBillWithoutLeaseOrRoom();
    void buildBillWithoutClient();
    void savedDates();
};

void TestBillCalc::meter_data() {
    QTest::addColumn<QString>("meter");
    QTest::addColumn<bool>("notCharged");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("typedUsage");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("usage");
    QTest::addColumn<double>("charge");
    QTest::addColumn<QString>("message");

    struct Meter {
        const char* key;
        const char* refusal;
    };
    const Meter meters[] = {
        {"cold", "水表刻度本月刻度不能小于上月或初始刻度,请核对!"},
        {"hot", "(热水表刻度)本月刻度不能小于上月或初始刻度,请核对!"},
        {"power", "(电度刻度)本月刻度不能小于上月或初始刻度,请核对!"},
        {"gas", "(燃气刻度)本月刻度不能小于上月或初始刻度,请核对!"},
    };
    // Every meter's price is 2 in these rows.
    for (const Meter& m : meters) {
        // Per meter: 100 to 112.5 is 12.5 units, 25 at price 2; a lower reading is refused unless
        // the meter was replaced, when the typed usage 7 is charged as 14; a tenant not charged
        // accepts even a lower reading.
        const QByteArray k(m.key);
        QTest::newRow(QByteArray(k + ": usage").constData())
            << t(m.key) << false << false << 100.0 << 112.5 << 0.0 << true << 12.5 << 25.0
            << QString();
        QTest::newRow(QByteArray(k + ": same reading, nothing used").constData())
            << t(m.key) << false << false << 100.0 << 100.0 << 0.0 << true << 0.0 << 0.0
            << QString();
        QTest::newRow(QByteArray(k + ": lower reading refused").constData())
            << t(m.key) << false << false << 100.0 << 90.0 << 0.0 << false << 0.0 << 0.0
            << t(m.refusal);
        QTest::newRow(
            QByteArray(k + ": lower reading with 换表 charges the typed usage").constData())
            << t(m.key) << false << true << 100.0 << 3.0 << 7.0 << true << 7.0 << 14.0 << QString();
        QTest::newRow(QByteArray(k + ": tenant not charged").constData())
            << t(m.key) << true << false << 100.0 << 90.0 << 0.0 << true << 0.0 << 0.0 << QString();
    }
}

void TestBillCalc::meter() {
    QFETCH(QString, meter);
    QFETCH(bool, notCharged);
    QFETCH(bool, replaced);
    QFETCH(double, previous);
    QFETCH(double, current);
    QFETCH(double, typedUsage);
    QFETCH(bool, ok);
    QFETCH(double, usage);
    QFETCH(double, charge);
    QFETCH(QString, message);

    const MeterColumns c = meterColumns(meter);
    Bill bill;
    bill.*c.previous = previous;
    bill.*c.current = current;
    bill.*c.usage = typedUsage;
    bill.*c.replaced = replaced;
    BillLease lease;
    lease.*c.notCharged = notCharged;
    BillRoom room;
    room.*c.roomPrice = 2;

    // 0 as the fourth argument gives no flat water charge; flatWater passes 45 instead.
    const BillOutcome outcome = ComputeBill(bill, lease, room, 0, customNames());
    QCOMPARE(outcome.ok, ok);
    QCOMPARE(outcome.message, message);
    // A refused bill keeps no charge and a zero total.
    if (!ok) {
        QCOMPARE(bill.*c.charge, 0.0);
        QCOMPARE(bill.zj, 0.0);
        return;
    }
    QCOMPARE(bill.*c.usage, usage);
    QCOMPARE(bill.*c.charge, charge);
    // When the tenant is not charged, the readings and the price are expected to be zeroed too,
    // not only the charge.
    if (notCharged) {
        QCOMPARE(bill.*c.previous, 0.0);
        QCOMPARE(bill.*c.current, 0.0);
        QCOMPARE(bill.*c.price, 0.0);
    } else {
        QCOMPARE(bill.*c.previous, previous);
        QCOMPARE(bill.*c.current, current);
        QCOMPARE(bill.*c.price, 2.0);
    }
    // With one meter in use, the total, ysje and ssje all equal that meter's charge.
    QCOMPARE(bill.zj, charge);
    QCOMPARE(bill.ysje, charge);
    QCOMPARE(bill.ssje, charge);
}

// Meters are taken in turn: cold, 14 − 10 = 4 units × 3.5 = 14, is kept; hot, 40 below 50, is
// refused; power after it is left at 0 and no total is set.
void TestBillCalc::refusalKeepsEarlierMeters() {
    Bill bill;
    bill.upls = 10;
    bill.ls = 14;
    bill.uprs = 50;
    bill.rs = 40; // lower: refused
    bill.upydl = 100;
    bill.df = 150;
    BillRoom room = roomOf(d("2014-03-09"));
    BillSettings settings; // no custom names: the usual ones
    const BillOutcome outcome = ComputeBill(bill, BillLease(), room, 0, settings);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.message, t("(热水刻度)本月刻度不能小于上月或初始刻度,请核对!"));
    QCOMPARE(bill.lsyl, 4.0);
    QCOMPARE(bill.lsfy, 14.0);
    QCOMPARE(bill.ydl, 0.0);
    QCOMPARE(bill.ydfy, 0.0);
    QCOMPARE(bill.up_yskye, 0.0);
    QCOMPARE(bill.zj, 0.0);

    // The usual names of the other meters.
    Bill cold;
    // Each bill below leaves one meter's previous reading above a zero current one, so each
    // message names a single meter by its default name.
    cold.upls = 10;
    QCOMPARE(ComputeBill(cold, BillLease(), room, 0, settings).message,
             t("冷水刻度本月刻度不能小于上月或初始刻度,请核对!"));
    Bill power;
    power.upydl = 10;
    QCOMPARE(ComputeBill(power, BillLease(), room, 0, settings).message,
             t("(电表刻度)本月刻度不能小于上月或初始刻度,请核对!"));
    Bill gas;
    gas.upmqyl = 10;
    QCOMPARE(ComputeBill(gas, BillLease(), room, 0, settings).message,
             t("(煤气刻度)本月刻度不能小于上月或初始刻度,请核对!"));
}

void TestBillCalc::surcharge_data() {
    QTest::addColumn<bool>("md3");
    QTest::addColumn<int>("md1");
    QTest::addColumn<int>("md2");
    QTest::addColumn<double>("ydl");
    QTest::addColumn<double>("zjdf");

    // With step md1 100 and md2 2 extra units per step, 100 units give 0, 101 and 200 give 4, and
    // 201 gives 6; a fraction past a step, as in 100.5, already counts.
    QTest::newRow("0 units") << true << 100 << 2 << 0.0 << 0.0;
    QTest::newRow("1 unit") << true << 100 << 2 << 1.0 << 0.0;
    QTest::newRow("100 units") << true << 100 << 2 << 100.0 << 0.0;
    QTest::newRow("101 units") << true << 100 << 2 << 101.0 << 4.0;
    QTest::newRow("150 units") << true << 100 << 2 << 150.0 << 4.0;
    QTest::newRow("200 units") << true << 100 << 2 << 200.0 << 4.0;
    QTest::newRow("201 units") << true << 100 << 2 << 201.0 << 6.0;
    QTest::newRow("300 units") << true << 100 << 2 << 300.0 << 6.0;
    QTest::newRow("301 units") << true << 100 << 2 << 301.0 << 8.0;
    QTest::newRow("100.5 units reach the next step") << true << 100 << 2 << 100.5 << 4.0;
    QTest::newRow("3.5 units, step 3: 2.5 rounds to even") << true << 3 << 2 << 3.5 << 0.0;
    QTest::newRow("4.5 units, step 3: 3.5 rounds to even") << true << 3 << 2 << 4.5 << 4.0;
    // md3 false, a zero step and a negative step each turn the surcharge off.
    QTest::newRow("switched off") << false << 100 << 2 << 250.0 << 0.0;
    QTest::newRow("step 0: no surcharge") << true << 0 << 2 << 250.0 << 0.0;
    QTest::newRow("negative step: no surcharge") << true << -100 << 2 << 250.0 << 0.0;
    QTest::newRow("step 50, 3 extra") << true << 50 << 3 << 120.0 << 9.0;
}

void TestBillCalc::surcharge() {
    QFETCH(bool, md3);
    QFETCH(int, md1);
    QFETCH(int, md2);
    QFETCH(double, ydl);
    QFETCH(double, zjdf);

    BillSettings settings;
    settings.md3 = md3;
    settings.md1 = md1;
    settings.md2 = md2;
    QCOMPARE(SurchargeUnits(ydl, settings), zjdf);

    // The charge includes the extra units.
    Bill bill;
    // Readings 1000 and 1000 + ydl give exactly ydl units; at price 0.5, 150 units cost (150 + 4)
    // × 0.5 = 77.
    bill.upydl = 1000;
    bill.df = 1000 + ydl;
    BillRoom room;
    room.z3 = 0.5;
    QVERIFY(ComputeBill(bill, BillLease(), room, 0, settings).ok);
    QCOMPARE(bill.zjdf, zjdf);
    QCOMPARE(bill.ydfy, (ydl + zjdf) * 0.5);
}

void TestBillCalc::surchargeTexts_data() {
    QTest::addColumn<QString>("md1");
    QTest::addColumn<QString>("md2");
    QTest::addColumn<QString>("md3");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("extra");
    // md3 is accepted as True, true or 1; a step stored as 100.0 still gives 100, and a step that
    // is not a number gives 0 while the other values still apply.
    QTest::newRow("True") << t("100") << t("2") << t("True") << true << 100 << 2;
    QTest::newRow("true, stored as a real")
        << t("100.0") << t("2") << t("true") << true << 100 << 2;
    QTest::newRow("1") << t("50") << t("3") << t("1") << true << 50 << 3;
    QTest::newRow("False") << t("100") << t("2") << t("False") << false << 100 << 2;
    QTest::newRow("0") << t("100") << t("2") << t("0") << false << 100 << 2;
    QTest::newRow("empty") << QString() << QString() << QString() << false << 0 << 0;
    QTest::newRow("step not a number") << t("abc") << t("2") << t("True") << true << 0 << 2;
}

void TestBillCalc::surchargeTexts() {
    QFETCH(QString, md1);
    QFETCH(QString, md2);
    QFETCH(QString, md3);
    BillSettings settings;
    SetSurchargeFromTexts(settings, md1, md2, md3);
    QTEST(settings.md3, "on");
    QTEST(settings.md1, "step");
    QTEST(settings.md2, "extra");
}

void TestBillCalc::flatWater_data() {
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("current");
    QTest::addColumn<bool>("replaced");
    // A shared-water room charges the flat amount, whatever the meter says.
    QTest::newRow("meter moved") << 100.0 << 130.0 << false;
    QTest::newRow("meter unchanged") << 100.0 << 100.0 << false;
    QTest::newRow("meter lower, not refused") << 100.0 << 80.0 << false;
    QTest::newRow("meter replaced") << 100.0 << 5.0 << true;
}

void TestBillCalc::flatWater() {
    QFETCH(double, previous);
    QFETCH(double, current);
    QFETCH(bool, replaced);
    Bill bill;
    bill.upls = previous;
    bill.ls = current;
    bill.isls = replaced;
    bill.lsyl = 9; // typed with 换表; replaced by the flat amount
    BillRoom room;
    room.z2 = 3.5;
    // A flat amount of 45 replaces usage and price whatever the readings, so even 100 to 80 is not
    // refused, and ls keeps the reading as typed.
    const BillOutcome outcome = ComputeBill(bill, BillLease(), room, 45, BillSettings());
    QVERIFY(outcome.ok);
    QCOMPARE(bill.lsyl, 0.0);
    QCOMPARE(bill.lsfy, 45.0);
    QCOMPARE(bill.sfprice, 0.0);
    QCOMPARE(bill.ls, current);
    QCOMPARE(bill.zj, 45.0);
}

void TestBillCalc::total() {
    Bill bill;
    bill.fwzj = 900;
    bill.dsf = 30;
    bill.swf = 20;
    bill.field1 = 1;
    bill.field2 = 2;
    bill.field3 = 3;
    bill.field4 = 4;
    bill.field5 = 5;
    bill.field6 = 6;
    bill.znj = 100; // not part of the computed total
    bill.upls = 100;
    bill.ls = 112;
    bill.uprs = 10;
    bill.rs = 11;
    bill.upydl = 1000;
    bill.df = 1123;
    bill.upmqyl = 20;
    bill.mq = 23;
    BillRoom room = roomOf(d("2014-03-09")); // prices 8, 3.5, 0.6, 2.2; credit -50

    BillSettings settings;
    // Cold 12 × 3.5 = 42, hot 1 × 8 = 8, power 123 × 0.6 = 73.8 and gas 3 × 2.2 = 6.6, from the
    // room's prices; znj 100 is left out.
    QVERIFY(ComputeBill(bill, BillLease(), room, 0, settings).ok);
    // 900 + 42 (cold) + 8 (hot) + 73.8 (power) + 50 + 21 (fees) + 6.6 (gas) - 50 (credit)
    QCOMPARE(bill.lsfy, 42.0);
    QCOMPARE(bill.rsfy, 8.0);
    QCOMPARE(bill.ydfy, 73.8);
    QCOMPARE(bill.mqfy, 6.6);
    QCOMPARE(bill.up_yskye, -50.0);
    QCOMPARE(bill.zj, 1051.4);
    QCOMPARE(bill.ysje, 1051.4);
    QCOMPARE(bill.ssje, 1051.4);

    // With ismoney, the same total 1051.4 is expected as the whole amount 1051.
    settings.ismoney = true;
    QVERIFY(ComputeBill(bill, BillLease(), room, 0, settings).ok);
    QCOMPARE(bill.zj, 1051.0);
}

void TestBillCalc::totalAfterEdit_data() {
    QTest::addColumn<bool>("ismoney");
    QTest::addColumn<double>("znj");
    QTest::addColumn<double>("expected");
    // 900 + 42.35 + 8 + 73.8 + 6.6 + 50 (fees) + 21 (custom) - 50 + late fee
    QTest::newRow("with late fee") << false << 12.5 << 1064.25;
    QTest::newRow("without late fee") << false << 0.0 << 1051.75;
    QTest::newRow("whole amounts") << true << 12.5 << 1064.0;
}

void TestBillCalc::totalAfterEdit() {
    QFETCH(bool, ismoney);
    QFETCH(double, znj);
    QFETCH(double, expected);
    Bill bill;
    bill.fwzj = 900;
    bill.lsfy = 42.35;
    bill.rsfy = 8;
    bill.ydfy = 73.8;
    bill.mqfy = 6.6;
    bill.dsf = 30;
    bill.swf = 20;
    bill.field1 = 1;
    bill.field2 = 2;
    bill.field3 = 3;
    bill.field4 = 4;
    bill.field5 = 5;
    bill.field6 = 6;
    bill.up_yskye = -50;
    bill.znj = znj;
    bill.lsyl = 99; // usages are not recomputed
    // Unlike ComputeBill in total(), the edited total adds znj: 1051.75 + 12.5 = 1064.25, or 1064
    // with ismoney. It only sums the stored charges and leaves usages such as lsyl alone.
    ApplyEditedTotal(bill, ismoney);
    QCOMPARE(bill.zj, expected);
    QCOMPARE(bill.ysje, expected);
    QCOMPARE(bill.ssje, expected);
    QCOMPARE(bill.lsyl, 99.0);
}

void TestBillCalc::previousReadings_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("hasPrevious");
    QTest::addColumn<int>("upthismonth");
    QTest::addColumn<QDate>("upCbdatetime");
    QTest::addColumn<QDate>("cbUpdate");
    QTest::addColumn<QDate>("cbThisdate");

    // No previous bill: the previous month 201403 and date 2014-03-20 come from the lease's
    // cs_cb_date, and the quarterly period runs 2014-06-09 to 2014-09-09.
    QTest::newRow("first bill after check-in")
        << t("201406") << t(kQuarterly) << false << 201403 << d("2014-03-20") << d("2014-06-09")
        << d("2014-09-09");
    // Quarterly: for 201402 the previous month is 201311, three back, and the period ends three
    // months on, at 2014-05-09.
    QTest::newRow("quarterly, from a bill three months back")
        << t("201402") << t(kQuarterly) << true << 201311 << d("2013-11-09") << d("2014-02-09")
        << d("2014-05-09");
    // Monthly: previous month 201312 and a one-month period; up_cbdatetime still comes from the
    // previous bill's cbdatetime 2013-11-09.
    QTest::newRow("monthly, from last month's bill")
        << t("201401") << t(kMonthly) << true << 201312 << d("2013-11-09") << d("2014-01-09")
        << d("2014-02-09");
}

void TestBillCalc::previousReadings() {
    QFETCH(QString, month);
    QFETCH(QString, type);
    QFETCH(bool, hasPrevious);
    QFETCH(int, upthismonth);

    std::optional<PreviousBill> previous;
    if (hasPrevious) {
        PreviousBill p;
        p.ls = 150;
        p.rs = 7;
        p.df = 3600;
        p.mq = 18;
        p.lsyl = 30;
        p.rsyl = 7;
        p.ydl = 200;
        p.mqyl = 3;
        p.cbdatetime = d("2013-11-09");
        previous = p;
    }
    const BillLease lease = quarterlyLease();
    const BillRoom room = roomOf(d("2014-06-09"));
    Bill bill;
    bill.ls = 999; // typed earlier; set back to the previous reading

    // Returns the previous month as text and fills the bill in place; with no previous bill, the
    // lease's check-in readings serve as the previous ones.
    const QString prevMonth = FillPreviousReadings(bill, month, 9, type, previous, lease, room);
    QCOMPARE(prevMonth.toInt(), upthismonth);
    QCOMPARE(bill.upthismonth, upthismonth);
    QTEST(bill.up_cbdatetime, "upCbdatetime");
    QTEST(bill.cb_update, "cbUpdate");
    QTEST(bill.cb_thisdate, "cbThisdate");
    QCOMPARE(bill.up_yskye, -50.0);

    // The current readings are set back to the previous ones, and the up_ usages are 0 when no
    // bill came before.
    const double ls = hasPrevious ? 150 : lease.ls;
    const double rs = hasPrevious ? 7 : lease.rs;
    const double df = hasPrevious ? 3600 : lease.df;
    const double mq = hasPrevious ? 18 : lease.mq;
    QCOMPARE(bill.upls, ls);
    QCOMPARE(bill.uprs, rs);
    QCOMPARE(bill.upydl, df);
    QCOMPARE(bill.upmqyl, mq);
    QCOMPARE(bill.ls, ls);
    QCOMPARE(bill.rs, rs);
    QCOMPARE(bill.df, df);
    QCOMPARE(bill.mq, mq);
    QCOMPARE(bill.up_ls1, hasPrevious ? 30.0 : 0.0);
    QCOMPARE(bill.up_rs1, hasPrevious ? 7.0 : 0.0);
    QCOMPARE(bill.up_db1, hasPrevious ? 200.0 : 0.0);
    QCOMPARE(bill.up_mq1, hasPrevious ? 3.0 : 0.0);
}

void TestBillCalc::buildBill_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QDate>("paidUntil");
    QTest::addColumn<QString>("fyx_sf");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("iscb");
    QTest::addColumn<bool>("rentDue");
    QTest::addColumn<double>("fwzj");
    QTest::addColumn<double>("dsf");
    QTest::addColumn<double>("swf");
    QTest::addColumn<double>("field1");
    QTest::addColumn<double>("flatWater");
    QTest::addColumn<int>("jfdate1");

    // Room: rent 900, fees 30, 20, 10 (field1), 5 (field6), shared water 15 per occupant.
    QTest::newRow("quarterly, rent month")
        << t(kQuarterly) << t("201406") << d("2014-06-09") << QString() << false << false << true
        << 2700.0 << 90.0 << 60.0 << 30.0 << 0.0 << 30;
    QTest::newRow("quarterly, month without rent")
        << t(kQuarterly) << t("201404") << d("2014-06-09") << QString() << false << false << false
        << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 30;
    // With fyx_sf set to 1, fees come every month at one month's worth, even in a rent month: 30,
    // 20 and 10 rather than 90, 60 and 30.
    QTest::newRow("quarterly, month without rent, fees every month")
        << t(kQuarterly) << t("201404") << d("2014-06-09") << t("1") << false << false << false
        << 0.0 << 30.0 << 20.0 << 10.0 << 0.0 << 30;
    QTest::newRow("quarterly, rent month, fees every month")
        << t(kQuarterly) << t("201406") << d("2014-06-09") << t("1") << false << false << true
        << 2700.0 << 30.0 << 20.0 << 10.0 << 0.0 << 30;
    QTest::newRow("monthly, always rent")
        << t(kMonthly) << t("201402") << d("2013-12-09") << QString() << false << false << true
        << 900.0 << 30.0 << 20.0 << 10.0 << 0.0 << 28;
    // Shared water is 15 × 2 occupants × 3 months = 90, replacing metered water; with iscb only
    // one month, 30.
    QTest::newRow("quarterly, shared water for 2 occupants, 3 months")
        << t(kQuarterly) << t("201406") << d("2014-06-09") << QString() << true << false << true
        << 2700.0 << 90.0 << 60.0 << 30.0 << 90.0 << 30;
    QTest::newRow("shared water, read every month: one month")
        << t(kQuarterly) << t("201404") << d("2014-06-09") << QString() << true << true << false
        << 0.0 << 0.0 << 0.0 << 0.0 << 30.0 << 30;
}

void TestBillCalc::buildBill() {
    QFETCH(QString, type);
    QFETCH(QString, month);
    QFETCH(QDate, paidUntil);
    QFETCH(QString, fyx_sf);
    QFETCH(bool, shared);
    QFETCH(bool, iscb);
    QFETCH(double, flatWater);

    // Every row starts from the quarterly lease with only the type swapped, so the monthly row
    // keeps jznum 2 and the same check-in readings.
    BillLease lease = quarterlyLease();
    lease.jzlx = type;
    BillRoom room = roomOf(paidUntil);
    room.expand11 = shared;
    BillSettings settings = customNames();
    settings.fyx_sf = fyx_sf;
    settings.iscb = iscb;

    Bill bill;
    // Previous readings come from the lease's check-in readings; 12 cold units and 100 power units
    // are then added on top.
    FillPreviousReadings(bill, month, lease.jfdate, type, std::nullopt, lease, room);
    bill.ls = lease.ls + 12;
    bill.df = lease.df + 100;
    const BillOutcome outcome = BuildBill(bill, month, lease, room, client(), settings);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.message, QString());
    QTEST(outcome.rentDue, "rentDue");
    QCOMPARE(outcome.flatWater, flatWater);

    QCOMPARE(bill.bm_id, 12);
    QCOMPARE(bill.kh_id, qint64(7));
    QCOMPARE(bill.jfdate, 9);
    QTEST(bill.jfdate1, "jfdate1");
    QCOMPARE(bill.mans, 2);
    QTEST(bill.fwzj, "fwzj");
    QTEST(bill.dsf, "dsf");
    QTEST(bill.swf, "swf");
    QTEST(bill.field1, "field1");
    QCOMPARE(bill.field2, 0.0);
    // field6 is expected at half of field1, as the room's 5 stands to 10.
    QCOMPARE(bill.field6, bill.field1 / 2);
    QCOMPARE(bill.dsf1, bill.dsf);
    QCOMPARE(bill.swf1, bill.swf);
    QCOMPARE(bill.lxr, t("张三"));
    QCOMPARE(bill.lxdh, t("13800000000"));
    QCOMPARE(bill.sfzh, t("110101199001011234"));

    // Without flat water, cold is 12 × 3.5 = 42; power is 100 × 0.6 = 60 in every row.
    const double water = flatWater != 0 ? flatWater : 12 * 3.5;
    QCOMPARE(bill.lsyl, flatWater != 0 ? 0.0 : 12.0);
    QCOMPARE(bill.lsfy, water);
    QCOMPARE(bill.ydl, 100.0);
    QCOMPARE(bill.ydfy, 60.0);
    QCOMPARE(bill.up_yskye, -50.0);
    const double fees = bill.dsf + bill.swf + bill.field1 + bill.field6;
    // Total = rent + water + power + fees − the 50 credit, rounded as RoundAmount does when whole
    // amounts are off.
    QCOMPARE(bill.zj, RoundAmount(bill.fwzj + water + 60 + fees - 50, false));
    QCOMPARE(bill.ysje, bill.zj);
    QCOMPARE(bill.ssje, bill.zj);
}

void TestBillCalc::buildBillWithoutLeaseOrRoom_data() {
    QTest::addColumn<bool>("hasLease");
    QTest::addColumn<bool>("hasRoom");
    QTest::newRow("lease ended") << false << true;
    QTest::newRow("room deleted") << true << false;
    QTest::newRow("both gone") << false << false;
}

// With the lease or the room missing, BuildBill refuses with one message and changes nothing, so
// the preset fwzj, zj and client fields survive.
void TestBillCalc::buildBillWithoutLeaseOrRoom() {
    QFETCH(bool, hasLease);
    QFETCH(bool, hasRoom);
    std::optional<BillLease> lease;
    if (hasLease)
        lease = quarterlyLease();
    std::optional<BillRoom> room;
    if (hasRoom)
        room = roomOf(d("2014-06-09"));
    Bill bill;
    bill.fwzj = 123;
    bill.zj = 456;
    bill.ls = 10;
    const BillOutcome outcome = BuildBill(bill, t("201406"), lease, room, client(), BillSettings());
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.message, t("该房间还未出租,不能进行抄表处理!"));
    QCOMPARE(bill.fwzj, 123.0);
    QCOMPARE(bill.zj, 456.0);
    QCOMPARE(bill.lxr, QString());
    QCOMPARE(bill.kh_id, qint64(0));
}

// Without a client, lxr, lxdh and sfzh are cleared rather than keeping the old values.
void TestBillCalc::buildBillWithoutClient() {
    Bill bill;
    bill.lxr = t("旧名");
    bill.lxdh = t("1");
    bill.sfzh = t("2");
    const BillLease lease = quarterlyLease();
    const BillRoom room = roomOf(d("2014-06-09"));
    FillPreviousReadings(bill, t("201406"), 9, lease.jzlx, std::nullopt, lease, room);
    QVERIFY(BuildBill(bill, t("201406"), lease, room, std::nullopt, BillSettings()).ok);
    QCOMPARE(bill.lxr, QString());
    QCOMPARE(bill.lxdh, QString());
    QCOMPARE(bill.sfzh, QString());
}

void TestBillCalc::savedDates() {
    // A monthly bill read for April, saved for the first time, on a room paid until 9 April.
    Bill bill;
    bill.jzlx = t(kMonthly);
    bill.jfdate = 9;
    bill.cb_year = t("2014");
    bill.cb_month = t("4");
    bill.jfdate1 = 30;
    bill.up_cbdatetime = d("2014-03-09");
    const PeriodDates period = BillPeriodDates(t("201404"), 9, bill.jzlx);
    bill.cb_update = period.cb_update;
    bill.cb_thisdate = period.cb_thisdate;

    // Saving pads cb_month to 04, builds thismonth 201404, sets jfdate1 to settlement day 9, and
    // counts from the day after paid-until: period 2014-04-10 to 2014-05-08, previous date
    // 2014-03-10, new paid-until 2014-05-09.
    ApplySavedBillDates(bill, true, d("2014-04-09"), true);
    QCOMPARE(bill.cb_month, t("04"));
    QCOMPARE(bill.thismonth, 201404);
    QCOMPARE(bill.jfdate1, 9);
    QCOMPARE(bill.cbdatetime, d("2014-04-09"));
    QCOMPARE(bill.cb_update, d("2014-04-10"));
    QCOMPARE(bill.up_cbdatetime, d("2014-03-10"));
    QCOMPARE(bill.cb_thisdate, d("2014-05-08"));
    QCOMPARE(bill.zjyxq, d("2014-05-09"));
}

// QTEST_GUILESS_MAIN creates no widgets, as every test here works on plain values.
QTEST_GUILESS_MAIN(TestBillCalc)
#include "tst_billcalc.moc"
