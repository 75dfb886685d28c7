/*
 * Tests the receivable table report against a small office with rooms, leases, bills, check-outs
 * and a booking deposit. Office builds those rows through Builders and raw SQL, and query pins
 * Clock and runs ReceivableTable::fill for a year and month. row, months and codes then read back
 * what fill wrote, so query must run before them. Each test builds its own Office. cleanup resets
 * the pinned date after every test. The colour, date and monthly-sum helpers are called directly,
 * without filling the table.
 */
#include "Builders.h"
#include "ConnectedHome.h"

#include "data/SqlText.h"
#include "reports/ReceivableTable.h"
#include "services/Clock.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Parses an ISO date such as "2024-07-15". Text that does not parse gives an invalid QDate.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}
// Every literal holding Chinese text goes through this UTF-8 conversion, because QLatin1String
// would garble it.
QString t(const char* text) {
    return QString::fromUtf8(text);
}

// A small office in July 2024, each room showing one case of the table:
//   B1#101 check-in paid March-May, bills paid for June and July, paid until 2024-07-31
//   B1#102 paid until 2024-04-04, 50 on account: in arrears
//   B1#103 a year paid at check-in, until 2024-10-14: rent paid ahead
//   B1#104 empty, checked out on 2024-07-03, a bill ending in July, a booking deposit
//   B1#105 empty, nothing happened
//   B1#106 checked out on 2024-07-02 and let again on 2024-07-05, a water bill paid in July
//   B1#107 checked out on 2024-07-01 and let again on 2024-07-08, nothing paid since
//   B1#109 paid until 2024-08-19, the bill ending in August not paid yet
//   C2#201 a bill paid for November 2023 to February 2025, one for March 2025
struct Office : ConnectedHome {
    // Rooms are created before any bill or check-out for them, because bill and checkOut insert by
    // selecting the room's baseinfo row. Without that row they insert nothing.
    Office() {
        Builders::building(dm, {.number = QStringLiteral("B1")});
        Builders::building(dm, {.number = QStringLiteral("C2"), .address = t("三号楼")});
        occupied("B1#101", 900, d("2024-03-10"), d("2024-05-31"));
        bill("B1#101", 202406, "2024-06-01", "2024-06-30", 900, 950, true, "2024-06-02");
        bill("B1#101", 202407, "2024-07-01", "2024-07-31", 900, 1000, true, "2024-07-05");
        // Moves B1#101's paid-until date from the lease's 2024-05-31 to the end of the July bill.
        exec("update baseinfo set zjyxq='2024-07-31' where code='B1#101'");

        occupied("B1#102", 800, d("2024-01-05"), d("2024-04-04"));
        // The 50 on account is what moneyAndStates adds to three months of arrears: 3 × 800 + 50.
        exec("update baseinfo set yskye=50 where code='B1#102'");

        occupied("B1#103", 1000, d("2023-10-15"), d("2024-10-14"));

        room("B1#104", 700);
        // Refund 300, rent 200, deposit 500. They show up as bysf -300 + 200 and yj1 -500 on the
        // room row.
        checkOut("B1#104", "2024-07-03", 300, 200, 500, "李四");
        bill("B1#104", 202406, "2024-06-04", "2024-07-03", 200, 200, true, "2024-07-03");
        // A flag-29 baseinfo row for the same code carries the booking deposit of 300, which
        // moneyAndStates expects as dj.
        exec("insert into baseinfo (id,flag,code,expand12) values (900,29,'B1#104',300)");

        room("B1#105", 650);

        occupied("B1#106", 1200, d("2024-07-05"), d("2024-08-04"));
        checkOut("B1#106", "2024-07-02", 100, 0, 1000, "王五");
        // A rent-free bill with 120 of other charges, paid 2024-07-20, under contact 新租户.
        // eventRows expects bysf, lsfy and khname on B1#106's room row to come from it.
        exec(
            "insert into cb (id,fw_id,fw_code,hth,lxr,thismonth,fwzj,lsfy,ysje,ssje,isover,cldate,"
            "istrue) select 950,id,code,'HT-B1#106','新租户',202407,0,120,120,120,1,'2024-07-20',1 "
            "from baseinfo where code='B1#106'");

        occupied("B1#107", 1100, d("2024-07-08"), d("2024-08-07"));
        checkOut("B1#107", "2024-07-01", 0, 0, 600, "赵六");

        occupied("B1#109", 1000, d("2024-06-20"), d("2024-08-19"));
        // The bill runs 2024-07-20 to 2024-08-19 and is unpaid, so ssje is 0 and cldate is null.
        // Only the Collected basis puts it in July.
        bill("B1#109", 202407, "2024-07-20", "2024-08-19", 1000, 1100, false, nullptr);

        occupied("C2#201", 1200, d("2023-11-01"), d("2023-11-30"), QStringLiteral("C2"));
        // The period runs November 2023 to February 2025, so every month of 2024 falls inside it.
        // monthCodes expects "111111111111" for this room.
        bill("C2#201", 202311, "2023-11-01", "2025-02-28", 1200, 1200, true, "2023-11-01");
        bill("C2#201", 202503, "2025-03-01", "2025-03-31", 1200, 1200, true, "2023-11-01");
        exec("update baseinfo set zjyxq='2025-03-31' where code='C2#201'");
    }

