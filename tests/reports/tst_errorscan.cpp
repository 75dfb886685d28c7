/*
 * Tests ErrorScan, the office consistency scan: it repairs occupancy flags and settlement days,
 * marks rooms whose paid-until date disagrees with the tenant's latest paid bill, flags leases
 * with an unknown payment type, and lists rooms of unknown buildings and unpaid bills older than
 * the room's validity month. Office builds a small consistent office on 2024-04-20; each test
 * breaks one thing, runs the scan, and checks the counts in Findings and the rows of the matching
 * listing statement. The correction functions are checked for refusals, prompts and audit rows.
 * Reference replays the scan one room at a time, and sameAsRoomByRoom requires the whole-office
 * scan to leave the same state on a generated office.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "OfficeGenerator.h"
#include "PromptRecorder.h"

#include "billing/MeterReading.h"
#include "billing/Payment.h"
#include "data/AccessSql.h"
#include "data/Transaction.h"
#include "reports/ErrorScan.h"
#include "services/Clock.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

QString t(const char* text) {
    return QString::fromUtf8(text);
}

// Rows of an Access-dialect statement, each as its columns joined by " ".
QStringList rows(Connection& c, const QString& accessSql, const QStringList& columns) {
    QSqlQuery q(c.database());
    QString error;
    // A failing statement comes back as a one-element list holding the error, so it shows up as a
    // QCOMPARE mismatch rather than as an empty result.
    if (!AccessSql::exec(q, accessSql, &error))
        return {error};
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (const QString& col : columns)
            values << q.value(q.record().indexOf(col)).toString();
        out << values.join(u' ');
    }
    return out;
}

// A clean office of building B1: room B1#101 let monthly to 张三 from 2024-03-10 (paid until
// 2024-04-09, settlement day 9) with that period's bill paid, and the empty room B1#102.
struct Office : ConnectedHome {
    PromptRecorder prompt;
    qint64 room = 0, lease = 0, empty = 0, client = 0;

    Office() {
        // Today lies after the paid-until date 2024-04-09; Clock::reset in the destructor keeps
        // this date from reaching the next test.
        Clock::setToday(QDate(2024, 4, 20));
        dm.settings().operatorName = t("管理员");
        Builders::building(dm, {.number = "B1", .address = "二号楼"});
        room = Builders::room(dm, {.code = "B1#101"});
        empty = Builders::room(dm, {.code = "B1#102"});
        client = Builders::client(dm, {.name = "张三"});
        lease = Builders::lease(dm, {.room = room,
                                     .client = client,
                                     .type = "月交租",
                                     .settlementDay = 9,
                                     .start = QDate(2024, 3, 10)});
        // The paid bill whose period end, 2024-04-09, is the tenant's latest paid date, so the
        // clean office has nothing to report.
        bill(202403, "2024-04-09", true);
    }
    ~Office() { Clock::reset(); }

    // A bill of B1#101 (or `code`) for `lxr`, billed in `month`, for the period ending `end`.
    qint64 bill(int month, const char* end, bool paid, const char* lxr = "张三",
                const char* code = "B1#101", double rent = 900) {
        // The id comes from dm.NextId and is returned, so tests can address the row afterwards.
        const qint64 id = dm.NextId(QStringLiteral("cb"));
        // fw_id is looked up from the room code, ysje and fwzj both take the rent, isover carries
        // the paid flag, and ssje is the rent only when paid.
        exec(QStringLiteral("insert into cb (id,fw_id,fw_code,lxr,thismonth,zjyxq,isover,istrue,"
                            "fwzj,ysje,ssje,jzlx,bm_id) values (%1,(select id from baseinfo where "
                            "flag=4 and code='%2'),'%2','%3',%4,'%5',%6,1,%7,%7,%8,'月交租',1)")
                 .arg(id)
                 .arg(t(code), t(lxr))
                 .arg(month)
                 .arg(t(end))
                 .arg(paid ? 1 : 0)
                 .arg(rent)
                 .arg(paid ? rent : 0));
        return id;
    }
    // Findings carries a count per kind (paidUntil, building, paymentType, staleBills) and their
    // total.
    ErrorScan::Findings scan() { return ErrorScan::run(dm.connection()); }
    QStringList grid(const QString& sql, const QStringList& columns) {
        return rows(dm.connection(), sql, columns);
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }
};

// The scan as the office has always run it, one room and one lease at a time, in the Access
// dialect: the reference the statements over the whole office must agree with.
class Reference {
public:
    // Holds the connection by reference, so the connection must outlive the Reference.
    explicit Reference(Connection& c) : m_c(c) {}

    void run() {
        // expand10 is the occupancy flag: first cleared for rooms without an active lease, then
        // set for rooms with one, so a wrong flag is corrected in either direction.
        exec("update baseinfo set expand10=false where flag=4 and code not in (select fw_code "
             "from client_into where istrue=true)");
        exec("update baseinfo set expand10=true where flag=4 and code in (select fw_code from "
             "client_into where istrue=true)");
        // Settlement days up to 28 follow the day of the room's paid-until date, e.g. 2024-03-10
        // gives 10; only leases whose day differs are updated.
        for (const QVariantMap& r :
             open("select a.id,a.code,a.zjyxq from baseinfo a,client_into b where "
                  "a.code=b.fw_code and a.flag=4 and b.istrue=true and day(a.zjyxq)<>b.jfdate "
                  "and day(a.zjyxq)<=28"))
            exec(QStringLiteral("update client_into set jfdate=%1 where istrue=true and "
                                "fw_code='%2'")
                     .arg(date(r.value("zjyxq")).day())
                     .arg(r.value("code").toString()));
        // A day past the 28th means month end, stored as 0: 2024-03-31 and 2024-02-29 both give 0,
        // and a lease already at 0 is left alone.
        for (const QVariantMap& r :
             open("select a.id,a.code,a.zjyxq from baseinfo a,client_into b where "
                  "a.code=b.fw_code and a.flag=4 and b.istrue=true and b.jfdate<>0 and "
                  "day(a.zjyxq)>28"))
            exec(QStringLiteral("update client_into set jfdate=0 where istrue=true and "
                                "fw_code='%1'")
                     .arg(r.value("code").toString()));

        // Marks are cleared first, so a room marked by an earlier run and since corrected is no
        // longer reported.
        exec("update baseinfo set is_sc=false where flag=4");
        for (const QVariantMap& room :
             open("select * from baseinfo where flag=4 and expand10=true order by bm_id")) {
            const QString code = room.value("code").toString();
            const QList<QVariantMap> tenant =
                open(QStringLiteral("select zkhname from client_into where istrue=true and "
                                    "fw_code='%1' order by id")
                         .arg(code));
            // The tenant is the active lease with the lowest id; with none the name is empty and
            // no bill will match it.
            const QString name =
                tenant.isEmpty() ? QString() : tenant[0].value("zkhname").toString();
            const QString id = room.value("id").toString();
            // Every occupied room holding the placeholder 2000-01-01 is marked without looking at
            // bills and without writing www_date.
            if (date(room.value("zjyxq")) == QDate(2000, 1, 1)) {
                exec(QStringLiteral("update baseinfo set is_sc=true where id=") + id);
                continue;
            }
            // Only paid bills (isover) of this room and this tenant count, newest month first and
            // the highest id within a month; an unpaid later bill or a former tenant's bill is
            // ignored.
            const QList<QVariantMap> bill =
                open(QStringLiteral("select top 1 * from cb where isover=true and fw_code='%1' "
                                    "and lxr='%2' order by thismonth desc,id desc")
                         .arg(code, name));
            // Only the date parts are compared, so 2024-04-09 00:00:00 agrees with 2024-04-09; a
            // room without a paid bill is not marked.
            if (!bill.isEmpty() && date(bill[0].value("zjyxq")) != date(room.value("zjyxq")))
                exec(QStringLiteral("update baseinfo set is_sc=true,www_date='%1' where id=%2")
                         .arg(bill[0].value("zjyxq").toString(), id));
        }

        exec("update client_into set is_sc=false where istrue=true");
        QString list;
        // Each known type is followed by '|', and a lease type passes when type plus '|' occurs in
        // the list. This is a substring test: 交租| occurs inside 月交租|, so 交租 passes, while 月交租 with
        // a trailing space becomes 月交租 | and is flagged.
        for (const QString& type : ErrorScan::paymentTypes())
            list += type + u'|';
        for (const QVariantMap& l : open("select id,jzlx from client_into where istrue=true"))
            if (!list.contains(l.value("jzlx").toString() + u'|'))
                exec(QStringLiteral("update client_into set is_sc=true where id=") +
                     l.value("id").toString());
    }

    QStringList buildingFindings() {
        // An occupied room is reported when its building number expand7 is not among the expand4
        // values of the building rows, flag 16.
        return ids("select id from baseinfo where flag=4 and expand10=true and expand7 not in "
                   "(select expand4 from baseinfo where flag=16) order by bm_id,id");
    }
    QStringList staleBills() {
        // The room's zjyxq becomes a yyyymm number, with months below 10 padded by a zero:
        // 2024-04-09 gives 202404, so an unpaid bill of 202403 with rent above zero is stale and
        // one of 202404 is not.
        return ids("select id from cb where isover=false and istrue=true and fwzj>0 and "
                   "thismonth<(select clng(Cstr(year(a.zjyxq))+Cstr(iif(cint(month(a.zjyxq))<10,"
                   "'0'+cstr(month(a.zjyxq)),cstr(month(a.zjyxq))))) from baseinfo a where "
                   "a.flag=4 and a.code=fw_code) order by bm_id,id");
    }

private:
    static QDate date(const QVariant& v) {
        // Keeps the first ten characters, so a stored time of day does not cause a difference;
        // text that isn't an ISO date gives a null QDate.
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    QStringList ids(const char* sql) {
        QStringList out;
        for (const QVariantMap& r : open(sql))
            out << r.value("id").toString();
        return out;
    }
    QList<QVariantMap> open(const QString& sql) {
        QSqlQuery q(m_c.database());
        QString error;
        // Unlike rows(), a failing statement aborts the run, since every step of the reference has
        // to take effect.
        if (!AccessSql::exec(q, sql, &error))
            qFatal("%s", qPrintable(error));
        QList<QVariantMap> out;
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.record().count(); ++i)
                row.insert(q.record().fieldName(i), q.value(i));
            out << row;
        }
        return out;
    }
    QList<QVariantMap> open(const char* sql) { return open(QString::fromUtf8(sql)); }
    void exec(const QString& sql) {
        QSqlQuery q(m_c.database());
        QString error;
        if (!AccessSql::exec(q, sql, &error))
            qFatal("%s", qPrintable(error));
    }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }
    Connection& m_c;
};

// What the scan leaves: occupancy, settlement days and marks, and the expected date of each
// room reported for another reason than the placeholder date.
QStringList outcome(Connection& c) {
    // www_date is shown only for marked rooms without the placeholder date: the reference never
    // writes it for placeholder rooms, and on unmarked rooms it may hold a value left by an
    // earlier scan.
    return rows(c,
                "select id,expand10,is_sc,iif(is_sc=true and zjyxq<>'2000-01-01',www_date,'') "
                "as w from baseinfo where flag=4 order by id",
                {"id", "expand10", "is_sc", "w"}) +
           rows(c, "select id,jfdate,is_sc from client_into where istrue=true order by id",
                {"id", "jfdate", "is_sc"});
}

} // namespace

class TestErrorScan : public QObject {
    Q_OBJECT
private slots:
    void cleanOfficeFindsNothing() {
        Office o;
        const ErrorScan::Findings f = o.scan();
        QCOMPARE(f.total(), 0);
        // Both kinds of mark stay clear, occupancy stays as built, and the settlement day stays 9,
        // the day of 2024-04-09.
        QCOMPARE(o.count("select count(*) from baseinfo where is_sc=1"), 0);
        QCOMPARE(o.count("select count(*) from client_into where is_sc=1"), 0);
        QCOMPARE(o.scalar("select expand10 from baseinfo where code='B1#101'").toInt(), 1);
        QCOMPARE(o.scalar("select expand10 from baseinfo where code='B1#102'").toInt(), 0);
        QCOMPARE(o.scalar("select jfdate from client_into").toInt(), 9);
    }

    void paymentTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("reported");
        QTest::newRow("daily") << t("按天交租") << false;
        QTest::newRow("monthly") << t("月交租") << false;
        QTest::newRow("fifty years") << t("50年交租") << false;
        QTest::newRow("two-monthly typed wrong") << t("二月交租") << true;
        QTest::newRow("weekly") << t("周交租") << true;
        QTest::newRow("ending of a known type") << t("交租") << false;
        QTest::newRow("trailing space") << t("月交租 ") << true;
    }
    void paymentTypes() {
        QFETCH(QString, type);
        QFETCH(bool, reported);
        Office o;
        // A prepared statement stores the type exactly as given, trailing space included.
        QSqlQuery q(o.dm.connection().database());
        q.prepare(QStringLiteral("update client_into set jzlx=? where id=?"));
        q.addBindValue(type);
        q.addBindValue(o.lease);
        QVERIFY(q.exec());
        // The predicate, the scan count and the listing statement must agree on every type.
        QCOMPARE(ErrorScan::paymentTypeAccepted(type), !reported);
        QCOMPARE(o.scan().paymentType, reported ? 1 : 0);
        const QStringList shown = o.grid(ErrorScan::paymentTypeSql(), {"fw_code", "jzlx"});
        // A listing row is fw_code and jzlx joined by a space, hence "B1#101 " followed by the
        // type.
        QCOMPARE(shown, reported ? QStringList{t("B1#101 ") + type} : QStringList{});
    }

    void paymentTypeCorrected() {
        Office o;
        o.exec(t("update client_into set jzlx='二月交租'"));
        o.scan();
        o.prompt.clear();
        // A type the scan would report is refused and the stored value kept; an accepted type is
        // written and audited with its old and new values.
        QVERIFY(!ErrorScan::setPaymentType(o.dm.connection(), o.lease, t("二月交租")));
        QCOMPARE(o.scalar("select jzlx from client_into").toString(), t("二月交租"));
        QVERIFY(ErrorScan::setPaymentType(o.dm.connection(), o.lease, t("双月交租")));
        QCOMPARE(o.scalar("select jzlx from client_into").toString(), t("双月交租"));
        QCOMPARE(o.scalar("select changes from audit_log where action='错误识别修改收费类型'")
                     .toString(),
                 t("[{\"column\":\"jzlx\",\"new\":\"双月交租\",\"old\":\"二月交租\"}]"));
    }

    void settlementDay_data() {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("paidUntil");
        QTest::addColumn<int>("expected");
        // Columns: the lease's day before the scan, the room's paid-until date, and the day
        // expected after it. 31 and 29 lie past 28 and become 0, 10 and 28 are kept as days, and
        // rows already right must stay.
        QTest::newRow("31st becomes month end") << 15 << "2024-03-31" << 0;
        QTest::newRow("29th becomes month end") << 9 << "2024-02-29" << 0;
        QTest::newRow("10th") << 15 << "2024-03-10" << 10;
        QTest::newRow("month end to the 10th") << 0 << "2024-03-10" << 10;
        QTest::newRow("28th stays a day") << 0 << "2024-03-28" << 28;
        QTest::newRow("already right") << 9 << "2024-04-09" << 9;
        QTest::newRow("month end already") << 0 << "2024-04-30" << 0;
    }
    void settlementDay() {
        QFETCH(int, day);
        QFETCH(QString, paidUntil);
        QFETCH(int, expected);
        Office o;
        // A former tenant's lease of the same room keeps its day.
        o.exec(QStringLiteral("insert into client_into (id,fw_id,fw_code,zkhname,jzlx,jfdate,"
                              "istrue) values (990,%1,'B1#101','李四','月交租',20,0)")
                   .arg(o.room));
        o.exec(
            QStringLiteral("update client_into set jfdate=%1 where id=%2").arg(day).arg(o.lease));
        o.exec(QStringLiteral("update baseinfo set zjyxq='%1' where id=%2")
                   .arg(paidUntil)
                   .arg(o.room));
        o.scan();
        QCOMPARE(o.scalar(QStringLiteral("select jfdate from client_into where id=%1").arg(o.lease))
                     .toInt(),
                 expected);
        QCOMPARE(o.scalar("select jfdate from client_into where id=990").toInt(), 20);
    }

    void occupancyBothWays() {
        Office o;
        // B1#101 has an active lease but is flagged empty; B1#102 has none but is flagged let;
        // B1#103 has only a former tenant's lease and is flagged let.
        const qint64 third = Builders::room(o.dm, {.code = "B1#103"});
        o.exec(QStringLiteral("insert into client_into (id,fw_id,fw_code,zkhname,jzlx,jfdate,"
                              "istrue) values (991,%1,'B1#103','李四','月交租',5,0)")
                   .arg(third));
        // An active lease without room number leaves every room as the others say.
        o.exec(t("insert into client_into (id,zkhname,jzlx,jfdate,istrue) values "
                 "(992,'王五','月交租',5,1)"));
        o.exec(QStringLiteral("update baseinfo set expand10=0 where id=%1").arg(o.room));
        o.exec(QStringLiteral("update baseinfo set expand10=1 where id in (%1,%2)")
                   .arg(o.empty)
                   .arg(third));
        o.scan();
        // After the scan occupancy follows active leases only: B1#101 becomes 1, B1#102 and B1#103
        // become 0.
        QCOMPARE(o.grid("select code,expand10 from baseinfo where flag=4 order by code",
                        {"code", "expand10"}),
                 (QStringList{"B1#101 1", "B1#102 0", "B1#103 0"}));
    }

    void paidUntilDisagrees() {
        Office o;
        // The latest paid bill of the tenant ends 2024-05-09; the room says 2024-06-09. An
        // unpaid later bill and the bills of a former tenant do not count.
        o.bill(202404, "2024-05-09", true);
        o.bill(202405, "2024-06-09", false);
        o.bill(202406, "2024-06-09", true, "李四");
        o.exec(QStringLiteral("update baseinfo set zjyxq='2024-06-09' where id=%1").arg(o.room));
        QCOMPARE(o.scan().paidUntil, 1);
        // The room's date is shown in zjyxq and the latest paid bill's end in www_date.
        QCOMPARE(o.grid(ErrorScan::paidUntilSql(),
                        {"code", "khname", "jzlx", "jfdate", "zjyxq", "www_date"}),
                 QStringList{t("B1#101 张三 月交租 9 2024-06-09 2024-05-09")});

        // Correcting the date in the panel writes the room record and one audit row.
        QVERIFY(ErrorScan::setPaidUntil(o.dm.connection(), o.room, QDate(2024, 5, 9)));
        QCOMPARE(o.scalar(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(o.room))
                     .toString(),
                 QStringLiteral("2024-05-09"));
        QCOMPARE(o.grid("select action,tablename,record_id,changes from audit_log",
                        {"action", "tablename", "record_id", "changes"}),
                 QStringList{t("错误识别修改租金有效期 baseinfo %1 "
                               "[{\"column\":\"zjyxq\",\"new\":\"2024-05-09\",\"old\":"
                               "\"2024-06-09\"}]")
                                 .arg(o.room)});
        // After the correction both dates agree, so a new scan finds nothing.
        QCOMPARE(o.scan().paidUntil, 0);
    }

    void paidUntilCases_data() {
        QTest::addColumn<QString>("roomDate");
        QTest::addColumn<bool>("withBill");
        QTest::addColumn<QString>("expected"); // www_date of a reported room, "-" when not
        QTest::newRow("agrees") << "2024-04-09" << true << "-";
        QTest::newRow("agrees, time of day stored") << "2024-04-09 00:00:00" << true << "-";
        QTest::newRow("one day off") << "2024-04-10" << true << "2024-04-09";
        QTest::newRow("no paid bill") << "2024-04-10" << false << "-";
        // A placeholder room is listed whether or not a paid bill exists, with the bill's end date
        // or empty, and never with the 2023-01-01 set before the scan.
        QTest::newRow("placeholder date") << "2000-01-01" << true << "2024-04-09";
        QTest::newRow("placeholder date, no paid bill") << "2000-01-01" << false << "";
    }
    void paidUntilCases() {
        QFETCH(QString, roomDate);
        QFETCH(bool, withBill);
        QFETCH(QString, expected);
        Office o;
        // Without bills there is no paid period to compare with, so a room that only differs by a
        // day is not reported.
        if (!withBill)
            o.exec(t("delete from cb"));
        // An expected date left from an earlier scan is not shown again.
        o.exec(QStringLiteral("update baseinfo set zjyxq='%1',www_date='2023-01-01' where id=%2")
                   .arg(roomDate)
                   .arg(o.room));
        o.scan();
        const QStringList shown = o.grid(ErrorScan::paidUntilSql(), {"code", "www_date"});
        if (expected == QLatin1String("-"))
            QCOMPARE(shown, QStringList{});
        else
            QCOMPARE(shown, QStringList{QStringLiteral("B1#101 ") + expected});
    }

    void buildingNumbers_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("known building") << QString() << QStringList{};
        QTest::newRow("unknown building")
            << "update baseinfo set expand7='Z9' where code='B1#101'" << QStringList{"B1#101 Z9"};
        // A null building number is reported and shows as an empty value after the room code.
        QTest::newRow("no building number")
            << "update baseinfo set expand7=null where code='B1#101'" << QStringList{"B1#101 "};
        // Only occupied rooms are checked, so the empty B1#102 is not reported.
        QTest::newRow("empty room with unknown building")
            << "update baseinfo set expand7='Z9' where code='B1#102'" << QStringList{};
        // A building row without a number must not stop B1#101 from being reported.
        QTest::newRow("a building without number hides nothing")
            << "update baseinfo set expand7='Z9' where code='B1#101';"
               "insert into baseinfo (id,flag,code) values (995,16,'无号楼')"
            << QStringList{"B1#101 Z9"};
    }
    void buildingNumbers() {
        QFETCH(QString, update);
        QFETCH(QStringList, expected);
        Office o;
        // One data row can carry several statements separated by ';'.
        for (const QString& sql : update.split(u';', Qt::SkipEmptyParts))
            o.exec(sql);
        QCOMPARE(o.scan().building, int(expected.size()));
        QCOMPARE(o.grid(ErrorScan::buildingSql(), {"code", "expand7"}), expected);
    }

    void buildingCorrected() {
        Office o;
        o.exec(t("update baseinfo set expand7='Z9' where code='B1#101'"));
        o.scan();
        // An unknown building and an empty one are each refused with a prompt and no audit row; B1
        // is accepted and written to both expand7 and expand30.
        QVERIFY(!ErrorScan::setBuilding(o.dm.connection(), o.room, t("Q7")));
        QVERIFY(!ErrorScan::setBuilding(o.dm.connection(), o.room, QString()));
        QCOMPARE(o.prompt.texts.size(), 2);
        QCOMPARE(o.count("select count(*) from audit_log"), 0);
        QVERIFY(ErrorScan::setBuilding(o.dm.connection(), o.room, t("B1")));
        QCOMPARE(
            o.grid(QStringLiteral("select expand7,expand30 from baseinfo where id=%1").arg(o.room),
                   {"expand7", "expand30"}),
            QStringList{"B1 B1"});
        QCOMPARE(o.grid(ErrorScan::buildingSql(), {"code"}), QStringList{});
    }

    void staleBills_data() {
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<double>("rent");
        QTest::addColumn<bool>("reported");
        // The room is paid until 2024-04-09: its rent validity month is 202404.
        QTest::newRow("unpaid, month before") << 202403 << false << 900.0 << true;
        QTest::newRow("unpaid, a year before") << 202304 << false << 900.0 << true;
        QTest::newRow("unpaid, same month") << 202404 << false << 900.0 << false;
        QTest::newRow("unpaid, month after") << 202405 << false << 900.0 << false;
        QTest::newRow("paid, month before") << 202402 << true << 900.0 << false;
        QTest::newRow("unpaid, no rent") << 202402 << false << 0.0 << false;
    }
    void staleBills() {
        QFETCH(int, month);
        QFETCH(bool, paid);
        QFETCH(double, rent);
        QFETCH(bool, reported);
        Office o;
        o.bill(month, "2024-04-09", paid, "张三", "B1#101", rent);
        QCOMPARE(o.scan().staleBills, reported ? 1 : 0);
        // fwzjyxq shows the room's paid-until date next to the bill's month.
        QCOMPARE(o.grid(ErrorScan::staleBillsSql(), {"fw_code", "thismonth", "fwzjyxq"}),
                 reported ? QStringList{QStringLiteral("B1#101 %1 2024-04-09").arg(month)}
                          : QStringList{});
    }

    void deletingStaleBill() {
        Office o;
        const qint64 stale = o.bill(202402, "2024-03-09", false);
        const qint64 open = o.bill(202404, "2024-05-09", false);
        o.scan();
        const auto listed = [&](const QString& sql) { return o.grid(sql, {"id"}); };
        const QStringList both{QString::number(stale), QString::number(open)};
        // Before deletion both open bills appear in the meter-reading and payment lists, so the
        // removal can be seen there.
        QCOMPARE(listed(MeterReading::OpenBillsSql()), both);
        QCOMPARE(listed(Payment::OpenBillsSql()), both);

        // No: nothing happens.
        o.prompt.answers = {false};
        // The confirmation question comes before any change; a no returns false and keeps the
        // bill.
        QVERIFY(!ErrorScan::deleteStaleBill(o.dm.connection(), stale));
        QCOMPARE(o.prompt.texts, QStringList{t("是否要删除?")});
        QCOMPARE(listed(Payment::OpenBillsSql()), both);

        o.prompt.clear();
        o.prompt.answers = {true};
        // A yes deletes the bill, drops it from every open-bill list and the stale listing, and
        // writes one audit row whose changes record old values with new null, such as thismonth
        // 202402.
        QVERIFY(ErrorScan::deleteStaleBill(o.dm.connection(), stale));
        const QStringList left{QString::number(open)};
        QCOMPARE(listed(MeterReading::OpenBillsSql()), left);
        QCOMPARE(listed(MeterReading::OpenBillsSql(t("B1#101"))), left);
        QCOMPARE(listed(Payment::OpenBillsSql()), left);
        QCOMPARE(listed(ErrorScan::staleBillsSql()), QStringList{});
        QCOMPARE(o.grid("select action,tablename,record_id from audit_log",
                        {"action", "tablename", "record_id"}),
                 QStringList{t("错误识别删除收费单 cb %1").arg(stale)});
        QVERIFY(o.scalar("select changes from audit_log")
                    .toString()
                    .contains(t("{\"column\":\"thismonth\",\"new\":null,\"old\":202402}")));
    }

    void deletingRefused_data() {
        QTest::addColumn<bool>("withBill");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty grid") << false << t("没有数据可以删除！");
        QTest::newRow("paid since the scan") << true << t("这张收费单已经交费或已经删除");
    }
    void deletingRefused() {
        QFETCH(bool, withBill);
        QFETCH(QString, message);
        Office o;
        const qint64 stale = o.bill(202402, "2024-03-09", false);
        o.scan();
        // An empty optional stands for an empty grid with no bill selected.
        std::optional<qint64> id;
        if (withBill) {
            id = stale;
            // The bill is paid after the scan; deleteStaleBill checks the current state and
            // refuses.
            o.exec(QStringLiteral("update cb set isover=1 where id=%1").arg(stale));
        }
        o.prompt.answers = {true};
        QVERIFY(!ErrorScan::deleteStaleBill(o.dm.connection(), id));
        // The prompt texts are joined into the failure message, so a wrong prompt is visible.
        QVERIFY2(o.prompt.texts.last().contains(message), qPrintable(o.prompt.texts.join(u'|')));
        QCOMPARE(o.count(QStringLiteral("select count(*) from cb where id=%1").arg(stale)), 1);
        QCOMPARE(o.count("select count(*) from audit_log"), 0);
    }

    void failedScanChangesNothing() {
        Office o;
        o.exec(t("update baseinfo set expand10=0 where code='B1#101'"));
        o.exec(t("update client_into set jzlx='二月交租'"));
        // Without the bills the scan stops halfway, after the repairs.
        o.exec(t("alter table cb rename to cb_gone"));
        QVERIFY_THROWS_EXCEPTION(std::exception, o.scan());
        o.exec(t("alter table cb_gone rename to cb"));
        // The repairs made before the failure are gone: B1#101 is still unoccupied and no lease is
        // marked, so the scan's writes are undone as a whole when it throws.
        QCOMPARE(o.scalar("select expand10 from baseinfo where code='B1#101'").toInt(), 0);
        QCOMPARE(o.count("select count(*) from client_into where is_sc=1"), 0);
    }
    void sameAsRoomByRoom() {
        ConnectedHome office;
        OfficeGenerator::Params p;
        p.rooms = 250;
        p.months = 24;
        p.seed = 11;
        p.today = QDate(2026, 6, 15);
        QString error;
        QVERIFY2(OfficeGenerator::generate(office.home.dbPath(), p, nullptr, &error),
                 qPrintable(error));
        Clock::setToday(p.today);
        // Faults of every kind, spread over the office.
        const char* faults[] = {
            "update baseinfo set expand10=1-expand10 where flag=4 and id%7=0",
            "update client_into set jfdate=(jfdate+3)%29 where istrue=1 and id%5=0",
            "update client_into set jfdate=null where istrue=1 and id%37=0",
            "update baseinfo set zjyxq=date(zjyxq,'+1 month') where flag=4 and id%13=0",
            "update baseinfo set zjyxq=date(zjyxq,'start of month','+1 month','-1 day') where "
            "flag=4 and id%17=0",
            "update baseinfo set zjyxq='2000-01-01' where flag=4 and id%19=0",
            "update client_into set jzlx='二月交租' where istrue=1 and id%23=0",
            "update client_into set jzlx='交租' where istrue=1 and id%29=0",
            "update baseinfo set expand7='Z9' where flag=4 and id%11=0",
            "update cb set isover=0,ssje=0 where id%31=0",
            "update cb set lxr='前任' where isover=1 and id%41=0",
        };
        for (const char* f : faults)
            office.exec(QString::fromUtf8(f));

        Connection& c = office.dm.connection();
        Reference reference(c);
        QStringList expected, actual;
        {
            // The reference runs inside a transaction that is rolled back, so ErrorScan::run
            // afterwards starts from the same faulty data.
            Transaction tx(c);
            reference.run();
            // The "|" entry separates the building list from the stale-bill list, so an id cannot
            // move from one to the other and still compare equal.
            expected = outcome(c) + reference.buildingFindings() + QStringList{"|"} +
                       reference.staleBills();
            tx.rollback();
        }
        const ErrorScan::Findings f = ErrorScan::run(c);
        const auto ids = [&](const QString& sql) { return rows(c, sql, {"id"}); };
        actual = outcome(c) + ids(ErrorScan::buildingSql()) + QStringList{"|"} +
                 ids(ErrorScan::staleBillsSql());
        // Each kind must be found more than five times, so agreement cannot come from an office
        // with nothing to find.
        QVERIFY(f.paidUntil > 5 && f.building > 5 && f.paymentType > 5 && f.staleBills > 5);
        QCOMPARE(actual.size(), expected.size());
        // Comparing entry by entry names the first differing row instead of printing two long
        // lists.
        for (int i = 0; i < actual.size(); ++i)
            QCOMPARE(actual[i], expected[i]);
    }
};

// These tests create no window, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestErrorScan)
#include "tst_errorscan.moc"
