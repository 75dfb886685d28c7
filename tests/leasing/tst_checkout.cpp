/*
 * Tests the room check-out flow and its later correction against a real database. The fixture pins
 * the operator, the money mode and today's date, and its helpers build a building, a room, a
 * client and a lease, and insert meter bills. The `checkOut` helper drives `CheckOut` through its
 * steps in a fixed order: Load, ApplyReadings, FillRecord, LeaveBox, Confirm. The pure
 * calculations `SettlementAmount` and `ChargesOfReadings` are tested with table rows. The stateful
 * tests compare whole tables before and after, read the audit log, and drive `CheckOutCorrection`
 * on the saved `tf` rows.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "leasing/CheckOut.h"
#include "leasing/CheckOutCorrection.h"
#include "services/AmountInWords.h"
#include "services/Clock.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Turns the UTF-8 literals of this source, such as the Chinese names, rent types and prompt texts,
// into QString without loss.
QString t(const char* text) {
    return QString::fromUtf8(text);
}
// Parses an ISO date such as "2014-09-30"; a malformed text gives an invalid QDate.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}

using Expected = QList<QPair<const char*, QVariant>>;

// Takes the database, `dm`, `home`, `exec` and `scalar` from ConnectedHome, and records every
// prompt the code under test shows in `prompt`, so the tests can check both the texts and the
// answers fed back.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;

    // Fixes the settings each test relies on: the operator's name stored as `kdr` and as the audit
    // operator, two-decimal amounts (`ismoney` false), and a cleared `dy_tf`. Today is pinned to
    // 2014-09-30, which every default check-out date below assumes.
    Fixture() {
        RuntimeSettings& s = dm.settings();
        s.operatorName = t("管理员");
        s.ismoney = false;
        s.dy_tf.clear();
        Clock::setToday(d("2014-09-30"));
    }
    // Undoes the pinned date, including any later `Clock::setToday` made inside a test, so that no
    // later test inherits it.
    ~Fixture() { Clock::reset(); }

    // Reads one row by id as a column-to-value map; a missing row or a failed query gives an empty
    // map, which the delete checks test with isEmpty.
    QVariantMap row(const QString& table, qint64 id) {
        QSqlQuery q(home.connection().database());
        QVariantMap out;
        if (q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where id=") +
                   QString::number(id)) &&
            q.next()) {
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                out.insert(rec.fieldName(i), q.value(i));
        }
        return out;
    }

    // Every row of `table` matching `where`, for before/after comparisons.
    QList<QVariantMap> rows(const QString& table, const QString& where) {
        // A failed query aborts the run rather than returning an empty list, since an empty list
        // would make a before/after comparison pass falsely. Ordering by id keeps the two
        // snapshots in the same order.
        QSqlQuery q(home.connection().database());
        QList<QVariantMap> out;
        if (!q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + where +
                    QStringLiteral(" order by id")))
            qFatal("%s", qPrintable(table));
        while (q.next()) {
            QVariantMap r;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                r.insert(rec.fieldName(i), q.value(i));
            out << r;
        }
        return out;
    }

    // A bill of the tenant as the reading window saves it, paid or not.
    qint64 bill(qint64 room, const QString& tenant, const QDate& read, double ls, double df,
                double yskye, bool paid) {
        // Takes the next id of `cb` from the data module. It stores `thismonth` as yyyyMM and the
        // reading date in ISO form, puts 0 in `rs` and `mq`, and sets `istrue` and `iscb` to 1.
        // `isover` is 1 only when `paid` is set.
        const qint64 id = dm.NextId(QStringLiteral("cb"));
        exec(
            QStringLiteral("insert into cb (id, fw_id, lxr, thismonth, cbdatetime, rs, ls, df, mq, "
                           "yskye, istrue, isover, iscb) values (%1, %2, '%3', %4, '%5', 0, %6, "
                           "%7, 0, %8, 1, %9, 1)")
                .arg(id)
                .arg(room)
                .arg(tenant)
                .arg(read.toString(QStringLiteral("yyyyMM")))
                .arg(read.toString(Qt::ISODate))
                .arg(ls)
                .arg(df)
                .arg(yskye)
                .arg(paid ? 1 : 0));
        return id;
    }

    // The settlement sheet's record: an empty dataset of check-outs with one appended row.
    std::unique_ptr<Dataset> sheet() {
        // The filter `id=0` selects no row, so opening gives just the column layout of `tf`. The
        // appended blank row is then filled by FillRecord.
        auto tf = std::make_unique<Dataset>(&dm.connection());
        tf->setSql(QStringLiteral("select * from tf where id=0"));
        if (!tf->open())
            qFatal("%s", qPrintable(tf->lastError()));
        tf->append();
        return tf;
    }
};

// Compares by the type of the expected value. A double must match within 1e-9. An int, a long long
// or a bool must match as an integer. An invalid QVariant expects NULL. Anything else, dates
// included, is compared as text, so {"expand10", false} matches a stored 0 and "2014-09-30"
// matches a date column.
bool sameValue(const QVariant& actual, const QVariant& expected) {
    if (expected.typeId() == QMetaType::Double) {
        bool ok = false;
        const double a = actual.toDouble(&ok);
        // A NULL column converts to 0, so the isNull check stops NULL from passing for an expected
        // 0.0.
        return ok && !actual.isNull() && std::fabs(a - expected.toDouble()) < 1e-9;
    }
    if (expected.typeId() == QMetaType::Int || expected.typeId() == QMetaType::LongLong ||
        expected.typeId() == QMetaType::Bool)
        return !actual.isNull() && actual.toLongLong() == expected.toLongLong();
    if (!expected.isValid())
        return actual.isNull();
    return actual.toString() == expected.toString();
}

// Checks only the listed columns. A failure message names the column and shows the actual value
// next to the expected one.
void expectColumns(const QVariantMap& row, const Expected& expected) {
    for (const auto& [column, value] : expected) {
        const QVariant actual = row.value(QLatin1String(column));
        QVERIFY2(sameValue(actual, value),
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(QLatin1String(column), actual.toString(), value.toString())));
    }
}

// The ids of the rows that letRoom creates, so that tests can read those rows back.
struct Let {
    qint64 room = 0;
    qint64 client = 0;
    qint64 lease = 0;
};

// Room B1#101: rent 900, deposit 500, fixed fees 30 and 20, custom fee 10, cold water 3.5,
// electricity 1.2; monthly lease from 2014-03-10 with readings 100 and 500.
Let letRoom(Fixture& f, const QString& code = QStringLiteral("B1#101"), qint64 client = 0,
            const QString& type = t("月交租")) {
    // Creates building B1 only if none exists yet, so two rooms let in one test share one
    // building.
    if (f.scalar(QStringLiteral("select count(*) from baseinfo where flag=16 and expand4='B1'"))
            .toInt() == 0)
        Builders::building(f.dm, {.number = "B1"});
    Let let;
    let.room = Builders::room(f.dm, {.code = code,
                                     .rent = 900,
                                     .deposit = 500,
                                     .fee1 = 30,
                                     .fee2 = 20,
                                     .field1 = 10,
                                     .z2 = 3.5,
                                     .z3 = 1.2});
    // A nonzero `client` reuses an existing tenant, so one client can hold several leases.
    let.client = client ? client : Builders::client(f.dm, {.name = "张三"});
    // The settlement day of 9 matches the bills dated the 9th below. The start readings, water 100
    // and electricity 500, are what a check-out meters from when no bill counts.
    let.lease = Builders::lease(f.dm, {.room = let.room,
                                       .client = let.client,
                                       .type = type,
                                       .settlementDay = 9,
                                       .start = d("2014-03-10"),
                                       .ls = 100,
                                       .df = 500});
    return let;
}

// The two windows of a check-out, as the operator goes through them.
CheckOut::Outcome checkOut(Fixture& f, qint64 room, const MeterValues& current, double thfz,
                           qint64* tfId = nullptr) {
    // Runs the steps in the order the windows need. ApplyReadings meters from the loaded start
    // readings, FillRecord writes the computed sheet, and LeaveBox on `thfz` recomputes the amount
    // after the rent is typed. The id is read from the sheet before Confirm, which then decides
    // the outcome and writes.
    CheckOut co(f.dm, PickedRoom::load(room));
    co.Load();
    co.ApplyReadings(co.startReadings(), current);
    auto tf = f.sheet();
    co.FillRecord(*tf);
    tf->setValue(QStringLiteral("thfz"), thfz);
    CheckOut::LeaveBox(*tf, QStringLiteral("thfz"));
    if (tfId)
        *tfId = tf->value(QStringLiteral("id")).toLongLong();
    return co.Confirm(*tf);
}

} // namespace

// Each `_data` slot feeds table rows to the slot of the same name without the suffix; every other
// slot builds its own Fixture.
class TestCheckOut : public QObject {
    Q_OBJECT

private slots:
    void settlementAmount_data();
    void settlementAmount();
    void meterCharges_data();
    void meterCharges();
    void previousReadings_data();
    void previousReadings();
    void fullCheckOutAfterPaidBill();
    void tenantWithAnotherLeaseStaysActive();
    void earlierLeaseKeepsItsCheckOutDate();
    void unpaidBillStopsAndWritesNothing();
    void failureAfterLeaseUpdateChangesNothing();
    void nextCheckInReadsTheLatestCheckOut();
    void leavingABox();
    void correctionSavesOnlyTheRecord();
    void correctionDeletesOnlyTheRecord();
    void correctionSearch_data();
    void correctionSearch();
};

void TestCheckOut::settlementAmount_data() {
    QTest::addColumn<double>("yj");
    QTest::addColumn<double>("thfz");
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("lsfy");
    QTest::addColumn<double>("ydfy");
    QTest::addColumn<double>("dsf");
    QTest::addColumn<double>("swf");
    QTest::addColumn<double>("field2");
    QTest::addColumn<bool>("ismoney");
    QTest::addColumn<double>("tfje");

    // 1000 − 300 − 50 − 12.5 − 40 − 10 − 20 = 567.5. In whole-amount mode the same figures give
    // 568.
    QTest::newRow("two decimals") << 1000.0 << 300.0 << 50.0 << 12.5 << 40.0 << 10.0 << 20.0 << 0.0
                                  << false << 567.5;
    QTest::newRow("whole amounts")
        << 1000.0 << 300.0 << 50.0 << 12.5 << 40.0 << 10.0 << 20.0 << 0.0 << true << 568.0;
    // A negative balance is credit, so it adds: 1000 − 300 + 100 − 12.5 − 40 − 10 − 20 = 717.5.
    QTest::newRow("credit balance")
        << 1000.0 << 300.0 << -100.0 << 12.5 << 40.0 << 10.0 << 20.0 << 0.0 << false << 717.5;
    // The result may go negative: 200 − 300 − 50 − 82.5 = −232.5. In whole-amount mode it is
    // expected to be −232.
    QTest::newRow("owes more than the deposit")
        << 200.0 << 300.0 << 50.0 << 12.5 << 40.0 << 10.0 << 20.0 << 0.0 << false << -232.5;
    QTest::newRow("owes more, whole amounts")
        << 200.0 << 300.0 << 50.0 << 12.5 << 40.0 << 10.0 << 20.0 << 0.0 << true << -232.0;
    // The second custom fee is subtracted and the result rounded to two decimals: 500 − 33.333 =
    // 466.667, expected as 466.67.
    QTest::newRow("custom fee") << 500.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 33.333
                                << false << 466.67;
}

void TestCheckOut::settlementAmount() {
    QFETCH(double, yj);
    QFETCH(double, thfz);
    QFETCH(double, balance);
    QFETCH(double, lsfy);
    QFETCH(double, ydfy);
    QFETCH(double, dsf);
    QFETCH(double, swf);
    QFETCH(double, field2);
    QFETCH(bool, ismoney);
    QFETCH(double, tfje);
    SettlementFigures f;
    f.yj = yj;
    f.thfz = thfz;
    f.yskye = balance;
    f.lsfy = lsfy;
    f.ydfy = ydfy;
    f.dsf = dsf;
    f.swf = swf;
    // `field2` of the table goes into `field[1]`, the second custom fee.
    f.field[1] = field2;
    // QCOMPARE on doubles is fuzzy, so 466.67 matches a value rounded to two decimals.
    QCOMPARE(SettlementAmount(f, ismoney), tfje);
}

void TestCheckOut::meterCharges_data() {
    QTest::addColumn<QString>("rentalType");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("lsyl");
    QTest::addColumn<double>("lsfy");
    QTest::addColumn<double>("ydfy");

    // Readings 100 -> 112 cold water at 3.5, 500 -> 533.3 electricity at 1.2; flat 15 x 2.
    QTest::newRow("let as a home")
        << t("房屋出租") << false << t("月交租") << 12.0 << 42.0 << 39.96;
    // A shop pays no meter charges, yet its water usage is still 12.
    QTest::newRow("shop") << t("商铺出租") << false << t("月交租") << 12.0 << 0.0 << 0.0;
    // With shared water the expected usage is 0 and the charge comes from the fixed 30 and the
    // type's cycle: 30 × 3 = 90 quarterly, 30 × 12 = 360 yearly. A type the code does not
    // recognise as a cycle is expected to give 42, the same as the metered charge.
    QTest::newRow("shared water, quarterly")
        << t("房屋出租") << true << t("季度交租") << 0.0 << 90.0 << 39.96;
    QTest::newRow("shared water, yearly")
        << t("房屋出租") << true << t("年交租") << 0.0 << 360.0 << 39.96;
    QTest::newRow("shared water, type without a cycle")
        << t("房屋出租") << true << t("四月交租") << 0.0 << 42.0 << 39.96;
}

void TestCheckOut::meterCharges() {
    QFETCH(QString, rentalType);
    QFETCH(bool, shared);
    QFETCH(QString, type);
    // The second and third prices are the water (3.5) and electricity (1.2) prices used by the
    // rows; 30 is the fixed amount that the shared-water rows multiply.
    CheckOutMeterTerms terms{rentalType, {5, 3.5, 1.2, 2.8}, shared, 30, type};
    // Water 112 − 100 = 12 units × 3.5 = 42; electricity 533.3 − 500 = 33.3 units × 1.2 = 39.96.
    // The balance of 7.5 is handed back unchanged.
    const CheckOutReadings r = ChargesOfReadings({0, 100, 500, 0}, {0, 112, 533.3, 0}, 7.5, terms);
    QFETCH(double, lsyl);
    QFETCH(double, lsfy);
    QFETCH(double, ydfy);
    QCOMPARE(r.usage.ls, lsyl);
    // 533.3 − 500 is not exactly 33.3 in binary, so usage is checked with a tolerance.
    QVERIFY(std::fabs(r.usage.df - 33.3) < 1e-9);
    QCOMPARE(r.charge.ls, lsfy);
    QCOMPARE(r.charge.df, ydfy);
    // The result keeps both the final and the previous readings next to the usage and the charges.
    QCOMPARE(r.final.ls, 112.0);
    QCOMPARE(r.previous.df, 500.0);
    QCOMPARE(r.balance, 7.5);
}

void TestCheckOut::previousReadings_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("ls");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QDate>("shown");

    // A monthly lease starts from its newest paid bill of the same tenant, dated 2014-05-09, with
    // water 135 and balance 25. A daily lease starts from the check-in: water 100, balance 0,
    // dated at the lease start.
    QTest::newRow("monthly: the newest bill") << t("月交租") << 135.0 << 25.0 << d("2014-05-09");
    QTest::newRow("daily: the check-in") << t("按天交租") << 100.0 << 0.0 << d("2014-03-10");
}

void TestCheckOut::previousReadings() {
    QFETCH(QString, type);
    Fixture f;
    const Let let = letRoom(f, QStringLiteral("B1#101"), 0, type);
    f.bill(let.room, t("张三"), d("2014-04-09"), 120, 600, 0, true);
    f.bill(let.room, t("张三"), d("2014-05-09"), 135, 640, 25, true);
    // Another tenant's bill of the room does not count.
    f.bill(let.room, t("李四"), d("2014-06-09"), 150, 700, 99, true);

    CheckOut co(f.dm, PickedRoom::load(let.room));
    co.Load();
    QFETCH(double, ls);
    QFETCH(double, balance);
    QFETCH(QDate, shown);
    QVERIFY(co.hasLease());
    QCOMPARE(co.tenantName(), t("张三"));
    QCOMPARE(co.startReadings().ls, ls);
    QCOMPARE(co.balance(), balance);
    QCOMPARE(co.lastReadingDate(), shown);
}

void TestCheckOut::fullCheckOutAfterPaidBill() {
    Fixture f;
    const Let let = letRoom(f);
    // The paid bill gives the previous readings of 120 and 600 and a balance of 5.
    const qint64 paid = f.bill(let.room, t("张三"), d("2014-04-09"), 120, 600, 5, true);
    // An entry bound to the room (kind 14), and one of another room.
    f.exec(
        QStringLiteral("insert into baseinfo (id, flag, expand8, code) values (9001, 14, %1, 'x')")
            .arg(let.room));
    f.exec(QStringLiteral(
        "insert into baseinfo (id, flag, expand8, code) values (9002, 14, 77, 'y')"));

    qint64 tfId = 0;
    // Water 130 − 120 = 10 × 3.5 = 35; electricity 650 − 600 = 50 × 1.2 = 60.
    QCOMPARE(checkOut(f, let.room, {0, 130, 650, 0}, 300, &tfId), CheckOut::Outcome::Done);
    // A successful check-out shows no prompt; on failure, the message lists whatever was shown.
    QVERIFY2(f.prompt.texts.isEmpty(), qPrintable(f.prompt.texts.join(QLatin1Char('\n'))));

    // 500 - 300 rent - 5 balance - 35 water - 60 electricity - 30 - 20 - 10 fees
    expectColumns(f.row(QStringLiteral("tf"), tfId), {{"fw_id", let.room},
                                                      {"fw_code", "B1#101"},
                                                      {"lxr", t("张三")},
                                                      {"lxdh", "13800000000"},
                                                      {"jzlx", t("月交租")},
                                                      {"fwzj", 900.0},
                                                      {"tfdate", "2014-09-30"},
                                                      {"cldate", "2014-09-30"},
                                                      {"yj", 500.0},
                                                      {"yj1", 0.0},
                                                      {"thfz", 300.0},
                                                      {"dsf", 30.0},
                                                      {"swf", 20.0},
                                                      {"field1", 10.0},
                                                      {"field2", 0.0},
                                                      {"upls", 120.0},
                                                      {"upydl", 600.0},
                                                      {"lskd", 130.0},
                                                      {"dbkd", 650.0},
                                                      {"lsyl1", 10.0},
                                                      {"ydl1", 50.0},
                                                      {"lsfy", 35.0},
                                                      {"ydfy", 60.0},
                                                      {"rsfy", 0.0},
                                                      {"mqfy", 0.0},
                                                      {"yskye", 5.0},
                                                      {"tfje", 40.0},
                                                      {"dxze", AmountInWords(40.0)},
                                                      {"kdr", t("管理员")},
                                                      {"clientflag", "6666666666"}});
    // The room becomes free: its `expand10` flag is cleared, `zjyxq` is emptied, its balance goes
    // to 0 and `expand9` records the leaving day.
    expectColumns(
        f.row(QStringLiteral("baseinfo"), let.room),
        {{"expand10", false}, {"zjyxq", QVariant()}, {"yskye", 0.0}, {"expand9", "2014-09-30"}});
    expectColumns(f.row(QStringLiteral("client_into"), let.lease),
                  {{"istrue", false}, {"tfdate", "2014-09-30"}});
    expectColumns(f.row(QStringLiteral("baseinfo"), let.client),
                  {{"istrue", false}, {"js_date", "2014-09-30"}});
    // The settled bill is marked with `istrue` false and `isover` true.
    expectColumns(f.row(QStringLiteral("cb"), paid), {{"istrue", false}, {"isover", true}});
    // Only the kind-14 entry bound to this room is deleted; the one whose `expand8` is 77 must
    // survive.
    QVERIFY(f.row(QStringLiteral("baseinfo"), 9001).isEmpty());
    QVERIFY(!f.row(QStringLiteral("baseinfo"), 9002).isEmpty());

    QSqlQuery q(f.home.connection().database());
    QVERIFY(q.exec(QStringLiteral("select action, tablename, record_id, changes, operator "
                                  "from audit_log")));
    // Exactly one audit row is expected, and the final `!q.next()` rules out a second one.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), t("退房处理"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("tf"));
    QCOMPARE(q.value(2).toLongLong(), tfId);
    QCOMPARE(q.value(4).toString(), t("管理员"));
    bool sawAmount = false;
    for (const Audit::Change& c : Audit::changesFromText(q.value(3).toString()))
        if (c.column == QLatin1String("tfje"))
            sawAmount = c.newValue.toDouble() == 40.0 && c.oldValue.isNull();
    QVERIFY(sawAmount);
    QVERIFY(!q.next());
}

void TestCheckOut::tenantWithAnotherLeaseStaysActive() {
    Fixture f;
    // One tenant in two rooms, checked into 101 first, then 102.
    const Let first = letRoom(f, QStringLiteral("B1#101"));
    const Let second = letRoom(f, QStringLiteral("B1#102"), first.client);

    // Leaving the second room must not end the tenant, who still holds the first lease, nor that
    // lease.
    QCOMPARE(checkOut(f, second.room, {0, 100, 500, 0}, 0), CheckOut::Outcome::Done);
    expectColumns(f.row(QStringLiteral("baseinfo"), first.client),
                  {{"istrue", true}, {"js_date", QVariant()}});
    expectColumns(f.row(QStringLiteral("client_into"), first.lease), {{"istrue", true}});

    // Leaving the last room, the one the client record does not point at any more.
    Clock::setToday(d("2014-10-15"));
    // Only once no active lease is left does the client become inactive, with the leaving day of
    // the new date.
    QCOMPARE(checkOut(f, first.room, {0, 100, 500, 0}, 0), CheckOut::Outcome::Done);
    expectColumns(f.row(QStringLiteral("baseinfo"), first.client),
                  {{"istrue", false}, {"js_date", "2014-10-15"}});
}

void TestCheckOut::earlierLeaseKeepsItsCheckOutDate() {
    Fixture f;
    const Let before = letRoom(f);
    // The first tenant leaves on the pinned 2014-09-30, with readings 110 and 520 that the next
    // lease starts from.
    QCOMPARE(checkOut(f, before.room, {0, 110, 520, 0}, 0), CheckOut::Outcome::Done);
    const qint64 next = Builders::client(f.dm, {.name = "李四", .idNumber = "110101199003070027"});
    const qint64 lease = Builders::lease(
        f.dm,
        {.room = before.room, .client = next, .start = d("2014-10-01"), .ls = 110, .df = 520});
    Clock::setToday(d("2015-01-20"));
    // The second check-out must update only the current lease and its tenant; a later leave date
    // written to earlier rows would fail the checks below.
    QCOMPARE(checkOut(f, before.room, {0, 150, 700, 0}, 0), CheckOut::Outcome::Done);
    expectColumns(f.row(QStringLiteral("client_into"), before.lease), {{"tfdate", "2014-09-30"}});
    expectColumns(f.row(QStringLiteral("client_into"), lease),
                  {{"istrue", false}, {"tfdate", "2015-01-20"}});
    // The first tenant left long ago and keeps the day she left.
    expectColumns(f.row(QStringLiteral("baseinfo"), before.client), {{"js_date", "2014-09-30"}});
    expectColumns(f.row(QStringLiteral("baseinfo"), next),
                  {{"istrue", false}, {"js_date", "2015-01-20"}});
}

void TestCheckOut::unpaidBillStopsAndWritesNothing() {
    Fixture f;
    const Let let = letRoom(f);
    f.bill(let.room, t("张三"), d("2014-04-09"), 120, 600, 0, true);
    // A later bill of the same tenant that is still unpaid must block the check-out.
    f.bill(let.room, t("张三"), d("2014-05-09"), 130, 620, 0, false);
    const auto leaseBefore = f.rows(QStringLiteral("client_into"), QStringLiteral("1=1"));
    const auto baseBefore = f.rows(QStringLiteral("baseinfo"), QStringLiteral("1=1"));
    const auto billsBefore = f.rows(QStringLiteral("cb"), QStringLiteral("1=1"));

    // Confirm refuses before writing, after the steps up to FillRecord have already run.
    QCOMPARE(checkOut(f, let.room, {0, 140, 640, 0}, 100), CheckOut::Outcome::UnpaidBills);
    // Exactly one prompt, the unpaid-bills text, is expected.
    QCOMPARE(f.prompt.texts, QStringList{CheckOut::unpaidBillsText()});
    // Comparing whole tables proves that no row was touched, not just the rows the check-out would
    // normally change.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from audit_log")).toInt(), 0);
    QCOMPARE(f.rows(QStringLiteral("client_into"), QStringLiteral("1=1")), leaseBefore);
    QCOMPARE(f.rows(QStringLiteral("baseinfo"), QStringLiteral("1=1")), baseBefore);
    QCOMPARE(f.rows(QStringLiteral("cb"), QStringLiteral("1=1")), billsBefore);
}

void TestCheckOut::failureAfterLeaseUpdateChangesNothing() {
    Fixture f;
    const Let let = letRoom(f);
    f.bill(let.room, t("张三"), d("2014-04-09"), 120, 600, 0, true);
    const auto leaseBefore = f.rows(QStringLiteral("client_into"), QStringLiteral("1=1"));
    const auto baseBefore = f.rows(QStringLiteral("baseinfo"), QStringLiteral("1=1"));
    const auto billsBefore = f.rows(QStringLiteral("cb"), QStringLiteral("1=1"));
    // The room refuses every change, so the check-out fails right after ending the lease.
    f.exec(QStringLiteral("create trigger refuse_room before update on baseinfo when old.flag=4 "
                          "begin select raise(abort, 'injected'); end"));

    // The lease rows must match the snapshot afterwards, so all of Confirm's writes are undone
    // together, the lease update that already ran included.
    QCOMPARE(checkOut(f, let.room, {0, 130, 650, 0}, 300), CheckOut::Outcome::Failed);
    QCOMPARE(f.prompt.texts, QStringList{CheckOut::failedText()});
    QCOMPARE(f.rows(QStringLiteral("client_into"), QStringLiteral("1=1")), leaseBefore);
    QCOMPARE(f.rows(QStringLiteral("baseinfo"), QStringLiteral("1=1")), baseBefore);
    QCOMPARE(f.rows(QStringLiteral("cb"), QStringLiteral("1=1")), billsBefore);
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 0);
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from audit_log")).toInt(), 0);
}

void TestCheckOut::nextCheckInReadsTheLatestCheckOut() {
    Fixture f;
    const Let let = letRoom(f);
    // The second lease starts from 118 and 560, the readings this check-out leaves.
    QCOMPARE(checkOut(f, let.room, {0, 118, 560, 0}, 0), CheckOut::Outcome::Done);
    const qint64 next = Builders::client(f.dm, {.name = "李四", .idNumber = "110101199003070027"});
    Builders::lease(
        f.dm, {.room = let.room, .client = next, .start = d("2014-10-01"), .ls = 118, .df = 560});
    Clock::setToday(d("2015-02-01"));
    QCOMPARE(checkOut(f, let.room, {0, 131, 602, 0}, 0), CheckOut::Outcome::Done);

    // What the check-in reads for its initial readings.
    Dataset last(&f.dm.connection());
    // Sorted by leave date, newest first, the current row is the 2015-02-01 check-out, the one a
    // new check-in would read.
    last.setSql(QStringLiteral("select * from tf where fw_id=") + QString::number(let.room) +
                QStringLiteral(" order by tfdate desc"));
    QVERIFY(last.open());
    QCOMPARE(last.fieldByName(QStringLiteral("lskd")).asFloat(), 131.0);
    QCOMPARE(last.fieldByName(QStringLiteral("dbkd")).asFloat(), 602.0);
    // `upls` of 118 shows that the second check-out metered from its lease's start reading.
    QCOMPARE(last.fieldByName(QStringLiteral("upls")).asFloat(), 118.0);
}

void TestCheckOut::leavingABox() {
    Fixture f;
    const Let let = letRoom(f);
    CheckOut co(f.dm, PickedRoom::load(let.room));
    co.Load();
    co.ApplyReadings(co.startReadings(), {0, 110, 550, 0});
    auto tf = f.sheet();
    // With no rent typed yet: water 10 × 3.5 = 35 and electricity 50 × 1.2 = 60, so 500 − 35 − 60
    // − 30 − 20 − 10 = 345.
    co.FillRecord(*tf);
    // 500 - 35 - 60 - 30 - 20 - 10
    QCOMPARE(tf->value(QStringLiteral("tfje")).toDouble(), 345.0);

    tf->setValue(QStringLiteral("thfz"), QString());
    // An empty box is accepted and stored as 0.
    QVERIFY(CheckOut::LeaveBox(*tf, QStringLiteral("thfz")));
    QCOMPARE(tf->value(QStringLiteral("thfz")).toDouble(), 0.0);

    tf->setValue(QStringLiteral("thfz"), QStringLiteral("12x"));
    // Text that is not a number is refused with the numeric-input prompt, and the amount is not
    // recomputed.
    QVERIFY(!CheckOut::LeaveBox(*tf, QStringLiteral("thfz")));
    QCOMPARE(f.prompt.texts, QStringList{t("输入不正确,请输入数值型!")});
    QCOMPARE(tf->value(QStringLiteral("tfje")).toDouble(), 345.0);

    tf->setValue(QStringLiteral("thfz"), QStringLiteral("45.5"));
    QVERIFY(CheckOut::LeaveBox(*tf, QStringLiteral("thfz")));
    // 345 − 45.5 = 299.5: leaving the rent box recomputes the amount.
    QCOMPARE(tf->value(QStringLiteral("tfje")).toDouble(), 299.5);

    // The operator's own amount stays.
    tf->setValue(QStringLiteral("tfje"), QStringLiteral("280"));
    // Leaving the amount box itself does not recompute it, so the typed text stays as it is.
    QVERIFY(CheckOut::LeaveBox(*tf, QStringLiteral("tfje")));
    QCOMPARE(tf->value(QStringLiteral("tfje")).toString(), QStringLiteral("280"));

    // A box that is no number refuses the confirmation and writes nothing.
    tf->setValue(QStringLiteral("dsf"), QStringLiteral("abc"));
    // The earlier refusal is already recorded, so the list is cleared to check only Confirm's
    // prompt.
    f.prompt.clear();
    QCOMPARE(co.Confirm(*tf), CheckOut::Outcome::Refused);
    QCOMPARE(f.prompt.texts, QStringList{t("输入不正确,请输入数值型!")});
    // A refused confirmation leaves the lease active.
    expectColumns(f.row(QStringLiteral("client_into"), let.lease), {{"istrue", true}});
}

void TestCheckOut::correctionSavesOnlyTheRecord() {
    Fixture f;
    const Let let = letRoom(f);
    qint64 tfId = 0;
    QCOMPARE(checkOut(f, let.room, {0, 130, 650, 0}, 300, &tfId), CheckOut::Outcome::Done);
    const auto baseBefore = f.rows(QStringLiteral("baseinfo"), QStringLiteral("1=1"));
    const auto leaseBefore = f.rows(QStringLiteral("client_into"), QStringLiteral("1=1"));

    Dataset tf(&f.dm.connection());
    // The search text is a room-code fragment; after one check-out exactly one record matches.
    tf.setSql(CheckOutCorrection::searchSql(QStringLiteral("101")));
    QVERIFY(tf.open());
    QCOMPARE(tf.recordCount(), 1);
    QVERIFY(CheckOutCorrection::Edit(tf));
    tf.setValue(QStringLiteral("thfz"), QStringLiteral("200"));
    // In the correction window, leaving the rent box does not recompute the amount.
    QVERIFY(CheckOutCorrection::LeaveBox(tf, QStringLiteral("thfz")));
    QVERIFY(CheckOutCorrection::Save(f.dm, tf));
    // Nothing is recomputed: the amount handed back is the operator's to type.
    const double tfje = f.row(QStringLiteral("tf"), tfId).value(QStringLiteral("tfje")).toDouble();
    expectColumns(f.row(QStringLiteral("tf"), tfId),
                  {{"thfz", 200.0}, {"tfje", tfje}, {"dxze", AmountInWords(tfje)}});

    QVERIFY(CheckOutCorrection::Edit(tf));
    tf.setValue(QStringLiteral("tfje"), QStringLiteral("140.5"));
    // Saving rewrites `dxze` from the typed amount as well.
    QVERIFY(CheckOutCorrection::Save(f.dm, tf));
    expectColumns(f.row(QStringLiteral("tf"), tfId),
                  {{"tfje", 140.5}, {"dxze", AmountInWords(140.5)}});
    // Corrections touch only the `tf` row; rooms, clients and leases stay as they were.
    QCOMPARE(f.rows(QStringLiteral("baseinfo"), QStringLiteral("1=1")), baseBefore);
    QCOMPARE(f.rows(QStringLiteral("client_into"), QStringLiteral("1=1")), leaseBefore);

    QSqlQuery q(f.home.connection().database());
    QVERIFY(q.exec(QStringLiteral("select changes from audit_log where action='退房信息纠正' "
                                  "order by id")));
    QVERIFY(q.next());
    // Only changed columns are logged: the first correction holds the single thfz change, 300 to
    // 200.
    const QList<Audit::Change> first = Audit::changesFromText(q.value(0).toString());
    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0].column, QStringLiteral("thfz"));
    QCOMPARE(first[0].oldValue.toDouble(), 300.0);
    QCOMPARE(first[0].newValue.toDouble(), 200.0);

    // A box that is no number keeps the stored record as it was.
    QVERIFY(CheckOutCorrection::Edit(tf));
    // "5OO" has letters where the zeros should be, so Save must refuse it and keep the stored 500.
    tf.setValue(QStringLiteral("yj"), QStringLiteral("5OO"));
    f.prompt.clear();
    QVERIFY(!CheckOutCorrection::Save(f.dm, tf));
    QCOMPARE(f.prompt.texts, QStringList{t("输入不正确,请输入数值型!")});
    expectColumns(f.row(QStringLiteral("tf"), tfId), {{"yj", 500.0}});
}

void TestCheckOut::correctionDeletesOnlyTheRecord() {
    Fixture f;
    const Let let = letRoom(f);
    qint64 tfId = 0;
    QCOMPARE(checkOut(f, let.room, {0, 130, 650, 0}, 300, &tfId), CheckOut::Outcome::Done);
    Dataset tf(&f.dm.connection());
    tf.setSql(CheckOutCorrection::allSql());
    QVERIFY(tf.open());

    // The answer false declines the confirmation, so the record stays.
    f.prompt.answers = {false};
    QVERIFY(!CheckOutCorrection::Delete(f.dm, tf));
    QVERIFY(!f.row(QStringLiteral("tf"), tfId).isEmpty());

    f.prompt.answers = {true};
    QVERIFY(CheckOutCorrection::Delete(f.dm, tf));
    QVERIFY(f.row(QStringLiteral("tf"), tfId).isEmpty());
    // Deleting the record does not reopen the room or the lease.
    expectColumns(f.row(QStringLiteral("baseinfo"), let.room), {{"expand10", false}});
    expectColumns(f.row(QStringLiteral("client_into"), let.lease), {{"istrue", false}});
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from audit_log where action='删除退房信息'"))
                 .toInt(),
             1);

    f.prompt.clear();
    // With the dataset now empty, both Delete and Edit refuse, and their prompts come in that
    // order.
    QVERIFY(!CheckOutCorrection::Delete(f.dm, tf));
    QVERIFY(!CheckOutCorrection::Edit(tf));
    QCOMPARE(f.prompt.texts, (QStringList{t("没有可删除的数据!"), t("没有可编辑的数据!")}));
}

void TestCheckOut::correctionSearch_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<QStringList>("codes");
    // The room text matches anywhere in the code, so "101" finds both A1#101 and B1#1012. Rows
    // come newest leave date first.
    QTest::newRow("contains 101, newest first")
        << QStringLiteral("101") << QStringList{"B1#1012", "A1#101"};
    // An empty text lists all four rows by leave date: 2015-03-01, 2015-02-01, 2014-12-01 (NULL
    // code, read as empty text), 2014-05-01.
    QTest::newRow("empty box: every check-out")
        << QString() << QStringList{"A1#102", "B1#1012", "", "A1#101"};
    // A quote in the text still gives a query that opens, and it matches no row.
    QTest::newRow("a quote matches nothing") << QStringLiteral("1'0") << QStringList{};
}

void TestCheckOut::correctionSearch() {
    Fixture f;
    f.exec(
        QStringLiteral("insert into tf (id, fw_code, tfdate) values (1, 'A1#101', '2014-05-01'), "
                       "(2, 'B1#1012', '2015-02-01'), (3, 'A1#102', '2015-03-01'), "
                       "(4, null, '2014-12-01')"));
    QFETCH(QString, room);
    Dataset tf(&f.dm.connection());
    tf.setSql(CheckOutCorrection::searchSql(room));
    QVERIFY(tf.open());
    QStringList listed;
    // Collects `fw_code` row by row in the dataset's own order, so the sort is checked as well as
    // the matches.
    for (int r = 0; r < tf.recordCount(); ++r)
        listed << tf.valueAt(r, tf.fieldIndex(QStringLiteral("fw_code"))).toString();
    QFETCH(QStringList, codes);
    QCOMPARE(listed, codes);
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestCheckOut)
#include "tst_checkout.moc"
