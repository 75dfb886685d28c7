/*
 * Tests correcting paid bills with ChargeCorrection. Each test builds a fresh BillingFixture room,
 * then creates and pays bills through MeterReading and Payment. It then drives ChargeCorrection
 * over its own Dataset on the same connection: Query or QueryAll, then Edit, then ReadingsEdited
 * or ChargeEdited, then Save, Cancel or Delete. Results are checked by plain SQL against the cb
 * row, the room's baseinfo row and audit_log. Refused or failed saves must leave the rows and the
 * audit log as they were.
 */
#include "BillingFixture.h"

#include "billing/ChargeCorrection.h"
#include "billing/MeterReading.h"
#include "billing/Payment.h"
#include "data/Audit.h"
#include "masterdata/Picked.h"

#include <QtTest>

namespace {

// Creates one 2014 bill for the fixture room through the same steps the reading window uses. Year
// and month are set after ChooseRoom, and RoomOrMonthChanged runs only once both are set. The
// water (ls) and electricity (df) readings come last. A refused save stops the whole run and
// prints every prompt text joined by '|'.
qint64 readMonth(BillingFixture& f, int month, double ls, double df) {
    Dataset bills(&f.dm.connection());
    MeterReading reading(f.dm, bills);
    reading.Query();
    reading.NewBill();
    reading.ChooseRoom(PickedRoom::load(f.room));
    bills.setValue(QStringLiteral("cb_year"), QStringLiteral("2014"));
    bills.setValue(QStringLiteral("cb_month"), QString::number(month));
    reading.RoomOrMonthChanged();
    bills.setValue(QStringLiteral("ls"), ls);
    bills.setValue(QStringLiteral("df"), df);
    if (!reading.Save())
        qFatal("reading not saved: %s", qPrintable(f.prompt.texts.join('|')));
    return bills.value(QStringLiteral("id")).toLongLong();
}

// Uses a fresh Dataset so Payment::Query lists the bill just saved. It locates the bill by id,
// then runs StartPayment and Pay in that order. Any step failing aborts the run rather than the
// test.
void pay(BillingFixture& f, qint64 id, double received) {
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    if (!bills.locate(QStringLiteral("id"), id) || !payment.StartPayment() || !payment.Pay(received))
        qFatal("bill not paid");
}

// A paid April bill: rent 900, fee 30, water 12 × 3.5 = 42, electricity 60 × 1.2 = 72.
qint64 paidApril(BillingFixture& f, double received = 1044) {
    // Against check-in readings of 100 and 500, readings of 112 and 560 give 12 and 60 units,
    // matching the charges above.
    const qint64 id = readMonth(f, 4, 112, 560);
    pay(f, id, received);
    return id;
}

// Returns the eight cb columns joined by '/' in a fixed order. The paid April bill, for example,
// reads "112/12/42/60/72/1044/1044/0". Comparisons depend on this order.
QString billState(BillingFixture& f, qint64 id) {
    QStringList parts;
    for (const char* column : {"ls", "lsyl", "lsfy", "ydl", "ydfy", "ysje", "ssje", "yskye"})
        parts << QString::number(f.number(QStringLiteral("select %1 from cb where id=%2")
                                              .arg(QLatin1String(column))
                                              .arg(id)));
    return parts.join('/');
}

QString roomBalance(BillingFixture& f) {
    return f.text("select yskye from baseinfo where id=" + QString::number(f.room));
}

// The action text is spliced straight into the SQL, so it must not contain a quote.
QString auditCount(BillingFixture& f, const QString& action) {
    return f.text("select count(*) from audit_log where action='" + action + "'");
}

} // namespace

class TestChargeCorrection : public QObject {
    Q_OBJECT
private slots:
    void listsPaidBillsOfTheMonth();
    void correctedReadingRecomputesItsBill();
    void correctionLeavesOneAuditRowWithOldAndNewValues();
    void olderBillLeavesTheRoomBalance();
    void editedChargeMovesTheReceivableNotTheReceived();
    void lowerReadingIsRefused();
    void failedCorrectionLeavesNothing();
    void deletingGivesBackThePaidUntilDate_data();
    void deletingGivesBackThePaidUntilDate();
};

// Only paid bills are listed. April is found by the year-month filter "201404". May was read but
// not paid, so it shows neither under "201405" nor under QueryAll. Edit on an empty list fails
// with a prompt.
void TestChargeCorrection::listsPaidBillsOfTheMonth() {
    BillingFixture f;
    const qint64 april = paidApril(f);
    const qint64 may = readMonth(f, 5, 120, 600); // read, not paid
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.Query(QString(), QString(), QStringLiteral("201404"));
    QCOMPARE(bills.recordCount(), 1);
    QCOMPARE(bills.value("id").toLongLong(), april);
    c.Query(QString(), QString(), QStringLiteral("201405"));
    QVERIFY(bills.isEmpty());
    QVERIFY(!c.Edit());
    QCOMPARE(f.prompt.texts.last(), QStringLiteral("没有可编辑的数据!"));
    c.QueryAll();
    QCOMPARE(bills.recordCount(), 1);
    QVERIFY(!bills.locate("id", may));
}

