// The generated office that benchmarks and later tests stand on: consistent with the rules the
// program keeps, reproducible from its seed, and leaving the id counters ahead.
#include "ConnectedHome.h"
#include "OfficeGenerator.h"
#include "TestHome.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// A fixed today makes date-based cases reproducible; the '2026-06-15' and '2026-07-15' literals in
// the queries below depend on this value.
const QDate kToday(2026, 6, 15);

// Four hundred rooms over 14 months; callers vary only the seed, which defaults to 7.
OfficeGenerator::Params params(quint64 seed = 7) {
    OfficeGenerator::Params p;
    p.rooms = 400;
    p.months = 14;
    p.seed = seed;
    p.today = kToday;
    return p;
}

// Each row's cells are joined with '|' so whole rows compare as single strings; a query that fails
// to run stops the test binary with qFatal, printing the SQL.
QStringList rows(TestHome& home, const QString& sql) {
    QSqlQuery q(home.connection().database());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << q.value(c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestOfficeGenerator : public QObject {
    Q_OBJECT
private slots:
    // One office is generated before any test and shared through m_home by the rule and case
    // checks.
    void initTestCase() {
        QString error;
        QVERIFY2(OfficeGenerator::generate(m_home.dbPath(), params(), &m_summary, &error),
                 qPrintable(error));
    }

    // Each query lists the rows that break a rule; none may.
    void officeKeepsTheRules_data() {
        // Each query selects the rows that break its rule, so a passing row returns nothing.
        QTest::addColumn<QString>("violations");
        QTest::newRow("an occupied room has exactly one active lease")
            << "select id from baseinfo r where flag=4 and expand10=1 and (select count(*) from "
               "client_into c where c.fw_id=r.id and c.istrue=1)<>1";
        QTest::newRow("an active lease's room is occupied and paid until the lease's date")
            << "select c.id from client_into c join baseinfo r on r.id=c.fw_id where c.istrue=1 "
               "and (r.expand10<>1 or r.zjyxq is not c.zjyxq_zx)";
        QTest::newRow("an ended lease has its check-out and its bills are history")
            << "select c.id from client_into c where c.istrue=0 and (c.tfdate is null or not "
               "exists(select 1 from tf where tf.fw_id=c.fw_id and tf.tfdate=c.tfdate) or "
               "exists(select 1 from cb where cb.hth=c.hth and cb.istrue=1))";
        QTest::newRow("readings never go back")
            << "select id from cb where ls<upls or df<upydl or rs<uprs or mq<upmqyl or "
               "lsyl<>ls-upls or ydl<>df-upydl";
        QTest::newRow("a room has one bill a month")
            << "select fw_id, thismonth from cb group by fw_id, thismonth having count(*)>1";
        // The sum is rounded to two decimals and allowed to differ from ysje by 0.005; ysje must
        // also equal zj exactly.
        QTest::newRow("a bill's total is its charges and the carried balance")
            << "select id from cb where abs(ysje-round(fwzj+rsfy+lsfy+ydfy+mqfy+dsf+swf+field1+"
               "field2+znj+up_yskye,2))>0.005 or ysje<>zj";
        // A paid bill's received amount plus remaining balance must equal the amount due within
        // 0.005, and it must name who took the payment.
        QTest::newRow("a paid bill is settled up to its remainder; an unpaid one holds nothing")
            << "select id from cb where (isover=1 and (abs(ssje+yskye-ysje)>0.005 or "
               "oprman_sf is null)) or (isover=0 and (ssje<>0 or cldate is not null))";
        QTest::newRow("nothing is read or paid after today")
            << "select id from cb where cbdatetime>'2026-06-15' or cldate>'2026-06-15'";
        // max(istrue) is 1 when any lease of the client is active; a client with no leases gets
        // null, and <> against null lists no row.
        QTest::newRow("a client is active exactly while a lease of theirs is")
            << "select k.id from baseinfo k where k.flag=2 and k.istrue<>(select max(istrue) "
               "from client_into c where c.kh_id=k.id)";
    }
    void officeKeepsTheRules() {
        QFETCH(QString, violations);
        QCOMPARE(rows(m_home, violations), QStringList());
    }

    void officeHasEveryKindOfCase_data() {
        QTest::addColumn<QString>("exists");
        for (const char* type : {"月交租", "季度交租", "半年交租", "年交租", "按天交租"})
            QTest::newRow(type) << QStringLiteral("select 1 from client_into where jzlx='%1'")
                                       .arg(QString::fromUtf8(type));
        QTest::newRow("month-end settlement") << "select 1 from client_into where jfdate=0";
        QTest::newRow("mid-month settlement") << "select 1 from client_into where jfdate>20";
        QTest::newRow("unpaid bill") << "select 1 from cb where isover=0 and istrue=1";
        QTest::newRow("bill paid in part") << "select 1 from cb where isover=1 and yskye>0";
        QTest::newRow("room in arrears")
            << "select 1 from baseinfo where flag=4 and expand10=1 and zjyxq<'2026-06-15'";
        // Paid ahead means paid beyond a month past today: 2026-07-15 against a today of
        // 2026-06-15.
        QTest::newRow("room paid ahead")
            << "select 1 from baseinfo where flag=4 and expand10=1 and zjyxq>'2026-07-15'";
        QTest::newRow("empty room after a check-out")
            << "select 1 from baseinfo where flag=4 and expand10=0 and expand9 is not null";
        QTest::newRow("check-out with a penalty") << "select 1 from tf where wyj>0";
        QTest::newRow("expense") << "select 1 from baseinfo where flag=23 and expand12>0";
        QTest::newRow("other income") << "select 1 from baseinfo where flag=8 and expand12>0";
        QTest::newRow("booking deposit") << "select 1 from baseinfo where flag=29";
    }
    void officeHasEveryKindOfCase() {
        QFETCH(QString, exists);
        // A case exists when its query returns at least one row.
        QVERIFY(!rows(m_home, exists).isEmpty());
    }

    // The bill dump is ordered by id, so the same seed must give the same bills in the same order;
    // seed 8 must differ in at least one row.
    void sameSeedSameOffice() {
        const QString dump = QStringLiteral(
            "select fw_code, thismonth, lxr, ls, df, ysje, ssje, cldate from cb order by id");
        TestHome again;
        QVERIFY(OfficeGenerator::generate(again.dbPath(), params()));
        QCOMPARE(rows(again, dump), rows(m_home, dump));
        TestHome other;
        QVERIFY(OfficeGenerator::generate(other.dbPath(), params(8)));
        QVERIFY(rows(other, dump) != rows(m_home, dump));
    }

    void programIdsFollowTheGeneratedOnes() {
        ConnectedHome h;
        OfficeGenerator::Params p = params();
        // Thirty rooms are enough here and keep generation short.
        p.rooms = 30;
        QVERIFY(OfficeGenerator::generate(h.home.dbPath(), p));
        for (const char* table : {"baseinfo", "client_into", "cb", "tf"}) {
            const QString t = QString::fromLatin1(table);
            const qint64 highest =
                h.scalar(QStringLiteral("select max(id) from ") + t).toLongLong();
            // The program's next id must be above the highest id the generator inserted, so
            // records the program adds later do not reuse one.
            QVERIFY2(h.dm.NextId(t) > highest, table);
        }
    }

    void refusesAMissingFile() {
        QString error;
        // The summary pointer may be null; the error must name the missing file.
        QVERIFY(!OfficeGenerator::generate(m_home.path() + QStringLiteral("/none.db"), params(),
                                           nullptr, &error));
        QVERIFY(error.contains(QStringLiteral("none.db")));
    }

private:
    TestHome m_home;
    OfficeGenerator::Summary m_summary;
};

QTEST_GUILESS_MAIN(TestOfficeGenerator)
#include "tst_officegenerator.moc"
