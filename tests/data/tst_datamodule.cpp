/*
 * Exercises the TDM data module and the classes around it against a real database. It covers the
 * id counter, the add/save/delete commands, the SQL helpers that log failed statements to a dated
 * log file and throw SqlError, the input checks, the code and operator lookups, the catalogue
 * statement builder, INI files in GBK or UTF-8, settings loading, startup repairs, Dataset editing
 * and conflicts, nested transactions and DatasetModel. Most tests build a Fixture that gives a
 * connected dm along with exec and scalar on the same home. PromptRecorder captures the texts of
 * messages shown and feeds queued answers to confirmation questions, so tests can check exactly
 * what the user would have seen.
 */
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/CatalogSql.h"
#include "data/DatasetModel.h"
#include "data/Passwords.h"
#include "data/SqlError.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/TclassDataBase.h"
#include "data/Transaction.h"
#include "services/AppPaths.h"
#include "services/TextCodec.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// Reads a file as UTF-8 text, giving an empty string if it cannot be opened. It is used for the
// log file and for INI files expected to be UTF-8.
QString readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Replaces a file's whole content with the given bytes as they are, so a GBK-encoded INI file can
// be put in place without conversion.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

using Fixture = ConnectedHome;

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT

private slots:
    // With maxvalue emptied, "tf" starts at 1 and leaves its counter row. "baseinfo" starts at 23
    // because NextId also looks past the 22 seed rows. Each call adds a counter row, which gives 2
    // rows for the two calls.
    void nextIdHandsOutConsecutiveIds() {
        Fixture f;
        f.home.exec(QStringLiteral("delete from maxvalue"));
        QCOMPARE(f.dm.NextId(QStringLiteral("tf")), 1);
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from maxvalue where tablename='tf' and id=1"))
                .toInt(),
            1);
        const qint64 a = f.dm.NextId(QStringLiteral("baseinfo"));
        const qint64 b = f.dm.NextId(QStringLiteral("baseinfo"));
        QCOMPARE(a, 23); // the seed rows hold 1..22 although the counter was emptied
        QCOMPARE(b, a + 1);
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from maxvalue where tablename='baseinfo'"))
                .toInt(),
            2);
    }

    // The counter says 15, but a baseinfo row already holds 40, so the id must come from the
    // larger of the two: 41. A table name with surrounding spaces is trimmed and continues the
    // same counter at 42.
    void nextIdNeverReusesAnIdAfterTheCounterWasReset() {
        Fixture f;
        f.home.exec(
            QStringLiteral("insert into baseinfo(id, flag, code) values (40, 4, 'A1#101')"));
        f.home.exec(QStringLiteral("delete from maxvalue"));
        f.home.exec(QStringLiteral("insert into maxvalue(tablename, id) values ('baseinfo', 15)"));
        QCOMPARE(f.dm.NextId(QStringLiteral("baseinfo")), 41);
        QCOMPARE(f.dm.NextId(QStringLiteral(" baseinfo ")), 42);
    }

    // A trigger makes every insert into maxvalue fail. NextId must then throw an SqlError carrying
    // the trigger's reason rather than hand out an id.
    void nextIdFailsWhenItsCounterCannotMove() {
        Fixture f;
        const qint64 before =
            f.scalar(QStringLiteral("select max(id) from maxvalue where tablename='cb'"))
                .toLongLong();
        // The counter refuses the new row, as a full disk or a read-only file would.
        f.home.exec(QStringLiteral("create trigger no_counter before insert on maxvalue "
                                   "begin select raise(fail, 'counter is read-only'); end"));
        try {
            f.dm.NextId(QStringLiteral("cb"));
            QFAIL("an id was handed out without its counter");
        } catch (const SqlError& e) {
            QVERIFY2(e.reason().contains(QStringLiteral("counter is read-only")),
                     qPrintable(e.reason()));
        }
        // An appended record that needs the id is not written, and says why.
        Dataset ds(&f.dm.connection());
        // The dataset asks this provider for the id of an appended row when it posts, so the
        // counter failure surfaces from post.
        ds.setIdProvider([&](const QString& t) { return f.dm.NextId(t); });
        ds.setSql(QStringLiteral("select * from cb where id=0"));
        QVERIFY(ds.open());
        ds.append();
        ds.setValue(QStringLiteral("fw_code"), QStringLiteral("A1#101"));
        QString error;
        QVERIFY(!ds.post(&error));
        QVERIFY2(error.contains(QStringLiteral("counter is read-only")), qPrintable(error));
        // Neither the bill nor a counter row was written: cb stays empty and the highest cb
        // counter id is what it was before.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from cb")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("select max(id) from maxvalue where tablename='cb'"))
                     .toLongLong(),
                 before);
    }

    // Add appends a row to ds with a fresh id above every baseinfo id, and Save posts it. Delete
    // asks for confirmation, answered yes here, and then removes the row.
    void recordCommandsAddSaveAndDelete() {
        Fixture f;
        PromptRecorder prompt;
        const TclassDataBase db;
        Dataset ds(&f.dm.connection());
        ds.setSql(QStringLiteral("select * from baseinfo where flag=13"));
        QVERIFY(ds.open());
        const qint64 id = db.addEditDel.Add(f.dm, ds, QStringLiteral("baseinfo"));
        QVERIFY(id > f.scalar(QStringLiteral("select max(id) from baseinfo")).toLongLong());
        ds.setValue(QStringLiteral("flag"), 13);
        ds.setValue(QStringLiteral("code"), QStringLiteral("复式"));
        QVERIFY(db.addEditDel.Save(f.dm, ds));
        QCOMPARE(
            f.scalar(QStringLiteral("select code from baseinfo where id=%1").arg(id)).toString(),
            QStringLiteral("复式"));
        // The answer is queued before Delete because Delete shows its question and reads the next
        // answer.
        prompt.answers << true;
        db.addEditDel.Delete(f.dm, ds, QStringLiteral("户型"));
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from baseinfo where id=%1").arg(id)).toInt(),
            0);
    }

    // RefreshDataset returns true while the table exists. After the rename it throws SqlError with
    // the dataset's own statement and a reason naming the table, leaves the dataset closed and
    // appends the statement to today's log file, named yyyy-MM-dd followed by Log.Txt.
    void refreshDatasetReportsAFailedOpen() {
        Fixture f;
        Dataset ds(&f.dm.connection());
        ds.setSql(QStringLiteral("select * from baseinfo where flag=13"));
        QVERIFY(f.dm.RefreshDataset(ds));
        QVERIFY(!ds.isEmpty());
        f.home.exec(QStringLiteral("alter table baseinfo rename to baseinfo_gone"));
        try {
            f.dm.RefreshDataset(ds);
            QFAIL("a broken table showed as an empty list");
        } catch (const SqlError& e) {
            QCOMPARE(e.statement(), ds.sql());
            QVERIFY2(e.reason().contains(QStringLiteral("baseinfo")), qPrintable(e.reason()));
        }
        QVERIFY(!ds.isOpen());
        const QString logPath = AppPaths::path(
            AppFile::LogDir, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral("Log.Txt"));
        QVERIFY(readAll(logPath).contains(ds.sql()));
    }

    // The seed has operators (flag 9) but no rooms (flag 4), so HasRows answers false and then
    // true. Failing statements in HasRows and OpenSql throw SqlError, whose what() is the
    // statement, and leave cdsPublic closed.
    void hasRowsAndOpenSqlFailuresAreLoggedAndRaised() {
        Fixture f;
        PromptRecorder prompt;
        TclassDataType& sql = AllClasses().dataType;
        QVERIFY(
            !sql.HasRows(QStringLiteral("select * from baseinfo where flag=4"), *f.dm.cdsPublic));
        QVERIFY(
            sql.HasRows(QStringLiteral("select * from baseinfo where flag=9"), *f.dm.cdsPublic));
        const QString bad1 = QStringLiteral("select * from no_such_table");
        const QString bad2 = QStringLiteral("select nosuchcolumn from cs");
        QVERIFY_THROWS_EXCEPTION(SqlError, sql.HasRows(bad1, *f.dm.cdsPublic));
        QVERIFY(!f.dm.cdsPublic->isOpen());
        try {
            sql.OpenSql(bad2, *f.dm.cdsPublic);
            QFAIL("no error raised");
        } catch (const SqlError& e) {
            QCOMPARE(QString::fromStdString(e.what()), bad2);
        }
        const QString logPath = AppPaths::path(
            AppFile::LogDir, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral("Log.Txt"));
        // The log holds exactly the two failing statements, each ended with CRLF and in call
        // order, so successful calls write nothing there.
        QCOMPARE(readAll(logPath), bad1 + QStringLiteral("\r\n") + bad2 + QStringLiteral("\r\n"));
        // a failing execute only answers false
        QVERIFY(!sql.ExecSql(QStringLiteral("update nosuch set a=1"), *f.dm.cdsPublic));
        QVERIFY(sql.ExecSql(QStringLiteral("update cs set comp='x'"), *f.dm.cdsPublic));
        QVERIFY(prompt.texts.isEmpty());
    }

    // RequireAll checks the texts in order and shows one message, for the first empty one, the
    // second field here. RequireText trims, so " a " passes and blanks alone fail.
    void requireTextAndRequireAll() {
        PromptRecorder prompt;
        QVERIFY(!TDM::RequireAll(
            {QStringLiteral("x"), QString(), QString()},
            {QStringLiteral("房号"), QStringLiteral("名称"), QStringLiteral("日期")}));
        QCOMPARE(prompt.texts, QStringList{QStringLiteral("名称不能为空!")});
        QVERIFY(TDM::RequireText(QStringLiteral(" a "), QStringLiteral("名称")));
        QVERIFY(!TDM::RequireText(QStringLiteral("   "), QStringLiteral("名称")));
    }

    // Empty text counts as 0. A trailing unit, "nan" and "inf" in either case or sign are refused,
    // even where a plain float parse would take them.
    void checkNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("empty counts as 0") << QString() << true;
        QTest::newRow("decimal") << QStringLiteral("12.5") << true;
        QTest::newRow("negative") << QStringLiteral("-3") << true;
        QTest::newRow("unit after it") << QStringLiteral("12元") << false;
        QTest::newRow("not a number") << QStringLiteral("nan") << false;
        QTest::newRow("infinite") << QStringLiteral("inf") << false;
        QTest::newRow("infinite with sign") << QStringLiteral("-INF") << false;
    }
    // A refused text shows the same message exactly once, and an accepted one shows nothing.
    void checkNumber() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        PromptRecorder prompt;
        QCOMPARE(TDM::CheckNumber(text), number);
        QCOMPARE(prompt.texts,
                 number ? QStringList() : QStringList{QStringLiteral("输入不正确,请输入数值型!")});
    }

    // Adds room A1#101 with expand8 = 2 and expand10 = 0 on top of the seed rows.
    void codeChecksAndInUse() {
        Fixture f;
        f.home.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand8, expand10) values "
                                   "(30, 4, 'A1#101', 2, 0)"));
        QVERIFY(!f.dm.CodeFree(16, QStringLiteral("A1")));    // building numbers live in expand4
        QVERIFY(f.dm.CodeFree(16, QStringLiteral("一号楼"))); // ... not in code
        QVERIFY(!f.dm.CodeFree(13, QStringLiteral("单间")));
        // The code counts as free when it is the record's own old code, and as taken when the old
        // code differs.
        QVERIFY(f.dm.CodeFreeExcept(13, QStringLiteral("单间"), QStringLiteral("单间")));
        QVERIFY(!f.dm.CodeFreeExcept(13, QStringLiteral("单间"), QStringLiteral("公寓")));
        // Room 30 stores 2 in expand8, so record 2 counts as used, while 3 and a flag with no
        // users count as unused.
        QVERIFY(!f.dm.RecordUnused(13, QStringLiteral("2")));
        QVERIFY(f.dm.RecordUnused(13, QStringLiteral("3")));
        QVERIFY(f.dm.RecordUnused(99, QStringLiteral("2")));
        // Room 30 was inserted with expand10 = 0.
        QVERIFY(f.dm.RoomIsVacant(QStringLiteral("30")));
        QCOMPARE(f.dm.RoomCodeList(), QStringList{QStringLiteral("A1#101")});
        QCOMPARE(f.dm.BuildingRentalType(QStringLiteral("A1")), QStringLiteral("房屋出租"));
        QCOMPARE(f.dm.BuildingType(QStringLiteral("A1")), QStringLiteral("住宅"));
        // An empty building name gives an empty type instead of a lookup.
        QCOMPARE(f.dm.BuildingType(QString()), QString());
    }

    void operatorLookup_data() {
        // Stored values are SQL literals inserted as written, so "NULL" stores a null and "''" an
        // empty password.
        QTest::addColumn<QString>("stored"); // "NULL" for a null password
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("null password, empty typed") << "NULL"
                                                    << "li"
                                                    << "" << true;
        QTest::newRow("empty password, empty typed") << "''"
                                                     << "li"
                                                     << "" << true;
        QTest::newRow("wrong password") << "'abc'"
                                        << "li"
                                        << "abd" << false;
        QTest::newRow("right password") << "'abc'"
                                        << "li"
                                        << "abc" << true;
        QTest::newRow("quote in login") << "'abc'"
                                        << "o'brien"
                                        << "abc" << true;
        QTest::newRow("quote trick in password") << "'abc'"
                                                 << "li"
                                                 << "' or '1'='1" << false;
    }
    void operatorLookup() {
        QFETCH(QString, stored);
        QFETCH(QString, login);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        Fixture f;
        // The login is put in the statement with each quote doubled, so "o'brien" stays one
        // literal.
        f.home.exec(
            QStringLiteral("insert into baseinfo(id, flag, code, name, expand1) values (50, 9, "
                           "'%1', '李四', %2)")
                .arg(QString(login).replace(QLatin1String("'"), QLatin1String("''")), stored));
        const TDM::OperatorMatch m = f.dm.FindOperator(login, typed);
        // A non-empty foundDate is what marks a match, and on a match it holds today's date.
        QCOMPARE(!m.foundDate.isEmpty(), found);
        if (found) {
            QCOMPARE(m.id, 50);
            QCOMPARE(m.name, QStringLiteral("李四"));
            QCOMPARE(m.foundDate, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            // A password found in clear is stored hashed from then on and still logs in.
            QVERIFY(f.scalar(QStringLiteral("select expand1 from baseinfo where id=50"))
                        .toString()
                        .startsWith(QLatin1String("$argon2id$")));
            QVERIFY(!f.dm.FindOperator(login, typed).foundDate.isEmpty());
        } else {
            // A failed try leaves the stored password as it was.
            QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where id=50 and "
                                             "expand1 is ") +
                              stored)
                         .toInt(),
                     1);
        }
    }

    // SetOperatorPassword takes the login, the new password and the old one. It answers 1 when the
    // old password is wrong and 0 when it changes, and an empty old password matches the seed's
    // system operator.
    void passwordChange() {
        Fixture f;
        QCOMPARE(f.dm.SetOperatorPassword(QStringLiteral("system"), QStringLiteral("n'ew"),
                                          QStringLiteral("wrong")),
                 1);
        QCOMPARE(
            f.dm.SetOperatorPassword(QStringLiteral("system"), QStringLiteral("n'ew"), QString()),
            0);
        // Stored as a salted hash: neither the typed text nor the same text twice.
        const QString stored =
            f.scalar(QStringLiteral("select expand1 from baseinfo where code='system'")).toString();
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!stored.contains(QLatin1String("n'ew")));
        // A fresh hash of the same text differs from the stored one, which shows each hash carries
        // its own salt.
        QVERIFY(stored != Passwords::hash(QStringLiteral("n'ew")));
        // Changing the password also sets clientflag to this value.
        QCOMPARE(f.scalar(QStringLiteral("select clientflag from baseinfo where code='system'"))
                     .toString(),
                 QStringLiteral("6666666666"));
        QVERIFY(!f.dm.FindOperator(QStringLiteral("system"), QStringLiteral("n'ew"))
                     .foundDate.isEmpty());
        // After the change only the exact new text logs in. A prefix, a quoted always-true
        // condition and an empty password all find nothing.
        QVERIFY(
            f.dm.FindOperator(QStringLiteral("system"), QStringLiteral("n'e")).foundDate.isEmpty());
        QVERIFY(f.dm.FindOperator(QStringLiteral("system"), QStringLiteral("' or '1'='1"))
                    .foundDate.isEmpty());
        QVERIFY(f.dm.FindOperator(QStringLiteral("system"), QString()).foundDate.isEmpty());
    }

    void catalogue() {
        // An unknown catalogue number gives an empty statement.
        QCOMPARE(CatalogSql(100), QString());
        QCOMPARE(CatalogSql(13, QStringLiteral("7")),
                 QStringLiteral("select * from cb where isover = false and fw_id =7"));
        // an id that is not a number matches nothing instead of changing the statement
        QCOMPARE(CatalogSql(43, QStringLiteral("1 or 1=1")),
                 QStringLiteral("select * from baseinfo where flag=2 and id=null"));
        // Text arguments are placed as quoted literals with inner quotes doubled.
        QVERIFY(CatalogSql(20, QStringLiteral("5"), {}, QStringLiteral("O'Neil"),
                           QStringLiteral("2014-08-01 10:00:00"))
                    .contains(QStringLiteral("'O''Neil' as kdr,'2014-08-01 10:00:00' as kdrq")));
        Fixture f;
        // Every listed catalogue statement must run against the real schema. Number 12 is run with
        // execute, where any result of zero or more counts as success, and the others are opened
        // as queries.
        for (int n : {3, 4, 5, 7, 12, 13, 18, 19, 20, 22, 24, 42, 43, 69}) {
            Dataset ds(&f.dm.connection());
            ds.setSql(CatalogSql(n, QStringLiteral("1"), QStringLiteral("x")));
            QString error;
            const bool ok = n == 12 ? ds.execute(&error) >= 0 : ds.open(&error);
            QVERIFY2(ok, qPrintable(QString::number(n) + QLatin1Char(' ') + error));
        }
    }

    // Catalogue 20 builds a bill's print row. myrq joins cb_update and zjyxq with 至, cbrq joins
    // up_cbdatetime and cbdatetime, cmemo comes from the room's expand20, and kdr is the name
    // passed in.
    void billTextsOfTheCatalogue() {
        Fixture f;
        f.home.exec(QStringLiteral(
            "insert into baseinfo(id, flag, code, expand20) values (30, 4, 'A1#101', '朝南')"));
        f.home.exec(QStringLiteral(
            "insert into cb(id, fw_id, fwzj, cb_update, zjyxq, up_cbdatetime, cbdatetime) values "
            "(1, 30, 900, '2014-08-01', '2014-08-31', '2014-07-01', '2014-08-01'),"
            "(2, 30, -1, '2014-08-01', '2014-08-31', '2014-07-01', '2014-08-01')"));
        Dataset ds(&f.dm.connection());
        ds.setSql(CatalogSql(20, QStringLiteral("1"), {}, QStringLiteral("张三"),
                             QStringLiteral("2014-08-02 09:00:00")));
        QVERIFY(ds.open());
        QCOMPARE(ds.fieldByName(QStringLiteral("myrq")).asString(),
                 QStringLiteral("2014-08-01至2014-08-31"));
        QCOMPARE(ds.fieldByName(QStringLiteral("cbrq")).asString(),
                 QStringLiteral("2014-07-01至2014-08-01"));
        QCOMPARE(ds.fieldByName(QStringLiteral("cmemo")).asString(), QStringLiteral("朝南"));
        QCOMPARE(ds.fieldByName(QStringLiteral("kdr")).asString(), QStringLiteral("张三"));
        // Bill 2 differs from bill 1 only by fwzj = -1, and its two date ranges come out empty.
        ds.setSql(CatalogSql(20, QStringLiteral("2"), {}, QStringLiteral("张三"),
                             QStringLiteral("2014-08-02 09:00:00")));
        QVERIFY(ds.open());
        QCOMPARE(ds.fieldByName(QStringLiteral("myrq")).asString(), QString());
        QCOMPARE(ds.fieldByName(QStringLiteral("cbrq")).asString(), QString());
    }

    void iniFiles() {
        TestHome home;
        PromptRecorder prompt;
        TclassFileBase files;
        const QString gbk = AppPaths::path(AppFile::Home, QStringLiteral("gbk.ini"));
        writeBytes(gbk, TextCodec::toGbk(QStringLiteral(
                            "[login1]\r\nsys_gg=欢迎使用\r\nip=1\r\n[other]\r\nx=2\r\n")));
        // ReadIniString decodes the GBK file. A key missing from the section, a missing section
        // and a missing file all give an empty string.
        QCOMPARE(files.ReadIniString(gbk, QStringLiteral("login1"), QStringLiteral("sys_gg")),
                 QStringLiteral("欢迎使用"));
        QCOMPARE(files.ReadIniString(gbk, QStringLiteral("login1"), QStringLiteral("x")),
                 QString());
        QCOMPARE(files.ReadIniString(gbk, QStringLiteral("nosection"), QStringLiteral("ip")),
                 QString());
        QCOMPARE(files.ReadIniString(gbk + QStringLiteral(".missing"), QStringLiteral("login1"),
                                     QStringLiteral("ip")),
                 QString());
        // writing keeps the GBK encoding and the other lines
        QVERIFY(files.WriteIniString(gbk, QStringLiteral("login1"), QStringLiteral("ip"),
                                     QStringLiteral("本机")));
        QVERIFY(files.WriteIniString(gbk, QStringLiteral("other"), QStringLiteral("y"),
                                     QStringLiteral("三")));
        QFile raw(gbk);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(
            TextCodec::fromGbk(raw.readAll()),
            QStringLiteral("[login1]\r\nsys_gg=欢迎使用\r\nip=本机\r\n[other]\r\nx=2\r\ny=三\r\n"));
        // a new file is UTF-8
        const QString fresh = AppPaths::path(AppFile::Home, QStringLiteral("new.ini"));
        QVERIFY(files.WriteIniString(fresh, QStringLiteral("Ffield"), QStringLiteral("ls"),
                                     QStringLiteral("冷水")));
        QCOMPARE(readAll(fresh), QStringLiteral("[Ffield]\r\nls=冷水\r\n"));
        QCOMPARE(files.ReadIniString(fresh, QStringLiteral("Ffield"), QStringLiteral("ls")),
                 QStringLiteral("冷水"));
        QVERIFY(prompt.texts.isEmpty());
        // an impossible write shows the message once
        QVERIFY(!files.WriteIniString(
            AppPaths::path(AppFile::Home, QStringLiteral("no/such/dir/a.ini")), QStringLiteral("s"),
            QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(prompt.texts,
                 QStringList{QStringLiteral("写InI文件错误，请查看输入信息是否正确！")});
    }

    void settingsFromIniAndSettingsRow() {
        TestHome home;
        TclassFileBase files;
        // TDM reads the field names from the GBK-encoded FieldsIni when constructed, before any
        // connection. db and sys_gg, not in that file, stay empty.
        writeBytes(AppPaths::path(AppFile::FieldsIni),
                   TextCodec::toGbk(QStringLiteral("[Ffield]\r\nfield0=管理费\r\nls=冷水\r\n")));
        {
            TDM dm;
            QCOMPARE(dm.settings().field0, QStringLiteral("管理费"));
            QCOMPARE(dm.settings().ls, QStringLiteral("冷水"));
            QCOMPARE(dm.settings().db, QString());
            QCOMPARE(dm.settings().sys_gg, QString());
            home.exec(QStringLiteral(
                "update cs set comp='安居', mrjz=5, md1=100, md2=2, md3=1, ismoney=1"));
            // Connecting loads the cs row into settings: mrjz as a number, md1 and md2 as text,
            // ismoney as true and iscb as false.
            QVERIFY(dm.ConnectDatabase(QString()));
            QCOMPARE(dm.settings().comp, QStringLiteral("安居"));
            QCOMPARE(dm.settings().mrjz, 5);
            QCOMPARE(dm.settings().md1, QStringLiteral("100"));
            QCOMPARE(dm.settings().md2, QStringLiteral("2"));
            QVERIFY(dm.settings().ismoney);
            QVERIFY(!dm.settings().iscb);
        }
        // the first connection leaves login.ini with the single key ip
        QCOMPARE(files.ReadIniString(AppPaths::path(AppFile::LoginIni), QStringLiteral("login1"),
                                     QStringLiteral("ip")),
                 QString());
        // Checked after the block, once dm has been destroyed: login.ini then holds only the
        // login1 section with an empty ip, which is why reading ip gives nothing.
        QCOMPARE(readAll(AppPaths::path(AppFile::LoginIni)), QStringLiteral("[login1]\r\nip=\r\n"));
    }

    void sharedDatasetFailureStopsReopening() {
        Fixture f;
        PromptRecorder prompt;
        f.dm.cdsAdd->setSql(QStringLiteral("select * from nosuch"));
        f.home.exec(QStringLiteral("update cs set comp='new'"));
        // The shared datasets are reopened in turn. cdsAdd's statement fails, so reopening stops
        // there: the datasets before it are open and those after it are not.
        QVERIFY(!f.dm.ReopenSharedDatasets());
        QCOMPARE(prompt.texts, QStringList{QStringLiteral("cdsAddData Error!")});
        QVERIFY(f.dm.cdsOpr->isOpen() && f.dm.cdsHx->isOpen());
        QVERIFY(!f.dm.cdsWxtype->isOpen() && !f.dm.cdsCs->isOpen());
        // Settings are not reloaded from cs after the failure, so the company name stays the old
        // one.
        QVERIFY(f.dm.settings().comp != QStringLiteral("new"));
    }

    void startupRepairs() {
        Fixture f;
        // Room 30 is let (expand10 = 1) with no bm_id and no zjyxq. Room 31 is empty, and room 32
        // is let with its own date.
        f.home.exec(
            QStringLiteral("insert into baseinfo(id, flag, code, bm_id, expand10, zjyxq) values "
                           "(30, 4, 'A1#101', null, 1, null), (31, 4, 'A1#102', 3, 0, null), (32, "
                           "4, 'A1#103', 4, 1, '2015-01-01')"));
        // A1#101 has two leases, the later one starting 2014-08-05. Two leases have blank room
        // numbers.
        f.home.exec(QStringLiteral(
            "insert into client_into(id, fw_code, istrue, zjyxq, zjyxq_zx, startdate, kdrq) values "
            "(1, 'A1#101', 1, '2014-09-01', null, '2014-08-01', null),"
            "(2, 'A1#101', 1, '2014-10-01', '2014-11-01', '2014-08-05', '2014-08-06'),"
            "(3, 'A1#103', 1, '2014-10-01', null, '2014-08-05', null),"
            "(4, '', 1, null, null, null, null), (5, '', 1, null, null, null, null)"));
        QVERIFY(f.dm.RunStartupRepairs());
        // A missing bm_id becomes 9999, and a set one such as 3 is kept.
        QCOMPARE(f.scalar(QStringLiteral("select bm_id from baseinfo where id=30")).toInt(), 9999);
        QCOMPARE(f.scalar(QStringLiteral("select bm_id from baseinfo where id=31")).toInt(), 3);
        QCOMPARE(f.scalar(QStringLiteral("select zjyxq from baseinfo where id=30")).toString(),
                 QStringLiteral("2000-01-01"));
        QVERIFY(f.scalar(QStringLiteral("select zjyxq from baseinfo where id=31"))
                    .isNull()); // empty rooms keep none
        QCOMPARE(f.scalar(QStringLiteral("select zjyxq from baseinfo where id=32")).toString(),
                 QStringLiteral("2015-01-01"));
        // A missing zjyxq_zx is filled from zjyxq, and one that is set is kept.
        QCOMPARE(f.scalar(QStringLiteral("select zjyxq_zx from client_into where id=1")).toString(),
                 QStringLiteral("2014-09-01"));
        QCOMPARE(f.scalar(QStringLiteral("select zjyxq_zx from client_into where id=2")).toString(),
                 QStringLiteral("2014-11-01"));
        QCOMPARE(
            f.scalar(QStringLiteral("select group_concat(id) from client_into where istrue=1"))
                .toString(),
            QStringLiteral(
                "2,3,4,5")); // only the newest lease of A1#101 stays; blank room numbers are left
        // A missing kdrq is filled from startdate, and one that is set is kept.
        QCOMPARE(f.scalar(QStringLiteral("select kdrq from client_into where id=1")).toString(),
                 QStringLiteral("2014-08-01"));
        QCOMPARE(f.scalar(QStringLiteral("select kdrq from client_into where id=2")).toString(),
                 QStringLiteral("2014-08-06"));
    }

    void datasetEditPostAndCancel() {
        Fixture f;
        Dataset& ds = *f.dm.cdsHx;
        // cdsHx comes open from the fixture, so locate finds the seed type directly.
        QVERIFY(ds.locate(QStringLiteral("code"), QStringLiteral("单间")));
        const qint64 id = ds.fieldByName(QStringLiteral("id")).asLargeInt();
        ds.edit();
        ds.fieldByName(QStringLiteral("code")).setValue(QStringLiteral("大单间"));
        QCOMPARE(ds.state(), Dataset::State::Edit);
        // cancel restores the field from before edit, and the database was never written.
        ds.cancel();
        QCOMPARE(ds.fieldByName(QStringLiteral("code")).asString(), QStringLiteral("单间"));
        QCOMPARE(
            f.scalar(QStringLiteral("select code from baseinfo where id=%1").arg(id)).toString(),
            QStringLiteral("单间"));

        ds.edit();
        // A quote in the value checks that posting writes it as data.
        ds.fieldByName(QStringLiteral("code")).setValue(QStringLiteral("O'Brien 间"));
        QVERIFY(f.dm.MarkAndPost(ds));
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(
            f.scalar(QStringLiteral("select code from baseinfo where id=%1").arg(id)).toString(),
            QStringLiteral("O'Brien 间"));
        // MarkAndPost also sets clientflag and leaves the other fields, such as flag 13, as they
        // were.
        QCOMPARE(f.scalar(QStringLiteral("select clientflag from baseinfo where id=%1").arg(id))
                     .toString(),
                 QStringLiteral("6666666666"));
        QCOMPARE(f.scalar(QStringLiteral("select flag from baseinfo where id=%1").arg(id)).toInt(),
                 13);
    }

    void datasetAppendTakesIdAndDefaults() {
        Fixture f;
        Dataset& ds = *f.dm.cdsFw;
        QVERIFY(ds.open());
        ds.append();
        // A new row starts with 0 in expand10 rather than null.
        QCOMPARE(ds.fieldByName(QStringLiteral("expand10")).asInteger(), 0); // default of a flag
        ds.setValue(QStringLiteral("flag"), 4);
        ds.setValue(QStringLiteral("code"), QStringLiteral("A1#101"));
        ds.setValue(QStringLiteral("zjyxq"), QDate(2014, 8, 1));
        ds.setValue(QStringLiteral("expand10"), true);
        QVERIFY(f.dm.MarkAndPost(ds));
        // The posted row gets id 23, the next after the 22 seed rows. Its date is stored as
        // yyyy-MM-dd text and its true flag as 1.
        QCOMPARE(ds.fieldByName(QStringLiteral("id")).asInteger(), 23);
        QCOMPARE(f.scalar(QStringLiteral("select zjyxq from baseinfo where id=23")).toString(),
                 QStringLiteral("2014-08-01"));
        QCOMPARE(f.scalar(QStringLiteral("select expand10 from baseinfo where id=23")).toInt(), 1);
        // an appended row that is cancelled leaves nothing behind
        ds.append();
        ds.setValue(QStringLiteral("code"), QStringLiteral("A1#102"));
        // Cancelling an appended row removes it from the dataset and writes nothing.
        ds.cancel();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where flag=4")).toInt(), 1);
        // delete through the confirmation
        PromptRecorder prompt;
        // Answering no leaves the room. Answering yes deletes it, and both tries ask the same
        // question.
        prompt.answers = {false};
        f.dm.ConfirmDelete(ds, QStringLiteral("房间"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where flag=4")).toInt(), 1);
        prompt.answers = {true};
        f.dm.ConfirmDelete(ds, QStringLiteral("房间"));
        QCOMPARE(prompt.texts, QStringList({QStringLiteral("是否要删除该房间"),
                                            QStringLiteral("是否要删除该房间")}));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where flag=4")).toInt(), 0);
    }

    void datasetDoesNotOverwriteAnotherWindowsChange() {
        Fixture f;
        PromptRecorder prompt;
        Dataset mine(&f.dm.connection());
        mine.setSql(QStringLiteral("select * from cs"));
        QVERIFY(mine.open());
        // The row changes behind mine after it was read, so posting from the old copy must fail
        // with an error instead of overwriting.
        f.home.exec(QStringLiteral("update cs set comp='他们的'"));
        mine.setValue(QStringLiteral("comp"), QStringLiteral("我的"));
        QString error;
        QVERIFY(!mine.post(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select comp from cs")).toString(),
                 QStringLiteral("他们的"));
        mine.cancel();
        // After cancel and refresh, mine holds the current row, and the same change posts.
        QVERIFY(mine.refresh());
        mine.setValue(QStringLiteral("comp"), QStringLiteral("我的"));
        QVERIFY(mine.post());
        QCOMPARE(f.scalar(QStringLiteral("select comp from cs")).toString(),
                 QStringLiteral("我的"));
    }

    void joinIsReadOnlyUnlessItNamesItsTable() {
        Fixture f;
        Dataset ds(&f.dm.connection());
        // A join gives the dataset no single table to write, so its post is refused.
        ds.setSql(QStringLiteral("select a.*, b.code as opr from cs a, baseinfo b where b.id=1"));
        QVERIFY(ds.open());
        ds.setValue(QStringLiteral("comp"), QStringLiteral("x"));
        QString error;
        QVERIFY(!ds.post(&error));
        ds.cancel();
        // Naming cs as the table to update lets the same change post to cs.
        ds.setUpdateTable(QStringLiteral("cs"));
        ds.setValue(QStringLiteral("comp"), QStringLiteral("x"));
        QVERIFY2(ds.post(&error), qPrintable(error));
        QCOMPARE(f.scalar(QStringLiteral("select comp from cs")).toString(), QStringLiteral("x"));
    }

    // The inner transaction's commit is not final: when the uncommitted outer one ends, both
    // updates are undone.
    void transactionRollsBackWhenNotCommitted() {
        Fixture f;
        {
            Transaction tx(f.dm.connection());
            QVERIFY(tx.isActive());
            f.exec(QStringLiteral("update cs set comp='half'"));
            {
                Transaction inner(f.dm.connection());
                f.exec(QStringLiteral("update cs set lxdh='123'"));
                QVERIFY(inner.commit());
            }
        }
        QCOMPARE(f.scalar(QStringLiteral("select comp from cs")).toString(), QString());
        QCOMPARE(f.scalar(QStringLiteral("select lxdh from cs")).toString(), QString());
        {
            // A transaction committed before it ends keeps its change.
            Transaction tx(f.dm.connection());
            f.exec(QStringLiteral("update cs set comp='whole'"));
            QVERIFY(tx.commit());
        }
        QCOMPARE(f.scalar(QStringLiteral("select comp from cs")).toString(),
                 QStringLiteral("whole"));
    }

    void modelShowsColumnsAndFollowsTheDataset() {
        Fixture f;
        Dataset& ds = *f.dm.cdsHx;
        // Each spec lists caption, field, width, alignment and format, with an optional last flag.
        // The third spec passes false and is left out of the columns.
        DatasetModel model(
            &ds, {{QStringLiteral("类型"), QStringLiteral("code"), 80, Qt::AlignLeft, {}},
                  {QStringLiteral("编号"), QStringLiteral("id"), 40, Qt::AlignRight,
                   QStringLiteral("0.00")},
                  {QStringLiteral("隐藏"), QStringLiteral("flag"), 40, Qt::AlignLeft, {}, false}});
        // checks that every change reaches views in the order models must report it
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Two columns, because the third spec is not shown.
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.rowCount(), ds.recordCount());
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("类型"));
        // The first row's id 2 is shown through the "0.00" format.
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("2.00"));
        ds.first();
        // A change to the current row shows in the model at once, without a post.
        ds.setValue(QStringLiteral("code"), QStringLiteral("新类型"));
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(),
                 QStringLiteral("新类型"));
        ds.cancel();
        const int before = model.rowCount();
        // Appending adds a model row and cancelling takes it away. Removing the last record leaves
        // one row fewer.
        ds.append();
        QCOMPARE(model.rowCount(), before + 1);
        ds.cancel();
        QCOMPARE(model.rowCount(), before);
        ds.last();
        QVERIFY(ds.remove());
        QCOMPARE(model.rowCount(), before - 1);
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