// Raising ls to 122 and df to 580 adds 10 water units × 3.5 = 35 and 20 electricity units × 1.2 =
// 24. The receivable is recomputed on screen by ReadingsEdited before anything is saved.
void TestChargeCorrection::correctedReadingRecomputesItsBill() {
    BillingFixture f;
    const qint64 id = paidApril(f);
    QCOMPARE(billState(f, id), QStringLiteral("112/12/42/60/72/1044/1044/0"));
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.QueryAll();
    QVERIFY(c.Edit());
    bills.setValue("ls", 122);
    bills.setValue("df", 580);
    QVERIFY(c.ReadingsEdited());
    // Shown before saving.
    QCOMPARE(bills.fieldByName("lsyl").asFloat(), 22.0);
    QCOMPARE(bills.fieldByName("ysje").asFloat(), 1044.0 + 35 + 24);
    QVERIFY(c.Save());
    // Water 22 × 3.5 = 77, electricity 80 × 1.2 = 96; the money taken stays.
    QCOMPARE(billState(f, id), QStringLiteral("122/22/77/80/96/1103/1044/59"));
    // dxze keeps its stored text even though the receivable is now 1103, in line with the received
    // amount staying 1044.
    QCOMPARE(f.text("select dxze from cb where id=" + QString::number(id)),
             QStringLiteral("壹仟零肆拾肆元整"));
    // The latest paid bill: the room carries the new remainder.
    QCOMPARE(roomBalance(f).toDouble(), 59.0);
    // The next bill starts from the corrected reading.
    const qint64 may = readMonth(f, 5, 130, 600);
    const QString next = " from cb where id=" + QString::number(may);
    QCOMPARE(f.number("select upls" + next), 122.0);
    QCOMPARE(f.number("select lsyl" + next), 8.0);
    QCOMPARE(f.number("select up_yskye" + next), 59.0);
}

// Only ls changes, so the audit row must list exactly the columns that moved, including the room's
// baseinfo.yskye. An extra or missing column makes the map comparison fail. The operator name
// comes from the fixture's login.
void TestChargeCorrection::correctionLeavesOneAuditRowWithOldAndNewValues() {
    BillingFixture f;
    const qint64 id = paidApril(f);
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.QueryAll();
    QVERIFY(c.Edit());
    bills.setValue("ls", 122);
    QVERIFY(c.ReadingsEdited());
    QVERIFY(c.Save());
    QCOMPARE(auditCount(f, "收费纠正"), QStringLiteral("1"));
    QCOMPARE(f.text("select tablename||'/'||record_id||'/'||operator from audit_log where "
                    "action='收费纠正'"),
             "cb/" + QString::number(id) + "/管理员");
    QMap<QString, QPair<double, double>> got;
    for (const Audit::Change& ch : Audit::changesFromText(
             f.text("select changes from audit_log where action='收费纠正'")))
        got.insert(ch.column, {ch.oldValue.toDouble(), ch.newValue.toDouble()});
    const QMap<QString, QPair<double, double>> expected{
        {"ls", {112, 122}},   {"lsyl", {12, 22}},    {"lsfy", {42, 77}},
        {"zj", {1044, 1079}}, {"ysje", {1044, 1079}}, {"yskye", {0, 35}},
        {"baseinfo.yskye", {0, 35}}};
    QCOMPARE(got, expected);
}

// April is paid 1000 of 1044, and May is paid 10 short, so the room balance is 10. Correcting
// April's ls to 110 gives 10 units × 3.5 = 35, a receivable of 1037 and a remainder of 37. The
// room balance still follows May, the latest paid bill.
void TestChargeCorrection::olderBillLeavesTheRoomBalance() {
    BillingFixture f;
    const qint64 april = paidApril(f, 1000); // 44 still owed
    const qint64 may = readMonth(f, 5, 120, 600);
    pay(f, may, f.number("select ysje from cb where id=" + QString::number(may)) - 10);
    QCOMPARE(roomBalance(f).toDouble(), 10.0);
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.QueryAll();
    QVERIFY(bills.locate("id", april));
    QVERIFY(c.Edit());
    bills.setValue("ls", 110);
    QVERIFY(c.ReadingsEdited());
    QVERIFY(c.Save());
    QCOMPARE(billState(f, april), QStringLiteral("110/10/35/60/72/1037/1000/37"));
    QCOMPARE(roomBalance(f).toDouble(), 10.0);
}

// Lowering the fixed fee from 30 to 10 through ChargeEdited cuts the receivable to 1024. The
// received amount stays 1044, so the bill and the room both go to −20.
void TestChargeCorrection::editedChargeMovesTheReceivableNotTheReceived() {
    BillingFixture f;
    const qint64 id = paidApril(f);
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.QueryAll();
    QVERIFY(c.Edit());
    bills.setValue("dsf", 10); // the fixed fee was 30
    c.ChargeEdited();
    QVERIFY(c.Save());
    QCOMPARE(billState(f, id), QStringLiteral("112/12/42/60/72/1024/1044/-20"));
    QCOMPARE(roomBalance(f).toDouble(), -20.0);

    // A receivable typed by the operator is kept as typed.
    QVERIFY(c.Edit());
    // ChargeEdited is not called here, so the typed 1050 is saved as is and the remainder becomes
    // 1050 − 1044 = 6.
    bills.setValue("ysje", 1050);
    QVERIFY(c.Save());
    QCOMPARE(billState(f, id), QStringLiteral("112/12/42/60/72/1050/1044/6"));
}

