// The whole import of a real Access file: an office of ours written as an old fw.mdb (Jet 4),
// imported through libmdb into a new data folder, gives the same rows and values, and the
// program logs in on it with an old operator's password.
#include "Jet4Writer.h"
#include "OfficeGenerator.h"
#include "PromptRecorder.h"
#include "TestHome.h"

#include "app/LegacyImport.h"
#include "app/LoginCheck.h"
#include "data/RuntimeSettings.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/TclassFileBase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// All rows of `sql` in `path`, one text per row.
QStringList rowsIn(const QString& path, const QString& sql) {
    const QString name = QStringLiteral("rows-%1").arg(quintptr(&sql));
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(sql))
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
                    out << row.join(QLatin1Char('|'));
                }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// fields.ini as the old program wrote it: 管理费 and 冷水 in GBK.
QByteArray oldFieldsIni() {
    return QByteArray("[Ffield]\r\nfield0=\xb9\xdc\xc0\xed\xb7\xd1\r\nls=\xc0\xe4\xcb\xae\r\n");
}

} // namespace

class TestLegacyImportFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_old;
    QString m_source; // our database the old file was written from
    QString m_mdb;

private slots:
    void initTestCase() {
        // An office of ours, with an operator whose password is in clear as the old program
        // kept it, written out as the old program's file.
        {
            TestHome source;
            OfficeGenerator::Params p;
            p.rooms = 40;
            p.months = 14;
            p.today = QDate(2026, 6, 15);
            QString error;
            source.connection().close();
            QVERIFY2(OfficeGenerator::generate(source.dbPath(), p, nullptr, &error),
                     qPrintable(error));
            Connection c;
            QVERIFY(c.open(source.dbPath(), &error));
            QSqlQuery q(c.database());
            QVERIFY(q.exec(QStringLiteral(
                "insert into baseinfo (id, flag, code, name, expand1, expand10) values "
                "(90001, 9, 'wang', '王会计', 'ab''12', 1)")));
            // A memo far beyond libmdb's usual 16 KB buffer, on long-value pages in the file;
            // and a short one in its row.
            q.prepare(QStringLiteral("update baseinfo set expand20=? where flag=4 and id=(select "
                                     "min(id) from baseinfo where flag=4)"));
            q.addBindValue(QStringLiteral("房屋设备：空调、冰箱、洗衣机、热水器。").repeated(1500));
            QVERIFY(q.exec());
            QVERIFY(q.exec(QStringLiteral("update baseinfo set expand20='朝南，带阳台' where "
                                          "flag=4 and id=(select max(id) from baseinfo where "
                                          "flag=4)")));
            c.close();
            m_source = m_old.filePath(QStringLiteral("source.db"));
            QVERIFY(QFile::copy(source.dbPath(), m_source));
        }
        m_mdb = m_old.filePath(QStringLiteral("fw.mdb"));
        QString error;
        QVERIFY2(Jet4Writer::writeFromDatabase(m_source, m_mdb, &error), qPrintable(error));
        QFile ini(m_old.filePath(QStringLiteral("fields.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(oldFieldsIni());
    }

    void importGivesTheSameRowsAndValues() {
        TestHome home;
        home.connection().close();
        LegacyImport::Report report;
        QString error;
        QStringList progress;
        QString asked;
        QVERIFY2(LegacyImport::run(
                     m_mdb, home.dbPath(),
                     [&](const LegacyImport::Report& r) {
                         asked = r.text();
                         return true;
                     },
                     &report, &error,
                     [&](const QString& table, qint64 done, qint64 total) {
                         if (done == total)
                             progress << table;
                     }),
                 qPrintable(error));
        QVERIFY2(asked.contains(QStringLiteral("导入文件：fw.mdb（Jet 4 (Access 2000-2003)）")),
                 qPrintable(asked));
        QVERIFY(progress.contains(QStringLiteral("cb")));
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.text()));

        const QString db = home.dbPath();
        for (const char* table : {"baseinfo", "client_into", "cb", "tf", "cs"}) {
            const QString count = QStringLiteral("select count(*) from %1").arg(table);
            QCOMPARE(rowsIn(db, count), rowsIn(m_source, count));
        }
        QVERIFY(rowsIn(db, "select count(*) from cb").value(0).toInt() > 400);
        // The file's counters, and one more: the operator's id had none.
        const QString counters =
            QStringLiteral("select * from maxvalue where not (tablename='baseinfo' and id=90001)");
        QCOMPARE(rowsIn(db, counters), rowsIn(m_source, "select * from maxvalue"));
        // Bills and check-outs come over column for column; the repairs do not touch them.
        for (const char* table : {"cb", "tf"}) {
            const QString all = QStringLiteral("select * from %1 order by id").arg(table);
            QCOMPARE(rowsIn(db, all), rowsIn(m_source, all));
        }
        const QString rooms = QStringLiteral(
            "select id, flag, code, name, expand5, expand7, expand8, expand9, expand10, "
            "expand20, z1, yskye, zjyxq from baseinfo where flag<>9 order by id");
        QCOMPARE(rowsIn(db, rooms), rowsIn(m_source, rooms));
        const QString leases =
            QStringLiteral("select id, fw_id, zkhname, startdate, enddate, "
                           "jzlx, fwzj, isls, memo from client_into order by id");
        QCOMPARE(rowsIn(db, leases), rowsIn(m_source, leases));

        // The import is the first entry of the new database's audit trail, the tidy after it.
        QCOMPARE(rowsIn(db, "select action from audit_log order by id"),
                 (QStringList{"导入旧数据", "数据整理"}));
        QCOMPARE(rowsIn(db, "select record_id from audit_log order by id limit 1"),
                 QStringList{"fw.mdb"});

        // The old settings files came along as they were.
        QFile ini(home.path() + QStringLiteral("/fields.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), oldFieldsIni());

        // The program logs in on it as the old operator, with the password the file had.
        RuntimeSettings::instance().operatorName.clear();
        TDM dm;
        PromptRecorder prompts;
        const LoginCheck::Result wrong = LoginCheck::Confirm(dm, "wang", "ab12", [] {});
        QCOMPARE(wrong.outcome, LoginCheck::Outcome::WrongPassword);
        QCOMPARE(prompts.texts, QStringList{"密码错误!"});
        const LoginCheck::Result r = LoginCheck::Confirm(dm, "wang", "ab'12", [] {});
        QCOMPARE(r.outcome, LoginCheck::Outcome::Accepted);
        QCOMPARE(RuntimeSettings::instance().operatorName, QStringLiteral("王会计"));
        // New ids continue after the imported ones.
        const qint64 maxBill = rowsIn(db, "select max(id) from cb").value(0).toLongLong();
        QCOMPARE(dm.NextId("cb"), maxBill + 1);
    }

    void declinedImportChangesNothing() {
        TestHome home;
        home.exec("insert into baseinfo (id, flag, code) values (700, 4, 'KEEP#1')");
        home.connection().close();
        QFile before(home.dbPath());
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray hash =
            QCryptographicHash::hash(before.readAll(), QCryptographicHash::Sha256);
        before.close();
        QString error;
        QVERIFY(!LegacyImport::run(
            m_mdb, home.dbPath(), [](const LegacyImport::Report&) { return false; }, nullptr,
            &error));
        QCOMPARE(error, QStringLiteral("已取消导入，当前数据没有改变。"));
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(before.readAll(), QCryptographicHash::Sha256), hash);
        QCOMPARE(QDir(home.path()).entryList({"fw.db.import*"}), QStringList());
        QVERIFY(!QFile::exists(home.path() + "/fields.ini") ||
                QFileInfo(home.path() + "/fields.ini").size() != oldFieldsIni().size());
    }

    void commandLinePrintsTheReport() {
        TestHome home;
        home.connection().close();
        QProcess p;
        p.start(QStringLiteral(QUILLORY_BIN_DIR "/quillory-admin"),
                {"--home", home.path(), "import", m_mdb});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\ncb\\s+(\\d+)\\s+\\1\\n"))),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("原数据库已保留为：")), qPrintable(out));
        // A file that is no Access database: refused, with the reason on standard error.
        QFile junk(m_old.filePath("junk.mdb"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        p.start(QStringLiteral(QUILLORY_BIN_DIR "/quillory-admin"),
                {"--home", home.path(), "import", junk.fileName()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()).trimmed(),
                 QStringLiteral("junk.mdb 不能导入：不是 Access (Jet) 数据库文件"));
    }
};

QTEST_GUILESS_MAIN(TestLegacyImportFile)
#include "tst_legacyimportfile.moc"
