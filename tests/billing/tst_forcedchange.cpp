/*
 * Tests ForcedChange, which sets a let room's paid-until date in baseinfo and its lease's jzlx,
 * and writes one audit row for both. It also tests the TfrmYskbg window built on it. State is read
 * back as one string through roomState. Database refusals set up by triggers, an empty date and a
 * blank type must all leave that state and the audit log unchanged.
 */
#include "BillingFixture.h"

#include "billing/ForcedChange.h"
#include "billing/ui/TfrmYskbg.h"
#include "data/Audit.h"
#include "masterdata/Picked.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Returns "room zjyxq/lease jzlx/lease zjyxq_zx", for example "2014-04-09/月交租/2014-04-09" for a
// fresh fixture.
QString roomState(BillingFixture& f) {
    return f.text("select zjyxq from baseinfo where id=" + QString::number(f.room)) + "/" +
           f.text("select jzlx||'/'||zjyxq_zx from client_into where id=" +
                  QString::number(f.lease));
}

// Runs OccupiedRoomsSql with the code filter and returns "code:zkhname" for each row, in result
// order.
QStringList listedCodes(BillingFixture& f, const QString& code) {
    Dataset ds(&f.dm.connection());
    ds.setSql(ForcedChange::OccupiedRoomsSql(code));
    ds.open();
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.setRow(row);
        out << ds.value("code").toString() + ":" + ds.value("zkhname").toString();
    }
    return out;
}

} // namespace

class TestForcedChange : public QObject {
    Q_OBJECT
private slots:
    void saveWritesRoomLeaseAndOneAuditRow();
    void refusedOrFailedChangeLeavesNothing_data();
    void refusedOrFailedChangeLeavesNothing();
    void onlyLetRoomsAreListed();
    void windowOpensOnThePickedRoomWithItsType();
};

void TestForcedChange::saveWritesRoomLeaseAndOneAuditRow() {
    BillingFixture f;
    QCOMPARE(roomState(f), QStringLiteral("2014-04-09/月交租/2014-04-09"));
    QString why;
    // Save reports failure through the out string, which QVERIFY2 prints.
    QVERIFY2(ForcedChange::Save(f.dm.connection(), f.room, QDate(2014, 6, 9),
                                QStringLiteral("季度交租"), &why),
             qPrintable(why));
    // The lease's own paid-until date stays as it was.
    QCOMPARE(roomState(f), QStringLiteral("2014-06-09/季度交租/2014-04-09"));
    QCOMPARE(f.text("select action||'/'||tablename||'/'||record_id||'/'||operator from audit_log"),
             QStringLiteral("强行变更/baseinfo/") + QString::number(f.room) + "/管理员");
    // The changes are logged in a fixed order: the room's date first, then the lease type. The
    // lease's zjyxq_zx is not logged, since it does not change.
    const QList<Audit::Change> changes =
        Audit::changesFromText(f.text("select changes from audit_log"));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0].column, QStringLiteral("baseinfo.zjyxq"));
    QCOMPARE(changes[0].oldValue.toString(), QStringLiteral("2014-04-09"));
    QCOMPARE(changes[0].newValue.toString(), QStringLiteral("2014-06-09"));
    QCOMPARE(changes[1].column, QStringLiteral("client_into.jzlx"));
    QCOMPARE(changes[1].oldValue.toString(), QStringLiteral("月交租"));
    QCOMPARE(changes[1].newValue.toString(), QStringLiteral("季度交租"));
}

// Two rows make the database refuse a write, one on the lease update and one on the audit insert.
// Two rows are refused inputs: a null QDate, and a type made of a single space, which counts as
// empty. The reason column is a substring expected in the failure text.
void TestForcedChange::refusedOrFailedChangeLeavesNothing_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("reason");
    QTest::newRow("lease locked") << "create trigger stop before update on client_into begin "
                                     "select raise(abort, 'lease locked'); end"
                                  << QDate(2014, 6, 9) << "季度交租"
                                  << "lease locked";
    QTest::newRow("audit refused") << "create trigger stop before insert on audit_log begin "
                                      "select raise(abort, 'no audit'); end"
                                   << QDate(2014, 6, 9) << "季度交租"
                                   << "写入操作记录失败";
    QTest::newRow("no date") << QString() << QDate() << "季度交租" << "租金有效期不能为空";
    QTest::newRow("no type") << QString() << QDate(2014, 6, 9) << " " << "收费类型不能为空";
}

