// Backup files that can be trusted, and restores that never put a bad file in place.
#include "TestHome.h"

#include "app/DataSafety.h"
#include "data/DatabaseFile.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace {

// Hashes the whole file with SHA-256. A file that cannot be opened gives an empty array.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Opens its own sqlite3 handle outside the app connection and waits up to 30 seconds on a locked
// database. It reports only whether the whole script ran, and closes the handle either way.
bool rawExec(const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_busy_timeout(db, 30000);
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Opens the file read-only and returns the first column of the first row as text. When the
// statement fails or yields no row, it returns an empty QVariant. Callers convert the result with
// toInt or toString.
QVariant rawScalar(const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QVariant v;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// A plain copy of the database file, made while nothing writes.
void plainCopy(TestHome& home, const QString& to) {
    // The app connection is closed for the copy and reopened afterwards, so later statements in
    // the test still work. QFile::copy does not overwrite, so the target must not exist yet.
    home.connection().close();
    QVERIFY(QFile::copy(home.dbPath(), to));
    QString error;
    QVERIFY2(home.connection().open(home.dbPath(), &error), qPrintable(error));
}

// Lists the before-restore-*.db files in the backup directory, which the restore tests expect to
// hold the database a restore replaced.
QStringList keptCopies(const TestHome& home) {
    return QDir(AppPaths::path(AppFile::BackupDir))
        .entryList({QStringLiteral("before-restore-*.db")}, QDir::Files);
}

// Doubles single quotes before splicing code into the insert, so a name like O'Brien is stored as
// written. The new id is one past the current maximum.
void addOperator(TestHome& home, QString code) {
    code.replace(QLatin1String("'"), QLatin1String("''"));
    home.exec(QStringLiteral("insert into baseinfo(id, flag, code) values((select max(id)+1 from "
                             "baseinfo), 9, '%1')")
                  .arg(code));
}

} // namespace

class TestDataSafety : public QObject {
    Q_OBJECT
private slots:
    // A raw sqlite3 writer thread commits pairs of audit_log rows that share a record_id while the
    // backup runs on the app connection. The backup must hold at least the 50 pairs written before
    // it began and no unpaired record_id. It must also hold fewer rows than the live table once 50
    // more pairs have followed. Restoring must bring back exactly that row count plus one restore
    // audit entry, and keep one before-restore copy holding every row.
    void backupWhileAnotherConnectionWritesIsConsistentAndRestorable() {
        TestHome home;
        QTemporaryDir out;
        const QString db = home.dbPath();
        // Each transaction writes two rows; a backup that caught half of one would show it.
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::thread writer([&] {
            sqlite3* h = nullptr;
            sqlite3_open(QFile::encodeName(db).constData(), &h);
            sqlite3_busy_timeout(h, 30000);
            for (int i = 0; !stop; ++i) {
                // BEGIN IMMEDIATE takes the write lock at the start. The second insert adds about
                // 4000 characters of hex text, so each pair makes the file grow.
                const QByteArray sql =
                    "BEGIN IMMEDIATE;"
                    "INSERT INTO audit_log(at, action, record_id) VALUES('2024-01-01','w','" +
                    QByteArray::number(i) +
                    "');"
                    "INSERT INTO audit_log(at, action, record_id, changes) VALUES('2024-01-01',"
                    "'w','" +
                    QByteArray::number(i) + "', hex(randomblob(2000)));COMMIT;";
                // Only committed pairs count in written. A failed script is rolled back so the
                // next loop starts outside a transaction.
                if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                    ++written;
                else
                    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            sqlite3_close(h);
        });
        while (written < 50)
            QThread::msleep(5);
        const QString file = out.filePath(QStringLiteral("june.jbk"));
        QString error;
        const bool ok = DataSafety::backup(home.connection(), file, &error);
        // atBackup is read after backup returns, so the 50 further commits waited for here cannot
        // be in the backup, and total must exceed rows.
        const int atBackup = written;
        while (written < atBackup + 50)
            QThread::msleep(5);
        stop = true;
        writer.join();
        QVERIFY2(ok, qPrintable(error));

        const QString copy = out.filePath(QStringLiteral("copy.db"));
        // The backup is extracted to a separate file, so its rows can be counted without touching
        // the live database.
        QVERIFY2(BackupFile::extract(file, copy, &error), qPrintable(error));
        const int rows = rawScalar(copy, "select count(*) from audit_log where action='w'").toInt();
        QVERIFY(rows >= 100);
        QCOMPARE(rawScalar(copy, "select count(*) from (select record_id from audit_log where "
                                 "action='w' group by record_id having count(*)<>2)")
                     .toInt(),
                 0);
        const int total = home.scalar(QStringLiteral("select count(*) from audit_log where "
                                                     "action='w'"))
                              .toInt();
        QVERIFY(total > rows);

        // The connection is closed before restore replaces the database file under it.
        home.connection().close();
        QVERIFY2(DataSafety::restore(file, db, &error), qPrintable(error));
        QCOMPARE(rawScalar(db, "select count(*) from audit_log where action='w'").toInt(), rows);
        QCOMPARE(rawScalar(db, "select count(*) from audit_log where action='数据恢复'").toInt(),
                 1);
        const QStringList kept = keptCopies(home);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(rawScalar(QDir(AppPaths::path(AppFile::BackupDir)).filePath(kept.first()),
                           "select count(*) from audit_log where action='w'")
                     .toInt(),
                 total);
    }

    // Each kind builds a different bad file and names the text the refusal message must contain.
    void restoreRefusesABadFileAndChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "text"
                                   << "不是 Quillory 备份文件";
        QTest::newRow("damaged archive") << "damaged archive"
                                         << "损坏";
        QTest::newRow("damaged database") << "damaged database"
                                          << "数据库已损坏";
        QTest::newRow("newer schema") << "newer"
                                      << "请用新版程序打开";
        QTest::newRow("other program's database") << "foreign"
                                                  << "不是 Quillory 数据库";
    }
    // Whatever the bad file, restore must fail with the expected reason and leave the database
    // with the same hash. It must keep no before-restore copy and leave no .restore file.
    // BackupFile::verify must reject the file as well.
    void restoreRefusesABadFileAndChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestHome home;
        QTemporaryDir out;
        addOperator(home, QStringLiteral("before"));
        const QString file = out.filePath(QStringLiteral("bad.jbk"));
        QString error;
        if (kind == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("fw.db\nbackup of June\n");
        } else if (kind == QLatin1String("damaged archive")) {
            QVERIFY2(DataSafety::backup(home.connection(), file, &error), qPrintable(error));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites 64 bytes halfway through a real backup, damaging it partway rather than
            // at its start.
            f.seek(f.size() / 2);
            f.write(QByteArray(64, 'x'));
        } else if (kind == QLatin1String("damaged database")) {
            plainCopy(home, file);
            // Three pages of one repeated byte are written from page 4 onward, leaving the first
            // pages intact. The file must be larger than eight pages for the damage to land inside
            // it.
            const int pageSize = rawScalar(file, "PRAGMA page_size").toInt();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 8 * pageSize);
            f.seek(4 * pageSize);
            f.write(QByteArray(3 * pageSize, '\x5a'));
        } else if (kind == QLatin1String("newer")) {
            plainCopy(home, file);
            // The copy claims, through user_version, a schema version one above what this build
            // knows.
            QVERIFY(rawExec(file, "PRAGMA user_version=" +
                                      QByteArray::number(DatabaseFile::schemaVersion() + 1)));
        } else {
            // sqlite3 creates the not-yet-existing file, giving a valid database that holds only
            // an unrelated table.
            QVERIFY(rawExec(file, "CREATE TABLE notes(id INTEGER, text TEXT);"
                                  "INSERT INTO notes VALUES(1,'x')"));
        }
        // The hash is taken after close, so the failed restore is compared against the file at
        // rest.
        home.connection().close();
        const QByteArray before = fileHash(home.dbPath());

        QVERIFY(!DataSafety::restore(file, home.dbPath(), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(fileHash(home.dbPath()), before);
        QVERIFY(keptCopies(home).isEmpty());
        QVERIFY(!QFile::exists(home.dbPath() + QStringLiteral(".restore")));
        QVERIFY(!BackupFile::verify(file, &error));
    }

    // Three forms a restore must accept: a file from DataSafety::backup, a plain copy named .db,
    // and a plain copy named .jbk.
    void goodRestoreKeepsThePreviousDatabase_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("our backup") << "zip";
        QTest::newRow("plain database") << "db";
        QTest::newRow("backup that is a plain copy") << "jbk";
    }
    // The operator added after the backup must be missing from the restored database but present
    // in the one kept copy, whose path restore returns. O'Brien checks that quoted text comes back
    // intact. The restore audit entry must record the file name. Afterwards no journal file may be
    // left, and a full DatabaseFile::check must pass.
    void goodRestoreKeepsThePreviousDatabase() {
        QFETCH(QString, form);
        TestHome home;
        QTemporaryDir out;
        addOperator(home, QStringLiteral("O'Brien"));
        const QString file = out.filePath(form == QLatin1String("db") ? QStringLiteral("old.db")
                                                                      : QStringLiteral("old.jbk"));
        QString error;
        if (form == QLatin1String("zip"))
            QVERIFY2(DataSafety::backup(home.connection(), file, &error), qPrintable(error));
        else
            plainCopy(home, file);
        addOperator(home, QStringLiteral("later"));
        home.connection().close();

        QString kept;
        QVERIFY2(DataSafety::restore(file, home.dbPath(), &error, &kept), qPrintable(error));
        QCOMPARE(keptCopies(home), QStringList{QFileInfo(kept).fileName()});
        QCOMPARE(rawScalar(kept, "select count(*) from baseinfo where code='later'").toInt(), 1);
        QCOMPARE(
            rawScalar(home.dbPath(), "select count(*) from baseinfo where code='later'").toInt(),
            0);
        QCOMPARE(
            rawScalar(home.dbPath(), "select count(*) from baseinfo where code='O''Brien'").toInt(),
            1);
        QCOMPARE(rawScalar(home.dbPath(), "select record_id from audit_log where action='数据恢复'")
                     .toString(),
                 QFileInfo(file).fileName());
        QVERIFY(!QFile::exists(home.dbPath() + QStringLiteral("-journal")));
        QVERIFY(DatabaseFile::check(home.dbPath(), &error, DatabaseFile::Depth::Full));
    }

    // An existing target must be left alone: backup fails with the already-exists message, and the
    // file's hash stays that of its four original bytes.
    void backupRefusesAnExistingFile() {
        TestHome home;
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("june.jbk"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mine");
        f.close();
        QString error;
        QVERIFY(!DataSafety::backup(home.connection(), file, &error));
        QVERIFY(error.contains(QStringLiteral("已经存在")));
        QCOMPARE(fileHash(file), QCryptographicHash::hash("mine", QCryptographicHash::Sha256));
    }

    // Seeds thirty dated automatic backups plus files whose names only resemble them. At 1
    // February 09:30 a backup is made, named from that time. The 1 January file is dropped so that
    // thirty remain, and every look-alike file survives.
    void automaticBackupsRotateAtThirty() {
        TestHome home;
        const QString dir = AppPaths::path(AppFile::BackupDir);
        auto touch = [&](const QString& name) {
            QFile f(QDir(dir).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        };
        // 30 automatic backups from January, and files that are not automatic backups.
        for (int day = 1; day <= 30; ++day)
            touch(QStringLiteral("auto-202401%1-120000.jbk").arg(day, 2, 10, QLatin1Char('0')));
        const QStringList others{QStringLiteral("mine.jbk"), QStringLiteral("auto-notes.jbk"),
                                 QStringLiteral("before-restore-20240101-000000.db"),
                                 QStringLiteral("auto-20230101-000000.jbk.txt")};
        for (const QString& name : others)
            touch(name);

        Clock::setNow(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 0)));
        QString error;
        const QString made = DataSafety::autoBackupIfDue(home.connection(), dir, &error);
        QVERIFY2(!made.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(made).fileName(), QStringLiteral("auto-20240201-093000.jbk"));
        QVERIFY(BackupFile::verify(made, &error));
        const QStringList autos =
            QDir(dir).entryList({QStringLiteral("auto-2024*.jbk")}, QDir::Files, QDir::Name);
        QCOMPARE(autos.size(), 30);
        QCOMPARE(autos.first(), QStringLiteral("auto-20240102-120000.jbk"));
        for (const QString& name : others)
            QVERIFY2(QFile::exists(QDir(dir).filePath(name)), qPrintable(name));

        // Less than a day later nothing is due.
        Clock::setNow(QDateTime(QDate(2024, 2, 2), QTime(9, 0, 0)));
        // At 09:00 on 2 February, 23.5 hours after the last backup, nothing is made and the count
        // stays at thirty.
        QVERIFY(DataSafety::autoBackupIfDue(home.connection(), dir, &error).isEmpty());
        QCOMPARE(QDir(dir).entryList({QStringLiteral("auto-2024*.jbk")}, QDir::Files).size(), 30);
        // At exactly 24 hours one is due, and making it removes the oldest remaining file, the one
        // from 2 January.
        Clock::setNow(QDateTime(QDate(2024, 2, 2), QTime(9, 30, 0)));
        QVERIFY(!DataSafety::autoBackupIfDue(home.connection(), dir, &error).isEmpty());
        QVERIFY(!QFile::exists(QDir(dir).filePath(QStringLiteral("auto-20240102-120000.jbk"))));
        Clock::reset();
    }

    // Runs the admin tool as a separate process. backup, verify and restore each exit 0, and the
    // restore brings back a deleted row. For a text file, verify exits 1 with the not-a-backup
    // message on stderr, and restore exits 1 and leaves the database as it was.
    void commandLineBacksUpVerifiesAndRestores() {
        TestHome home;
        QTemporaryDir out;
        addOperator(home, QStringLiteral("first"));
        home.connection().close();
        const QString tool = QStringLiteral(QUILLORY_BIN_DIR "/quillory-admin");
        const QString file = out.filePath(QStringLiteral("nightly.jbk"));
        // Waits up to 60 seconds for each run and returns the exit code. stderr is kept only when
        // err is given.
        auto run = [&](const QStringList& args, QByteArray* err = nullptr) {
            QProcess p;
            p.start(tool, args);
            p.waitForFinished(60000);
            if (err)
                *err = p.readAllStandardError();
            return p.exitCode();
        };
        QCOMPARE(run({QStringLiteral("--home"), home.path(), QStringLiteral("backup"), file}), 0);
        QCOMPARE(run({QStringLiteral("verify"), file}), 0);
        QVERIFY(rawExec(home.dbPath(), "delete from baseinfo where code='first'"));
        QCOMPARE(run({QStringLiteral("--home"), home.path(), QStringLiteral("restore"), file}), 0);
        QCOMPARE(
            rawScalar(home.dbPath(), "select count(*) from baseinfo where code='first'").toInt(),
            1);

        const QString text = out.filePath(QStringLiteral("notes.jbk"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
        f.close();
        QByteArray err;
        QCOMPARE(run({QStringLiteral("verify"), text}, &err), 1);
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("不是 Quillory 备份文件")));
        QCOMPARE(
            run({QStringLiteral("--home"), home.path(), QStringLiteral("restore"), text}, &err), 1);
        QCOMPARE(
            rawScalar(home.dbPath(), "select count(*) from baseinfo where code='first'").toInt(),
            1);
    }
};

QTEST_MAIN(TestDataSafety)
#include "tst_datasafety.moc"
