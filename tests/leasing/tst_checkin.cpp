/*
 * Runs the check-in window's logic, CheckIn, against a fresh database to check the new lease's
 * defaults, its amounts for each payment type, and every row that a save writes. A Fixture seeds a
 * building, a room and a tenant, fixes today's date through Clock and records the messages shown
 * to the user through PromptRecorder. A test starts a CheckIn for the room, picks the tenant,
 * changes fields on the lease Dataset, calls the handlers a field runs when left (PaymentTypeLeft,
 * TermsLeft, AmountLeft), then calls Save and reads client_into, baseinfo and audit_log back with
 * plain SQL. Other tests check that refused or failed saves write nothing, that co-tenants get the
 * room, and that the contract and receipt queries read the saved lease.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/TclassAllClass.h"
#include "leasing/CheckIn.h"
#include "masterdata/Picked.h"
#include "services/AmountInWords.h"
#include "services/Clock.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Turns the UTF-8 source literals into QString, so the Chinese field values and messages compare
// correctly.
QString t(const char* text) {
    return QString::fromUtf8(text);
}
// Parses an ISO date such as "2014-03-10"; bad text gives an invalid QDate.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}

// A building B1 ("二号楼") with room B1#101 (rent 900, deposit 500, fees 20 and 10) and a
// tenant, on a fresh database; today is 2014-03-10.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    qint64 room = 0;
    qint64 tenant = 0;

    Fixture() {
        // Fixed so that every default date depends on 2014-03-10 and not on the real day the test
        // runs.
        Clock::setToday(d("2014-03-10"));
        dm.settings().operatorName = t("王会计");
        dm.settings().ismoney = false;
        // Settings are changed on the in-memory settings only, before any CheckIn is built, so
        // each CheckIn made later sees these values.
        dm.settings().mrjz = -1;
        Builders::building(dm);
        room = Builders::room(
            dm, {.code = t("B1#101"), .rent = 900, .deposit = 500, .fee1 = 20, .fee2 = 10});
        tenant = Builders::client(
            dm,
            {.name = t("张三"), .phone = t("13800000001"), .idNumber = t("110101199003070011")});
    }
    // Clears the fixed date so it does not reach tests that run after this one.
    ~Fixture() { Clock::reset(); }

    // Gives the first row of the query as a map from column name to value, or an empty map when
    // the query fails or finds no row, so a missing row shows up as empty values.
    QVariantMap row(const QString& sql) {
        QSqlQuery q(home.connection().database());
        if (!q.exec(sql) || !q.next())
            return {};
        QVariantMap out;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            out.insert(rec.fieldName(i), q.value(i));
        return out;
    }
    QVariantMap roomRow() {
        return row(QStringLiteral("select * from baseinfo where id=%1").arg(room));
    }
    QVariantMap clientRow(qint64 id) {
        return row(QStringLiteral("select * from baseinfo where id=%1").arg(id));
    }
    // Takes the first column of the first row, for count(*) queries.
    int count(const QString& sql) { return scalar(sql).toInt(); }

    // The window's steps: open for the room, type, pick the tenant.
    void open(CheckIn& ci) {
        // QVERIFY inside this helper only leaves the helper; the calling test keeps running after
        // a failed start.
        QVERIFY(ci.start(PickedRoom::load(room)));
        ci.PickTenant(PickedClient::load(tenant));
    }
};

double money(const QVariant& v) {
    // Rounds to cents so stored doubles compare exactly, for example 145.16129 becomes 14516 cents
    // and then 145.16.
    return qRound64(v.toDouble() * 100) / 100.0;
}

} // namespace

class TestCheckIn : public QObject {
    Q_OBJECT
private slots:
    void newLeaseDefaults();
    void checkInOfEachType_data();
    void checkInOfEachType();
    void occupiedRoomIsRefused();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void readingsOfNewestCheckOut();
    void coTenantsGetTheRoom();
    void paymentTypeMovesOnlyCurrentPaidUntil();
    void printsReadTheSavedLease();
};

void TestCheckIn::newLeaseDefaults() {
    Fixture f;
    CheckIn ci(f.dm);
    QVERIFY(ci.start(PickedRoom::load(f.room)));
    Dataset& l = ci.lease();
    // start() only prepares a lease in Insert state; the last check shows that nothing reaches
    // client_into before Save.
    QCOMPARE(l.state(), Dataset::State::Insert);
    QCOMPARE(l.fieldByName(t("startdate")).asDate(), d("2014-03-10"));
    // One year from 2014-03-10, less a day.
    QCOMPARE(l.fieldByName(t("enddate")).asDate(), d("2015-03-09"));
    QCOMPARE(l.fieldByName(t("jfdate")).asInteger(), 9);
    QCOMPARE(l.fieldByName(t("jzlx")).asString(), t("月交租"));
    QCOMPARE(l.fieldByName(t("fw_code")).asString(), t("B1#101"));
    QCOMPARE(l.fieldByName(t("sbyj")).asFloat(), 500.0);
    QCOMPARE(l.fieldByName(t("fwzj")).asFloat(), 900.0);
    QCOMPARE(l.fieldByName(t("yjfy")).asFloat(), 900.0);
    // 1430 is the 500 deposit plus the 900 rent plus the fees 20 and 10.
    QCOMPARE(l.fieldByName(t("hj")).asFloat(), 1430.0);
    QCOMPARE(l.fieldByName(t("zjyxq_zx")).asDate(), d("2014-04-09"));
    QCOMPARE(l.fieldByName(t("kdrq")).asDate(), d("2014-03-10"));
    // Nothing is written before 确定.
    QCOMPARE(f.count(t("select count(*) from client_into")), 0);
}

void TestCheckIn::checkInOfEachType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("start");
    // An invalid QDate leaves the end date that the lease computes, which the test body checks as
    // start plus one year less a day.
    QTest::addColumn<QDate>("end"); // null: the default a year less a day
    QTest::addColumn<int>("jfdate");
    QTest::addColumn<double>("rent");
    QTest::addColumn<double>("yjfy");
    QTest::addColumn<double>("rzds");
    QTest::addColumn<double>("rzqt");
    QTest::addColumn<int>("rzfzts");
    QTest::addColumn<double>("hj");
    QTest::addColumn<QDate>("paidUntil");

    QTest::newRow("monthly") << t("月交租") << d("2014-03-10") << QDate() << 9 << 900.0 << 900.0
                             << 20.0 << 10.0 << 31 << 1430.0 << d("2014-04-09");
    // Starting on 03-05 with day 9 covers 5 days, 03-05 to 03-09, each charged at 5/31 of a month:
    // 900*5/31 = 145.16, 20*5/31 = 3.23, 10*5/31 = 1.61, and with the 500 deposit the total is
    // 650.0.
    QTest::newRow("monthly part month") << t("月交租") << d("2014-03-05") << QDate() << 9 << 900.0
                                        << 145.16 << 3.23 << 1.61 << 5 << 650.0 << d("2014-03-09");
    // One full month plus the same five-day part: 900+145.16 = 1045.16, 20+3.23 = 23.23, 10+1.61 =
    // 11.61, total 1580.0.
    QTest::newRow("two months") << t("双月交租") << d("2014-03-05") << QDate() << 9 << 900.0
                                << 1045.16 << 23.23 << 11.61 << 5 << 1580.0 << d("2014-04-09");
    // 21 days from 03-20 to 04-09 at 21/31 of a month, plus two full months: 1800+609.68 =
    // 2409.68, 40+13.55 = 53.55, 20+6.77 = 26.77, total 2990.0, paid until 06-09.
    QTest::newRow("quarterly") << t("季度交租") << d("2014-03-20") << QDate() << 9 << 900.0
                               << 2409.68 << 53.55 << 26.77 << 21 << 2990.0 << d("2014-06-09");
    QTest::newRow("half year month end")
        << t("半年交租") << d("2014-03-31") << QDate() << 0 << 900.0 << 5400.0 << 120.0 << 60.0
        << 31 << 6080.0 << d("2014-09-30");
    QTest::newRow("yearly") << t("年交租") << d("2014-03-10") << QDate() << 9 << 900.0 << 10800.0
                            << 240.0 << 120.0 << 31 << 11660.0 << d("2015-03-09");
    // 10 days from 03-10 to 03-20 at 50 a day give 500; the fees stay at 20 and 10, total 1030.0.
    QTest::newRow("daily") << t("按天交租") << d("2014-03-10") << d("2014-03-20") << 0 << 50.0
                           << 500.0 << 20.0 << 10.0 << 10 << 1030.0 << d("2014-03-20");
}

void TestCheckIn::checkInOfEachType() {
    QFETCH(QString, type);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, jfdate);
    QFETCH(double, rent);
    QFETCH(double, yjfy);
    QFETCH(double, rzds);
    QFETCH(double, rzqt);
    QFETCH(int, rzfzts);
    QFETCH(double, hj);
    QFETCH(QDate, paidUntil);

    Fixture f;
    // Today is moved to the row's start, after the Fixture constructor has already set 2014-03-10,
    // so the new lease starts on that day.
    Clock::setToday(start);
    CheckIn ci(f.dm);
    f.open(ci);
    Dataset& l = ci.lease();
    l.setValue(t("jzlx"), type);
    // The handlers run in the same order as on the form: type first, then the end date, day and
    // rent, then TermsLeft to work out the amounts again.
    ci.PaymentTypeLeft();
    if (end.isValid())
        l.setValue(t("enddate"), end);
    l.setValue(t("jfdate"), jfdate);
    l.setValue(t("fwzj"), rent);
    ci.TermsLeft();
    // A quote in the memo checks that the text is stored as typed.
    l.setValue(t("memo"), t("O'Brien 介绍"));
    QVERIFY(ci.Save());
    // A save without problems shows no message; any text recorded is printed if this fails.
    QVERIFY2(f.prompt.texts.isEmpty(), qPrintable(f.prompt.texts.join(u'\n')));
    const qint64 id = ci.savedLeaseId();
    QVERIFY(id > 0);

    const QVariantMap lease =
        f.row(QStringLiteral("select * from client_into where id=%1").arg(id));
    QCOMPARE(lease.value(t("fw_id")).toLongLong(), f.room);
    QCOMPARE(lease.value(t("fw_code")).toString(), t("B1#101"));
    QCOMPARE(lease.value(t("kh_id")).toLongLong(), f.tenant);
    QCOMPARE(lease.value(t("zkhname")).toString(), t("张三"));
    QCOMPARE(lease.value(t("lxdh")).toString(), t("13800000001"));
    QCOMPARE(lease.value(t("sfzh")).toString(), t("110101199003070011"));
    QCOMPARE(lease.value(t("jzlx")).toString(), type);
    // jzlx_old keeps 月交租 whichever type is chosen.
    QCOMPARE(lease.value(t("jzlx_old")).toString(), t("月交租"));
    QCOMPARE(lease.value(t("jfdate")).toInt(), jfdate);
    QCOMPARE(lease.value(t("startdate")).toString(), start.toString(Qt::ISODate));
    QCOMPARE(lease.value(t("enddate")).toString(),
             (end.isValid() ? end : start.addYears(1).addDays(-1)).toString(Qt::ISODate));
    QCOMPARE(lease.value(t("cs_cb_date")).toString(), start.toString(Qt::ISODate));
    QCOMPARE(lease.value(t("kdrq")).toString(), start.toString(Qt::ISODate));
    QCOMPARE(money(lease.value(t("fwzj"))), rent);
    QCOMPARE(money(lease.value(t("sbyj"))), 500.0);
    QCOMPARE(money(lease.value(t("yjfy"))), yjfy);
    QCOMPARE(money(lease.value(t("rzds"))), rzds);
    QCOMPARE(money(lease.value(t("rzqt"))), rzqt);
    QCOMPARE(lease.value(t("rzfzts")).toInt(), rzfzts);
    QCOMPARE(money(lease.value(t("hj"))), hj);
    QCOMPARE(money(lease.value(t("ysje"))), hj);
    // dxze holds the total written out by AmountInWords.
    QCOMPARE(lease.value(t("dxze")).toString(), AmountInWords(hj));
    QCOMPARE(lease.value(t("zjyxq")).toString(), paidUntil.toString(Qt::ISODate));
    QCOMPARE(lease.value(t("zjyxq_zx")).toString(), paidUntil.toString(Qt::ISODate));
    QCOMPARE(lease.value(t("kdr")).toString(), t("王会计"));
    QCOMPARE(lease.value(t("oprname")).toString(), t("王会计"));
    // Every saved lease gets this fixed clientflag text.
    QCOMPARE(lease.value(t("clientflag")).toString(), t("6666666666"));
    QCOMPARE(lease.value(t("memo")).toString(), t("O'Brien 介绍"));
    QCOMPARE(lease.value(t("istrue")).toInt(), 1);
    QCOMPARE(lease.value(t("jznum")).toInt(), 1);
    QCOMPARE(lease.value(t("yjfz")).toInt(), 1);
    QCOMPARE(lease.value(t("zpq")).toInt(), 0);
    QCOMPARE(money(lease.value(t("yskye"))), 0.0);
    QCOMPARE(money(lease.value(t("ls"))), 0.0);

    const QVariantMap room = f.roomRow();
    // Saving marks the room with expand10 = 1, copies the rent into expand5 and its paid-until
    // date into zjyxq, and sets yskye to 0.
    QCOMPARE(room.value(t("expand10")).toInt(), 1);
    QCOMPARE(room.value(t("expand5")).toDouble(), rent);
    QCOMPARE(room.value(t("zjyxq")).toString(), paidUntil.toString(Qt::ISODate));
    QCOMPARE(room.value(t("yskye")).toDouble(), 0.0);

    const QVariantMap client = f.clientRow(f.tenant);
    // The tenant's row gets the room id in expand8, the start date in zjyxq, the room code in
    // js_man and zdb, and the building name in expand6.
    QCOMPARE(client.value(t("expand8")).toLongLong(), f.room);
    QCOMPARE(client.value(t("zjyxq")).toString(), start.toString(Qt::ISODate));
    QCOMPARE(client.value(t("js_man")).toString(), t("B1#101"));
    QCOMPARE(client.value(t("zdb")).toString(), t("B1#101"));
    QCOMPARE(client.value(t("expand6")).toString(), t("二号楼"));

    // Exactly one audit row is expected, naming the action, the table, the new lease id and the
    // operator.
    const QVariantMap audit = f.row(t("select * from audit_log"));
    QCOMPARE(audit.value(t("action")).toString(), t("入住登记"));
    QCOMPARE(audit.value(t("tablename")).toString(), t("client_into"));
    QCOMPARE(audit.value(t("record_id")).toLongLong(), id);
    QCOMPARE(audit.value(t("operator")).toString(), t("王会计"));
}

void TestCheckIn::occupiedRoomIsRefused() {
    Fixture f;
    CheckIn first(f.dm);
    f.open(first);
    // A second window opened for the same room before the first saved.
    const qint64 other = Builders::client(f.dm, {.name = t("李四")});
    // The second CheckIn is built before the first saves but started after, and its Save must
    // still find the room let and refuse.
    CheckIn second(f.dm);
    QVERIFY(first.Save());
    QVERIFY(second.start(PickedRoom::load(f.room)));
    second.PickTenant(PickedClient::load(other));
    QVERIFY(!second.Save());
    QCOMPARE(f.prompt.texts, QStringList{t("B1#101已出租,请核对!")});
    QCOMPARE(f.count(t("select count(*) from client_into")), 1);
    // The refused tenant's row is left alone, with expand8 still 0.
    QCOMPARE(f.clientRow(other).value(t("expand8")).toInt(), 0);
    // The refused lease is still there to be corrected or dropped.
    QCOMPARE(second.lease().state(), Dataset::State::Insert);
    QCOMPARE(second.lease().value(t("zkhname")).toString(), t("李四"));
}

void TestCheckIn::refusalsWriteNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no tenant") << t("zkhname") << QVariant(QString()) << t("客户名称不能为空!");
    QTest::newRow("no type") << t("jzlx") << QVariant(QString()) << t("收费类型不能为空!");
    QTest::newRow("no day") << t("jfdate") << QVariant() << t("收费时间不能为空!");
    QTest::newRow("end before start")
        << t("enddate") << QVariant(d("2014-03-09")) << t("开始日期不能大于结束日期");
    QTest::newRow("rent no number")
        << t("fwzj") << QVariant(t("九百")) << t("输入不正确,请输入数值型!");
    // Exponent forms such as 1e3 are refused even though they would parse as numbers.
    QTest::newRow("deposit with an exponent")
        << t("sbyj") << QVariant(t("1e3")) << t("输入不正确,请输入数值型!");
    // 1000000000 is refused as too large, with the same message as text that is not a number.
    QTest::newRow("fee of a milliard")
        << t("rzqt") << QVariant(t("1000000000")) << t("输入不正确,请输入数值型!");
    QTest::newRow("reading no number")
        << t("df") << QVariant(t("1e")) << t("输入不正确,请输入数值型!");
    QTest::newRow("unknown type") << t("jzlx") << QVariant(t("四月交租"))
                                  << t("收费类型不正确,请从列表中选择!");
}

void TestCheckIn::refusalsWriteNothing() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    Fixture f;
    CheckIn ci(f.dm);
    f.open(ci);
    // Each row spoils one field after the lease is otherwise valid, so the single expected message
    // comes from that field alone.
    ci.lease().setValue(field, value);
    QVERIFY(!ci.Save());
    QCOMPARE(f.prompt.texts, QStringList{message});
    QCOMPARE(f.count(t("select count(*) from client_into")), 0);
    // Beyond the missing lease row, neither the room's expand10 nor the tenant's expand8 changes
    // and no audit row is added.
    QCOMPARE(f.roomRow().value(t("expand10")).toInt(), 0);
    QCOMPARE(f.clientRow(f.tenant).value(t("expand8")).toInt(), 0);
    QCOMPARE(f.count(t("select count(*) from audit_log")), 0);
}

void TestCheckIn::failureLeavesNothing_data() {
    QTest::addColumn<QString>("trigger");
    // Each row makes one write of the save fail through a trigger that raises ABORT: the room row,
    // the tenant row, just after the lease insert, or the audit insert.
    QTest::newRow("room update") << t("BEFORE UPDATE ON baseinfo WHEN NEW.flag=4");
    QTest::newRow("tenant update") << t("BEFORE UPDATE ON baseinfo WHEN NEW.flag=2");
    QTest::newRow("after the lease insert") << t("AFTER INSERT ON client_into");
    QTest::newRow("audit row") << t("BEFORE INSERT ON audit_log");
}

void TestCheckIn::failureLeavesNothing() {
    QFETCH(QString, trigger);
    Fixture f;
    const QVariantMap roomBefore = f.roomRow();
    const QVariantMap clientBefore = f.clientRow(f.tenant);
    // The trigger is made after the Fixture has written its seed rows, so only writes made by Save
    // hit it.
    f.home.exec(t("CREATE TRIGGER boom ") + trigger +
                t(" BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    CheckIn ci(f.dm);
    f.open(ci);
    // The id is read before the failed save so the later successful save can be shown to reuse it.
    const qint64 id = ci.lease().fieldByName(t("id")).asLargeInt();
    QVERIFY(!ci.Save());
    QCOMPARE(f.prompt.texts.size(), 1);
    QVERIFY(f.prompt.texts.first().startsWith(t("入住登记没有保存")));
    QCOMPARE(f.count(t("select count(*) from client_into")), 0);
    // The room and tenant rows must equal the copies taken before the trigger, column for column,
    // so the failed save left no partial change.
    QCOMPARE(f.roomRow(), roomBefore);
    QCOMPARE(f.clientRow(f.tenant), clientBefore);
    QCOMPARE(f.count(t("select count(*) from audit_log")), 0);

    // What was typed is kept; once the cause is gone the same lease saves.
    QCOMPARE(ci.lease().state(), Dataset::State::Insert);
    QCOMPARE(ci.lease().value(t("zkhname")).toString(), t("张三"));
    f.home.exec(t("DROP TRIGGER boom"));
    QVERIFY(ci.Save());
    // The second Save gives the lease the same id as the first attempt.
    QCOMPARE(ci.savedLeaseId(), id);
    QCOMPARE(f.roomRow().value(t("expand10")).toInt(), 1);
}

void TestCheckIn::readingsOfNewestCheckOut() {
    Fixture f;
    // The later check-out has the smaller id: the date decides, not the order of entry.
    f.home.exec(QStringLiteral("insert into tf(id,fw_id,tfdate,lskd,dbkd,rskd,mqkd) values "
                               "(50,%1,'2014-02-28',310,1250,40,77)")
                    .arg(f.room));
    f.home.exec(QStringLiteral("insert into tf(id,fw_id,tfdate,lskd,dbkd,rskd,mqkd) values "
                               "(60,%1,'2013-06-30',120,800,10,30)")
                    .arg(f.room));
    CheckIn ci(f.dm);
    f.open(ci);
    QVERIFY(ci.Save());
    const QVariantMap lease =
        f.row(QStringLiteral("select * from client_into where id=%1").arg(ci.savedLeaseId()));
    // All four readings come from the tf row with id 50, dated 2014-02-28.
    QCOMPARE(lease.value(t("ls")).toDouble(), 310.0);
    QCOMPARE(lease.value(t("df")).toDouble(), 1250.0);
    QCOMPARE(lease.value(t("rs")).toDouble(), 40.0);
    QCOMPARE(lease.value(t("mq")).toDouble(), 77.0);
}

void TestCheckIn::coTenantsGetTheRoom() {
    Fixture f;
    const qint64 c1 = Builders::client(f.dm, {.name = t("李四")});
    const qint64 c2 = Builders::client(f.dm, {.name = t("王五")});
    const qint64 bystander = Builders::client(f.dm, {.name = t("赵六")});
    CheckIn ci(f.dm);
    f.open(ci);
    ci.lease().setValue(t("jznum"), 3);
    // With jznum 3, co-tenant slot 2 is enabled and slot 3 is not.
    QVERIFY(CheckIn::CoTenantEnabled(2, 3));
    QVERIFY(!CheckIn::CoTenantEnabled(3, 3));
    ci.PickCoTenant(1, PickedClient::load(c1));
    ci.PickCoTenant(2, PickedClient::load(c2));
    QVERIFY(ci.Save());
    for (qint64 c : {c1, c2}) {
        const QVariantMap client = f.clientRow(c);
        QCOMPARE(client.value(t("expand8")).toLongLong(), f.room);
        QCOMPARE(client.value(t("zdb")).toString(), t("B1#101"));
        QCOMPARE(client.value(t("zjyxq")).toString(), t("2014-03-10"));
    }
    // A client who was not picked keeps expand8 at 0.
    QCOMPARE(f.clientRow(bystander).value(t("expand8")).toInt(), 0);
    const QVariantMap lease =
        f.row(QStringLiteral("select * from client_into where id=%1").arg(ci.savedLeaseId()));
    // Slots 1 and 2 land in kh_id1 and kh_id2.
    QCOMPARE(lease.value(t("kh_id1")).toLongLong(), c1);
    QCOMPARE(lease.value(t("kh_id2")).toLongLong(), c2);
    QCOMPARE(lease.value(t("jznum")).toInt(), 3);
}

void TestCheckIn::paymentTypeMovesOnlyCurrentPaidUntil() {
    Fixture f;
    CheckIn ci(f.dm);
    f.open(ci);
    Dataset& l = ci.lease();
    l.setValue(t("jzlx"), t("季度交租"));
    // Moving from monthly to quarterly returns false here, while the daily cases below return
    // true.
    QVERIFY(!ci.PaymentTypeLeft());
    // After the type change only zjyxq_zx moves to 06-09 and yjfy becomes 3*900 = 2700; zjyxq
    // stays at 04-09 until TermsLeft moves it.
    QCOMPARE(l.fieldByName(t("zjyxq")).asDate(), d("2014-04-09"));
    QCOMPARE(l.fieldByName(t("zjyxq_zx")).asDate(), d("2014-06-09"));
    QCOMPARE(l.fieldByName(t("yjfy")).asFloat(), 2700.0);
    ci.TermsLeft();
    QCOMPARE(l.fieldByName(t("zjyxq")).asDate(), d("2014-06-09"));
    // A single amount typed by hand changes only the total.
    l.setValue(t("yjfy"), t("2000"));
    QVERIFY(ci.AmountLeft(t("yjfy")));
    // Only hj changes: 500 deposit + 2000 typed + fees 60 and 30, which are three months of 20 and
    // 10.
    QCOMPARE(l.fieldByName(t("hj")).asFloat(), 500.0 + 2000 + 60 + 30);
    l.setValue(t("rzds"), QString());
    QVERIFY(ci.AmountLeft(t("rzds")));
    // An empty amount counts as 0 and is taken out of the total.
    QCOMPARE(l.fieldByName(t("rzds")).asFloat(), 0.0);
    QCOMPARE(l.fieldByName(t("hj")).asFloat(), 500.0 + 2000 + 30);
    l.setValue(t("sbyj"), t("abc"));
    // Text that is not a number fails AmountLeft and shows one message, leaving hj as it was.
    QVERIFY(!ci.AmountLeft(t("sbyj")));
    QCOMPARE(f.prompt.texts, QStringList{t("输入不正确,请输入数值型!")});
    // Daily rent: no settlement day and the lease ends the day it starts.
    l.setValue(t("sbyj"), 500);
    l.setValue(t("jzlx"), t("按天交租"));
    QVERIFY(ci.PaymentTypeLeft());
    QCOMPARE(l.fieldByName(t("jfdate")).asInteger(), 0);
    QCOMPARE(l.fieldByName(t("enddate")).asDate(), d("2014-03-10"));
    QCOMPARE(l.fieldByName(t("zjyxq_zx")).asDate(), d("2014-03-10"));
    // The end date and the daily rent typed next; passing through the type box again keeps them.
    l.setValue(t("enddate"), d("2014-03-14"));
    l.setValue(t("fwzj"), 80);
    ci.TermsLeft();
    // Four days from 03-10 to 03-14 at 80 a day give 320.
    QCOMPARE(l.fieldByName(t("yjfy")).asFloat(), 320.0);
    // Leaving the type box again while it is still daily keeps the end date and amount already
    // typed.
    QVERIFY(ci.PaymentTypeLeft());
    QCOMPARE(l.fieldByName(t("enddate")).asDate(), d("2014-03-14"));
    QCOMPARE(l.fieldByName(t("zjyxq_zx")).asDate(), d("2014-03-14"));
    QCOMPARE(l.fieldByName(t("yjfy")).asFloat(), 320.0);
    // Back to monthly and to daily again: the terms start again.
    l.setValue(t("jzlx"), t("月交租"));
    QVERIFY(!ci.PaymentTypeLeft());
    l.setValue(t("jzlx"), t("按天交租"));
    QVERIFY(ci.PaymentTypeLeft());
    // Leaving daily and coming back puts the end date back to the start date, 03-10.
    QCOMPARE(l.fieldByName(t("enddate")).asDate(), d("2014-03-10"));
}

void TestCheckIn::printsReadTheSavedLease() {
    Fixture f;
    Dataset print(&f.dm.connection());
    // Before any save the contract query for the room finds no row.
    AllClasses().dataType.OpenSql(CheckIn::ContractSql(f.room), print);
    QVERIFY(print.isEmpty());
    CheckIn ci(f.dm);
    f.open(ci);
    QVERIFY(ci.Save());
    AllClasses().dataType.OpenSql(CheckIn::ContractSql(f.room), print);
    QCOMPARE(print.recordCount(), 1);
    QCOMPARE(print.value(t("name")).toString(), t("张三"));
    QCOMPARE(print.value(t("expand2")).toString(), t("110101199003070011"));
    QCOMPARE(print.value(t("startdate")).toString(), t("2014-03-10"));
    AllClasses().dataType.OpenSql(CheckIn::ReceiptSql(f.room), print);
    QCOMPARE(print.recordCount(), 1);
    QCOMPARE(print.value(t("fh")).toString(), t("B1#101"));
    // 930 is the saved 1430 total less the 500 deposit, that is 900 rent + 20 + 10.
    QCOMPARE(print.fieldByName(t("dxze1")).asFloat(), 930.0);
    QCOMPARE(print.fieldByName(t("dsf")).asFloat(), 20.0);
}

QTEST_GUILESS_MAIN(TestCheckIn)
#include "tst_checkin.moc"
