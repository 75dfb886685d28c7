#include "TestHome.h"

#include "data/DatabaseFile.h"
#include "services/AppPaths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <unistd.h>

#include <sqlite3.h>

namespace {

// Every table and column the program reads or writes.
const struct {
    // Each entry holds a table name and its column names joined by single spaces; the check splits
    // on one space, so a doubled space would give an empty name and fail as a missing column.
    const char* table;
    const char* columns;
} kExpected[] = {
        {"baseinfo", "id flag code name expand1 expand2 expand3 expand4 expand5 expand6 expand7 expand8 expand9 expand10 expand11 expand12 expand13 expand14 expand15 expand16 expand17 expand18 expand19 expand20 expand21 expand22 expand23 expand24 expand25 expand26 expand27 expand28 expand29 expand30 istrue bm_id dxze main_tree clientflag is_sc is_field1 is_field2 is_field3 is_field4 is_field5 is_field6 isby3 isby8 isby25 isby26 js_date js_man zdb zjyxq tp1 tp2 tp ckzj fwlx field1 field2 field3 field4 field5 field6 z1 z2 z3 z4 yj1 yj2 yj3 yj4 yskye www_date zjyxq_ys tq_ts"},
        {"client_into", "id fw_id fw_code fwcode glc bm_id kh_id kh_id1 kh_id2 kh_id3 kh_id4 kh_id5 zkhname lxdh sfzh hth startdate enddate kdrq jfdate jzlx jzlx_old jzlx_id jznum fwzj bszj sbyj yjfy yj1 yj2 yj3 yj4 rzds rzqt field1 field2 field3 field4 field5 field6 rzzf rzfzts czje hj ysje yskye rs ls df mq cs_cb_date jsrq zjyxq zjyxq_zx zjdzrq zpq yjfz isdsf isswf isls istrue tfdate kdr oprname memo dxze clientflag is_sc"},
        {"cb", "id fw_id fw_code fwcode kh_id lxr lxdh sfzh hth glc bm_id thismonth upthismonth cb_year cb_month jfdate jfdate1 jzlx zfdate cb_update zjyxq fwzj up_cbdatetime cbdatetime cb_thisdate rs ls df mq uprs upls upydl upmqyl isrs isls isdb ismq up_rs1 up_ls1 up_db1 up_mq1 rsyl lsyl ydl mqyl rsprice sfprice dfprice mqprice rsfy lsfy ydfy mqfy zjdf dsf swf field1 field2 field3 field4 field5 field6 otherfy otherfy_dq ft_sf ft_df znj zj dsf1 swf1 ysje ssje up_yskye yskye cldate mans zdb zsb qfday oprman_cb oprman_sf dxze isover iscb istrue isqdtf clientflag"},
        {"tf", "id fw_id fw_code glc lxr lxdh jzlx fwzj tfdate cldate thfz yj yj1 yj2 yj3 yj4 tfje rskd lskd dbkd mqkd uprs upls upydl upmqyl rsyl1 lsyl1 ydl1 mqyl1 rsfy lsfy ydfy mqfy dsf swf field1 field2 field3 field4 field5 field6 yskye kdr dxze clientflag"},
        {"cs", "id comp lxdh mrjz ismoney iscb rs ls df mq rs2 ls2 df2 mq2 md1 md2 md3 dd1 dd2 dd3 rs1 ls1 db1 mq1 rs11 ls11 db11 mq11 rs3 ls3 df3 mq3 iszc clientflag thflag tqflag currdate khbh znl start_y start_n"},
        {"maxvalue", "tablename id"},
        {"wcb", "fw_id kh_id glc fw_code zkhname fwzj jfdate startdate jzlx kdrq enddate zjyxq ts rs ls df mq rsyl lsyl ydl mqyl"},
        {"wcb1", "glc fw_code zkhname fwzj jfdate startdate jzlx kdrq enddate zjyxq"},
        {"start_month_yw", "fw_id fw_code glc bm_id nbbm sflx tfdate mj mj1 jfdate hth hj yskye zjyxq zjyxq_ys startdate enddate jzlx yj yj1 khname zj zlq htze expand10 tp month1 month2 month3 month4 month5 month6 month7 month8 month9 month10 month11 month12 zj1 zj2 zj3 zj4 zj5 zj6 zj7 zj8 zj9 zj10 zj11 zj12 byws bysf dqqf dqys dj cjts fwzj dsf swf field1 field2 field3 field4 field5 field6 rsfy lsfy ydfy mqfy ft_sf ft_df znj"},
        {"dzday", "czy fw_code glc khname thismonth sfr zcxm cqgf wyj yj zj dsf qtf lsf rsf df mqf field1 field2 field3 field4 field5 field6 ssje ysje czf wsfy znj gz wh"},
        {"emp", "id emptype_id dept_id name"},
        {"log", "id memo"},
        {"gz", "id memo"},
        {"mon", "id memo"},
        {"dz", "id memo"},
        {"cb1", "id memo"},
        {"tf1", "id memo"},
        {"sfyk", "id memo"},
        {"fwcz_wt", "id memo"},
        {"bfy", "id code"},};

// Gives the SHA-256 of the whole file, so any change to its bytes shows up when two calls are
// compared.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Truncate empties any file already at the path before the bytes are written; the file is flushed
// and closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void everyTableAndColumnExists() {
        TestHome home;
        for (const auto& e : kExpected) {
            const QString table = QString::fromLatin1(e.table);
            // record() gives an empty record for a table that does not exist, so the first
            // QVERIFY2 names the missing table and the inner loop names each missing column.
            const QSqlRecord rec = home.connection().database().record(table);
            QVERIFY2(!rec.isEmpty(), qPrintable(table));
            for (const QString& col : QString::fromLatin1(e.columns).split(QLatin1Char(' ')))
                QVERIFY2(rec.contains(col), qPrintable(table + QLatin1Char('.') + col));
        }
    }

    void booleanDefaults() {
        TestHome home;
        home.exec(QStringLiteral("insert into cb (id, fw_id) values (1, 5)"));
        QCOMPARE(home.scalar(QStringLiteral("select isover from cb where id=1")).toInt(), 0); // a new bill is unpaid
        // Unlike client_into and baseinfo below, a new cb row gets 0 in istrue.
        QCOMPARE(home.scalar(QStringLiteral("select istrue from cb where id=1")).toInt(), 0);
        // check-in and the client register never write istrue: new leases and clients start active
        home.exec(QStringLiteral("insert into client_into (id, fw_id) values (1, 5)"));
        QCOMPARE(home.scalar(QStringLiteral("select istrue from client_into where id=1")).toInt(), 1);
        home.exec(QStringLiteral("insert into baseinfo (id, flag, name) values (100, 2, '张三')"));
        QCOMPARE(home.scalar(QStringLiteral("select istrue from baseinfo where id=100")).toInt(), 1);
        QCOMPARE(home.scalar(QStringLiteral("select expand10 from baseinfo where id=100")).toInt(), 0);
    }

    void seedRows() {
        TestHome home;
        // A count of 22 for ids 1 to 22, together with a maximum id of 22, means the seed rows
        // take exactly ids 1 to 22 and no id is higher.
        QCOMPARE(home.scalar(QStringLiteral("select count(*) from baseinfo where id between 1 and 22")).toInt(), 22);
        QCOMPARE(home.scalar(QStringLiteral("select max(id) from baseinfo")).toInt(), 22);
        // the operator "system" with an empty password and every right
        QCOMPARE(home.scalar(QStringLiteral("select count(*) from baseinfo where flag=9 and code='system' "
                                            "and ifnull(expand1,'')='' and expand10=1 and expand11=1 "
                                            "and expand17=1 and expand21=1 and expand22=1 and expand25=1 "
                                            "and is_field1=1 and is_field2=1 and is_field3=1 and is_field4=1 "
                                            "and is_field5=1 and is_field6=1 and isby3=1 and isby8=1 "
                                            "and isby25=1 and isby26=1")).toInt(), 1);
        QVERIFY(home.scalar(QStringLiteral("select count(*) from baseinfo where flag=13")).toInt() >= 3);
        QVERIFY(home.scalar(QStringLiteral("select count(*) from baseinfo where flag=22")).toInt() >= 3);
        // Exactly one flag=16 row is seeded with these expand4, expand18 and tp1 values.
        QCOMPARE(home.scalar(QStringLiteral("select count(*) from baseinfo where flag=16 and length(expand4)>=2 "
                                            "and expand18='房屋出租' and tp1='住宅'")).toInt(), 1);
        // the single settings row
        QCOMPARE(home.scalar(QStringLiteral("select count(*) from cs")).toInt(), 1);
        QCOMPARE(home.scalar(QStringLiteral("select mrjz from cs")).toInt(), -1);
        QCOMPARE(home.scalar(QStringLiteral("select iszc from cs")).toInt(), 0);
        QCOMPARE(home.scalar(QStringLiteral("select ismoney from cs")).toInt(), 0);
        // The single cs row starts with every one of these eight numeric columns at zero, so their
        // sum is 0.0.
        QCOMPARE(home.scalar(QStringLiteral("select rs+ls+df+mq+rs2+ls2+df2+mq2 from cs")).toDouble(), 0.0);
        QCOMPARE(home.scalar(QStringLiteral("select comp from cs")).toString(), QString());
        // counters: the next baseinfo id follows the seed rows
        QCOMPARE(home.scalar(QStringLiteral("select max(id) from maxvalue where tablename='baseinfo'")).toInt(), 22);
        // client_into, cb and tf each get a counter row, three in all.
        QCOMPARE(home.scalar(QStringLiteral("select count(*) from maxvalue where tablename in ('client_into','cb','tf')")).toInt(), 3);
    }

    void newDataFolderHasItsSubfoldersAndShippedFiles() {
        TestHome home;
        for (AppFile f : {AppFile::ReportDir, AppFile::LogDir, AppFile::ExportDir, AppFile::BackupDir, AppFile::ImageDir})
            QVERIFY2(QFileInfo(AppPaths::path(f)).isDir(), qPrintable(AppPaths::path(f)));
        QCOMPARE(AppPaths::path(AppFile::Database), QDir(home.path()).filePath(QStringLiteral("fw.db")));
        // A second argument is joined under the chosen folder, for example report/bill.frf under
        // the home path.
        QCOMPARE(AppPaths::path(AppFile::ReportDir, QStringLiteral("bill.frf")),
                 QDir(home.path()).filePath(QStringLiteral("report/bill.frf")));
    }

    void secondStartLeavesTheDatabaseUntouched() {
        TestHome home;
        home.exec(QStringLiteral("update cs set comp='一号公司'"));
        // The connection is closed first so that nothing is still pending in the file when its
        // hash and modification time are taken.
        home.connection().close();
        const QString path = home.dbPath();
        const QByteArray before = fileHash(path);
        const QDateTime modified = QFileInfo(path).lastModified();
        QString error;
        // ensure on a valid existing file reports Opened, and a second Connection opens and closes
        // it without changing a byte or the modification time.
        QCOMPARE(DatabaseFile::ensure(path, &error), DatabaseFile::Status::Opened);
        Connection again;
        QVERIFY(again.open(path, &error));
        again.close();
        QCOMPARE(fileHash(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }

    void unusableFilesAreRefusedAndKept_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("text file") << QByteArray("text");
        QTest::newRow("empty file") << QByteArray("empty");
        QTest::newRow("foreign database") << QByteArray("foreign");
        QTest::newRow("damaged database") << QByteArray("damaged");
    }
    void unusableFilesAreRefusedAndKept() {
        QFETCH(QByteArray, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.db"));
        if (kind == "text") {
            writeFile(path, "this is not a database\n");
        } else if (kind == "empty") {
            writeFile(path, QByteArray());
        } else if (kind == "foreign") {
            sqlite3* db = nullptr;
            // A real SQLite file with one unrelated table, so it is a valid database that lacks
            // the program's tables.
            sqlite3_open(QFile::encodeName(path).constData(), &db);
            sqlite3_exec(db, "create table notes(id integer, body text); insert into notes values(1,'x');", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else {
            QString error;
            QVERIFY(DatabaseFile::create(path, &error));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The damaged case starts from a file made by DatabaseFile::create, so only the
            // scribbling below makes it unusable.
            QByteArray bytes = f.readAll();
            // scribble over the pages after the header page
            for (int i = 4096; i < bytes.size(); i += 7)
                bytes[i] = char(0xA5);
            f.seek(0);
            f.write(bytes);
        }
        // The hash is taken after the file is prepared and compared at the end, so neither ensure
        // nor open may change the file.
        const QByteArray before = fileHash(path);
        QString error;
        QCOMPARE(DatabaseFile::ensure(path, &error), DatabaseFile::Status::Failed);
        QVERIFY2(error.contains(path), qPrintable(error));
        Connection conn;
        QVERIFY(!conn.open(path, &error));
        QCOMPARE(fileHash(path), before);
        // No file named fw.db.new may be left next to the refused file.
        QVERIFY(!QFile::exists(path + QStringLiteral(".new")));
    }

    void readOnlyFolderIsReported() {
        TestHome home;
        // With a writable folder the warning is the empty string.
        QCOMPARE(AppPaths::readOnlyWarning(), QString());
        // The skip comes after the check above, so root still runs that part.
        if (getuid() == 0)
            QSKIP("root writes into read-only folders");
        QFile::setPermissions(home.dbPath(), QFile::ReadOwner);
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner);
        const QString warning = AppPaths::readOnlyWarning();
        // Write permission is given back before QVERIFY2 can leave the test early, so the
        // temporary folder can still be removed afterwards.
        QFile::setPermissions(home.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(home.dbPath(), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY2(warning.contains(home.path()) && warning.contains(QStringLiteral("只读")),
                 qPrintable(warning));
    }

    void resolveHomeFollowsItsRules() {
        QTemporaryDir exeDir;
        // The variable is cleared first so that a value from the shell running the tests cannot
        // decide the first two cases.
        qunsetenv("QUILLORY_HOME");
        QCOMPARE(AppPaths::resolveHome({QStringLiteral("quillory"), QStringLiteral("--home"), QStringLiteral("/tmp/x")},
                                       exeDir.path()),
                 QStringLiteral("/tmp/x"));
        QCOMPARE(AppPaths::resolveHome({QStringLiteral("quillory")}, exeDir.path()), exeDir.path());
        qputenv("QUILLORY_HOME", "/tmp/y");
        QCOMPARE(AppPaths::resolveHome({QStringLiteral("quillory")}, exeDir.path()), QStringLiteral("/tmp/y"));
        // Both --home followed by a path and --home=path are accepted, and either one wins over
        // QUILLORY_HOME, which in turn wins over the program folder.
        QCOMPARE(AppPaths::resolveHome({QStringLiteral("quillory"), QStringLiteral("--home=/tmp/z")}, exeDir.path()),
                 QStringLiteral("/tmp/z"));
        // The variable is cleared again before the last cases so that only the folder's state
        // decides them.
        qunsetenv("QUILLORY_HOME");
        if (getuid() != 0) { // root writes anywhere
            QFile::setPermissions(exeDir.path(), QFile::ReadOwner | QFile::ExeOwner);
            // A program folder without write permission is not used as the home.
            QVERIFY(AppPaths::resolveHome({QStringLiteral("quillory")}, exeDir.path()) != exeDir.path());
            QFile::setPermissions(exeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // A program folder that does not exist is not used either.
        QVERIFY(AppPaths::resolveHome({QStringLiteral("quillory")}, QStringLiteral("/nonexistent/dir")) !=
                QStringLiteral("/nonexistent/dir"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
