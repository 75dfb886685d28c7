/*
 * Checks AccessSql, which turns Access/Jet SQL into SQLite SQL and runs it, from two sides.
 * Translation rows compare the exact text that translateUncached produces. All other rows run
 * statements through AccessSql::exec on a TestHome database and compare the first result column,
 * rendered by show() and joined with commas. initTestCase adds sample room 101, which value()
 * evaluates expressions against. Tests that write to cb, wcb or wcb1 clear the table first, so
 * their outcome does not depend on which data row ran before. The cache tests compare translate
 * with translateUncached, once sequentially and once from many threads.
 */
#include "TestHome.h"

#include "data/AccessSql.h"
#include "data/JetFunctions.h"
#include "data/SqlText.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QtConcurrent>

namespace {

// How a result value reads: NULL, numbers in Jet's shortest form, texts as they are.
QString show(const QVariant& v) {
    // NULL is written as the word NULL so it differs from an empty text. Doubles go through
    // Jet::numberText, so 1.5+1.5 reads 3 and 7/2 reads 3.5. Every other type uses
    // QVariant::toString.
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return Jet::numberText(v.toDouble());
    return v.toString();
}

// column() returns this sentinel both when exec fails and when an error arises while rows are
// being stepped. The data rows use it as their expected value for failures.
const QString kError = QStringLiteral("ERROR");

} // namespace

class TestAccessSql : public QObject {
    Q_OBJECT

    TestHome m_home;

    // Runs an Access statement; the values of the first column, joined by ",", or "ERROR".
    QString column(const QString& sql) {
        QSqlQuery q(m_home.connection().database());
        QString error;
        if (!AccessSql::exec(q, sql, &error))
            return kError;
        QStringList values;
        while (q.next())
            values << show(q.value(0));
        // An error raised while stepping rows ends next() and shows only in lastError. It is
        // checked after the loop so that a failed query cannot pass as a shorter list.
        if (q.lastError().isValid())
            return kError;
        return values.join(u',');
    }
    // The value of an expression on the sample room (id 101).
    QString value(const QString& expression) {
        // The expression is placed verbatim in the select list. Room 101 supplies zjyxq on the
        // 31st, expand5 '1500', expand12 2.5, expand13 '100' and tq_ts 3 for the rows that read
        // columns.
        return column(QStringLiteral("select %1 from baseinfo where id=101").arg(expression));
    }
    void run(const QString& sql) {
        QSqlQuery q(m_home.connection().database());
        QString error;
        // A failure is recorded with the translator's or the database's error text.
        QVERIFY2(AccessSql::exec(q, sql, &error), qPrintable(error));
    }

private slots:
    // Runs once before all test functions, so room 101 exists for every value() call. zjyxq falls
    // on the last day of a month and tq_ts is 3, so day arithmetic crosses month ends: 31 + 1
    // reaches the 1st of the next month, and 31 - 3 = 28.
    void initTestCase() {
        m_home.exec(QStringLiteral(
            "insert into baseinfo (id, flag, code, expand5, expand7, expand12, expand13, zjyxq, "
            "tq_ts, expand10, istrue) values (101, 4, 'A1#101', '1500', 'A1', 2.5, '100', "
            "'2024-05-31', 3, 1, 1)"));
    }

    // -- translations --------------------------------------------------------------------

