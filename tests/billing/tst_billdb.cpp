/*
 * Exercises the rent and meter billing of the data module against a real database in a fresh data
 * folder, with each test building its own Fixture. Builders insert buildings, rooms, clients and
 * leases. Helpers then replay what the reading, saving and payment windows do: newBill fills a
 * bill from the room and lease and fetches the previous readings, the test sets the new readings,
 * BuildBill prices the bill, saveBill posts it and payBill closes it. Stored rows are read back
 * and compared column by column with worked expectations. PromptRecorder collects every message
 * shown, so most tests end by requiring it to be empty.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "billing/Tclass_ctr_CB.h"
#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "leasing/CheckInAmounts.h"
#include "services/AmountInWords.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Parses an ISO "yyyy-MM-dd" literal; a malformed one gives an invalid QDate, which then compares
// unequal to any stored date.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}
// The Chinese literals in this file are UTF-8 byte strings, so they must pass through fromUtf8
// before being compared with QString values read from the database.
QString t(const char* text) {
    return QString::fromUtf8(text);
}

// The three lease types the check-in and billing code accepts in jzlx;
// checkInTypeOutsideTheTableKeepsTheRow shows that any other text makes the check-in calculations
// refuse the row.
const char* const kMonthly = "月交租";
const char* const kQuarterly = "季度交租";
const char* const kDaily = "按天交租";

using Expected = QList<QPair<const char*, QVariant>>;

// A connected data module over a fresh data folder, with the custom meter names set.
struct Fixture : ConnectedHome {
    // Messages the code under test would show are recorded here instead; a test that expects no
    // warning asserts that texts is empty, and a refusal test compares the exact list.
    PromptRecorder prompt;
    // PrevMonth, RentDue and FlatWater are read right after newBill or BuildBill, so they always
    // describe the most recent call on this object.
    Tclass_ctr_CB& cb = Tclass_ctr_CB::instance();

    Fixture() {
        RuntimeSettings& s = dm.settings();
        s.operatorName = t("管理员");
        s.ls = t("自来水");
        s.rs = t("热水表");
        s.db = t("电度");
        s.mq = t("燃气");
        // With fyx_sf empty, fees are only charged in the month that also carries the rent; the
        // quarterly test sets it to "1" for May to charge fees every month, then clears it again.
        s.fyx_sf.clear();
    }

    // Writes through the data module's connection, as a window's statement would.
    void exec(const QString& sql) {
        // A failed statement aborts the whole test executable through qFatal rather than failing
        // one test, since later checks would be meaningless without the write.
        Dataset ds(&dm.connection());
        if (!AllClasses().dataType.ExecSql(sql, ds))
            qFatal("%s", qPrintable(sql));
    }

    // One stored row as read back from the database file.
    QVariantMap row(const QString& table, qint64 id) {
        // The id is appended as a number, and a missing row is fatal, so a wrong id stops the run
        // instead of comparing against an empty map.
        QSqlQuery q(home.connection().database());
        if (!q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where id=") +
                    QString::number(id)) ||
            !q.next())
            qFatal("no row %lld in %s", id, qPrintable(table));
        // Keys are the column names as the driver reports them, and expectColumns looks them up by
        // the same names.
        QVariantMap out;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            out.insert(rec.fieldName(i), q.value(i));
        return out;
    }
};

// The standard room of these tests with its building and tenant.
struct Let {
    // Ids of the inserted rows; zero means not created, and letMonthly fills all three.
    qint64 room = 0;
    qint64 client = 0;
    qint64 lease = 0;
};

// The z1..z4 values reappear in the bill expectations as rsprice 5, sfprice 3.5, dfprice 1.2 and
// mqprice 2.8, while fee1, fee2 and field1 appear as dsf 30, swf 20 and field1 10.
Builders::RoomParams standardRoom() {
    return {.code = "B1#101",
            .rent = 900,
            .deposit = 500,
            .fee1 = 30,
            .fee2 = 20,
            .field1 = 10,
            .z1 = 5,
            .z2 = 3.5,
            .z3 = 1.2,
            .z4 = 2.8};
}

// The lease starts on 2014-03-10, the day after settlement day 9, so the check-in covers a whole
// month up to 2014-04-09; ls 100 and df 500 are the starting water and electricity readings that
// the first bill looks back to.
Let letMonthly(Fixture& f) {
    Builders::building(f.dm, {.number = "B1", .address = "二号楼"});
    Let let;
    let.room = Builders::room(f.dm, standardRoom());
    let.client = Builders::client(f.dm, {.name = "张三"});
    let.lease = Builders::lease(f.dm, {.room = let.room,
                                       .client = let.client,
                                       .type = kMonthly,
                                       .settlementDay = 9,
                                       .start = d("2014-03-10"),
                                       .ls = 100,
                                       .df = 500});
    return let;
}

QString monthOf(int year, int month) {
    // Builds the yyyyMM key used for months, e.g. (2014, 4) gives "201404"; the zero padding keeps
    // one-digit months at six characters.
    return QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// What the reading window does on "新增抄表" and the choice of a room and month: a new bill
// with the room and the lease's terms, then the previous readings.
std::unique_ptr<Dataset> newBill(Fixture& f, qint64 roomId, int year, int month) {
    // The bill is appended to the set of open bills (isover false, istrue true) so it is posted
    // through the same dataset a window would use; the caller owns it.
    auto bill = std::make_unique<Dataset>(&f.dm.connection());
    bill->setSql(
        QStringLiteral("select * from cb where isover=false and istrue=true order by bm_id"));
    if (!bill->open())
        qFatal("%s", qPrintable(bill->lastError()));
    bill->append();
    // The id comes from the module's counter for cb before any other value is set, and saveBill
    // later returns this id.
    bill->setValue(QStringLiteral("id"), f.dm.NextId(QStringLiteral("cb")));
    bill->setValue(QStringLiteral("cb_year"), QString::number(year));
    bill->setValue(QStringLiteral("cb_month"), QString::number(month));

    Dataset room(&f.dm.connection());
    // flag=4 selects room rows in baseinfo; only the first row found is used to copy the room's
    // columns.
    AllClasses().dataType.OpenSql(QStringLiteral("select * from baseinfo where flag=4 and id=") +
                                      QString::number(roomId),
                                  room);
    bill->setValue(QStringLiteral("fw_id"), roomId);
    bill->setValue(QStringLiteral("fwcode"), room.value(QStringLiteral("dxze")));
    bill->setValue(QStringLiteral("fw_code"), room.value(QStringLiteral("code")));
    bill->setValue(QStringLiteral("glc"), room.value(QStringLiteral("expand30")));
    bill->setValue(QStringLiteral("zsb"), room.value(QStringLiteral("expand6")));
    bill->setValue(QStringLiteral("zdb"), room.value(QStringLiteral("zdb")));

    Dataset lease(&f.dm.connection());
    // The lease of the room is looked up by catalog query 7 with the room id as its argument.
    AllClasses().dataType.OpenSql(CatalogSql(7, QString::number(roomId)), lease);
    // With no lease, the customer, dates and previous readings stay empty; roomWithoutLeaseRefused
    // relies on BuildBill then refusing the bill.
    if (!lease.isEmpty()) {
        bill->setValue(QStringLiteral("kh_id"), lease.value(QStringLiteral("kh_id")));
        bill->setValue(QStringLiteral("jfdate"), lease.value(QStringLiteral("jfdate")));
        bill->setValue(QStringLiteral("zfdate"), lease.value(QStringLiteral("startdate")));
        bill->setValue(QStringLiteral("jzlx"), lease.value(QStringLiteral("jzlx")));
        // Sets cb.PrevMonth and the up* columns from the lease type and settlement day: for a
        // monthly lease billed in 201404 it looks back to 201403, while a quarterly one looks back
        // three months.
        f.cb.FillPreviousReadings(*bill, monthOf(year, month), QString::number(roomId),
                                  lease.value(QStringLiteral("jzlx")).toString(),
                                  lease.value(QStringLiteral("jfdate")).toString());
    }
    return bill;
}

// The reading window's save after a successful BuildBill.
qint64 saveBill(Fixture& f, Dataset& bill) {
    // Must be read before oprman_cb is set a few lines below, otherwise every save would count as
    // a later save and ApplySavedDates would take the other path.
    const bool firstSave = bill.fieldByName(QStringLiteral("oprman_cb")).asString().isEmpty();
    bill.setValue(QStringLiteral("iscb"), true);
    bill.setValue(QStringLiteral("istrue"), true);
    f.cb.ApplySavedDates(bill, firstSave);
    bill.setValue(QStringLiteral("oprman_cb"), f.dm.settings().operatorName);
    // dxze holds the amount in words of ssje, so ssje must already be final from BuildBill or
    // ApplyEditedTotal.
    bill.setValue(QStringLiteral("dxze"),
                  AmountInWords(bill.fieldByName(QStringLiteral("ssje")).asFloat()));
    // A failed post is fatal, so the id returned below always refers to a stored row.
    if (!f.dm.MarkAndPost(bill))
        qFatal("bill not saved");
    return bill.value(QStringLiteral("id")).toLongLong();
}

// The payment dialog's "确定": the bill paid, the room and the lease paid until its date.
void payBill(Fixture& f, qint64 billId, const QDate& paidOn) {
    // The bill is reopened from the database so the payment works on what saveBill stored,
    // including zjyxq.
    Dataset bill(&f.dm.connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral("select * from cb where id=") + QString::number(billId), bill);
    const QString room = bill.fieldByName(QStringLiteral("fw_id")).asString();
    const QDate zjyxq = bill.fieldByName(QStringLiteral("zjyxq")).asDate();
    bill.setValue(QStringLiteral("cldate"), paidOn);
    // Setting isover true also removes the bill from the open-bill set that newBill queries.
    bill.setValue(QStringLiteral("yskye"), 0.0);
    bill.setValue(QStringLiteral("oprman_sf"), f.dm.settings().operatorName);
    bill.setValue(QStringLiteral("isover"), true);
    // The room's paid-until date becomes the bill's zjyxq; laterBillAfterPaidBill checks this as
    // 2014-05-09.
    f.exec(QStringLiteral("update baseinfo set zjyxq=") + SqlText::date(zjyxq) +
           QStringLiteral(" where flag=4 and id=") + room);
    // Only the active lease of the room (istrue) takes the bill's type and the new paid-until date
    // in zjyxq_zx.
    f.exec(QStringLiteral("update client_into set jzlx=") +
           SqlText::quoted(bill.fieldByName(QStringLiteral("jzlx")).asString()) +
           QStringLiteral(",zjyxq_zx=") + SqlText::date(zjyxq) +
           QStringLiteral(" where istrue=true and fw_id=") + room);
    if (!f.dm.MarkAndPost(bill))
        qFatal("payment not saved");
}

// Picks the comparison from the type of the expected value, so writing 0.0 rather than 0 in an
// expectation makes the difference between a numeric and an integer check.
bool sameValue(const QVariant& actual, const QVariant& expected) {
    if (expected.typeId() == QMetaType::Double) {
        bool ok = false;
        const double a = actual.toDouble(&ok);
        return ok && !actual.isNull() && std::fabs(a - expected.toDouble()) < 1e-9;
    }
    if (expected.typeId() == QMetaType::Int || expected.typeId() == QMetaType::LongLong ||
        expected.typeId() == QMetaType::Bool)
        return !actual.isNull() && actual.toLongLong() == expected.toLongLong();
    // Everything else, including dates written as "2014-04-09", is compared as text; this relies
    // on the driver returning dates whose toString is ISO.
    return actual.toString() == expected.toString();
}

// Compares each named column; a failure names the column.
void expectColumns(const QVariantMap& row, const Expected& expected) {
    // QVERIFY2 returns from this helper on the first mismatch, so later columns go unchecked but
    // the calling test keeps running and is marked failed.
    for (const auto& [column, value] : expected) {
        const QVariant actual = row.value(QLatin1String(column));
        QVERIFY2(sameValue(actual, value),
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(QLatin1String(column), actual.toString(), value.toString())));
    }
}

// Snapshots the unsaved current record of a dataset so that expectColumns can check a bill before
// it is posted.
QVariantMap currentRow(Dataset& ds) {
    QVariantMap out;
    for (const QString& name : ds.fieldNames())
        out.insert(name, ds.value(name));
    return out;
}

} // namespace

// Each private slot is a test; a slot with the _data suffix supplies the rows that the slot of the
// same name runs once per row.
class TestBillDb : public QObject {
    Q_OBJECT

private slots:
    void checkInAmounts_data();
    void checkInAmounts();
    void checkInTypeOutsideTheTableKeepsTheRow();
    void checkInTotalAfterEdit();
    void leaseBuilderSavesACheckIn();
    void firstBillAfterCheckIn();
    void laterBillAfterPaidBill();
    void quarterlyLeaseLooksBackAndChargesRentInItsMonth();
    void lowerReadingRefused_data();
    void lowerReadingRefused();
    void replacedMeterAccepted();
    void roomWithoutLeaseRefused();
};

// Each row gives the lease terms typed at check-in and the amounts and paid-until date expected
// after the check-in calculations.
void TestBillDb::checkInAmounts_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("jfdate");
    QTest::addColumn<double>("rent");
    QTest::addColumn<bool>("ismoney");
    QTest::addColumn<double>("yjfy");
    QTest::addColumn<double>("rzds");
    QTest::addColumn<double>("field1");
    QTest::addColumn<int>("rzfzts");
    QTest::addColumn<double>("hj");
    QTest::addColumn<QDate>("paidUntil");

    // Room: fee 1 = 31, custom fee 1 = 62, deposit 500.
    QTest::newRow("monthly, start before the settlement day")
        << t(kMonthly) << d("2014-03-05") << d("2015-03-04") << 9 << 900.0 << false << 145.16 << 5.0
        << 10.0 << 5 << 660.16 << d("2014-03-09");
    // From 03-10 to 04-09 is 31 days, a whole month: 900 + 31 + 62 + 500 deposit = 1493.
    QTest::newRow("monthly, start after the settlement day")
        << t(kMonthly) << d("2014-03-10") << d("2015-03-09") << 9 << 900.0 << false << 900.0 << 31.0
        << 62.0 << 31 << 1493.0 << d("2014-04-09");
    // From 03-20 to 04-09 is 21 days, followed by two whole months: 900 x 21/31 + 1800 = 2409.68,
    // fee 21 + 62 = 83, custom fee 42 + 124 = 166, total 3158.68.
    QTest::newRow("quarterly") << t(kQuarterly) << d("2014-03-20") << d("2015-03-19") << 9 << 900.0
                               << false << 2409.68 << 83.0 << 166.0 << 21 << 3158.68
                               << d("2014-06-09");
    // With ismoney set, the amounts are expected as whole numbers: 145.16 becomes 145 and the
    // total becomes 660.
    QTest::newRow("monthly, whole amounts")
        << t(kMonthly) << d("2014-03-05") << d("2015-03-04") << 9 << 900.0 << true << 145.0 << 5.0
        << 10.0 << 5 << 660.0 << d("2014-03-09");
    QTest::newRow("quarterly, whole amounts")
        << t(kQuarterly) << d("2014-03-20") << d("2015-03-19") << 9 << 900.0 << true << 2410.0
        << 83.0 << 166.0 << 21 << 3159.0 << d("2014-06-09");
    // Settlement day 0 runs to the month end: from 03-15 to 03-31 is 17 days, 900 x 17/31 =
    // 493.55, fees 17 and 34, total 1044.55.
    QTest::newRow("monthly, month end")
        << t(kMonthly) << d("2014-03-15") << d("2015-03-14") << 0 << 900.0 << false << 493.55
        << 17.0 << 34.0 << 17 << 1044.55 << d("2014-03-31");
    // A daily lease charges 10 days at 50 = 500 with full fees of 31 and 62, paid until the end
    // date itself; total 500 + 31 + 62 + 500 = 1093.
    QTest::newRow("daily") << t(kDaily) << d("2014-03-05") << d("2014-03-15") << 0 << 50.0 << false
                           << 500.0 << 31.0 << 62.0 << 10 << 1093.0 << d("2014-03-15");
}

void TestBillDb::checkInAmounts() {
    QFETCH(QString, type);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, jfdate);
    QFETCH(double, rent);
    QFETCH(bool, ismoney);

    Fixture f;
    // Set before any calculation, so the rounding of the whole-amount rows applies.
    f.dm.settings().ismoney = ismoney;
    Builders::building(f.dm);
    const qint64 room =
        Builders::room(f.dm, {.code = "B1#101", .deposit = 500, .fee1 = 31, .field1 = 62});

    // The check-in window's lease record, with the terms the operator typed.
    Dataset lease(&f.dm.connection());
    // On a fresh data folder this selects no rows, so the dataset only brings client_into's
    // columns for the append.
    lease.setSql(QStringLiteral("select * from client_into where id=0"));
    QVERIFY(lease.open());
    lease.append();
    lease.setValue(QStringLiteral("id"), f.dm.NextId(QStringLiteral("client_into")));
    lease.setValue(QStringLiteral("fw_id"), room);
    lease.setValue(QStringLiteral("jzlx"), type);
    lease.setValue(QStringLiteral("fwzj"), rent);
    lease.setValue(QStringLiteral("startdate"), start);
    lease.setValue(QStringLiteral("enddate"), end);
    lease.setValue(QStringLiteral("jfdate"), jfdate);
    lease.setValue(QStringLiteral("sbyj"), 500.0);
    // The amounts are calculated first, the paid-until date after them, and only then is the
    // record posted, so the checks read stored values.
    QVERIFY(CalcCheckInAmounts(lease));
    QVERIFY(SetCheckInPaidUntil(lease));
    QVERIFY(f.dm.MarkAndPost(lease));

    QFETCH(double, yjfy);
    QFETCH(double, rzds);
    QFETCH(double, field1);
    QFETCH(int, rzfzts);
    QFETCH(double, hj);
    QFETCH(QDate, paidUntil);
    const QString until = paidUntil.toString(Qt::ISODate);
    // ysje is expected to equal hj, and zjyxq_zx the same date as zjyxq, in every row.
    expectColumns(
        f.row(QStringLiteral("client_into"), lease.value(QStringLiteral("id")).toLongLong()),
        {{"yjfy", yjfy},
         {"rzds", rzds},
         {"rzqt", 0.0},
         {"field1", field1},
         {"field2", 0.0},
         {"field6", 0.0},
         {"rzfzts", rzfzts},
         {"hj", hj},
         {"ysje", hj},
         {"zjyxq", until},
         {"zjyxq_zx", until}});
    QVERIFY(f.prompt.texts.isEmpty());
}

// An unknown lease type: both calculations return false and leave the record as typed.
void TestBillDb::checkInTypeOutsideTheTableKeepsTheRow() {
    Fixture f;
    Builders::building(f.dm);
    const qint64 room = Builders::room(f.dm, {.fee1 = 31});
    Dataset lease(&f.dm.connection());
    lease.setSql(QStringLiteral("select * from client_into where id=0"));
    QVERIFY(lease.open());
    lease.append();
    lease.setValue(QStringLiteral("fw_id"), room);
    lease.setValue(QStringLiteral("jzlx"), t("四月交租"));
    lease.setValue(QStringLiteral("fwzj"), 900.0);
    lease.setValue(QStringLiteral("startdate"), d("2014-03-05"));
    lease.setValue(QStringLiteral("enddate"), d("2015-03-04"));
    lease.setValue(QStringLiteral("jfdate"), 9);
    lease.setValue(QStringLiteral("yjfy"), 123.0);
    QVERIFY(!CalcCheckInAmounts(lease));
    QVERIFY(!SetCheckInPaidUntil(lease));
    // The hand-typed 123 survives, and the fields that would be calculated stay null, so a refused
    // type never overwrites the operator's values.
    QCOMPARE(lease.value(QStringLiteral("yjfy")).toDouble(), 123.0);
    QVERIFY(lease.value(QStringLiteral("rzds")).isNull());
    QVERIFY(lease.value(QStringLiteral("hj")).isNull());
    QVERIFY(lease.value(QStringLiteral("zjyxq")).isNull());
}

void TestBillDb::checkInTotalAfterEdit() {
    Fixture f;
    const Let let = letMonthly(f);
    Dataset lease(&f.dm.connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral("select * from client_into where id=") + QString::number(let.lease), lease);
    // The operator lowers the rent collected at check-in.
    lease.setValue(QStringLiteral("yjfy"), 800.5);
    // Only the total is recalculated from the edited yjfy; the other check-in amounts keep their
    // stored values.
    RecalcCheckInTotal(lease);
    QVERIFY(f.dm.MarkAndPost(lease));
    // 800.5 + 500 deposit + 30 + 20 + 10 fees of a whole first month
    expectColumns(f.row(QStringLiteral("client_into"), let.lease),
                  {{"yjfy", 800.5}, {"hj", 1360.5}, {"ysje", 1360.5}});
}

void TestBillDb::leaseBuilderSavesACheckIn() {
    Fixture f;
    const Let let = letMonthly(f);
    // hj 1460 = 900 + 500 deposit + 30 + 20 + 10 for a whole first month of 31 days.
    expectColumns(f.row(QStringLiteral("client_into"), let.lease), {{"fw_id", let.room},
                                                                    {"fw_code", "B1#101"},
                                                                    {"kh_id", let.client},
                                                                    {"zkhname", t("张三")},
                                                                    {"jzlx", t(kMonthly)},
                                                                    {"jfdate", 9},
                                                                    {"startdate", "2014-03-10"},
                                                                    {"enddate", "2015-03-09"},
                                                                    {"cs_cb_date", "2014-03-10"},
                                                                    {"fwzj", 900.0},
                                                                    {"sbyj", 500.0},
                                                                    {"yjfy", 900.0},
                                                                    {"rzds", 30.0},
                                                                    {"rzqt", 20.0},
                                                                    {"field1", 10.0},
                                                                    {"rzfzts", 31},
                                                                    {"hj", 1460.0},
                                                                    {"ysje", 1460.0},
                                                                    {"dxze", AmountInWords(1460.0)},
                                                                    {"zjyxq", "2014-04-09"},
                                                                    {"zjyxq_zx", "2014-04-09"},
                                                                    {"ls", 100.0},
                                                                    {"df", 500.0},
                                                                    {"jznum", 1},
                                                                    {"istrue", true},
                                                                    {"clientflag", "6666666666"}});
    // The room row is expected with its rent in expand5 as text and its paid-until date equal to
    // the lease's zjyxq.
    expectColumns(f.row(QStringLiteral("baseinfo"), let.room), {{"flag", 4},
                                                                {"expand10", true},
                                                                {"expand5", "900"},
                                                                {"zjyxq", "2014-04-09"},
                                                                {"yskye", 0.0}});
    // The client row is expected to point at the room through expand8, with the start date in
    // zjyxq and the room code and building address copied.
    expectColumns(f.row(QStringLiteral("baseinfo"), let.client), {{"flag", 2},
                                                                  {"expand8", let.room},
                                                                  {"zjyxq", "2014-03-10"},
                                                                  {"zdb", "B1#101"},
                                                                  {"expand6", t("二号楼")}});
}

void TestBillDb::firstBillAfterCheckIn() {
    Fixture f;
    const Let let = letMonthly(f);
    auto bill = newBill(f, let.room, 2014, 4);
    // Monthly lease billed in April: the previous month is March, the check-in month.
    QCOMPARE(f.cb.PrevMonth, QStringLiteral("201403"));
    // The previous readings are those taken at check-in.
    expectColumns(currentRow(*bill), {{"upthismonth", 201403},
                                      {"upls", 100.0},
                                      {"ls", 100.0},
                                      {"upydl", 500.0},
                                      {"df", 500.0},
                                      {"up_cbdatetime", "2014-03-10"},
                                      {"cb_update", "2014-04-09"},
                                      {"cb_thisdate", "2014-05-09"},
                                      {"up_yskye", 0.0}});

    bill->setValue(QStringLiteral("ls"), 112.0);
    bill->setValue(QStringLiteral("df"), 650.0);
    // The readings rise from 100 to 112 and from 500 to 650, so no warning is expected.
    QVERIFY(f.cb.BuildBill(*bill, QString::number(let.room), QStringLiteral("201404")));
    QVERIFY(f.cb.RentDue);
    QCOMPARE(f.cb.FlatWater, 0.0);
    QCOMPARE(bill->value(QStringLiteral("jfdate1")).toInt(), 30); // until the save
    // Between the checks above and the stored row, saveBill runs, and the expected dates differ by
    // a day: up_cbdatetime 03-10 becomes 03-11, cb_update 04-09 becomes 04-10, and cb_thisdate
    // 05-09 becomes 05-08.
    const qint64 id = saveBill(f, *bill);

    // zj 1182 = 900 rent + 12 x 3.5 water (42) + 150 x 1.2 electricity (180) + 30 + 20 + 10 fees.
    expectColumns(f.row(QStringLiteral("cb"), id), {{"fw_id", let.room},
                                                    {"fw_code", "B1#101"},
                                                    {"kh_id", let.client},
                                                    {"bm_id", let.room},
                                                    {"jzlx", t(kMonthly)},
                                                    {"zfdate", "2014-03-10"},
                                                    {"jfdate", 9},
                                                    {"jfdate1", 9},
                                                    {"mans", 1},
                                                    {"cb_year", "2014"},
                                                    {"cb_month", "04"},
                                                    {"thismonth", 201404},
                                                    {"upthismonth", 201403},
                                                    {"cbdatetime", "2014-04-09"},
                                                    {"up_cbdatetime", "2014-03-11"},
                                                    {"cb_update", "2014-04-10"},
                                                    {"cb_thisdate", "2014-05-08"},
                                                    {"zjyxq", "2014-05-09"},
                                                    {"lxr", t("张三")},
                                                    {"lxdh", "13800000000"},
                                                    {"sfzh", "110101199003070011"},
                                                    {"upls", 100.0},
                                                    {"ls", 112.0},
                                                    {"lsyl", 12.0},
                                                    {"sfprice", 3.5},
                                                    {"lsfy", 42.0},
                                                    {"up_ls1", 0.0},
                                                    {"uprs", 0.0},
                                                    {"rs", 0.0},
                                                    {"rsyl", 0.0},
                                                    {"rsprice", 5.0},
                                                    {"rsfy", 0.0},
                                                    {"upydl", 500.0},
                                                    {"df", 650.0},
                                                    {"ydl", 150.0},
                                                    {"zjdf", 0.0},
                                                    {"dfprice", 1.2},
                                                    {"ydfy", 180.0},
                                                    {"up_db1", 0.0},
                                                    {"upmqyl", 0.0},
                                                    {"mq", 0.0},
                                                    {"mqyl", 0.0},
                                                    {"mqprice", 2.8},
                                                    {"mqfy", 0.0},
                                                    {"fwzj", 900.0},
                                                    {"dsf", 30.0},
                                                    {"swf", 20.0},
                                                    {"dsf1", 30.0},
                                                    {"swf1", 20.0},
                                                    {"field1", 10.0},
                                                    {"field2", 0.0},
                                                    {"field6", 0.0},
                                                    {"up_yskye", 0.0},
                                                    {"zj", 1182.0},
                                                    {"ysje", 1182.0},
                                                    {"ssje", 1182.0},
                                                    {"iscb", true},
                                                    {"istrue", true},
                                                    {"isover", false},
                                                    {"oprman_cb", t("管理员")},
                                                    {"clientflag", "6666666666"}});
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestBillDb::laterBillAfterPaidBill() {
    Fixture f;
    const Let let = letMonthly(f);
    auto first = newBill(f, let.room, 2014, 4);
    first->setValue(QStringLiteral("ls"), 112.0);
    first->setValue(QStringLiteral("df"), 650.0);
    QVERIFY(f.cb.BuildBill(*first, QString::number(let.room), QStringLiteral("201404")));
    const qint64 firstId = saveBill(f, *first);
    // After payment the room is paid until the first bill's zjyxq, so the May bill is the next one
    // to carry rent.
    payBill(f, firstId, d("2014-04-12"));
    QCOMPARE(f.row(QStringLiteral("baseinfo"), let.room).value(QStringLiteral("zjyxq")).toString(),
             QStringLiteral("2014-05-09"));
    // A credit of 50 left on the room; the electricity surcharge switched on.
    f.exec(QStringLiteral("update baseinfo set yskye=-50 where id=") + QString::number(let.room));
    // These settings are stored as text; with them the expected zjdf of the May bill is 6 on a
    // usage of 250.
    f.dm.settings().md1 = QStringLiteral("100");
    f.dm.settings().md2 = QStringLiteral("2");
    f.dm.settings().md3 = QStringLiteral("True");

    auto bill = newBill(f, let.room, 2014, 5);
    bill->setValue(QStringLiteral("ls"), 120.0);
    bill->setValue(QStringLiteral("df"), 900.0);
    QVERIFY(f.cb.BuildBill(*bill, QString::number(let.room), QStringLiteral("201405")));
    // The previous usages of the April bill are expected to be carried into up_ls1 (12) and up_db1
    // (150).
    const qint64 id = saveBill(f, *bill);

    // 900 rent + 8 x 3.5 + (250 + 6) x 1.2 + 60 fees - 50 credit
    expectColumns(f.row(QStringLiteral("cb"), id), {{"thismonth", 201405},
                                                    {"upthismonth", 201404},
                                                    {"up_cbdatetime", "2014-04-10"},
                                                    {"cbdatetime", "2014-05-09"},
                                                    {"cb_update", "2014-05-10"},
                                                    {"cb_thisdate", "2014-06-08"},
                                                    {"zjyxq", "2014-06-09"},
                                                    {"jfdate1", 9},
                                                    {"upls", 112.0},
                                                    {"ls", 120.0},
                                                    {"lsyl", 8.0},
                                                    {"lsfy", 28.0},
                                                    {"up_ls1", 12.0},
                                                    {"upydl", 650.0},
                                                    {"df", 900.0},
                                                    {"ydl", 250.0},
                                                    {"zjdf", 6.0},
                                                    {"ydfy", 307.2},
                                                    {"up_db1", 150.0},
                                                    {"fwzj", 900.0},
                                                    {"dsf", 30.0},
                                                    {"swf", 20.0},
                                                    {"field1", 10.0},
                                                    {"up_yskye", -50.0},
                                                    {"zj", 1245.2},
                                                    {"ysje", 1245.2},
                                                    {"ssje", 1245.2}});

    // The payment window: a late fee typed by hand joins the total.
    Dataset open(&f.dm.connection());
    // The saved bill is reopened as the payment window would see it before the late fee is typed.
    AllClasses().dataType.OpenSql(
        QStringLiteral("select * from cb where id=") + QString::number(id), open);
    open.setValue(QStringLiteral("znj"), 20.0);
    // The total is rebuilt with the edited znj: 1245.2 + 20 = 1265.2, with ysje and ssje following
    // it.
    f.cb.ApplyEditedTotal(open);
    QVERIFY(f.dm.MarkAndPost(open));
    expectColumns(f.row(QStringLiteral("cb"), id),
                  {{"znj", 20.0}, {"zj", 1265.2}, {"ysje", 1265.2}, {"ssje", 1265.2}});
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestBillDb::quarterlyLeaseLooksBackAndChargesRentInItsMonth() {
    Fixture f;
    Builders::building(f.dm);
    Builders::RoomParams shared = standardRoom();
    // A shared-water room charges a flat 15 per person instead of metered water.
    shared.sharedWater = true;
    shared.waterPerPerson = 15;
    const qint64 room = Builders::room(f.dm, shared);
    const qint64 client = Builders::client(f.dm);
    Builders::lease(f.dm, {.room = room,
                           .client = client,
                           .type = kQuarterly,
                           .settlementDay = 9,
                           .start = d("2014-03-20"),
                           .occupants = 2,
                           .ls = 100,
                           .df = 500});
    // The quarterly check-in pays until 06-09, the settlement day three months after the first
    // partial period.
    QCOMPARE(f.row(QStringLiteral("baseinfo"), room).value(QStringLiteral("zjyxq")).toString(),
             QStringLiteral("2014-06-09"));
    const QString roomId = QString::number(room);

    // April: no rent (paid until June), no fees, flat water for the cycle of three months.
    auto april = newBill(f, room, 2014, 4);
    // A quarterly lease looks back three months, so April compares with 201401.
    QCOMPARE(f.cb.PrevMonth, QStringLiteral("201401"));
    april->setValue(QStringLiteral("ls"), 130.0);
    april->setValue(QStringLiteral("df"), 560.0);
    QVERIFY(f.cb.BuildBill(*april, roomId, QStringLiteral("201404")));
    QVERIFY(!f.cb.RentDue);
    // 15 per person x 2 occupants x 3 months = 90; the water reading is not used, which is why
    // lsyl is expected to be 0.
    QCOMPARE(f.cb.FlatWater, 90.0);
    const qint64 aprilId = saveBill(f, *april);
    // zj 162 = 90 flat water + 60 x 1.2 electricity (560 - 500); no rent and no fees.
    expectColumns(f.row(QStringLiteral("cb"), aprilId), {{"upthismonth", 201401},
                                                         {"upls", 100.0},
                                                         {"up_cbdatetime", "2014-03-21"},
                                                         {"ls", 130.0},
                                                         {"lsyl", 0.0},
                                                         {"lsfy", 90.0},
                                                         {"ydl", 60.0},
                                                         {"ydfy", 72.0},
                                                         {"fwzj", 0.0},
                                                         {"dsf", 0.0},
                                                         {"swf", 0.0},
                                                         {"field1", 0.0},
                                                         {"mans", 2},
                                                         {"zj", 162.0},
                                                         {"cbdatetime", "2014-04-09"},
                                                         {"cb_update", "2014-04-10"},
                                                         {"cb_thisdate", "2014-07-08"},
                                                         {"zjyxq", "2014-06-09"}});

    // May, fees charged every month and water read monthly: the quarter before (February)
    // has no bill, so April's is the previous one.
    f.dm.settings().fyx_sf = QStringLiteral("1");
    f.dm.settings().iscb = true;
    // With water read monthly, the flat water charge is 15 x 2 = 30 for one month, electricity is
    // 600 - 560 = 40 x 1.2 = 48, and fees are 60, so zj = 30 + 48 + 60 = 138.
    auto may = newBill(f, room, 2014, 5);
    QCOMPARE(f.cb.PrevMonth, QStringLiteral("201402"));
    may->setValue(QStringLiteral("df"), 600.0);
    QVERIFY(f.cb.BuildBill(*may, roomId, QStringLiteral("201405")));
    const qint64 mayId = saveBill(f, *may);
    expectColumns(f.row(QStringLiteral("cb"), mayId), {{"upthismonth", 201402},
                                                       {"upls", 130.0},
                                                       {"upydl", 560.0},
                                                       {"up_db1", 60.0},
                                                       {"up_cbdatetime", "2014-04-10"},
                                                       {"lsfy", 30.0},
                                                       {"ydl", 40.0},
                                                       {"fwzj", 0.0},
                                                       {"dsf", 30.0},
                                                       {"swf", 20.0},
                                                       {"field1", 10.0},
                                                       {"zj", 138.0}});

    // June holds the paid-until date: the rent and fees of the whole quarter.
    f.dm.settings().fyx_sf.clear();
    f.dm.settings().iscb = false;
    // Back to the default settings; June is the month of the paid-until date, so it carries the
    // quarter's rent.
    auto june = newBill(f, room, 2014, 6);
    QCOMPARE(f.cb.PrevMonth, QStringLiteral("201403"));
    QVERIFY(f.cb.BuildBill(*june, roomId, QStringLiteral("201406")));
    QVERIFY(f.cb.RentDue);
    // 2700 = 900 x 3 rent, fees 90, 60 and 30 for three months, and 90 of flat water: zj 2970.
    expectColumns(currentRow(*june), {{"upls", 130.0},
                                      {"upydl", 600.0},
                                      {"fwzj", 2700.0},
                                      {"dsf", 90.0},
                                      {"swf", 60.0},
                                      {"field1", 30.0},
                                      {"lsfy", 90.0},
                                      {"zj", 2970.0}});
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestBillDb::lowerReadingRefused_data() {
    QTest::addColumn<double>("ls");
    QTest::addColumn<double>("df");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("refusedUsage");

    // The cold water reading 90 is below the previous 100, while electricity 650 is valid.
    QTest::newRow("cold water") << 90.0 << 650.0
                                << t("自来水刻度本月刻度不能小于上月或初始刻度,请核对!")
                                << QStringLiteral("lsyl");
    // The water reading 112 is valid, and the electricity reading 400 is below the previous 500.
    QTest::newRow("electricity") << 112.0 << 400.0
                                 << t("(电度刻度)本月刻度不能小于上月或初始刻度,请核对!")
                                 << QStringLiteral("ydl");
}

void TestBillDb::lowerReadingRefused() {
    QFETCH(double, ls);
    QFETCH(double, df);
    QFETCH(QString, message);
    QFETCH(QString, refusedUsage);

    Fixture f;
    const Let let = letMonthly(f);
    auto bill = newBill(f, let.room, 2014, 4);
    bill->setValue(QStringLiteral("ls"), ls);
    bill->setValue(QStringLiteral("df"), df);
    // BuildBill returns false and shows exactly one message, the one for the meter that went down.
    QVERIFY(!f.cb.BuildBill(*bill, QString::number(let.room), QStringLiteral("201404")));
    QCOMPARE(f.prompt.texts, QStringList{message});
    // The bill stays open for correction: rent and fees are there, the refused meter has no
    // usage and there is no total.
    QCOMPARE(bill->state(), Dataset::State::Insert);
    // Rent and fees are filled before the meter checks, so they are present even though the bill
    // is refused.
    QCOMPARE(bill->value(QStringLiteral("fwzj")).toDouble(), 900.0);
    QCOMPARE(bill->value(QStringLiteral("dsf")).toDouble(), 30.0);
    QVERIFY(bill->value(refusedUsage).isNull());
    QVERIFY(bill->value(QStringLiteral("zj")).isNull());
    if (refusedUsage == QLatin1String("ydl"))
        QCOMPARE(bill->value(QStringLiteral("lsfy")).toDouble(), 42.0); // cold water came first
    // Nothing was posted: a refused bill leaves the cb table empty.
    QCOMPARE(f.home.scalar(QStringLiteral("select count(*) from cb")).toInt(), 0);
}

void TestBillDb::replacedMeterAccepted() {
    Fixture f;
    const Let let = letMonthly(f);
    auto bill = newBill(f, let.room, 2014, 4);
    // 换表: the new meter reads 5; the operator types the usage of the period.
    bill->setValue(QStringLiteral("isls"), true);
    bill->setValue(QStringLiteral("ls"), 5.0);
    bill->setValue(QStringLiteral("lsyl"), 25.0);
    QVERIFY(f.cb.BuildBill(*bill, QString::number(let.room), QStringLiteral("201404")));
    QVERIFY(f.prompt.texts.isEmpty());
    const qint64 id = saveBill(f, *bill);
    // lsfy 87.5 = 25 x 3.5; with no electricity reading, ydl is 0 and zj = 900 + 87.5 + 60 =
    // 1047.5.
    expectColumns(f.row(QStringLiteral("cb"), id), {{"isls", true},
                                                    {"upls", 100.0},
                                                    {"ls", 5.0},
                                                    {"lsyl", 25.0},
                                                    {"lsfy", 87.5},
                                                    {"ydl", 0.0},
                                                    {"zj", 1047.5}});
}

void TestBillDb::roomWithoutLeaseRefused() {
    Fixture f;
    Builders::building(f.dm);
    const qint64 room = Builders::room(f.dm, standardRoom());
    // The room has no lease, so newBill leaves the customer fields and previous readings empty.
    auto bill = newBill(f, room, 2014, 4);
    bill->setValue(QStringLiteral("ls"), 10.0);
    QVERIFY(!f.cb.BuildBill(*bill, QString::number(room), QStringLiteral("201404")));
    // The refusal happens before any pricing: rent and total stay null.
    QCOMPARE(f.prompt.texts, QStringList{NoLeaseMessage()});
    QVERIFY(bill->value(QStringLiteral("fwzj")).isNull());
    QVERIFY(bill->value(QStringLiteral("zj")).isNull());
}

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TestBillDb)
#include "tst_billdb.moc"
