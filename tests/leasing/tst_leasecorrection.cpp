/*
 * Non-GUI tests of the lease correction services: TenantCorrection (new tenant or tenant data),
 * RentPeriodCorrection (period of one bill) and LeaseCorrection (editing or deleting a lease).
 * Each test builds a Fixture with room B1#101 let to one tenant from 2014-03-10, drives a service
 * through its begin, edit and save calls, and reads the tables back as maps. Failure cases add
 * SQLite triggers that abort a write, then check that nothing was half-written and that the
 * service kept its edit state. PromptRecorder collects the messages and supplies the answers to
 * confirmation questions.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/TclassAllClass.h"
#include "leasing/LeaseCorrection.h"
#include "leasing/RentPeriodCorrection.h"
#include "leasing/TenantCorrection.h"
#include "masterdata/Picked.h"
#include "services/Clock.h"
#include "services/IdNumber.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

QString t(const char* text) {
    return QString::fromUtf8(text);
}
// Parses an ISO date literal; a malformed one gives an invalid QDate.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}

// Room B1#101 let to 张三 since 2014-03-10 (monthly, settlement day 9), and room B1#102 with
// a lease that ended: its former tenant 赵六 now lives in B1#101 as a co-tenant.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    qint64 room = 0, tenant = 0, lease = 0;

    Fixture() {
        // Today is fixed because the new client's expand15 date is taken from it.
        Clock::setToday(d("2014-04-01"));
        dm.settings().operatorName = t("王会计");
        dm.settings().comp = t("好租公司");
        Builders::building(dm);
        // The fixture's room rent of 900 is what correctionMovesClientsNotRoom expects to find
        // unchanged.
        room = Builders::room(dm, {.code = t("B1#101"), .rent = 900});
        tenant = Builders::client(dm, {.name = t("张三")});
        lease = Builders::lease(dm, {.room = room, .client = tenant, .start = d("2014-03-10")});
    }
    ~Fixture() { Clock::reset(); }

    // Returns the first row of the query, keyed by column name. A failed query or an empty result
    // gives an empty map, so a missing row shows up as null values in the comparisons.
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
    QVariantMap byId(const char* table, qint64 id) {
        return row(
            QStringLiteral("select * from %1 where id=%2").arg(QLatin1String(table)).arg(id));
    }
    // Runs the SQL through scalar and reads the first value as an int; used for row counts.
    int count(const char* sql) { return scalar(t(sql)).toInt(); }
};

// Rounds to cents before comparing, so a stored 899.9999999 compares equal to 900.0.
double money(const QVariant& v) {
    return qRound64(v.toDouble() * 100) / 100.0;
}

} // namespace

class TestLeaseCorrection : public QObject {
    Q_OBJECT
private slots:
    void changeOfTenant();
    void changeOfTenantNeedsNameAndNumber();
    void changeOfTenantFailureLeavesNothing();
    void tenantData();
    void rentPeriod_data();
    void rentPeriod();
    void rentPeriodEndBeforeStart();
    void correctionMovesClientsNotRoom();
    void historyLeaseLeavesClientsAlone();
    void correctionFailureLeavesNothing();
    void deleteRefusedWithOpenBill();
    void deleteAnsweredNo();
    void deleteFreesRoom();
};

// StartNewTenant opens an inserted client for the room. IdNumberLeft derives expand9 (1990-03-07,
// from digits 7 to 14 of the number) and expand1 from the ID number. The name contains a single
// quote, so the save must survive SQL quoting.
void TestLeaseCorrection::changeOfTenant() {
    Fixture f;
    TenantCorrection tc(f.dm);
    QVERIFY(tc.StartNewTenant(f.room));
    Dataset& c = tc.client();
    const qint64 id = c.fieldByName(t("id")).asLargeInt();
    c.setValue(t("name"), t("O'Neil 李"));
    c.setValue(t("expand2"), t("110101199003070011"));
    tc.IdNumberLeft();
    c.setValue(t("expand4"), t("13900000002"));
    // One save relinks the lease to the new client, copies the name, phone and number onto it,
    // fills the new client's room links, picks that client, and writes one audit row against the
    // lease.
    QVERIFY(tc.SaveNewTenant());
    QVERIFY(f.prompt.texts.isEmpty());

    const QVariantMap lease = f.byId("client_into", f.lease);
    QCOMPARE(lease.value(t("kh_id")).toLongLong(), id);
    QCOMPARE(lease.value(t("zkhname")).toString(), t("O'Neil 李"));
    QCOMPARE(lease.value(t("lxdh")).toString(), t("13900000002"));
    QCOMPARE(lease.value(t("sfzh")).toString(), t("110101199003070011"));
    const QVariantMap client = f.byId("baseinfo", id);
    QCOMPARE(client.value(t("flag")).toInt(), 2);
    QCOMPARE(client.value(t("code")).toString(), QString::number(id));
    QCOMPARE(client.value(t("expand7")).toString(), t("好租公司"));
    QCOMPARE(client.value(t("expand15")).toString(), t("2014-04-01"));
    QCOMPARE(client.value(t("expand8")).toLongLong(), f.room);
    QCOMPARE(client.value(t("zdb")).toString(), t("B1#101"));
    QCOMPARE(client.value(t("js_man")).toString(), t("B1#101"));
    QCOMPARE(client.value(t("expand1")).toString(), t("男"));
    QCOMPARE(client.value(t("expand9")).toString(), t("1990-03-07"));
    QCOMPARE(client.value(t("istrue")).toInt(), 1);
    QCOMPARE(Picked::client().id, id);
    // The old tenant keeps the room link; the room is untouched.
    QCOMPARE(f.byId("baseinfo", f.tenant).value(t("expand8")).toLongLong(), f.room);
    // 2014-04-09 is the end of the first monthly period from 2014-03-10; the tenant change leaves
    // it alone.
    QCOMPARE(f.byId("baseinfo", f.room).value(t("zjyxq")).toString(), t("2014-04-09"));
    const QVariantMap audit = f.row(t("select * from audit_log"));
    QCOMPARE(audit.value(t("action")).toString(), t("更换新的租户"));
    QCOMPARE(audit.value(t("record_id")).toLongLong(), f.lease);
}

void TestLeaseCorrection::changeOfTenantNeedsNameAndNumber() {
    Fixture f;
    TenantCorrection tc(f.dm);
    QVERIFY(tc.StartNewTenant(f.room));
    tc.client().setValue(t("name"), t("李四"));
    // A name without an ID number is refused before any write. The lease keeps its client and no
    // second client (flag=2) is created.
    QVERIFY(!tc.SaveNewTenant());
    QCOMPARE(f.prompt.texts, QStringList{t("身份证号不能为空!")});
    QCOMPARE(f.byId("client_into", f.lease).value(t("kh_id")).toLongLong(), f.tenant);
    QCOMPARE(f.count("select count(*) from baseinfo where flag=2"), 1);

    // A room without a lease has no tenant to change.
    const qint64 empty = Builders::room(f.dm, {.code = t("B1#102")});
    f.prompt.clear();
    // Refused with a prompt because the room has no lease.
    QVERIFY(!tc.StartNewTenant(empty));
    QCOMPARE(f.prompt.texts, QStringList{t("该房号没有入住信息,请核对!")});
}

void TestLeaseCorrection::changeOfTenantFailureLeavesNothing() {
    Fixture f;
    // The trigger aborts only the insert of the new client (flag=2). The save must then leave the
    // lease, the client count and the audit log untouched.
    f.home.exec(t("CREATE TRIGGER boom BEFORE INSERT ON baseinfo WHEN NEW.flag=2 BEGIN "
                  "SELECT RAISE(ABORT, 'injected failure'); END"));
    TenantCorrection tc(f.dm);
    QVERIFY(tc.StartNewTenant(f.room));
    tc.client().setValue(t("name"), t("李四"));
    tc.client().setValue(t("expand2"), t("110101199003070011"));
    QVERIFY(!tc.SaveNewTenant());
    QCOMPARE(f.byId("client_into", f.lease).value(t("zkhname")).toString(), t("张三"));
    QCOMPARE(f.count("select count(*) from baseinfo where flag=2"), 1);
    QCOMPARE(f.count("select count(*) from audit_log"), 0);
    // The client dataset stays in Insert with the typed name, so the operator can correct and save
    // again.
    QCOMPARE(tc.client().state(), Dataset::State::Insert);
    QCOMPARE(tc.client().value(t("name")).toString(), t("李四"));
}

void TestLeaseCorrection::tenantData() {
    Fixture f;
    TenantCorrection tc(f.dm);
    QVERIFY(tc.LoadTenant(t("B1#101")));
    QCOMPARE(tc.client().value(t("name")).toString(), t("张三"));
    tc.client().setValue(t("expand4"), t("13711112222"));
    // Builds a valid 18-character number: 17 digits plus the check character that IdCheckChar
    // computes, with a '0' placeholder in the last place. The birth date 1985-12-31 is read from
    // it.
    const QString number = t("11010119851231002") + IdCheckChar(t("11010119851231002") + u'0');
    tc.client().setValue(t("expand2"), number);
    tc.IdNumberLeft();
    // SaveTenant writes the phone and number to the lease and to the client row, and logs the
    // change.
    QVERIFY(tc.SaveTenant());
    const QVariantMap lease = f.byId("client_into", f.lease);
    QCOMPARE(lease.value(t("lxdh")).toString(), t("13711112222"));
    QCOMPARE(lease.value(t("sfzh")).toString(), number);
    const QVariantMap client = f.byId("baseinfo", f.tenant);
    QCOMPARE(client.value(t("expand4")).toString(), t("13711112222"));
    QCOMPARE(client.value(t("expand9")).toString(), t("1985-12-31"));
    QCOMPARE(client.value(t("expand1")).toString(), t("女"));
    QCOMPARE(f.row(t("select action from audit_log")).value(t("action")).toString(),
             t("修改租户资料"));
}

// thismonth follows the new start date: a period starting on the 1st counts to the previous month
// (2014-05-01 gives 201404, and 2015-01-01 crosses back to 201412), while any later day keeps its
// own month (2014-05-02 gives 201405).
void TestLeaseCorrection::rentPeriod_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("thismonth");
    QTest::newRow("first of the month") << d("2014-05-01") << d("2014-05-31") << 201404;
    QTest::newRow("second of the month") << d("2014-05-02") << d("2014-06-01") << 201405;
    QTest::newRow("january first") << d("2015-01-01") << d("2015-01-31") << 201412;
}

void TestLeaseCorrection::rentPeriod() {
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, thismonth);
    Fixture f;
    f.home.exec(QStringLiteral("insert into cb(id,fw_id,fw_code,thismonth,cb_year,cb_month,"
                               "cb_update,zjyxq,cb_thisdate,isover,istrue,ysje) values "
                               "(7,%1,'B1#101',201404,'2014','04','2014-04-10','2014-05-09',"
                               "'2014-05-09',0,1,900)")
                    .arg(f.room));
    // Loads the bill into cdsCb, the dataset RentPeriodCorrection::Begin works on, so it must be
    // opened first.
    AllClasses().dataType.OpenSql(t("select * from cb where id=7"), *f.dm.cdsCb);
    RentPeriodCorrection rp(f.dm);
    QVERIFY(rp.Begin());
    rp.bill().setValue(t("cb_update"), start);
    rp.bill().setValue(t("zjyxq"), end);
    QVERIFY(rp.Confirm());
    const QVariantMap bill = f.byId("cb", 7);
    QCOMPARE(bill.value(t("thismonth")).toInt(), thismonth);
    // cb_year and cb_month are split from thismonth: 201404 gives "2014" and "04", the month
    // padded to two digits.
    QCOMPARE(bill.value(t("cb_year")).toString(), QString::number(thismonth / 100));
    QCOMPARE(bill.value(t("cb_month")).toString(),
             QStringLiteral("%1").arg(thismonth % 100, 2, 10, QLatin1Char('0')));
    QCOMPARE(bill.value(t("cb_update")).toString(), start.toString(Qt::ISODate));
    QCOMPARE(bill.value(t("zjyxq")).toString(), end.toString(Qt::ISODate));
    // cb_thisdate follows the new end date, while the amount ysje stays 900.
    QCOMPARE(bill.value(t("cb_thisdate")).toString(), end.toString(Qt::ISODate));
    QCOMPARE(money(bill.value(t("ysje"))), 900.0);
    // Only the bill changes: the room and lease keep their paid-until dates.
    QCOMPARE(f.byId("baseinfo", f.room).value(t("zjyxq")).toString(), t("2014-04-09"));
    QCOMPARE(f.byId("client_into", f.lease).value(t("zjyxq_zx")).toString(), t("2014-04-09"));
    QCOMPARE(f.row(t("select action from audit_log")).value(t("action")).toString(),
             t("修改收租时间段"));
}

void TestLeaseCorrection::rentPeriodEndBeforeStart() {
    Fixture f;
    f.home.exec(QStringLiteral("insert into cb(id,fw_id,thismonth,cb_update,zjyxq,isover,istrue) "
                               "values (7,%1,201404,'2014-04-10','2014-05-09',0,1)")
                    .arg(f.room));
    AllClasses().dataType.OpenSql(t("select * from cb where id=7"), *f.dm.cdsCb);
    RentPeriodCorrection rp(f.dm);
    QVERIFY(rp.Begin());
    // The end 2014-04-09 falls before the stored start 2014-04-10, so Confirm refuses. The stored
    // bill is unchanged and the dataset stays in Edit for another try.
    rp.bill().setValue(t("zjyxq"), d("2014-04-09"));
    QVERIFY(!rp.Confirm());
    QCOMPARE(f.prompt.texts, QStringList{t("收租结束日期不能小于收租开始日期！")});
    QCOMPARE(f.byId("cb", 7).value(t("zjyxq")).toString(), t("2014-05-09"));
    QCOMPARE(rp.bill().state(), Dataset::State::Edit);
}

void TestLeaseCorrection::correctionMovesClientsNotRoom() {
    Fixture f;
    const qint64 other = Builders::client(f.dm, {.name = t("李四")});
    LeaseCorrection lc(f.dm);
    lc.Query(t("B1#101"), QString(), QString());
    QCOMPARE(lc.leases().recordCount(), 1);
    QVERIFY(lc.BeginEdit());
    lc.leases().setValue(t("startdate"), d("2014-03-15"));
    lc.leases().setValue(t("fwzj"), 1000);
    // Picking another client moves the lease to that client. Saving detaches the old tenant
    // (expand8 0, js_man empty) and links the new one with the corrected start as its zjyxq and
    // the building name in expand6.
    lc.PickTenant(PickedClient::load(other));
    QVERIFY(lc.Save());
    // The old tenant is detached, the new one linked with the corrected start.
    const QVariantMap was = f.byId("baseinfo", f.tenant);
    QCOMPARE(was.value(t("expand8")).toInt(), 0);
    QCOMPARE(was.value(t("js_man")).toString(), QString());
    const QVariantMap now = f.byId("baseinfo", other);
    QCOMPARE(now.value(t("expand8")).toLongLong(), f.room);
    QCOMPARE(now.value(t("zjyxq")).toString(), t("2014-03-15"));
    QCOMPARE(now.value(t("expand6")).toString(), t("二号楼"));
    const QVariantMap lease = f.byId("client_into", f.lease);
    QCOMPARE(lease.value(t("zkhname")).toString(), t("李四"));
    QCOMPARE(lease.value(t("cs_cb_date")).toString(), t("2014-03-15"));
    QCOMPARE(lease.value(t("fwzj")).toDouble(), 1000.0);
    // The room keeps its rent and paid-until date.
    const QVariantMap room = f.byId("baseinfo", f.room);
    QCOMPARE(room.value(t("zjyxq")).toString(), t("2014-04-09"));
    // expand5 is the room's rent of 900; the lease's fwzj of 1000 does not change it.
    QCOMPARE(room.value(t("expand5")).toDouble(), 900.0);
    const QVariantMap audit = f.row(t("select * from audit_log"));
    QCOMPARE(audit.value(t("action")).toString(), t("入住纠正"));
    // The audit row's changes text names the edited startdate field.
    QVERIFY(audit.value(t("changes")).toString().contains(t("\"startdate\"")));
}

void TestLeaseCorrection::historyLeaseLeavesClientsAlone() {
    Fixture f;
    // An ended lease of the same room, of a former tenant who lives elsewhere now.
    const qint64 former = Builders::client(f.dm, {.name = t("赵六")});
    // The ended lease 90 (istrue 0) belongs to a client whose expand8 is 0. History finds it by
    // the name fragment alone.
    f.home.exec(QStringLiteral("insert into client_into(id,fw_id,fw_code,kh_id,zkhname,startdate,"
                               "enddate,istrue,hj) values (90,%1,'B1#101',%2,'赵六','2012-01-01',"
                               "'2012-12-31',0,0)")
                    .arg(f.room)
                    .arg(former));
    LeaseCorrection lc(f.dm);
    lc.History(QString(), QString(), t("赵"));
    QCOMPARE(lc.leases().recordCount(), 1);
    QVERIFY(lc.BeginEdit());
    lc.leases().setValue(t("memo"), t("补记"));
    QVERIFY(lc.Save());
    QCOMPARE(f.byId("client_into", 90).value(t("memo")).toString(), t("补记"));
    // Saving a history lease changes neither the current tenant's room link nor the former
    // tenant's.
    QCOMPARE(f.byId("baseinfo", f.tenant).value(t("expand8")).toLongLong(), f.room);
    QCOMPARE(f.byId("baseinfo", former).value(t("expand8")).toInt(), 0);

    // Nor can it become current beside the lease that is.
    QVERIFY(lc.BeginEdit());
    // Marking the old lease current is refused because the room already has a current lease, which
    // leaves exactly one.
    lc.leases().setValue(t("istrue"), true);
    QVERIFY(!lc.Save());
    QCOMPARE(f.prompt.texts, QStringList{t("B1#101已经有有效的入住信息,不能再设为有效!")});
    QCOMPARE(f.count("select count(*) from client_into where istrue=1"), 1);
}

void TestLeaseCorrection::correctionFailureLeavesNothing() {
    Fixture f;
    // Every update of client_into aborts, so Save fails at the lease write. The client row, still
    // at start 2014-03-10, and the audit log must show nothing from the attempt.
    f.home.exec(t("CREATE TRIGGER boom BEFORE UPDATE ON client_into BEGIN "
                  "SELECT RAISE(ABORT, 'injected failure'); END"));
    LeaseCorrection lc(f.dm);
    lc.All();
    QVERIFY(lc.BeginEdit());
    lc.leases().setValue(t("startdate"), d("2014-03-15"));
    QVERIFY(!lc.Save());
    QVERIFY(f.prompt.texts.value(0).startsWith(t("入住信息没有保存")));
    const QVariantMap client = f.byId("baseinfo", f.tenant);
    QCOMPARE(client.value(t("expand8")).toLongLong(), f.room);
    QCOMPARE(client.value(t("zjyxq")).toString(), t("2014-03-10"));
    QCOMPARE(f.count("select count(*) from audit_log"), 0);
    // The service stays in edit mode with the typed start date, so the correction is not lost.
    QVERIFY(lc.isEditing());
    QCOMPARE(lc.leases().fieldByName(t("startdate")).asDate(), d("2014-03-15"));
}

void TestLeaseCorrection::deleteRefusedWithOpenBill() {
    Fixture f;
    f.home.exec(
        QStringLiteral("insert into cb(id,fw_id,isover,istrue) values (7,%1,0,1)").arg(f.room));
    LeaseCorrection lc(f.dm);
    lc.All();
    // A yes is queued, yet the only prompt is the refusal, so the open-bill check runs before the
    // confirmation question.
    f.prompt.answers = {true};
    QVERIFY(!lc.Delete());
    QCOMPARE(
        f.prompt.texts,
        QStringList{t("房号有抄表信息,不能删除入住,请先删除抄表或进行收费处理,再删除入住信息!")});
    QCOMPARE(f.count("select count(*) from client_into"), 1);
    // Once paid, the lease may go.
    f.home.exec(t("update cb set isover=1 where id=7"));
    f.prompt.clear();
    f.prompt.answers = {true};
    QVERIFY(lc.Delete());
    QCOMPARE(f.count("select count(*) from client_into"), 0);
}

void TestLeaseCorrection::deleteAnsweredNo() {
    Fixture f;
    const QVariantMap room = f.byId("baseinfo", f.room);
    const QVariantMap client = f.byId("baseinfo", f.tenant);
    LeaseCorrection lc(f.dm);
    lc.All();
    // No answer is queued, so the confirmation is declined. The lease and both baseinfo rows stay
    // exactly as they were.
    QVERIFY(!lc.Delete());
    QCOMPARE(f.prompt.texts, QStringList{t("是否要删除该入住信息")});
    QCOMPARE(f.count("select count(*) from client_into"), 1);
    QCOMPARE(f.byId("baseinfo", f.room), room);
    QCOMPARE(f.byId("baseinfo", f.tenant), client);
}

void TestLeaseCorrection::deleteFreesRoom() {
    Fixture f;
    // Two flag=14 rows: 500 points at this room and 501 at another id. Deleting the lease removes
    // only row 500, leaving one.
    f.home.exec(
        QStringLiteral("insert into baseinfo(id,flag,code,expand8) values (500,14,'B1#101',%1)")
            .arg(f.room));
    f.home.exec(t("insert into baseinfo(id,flag,code,expand8) values (501,14,'B1#102',999)"));
    LeaseCorrection lc(f.dm);
    lc.All();
    f.prompt.answers = {true};
    QVERIFY(lc.Delete());
    QCOMPARE(f.count("select count(*) from client_into"), 0);
    const QVariantMap room = f.byId("baseinfo", f.room);
    QCOMPARE(room.value(t("expand10")).toInt(), 0);
    // The room's paid-until date becomes null and expand10 0, the tenant loses its room link, and
    // the lease list is empty after the delete.
    QVERIFY(room.value(t("zjyxq")).isNull());
    QCOMPARE(f.byId("baseinfo", f.tenant).value(t("expand8")).toInt(), 0);
    QCOMPARE(f.count("select count(*) from baseinfo where flag=14"), 1);
    QCOMPARE(f.row(t("select action from audit_log")).value(t("action")).toString(), t("删除入住"));
    QCOMPARE(lc.leases().recordCount(), 0);
}

QTEST_GUILESS_MAIN(TestLeaseCorrection)
#include "tst_leasecorrection.moc"
