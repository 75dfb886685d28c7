/*
 * Tests the payment step of billing against a fixture database. Each test records a meter reading
 * through MeterReading, then finds the resulting bill in a Dataset driven by Payment. It then
 * pays, cancels or edits that bill and reads the bill, room and lease rows back with plain SQL
 * through the fixture. Every test that pays calls Query, locates the bill, then calls StartPayment
 * before Pay. f.prompt.texts gathers the prompts raised by the code under test, and the tests
 * check those messages on failure.
 */
#include "BillingFixture.h"

#include "billing/MeterReading.h"
#include "billing/Payment.h"
#include "data/Audit.h"
#include "masterdata/Picked.h"

#include <QtTest>

namespace {

// Creates and saves one bill for the fixture room in the given month of 2014, using the calls a
// user makes in their order. RoomOrMonthChanged runs once room, year and month are set and before
// ls and df are entered. If Save fails, the test aborts with the prompt texts joined by '|'.
// Otherwise it returns the id that the dataset holds after saving.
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

// Scans every row for an id equal to billId. It returns true on the first match and false for an
// empty dataset.
bool listed(Dataset& ds, qint64 billId) {
    for (int row = 0; row < ds.recordCount(); ++row)
        if (ds.valueAt(row, ds.fieldIndex(QStringLiteral("id"))).toLongLong() == billId)
            return true;
    return false;
}

// What the three tables hold of a bill, its room and its lease.
QStringList snapshot(BillingFixture& f, qint64 billId) {
    // ifnull keeps one NULL column from turning the whole '/'-joined text NULL. The last entry
    // counts payment audit rows, so a stray audit insert also breaks the comparison.
    return {
        f.text("select isover||'/'||ifnull(ssje,'')||'/'||ifnull(yskye,'')||'/'||"
               "ifnull(cldate,'')||'/'||ifnull(oprman_sf,'') from cb where id=" +
               QString::number(billId)),
        f.text("select zjyxq||'/'||ifnull(yskye,'') from baseinfo where id=" +
               QString::number(f.room)),
        f.text("select jzlx||'/'||zjyxq_zx from client_into where id=" + QString::number(f.lease)),
        f.text("select count(*) from audit_log where action='租户交钱'")};
}

} // namespace

class TestPayment : public QObject {
    Q_OBJECT
private slots:
    void paidBillLeavesBothListsAndMovesPaidUntil();
    // The _data slot feeds each row's received and remainder values to the slot of the same name.
    void partialPaymentCarriesTheRemainder_data();
    void partialPaymentCarriesTheRemainder();
    void failureInsidePaymentChangesNothing();
    void returnKeepsTheBillOpen();
    void savedTypeReachesTheLease();
    void nothingToPay();
    void leavesOneAuditRowWithOldAndNewValues();
};

// With readings 112 and 560 for April, paying the full 1044 with today pinned must do four things.
// It must return the bill id and drop the bill from both the payment list and the reading list. It
// must copy the bill's new zjyxq to the room and the lease. It must stamp the paying date and
// operator on the bill.
void TestPayment::paidBillLeavesBothListsAndMovesPaidUntil() {
    BillingFixture f;
    const qint64 id = readMonth(f, 4, 112, 560);
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    QVERIFY(bills.locate(QStringLiteral("id"), id));
    Clock::setToday(QDate(2014, 4, 15));
    QVERIFY(payment.StartPayment());
    // Pay yields the bill id on success and 0 when the payment fails, as
    // failureInsidePaymentChangesNothing shows.
    QCOMPARE(payment.Pay(1044), id);

    QVERIFY(!listed(bills, id));
    Dataset readingList(&f.dm.connection());
    MeterReading(f.dm, readingList).Query();
    QVERIFY(!listed(readingList, id));
    const QString bill = f.text("select zjyxq from cb where id=" + QString::number(id));
    QCOMPARE(bill, QStringLiteral("2014-05-09"));
    QCOMPARE(f.text("select zjyxq from baseinfo where id=" + QString::number(f.room)), bill);
    QCOMPARE(f.text("select zjyxq_zx from client_into where id=" + QString::number(f.lease)), bill);
    QCOMPARE(f.text("select cldate from cb where id=" + QString::number(id)),
             QStringLiteral("2014-04-15"));
    QCOMPARE(f.text("select oprman_sf from cb where id=" + QString::number(id)),
             QStringLiteral("管理员"));
    QCOMPARE(f.text("select dxze from cb where id=" + QString::number(id)),
             QStringLiteral("壹仟零肆拾肆元整"));
    QCOMPARE(f.text("select record_id from audit_log where action='租户交钱'"),
             QString::number(id));
}