    void translation_data() {
        // Each row pairs an Access statement with the exact SQLite text. The expected output shows
        // several rewrites. Keywords are upper-cased and spaces are normalised around operators
        // and commas. true and false become 1 and 0, and #date# becomes a quoted text. TOP N
        // becomes LIMIT N, and DELETE * loses its star. Select-list entries other than plain
        // columns and stars are aliased Expr1000, Expr1001 in order.
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("booleans are 1 and 0")
            << "select * from baseinfo where flag=4 and expand10=false and istrue = true"
            << "SELECT * FROM baseinfo WHERE flag = 4 AND expand10 = 0 AND istrue = 1";
        QTest::newRow("delete *") << "delete * from wcb"
                                  << "DELETE FROM wcb";
        QTest::newRow("top N")
            << "select top 1 id,fw_code from cb where istrue=true order by id desc"
            << "SELECT id, fw_code FROM cb WHERE istrue = 1 ORDER BY id DESC LIMIT 1";
        QTest::newRow("date literal in update")
            << "update client_into set istrue=false,tfdate=#2024-05-20# where fw_id = 101"
            << "UPDATE client_into SET istrue = 0, tfdate = '2024-05-20' WHERE fw_id = 101";
        QTest::newRow("double-quoted literal")
            << "select count(*) from baseinfo where DATEDIFF(\"d\", zjyxq, '2024-05-20')>0"
            << "SELECT count(*) AS Expr1000 FROM baseinfo WHERE "
               "jet_datediff('d', zjyxq, '2024-05-20') > 0";
        // The same operator is rewritten according to its operands. zjyxq - tq_ts becomes jet_sub,
        // '0' + cstr(...) becomes ||, and fwzj + znj stays a plain +.
        QTest::newRow("date column minus days")
            << "update baseinfo set zjyxq_ys=zjyxq-tq_ts where flag=4"
            << "UPDATE baseinfo SET zjyxq_ys = jet_sub(zjyxq, tq_ts) WHERE flag = 4";
        QTest::newRow("texts joined, numbers added")
            << "select '0'+cstr(month(zjyxq)), fwzj+znj from cb"
            << "SELECT ('0' || jet_cstr(jet_month(zjyxq))) AS Expr1000, (fwzj + znj) AS Expr1001 "
               "FROM cb";
        QTest::newRow("insert select without blank")
            << "insert into dzday(czy,wh)select '其他支出',sum(expand12) from baseinfo"
            << "INSERT INTO dzday(czy, wh) SELECT '其他支出' AS Expr1000, sum(expand12) AS "
               "Expr1001 FROM baseinfo";
        QTest::newRow("joins and aliases")
            << "select a.*,b.name from client_into a inner join baseinfo b on a.kh_id=b.id "
               "where b.flag=2"
            << "SELECT a.*, b.name FROM client_into a INNER JOIN baseinfo b ON a.kh_id = b.id "
               "WHERE b.flag = 2";
        // A text compared with a number becomes jet_cmp(...) = 0 instead of a plain =.
        QTest::newRow("text compared with a number")
            << "select id from cb where cstr(cb_year)=2024"
            << "SELECT id FROM cb WHERE jet_cmp(jet_cstr(cb_year), 2024) = 0";
        QTest::newRow("quote inside a text") << "select * from baseinfo where name='O''Brien'"
                                             << "SELECT * FROM baseinfo WHERE name = 'O''Brien'";
    }
    void translation() {
        QFETCH(QString, access);
        QFETCH(QString, sqlite);
        // translateUncached bypasses the cache, so each row checks a fresh translation. isSelect
        // must be true exactly for statements that begin with select, so insert ... select counts
        // as not a select.
        const AccessSql::Translation t = AccessSql::translateUncached(access);
        QVERIFY2(t.ok, qPrintable(t.error));
        QCOMPARE(t.sql, sqlite);
        QCOMPARE(t.isSelect, access.startsWith(QLatin1String("select")));
    }

    // -- the + operator --------------------------------------------------------------------

