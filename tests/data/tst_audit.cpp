// The clock, the audit trail and the upgrade of older database files.
#include "ConnectedHome.h"
#include "TestHome.h"

#include "data/Audit.h"
#include "data/DatabaseFile.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "services/Clock.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class TestAudit : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test, so a date or time fixed by one test never reaches the next.
    void cleanup() { Clock::reset(); }

    void clockFixesTodayForJetFunctions() {
        ConnectedHome h;
        // setToday fixes the date that date() returns in queries run through OpenSql, and setNow
        // below fixes now() to the second.
        Clock::setToday(QDate(2024, 2, 29));
        QCOMPARE(Clock::today(), QDate(2024, 2, 29));
        auto jet = [&](const QString& sql) {
            // Each query runs through cdsPublic, and its single column is read back by the alias
            // v.
            AllClasses().dataType.OpenSql(sql, *h.dm.cdsPublic);
            return h.dm.cdsPublic->fieldByName(QStringLiteral("v")).asString();
        };
        QCOMPARE(jet(QStringLiteral("select date() as v")), QStringLiteral("2024-02-29"));
        Clock::setNow(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(jet(QStringLiteral("select now() as v")), QStringLiteral("2025-01-02 03:04:05"));
        // February 30 is not a real date, so the text is rejected with false, while the valid text
        // that follows sets today.
        QVERIFY(!Clock::setTodayFromText(QStringLiteral("2025-02-30")));
        QVERIFY(Clock::setTodayFromText(QStringLiteral("2025-02-28")));
        QCOMPARE(Clock::today(), QDate(2025, 2, 28));
    }

    void recordIsWrittenOnlyWithItsTransaction() {
        ConnectedHome h;
        Clock::setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0)));
        h.dm.settings().operatorName = QStringLiteral("张三");
        // Audit::diff takes the column list, the old values and the new values. zjyxq is the same
        // on both sides, so only ssje should be recorded.
        const Audit::Entry e{
            QStringLiteral("租户交钱"), QStringLiteral("cb"), QStringLiteral("17"),
            Audit::diff({QStringLiteral("ssje"), QStringLiteral("zjyxq")},
                        {{QStringLiteral("ssje"), 0},
                         {QStringLiteral("zjyxq"), QStringLiteral("2026-03-04")}},
                        {{QStringLiteral("ssje"), 812.5},
                         {QStringLiteral("zjyxq"), QStringLiteral("2026-03-04")}})};
        {
            // Records inside a transaction that is never committed, which must leave no row once
            // the Transaction is destroyed.
            Transaction t(h.dm.connection());
            QVERIFY(Audit::record(h.dm.connection(), e));
            // not committed: rolled back on leaving the scope
        }
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from audit_log")).toInt(), 0);
        {
            Transaction t(h.dm.connection());
            QVERIFY(Audit::record(h.dm.connection(), e));
            // Only after this commit does the entry show up in the query below.
            QVERIFY(t.commit());
        }
        QSqlQuery q(h.home.connection().database());
        QVERIFY(q.exec(QStringLiteral(
            "select at, operator, action, tablename, record_id, changes from audit_log")));
        QVERIFY(q.next());
        // The at column holds the clock's fixed time as yyyy-MM-dd hh:mm:ss text, and operator
        // comes from the settings' operatorName.
        QCOMPARE(q.value(0).toString(), QStringLiteral("2026-03-01 09:30:00"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("租户交钱"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("cb"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("17"));
        // The changes column is stored as text and parsed back into Change items, each with
        // column, oldValue and newValue.
        const QList<Audit::Change> changes = Audit::changesFromText(q.value(5).toString());
        QCOMPARE(changes.size(), 1); // zjyxq did not change
        QCOMPARE(changes[0].column, QStringLiteral("ssje"));
        QCOMPARE(changes[0].oldValue.toDouble(), 0.0);
        QCOMPARE(changes[0].newValue.toDouble(), 812.5);
    }

    // Builds a version 1 file directly with the sqlite3 API, using the program's application_id,
    // the schema script and one tf row. It then lets DatabaseFile::ensure open the file.
    // Afterwards user_version must equal the current schema version, the row must survive, the
    // queried columns and audit_log must exist, and exactly one before-upgrade-v1 copy must be in
    // BackUp.
    void olderFileIsUpgradedAfterACopy() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.db"));
        { // a file as the first release made it
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            const QByteArray sql =
                "PRAGMA application_id=" + QByteArray::number(DatabaseFile::kApplicationId) +
                ";PRAGMA user_version=1;BEGIN;" + DatabaseFile::schemaScript().toUtf8() +
                "\nINSERT INTO tf (id, fw_code) VALUES (5, 'A#101');COMMIT;";
            // The whole script runs in one sqlite3_exec call, so a failure anywhere in it returns
            // a non-OK code.
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QString error;
        QCOMPARE(DatabaseFile::ensure(path, &error), DatabaseFile::Status::Opened);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Connection c;
        QVERIFY(c.open(path, &error));
        QSqlQuery q(c.database());
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        QCOMPARE(q.value(0).toInt(), DatabaseFile::schemaVersion());
        QVERIFY(q.exec(QStringLiteral("select fw_code, wyj from tf")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("A#101"));
        QCOMPARE(q.value(1).toDouble(), 0.0);
        // These queries only have to succeed, which shows the columns and the table exist after
        // the upgrade.
        QVERIFY(q.exec(QStringLiteral("select isrs, isdf, ismq from client_into")));
        QVERIFY(q.exec(QStringLiteral("select count(*) from audit_log")));
        const QStringList copies = QDir(dir.filePath(QStringLiteral("BackUp")))
                                       .entryList({QStringLiteral("before-upgrade-v1-*.db")});
        QCOMPARE(copies.size(), 1);
    }

    // A database created from scratch starts at the current schema version, with an empty audit
    // log.
    void newFileIsCurrent() {
        TestHome h;
        QCOMPARE(h.scalar(QStringLiteral("PRAGMA user_version")).toInt(),
                 DatabaseFile::schemaVersion());
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from audit_log")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"
