// "数据整理": leases and bills take the room and client data as they are now, rooms are marked
// let or empty, clients get the room of their lease; all at once or not at all.
#include "ConnectedHome.h"

#include "PromptRecorder.h"

#include "app/DataTidy.h"
#include "app/ui/TfrmKzt.h"
#include "app/ui/TfrmMain.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

// Two rooms, three clients, leases and bills whose copies have gone stale.
struct Office : ConnectedHome {
    Office() {
        // Rooms: 101 was renamed from 100 and moved to building B2; 102 is empty but flagged.
        exec(QStringLiteral("insert into baseinfo(id, flag, code, bm_id, dxze, expand7, expand30, "
                            "expand10) values (30, 4, 'A1#101', 7, '两房', 'B2', 'A1', 0), "
                            "(31, 4, 'A1#102', 8, '单间', 'A1', 'A1', 1)"));
        // Clients: 40 rents 101; 41 is second co-tenant of an ended lease only; 42 in no lease;
        // 43 has no name; 44 was deleted (no record).
        exec(QStringLiteral("insert into baseinfo(id, flag, name, expand2, expand4, istrue, "
                            "js_man, expand8) values (40, 2, '张三', '4401 0119 8001 0112 34', "
                            "'138 0000 0000', 1, 'old', 1), (41, 2, '李四', '', '139', 1, '', 1), "
                            "(42, 2, '王五', '', '', 1, 'A1#102', 1), (43, 2, '', '', '', 1, '', "
                            "0), (45, 2, '赵六', '', '', 1, '', 0)"));
        // Active lease of 101 under its old number and by a renamed tenant.
        exec(
            QStringLiteral("insert into client_into(id, fw_id, fw_code, bm_id, fwcode, glc, kh_id, "
                           "zkhname, lxdh, istrue, startdate) values (1, 30, 'A1#100', 1, '', "
                           "'A1', 40, '张叁', '1', 1, '2024-03-05')"));
        // An ended lease of 102, 41 as second co-tenant.
        exec(QStringLiteral("insert into client_into(id, fw_id, fw_code, kh_id, kh_id2, zkhname, "
                            "istrue, startdate, glc) values (2, 31, 'A1#102', 45, 41, '赵六', 0, "
                            "'2023-01-10 00:00:00', 'A0')"));
        // An active lease whose client record is gone.
        exec(QStringLiteral("insert into client_into(id, fw_id, fw_code, kh_id, zkhname, lxdh, "
                            "istrue, startdate) values (3, 99, 'X#1', 44, '钱七', '137', 1, "
                            "'2024-01-01')"));
        // Bills of 101: one unpaid, one paid long ago.
        exec(QStringLiteral("insert into cb(id, fw_id, fw_code, kh_id, lxr, lxdh, isover, istrue, "
                            "glc) values (1, 30, 'A1#100', 40, '张叁', '1', 0, 1, 'A1'), (2, 30, "
                            "'A1#100', 40, '张叁', '1', 1, 1, 'A1'), (3, 30, 'A1#101', 40, 'x', "
                            "'1', 1, 1, 'A1')"));
        exec(QStringLiteral("insert into tf(id, fw_code, glc) values (1, 'A1#101', 'A1')"));
    }
    QString row(const QString& sql) { return scalar(sql).toString(); }
};

} // namespace

class TestDataTidy : public QObject {
    Q_OBJECT
private slots:
    void copiesAreRederived() {
        Office o;
        QList<int> overall;
        QString error;
        QVERIFY2(DataTidy::run(o.dm.connection(), &error,
                               [&](int step, int done, int total) {
                                   QVERIFY(done <= total);
                                   if (done == total)
                                       overall << step;
                               }),
                 qPrintable(error));
        QCOMPARE(overall, (QList<int>{1, 2, 3, 4, 5}));

        // A room is let exactly when an active lease carries its number.
        QCOMPARE(o.row(QStringLiteral("select group_concat(expand10) from (select expand10 from "
                                      "baseinfo where flag=4 order by id)")),
                 QStringLiteral("1,0"));
        // The active lease and the unpaid bill take the room's number, order, kind, building
        // and the tenant's name and phone as they are now.
        const QString copy = QStringLiteral("fw_code || '|' || bm_id || '|' || fwcode || '|' || "
                                            "glc || '|' || %1 || '|' || lxdh");
        QCOMPARE(o.row(QStringLiteral("select %1 from client_into where id=1")
                           .arg(copy.arg(QStringLiteral("zkhname")))),
                 QStringLiteral("A1#101|7|两房|B2|张三|138 0000 0000"));
        QCOMPARE(o.row(QStringLiteral("select %1 from cb where id=1").arg(copy.arg("lxr"))),
                 QStringLiteral("A1#101|7|两房|B2|张三|138 0000 0000"));
        // A paid bill keeps its copies, but a bill under the room's current number gets its
        // building like every record of the room.
        QCOMPARE(o.row(QStringLiteral("select fw_code || lxr || glc from cb where id=2")),
                 QStringLiteral("A1#100张叁A1"));
        QCOMPARE(o.row(QStringLiteral("select lxr || glc from cb where id=3")),
                 QStringLiteral("xB2"));
        QCOMPARE(o.row(QStringLiteral("select glc from tf where id=1")), QStringLiteral("B2"));
        QCOMPARE(o.row(QStringLiteral("select glc from client_into where id=2")),
                 QStringLiteral("A1"));
        QCOMPARE(o.row(QStringLiteral("select group_concat(expand30) from (select expand30 from "
                                      "baseinfo where flag=4 order by id)")),
                 QStringLiteral("B2,A1"));
        // An active lease whose client no longer exists: empty name and phone.
        QCOMPARE(o.row(QStringLiteral("select '[' || zkhname || '|' || lxdh || ']' from "
                                      "client_into where id=3")),
                 QStringLiteral("[|]"));
        // The ended lease is not touched but for its building.
        QCOMPARE(o.row(QStringLiteral("select zkhname || fw_code from client_into where id=2")),
                 QStringLiteral("赵六A1#102"));
    }

