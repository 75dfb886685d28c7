// Taking over an old office database, through a reader whose rows the test makes up: how each
// kind of value lands in our columns, ids and counters, what the report says, refusals, and
// putting the new database in place with the old one kept.
#include "TestHome.h"

#include "app/LegacyImport.h"
#include "data/Passwords.h"
#include "data/TDM.h"
#include "services/TclassFileBase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Registers Legacy::Value as a metatype so the data-driven tests can carry it in QTest columns and
// read it back with QFETCH.
Q_DECLARE_METATYPE(Legacy::Value)

using Legacy::JetType;
using Legacy::Value;

namespace {

// One made-up table: its column list and its rows, each row holding one value per column in the
// same order.
struct FakeTable {
    QList<Legacy::Column> columns;
    QList<QList<Value>> rows;
};

// Serves whatever tables a test puts in tablesByName through the Reader interface, so each test
// decides exactly what the old database holds.
class FakeReader : public Legacy::Reader {
public:
    // Keyed by table name; QMap keeps keys sorted, so tables() lists them in name order.
    QMap<QString, FakeTable> tablesByName;
    QString format() const override { return QStringLiteral("Jet 4 (Access 2000-2003)"); }
    QStringList tables() const override { return tablesByName.keys(); }
    // A name not in the map yields an empty FakeTable through value(), so it has no columns and,
    // below, a row count of 0.
    QList<Legacy::Column> columns(const QString& t) const override {
        return tablesByName.value(t).columns;
    }
    qint64 rowCount(const QString& t) const override { return tablesByName.value(t).rows.size(); }
    // Hands rows to the callback one at a time and stops as soon as it returns false; it returns
    // true in every case and leaves the error text untouched.
    bool readRows(const QString& t, const std::function<bool(const QList<Value>&)>& row,
                  QString*) override {
        for (const QList<Value>& r : tablesByName.value(t).rows)
            if (!row(r))
                break;
        return true;
    }
    // A table with the columns `names` of `types`.
    FakeTable& table(const QString& name, const QList<QPair<QString, JetType>>& cols) {
        // operator[] creates the table when absent; calling again with an existing name appends
        // more columns to it.
        FakeTable& t = tablesByName[name];
        for (const auto& c : cols)
            t.columns.append({c.first, c.second, 0});
        // The reference points into the map and holds only until the map next changes.
        return t;
    }
};

// The four tables every old database has, with a few columns each.
FakeReader coreReader() {
    // Each call builds a fresh reader, so rows one test adds never reach another.
    FakeReader r;
    // Ten columns, in the order room() builds its values: id, flag, code, name, expand1, expand5,
    // expand9, expand10, expand20, bm_id.
    r.table("baseinfo", {{"id", JetType::Long},
                         {"flag", JetType::Long},
                         {"code", JetType::Text},
                         {"name", JetType::Text},
                         {"expand1", JetType::Text},
                         {"expand5", JetType::Currency},
                         {"expand9", JetType::DateTime},
                         {"expand10", JetType::Boolean},
                         {"expand20", JetType::Memo},
                         {"bm_id", JetType::Long}});
    r.table("client_into", {{"id", JetType::Long}, {"fw_code", JetType::Text}});
    r.table("cb", {{"id", JetType::Long}, {"fw_id", JetType::Long}, {"ysje", JetType::Double}});
    // tf needs no more than an id column to count as present.
    r.table("tf", {{"id", JetType::Long}});
    return r;
}

// Builds one baseinfo row matching coreReader's ten columns: flag 4, name and expand1 null,
// expand5 the exact amount 1500.0000, bm_id equal to id; room(30) has code A1#30. Only expand9,
// expand10 and expand20 can be passed in.
QList<Value> room(qint64 id, const Value& expand9 = Value::null(),
                  const Value& expand10 = Value::ofBoolean(false),
                  const Value& expand20 = Value::null()) {
    return {Value::ofInteger(id),
            Value::ofInteger(4),
            Value::ofText(QStringLiteral("A1#%1").arg(id)),
            Value::null(),
            Value::null(),
            Value::ofExact(QStringLiteral("1500.0000")),
            expand9,
            expand10,
            expand20,
            Value::ofInteger(id)};
}

// Values read straight from a database file.
QVariant valueIn(const QString& path, const QString& sql) {
    // The connection is named after the address of sql and removed before returning, so a later
    // call reusing that address never meets a connection still registered.
    const QString name = QStringLiteral("check-%1").arg(quintptr(&sql));
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // If the file does not open or the query returns no row, v stays an invalid QVariant,
        // which tests read as null.
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

// Runs build once on construction into a fresh test home and keeps the outcome, report and error
// for the test to check.
struct Built {
    // Declared before path so it is constructed first: path's initializer reads home.path().
    TestHome home;
    QString path;
    LegacyImport::Report report;
    QString error;
    bool ok = false;
    // The new database goes into the home folder as fw.db.import, the file install later takes as
    // its source and removes.
    explicit Built(FakeReader& reader) : path(home.path() + QStringLiteral("/fw.db.import")) {
        report.source = QStringLiteral("fw.mdb");
        ok = LegacyImport::build(reader, path, &report, &error);
    }
    QVariant value(const QString& sql) const { return valueIn(path, sql); }
};

// Turns each problem into "table row column: reason", the form the expected strings use; a
// whole-row problem leaves the column empty, giving "baseinfo id=30 : …".
QStringList problemTexts(const LegacyImport::Report& r) {
    QStringList out;
    for (const LegacyImport::Problem& p : r.problems)
        out << QStringLiteral("%1 %2 %3: %4").arg(p.table, p.row, p.column, p.reason);
    return out;
}

} // namespace

class TestLegacyImport : public QObject {
    Q_OBJECT
private slots:
    // Each case pairs a value read for expand10 with the integer it must be stored as; Jet's true
    // arrives as integer -1 and still stores 1.
    void booleansBecomeOneAndZero_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("yes/no true") << Value::ofBoolean(true) << 1;
        QTest::newRow("yes/no false") << Value::ofBoolean(false) << 0;
        QTest::newRow("integer -1 (Jet's true)") << Value::ofInteger(-1) << 1;
        QTest::newRow("integer 0") << Value::ofInteger(0) << 0;
        QTest::newRow("text True") << Value::ofText("True") << 1;
        QTest::newRow("text 否") << Value::ofText(QStringLiteral("否")) << 0;
    }
    void booleansBecomeOneAndZero() {
        QFETCH(Value, value);
        QFETCH(int, stored);
        FakeReader r = coreReader();
        r.tablesByName["baseinfo"].rows << room(30, Value::null(), value);
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        // typeof makes sure the value is stored as an integer, not as text or a real that only
        // reads as 1 or 0.
        QCOMPARE(b.value("select typeof(expand10) || ':' || expand10 from baseinfo where id=30"),
                 QVariant(QStringLiteral("integer:%1").arg(stored)));
    }

