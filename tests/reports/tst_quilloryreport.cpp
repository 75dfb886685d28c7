/*
 * Runs the quillory-report command-line tool as a child process against a one-room office home and
 * checks its exit code, standard output, standard error and what it leaves in the database. run
 * starts the binary from the build directory, waits up to a minute and reports anything other than
 * a normal exit as status -1. The tests cover the tab-separated receivable report, the journal
 * written to a workbook file, and refusals, where a bad request must give a nonzero status, an
 * error message and no output.
 */
#include "Builders.h"
#include "ConnectedHome.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

QString t(const char* text) {
    return QString::fromUtf8(text);
}

struct Result {
    int status = -1;
    QString out, err;
};

// Collects the exit status and both output streams as UTF-8 text after the process ends.
Result run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUILLORY_BIN_DIR "/quillory-report"), args);
    p.waitForFinished(60000);
    // A crashed process gives -1 rather than its exit code, so it can never match an expected
    // status.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A room in arrears since April, paid at check-in on 2024-01-05.
struct Office : ConnectedHome {
    Office() {
        Builders::building(dm);
        const qint64 r = Builders::room(dm, {.code = QStringLiteral("B1#101"), .rent = 800});
        const qint64 c = Builders::client(dm);
        Builders::lease(
            dm,
            {.room = r, .client = c, .start = QDate(2024, 1, 5), .paidUntil = QDate(2024, 4, 4)});
    }
};

} // namespace

class TestQuilloryReport : public QObject {
    Q_OBJECT
private slots:
    // Output is a header line and one data row, both tab-separated; columns are looked up by
    // header name, so their order does not matter.
    void receivableAsText() {
        Office o;
        const Result r = run({QStringLiteral("--home"), o.home.path(), QStringLiteral("receivable"),
                              QStringLiteral("202407"), QStringLiteral("--today"),
                              QStringLiteral("2024-07-31")});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QStringList header = lines[0].split(u'\t');
        const QStringList row = lines[1].split(u'\t');
        QCOMPARE(row.value(header.indexOf(QStringLiteral("fw_code"))), QStringLiteral("B1#101"));
        QCOMPARE(row.value(header.indexOf(QStringLiteral("nbbm"))), t("欠费"));
        // 2400 is three months of arrears at rent 800, counted from the paid-until date to the
        // given today.
        QCOMPARE(row.value(header.indexOf(QStringLiteral("dqqf"))), QStringLiteral("2400"));
        // The working table stays filled, as the window leaves it.
        QCOMPARE(o.scalar("select count(*) from start_month_yw").toInt(), 1);
    }

    void journalAsWorkbook() {
        Office o;
        const QString file = o.home.path() + QStringLiteral("/journal.xlsx");
        const Result r = run({QStringLiteral("--home"), o.home.path(), QStringLiteral("journal"),
                              QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"),
                              QStringLiteral("--out"), file});
        QCOMPARE(r.status, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(2), QByteArray("PK")); // a zip container, as workbooks are
        // The journal run also leaves its working table dzday filled, with the check-in label in
        // czy.
        QCOMPARE(o.scalar("select czy from dzday").toString(), t("入住"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        // Status 2 marks arguments that cannot be parsed (an impossible month or date, an unknown
        // command) and 1 a well-formed request the tool refuses, such as a reversed range.
        QTest::newRow("no such month") << QStringList{"receivable", "202413"} << 2;
        QTest::newRow("bad today")
            << QStringList{"receivable", "202407", "--today", "2024-02-30"} << 2;
        QTest::newRow("start after end") << QStringList{"journal", "2024-02-01", "2024-01-01"} << 1;
        QTest::newRow("unknown command") << QStringList{"ledger"} << 2;
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        Office o;
        // Each row's arguments follow the home option, so only the command part varies.
        const Result r = run(QStringList{QStringLiteral("--home"), o.home.path()} + args);
        QCOMPARE(r.status, status);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestQuilloryReport)
#include "tst_quilloryreport.moc"