// A reading of 90 is below the check-in water reading of 100. ReadingsEdited refuses it with a
// prompt naming the water meter, Save refuses too, and Cancel drops the edit without any write or
// audit row.
void TestChargeCorrection::lowerReadingIsRefused() {
    BillingFixture f;
    const qint64 id = paidApril(f);
    const QString before = billState(f, id);
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.QueryAll();
    QVERIFY(c.Edit());
    bills.setValue("ls", 90); // below the previous 100
    QVERIFY(!c.ReadingsEdited());
    QVERIFY(f.prompt.texts.last().contains(QStringLiteral("自来水")));
    QVERIFY(!c.Save());
    c.Cancel();
    QCOMPARE(billState(f, id), before);
    QCOMPARE(auditCount(f, "收费纠正"), QStringLiteral("0"));
}

// The trigger makes the baseinfo update abort, so the cb writes made earlier in the same save must
// be undone as well.
void TestChargeCorrection::failedCorrectionLeavesNothing() {
    BillingFixture f;
    const qint64 id = paidApril(f);
    const QString before = billState(f, id) + "|" + roomBalance(f);
    // The room balance is the last write before the audit row.
    f.exec("create trigger stop_room before update on baseinfo "
           "begin select raise(abort, 'room locked'); end");
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.QueryAll();
    QVERIFY(c.Edit());
    bills.setValue("ls", 122);
    QVERIFY(c.ReadingsEdited());
    QVERIFY(!c.Save());
    QVERIFY(f.prompt.texts.last().contains(QStringLiteral("收费纠正没有保存")));
    QCOMPARE(billState(f, id) + "|" + roomBalance(f), before);
    QCOMPARE(auditCount(f, "收费纠正"), QStringLiteral("0"));
    // What was typed is still there to save again.
    QVERIFY(c.editing());
    QCOMPARE(bills.fieldByName("ls").asFloat(), 122.0);
    f.exec("drop trigger stop_room");
    QVERIFY(c.Save());
    QCOMPARE(billState(f, id), QStringLiteral("122/22/77/60/72/1079/1044/35"));
}

// Delete restores the room's paid-until date only for the newest bill with a nonzero rent. An
// older bill or a zero-rent bill leaves it alone.
void TestChargeCorrection::deletingGivesBackThePaidUntilDate_data() {
    QTest::addColumn<bool>("newest");
    QTest::addColumn<double>("rent");
    QTest::addColumn<bool>("restored");
    QTest::newRow("newest with rent") << true << 900.0 << true;
    QTest::newRow("older bill") << false << 900.0 << false;
    QTest::newRow("newest without rent") << true << 0.0 << false;
}

// Paying 930 on May moves the room's paid-until date to 2014-06-09. The test then sets the target
// bill's rent and records its cbdatetime, which is the date expected back when a restore happens.
void TestChargeCorrection::deletingGivesBackThePaidUntilDate() {
    QFETCH(bool, newest);
    QFETCH(double, rent);
    QFETCH(bool, restored);
    BillingFixture f;
    const qint64 april = paidApril(f);
    const qint64 may = readMonth(f, 5, 120, 600);
    pay(f, may, 930);
    QCOMPARE(f.text("select zjyxq from baseinfo where id=" + QString::number(f.room)),
             QStringLiteral("2014-06-09"));
    const qint64 target = newest ? may : april;
    f.exec("update cb set fwzj=" + QString::number(rent) + " where id=" + QString::number(target));
    const QString readAt = f.text("select cbdatetime from cb where id=" + QString::number(target));
    Dataset bills(&f.dm.connection());
    ChargeCorrection c(f.dm, bills);
    c.QueryAll();
    QVERIFY(bills.locate("id", target));
    // Prompt answers are consumed in order. The first answer, false, declines the confirmation, so
    // the row must survive. The second, true, lets the delete go through and leaves one audit row.
    f.prompt.answers << false;
    QVERIFY(!c.Delete());
    QCOMPARE(f.text("select count(*) from cb where id=" + QString::number(target)), "1");
    f.prompt.answers << true;
    QVERIFY(c.Delete());
    QCOMPARE(f.text("select count(*) from cb where id=" + QString::number(target)), "0");
    QCOMPARE(f.text("select zjyxq from baseinfo where id=" + QString::number(f.room)),
             restored ? readAt : QStringLiteral("2014-06-09"));
    QCOMPARE(auditCount(f, "删除收费"), QStringLiteral("1"));
    QVERIFY(!bills.locate("id", target));
}

QTEST_MAIN(TestChargeCorrection)
#include "tst_chargecorrection.moc"
