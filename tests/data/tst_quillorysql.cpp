/*
 * Starts the built quillory-sql tool as a separate process with a throwaway data folder and checks
 * its exit status, standard output and standard error. The run helper feeds statements either as
 * one command-line argument or as lines on standard input, waits for the tool to finish and
 * collects its output into a Result. The tests cover a new folder getting its database,
 * tab-separated row output, carrying on after a failing statement, the --translate and --check
 * modes, and a call with no folder. The tool must be built first, and initTestCase checks for it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The support tool quillory-sql, run as the built program.
class TestQuillorySql : public QObject {
    Q_OBJECT

    struct Result {
        // Stays -1 when the tool never starts, is still running after the time limit or does not
        // exit normally, so any comparison with 0, 1 or 2 fails in those cases.
        int status = -1;
        QString out;
        QString err;
    };

    // QUILLORY_BIN_DIR is a string-literal macro that the compiler joins to the file name, so the
    // path is fixed when this test is compiled.
    static QString program() { return QStringLiteral(QUILLORY_BIN_DIR "/quillory-sql"); }

    static Result run(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(program(), args);
        Result r;
        if (!p.waitForStarted())
            return r;
        // Closing the write channel gives the tool end of input, so it stops after the last
        // statement line instead of waiting; with empty input it sees end of input at once.
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return r;
        // A crash counts as -1 rather than as whatever exit code QProcess reports for it.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(program()).isExecutable(),
                 "build the quillory-sql target before this test");
    }

    void createsTheDatabaseOfANewFolder() {
        QTemporaryDir dir;
        const Result r = run({QStringLiteral("--home"), dir.path(),
                              QStringLiteral("select count(*) from baseinfo where flag=13")});
        QCOMPARE(r.status, 0);
        // The unnamed count(*) column is headed Expr1000, the header line comes first, and a new
        // folder already holds six flag=13 seed rows.
        QCOMPARE(r.out, QStringLiteral("Expr1000\n6\n"));
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("fw.db"))));
    }

    void printsRowsTabSeparated() {
        QTemporaryDir dir;
        const QByteArray input =
            "update baseinfo set expand12=2.50, zjyxq=#2024-05-01#, www_date='2024-05-01 "
            "09:05:00' where id=2\n"
            "\n"
            "-- a comment line\n"
            "select id, code, name, expand12, zjyxq, www_date, expand12*360 as total from "
            "baseinfo where flag=13 and id<=3 order by id\n";
        const Result r = run({QStringLiteral("--home"), dir.path()}, input);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // The update prints its changed-row count 1, the blank and the -- lines print nothing,
        // missing values print as NULL, 2.50 prints as 2.5, the # date as ISO text and 2.5*360 as
        // 900.
        QCOMPARE(r.out, QStringLiteral("1\n"
                                       "id\tcode\tname\texpand12\tzjyxq\twww_date\ttotal\n"
                                       "2\t单间\tNULL\t2.5\t2024-05-01\t2024-05-01 09:05:00\t900\n"
                                       "3\t一室一厅\tNULL\tNULL\tNULL\tNULL\tNULL\n"));
    }

    void goesOnAfterAFailure() {
        QTemporaryDir dir;
        const QByteArray input = "delete * from baseinfo where flag=21\n"
                                 "select nosuchcolumn from baseinfo\n"
                                 "select from\n"
                                 "select count(*) as n from baseinfo where flag=21\n";
        const Result r = run({QStringLiteral("--home"), dir.path()}, input);
        // Any failed statement makes the exit status 1, but later lines still run: the delete
        // reports 3 rows, the two bad lines are echoed to standard error, and the final count
        // finds 0.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QStringLiteral("3\nn\n0\n"));
        QVERIFY2(r.err.contains(QStringLiteral("select nosuchcolumn from baseinfo\n")),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("select from\n")), qPrintable(r.err));
    }

    void aFailureAfterSomeRowsCounts() {
        QTemporaryDir dir;
        const Result r = run({QStringLiteral("--home"), dir.path(),
                              QStringLiteral("select 1+iif(id<3,'1',code) as n from baseinfo "
                                             "where id between 2 and 4")});
        QCOMPARE(r.status, 1);
        // The id 2 row takes the '1' branch and prints 1+1 = 2; the id 3 row takes the code
        // branch, and output stops there with status 1 while the printed row stays.
        QCOMPARE(r.out, QStringLiteral("n\n2\n"));
        QVERIFY2(r.err.startsWith(QStringLiteral("select 1+iif(")), qPrintable(r.err));
    }

    void translateOnly() {
        const Result r = run(
            {QStringLiteral("--translate"), QStringLiteral("delete * from cb where isover=true and "
                                                           "cldate<#2024-05-01#")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("DELETE FROM cb WHERE isover = 1 AND cldate < "
                                       "'2024-05-01'\n"));
        // --translate needs no data folder; a bad line goes to standard error, the next line is
        // still translated, and the status is 1.
        const Result bad = run({QStringLiteral("--translate")}, "select from\nselect 1\n");
        QCOMPARE(bad.status, 1);
        QCOMPARE(bad.out, QStringLiteral("SELECT 1 AS Expr1000\n"));
        QVERIFY(bad.err.startsWith(QStringLiteral("select from\n")));
    }

    void checksTheWholeFileOnDemand() {
        QTemporaryDir dir;
        QCOMPARE(run({QStringLiteral("--home"), dir.path(), QStringLiteral("select 1")}).status, 0);
        Result r = run({QStringLiteral("--home"), dir.path(), QStringLiteral("--check")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("ok\n"));
        QFile db(QDir(dir.path()).filePath(QStringLiteral("fw.db")));
        QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        db.close();
        // A zero-length fw.db fails the check, and the message names the file.
        r = run({QStringLiteral("--home"), dir.path(), QStringLiteral("--check")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(db.fileName()) && r.err.contains(QStringLiteral("文件是空的")),
                 qPrintable(r.err));
    }

    void refusesAMissingFolder() {
        const Result r = run({QStringLiteral("select 1")});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains(QStringLiteral("usage")));
    }
};

QTEST_GUILESS_MAIN(TestQuillorySql)
#include "tst_quillorysql.moc"