    void datesBecomeOurDateTexts_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("problem");
        // A date at midnight is stored without its time part, while a nonzero time is kept.
        QTest::newRow("date") << Value::ofDateTime("2015-03-01 00:00:00") << QVariant("2015-03-01")
                              << QString();
        QTest::newRow("date and time") << Value::ofDateTime("2015-03-01 08:30:05")
                                       << QVariant("2015-03-01 08:30:05") << QString();
        QTest::newRow("text date")
            << Value::ofText("2015/3/1") << QVariant("2015-03-01") << QString();
        // A real is taken as a day serial number: 42064.5 must become 2015-03-01 12:00:00, the
        // half day giving noon.
        QTest::newRow("serial number")
            << Value::ofReal(42064.5) << QVariant("2015-03-01 12:00:00") << QString();
        QTest::newRow("null") << Value::null() << QVariant() << QString();
        // Text that is no date stays null and is reported once, naming table, id and column.
        QTest::newRow("not a date")
            << Value::ofText(QStringLiteral("三月初")) << QVariant()
            << QStringLiteral("baseinfo id=30 expand9: 值 “三月初” 不是日期，未导入");
    }
    void datesBecomeOurDateTexts() {
        QFETCH(Value, value);
        QFETCH(QVariant, stored);
        QFETCH(QString, problem);
        FakeReader r = coreReader();
        r.tablesByName["baseinfo"].rows << room(30, value);
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        const QVariant v = b.value("select expand9 from baseinfo where id=30");
        // Nullness is compared first, since a null QVariant and an empty string would both turn
        // into an empty toString.
        QCOMPARE(v.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(v.toString(), stored.toString());
        QCOMPARE(problemTexts(b.report), problem.isEmpty() ? QStringList() : QStringList{problem});
    }

    void nullsStayNullAndAmountsStayExact() {
        FakeReader r = coreReader();
        QList<Value> row = room(30);
        // Index 5 is expand5; the trailing zeros of 1234.5600 must be dropped, giving 1234.56.
        row[5] = Value::ofExact(QStringLiteral("1234.5600")); // currency into a text column
        r.tablesByName["baseinfo"].rows << row;
        // cb rows follow cb's three columns: id, fw_id, ysje.
        r.tablesByName["cb"].rows << QList<Value>{Value::ofInteger(1), Value::null(),
                                                  Value::ofReal(0.1 + 0.2)};
        // Empty text read for ysje, a Double column, must be stored as null.
        r.tablesByName["cb"].rows << QList<Value>{Value::ofInteger(2), Value::ofInteger(30),
                                                  Value::ofText("")};
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.value("select expand5 from baseinfo where id=30"), QVariant("1234.56"));
        QVERIFY(
            b.value("select name is null and expand1 is null from baseinfo where id=30").toBool());
        QVERIFY(b.value("select fw_id is null from cb where id=1").toBool());
        // 0.1 + 0.2 is not exactly 0.3; comparing with that same sum checks the double arrives
        // unrounded.
        QCOMPARE(b.value("select ysje from cb where id=1").toDouble(), 0.1 + 0.2);
        QVERIFY(b.value("select ysje is null from cb where id=2").toBool());
        // Columns the file lacks take their defaults.
        QCOMPARE(b.value("select count(*) from cb where isover=0 and istrue=0"), QVariant(2));
    }

    void memosComeWhole() {
        FakeReader r = coreReader();
        // 1200 repetitions come to far more than 16 KB of UTF-8, as the next line checks.
        const QString memo = QStringLiteral("房屋设备清单：空调、冰箱、洗衣机。").repeated(1200);
        QVERIFY(memo.toUtf8().size() > 16 * 1024);
        // A value flagged truncated is still imported as far as it goes, and reported against its
        // row and column.
        Value cut = Value::ofText(QStringLiteral("很长的备注"));
        cut.truncated = true;
        r.tablesByName["baseinfo"].rows
            << room(30, Value::null(), Value::ofBoolean(false), Value::ofText(memo))
            << room(31, Value::null(), Value::ofBoolean(false), cut);
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.value("select expand20 from baseinfo where id=30").toString(), memo);
        QCOMPARE(problemTexts(b.report),
                 QStringList{"baseinfo id=31 expand20: 内容超过 4 MB，只导入了开头部分"});
    }

    void chineseTextIsKept() {
        FakeReader r = coreReader();
        QList<Value> row = room(30);
        // Index 3 is name; the text mixes Chinese, a middle dot and a single quote, all of which
        // must reach the database unaltered.
        row[3] = Value::ofText(QStringLiteral("张三·O'Brien 有限公司"));
        r.tablesByName["baseinfo"].rows << row;
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.value("select name from baseinfo where id=30"),
                 QVariant(QStringLiteral("张三·O'Brien 有限公司")));
    }

    // Ids come over unchanged, and each table's next id must pass both its highest id and any
    // counter the file has.
    void idsAreKeptAndCountersPassThem() {
        FakeReader r = coreReader();
        r.tablesByName["baseinfo"].rows << room(5) << room(900);
        r.tablesByName["cb"].rows << QList<Value>{Value::ofInteger(40000), Value::ofInteger(5),
                                                  Value::ofReal(10)};
        r.tablesByName["client_into"].rows
            << QList<Value>{Value::ofInteger(7), Value::ofText("A1#5")};
        // The file's own counters: baseinfo's lags behind its ids, client_into's is ahead.
        r.table("maxvalue", {{"tablename", JetType::Text}, {"id", JetType::Long}});
        r.tablesByName["maxvalue"].rows
            << QList<Value>{Value::ofText("baseinfo"), Value::ofInteger(800)}
            << QList<Value>{Value::ofText("client_into"), Value::ofInteger(50)};
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.value("select group_concat(id) from (select id from baseinfo order by id)"),
                 QVariant("5,900"));
        // The home's connection is closed before install replaces the database file under it.
        b.home.connection().close();
        QString error;
        QVERIFY(LegacyImport::install(b.path, b.home.dbPath(), b.home.path() + "/fw.mdb", &b.report,
                                      &error));
        TDM dm;
        QVERIFY(dm.connection().open(b.home.dbPath(), &error));
        // baseinfo: counter 800 but highest id 900, so 901; client_into: counter 50 over id 7, so
        // 51; cb has no counter, so 40000 gives 40001; tf has neither rows nor counter, so 1.
        QCOMPARE(dm.NextId("baseinfo"), 901);
        QCOMPARE(dm.NextId("client_into"), 51);
        QCOMPARE(dm.NextId("cb"), 40001);
        QCOMPARE(dm.NextId("tf"), 1);
    }

    void rowsWithoutOrWithRepeatedIdAreReported() {
        FakeReader r = coreReader();
        // Rows are 30, 30, 31 and then 32; the second 30 is dropped, and the null-id row gets 33,
        // one past the highest id 32, though it was read before 32.
        r.tablesByName["baseinfo"].rows << room(30) << room(30) << room(31);
        // last() is still room(31) here; its id is set to null, so no row keeps 31.
        r.tablesByName["baseinfo"].rows.last()[0] = Value::null();
        r.tablesByName["baseinfo"].rows << room(32);
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        // The row without id comes after every row with one, so it takes no id of theirs.
        QCOMPARE(b.value("select group_concat(id) from (select id from baseinfo order by id)"),
                 QVariant("30,32,33"));
        QCOMPARE(problemTexts(b.report),
                 (QStringList{"baseinfo id=30 : 与前面的行 id 重复，整行未导入",
                              "baseinfo id=33 id: 原文件中 id 为空，已给新 id"}));
        // Index 0 is baseinfo; read counts all four rows, imported only the three kept.
        QCOMPARE(b.report.tables.value(0).read, 4);
        QCOMPARE(b.report.tables.value(0).imported, 3);
    }

    // Rows with flag 9 hold the passwords in these cases; index 2 is code and index 4 is expand1,
    // where the clear password sits.
    void operatorPasswordsAreStoredHashed() {
        FakeReader r = coreReader();
        QList<Value> op = room(40);
        op[1] = Value::ofInteger(9);
        op[2] = Value::ofText("zhang");
        op[4] = Value::ofText("secret1");
        QList<Value> noPassword = room(41);
        noPassword[1] = Value::ofInteger(9);
        noPassword[2] = Value::ofText("system");
        r.tablesByName["baseinfo"].rows << op << noPassword;
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        const QString stored = b.value("select expand1 from baseinfo where id=40").toString();
        QVERIFY(Passwords::isHash(stored));
        QVERIFY(Passwords::matches(stored, "secret1"));
        QVERIFY(!Passwords::matches(stored, "secret2"));
        // A flag-9 row whose expand1 is null must keep it null.
        QVERIFY(b.value("select expand1 is null from baseinfo where id=41").toBool());
    }

    void reportsColumnsAndTablesThatDoNotMatch() {
        FakeReader r = coreReader();
        // cb gets a fourth column the program does not have, so each cb row must carry four
        // values.
        r.tablesByName["cb"].columns.append({"oldfee", JetType::Currency, 8});
        r.tablesByName["cb"].rows << QList<Value>{Value::ofInteger(1), Value::ofInteger(5),
                                                  Value::ofReal(10), Value::ofExact("3.0000")};
        // A table the program has no use for is listed in the report but not imported.
        r.table("Switchboard Items", {{"ItemNumber", JetType::Integer}});
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        const QString text = b.report.text();
        QVERIFY2(text.contains(QStringLiteral("  cb：oldfee (Currency)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("文件中本程序不用的表（未导入）：Switchboard Items")),
                 qPrintable(text));
        // cs and maxvalue are tables the program has that the file lacks; they keep the program's
        // initial rows.
        QVERIFY2(
            text.contains(QStringLiteral("文件中没有的表（保留本程序的初始记录）：cs、maxvalue")),
            qPrintable(text));
        // Index 2 must be cb; lxr is a cb column the program has that the reader's cb lacks, so it
        // is listed as missing.
        QCOMPARE(b.report.tables.value(2).table, QStringLiteral("cb"));
        QVERIFY(b.report.tables.value(2).missingColumns.contains("lxr"));
        // Our settings row stays where the file has none.
        QCOMPARE(b.value("select count(*) from cs"), QVariant(1));
    }

    // Removing two of the four core tables must make build fail with an error naming both, leaving
    // no output file behind.
    void refusesAFileWithoutTheCoreTables() {
        FakeReader r = coreReader();
        r.tablesByName.remove("cb");
        r.tablesByName.remove("tf");
        Built b(r);
        QVERIFY(!b.ok);
        QCOMPARE(b.error, QStringLiteral("文件中没有表 cb、tf，不是本系统的旧数据库，不能导入"));
        QVERIFY(!QFile::exists(b.path));
    }

    void installKeepsTheOldDatabaseAndTakesTheIniFilesAlong() {
        FakeReader r = coreReader();
        r.tablesByName["baseinfo"].rows << room(30, Value::null(), Value::ofBoolean(true));
        // Index 9 is bm_id; with expand10 true and no bm_id, the row is one the start-up repairs
        // must fill in.
        r.tablesByName["baseinfo"].rows.last()[9] = Value::null(); // no display order
        Built b(r);
        QVERIFY2(b.ok, qPrintable(b.error));
        // Row 500 goes into the current database only, to show where install keeps it.
        b.home.exec("insert into baseinfo (id, flag, code) values (500, 4, 'OLD#1')");
        b.home.connection().close();

        // The old program's INI files lie beside its database, in GBK.
        QTemporaryDir old;
        // Written under an upper-case name; install copies it as fields.ini.
        const QByteArray gbk("[Ffield]\r\nfield0=\xb9\xdc\xc0\xed\xb7\xd1\r\n"); // 管理费
        QFile f(old.filePath("FIELDS.INI"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gbk);
        f.close();

        QString error;
        // fw.mdb is never created in old; only the folder of that path is where FIELDS.INI lies.
        QVERIFY2(LegacyImport::install(b.path, b.home.dbPath(), old.filePath("fw.mdb"), &b.report,
                                       &error),
                 qPrintable(error));
        // Installing moves the built file into place, so fw.db.import is gone.
        QVERIFY(!QFile::exists(b.path));
        // keptAs is the old database's new path under BackUp, and must still hold row 500, which
        // the installed database lacks.
        QVERIFY(b.report.keptAs.contains(QStringLiteral("/BackUp/before-import-")));
        QCOMPARE(valueIn(b.report.keptAs, "select code from baseinfo where id=500"),
                 QVariant("OLD#1"));
        QVERIFY(valueIn(b.home.dbPath(), "select count(*) from baseinfo where id=500").toInt() ==
                0);
        // The start-up repairs ran: an occupied room without order or paid-until date.
        QCOMPARE(valueIn(b.home.dbPath(), "select bm_id || ' ' || zjyxq from baseinfo where id=30"),
                 QVariant("9999 2000-01-01"));
        QFile copied(b.home.path() + "/fields.ini");
        QVERIFY(copied.open(QIODevice::ReadOnly));
        // The bytes are copied unchanged, yet ReadIniString still decodes them into the expected
        // text.
        QCOMPARE(copied.readAll(), gbk);
        QCOMPARE(TclassFileBase().ReadIniString(b.home.path() + "/fields.ini", "Ffield", "field0"),
                 QStringLiteral("管理费"));
        // The report lists each INI file once, under its lower-case name.
        QCOMPARE(b.report.iniFiles, QStringList{"fields.ini"});
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestLegacyImport)
#include "tst_legacyimport.moc"
