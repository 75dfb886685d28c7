/*
 * Tests MeterReading, which makes and edits a room's monthly bill (a cb row) from water (ls) and
 * electricity (df) readings. Most tests share the fixture's cdsCb dataset and run Query, then
 * NewBill or EditBill, ChooseRoom, RoomOrMonthChanged and Save, with Cancel after a refusal. They
 * cover the one-bill-per-month rule, the lease-start rule, the month picked from the paid-until
 * date, the period dates kept on edit, the audit row on delete and MonthlyUsage.
 */
#include "BillingFixture.h"

#include "billing/MeterReading.h"
#include "billing/Payment.h"
#include "masterdata/Picked.h"

#include <QtTest>

namespace {

// A reading as the window makes it: 新增抄表, the room, the month, the readings, 保存.
bool read(BillingFixture& f, Dataset& bills, MeterReading& reading, qint64 room, int year,
          int month, double ls, double df) {
    reading.NewBill();
    bills.setValue(QStringLiteral("cb_year"), QString::number(year));
    bills.setValue(QStringLiteral("cb_month"), QString::number(month));
    reading.ChooseRoom(PickedRoom::load(room));
    bills.setValue(QStringLiteral("cb_year"), QString::number(year));
    bills.setValue(QStringLiteral("cb_month"), QString::number(month));
    reading.RoomOrMonthChanged();
    bills.setValue(QStringLiteral("ls"), ls);
    bills.setValue(QStringLiteral("df"), df);
    Q_UNUSED(f);
    return reading.Save();
}

// Lists the room's bill months joined by commas, for example "201404,201405". A room with no bill
// gives an empty text.
QString billsOf(BillingFixture& f, qint64 room) {
    return f.text(QStringLiteral("select group_concat(thismonth) from cb where fw_id=") +
                  QString::number(room));
}

} // namespace

class TestMeterReading : public QObject {
    Q_OBJECT
private slots:
    void firstReadingContinuesFromCheckIn();
    void secondReadingOfAMonthRefusedButEditingAllowed();
    void monthBeforeLeaseStartRefusedOnlyForANewBill();
    void readingMonthFollowsPaidUntil_data();
    void readingMonthFollowsPaidUntil();
    void firstSaveMovesThePeriodStartOnce();
    void editedBillMayNotJoinAnotherBillsMonth();
    void roomWithoutLeaseIsRefusedAsNotLet();
    void deleteAsksAndWritesAuditRow();
    void monthlyUsageSums();
};

// With check-in readings of 100 and 500, usage is 12 and 60 and nothing is prompted. The bill's
// zjyxq is one month after the room's 2014-04-09.
void TestMeterReading::firstReadingContinuesFromCheckIn() {
    BillingFixture f;
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    QVERIFY(read(f, *bills, reading, f.room, 2014, 4, 112, 560));
    QCOMPARE(f.prompt.texts, QStringList());
    const QString where = QStringLiteral(" from cb where fw_id=") + QString::number(f.room);
    QCOMPARE(f.number("select lsyl" + where), 12.0);
    QCOMPARE(f.number("select ydl" + where), 60.0);
    // 900 rent + 30 fee + 12 × 3.5 + 60 × 1.2
    QCOMPARE(f.number("select ysje" + where), 1044.0);
    QCOMPARE(f.text("select thismonth" + where), QStringLiteral("201404"));
    QCOMPARE(f.text("select jfdate1" + where), QStringLiteral("9"));
    QCOMPARE(f.text("select zjyxq" + where), QStringLiteral("2014-05-09"));
    QCOMPARE(f.text("select oprman_cb" + where), QStringLiteral("管理员"));
    // A reading never moves the room's paid-until date.
    QCOMPARE(f.text("select zjyxq from baseinfo where id=" + QString::number(f.room)),
             QStringLiteral("2014-04-09"));
}