    void exec(const char* sql) { ConnectedHome::exec(t(sql)); }

    // Returns the new room's id. Rooms go into B1 unless a building is given.
    qint64 room(const char* code, double rent, const QString& building = QStringLiteral("B1")) {
        return Builders::room(dm, {.code = t(code), .building = building, .rent = rent});
    }
    // Creates a room, a client named 租户 plus the code, and a lease. It then sets the lease's
    // contract number to HT- plus the code. bill writes the same 'HT-'||code and '租户'||code, so
    // its bills match this lease.
    void occupied(const char* code, double rent, QDate start, QDate paidUntil,
                  const QString& building = QStringLiteral("B1")) {
        const qint64 r = room(code, rent, building);
        const qint64 c = Builders::client(dm, {.name = t("租户") + t(code)});
        const qint64 l =
            Builders::lease(dm, {.room = r, .client = c, .start = start, .paidUntil = paidUntil});
        ConnectedHome::exec(
            QStringLiteral("update client_into set hth='HT-%1' where id=%2").arg(t(code)).arg(l));
    }
    // month is yyyymm, from and to bound the bill period, rent goes to fwzj and amount to ysje. A
    // paid bill gets ssje = amount and isover 1; an unpaid one gets 0 and 0. paidOn is quoted
    // through SqlText::quoted, or written as SQL null when absent.
    void bill(const char* code, int month, const char* from, const char* to, double rent,
              double amount, bool paid, const char* paidOn) {
        ConnectedHome::exec(
            QStringLiteral(
                "insert into cb (fw_id,fw_code,hth,lxr,thismonth,cb_update,zjyxq,fwzj,"
                "ysje,ssje,isover,cldate,istrue) select id,code,'HT-'||code,'租户'||code,"
                "%1,'%2','%3',%4,%5,%6,%7,%8,1 from baseinfo where flag=4 and code='%9'")
                .arg(month)
                .arg(QLatin1String(from), QLatin1String(to))
                .arg(rent)
                .arg(amount)
                .arg(paid ? amount : 0)
                .arg(paid ? 1 : 0)
                .arg(paidOn ? SqlText::quoted(QLatin1String(paidOn)) : QStringLiteral("null"))
                .arg(t(code)));
    }
    // Writes a check-out with the refund as tfje, the rent as thfz and the deposit as yj. The
    // phone number is a fixed value.
    void checkOut(const char* code, const char* day, double refund, double rent, double deposit,
                  const char* tenant) {
        ConnectedHome::exec(
            QStringLiteral("insert into tf (fw_id,fw_code,lxr,lxdh,tfdate,tfje,thfz,yj) "
                           "select id,code,'%1','13900000000','%2',%3,%4,%5 from "
                           "baseinfo where flag=4 and code='%6'")
                .arg(t(tenant), QLatin1String(day))
                .arg(refund)
                .arg(rent)
                .arg(deposit)
                .arg(t(code)));
    }