    void plus_data() {
        // + joins two texts. It adds when one side is a number and the other a text that parses as
        // one, such as expand5 '1500' + 100 = 1600. It fails for a text that does not parse, and
        // it gives NULL if either side is NULL. On a date it shifts by days, and two dates give
        // their day difference: 31 - 1 = 30. Two numeric texts subtract: '1500' - '100' = 1400.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two texts join") << "'1'+'2'"
                                        << "12";
        QTest::newRow("number and numeric text add") << "1+'2'"
                                                     << "3";
        QTest::newRow("numeric text and number add") << "'2'+1"
                                                     << "3";
        QTest::newRow("numbers add") << "1.5+1.5"
                                     << "3";
        QTest::newRow("number and other text fail") << "1+'x'" << kError;
        QTest::newRow("null gives null") << "null+1"
                                         << "NULL";
        QTest::newRow("text and null give null") << "'a'+null"
                                                 << "NULL";
        QTest::newRow("text column and number add") << "expand5+100"
                                                    << "1600";
        QTest::newRow("text column and text join") << "expand5+'元'"
                                                   << "1500元";
        QTest::newRow("number column") << "expand12+1"
                                       << "3.5";
        QTest::newRow("date plus days") << "zjyxq+1"
                                        << "2024-06-01";
        QTest::newRow("days plus date") << "1+zjyxq"
                                        << "2024-06-01";
        QTest::newRow("date column minus days") << "zjyxq-tq_ts"
                                                << "2024-05-28";
        // Subtracting a day from the 1st steps back across the month end.
        QTest::newRow("date literal minus a day") << "#2014-03-01#-1"
                                                  << "2014-02-28";
        QTest::newRow("date minus date") << "zjyxq-#2024-05-01#"
                                         << "30";
        QTest::newRow("numeric texts subtract") << "expand5-expand13"
                                                << "1400";
        QTest::newRow("division is not whole") << "7/2"
                                               << "3.5";
        // 7/2 gives 3.5, not 3. Division by zero is an error rather than NULL.
        QTest::newRow("division by zero fails") << "7/0" << kError;
    }
    void plus() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(value(expression), expected);
    }

    void ampersand_data() {
        // & always joins. A NULL on one side counts as empty text, and only two NULLs give NULL.
        // Numbers are turned into their shortest text first, so 1.50 joins as 1.5.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("texts") << "'a' & 'b'"
                               << "ab";
        QTest::newRow("null on the right counts as empty") << "'a' & null"
                                                           << "a";
        QTest::newRow("null on the left counts as empty") << "null & 'b'"
                                                          << "b";
        QTest::newRow("two nulls give null") << "null & null"
                                             << "NULL";
        QTest::newRow("numbers become texts") << "1 & 2"
                                              << "12";
        QTest::newRow("shortest number text") << "'x' & 1.50"
                                              << "x1.5";
    }
    void ampersand() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(value(expression), expected);
    }

    // -- functions --------------------------------------------------------------------------

    void functions_data() {
        // cstr writes whole doubles without a fraction and 1/3 with 15 significant digits. It
        // writes a date-time hour without a leading zero and drops the time entirely at midnight.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cstr whole number") << "cstr(900.0)"
                                           << "900";
        QTest::newRow("cstr fraction") << "cstr(expand12)"
                                       << "2.5";
        QTest::newRow("cstr third") << "cstr(1/3)"
                                    << "0.333333333333333";
        QTest::newRow("cstr date") << "cstr(#2014-08-01#)"
                                   << "2014-08-01";
        QTest::newRow("cstr date and time") << "cstr(#2014-08-01 09:05:00#)"
                                            << "2014-08-01 9:05:00";
        QTest::newRow("cstr midnight") << "cstr('2014-08-01 00:00:00')"
                                       << "2014-08-01";
        QTest::newRow("cstr null") << "cstr(null)"
                                   << "NULL";
        // cint and clng round halves to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2,
        // 3.5 gives 4 and -2.5 gives -2. Other fractions round normally, so 2.6 gives 3. A numeric
        // text is converted first, so '3.5' gives 4. cint(40000) and cint('x') must fail.
        QTest::newRow("cint 0.5") << "cint(0.5)"
                                  << "0";
        QTest::newRow("cint 1.5") << "cint(1.5)"
                                  << "2";
        QTest::newRow("cint 2.5") << "cint(2.5)"
                                  << "2";
        QTest::newRow("cint -1.5") << "cint(-1.5)"
                                   << "-2";
        QTest::newRow("cint -2.5") << "cint(-2.5)"
                                   << "-2";
        QTest::newRow("cint 2.6") << "cint(2.6)"
                                  << "3";
        QTest::newRow("cint text") << "cint('3.5')"
                                   << "4";
        QTest::newRow("cint overflow") << "cint(40000)" << kError;
        QTest::newRow("cint of text fails") << "cint('x')" << kError;
        QTest::newRow("clng 2.5") << "clng(2.5)"
                                  << "2";
        QTest::newRow("clng 3.5") << "clng(3.5)"
                                  << "4";
        QTest::newRow("cdbl") << "cdbl('2.25')"
                              << "2.25";
        // cdate accepts a month and day without zeros and pads them. A text built with + and CStr
        // also works, while a day that does not exist must fail.
        QTest::newRow("cdate") << "cdate('2024-5-1')"
                               << "2024-05-01";
        QTest::newRow("cdate built") << "CDate('2024'+'-'+'05'+'-'+CStr(9))"
                                     << "2024-05-09";
        QTest::newRow("cdate impossible") << "cdate('2024-02-30')" << kError;
        QTest::newRow("year") << "year(zjyxq)"
                              << "2024";
        QTest::newRow("month") << "month(zjyxq)"
                               << "5";
        QTest::newRow("day") << "day(zjyxq)"
                             << "31";
        QTest::newRow("month of null") << "month(null)"
                                       << "NULL";
        // datediff counts boundaries crossed rather than elapsed time. 23:00 to 01:00 the next day
        // counts 1 day. The 31st of one month to the 1st of the next counts 1 month, while the
        // same month counts 0. Swapping the arguments negates the result.
        QTest::newRow("datediff d") << "datediff(\"d\", '2024-01-31', '2024-03-01')"
                                    << "30";
        QTest::newRow("datediff d back") << "datediff('d', '2024-03-01', '2024-01-31')"
                                         << "-30";
        QTest::newRow("datediff d counts midnights")
            << "datediff('d', '2024-05-01 23:00:00', '2024-05-02 01:00:00')"
            << "1";
        QTest::newRow("datediff m crosses a boundary")
            << "datediff('m', '2024-01-31', '2024-02-01')"
            << "1";
        QTest::newRow("datediff m same month") << "datediff('m', '2024-01-01', '2024-01-31')"
                                               << "0";
        QTest::newRow("datediff m over a year") << "datediff(\"m\", '2023-12-15', '2024-02-14')"
                                                << "2";
        QTest::newRow("datediff column") << "datediff('d', zjyxq, '2024-06-10')"
                                         << "10";
        // A NULL or empty date gives NULL. A word or an unknown interval letter fails instead.
        QTest::newRow("datediff null") << "datediff('d', null, '2024-06-10')"
                                       << "NULL";
        QTest::newRow("datediff empty text") << "datediff('d', '', '2024-06-10')"
                                             << "NULL";
        QTest::newRow("datediff of a word fails") << "datediff('d', 'x', '2024-06-10')" << kError;
        QTest::newRow("datediff unknown interval")
            << "datediff('z', '2024-01-01', '2024-06-10')" << kError;
        // Adding a month to January 31 clamps to the last day of February, which is the 29th in
        // 2024.
        QTest::newRow("dateadd month end") << "dateadd('m', 1, '2024-01-31')"
                                           << "2024-02-29";
        QTest::newRow("iif") << "iif(1>2,'a','b')"
                             << "b";
        // A NULL condition takes the else branch.
        QTest::newRow("iif null condition") << "iif(null,'a','b')"
                                            << "b";
        QTest::newRow("isnull default") << "iif(isnull(name),'',name)"
                                        << "";
        QTest::newRow("replace") << "replace('1 2 3',' ','')"
                                 << "123";
        QTest::newRow("trim") << "trim('  a ')"
                              << "a";
        // len counts characters, so two CJK characters give 2.
        QTest::newRow("len") << "len('单间')"
                             << "2";
        QTest::newRow("mid") << "mid('abcdef',2,3)"
                             << "bcd";
        QTest::newRow("left") << "left('abc',2)"
                              << "ab";
        QTest::newRow("right") << "right('abc',2)"
                               << "bc";
        QTest::newRow("right none") << "right('abc',0)"
                                    << "";
        // val reads a leading number after spaces and ignores the rest. It gives 0 when there is
        // none.
        QTest::newRow("val") << "val(' 12.5abc')"
                             << "12.5";
        QTest::newRow("val of a word") << "val('abc')"
                                       << "0";
        // Builds the year followed by the zero-padded month. Month 5 is below 10, so '0' is joined
        // to it, giving '2024' and '05', which read as 202405.
        QTest::newRow("month key")
            << "Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),"
               "cstr(month(zjyxq))))"
            << "202405";
    }
    void functions() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(value(expression), expected);
    }

    // The date is read before and after the queries, so a run that crosses midnight passes with
    // either day. now() may read as a date alone (10 characters) or as a date with time (19).
    void todayAndNow() {
        const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QString today = value(QStringLiteral("date()"));
        const QString now = value(QStringLiteral("now()"));
        const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY2(today == before || today == after, qPrintable(today));
        QVERIFY2(now.startsWith(before) || now.startsWith(after), qPrintable(now));
        QVERIFY(now.size() == 10 || now.size() == 19);
    }

    // -- literals ---------------------------------------------------------------------------

    void literals_data() {
        // Double quotes make a text, not a column reference, and a doubled quote inside stands for
        // one quote. A # literal may be ISO, month/day/year or use a 12-hour PM time. It comes
        // back as yyyy-MM-dd, with :00 seconds added when only hours and minutes are given.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("double quotes are a text, not the column") << "\"code\""
                                                                  << "code";
        QTest::newRow("doubled double quote") << "\"a\"\"b\""
                                              << "a\"b";
        QTest::newRow("single quotes") << "'it''s'"
                                       << "it's";
        QTest::newRow("date literal") << "#2014-08-01#"
                                      << "2014-08-01";
        QTest::newRow("month/day/year literal") << "#8/1/2014#"
                                                << "2014-08-01";
        QTest::newRow("literal with time") << "#2014/8/1 13:05#"
                                           << "2014-08-01 13:05:00";
        QTest::newRow("literal with pm") << "#8/1/2014 1:05:09 PM#"
                                         << "2014-08-01 13:05:09";
        QTest::newRow("true") << "true"
                              << "1";
        QTest::newRow("false") << "false"
                               << "0";
    }
    void literals() {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(value(expression), expected);
    }

    // -- comparisons ------------------------------------------------------------------------

    void booleans_data() {
        // Rows 2, 4 and 5 are true, and rows 1 and 3 are false. Every way of testing for true must
        // select exactly 2,4,5, including =-1, and every way of testing for false must select 1,3.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("=true") << "istrue=true"
                               << "2,4,5";
        QTest::newRow("=1") << "istrue=1"
                            << "2,4,5";
        QTest::newRow("=-1") << "istrue=-1"
                             << "2,4,5";
        QTest::newRow("<>0") << "istrue<>0"
                             << "2,4,5";
        QTest::newRow("bare") << "istrue"
                              << "2,4,5";
        QTest::newRow("=false") << "istrue=false"
                                << "1,3";
        QTest::newRow("=0") << "istrue=0"
                            << "1,3";
        QTest::newRow("<>true") << "istrue<>true"
                                << "1,3";
        QTest::newRow("not") << "not istrue"
                             << "1,3";
    }
    void booleans() {
        QFETCH(QString, condition);
        QFETCH(QString, expected);
        // Clears cb for every data row, so each row starts from the same five records.
        run(QStringLiteral("delete * from cb"));
        // Written as the program writes them: true, false, and Jet's -1 for true.
        run(QStringLiteral("insert into cb(id, istrue) values(1, false)"));
        run(QStringLiteral("insert into cb(id, istrue) values(2, true)"));
        run(QStringLiteral("insert into cb(id) values(3)"));
        run(QStringLiteral("insert into cb(id, istrue) values(4, -1)"));
        run(QStringLiteral("insert into cb(id, istrue) values(5, 0)"));
        // Row 5 is inserted as 0 and then updated, which checks that update also stores true as 1.
        run(QStringLiteral("update cb set istrue=true where id=5"));
        // The stored values show that -1 is kept as 1 and that row 3, inserted without istrue, is
        // stored as 0.
        QCOMPARE(m_home
                     .scalar(QStringLiteral("select group_concat(istrue) from "
                                            "(select istrue from cb order by id)"))
                     .toString(),
                 QStringLiteral("0,1,0,1,1"));
        QCOMPARE(column(QStringLiteral("select id from cb where %1 order by id").arg(condition)),
                 expected);
    }

    void dates_data() {
        // Stored dates are zero-padded texts, as the check after inserting '2024-5-1' shows. A
        // condition literal written without zeros still matches as if padded. Row 3 carries a
        // time, so it counts after its own day and is never equal to that day's plain date.
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before") << "zjyxq < '2024-05-31'"
                                << "1";
        QTest::newRow("written without zeros") << "zjyxq >= '2024-5-31'"
                                               << "2,3";
        QTest::newRow("date literal") << "zjyxq = #5/31/2024#"
                                      << "2";
        QTest::newRow("between") << "zjyxq between '2024-05-01' and '2024-05-31'"
                                 << "1,2";
        QTest::newRow("a time counts after its day") << "zjyxq > '2024-06-01'"
                                                     << "3";
        QTest::newRow("a time is not its day") << "zjyxq = '2024-06-01'"
                                               << "";
        QTest::newRow("arrears") << "DATEDIFF(\"d\", zjyxq, '2024-06-01')>0"
                                 << "1,2";
        QTest::newRow("null is nothing") << "zjyxq is null"
                                         << "4";
        // The built key is a text, and it still equals the number 202405.
        QTest::newRow("month key equals a number")
            << "Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),"
               "cstr(month(zjyxq))))=202405"
            << "1,2";
        QTest::newRow("day key compared as text")
            << "Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),"
               "cstr(month(zjyxq))))+Cstr(iif(cint(day(zjyxq))<10,'0'+cstr(day(zjyxq)),"
               "cstr(day(zjyxq)))) >= '20240531'"
            << "2,3";
    }
    void dates() {
        QFETCH(QString, condition);
        QFETCH(QString, expected);
        run(QStringLiteral("delete * from wcb"));
        run(QStringLiteral("insert into wcb(fw_id, zjyxq) values(1, '2024-5-1')"));
        run(QStringLiteral("insert into wcb(fw_id, zjyxq) values(2, #2024-05-31#)"));
        run(QStringLiteral("insert into wcb(fw_id, zjyxq) values(3, '2024-06-01 10:00:00')"));
        run(QStringLiteral("insert into wcb(fw_id, zjyxq) values(4, null)"));
        QCOMPARE(m_home.scalar(QStringLiteral("select zjyxq from wcb where fw_id=1")).toString(),
                 QStringLiteral("2024-05-01"));
        QCOMPARE(
            column(QStringLiteral("select fw_id from wcb where %1 order by fw_id").arg(condition)),
            expected);
    }

    // zjyxq - tq_ts must be stored as a date three days earlier (31 - 3 = 28), not as a day count.
    void dateArithmeticIsStored() {
        run(QStringLiteral("update baseinfo set zjyxq_ys=zjyxq-tq_ts where flag=4 and id=101"));
        QCOMPARE(
            m_home.scalar(QStringLiteral("select zjyxq_ys from baseinfo where id=101")).toString(),
            QStringLiteral("2024-05-28"));
    }

    // -- statement forms --------------------------------------------------------------------

    void forms_data() {
        // Whole statements run against baseinfo's existing rows. Six rows have flag 13, so TOP 2
        // with ORDER BY id DESC gives 7,6. The IN and NOT IN sub-selects split those six 3 and 3.
        // iif(isnull(name),'',name) turns NULL names into empty texts, so like '%%' keeps all six.
        // A left join with no matching right row gives NULL for b.code.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("top") << "select top 2 id from baseinfo where flag=13 order by id desc"
                             << "7,6";
        QTest::newRow("comma join")
            << "select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 and "
               "a.expand7=b.expand4 and a.code='A1#101'"
            << "一号楼";
        QTest::newRow("inner join")
            << "select b.code from baseinfo a inner join baseinfo b on a.expand7=b.expand4 "
               "where a.id=101"
            << "一号楼";
        QTest::newRow("left join")
            << "select b.code from baseinfo a left join baseinfo b on a.expand7=b.expand4 and "
               "b.flag=99 where a.id=101"
            << "NULL";
        QTest::newRow("in sub-select")
            << "select count(*) from baseinfo where flag=13 and id in (select id from baseinfo "
               "where code like '%室%')"
            << "3";
        QTest::newRow("not in sub-select")
            << "select count(*) from baseinfo where flag=13 and id not in (select id from "
               "baseinfo where code like '%室%')"
            << "3";
        QTest::newRow("like with _") << "select count(*) from baseinfo where code like '_室一厅'"
                                     << "3";
        QTest::newRow("like contains nothing") << "select count(*) from baseinfo where flag=13 "
                                                  "and iif(isnull(name),'',name) like '%%'"
                                               << "6";
        QTest::newRow("group by having")
            << "select flag from baseinfo where flag in (13,21,22) group by flag having "
               "count(*)>3 order by flag"
            << "13,22";
        QTest::newRow("scalar sub-select")
            << "select code from baseinfo where id=(select max(id) from baseinfo where flag=13)"
            << "商铺";
        QTest::newRow("exists")
            << "select count(*) from baseinfo a where flag=16 and exists (select * from baseinfo "
               "b where b.expand7=a.expand4)"
            << "1";
        QTest::newRow("correlated count")
            << "SELECT max(id),flag FROM baseinfo T1 WHERE (flag <> 4) AND (istrue=true) and "
               "((SELECT COUNT(*) FROM baseinfo T2 WHERE T1.flag = T2.flag) > 5) group by flag "
               "order by flag"
            << "7,19";
        // Three four-character codes come before three two-character ones, and ties are ordered by
        // id.
        QTest::newRow("expressions in order by")
            << "select code from baseinfo where flag=13 order by len(code) desc, id"
            << "一室一厅,两室一厅,三室一厅,单间,公寓,商铺";
    }
    void forms() {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(column(statement), expected);
    }

    void deleteStarAndInsertSelect() {
        QSqlQuery q(m_home.connection().database());
        QString error;
        QVERIFY2(AccessSql::exec(q, QStringLiteral("delete * from wcb1"), &error),
                 qPrintable(error));
        // The insert has no blank before select and uses iif in the select list. #...#+id adds the
        // row id as days.
        QVERIFY2(AccessSql::exec(q,
                                 QStringLiteral("insert into wcb1(fw_code,jfdate,zjyxq)select "
                                                "code,iif(flag=21,31,flag),#2024-05-01#+id from "
                                                "baseinfo where flag in (13,21)"),
                                 &error),
                 qPrintable(error));
        // It copies 9 rows from flags 13 and 21. The 3 rows with flag 21 get jfdate 31 through
        // iif, so deleting jfdate=31 removes those 3 and leaves the 6 flag-13 rows.
        QCOMPARE(q.numRowsAffected(), 9);
        QCOMPARE(
            m_home.scalar(QStringLiteral("select zjyxq from wcb1 where fw_code='单间'")).toString(),
            QStringLiteral("2024-05-03"));
        QVERIFY2(AccessSql::exec(q, QStringLiteral("delete * from wcb1 where jfdate=31"), &error),
                 qPrintable(error));
        QCOMPARE(q.numRowsAffected(), 3);
        QCOMPARE(m_home.scalar(QStringLiteral("select count(*) from wcb1")).toInt(), 6);
    }

    // -- failures ---------------------------------------------------------------------------

    void failures_data() {
        // translates says whether translate itself accepts the statement. Rows marked false are
        // refused before SQLite sees them, such as a trailing where, two statements, format, drop
        // table, an open quote, an impossible date or a ? marker. Rows marked true translate but
        // fail while running.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("translates");
        QTest::newRow("unfinished where") << "delete * from baseinfo where" << false;
        QTest::newRow("no table") << "select * from" << false;
        QTest::newRow("second statement") << "select * from cs; delete * from baseinfo" << false;
        QTest::newRow("unknown function") << "select format(zjyxq) from baseinfo" << false;
        QTest::newRow("other statement") << "drop table baseinfo" << false;
        QTest::newRow("open quote") << "delete * from baseinfo where code='A" << false;
        QTest::newRow("bad date") << "delete * from baseinfo where zjyxq=#2024-13-45#" << false;
        QTest::newRow("parameter marker") << "delete * from baseinfo where id=?" << false;
        QTest::newRow("no such table") << "select * from nosuchtable" << true;
        QTest::newRow("no such column") << "update baseinfo set nosuchcolumn=1" << true;
        // For id 21, iif yields '1', and 1+'1'=2 parses. Other rows with a non-numeric code fail
        // the addition, so the update must fail as a whole.
        QTest::newRow("type mismatch on a later row")
            << "update baseinfo set name='x' where id>=21 and 1+iif(id=21,'1',code)=2" << true;
        QTest::newRow("type mismatch while running")
            << "update baseinfo set name='x' where 1+code=2" << true;
    }
    void failures() {
        QFETCH(QString, statement);
        QFETCH(bool, translates);
        const AccessSql::Translation t = AccessSql::translate(statement);
        // Both paths must agree that error is empty exactly when ok is true.
        QCOMPARE(t.ok, translates);
        QCOMPARE(t.error.isEmpty(), translates);
        // The row count and total name length together fingerprint baseinfo. Comparing them before
        // and after shows that a failed statement changed nothing. total() gives 0.0 rather than
        // NULL when every name is NULL.
        const QVariant before =
            m_home.scalar(QStringLiteral("select count(*) || ':' || total(length(name)) from "
                                         "baseinfo"));
        QSqlQuery q(m_home.connection().database());
        QString error;
        QVERIFY(!AccessSql::exec(q, statement, &error));
        // The error text must start with the statement and a newline, followed by a non-empty
        // reason.
        QVERIFY2(error.startsWith(statement + u'\n'), qPrintable(error));
        QVERIFY(error.size() > statement.size() + 1);
        QCOMPARE(m_home.scalar(QStringLiteral("select count(*) || ':' || total(length(name)) "
                                              "from baseinfo")),
                 before);
    }

    void deepNestingIsRefused_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::newRow("brackets") << "("
                                  << ")";
        QTest::newRow("iif") << "iif(1=1,"
                             << ",0)";
        QTest::newRow("not") << "not "
                             << "";
        QTest::newRow("signs") << "-"
                               << "";
        QTest::newRow("sub-selects") << "(select "
                                     << " from cs)";
    }
    void deepNestingIsRefused() {
        QFETCH(QString, open);
        QFETCH(QString, close);
        // Wraps 1 in depth copies of the pattern. For example, iif at depth 2 gives select
        // iif(1=1,iif(1=1,1,0),0) as v from cs, and brackets at depth 2 give select ((1)) as v
        // from cs. not and the minus sign have no closing part.
        auto nested = [&](int depth) -> QString {
            return QStringLiteral("select ") + open.repeated(depth) + QStringLiteral("1") +
                   close.repeated(depth) + QStringLiteral(" as v from cs");
        };
        // Nesting as deep as real statements go still works.
        QVERIFY2(AccessSql::translate(nested(20)).ok,
                 qPrintable(AccessSql::translate(nested(20)).error));
        // Far deeper nesting (it used to overflow the stack) is a clear error instead.
        for (int depth : {300, 5000}) {
            // The uncached path is used so that only the translator itself can answer. Depths 300
            // and 5000 must both give the nesting error message.
            const AccessSql::Translation t = AccessSql::translateUncached(nested(depth));
            QVERIFY(!t.ok);
            QVERIFY2(t.error.contains(QStringLiteral("嵌套太深")), qPrintable(t.error));
        }
    }

    void typedTextMatchesOnlyItselfInLike_data() {
        // SqlText::likeText must escape what was typed so that _, %, [, a backslash and a quote
        // match only themselves. Typed A_1 finds only the code containing A_1, and 50% skips 500,
        // while plain A finds both A codes in fw_code order.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("underscore") << "A_1"
                                    << "A_1-甲";
        QTest::newRow("percent") << "50%"
                                 << "50%折扣";
        QTest::newRow("bracket") << "[B]"
                                 << "[B]栋";
        QTest::newRow("backslash") << "C\\"
                                   << "C\\2";
        QTest::newRow("quote") << "D'"
                               << "D'房";
        QTest::newRow("plain") << "A"
                               << "AB1-乙,A_1-甲";
    }
    void typedTextMatchesOnlyItselfInLike() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        m_home.exec(QStringLiteral("delete from wcb1"));
        // Rows are inserted directly with SqlText::quoted, bypassing translation, so only the LIKE
        // text is under test.
        for (const char* code :
             {"A_1-甲", "AB1-乙", "50%折扣", "500折扣", "[B]栋", "B栋", "C\\2", "C2", "D'房"})
            m_home.exec(QStringLiteral("insert into wcb1(fw_code) values (%1)")
                            .arg(SqlText::quoted(QString::fromUtf8(code))));
        QCOMPARE(column(QStringLiteral("select fw_code from wcb1 where fw_code like '%") +
                        SqlText::likeText(typed) + QStringLiteral("%' order by fw_code")),
                 expected);
    }

    // -- cache ------------------------------------------------------------------------------

    void cacheGivesTheSameTranslation() {
        // Two cached calls and one uncached call must give the same SQL. A failing statement must
        // report the same error on the second call.
        const QString sql = QStringLiteral("select * from cb where isover = false and fw_id =7");
        const AccessSql::Translation first = AccessSql::translate(sql);
        const AccessSql::Translation second = AccessSql::translate(sql);
        const AccessSql::Translation fresh = AccessSql::translateUncached(sql);
        QVERIFY(first.ok && second.ok && fresh.ok);
        QCOMPARE(second.sql, first.sql);
        QCOMPARE(fresh.sql, first.sql);
        const AccessSql::Translation bad = AccessSql::translate(QStringLiteral("select from"));
        QVERIFY(!bad.ok);
        QCOMPARE(AccessSql::translate(QStringLiteral("select from")).error, bad.error);
    }

    void cacheIsSafeAcrossThreads() {
        QStringList statements;
        // i % 50 and i % 7 repeat together every 350 steps, so the 400 statements contain 350
        // distinct texts and 50 repeats. Threads therefore ask the cache for both new and repeated
        // texts.
        for (int i = 0; i < 400; ++i)
            statements << QStringLiteral("select * from cb where fw_id=%1 and lxr='%2'")
                              .arg(i % 50)
                              .arg(i % 7);
        // blockingMapped keeps input order, so each result is compared with a sequential uncached
        // translation at the same index.
        const QList<QString> translated = QtConcurrent::blockingMapped(
            statements, [](const QString& s) { return AccessSql::translate(s).sql; });
        for (int i = 0; i < statements.size(); ++i)
            QCOMPARE(translated[i], AccessSql::translateUncached(statements[i]).sql);
    }
};

// Runs without a GUI application object, since the tests use only SQL and QtConcurrent.
QTEST_GUILESS_MAIN(TestAccessSql)
#include "tst_accesssql.moc"