    void clientsGetTheRoomOfTheirLease() {
        Office o;
        QString error;
        QVERIFY2(DataTidy::run(o.dm.connection(), &error), qPrintable(error));
        auto client = [&](int id) {
            return o.row(QStringLiteral("select ifnull(js_man, '-') || '|' || ifnull(zjyxq, '-') "
                                        "|| '|' || ifnull(expand8, '-') from baseinfo where id=%1")
                             .arg(id));
        };
        QCOMPARE(client(40), QStringLiteral("A1#101|2024-03-05|1"));
        // Second co-tenant of an ended lease, in no other.
        QCOMPARE(client(41), QStringLiteral("A1#102|2023-01-10|1"));
        QCOMPARE(client(42), QStringLiteral("|-|0"));
        // Main tenant of the ended lease.
        QCOMPARE(client(45), QStringLiteral("A1#102|2023-01-10|0"));
        // Clients without a name are gone; ID numbers and phones lose their spaces.
        QCOMPARE(o.scalar(QStringLiteral("select count(*) from baseinfo where id=43")).toInt(), 0);
        QCOMPARE(
            o.row(QStringLiteral("select expand2 || '|' || expand4 from baseinfo where id=40")),
            QStringLiteral("440101198001011234|13800000000"));
        QCOMPARE(o.scalar(QStringLiteral("select count(*) from audit_log where action='数据整理'"))
                     .toInt(),
                 1);
    }

    void mainTenantGoesBeforeCoTenant() {
        Office o;
        // 42 is first co-tenant of an earlier lease and main tenant of a later one.
        o.exec(QStringLiteral("insert into client_into(id, fw_code, kh_id, kh_id1, istrue, "
                              "startdate) values (5, 'A1#102', 45, 42, 0, '2022-01-01'), (6, "
                              "'C#9', 42, null, 0, '2022-06-01')"));
        QString error;
        QVERIFY2(DataTidy::run(o.dm.connection(), &error), qPrintable(error));
        QCOMPARE(o.row(QStringLiteral("select js_man || '|' || zjyxq from baseinfo where id=42")),
                 QStringLiteral("C#9|2022-06-01"));
    }

    void controlPanelAsksThenTidies_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("occupancy");
        QTest::addColumn<int>("overall");
        QTest::newRow("no") << false << QStringList{DataTidy::questionText()} << "0,1" << 0;
        QTest::newRow("yes") << true << QStringList{DataTidy::questionText(), DataTidy::doneText()}
                             << "1,0" << DataTidy::kSteps;
    }
    void controlPanelAsksThenTidies() {
        QFETCH(bool, answer);
        QFETCH(QStringList, told);
        QFETCH(QString, occupancy);
        QFETCH(int, overall);
        Office o;
        PromptRecorder prompt;
        prompt.answers = {answer};
        TfrmMain main;
        main.setLoginOnShow(false);
        TfrmKzt panel(main);
        panel.show();
        QPushButton* tidy = panel.button(QStringLiteral("数据整理"));
        QVERIFY(tidy->isEnabled());
        QTest::mouseClick(tidy, Qt::LeftButton);
        QCOMPARE(prompt.texts, told);
        QCOMPARE(o.row(QStringLiteral("select group_concat(expand10) from (select expand10 from "
                                      "baseinfo where flag=4 order by id)")),
                 occupancy);
        QCOMPARE(panel.overallProgress()->value(), overall);
    }

    void emptyOfficeIsTidy() {
        ConnectedHome h;
        QString error;
        QVERIFY2(DataTidy::run(h.dm.connection(), &error), qPrintable(error));
    }

    void aFailureChangesNothing() {
        Office o;
        const QString before = o.row(QStringLiteral(
            "select (select group_concat(expand10) from baseinfo where flag=4) || '|' || (select "
            "group_concat(zkhname) from client_into) || '|' || (select count(*) from baseinfo "
            "where flag=2)"));
        // The last table the tidy writes is gone: everything before it is undone.
        o.exec(QStringLiteral("drop table tf"));
        QString error;
        QVERIFY(!DataTidy::run(o.dm.connection(), &error));
        QVERIFY(error.contains(QStringLiteral("tf")));
        QCOMPARE(o.row(QStringLiteral(
                     "select (select group_concat(expand10) from baseinfo where flag=4) || '|' || "
                     "(select group_concat(zkhname) from client_into) || '|' || (select count(*) "
                     "from baseinfo where flag=2)")),
                 before);
        QCOMPARE(o.scalar(QStringLiteral("select count(*) from audit_log where action='数据整理'"))
                     .toInt(),
                 0);
    }
};

QTEST_MAIN(TestDataTidy)
#include "tst_datatidy.moc"