    // Clock is pinned before the Query is built, so the report sees the given day. The default is
    // 2024-07-15. collected picks Basis::Collected over Basis::DueDate, and an empty building
    // means no filter.
    ReceivableTable::Dates query(int year, int month, bool collected = false,
                                 const QString& building = {}, QDate today = d("2024-07-15")) {
        Clock::setToday(today);
        ReceivableTable::Query q{year, month,
                                 collected ? ReceivableTable::Basis::Collected
                                           : ReceivableTable::Basis::DueDate,
                                 building, Clock::today()};
        return ReceivableTable::fill(dm.connection(), q);
    }

    // Reads the first start_month_yw row for the code into a column-name map. If no row matches,
    // the map is empty and every value() is an invalid QVariant.
    QVariantMap row(const QString& code) {
        QSqlQuery q(home.connection().database());
        q.prepare(QStringLiteral("select * from start_month_yw where fw_code=?"));
        q.addBindValue(code);
        if (!q.exec() || !q.next())
            return {};
        QVariantMap m;
        for (int i = 0; i < q.record().count(); ++i)
            m.insert(q.record().fieldName(i), q.value(i));
        return m;
    }
    // Joins month1 to month12 into one string with a code per month, January first. Columns that
    // are absent add nothing.
    QString months(const QString& code) {
        const QVariantMap r = row(code);
        QString s;
        for (int k = 1; k <= 12; ++k)
            s += r.value(QStringLiteral("month%1").arg(k)).toString();
        return s;
    }
    // Keeps the order of displaySql's result, which eventRows relies on to find the check-out and
    // check-in rows after each room.
    QStringList codes() {
        QSqlQuery q(home.connection().database());
        q.exec(ReceivableTable::displaySql());
        QStringList out;
        while (q.next())
            out << q.value(q.record().indexOf(QStringLiteral("fw_code"))).toString();
        return out;
    }
};

} // namespace

class TestReceivableTable : public QObject {
    Q_OBJECT
private slots:
    // Without this reset, a date pinned by one test would carry into the next.
    void cleanup() { Clock::reset(); }

    // Each character is the code for one month, January to December. For B1#101 the lease starts
    // 2024-03-10, which gives 3 for January and February and 2 for March to May. The June and July
    // bills give 1, and the months after are 0.
    void monthCodes_data() {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("codes");
        // silver before the lease start, yellow for the check-in period, blue for the bills
        QTest::newRow("check-in and bills") << "B1#101"
                                            << "332221100000";
        QTest::newRow("check-in period only") << "B1#102"
                                              << "222200000000";
        QTest::newRow("check-in from the year before") << "B1#103"
                                                       << "222222222200";
        QTest::newRow("empty room") << "B1#105"
                                    << "000000000000";
        // B1#106's new lease starts 2024-07-05 and is paid to 2024-08-04, so July and August are 2
        // and the months before it are 3.
        QTest::newRow("let again") << "B1#106"
                                   << "333333220000";
        QTest::newRow("bill across the whole year") << "C2#201"
                                                    << "111111111111";
    }
    void monthCodes() {
        QFETCH(QString, room);
        QFETCH(QString, codes);
        Office o;
        o.query(2024, 7);
        QCOMPARE(o.months(room), codes);
    }

    void rentOfEachMonth() {
        Office o;
        o.query(2024, 7);
        const QVariantMap r = o.row(QStringLiteral("B1#101"));
        // zj5 stays null because May lies in the check-in period, not in a bill.
        QCOMPARE(r.value("zj6").toDouble(), 900.0);
        QCOMPARE(r.value("zj7").toDouble(), 900.0);
        QVERIFY(r.value("zj5").isNull());
        // A bill across the whole year adds its rent to the check-in total.
        const QVariantMap w = o.row(QStringLiteral("C2#201"));
        const double checkIn =
            o.scalar("select hj from client_into where fw_code='C2#201'").toDouble();
        // Only the bill covering 2024 adds its 1200. The March 2025 bill falls outside the year.
        QCOMPARE(w.value("hj").toDouble(), checkIn + 1200);
        // Days from the start of each paid period to its payment: 1 and 4.
        QCOMPARE(r.value("cjts").toInt(), 5);
    }

