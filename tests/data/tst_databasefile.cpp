// Opening fw.db after a crash, and refusing files the program must not write to.
#include "TestHome.h"

#include "data/DatabaseFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

QByteArray fileHash(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs `sql` on the file directly, outside the program's checks.
void rawExec(const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg);
    const QString why = QString::fromUtf8(msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// A closed database made as on a first start, in a folder of its own.
struct ClosedHome {
    TestHome home;
    QString path;
    ClosedHome() : path(home.dbPath()) { home.connection().close(); }
};

} // namespace

class TestDatabaseFile : public QObject {
    Q_OBJECT
private slots:
    void recoversAfterTheProgramWasKilledWhileWriting() {
        ClosedHome h;
        // Enough bills that each update takes a while, all with the same rent.
        rawExec(h.path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                        "WHERE i<60000) INSERT INTO cb(id, fw_id, fw_code, fwzj, lxr) SELECT i, "
                        "i % 500, 'A1#' || (i % 500), 0, hex(randomblob(40)) FROM n");
        QByteArray statements;
        for (int i = 0; i < 2000; ++i)
            statements += "update cb set fwzj=fwzj+1, lxr=mid(lxr,2) & left(lxr,1)\n";

        // Kill the writer while it writes into the file itself: its journal is then complete
        // (SQLite writes the journal's leading magic number last, before it touches the file),
        // and the file holds part of an update that only the journal can undo. The moment can
        // be missed (the update commits first), so the writer is run again until it is caught.
        const QString journal = h.path + QStringLiteral("-journal");
        // A journal just created is still empty or shorter than its magic number: SQLite leaves
        // such a journal alone, so only one with the whole magic number counts.
        auto journalIsComplete = [&] {
            QFile j(journal);
            if (!j.open(QIODevice::ReadOnly))
                return false;
            const QByteArray magic = j.read(8);
            return magic.size() == 8 && magic != QByteArray(8, '\0');
        };
        // Within the test function's time limit, however slowly a busy machine runs the writer.
        QDeadlineTimer deadline(std::chrono::seconds(200));
        while (!journalIsComplete() && !deadline.hasExpired()) {
            QProcess writer;
            writer.start(QStringLiteral(QUILLORY_BIN_DIR "/quillory-sql"),
                         {QStringLiteral("--home"), h.home.path()});
            QVERIFY(writer.waitForStarted(60000));
            writer.write(statements);
            writer.closeWriteChannel();
            // Looks every millisecond, leaving the processor to the writer in between.
            while (writer.state() == QProcess::Running && !journalIsComplete() &&
                   !deadline.hasExpired())
                writer.waitForFinished(1);
            if (writer.state() != QProcess::Running) {
                // Ending on its own is a failure unless it got through every update first.
                QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                         qPrintable(QString::fromUtf8(writer.readAllStandardError())));
                continue;
            }
            writer.kill(); // SIGKILL
            QVERIFY(writer.waitForFinished(60000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        }
        QVERIFY2(journalIsComplete(), "the writer was never caught in the middle of a write");

        QString error;
        const DatabaseFile::Status status = DatabaseFile::ensure(h.path, &error);
        QVERIFY2(status == DatabaseFile::Status::Opened, qPrintable(error));
        QVERIFY(!DatabaseFile::leftUnfinished(h.path)); // rolled back and removed
        Connection c;
        QVERIFY2(c.open(h.path, &error), qPrintable(error));
        // Every update happened to every bill or to none.
        QSqlQuery q(c.database());
        QVERIFY(q.exec(QStringLiteral("select count(distinct fwzj), count(*) from cb")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 60000);
        QVERIFY(DatabaseFile::check(h.path, &error, DatabaseFile::Depth::Full));
    }

    void refusesFilesItMustNotWriteTo_data() {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QString>("reason");
        const int newer = DatabaseFile::schemaVersion() + 1;
        QTest::newRow("newer schema") << "PRAGMA user_version=" + QByteArray::number(newer)
                                      << QStringLiteral("数据库版本为 %1，比本程序支持的版本 %2 新")
                                             .arg(newer)
                                             .arg(DatabaseFile::schemaVersion());
        QTest::newRow("another program's file")
            << QByteArray("PRAGMA application_id=305419896") // 0x12345678
            << QStringLiteral("不是 Quillory 数据库（文件的应用标识为 0x12345678）");
    }
    void refusesFilesItMustNotWriteTo() {
        QFETCH(QByteArray, change);
        QFETCH(QString, reason);
        ClosedHome h;
        rawExec(h.path, change);
        const QByteArray before = fileHash(h.path);
        QString error;
        QCOMPARE(DatabaseFile::ensure(h.path, &error), DatabaseFile::Status::Failed);
        QVERIFY2(error.contains(h.path) && error.contains(reason), qPrintable(error));
        Connection c;
        QVERIFY(!c.open(h.path, &error));
        QCOMPARE(fileHash(h.path), before);
    }

    void namesWhatIsWrongWithABrokenFile_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray("empty") << QStringLiteral("文件是空的");
        QTest::newRow("text") << QByteArray("text") << QStringLiteral("不是数据库文件");
        QTest::newRow("truncated") << QByteArray("truncated") << QStringLiteral("文件不完整");
    }
    void namesWhatIsWrongWithABrokenFile() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, reason);
        ClosedHome h;
        QFile f(h.path);
        if (kind == "truncated") {
            QVERIFY(f.resize(f.size() / 2));
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (kind == "text")
                f.write("name,rent\nA1#101,900\n");
            f.close();
        }
        QString error;
        QVERIFY(!DatabaseFile::check(h.path, &error));
        QVERIFY2(error.contains(h.path) && error.contains(reason), qPrintable(error));
    }

    void readsTheWholeFileOnlyWhenAsked() {
        ClosedHome h;
        rawExec(h.path, "PRAGMA page_size=4096; VACUUM; WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                        "ALL SELECT i+1 FROM n WHERE i<20000) INSERT INTO cb(id, lxr) SELECT i, "
                        "hex(randomblob(60)) FROM n");
        // Overwrite a page in the middle of the bills, away from every table's first page.
        QFile f(h.path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 page = f.size() / 4096 / 2;
        QVERIFY(f.seek(page * 4096));
        f.write(QByteArray(4096, char(0x5A)));
        f.close();
        QString error;
        QVERIFY2(DatabaseFile::check(h.path, &error, DatabaseFile::Depth::Quick),
                 qPrintable(error));
        QVERIFY(!DatabaseFile::check(h.path, &error, DatabaseFile::Depth::Full));
        QVERIFY2(error.contains(h.path) && error.contains(QStringLiteral("文件已损坏")),
                 qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