void TestPayment::partialPaymentCarriesTheRemainder_data() {
    // Each expected remainder is 1044 minus received: 1044 - 1000 = 44, 1044 - 1100 = -56 and 1044
    // - 1044 = 0.
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("remainder");
    QTest::newRow("still owed") << 1000.0 << 44.0;
    QTest::newRow("paid ahead") << 1100.0 << -56.0;
    QTest::newRow("exact") << 1044.0 << 0.0;
}

void TestPayment::partialPaymentCarriesTheRemainder() {
    QFETCH(double, received);
    QFETCH(double, remainder);
    BillingFixture f;
    const qint64 id = readMonth(f, 4, 112, 560);
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    QVERIFY(bills.locate(QStringLiteral("id"), id));
    QVERIFY(payment.StartPayment());
    // The returned bill id is nonzero, so QVERIFY accepts it as success.
    QVERIFY(payment.Pay(received));
    const QString bill = " from cb where id=" + QString::number(id);
    // ysje stays at the full 1044 whatever was received, while ssje records the amount given.
    QCOMPARE(f.number("select ysje" + bill), 1044.0);
    QCOMPARE(f.number("select ssje" + bill), received);
    QCOMPARE(f.number("select yskye" + bill), remainder);
    QCOMPARE(f.number("select yskye from baseinfo where id=" + QString::number(f.room)), remainder);

    // The next bill carries the remainder into its total.
    const qint64 next = readMonth(f, 5, 112, 560);
    const QString nextBill = " from cb where id=" + QString::number(next);
    QCOMPARE(f.number("select up_yskye" + nextBill), remainder);
    // The May total is 930 plus what was carried. That gives 930 + 44 = 974 when money is still
    // owed and 930 - 56 = 874 when paid ahead.
    QCOMPARE(f.number("select ysje" + nextBill), 930.0 + remainder);
}

// A trigger aborts any update of client_into, so the payment fails partway. The test then requires
// Pay to return 0 and every snapshot value to match the one taken before. The last prompt must
// contain the failure text.
void TestPayment::failureInsidePaymentChangesNothing() {
    BillingFixture f;
    const qint64 id = readMonth(f, 4, 112, 560);
    const QStringList before = snapshot(f, id);
    // The lease update is the last statement before the audit row.
    f.exec("create trigger stop_lease before update on client_into "
           "begin select raise(abort, 'lease locked'); end");
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    QVERIFY(bills.locate(QStringLiteral("id"), id));
    QVERIFY(payment.StartPayment());
    QCOMPARE(payment.Pay(1000), 0);
    QCOMPARE(snapshot(f, id), before);
    QVERIFY(f.prompt.texts.last().contains(QStringLiteral("收费没有完成")));
    // The window still lists the bill as open.
    QVERIFY(listed(bills, id));
    QVERIFY(bills.locate(QStringLiteral("id"), id));
    // The dataset's own row must still show isover false, so the window did not mark the bill paid
    // after the failure.
    QVERIFY(!bills.fieldByName(QStringLiteral("isover")).asBoolean());

    // Once the cause is gone the same bill can be paid.
    f.exec("drop trigger stop_lease");
    // The same Payment object can start again after the failed attempt.
    QVERIFY(payment.StartPayment());
    QCOMPARE(payment.Pay(1044), id);
    QCOMPARE(f.text("select zjyxq from baseinfo where id=" + QString::number(f.room)),
             QStringLiteral("2014-05-09"));
}