    void moneyAndStates() {
        Office o;
        o.query(2024, 7);
        // Paid until the end of the month: next bill not made, the rent still to receive.
        QVariantMap r = o.row(QStringLiteral("B1#101"));
        QCOMPARE(r.value("nbbm").toString(), t("未收"));
        QCOMPARE(r.value("sflx").toString(), t("未抄表"));
        // byws is one month of B1#101's rent, 900.
        QCOMPARE(r.value("byws").toDouble(), 900.0);
        // In arrears since April: three months of rent plus the 50 on account.
        r = o.row(QStringLiteral("B1#102"));
        QCOMPARE(r.value("nbbm").toString(), t("欠费"));
        QCOMPARE(r.value("sflx").toString(), QString());
        QCOMPARE(r.value("dqqf").toDouble(), 3 * 800.0 + 50);
        // Paid until October: August and September paid ahead.
        r = o.row(QStringLiteral("B1#103"));
        QCOMPARE(r.value("nbbm").toString(), t("已收"));
        // 2000 is two months of the 1000 rent, August and September. Under Collected,
        // collectedCommand expects 3000.
        QCOMPARE(r.value("dqys").toDouble(), 2000.0);
        QVERIFY(r.value("dqqf").isNull());
        // Empty room: the refund, then the bill's money added.
        r = o.row(QStringLiteral("B1#104"));
        QCOMPARE(r.value("nbbm").toString(), t("空房"));
        QCOMPARE(r.value("sflx").toString(), t("收租水电"));
        // The 300 refund counts as negative, and the 200 from the bill ending 2024-07-03 is added
        // on top.
        QCOMPARE(r.value("bysf").toDouble(), -300.0 + 200);
        QCOMPARE(r.value("fwzj").toDouble(), 200.0 + 200);
        QCOMPARE(r.value("yj1").toDouble(), -500.0);
        QCOMPARE(r.value("dj").toDouble(), 300.0);
        r = o.row(QStringLiteral("B1#105"));
        QCOMPARE(r.value("nbbm").toString(), t("空房"));
        // Nothing was recorded for B1#105, so its type and money columns stay null rather than
        // zero.
        QVERIFY(r.value("sflx").isNull());
        QVERIFY(r.value("bysf").isNull());
    }

    void eventRows() {
        Office o;
        o.query(2024, 7);
        const QStringList codes = o.codes();
        // Each room is followed by its check-out row and then its check-in row.
        const qsizetype at = codes.indexOf(QStringLiteral("B1#106"));
        // indexOf gives -1 when the room is missing, and this check stops mid from reading from
        // the wrong place.
        QVERIFY(at >= 0);
        QCOMPARE(codes.mid(at, 3), (QStringList{t("B1#106"), t("B1#106(退)"), t("B1#106(入)")}));
        const double checkIn =
            o.scalar("select hj from client_into where fw_code='B1#106'").toDouble();
        const double rent =
            o.scalar("select yjfy from client_into where fw_code='B1#106'").toDouble();
        // A positive total keeps the comparison below from passing as 0 == 0.
        QVERIFY(checkIn > 0);
        QVariantMap r = o.row(QStringLiteral("B1#106"));
        QCOMPARE(r.value("bysf").toDouble(), 120.0);
        QCOMPARE(r.value("lsfy").toDouble(), 120.0);
        QCOMPARE(r.value("sflx").toString(), t("收租水电"));
        QCOMPARE(r.value("khname").toString(), t("新租户"));
        r = o.row(t("B1#106(退)"));
        QCOMPARE(r.value("bysf").toDouble(), -100.0);
        QCOMPARE(r.value("yj1").toDouble(), -1000.0);
        QCOMPARE(r.value("sflx").toString(), t("退房"));
        QCOMPARE(r.value("khname").toString(), t("王五"));
        // The check-out row carries its own tenant, 王五, and its own refund and deposit, separate
        // from the new tenant's row.
        QCOMPARE(r.value("nbbm").toString(), t("已收"));
        r = o.row(t("B1#106(入)"));
        QCOMPARE(r.value("bysf").toDouble(), checkIn);
        QCOMPARE(r.value("fwzj").toDouble(), rent);
        QCOMPARE(r.value("sflx").toString(), t("入住"));
        QCOMPARE(r.value("zjyxq").toString(), QStringLiteral("2024-08-04"));
        // The check-in row repeats the room row's month codes.
        QCOMPARE(o.months(t("B1#106(入)")), o.months(QStringLiteral("B1#106")));

        // Nothing received: the check-in money on the room row, a check-out row, no check-in row.
        r = o.row(QStringLiteral("B1#107"));
        // With no bill in July, B1#107's room row shows the check-in money itself, and no separate
        // 入 row is made.
        QCOMPARE(r.value("sflx").toString(), t("入住"));
        QCOMPARE(r.value("bysf").toDouble(),
                 o.scalar("select hj from client_into where fw_code='B1#107'").toDouble());
        QVERIFY(codes.contains(t("B1#107(退)")));
        QVERIFY(!codes.contains(t("B1#107(入)")));
        QCOMPARE(o.row(t("B1#107(退)")).value("yj1").toDouble(), -600.0);
    }

