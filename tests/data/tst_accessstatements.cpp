/*
 * Runs the program's SQL, which uses Access-style functions such as iif, Cstr and DATEDIFF,
 * against SQLite through AccessSql, and checks it in two ways. statement_data reads one statement
 * from each non-blank, non-comment line of access_statements.sql. statement translates each one,
 * executes it on a single database shared by all rows, and steps through any result set. answers
 * runs a handful of fixed queries, each on a fresh database, and compares the first column of
 * every returned row with an expected string. Both rely on addSampleRecords, whose values are
 * chosen so each expected answer can be traced by hand.
 */
#include "TestHome.h"

#include "data/AccessSql.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// Room 101 let to client 201 under lease 301 with bills 400 (paid) and 401 (open), room 102
// empty after check-out 501, and a few ledger entries.
void addSampleRecords(TestHome& home) {
    // Kept as UTF-8 literals and converted with QString::fromUtf8 below, so the Chinese text
    // reaches the database intact. The answers rows are built on these values. For example, room
    // 101 has expand12 10, expand13 '50' and expand14 '20', and lease 301 has jznum 2 and sbyj
    // 3000.
    const char* records[] = {
        // building A1 is a seed row; room 101 is let, room 102 empty
        "insert into baseinfo (id, flag, code, dxze, expand1, expand5, expand7, expand10, "
        "expand11, expand12, expand13, expand14, expand18, expand20, expand30, zjyxq, bm_id, "
        "tq_ts, yskye, z1, z2, z3, z4, field1, field2, istrue) values (101, 4, 'A1#101', "
        "'101', '20', '1500', 'A1', 1, 0, 10, '50', '20', '房屋出租', '朝南', 'A1', "
        "'2024-05-31', 1, 3, 0, 0, 3.5, 0.8, 0, 0, 0, 1)",
        "insert into baseinfo (id, flag, code, expand1, expand5, expand7, expand10, "
        "expand30, bm_id, expand9, istrue) values (102, 4, 'A1#102', '15', '1200', 'A1', 0, "
        "'A1', 2, '2024-05-10', 1)",
        "insert into baseinfo (id, flag, code, name, expand2, expand4, expand8, zdb, js_man, "
        "zjyxq, istrue) values (201, 2, '201', '张三', '110101199001011234', "
        "'13800000000', 101, 'A1#101', 'A1#101', '2024-01-01', 1)",
        "insert into baseinfo (id, flag, code, expand12, expand9, zdb, name, istrue) values "
        "(105, 29, 'A1#101', 500, '2024-05-03', '', '订金', 1), "
        "(106, 6, 'A1#101', 300, '2024-05-04', '', '预收', 1), "
        "(107, 8, 'A1#101', 100, '2024-05-05', '', '其他收入', 1), "
        "(108, 23, '', 200, '2024-05-06', '物业', '水泵维修', 1)",
        "insert into client_into (id, fw_id, fw_code, fwcode, glc, bm_id, kh_id, zkhname, "
        "lxdh, hth, startdate, enddate, kdrq, jfdate, jzlx, jznum, fwzj, sbyj, yjfy, hj, "
        "ysje, yskye, rs, ls, df, mq, zjyxq, zjyxq_zx, istrue) values (301, 101, 'A1#101', "
        "'101', 'A1', 1, 201, '张三', '13800000000', 'HT001', '2024-01-01', '2024-12-31', "
        "'2024-05-02', 1, '月交租', 2, 1500, 3000, 1500, 4500, 4500, 0, 0, 100, 3000, 0, "
        "'2024-02-01', '2024-05-31', 1)",
        "insert into cb (id, fw_id, fw_code, kh_id, lxr, glc, bm_id, thismonth, cb_year, "
        "cb_month, jzlx, cb_update, zjyxq, up_cbdatetime, cbdatetime, fwzj, ls, df, upls, "
        "upydl, lsyl, ydl, lsfy, ydfy, ysje, ssje, cldate, hth, isover, iscb, istrue) "
        "values (400, 101, 'A1#101', 201, '张三', 'A1', 1, 202404, '2024', '4', '月交租', "
        "'2024-04-01', '2024-05-01', '2024-03-31', '2024-04-30', 1500, 114, 3120, 100, "
        "3000, 14, 120, 49, 96, 1645, 1645, '2024-05-02', 'HT001', 1, 1, 1), "
        "(401, 101, 'A1#101', 201, '张三', 'A1', 1, 202405, '2024', '5', '月交租', "
        "'2024-05-01', '2024-05-31', '2024-04-30', '2024-05-20', 1500, 120.5, 3300, 114, "
        "3120, 6.5, 180, 22.75, 144, 1666.75, 0, null, 'HT001', 0, 1, 1)",
        "insert into tf (id, fw_id, fw_code, glc, lxr, lxdh, jzlx, fwzj, tfdate, thfz, yj, "
        "tfje, dsf, swf, rsfy, lsfy, ydfy, mqfy, yskye) values (501, 102, 'A1#102', 'A1', "
        "'李四', '13900000000', '月交租', 1200, '2024-05-10', 400, 2400, 1800, 50, 20, 0, "
        "30, 100, 0, 0)",
    };
    for (const char* sql : records)
        home.exec(QString::fromUtf8(sql));
}

} // namespace

// Runs every statement the program uses (tests/data/access_statements.sql) on a new database
// holding the sample records: each one must translate and run.
class TestAccessStatements : public QObject {
    Q_OBJECT

    TestHome m_home;

private slots:
    // Runs once before all data rows. Every row of statement therefore shares these records, along
    // with whatever earlier statements changed in them.
    void initTestCase() { addSampleRecords(m_home); }