// A second April bill for the same room is refused, and Cancel drops it. Saving the one April bill
// again through EditBill is allowed: ls 130 gives lsyl 30.
void TestMeterReading::secondReadingOfAMonthRefusedButEditingAllowed() {
    BillingFixture f;
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    QVERIFY(read(f, *bills, reading, f.room, 2014, 4, 112, 560));
    QVERIFY(!read(f, *bills, reading, f.room, 2014, 4, 120, 570));
    QCOMPARE(f.prompt.texts.last(), MeterReading::secondReadingMessage());
    reading.Cancel();
    QCOMPARE(billsOf(f, f.room), QStringLiteral("201404"));

    // Editing the one bill of the month and saving it again is allowed.
    f.prompt.clear();
    QVERIFY(bills->locate(QStringLiteral("fw_id"), f.room));
    QVERIFY(reading.EditBill());
    bills->setValue(QStringLiteral("ls"), 130.0);
    QVERIFY(reading.Save());
    QCOMPARE(f.prompt.texts, QStringList());
    QCOMPARE(f.number("select lsyl from cb where fw_id=" + QString::number(f.room)), 30.0);
    QCOMPARE(billsOf(f, f.room), QStringLiteral("201404"));
}

// February is before the lease start, so a new February bill is refused. Moving the saved April
// bill to February through EditBill passes with no prompt.
void TestMeterReading::monthBeforeLeaseStartRefusedOnlyForANewBill() {
    BillingFixture f;
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    QVERIFY(!read(f, *bills, reading, f.room, 2014, 2, 110, 550));
    QCOMPARE(f.prompt.texts.last(), MeterReading::beforeStartMessage());
    reading.Cancel();
    QCOMPARE(billsOf(f, f.room), QString());

    // An existing bill moved to that month is an edit, which the rule does not stop.
    QVERIFY(read(f, *bills, reading, f.room, 2014, 4, 112, 560));
    f.prompt.clear();
    QVERIFY(reading.EditBill());
    bills->setValue(QStringLiteral("cb_month"), QStringLiteral("2"));
    QVERIFY(reading.Save());
    QCOMPARE(f.prompt.texts, QStringList());
    QCOMPARE(billsOf(f, f.room), QStringLiteral("201402"));
}

// With qxcb "0" the month comes from the paid-until date 2014-06-09 as the zero-padded "06". With
// "1" it is April, written unpadded as "4".
void TestMeterReading::readingMonthFollowsPaidUntil_data() {
    QTest::addColumn<QString>("qxcb");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::newRow("meters follow the rent cycle") << "0"
                                                  << "2014"
                                                  << "06";
    QTest::newRow("meters read every month") << "1"
                                             << "2014"
                                             << "4";
}

void TestMeterReading::readingMonthFollowsPaidUntil() {
    QFETCH(QString, qxcb);
    BillingFixture f;
    f.dm.settings().qxcb = qxcb;
    f.exec("update baseinfo set zjyxq='2014-06-09' where id=" + QString::number(f.room));
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    reading.NewBill();
    reading.ChooseRoom(PickedRoom::load(f.room));
    QTEST(bills->value(QStringLiteral("cb_year")).toString(), "year");
    QTEST(bills->value(QStringLiteral("cb_month")).toString(), "month");
    QCOMPARE(bills->value(QStringLiteral("fw_code")).toString(), QStringLiteral("B1#101"));
    // The previous readings are the check-in readings.
    QCOMPARE(bills->fieldByName(QStringLiteral("upls")).asFloat(), 100.0);
    QCOMPARE(bills->fieldByName(QStringLiteral("upydl")).asFloat(), 500.0);
}

// The first save stamps cb_update 2014-04-10 and up_cbdatetime 2014-03-11. A later EditBill save
// keeps both while still recomputing usage: 580 − 500 = 80.
void TestMeterReading::firstSaveMovesThePeriodStartOnce() {
    BillingFixture f;
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    QVERIFY(read(f, *bills, reading, f.room, 2014, 4, 112, 560));
    const QString where = QStringLiteral(" from cb where fw_id=") + QString::number(f.room);
    QCOMPARE(f.text("select cb_update" + where), QStringLiteral("2014-04-10"));
    QCOMPARE(f.text("select up_cbdatetime" + where), QStringLiteral("2014-03-11"));

    QVERIFY(reading.EditBill());
    bills->setValue(QStringLiteral("df"), 580.0);
    QVERIFY(reading.Save());
    QCOMPARE(f.text("select cb_update" + where), QStringLiteral("2014-04-10"));
    QCOMPARE(f.text("select up_cbdatetime" + where), QStringLiteral("2014-03-11"));
    QCOMPARE(f.number("select ydl" + where), 80.0);
}

