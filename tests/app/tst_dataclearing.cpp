// "数据清零": business tables emptied at once, starting records kept, ids never reused.
#include "ConnectedHome.h"

#include "PromptRecorder.h"

#include "app/DataClearing.h"
#include "app/ui/TfrmSjql.h"

#include <QPushButton>
#include <QTest>

// Each slot builds its own ConnectedHome, so no case sees another case's rows.
class TestDataClearing : public QObject {
    Q_OBJECT
private slots:
    // Adds rows past the starting ids to baseinfo, client_into, cb and tf, then clears. Every
    // table named by DataClearing::clearedTables must be empty, and baseinfo ids above 22 must be
    // gone. Ids up to 22 must keep their id and code text exactly. The system row and the cs row
    // count must survive, and exactly one audit entry for the clearing must appear.
    void clearingEmptiesTheTablesAndIdsGoOnBeyondKeptOnes() {
        ConnectedHome h;
        // The starting records (ids up to 22) are kept as they are.
        const QString kept =
            h.scalar(QStringLiteral("select group_concat(x) from (select id || ifnull(code, '') as "
                                    "x from baseinfo where id<=22 order by id)"))
                .toString();
        QVERIFY(!kept.isEmpty());
        h.exec(QStringLiteral("insert into baseinfo(id, flag, code) values(40, 4, 'A1#101')"));
        // Ids come from NextId, so the counters have moved on before clearing. That gives the
        // counter checks at the end something to show.
        const qint64 lease = h.dm.NextId(QStringLiteral("client_into"));
        h.exec(
            QStringLiteral("insert into client_into(id, fw_code) values(%1, 'A1#101')").arg(lease));
        for (int i = 0; i < 3; ++i)
            h.exec(QStringLiteral("insert into cb(id, fw_code) values(%1, 'A1#101')")
                       .arg(h.dm.NextId(QStringLiteral("cb"))));
        h.exec(QStringLiteral("insert into tf(id) values(7)"));
        const QVariant settings = h.scalar(QStringLiteral("select count(*) from cs"));

        QString error;
        QVERIFY2(DataClearing::run(h.dm.connection(), &error), qPrintable(error));
        for (const QString& table : DataClearing::clearedTables())
            QCOMPARE(h.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt(), 0);
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from baseinfo where id>22")).toInt(), 0);
        QCOMPARE(h.scalar(QStringLiteral("select group_concat(x) from (select id || ifnull(code, "
                                         "'') as x from baseinfo where id<=22 order by id)"))
                     .toString(),
                 kept);
        QCOMPARE(
            h.scalar(QStringLiteral("select count(*) from baseinfo where code='system'")).toInt(),
            1);
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from cs")), settings);
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from audit_log where action='数据清零'"))
                     .toInt(),
                 1);
        // After clearing, the cb counter starts again at 1, while baseinfo resumes just past its
        // highest kept id, 22.
        QCOMPARE(h.dm.NextId(QStringLiteral("cb")), 1);
        QCOMPARE(h.dm.NextId(QStringLiteral("baseinfo")), 23);
    }

    // An emp counter row at 3, below the stored id 5, must still lead to 6 after clearing.
    // baseinfo ids handed out afterwards must all be past 22, even though its starting counter is
    // lower.
    void keptTablesKeepTheirIds() {
        ConnectedHome h;
        // A table the clearing leaves alone, with a counter row behind its highest id.
        h.exec(QStringLiteral("insert into emp(id) values (5)"));
        h.exec(QStringLiteral("insert into maxvalue(tablename, id) values ('emp', 3)"));
        // A record kept among the starting ids, after the starting counter of 15.
        h.exec(QStringLiteral("update baseinfo set code='kept' where id=20"));
        QString error;
        QVERIFY2(DataClearing::run(h.dm.connection(), &error), qPrintable(error));
        QCOMPARE(h.scalar(QStringLiteral("select code from baseinfo where id=20")).toString(),
                 QStringLiteral("kept"));
        QCOMPARE(h.dm.NextId(QStringLiteral("emp")), 6);
        for (int i = 0; i < 3; ++i)
            QVERIFY(h.dm.NextId(QStringLiteral("baseinfo")) > 22);
    }

    // The recorded answer decides the outcome. A cancel shows only the question and leaves the one
    // cb row. A confirm also shows the done message and leaves cb empty.
    void theDialogAsksFirst_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("billsLeft");
        QTest::newRow("cancelled") << false << QStringList{"确定要清零吗?"} << 1;
        QTest::newRow("confirmed") << true << QStringList{"确定要清零吗?", "数据清零完毕!"} << 0;
    }
    void theDialogAsksFirst() {
        QFETCH(bool, answer);
        QFETCH(QStringList, told);
        QFETCH(int, billsLeft);
        ConnectedHome h;
        PromptRecorder prompt;
        // One answer is queued for the one question the OK click raises, so the test runs without
        // a person at the dialog.
        prompt.answers = {answer};
        h.exec(QStringLiteral("insert into cb(id, fw_code) values(5, 'A1#101')"));
        TfrmSjql dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("数据清零"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(prompt.texts, told);
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from cb")).toInt(), billsLeft);
        // The dialog must be hidden both after a cancel and after a finished clearing.
        QVERIFY(!dialog.isVisible()); // closes in every case
    }

    // Dropping a table the clearing needs makes the run fail as a whole. The error names that
    // table, the cb row is still there and the system row remains.
    void aFailureChangesNothing() {
        ConnectedHome h;
        h.exec(QStringLiteral("insert into cb(id, fw_code) values(5, 'A1#101')"));
        // A table the clearing needs is gone: the whole clearing is refused.
        h.exec(QStringLiteral("drop table bfy"));
        QString error;
        QVERIFY(!DataClearing::run(h.dm.connection(), &error));
        QVERIFY(error.contains(QStringLiteral("bfy")));
        QCOMPARE(h.scalar(QStringLiteral("select count(*) from cb")).toInt(), 1);
        QCOMPARE(
            h.scalar(QStringLiteral("select count(*) from baseinfo where code='system'")).toInt(),
            1);
    }
};

QTEST_MAIN(TestDataClearing)
#include "tst_dataclearing.moc"