    void statement_data() {
        QTest::addColumn<QString>("sql");
        // QUILLORY_TEST_DATA must expand to a string literal, because it is joined to the file
        // name by literal concatenation inside QStringLiteral.
        QFile file(QStringLiteral(QUILLORY_TEST_DATA "/access_statements.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Takes one statement per line, so a statement split across lines would turn into several
        // broken rows.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        int count = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1String("--")))
                continue;
            // Rows are named by their 1-based line in the file, so a failure points straight at
            // the statement.
            QTest::addRow("line %d", i + 1) << line;
            ++count;
        }
        // Ensures a truncated or mostly commented-out file cannot pass with almost nothing tested.
        QVERIFY(count > 250);
    }
    void statement() {
        QFETCH(QString, sql);
        // Translated on its own first, so a translation failure is reported together with the
        // statement text and the translator's message before exec is tried.
        const AccessSql::Translation t = AccessSql::translate(sql);
        QVERIFY2(t.ok, qPrintable(sql + u'\n' + t.error));
        QSqlQuery q(m_home.connection().database());
        QString error;
        // Runs on the shared database, so any rows this statement writes remain visible to the
        // following rows.
        QVERIFY2(AccessSql::exec(q, sql, &error), qPrintable(error));
        if (t.isSelect) {
            // SQLite can report some errors only while rows are being stepped, so every row is
            // read before lastError is checked.
            while (q.next()) {
            }
            QVERIFY2(!q.lastError().isValid(), qPrintable(sql + u'\n' + q.lastError().text()));
        }
    }

    // A few of the statements, with the answer the sample records must give.
    void answers_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // addSampleRecords inserts no flag 9 row, so this name must come from records the new
        // database already holds.
        QTest::newRow("operator without password")
            << "select name from baseinfo where flag = 9 and code = 'system' and "
               "iif(isnull(expand1),'',expand1) =''"
            << "系统管理员";
        // Bill 401 has fwzj 1500, which is not below 0. The result is therefore cb_update and
        // zjyxq joined around 至.
        QTest::newRow("bill print period")
            << "select iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq from cb "
               "a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = 401"
            << "2024-05-01至2024-05-31";
        // Lease 301's deposit of 3000, less room 101's 50, 20, 0 and 0, gives 2930.
        QTest::newRow("deposit less fees")
            << "select (a.sbyj-b.expand13-b.expand14-b.field1-b.field2) as hj from client_into "
               "a,baseinfo b where a.istrue=true and a.fw_id=b.id and a.fw_id=101"
            << "2930";
        // Room 101's expand12 of 10 times lease 301's jznum of 2 gives 20.
        QTest::newRow("flat cold water")
            << "select b.expand12*a.jznum as hj from client_into a,baseinfo b where "
               "a.istrue=true and a.fw_id=b.id and a.fw_id=101"
            << "20";
        // Only room 101 is a flag 4 row with expand10 set. Its zjyxq of 2024-05-31 is 5 days
        // before 2024-06-05, so it is counted.
        QTest::newRow("arrears count")
            << "select count(*) from baseinfo where flag=4 and expand10=true and "
               "DATEDIFF(\"d\", zjyxq, '2024-06-05')>0"
            << "1";
        // The year and zero-padded month of zjyxq 2024-05-31 form 202405. This matches only room
        // 101, the one room joined to a lease.
        QTest::newRow("rooms read this month")
            << "select count(*) from client_into a,baseinfo b where a.fw_id=b.id and "
               "Cstr(year(b.zjyxq))+Cstr(iif(cint(month(b.zjyxq))<10,'0'+cstr(month(b.zjyxq)),"
               "cstr(month(b.zjyxq))))=202405 and b.flag=4 and a.istrue=true and b.expand10=true"
            << "1";
        // Only bill 401 is open. Its thismonth of 202405 is not below the 202405 built from room
        // A1#101's zjyxq, so no ids come back and the joined result is empty.
        QTest::newRow("stale bills")
            << "select id from cb where isover=false and istrue=true and fwzj>0 and "
               "thismonth<(select Cstr(year(a.zjyxq))+Cstr(iif(cint(month(a.zjyxq))<10,'0'+"
               "cstr(month(a.zjyxq)),cstr(month(a.zjyxq)))) from baseinfo a where a.flag=4 and "
               "a.code=fw_code) order by bm_id"
            << "";
        // Check-out 501, dated 2024-05-10, falls in 202405, and its tfje of 1800 is negated to
        // -1800.
        QTest::newRow("check-out sums of the month")
            << "select -iif(isnull(sum(tfje)),0,sum(tfje)),lxr from tf where fw_code='A1#102' "
               "and Cstr(year(tfdate))+Cstr(iif(cint(month(tfdate))<10,'0'+cstr(month(tfdate)),"
               "cstr(month(tfdate))))='202405' group by lxr, lxdh, fw_code, tfdate"
            << "-1800";
    }
    void answers() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // A new home for each row keeps these answers independent of anything statement or an
        // earlier row wrote.
        TestHome home;
        addSampleRecords(home);
        QSqlQuery q(home.connection().database());
        QString error;
        QVERIFY2(AccessSql::exec(q, sql, &error), qPrintable(error));
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        // Column 0 of each row is joined with commas, so an empty expectation means no rows were
        // returned.
        QCOMPARE(values.join(u','), expected);
    }
};

QTEST_GUILESS_MAIN(TestAccessStatements)
#include "tst_accessstatements.moc"