// Moving the May bill to April clashes with the April bill, and Save refuses it with exactly one
// message. Both months remain after Cancel.
void TestMeterReading::editedBillMayNotJoinAnotherBillsMonth() {
    BillingFixture f;
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    QVERIFY(read(f, *bills, reading, f.room, 2014, 4, 112, 560));
    QVERIFY(read(f, *bills, reading, f.room, 2014, 5, 120, 600));
    f.prompt.clear();
    QVERIFY(reading.EditBill());
    bills->setValue(QStringLiteral("cb_month"), QStringLiteral("4"));
    QVERIFY(!reading.Save());
    QCOMPARE(f.prompt.texts, QStringList{MeterReading::secondReadingMessage()});
    reading.Cancel();
    QCOMPARE(billsOf(f, f.room), QStringLiteral("201404,201405"));
}

// ChooseRoom on a room with no lease warns and leaves fw_code empty. Save then refuses with the
// pick-a-room prompt instead of saving a bill without a room.
void TestMeterReading::roomWithoutLeaseIsRefusedAsNotLet() {
    BillingFixture f;
    const qint64 vacant = Builders::room(f.dm, {.code = "B1#109"});
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    reading.NewBill();
    reading.ChooseRoom(PickedRoom::load(vacant));
    QCOMPARE(f.prompt.texts, QStringList{MeterReading::notLetMessage()});
    QVERIFY(bills->value(QStringLiteral("fw_code")).toString().isEmpty());
    f.prompt.clear();
    QVERIFY(!reading.Save());
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("请选择房号!")});
}

// The first answer, false, declines the delete confirmation and keeps the bill. The second, true,
// deletes it and writes one audit row on table cb with action 删除抄表.
void TestMeterReading::deleteAsksAndWritesAuditRow() {
    BillingFixture f;
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    QVERIFY(read(f, *bills, reading, f.room, 2014, 4, 112, 560));
    f.prompt.answers = {false};
    QVERIFY(!reading.Delete());
    QCOMPARE(f.prompt.texts.last(), QStringLiteral("是否要删除该抄表信息"));
    QCOMPARE(billsOf(f, f.room), QStringLiteral("201404"));
    f.prompt.answers = {true};
    QVERIFY(reading.Delete());
    QCOMPARE(billsOf(f, f.room), QString());
    QCOMPARE(f.text("select action from audit_log where tablename='cb'"),
             QStringLiteral("删除抄表"));
}

// Water per month is 112 − 100 = 12 for April and 130 − 112 = 18 for May. When the call also
// passes 张三 and 4, only April's 60 electricity units come back.
void TestMeterReading::monthlyUsageSums() {
    BillingFixture f;
    Dataset* bills = f.dm.cdsCb;
    MeterReading reading(f.dm, *bills);
    reading.Query();
    QVERIFY(read(f, *bills, reading, f.room, 2014, 4, 112, 560));
    QVERIFY(read(f, *bills, reading, f.room, 2014, 5, 130, 600));
    Dataset scratch(&f.dm.connection());
    const auto water = MeterReading::MonthlyUsage(scratch, "lsyl", "2014", "B1#101");
    QCOMPARE(water, (QList<QPair<int, double>>{{4, 12.0}, {5, 18.0}}));
    const auto power =
        MeterReading::MonthlyUsage(scratch, "ydl", "2014", "B1#101", QStringLiteral("张三"), 4);
    QCOMPARE(power, (QList<QPair<int, double>>{{4, 60.0}}));
}

QTEST_MAIN(TestMeterReading)
#include "tst_meterreading.moc"