// An empty trigger text means no trigger is created. In the audit-refused row, the room and lease
// updates made before the insert must be undone too.
void TestForcedChange::refusedOrFailedChangeLeavesNothing() {
    QFETCH(QString, trigger);
    QFETCH(QDate, date);
    QFETCH(QString, type);
    QFETCH(QString, reason);
    BillingFixture f;
    const QString before = roomState(f);
    if (!trigger.isEmpty())
        f.exec(trigger);
    QString why;
    QVERIFY(!ForcedChange::Save(f.dm.connection(), f.room, date, type, &why));
    QVERIFY2(why.contains(reason), qPrintable(why));
    QCOMPARE(roomState(f), before);
    QCOMPARE(f.text("select count(*) from audit_log where action='强行变更'"), QStringLiteral("0"));
}

// B1#102 is vacant, while B1#110 is let to 李四. The unfiltered list holds only the two let rooms.
// The filter "#11" matches B1#110 but not B1#101.
void TestForcedChange::onlyLetRoomsAreListed() {
    BillingFixture f;
    Builders::room(f.dm, {.code = "B1#102"});
    const qint64 other = Builders::room(f.dm, {.code = "B1#110"});
    Builders::lease(f.dm, {.room = other,
                           .client = Builders::client(f.dm, {.name = "李四"}),
                           .start = QDate(2014, 3, 1)});
    QCOMPARE(listedCodes(f, QString()), (QStringList{"B1#101:张三", "B1#110:李四"}));
    QCOMPARE(listedCodes(f, QStringLiteral("#11")), (QStringList{"B1#110:李四"}));
    // A vacant room cannot be changed even by id.
    QString why;
    const qint64 vacant = f.scalar("select id from baseinfo where code='B1#102'").toLongLong();
    QVERIFY(!ForcedChange::Save(f.dm.connection(), vacant, QDate(2014, 6, 9), "月交租", &why));
}

// Picked::room is global, so it is set before the window is built and cleared at the end, so later
// tests start without a picked room.
void TestForcedChange::windowOpensOnThePickedRoomWithItsType() {
    BillingFixture f;
    const qint64 other = Builders::room(f.dm, {.code = "B1#110"});
    Builders::lease(f.dm, {.room = other,
                           .client = Builders::client(f.dm, {.name = "李四"}),
                           .type = "按天交租",
                           .start = QDate(2014, 3, 1)});
    Picked::room() = PickedRoom::load(other);
    TfrmYskbg w;
    QCOMPARE(w.rooms()->recordCount(), 1);
    QCOMPARE(w.roomFilter()->text(), QStringLiteral("B1#110"));
    // A type the list does not offer is shown as the lease has it.
    QCOMPARE(w.typeBox()->currentText(), QStringLiteral("按天交租"));
    QVERIFY(!w.typeBox()->isEnabled() || !w.typeBox()->parentWidget()->isEnabled());

    w.button(QStringLiteral("编辑"))->click();
    w.paidUntilEdit()->setDate(QDate(2014, 5, 20));
    w.button(QStringLiteral("保存"))->click();
    QCOMPARE(f.text("select zjyxq from baseinfo where id=" + QString::number(other)),
             QStringLiteral("2014-05-20"));
    QCOMPARE(f.text("select jzlx from client_into where istrue=true and fw_id=" +
                    QString::number(other)),
             QStringLiteral("按天交租"));
    QCOMPARE(w.rooms()->value("zjyxq").toString(), QStringLiteral("2014-05-20"));

    w.button(QStringLiteral("全部数据"))->click();
    QCOMPARE(w.rooms()->recordCount(), 2);
    Picked::room() = PickedRoom();
}

QTEST_MAIN(TestForcedChange)
#include "tst_forcedchange.moc"
