/*
 * Runs the built quillory-report program as a child process against a home made by ConnectedHome
 * and checks its exact stdout, stderr and exit status. fill gives the home three rooms, and
 * --today pins the date so the counts and day columns are fixed. Bad command lines must exit with
 * status 2, mention the bad option in stderr and print nothing to stdout.
 */
#include "Builders.h"
#include "ConnectedHome.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The command-line tool quillory-report, run as the built program on a small office.
class TestQuilloryReport : public QObject {
    Q_OBJECT

    struct Result {
        // -1 is kept on a timeout or a crash, so a test expecting status 0 fails instead of
        // passing.
        int status = -1;
        QString out;
        QString err;
    };

    // QUILLORY_BIN_DIR is a string-literal macro joined to the program name at compile time.
    static QString program() { return QStringLiteral(QUILLORY_BIN_DIR "/quillory-report"); }

    static Result run(const QStringList& args) {
        QProcess p;
        p.start(program(), args);
        Result r;
        // waitForFinished returns false on a timeout or when the program never started; r then
        // keeps status -1 and empty output.
        if (!p.waitForFinished(60000))
            return r;
        // After a crash exitCode carries no meaning, so the status becomes -1.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Output is decoded as UTF-8 because the client names and list values contain Chinese
        // text.
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Two let rooms (one due for reading, one behind with the rent) and an empty one.
    static void fill(ConnectedHome& o) {
        // A1#100 gets no lease, so it is the room counted as empty.
        Builders::room(o.dm, {.code = QStringLiteral("A1#100"), .building = QStringLiteral("A1")});
        const struct {
            const char* code;
            QDate paidUntil;
            int day;
        } lets[] = {{"A1#101", {2024, 4, 29}, 0}, {"A1#102", {2024, 3, 20}, 20}};
        for (const auto& l : lets) {
            const qint64 r = Builders::room(
                o.dm, {.code = QString::fromUtf8(l.code), .building = QStringLiteral("A1")});
            const qint64 c = Builders::client(
                o.dm, {.name = QStringLiteral("住户") + QString::fromUtf8(l.code)});
            Builders::lease(o.dm, {.room = r,
                                   .client = c,
                                   .settlementDay = l.day,
                                   .start = l.paidUntil.addMonths(-1),
                                   .paidUntil = l.paidUntil});
        }
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(program()).isExecutable(),
                 "build the quillory-report target before this test");
    }

    void counters() {
        ConnectedHome o;
        fill(o);
        // With today 2024-04-27, A1#100 is empty, A1#101 is paid until 04-29 and A1#102 only until
        // 03-20, which gives one in each counter.
        const Result r = run({"--home", o.home.path(), "home", "--today", "2024-04-27"});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("empty\treminders\tarrears\n1\t1\t1\n"));
    }

    void lists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("output");
        // ts 38 is the days from 2024-03-20 to 2024-04-27: 31 to 04-20 plus 7.
        QTest::newRow("arrears") << "arrears"
                                 << "fw_code\tzjyxq\tzkhname\tlxdh\tjzlx\tts\n"
                                    "A1#102\t2024-03-20\t住户A1#102\t13800000000\t月交租\t38\n";
        // ts 2 is the days from 2024-04-27 to the paid-until date 2024-04-29; startdate 2024-03-29
        // is one month earlier.
        QTest::newRow("reminders")
            << "reminders"
            << "fw_"
               "code\tzkhname\tfwzj\tjfdate\tzjyxq\tstartdate\tjzlx\tkdrq\tenddate\tts\tls\tlsyl\t"
               "df\tydl\n"
               "A1#101\t住户A1#101\t900\t30\t2024-04-29\t2024-03-29\t月交租\t2024-03-29\t"
               "2025-03-28\t2\t0\t0\t0\t0\n";
        // Only A1#102 appears; its jfdate 20 is its settlement day and its startdate is one month
        // before 2024-03-20.
        QTest::newRow("unread") << "unread"
                                << "fw_code\tzkhname\tfwzj\tzjyxq\tjfdate\tstartdate\tjzlx\tkdrq\t"
                                   "enddate\n"
                                   "A1#102\t住户A1#102\t900\t2024-03-20\t20\t2024-02-20\t月交租\t"
                                   "2024-02-20\t2025-02-19\n";
        // No room appears in this list, so the expected output is the header line alone.
        QTest::newRow("read") << "read"
                              << "fw_code\tlxr\n";
    }

    void lists() {
        QFETCH(QString, list);
        QFETCH(QString, output);
        ConnectedHome o;
        fill(o);
        const Result r =
            run({"--home", o.home.path(), "home", "--today", "2024-04-27", "--list", list});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, output);
    }

    void badCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Month 13 makes the date invalid, so the error must name --today.
        QTest::newRow("no date") << QStringList{"home", "--today", "2024-13-01"} << "--today";
        QTest::newRow("unknown list") << QStringList{"home", "--list", "rooms"} << "--list";
        QTest::newRow("unknown command") << QStringList{"rooms"} << "usage";
    }

    void badCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        ConnectedHome o;
        // The home is left unfilled because only argument parsing is exercised here.
        const Result r = run(QStringList{"--home", o.home.path()} + args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestQuilloryReport)
#include "tst_quilloryreport.moc"