// CancelPayment after StartPayment must return the dataset to Browse with no pending modification
// and leave the bill, room, lease and audit count untouched.
void TestPayment::returnKeepsTheBillOpen() {
    BillingFixture f;
    const qint64 id = readMonth(f, 4, 112, 560);
    const QStringList before = snapshot(f, id);
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    QVERIFY(bills.locate(QStringLiteral("id"), id));
    QVERIFY(payment.StartPayment());
    payment.CancelPayment();
    QCOMPARE(bills.state(), Dataset::State::Browse);
    QVERIFY(!bills.isModified());
    QCOMPARE(snapshot(f, id), before);
}

// Takes the edit path instead of paying. jzlx is changed and znj is set to 20, then ChargeEdited
// runs. The result must be ysje 1044 + 20 = 1064 with ssje equal to it, and SaveEdit must copy
// jzlx to the lease row.
void TestPayment::savedTypeReachesTheLease() {
    BillingFixture f;
    const qint64 id = readMonth(f, 4, 112, 560);
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    QVERIFY(bills.locate(QStringLiteral("id"), id));
    QVERIFY(payment.Edit());
    bills.setValue(QStringLiteral("jzlx"), QStringLiteral("季度交租"));
    bills.setValue(QStringLiteral("znj"), 20.0);
    payment.ChargeEdited();
    QVERIFY(payment.SaveEdit());
    QCOMPARE(f.text("select jzlx from client_into where id=" + QString::number(f.lease)),
             QStringLiteral("季度交租"));
    QCOMPARE(f.number("select ysje from cb where id=" + QString::number(id)), 1064.0);
    QCOMPARE(f.number("select ssje from cb where id=" + QString::number(id)), 1064.0);
}

// With no bill read, StartPayment refuses. Exactly one prompt is raised, and it is
// noBillToPayMessage.
void TestPayment::nothingToPay() {
    BillingFixture f;
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    QVERIFY(!payment.StartPayment());
    QCOMPARE(f.prompt.texts, QStringList{Payment::noBillToPayMessage()});
}

// The audit changes text is decoded through Audit::changesFromText. Room and lease columns carry
// their table name as a prefix, and bill columns carry none. An empty old value shows as nothing
// before ' > '.
void TestPayment::leavesOneAuditRowWithOldAndNewValues() {
    BillingFixture f;
    const qint64 id = readMonth(f, 4, 112, 560);
    Dataset bills(&f.dm.connection());
    Payment payment(f.dm, bills);
    payment.Query();
    QVERIFY(bills.locate(QStringLiteral("id"), id));
    Clock::setToday(QDate(2014, 4, 15));
    QVERIFY(payment.StartPayment());
    QCOMPARE(payment.Pay(1000), id);
    // The payment is the only row of the trail naming this bill.
    QCOMPARE(f.text("select group_concat(action||'/'||tablename||'/'||operator,'|') from "
                    "audit_log where record_id='" +
                    QString::number(id) + "'"),
             QStringLiteral("租户交钱/cb/管理员"));
    // Keying by column makes the comparison ignore the order of changes. A column listed twice
    // would keep only its last value.
    QMap<QString, QString> got;
    for (const Audit::Change& c :
         Audit::changesFromText(f.text("select changes from audit_log where action='租户交钱'")))
        got.insert(c.column, c.oldValue.toString() + " > " + c.newValue.toString());
    // 1044 due (offered as received), 1000 taken: 44 carried by the bill and the room; the
    // room and the lease paid a month further. The receivable itself is unchanged.
    const QMap<QString, QString> expected{
        {"isover", "0 > 1"},          {"ssje", "1044 > 1000"},
        {"yskye", " > 44"},           {"cldate", " > 2014-04-15"},
        {"oprman_sf", " > 管理员"},   {"baseinfo.zjyxq", "2014-04-09 > 2014-05-09"},
        {"baseinfo.yskye", "0 > 44"}, {"client_into.zjyxq_zx", "2014-04-09 > 2014-05-09"}};
    QCOMPARE(got, expected);
}

QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