    void collectedCommand() {
        Office o;
        o.query(2024, 7, true);
        // Paid ahead counts from the query date without the month under way.
        QCOMPARE(o.row(QStringLiteral("B1#103")).value("dqys").toDouble(), 3000.0);
        // The bill ending next month is looked at, and paying ahead clears what is to receive.
        const QVariantMap r = o.row(QStringLiteral("B1#109"));
        QCOMPARE(r.value("sflx").toString(), t("收租水电"));
        QCOMPARE(r.value("fwzj").toDouble(), 1000.0);
        QCOMPARE(r.value("byws").toDouble(), 0.0);
        QCOMPARE(r.value("dqys").toDouble(), 1000.0);
        // By due date that bill is not of this month.
        o.query(2024, 7);
        // By due date the bill ending in August is not July's, so the row falls back to the
        // check-in type and byws stays empty.
        QCOMPARE(o.row(QStringLiteral("B1#109")).value("sflx").toString(), t("入住"));
        QVERIFY(o.row(QStringLiteral("B1#109")).value("byws").isNull());
    }

    void buildingFilter() {
        Office o;
        // The lower-case "c2" still selects building C2, so the filter ignores case.
        o.query(2024, 7, false, QStringLiteral("c2"));
        QCOMPARE(o.codes(), QStringList{QStringLiteral("C2#201")});
        o.query(2024, 7, false, QStringLiteral("B1"));
        const QStringList codes = o.codes();
        QVERIFY(codes.contains(QStringLiteral("B1#105"))); // empty rooms too
        QVERIFY(codes.contains(QStringLiteral("B1#101")));
        QVERIFY(!codes.contains(QStringLiteral("C2#201")));
        // Wildcards typed into the filter are plain characters.
        o.query(2024, 7, false, QStringLiteral("%"));
        // If "%" were read as a wildcard it would match every building. Here it matches none.
        QVERIFY(o.codes().isEmpty());
    }

    void dayMissingInTheQueryMonth() {
        // The 31st does not exist in June, so the query date becomes 2024-06-30. qd8 is that date
        // as yyyyMMdd, and nm is the following month as yyyyMM. February 2023 from the 30th
        // likewise gives the 28th.
        const ReceivableTable::Dates d0 = ReceivableTable::datesFor(2024, 6, d("2024-05-31"));
        QCOMPARE(d0.qd, d("2024-06-30"));
        QCOMPARE(d0.qd8, QStringLiteral("20240630"));
        QCOMPARE(d0.nm, QStringLiteral("202407"));
        QCOMPARE(ReceivableTable::datesFor(2023, 2, d("2024-01-30")).qd, d("2023-02-28"));
        // On the 31st, June is queried as of the 30th: paid until the 29th is in arrears,
        // paid until the 30th is not.
        Office o;
        o.exec("update baseinfo set zjyxq='2024-06-29' where code='B1#102'");
        o.exec("update baseinfo set zjyxq='2024-06-30' where code='B1#103'");
        // The query day is set to 2024-05-31, so datesFor clamps June's date to the 30th.
        o.query(2024, 6, false, {}, d("2024-05-31"));
        QCOMPARE(o.row(QStringLiteral("B1#102")).value("nbbm").toString(), t("欠费"));
        QVERIFY(o.row(QStringLiteral("B1#103")).value("nbbm").toString() != t("欠费"));
    }

    void colours_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<QString>("paidUntil");
        QTest::addColumn<int>("shownYear");
        QTest::addColumn<QColor>("colour");
        // An invalid QColor stands for a month left uncoloured.
        const QColor none;
        QTest::newRow("bill") << 1 << 3 << true << "2024-09-01" << 2024 << QColor(Qt::blue);
        QTest::newRow("check-in") << 2 << 3 << true << "2024-09-01" << 2024 << QColor(Qt::yellow);
        QTest::newRow("covered") << 3 << 3 << true << "2024-09-01" << 2024 << QColor(192, 192, 192);
        // Code 0 in July, with rent paid only to 2024-04-04, is red. The same room gives no colour
        // for August, which is after the query month, or when the shown year is 2025.
        QTest::newRow("overdue") << 0 << 7 << true << "2024-04-04" << 2024 << QColor(Qt::red);
        QTest::newRow("after the query month") << 0 << 8 << true << "2024-04-04" << 2024 << none;
        QTest::newRow("year box moved on") << 0 << 5 << true << "2024-04-04" << 2025 << none;
        QTest::newRow("empty room") << 0 << 5 << false << QString() << 2024 << none;
        QTest::newRow("not yet due") << 0 << 5 << true << "2024-07-15" << 2024 << none;
    }
    void colours() {
        QFETCH(int, code);
        QFETCH(int, month);
        QFETCH(bool, occupied);
        QFETCH(QString, paidUntil);
        QFETCH(int, shownYear);
        QFETCH(QColor, colour);
        // Every row is judged against July 2024 as of 2024-07-15.
        const auto dates = ReceivableTable::datesFor(2024, 7, d("2024-07-15"));
        QCOMPARE(ReceivableTable::monthColour(code, month, occupied, paidUntil, dates, shownYear),
                 colour);
    }

    void stateColours() {
        QCOMPARE(ReceivableTable::stateColour(t("未收")), QColor(Qt::yellow));
        QCOMPARE(ReceivableTable::stateColour(t("空房")), QColor(Qt::magenta));
        QCOMPARE(ReceivableTable::stateColour(t("欠费")), QColor(Qt::red));
        QVERIFY(!ReceivableTable::stateColour(t("已收")).isValid());
        // In the cases shown, equal non-zero arguments give red, while differing arguments or
        // zeros give no colour.
        QCOMPARE(ReceivableTable::unpaidColour(900, 900), QColor(Qt::red));
        QVERIFY(!ReceivableTable::unpaidColour(900, 950).isValid());
        QVERIFY(!ReceivableTable::unpaidColour(0, 0).isValid());
    }

    void monthSums() {
        Office o;
        // The sums are read straight from the bills without filling the table. Index 0 is January.
        const ReceivableTable::MonthSums m = ReceivableTable::monthSums(o.dm.connection(), 2024);
        QCOMPARE(m.receivable[5], 950.0 + 200);         // June bills
        // Receivable groups bills by thismonth. For July that is 1000 for B1#101, 120 for the
        // water bill and 1100 for B1#109's unpaid bill.
        QCOMPARE(m.receivable[6], 1000.0 + 120 + 1100); // July bills, paid or not
        // Received groups by payment date. B1#104's 200 is billed for June but paid 2024-07-03, so
        // it counts in July.
        QCOMPARE(m.received[6], 1000.0 + 200 + 120);    // paid in July
        QCOMPARE(m.received[5], 950.0);
    }

    void queryReplacesTheTable() {
        Office o;
        o.query(2024, 7);
        o.query(2024, 7, false, QStringLiteral("C2"));
        // The second fill replaces the first one's rows rather than adding to them, leaving only
        // the C2 room.
        QCOMPARE(o.scalar("select count(*) from start_month_yw").toInt(), 1);
    }
};

// Runs the test slots under a QCoreApplication, with no GUI application created.
QTEST_GUILESS_MAIN(TestReceivableTable)
#include "tst_receivabletable.moc"
