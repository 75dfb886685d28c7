/*
 * Tests the audit-log report: AuditLog::Rows with its date, operator and room filters,
 * AuditLog::ReadableChanges, and the TfrmAuditLog window. Each test builds an AuditFixture, whose
 * constructor writes two forced changes through ForcedChange::Save under different clock times and
 * operator names, so the audit rows exist before any query runs. The rooms helper reduces each row
 * to room, day and operator, so whole result lists can be compared in order.
 */
#include "../billing/BillingFixture.h"

#include "billing/ForcedChange.h"
#include "data/Audit.h"
#include "data/Transaction.h"
#include "reports/AuditLog.h"
#include "reports/ui/TfrmAuditLog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// Two changes of two rooms by two operators on two days.
struct AuditFixture : BillingFixture {
    qint64 other = 0;
    AuditFixture() {
        // Second room, B1#205, given its own lease from 2014-03-01 next to the fixture's room.
        other = Builders::room(dm, {.code = "B1#205"});
        Builders::lease(dm, {.room = other,
                             .client = Builders::client(dm, {.name = "李四"}),
                             .start = QDate(2014, 3, 1)});
        // The clock is set before each change and the operator name is switched between them, so
        // the first row is dated 2014-04-10 under the default operator and the second 2014-04-12
        // under 王会计; the filter rows below depend on exactly these values.
        Clock::setNow(QDateTime(QDate(2014, 4, 10), QTime(9, 30)));
        change(room, QDate(2014, 5, 9));
        dm.settings().operatorName = QStringLiteral("王会计");
        Clock::setNow(QDateTime(QDate(2014, 4, 12), QTime(16, 5)));
        change(other, QDate(2014, 6, 1));
    }
    void change(qint64 id, const QDate& until) {
        QString why;
        // A failed save aborts with its reason, so no comparison runs on a fixture missing its
        // rows.
        if (!ForcedChange::Save(dm.connection(), id, until, QStringLiteral("季度交租"), &why))
            qFatal("not saved: %s", qPrintable(why));
    }
    QStringList rooms(const AuditLog::Filter& filter) {
        QStringList out;
        for (const AuditLog::Row& r : AuditLog::Rows(dm.connection(), filter))
            out << r.room + "@" + r.at.left(10) + "/" + r.operatorName;
        return out;
    }
};

} // namespace

class TestAuditLog : public QObject {
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void deletedRecordIsFoundByItsChanges();
    void changesReadAsOneLine();
    void windowListsAndFilters();
};

void TestAuditLog::filters_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QStringList>("expected");
    const QDate d10(2014, 4, 10), d12(2014, 4, 12);
    QTest::newRow("all, newest first")
        << d10 << d12 << ""
        << "" << QStringList{"B1#205@2014-04-12/王会计", "B1#101@2014-04-10/管理员"};
    // The second change is at 16:05 on 2014-04-12, so a period ending on that date has to cover
    // the whole day to list it.
    QTest::newRow("last day included") << d12 << d12 << ""
                                       << "" << QStringList{"B1#205@2014-04-12/王会计"};
    QTest::newRow("before the period") << QDate(2014, 3, 1) << QDate(2014, 4, 9) << ""
                                       << "" << QStringList{};
    QTest::newRow("operator") << d10 << d12 << "管理员"
                              << "" << QStringList{"B1#101@2014-04-10/管理员"};
    QTest::newRow("room part") << d10 << d12 << ""
                               << "#20" << QStringList{"B1#205@2014-04-12/王会计"};
    // A single quote in the room text must simply match nothing: the expected list is empty.
    QTest::newRow("quote in room") << d10 << d12 << ""
                                   << "'" << QStringList{};
}

void TestAuditLog::filters() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, op);
    QFETCH(QString, room);
    QFETCH(QStringList, expected);
    AuditFixture f;
    QCOMPARE(f.rooms({from, to, op, room}), expected);
}

void TestAuditLog::deletedRecordIsFoundByItsChanges() {
    AuditFixture f;
    {
        Transaction tx(f.dm.connection());
        QVERIFY(Audit::record(f.dm.connection(),
                              {QStringLiteral("删除收费"),
                               QStringLiteral("cb"),
                               "9999",
                               {{QStringLiteral("fw_code"), QStringLiteral("B1#309"), {}}}}));
        QVERIFY(tx.commit());
    }
    // Filtering on B1#309 finds the deleted record although its room part is empty, as the empty
    // text before @ shows; the room appears only as the old fw_code value in the changes. Date and
    // operator are those the fixture left behind.
    QCOMPARE(f.rooms({QDate(2014, 4, 12), QDate(2014, 4, 12), {}, QStringLiteral("B1#309")}),
             QStringList{"@2014-04-12/王会计"});
}

void TestAuditLog::changesReadAsOneLine() {
    AuditFixture f; // meter names 自来水 and 电度
    // Column names become captions for table cb: ls takes the meter name 自来水 from the fixture, the
    // unknown expand99 keeps its name, an empty new value prints as (空), whole doubles such as
    // 1044.0 lose their decimals, and entries are joined by the full-width semicolon.
    QCOMPARE(
        AuditLog::ReadableChanges(Audit::changesText({{QStringLiteral("ysje"), 1044.0, 1079.0},
                                                      {QStringLiteral("lxr"), "张三", {}},
                                                      {QStringLiteral("ls"), 112, 122},
                                                      {QStringLiteral("baseinfo.yskye"), 0, 35},
                                                      {QStringLiteral("expand99"), 1, 2}}),
                                  QStringLiteral("cb")),
        QStringLiteral("应收金额: 1044 → 1079；联系人: 张三 → (空)；自来水现刻度: 112 → 122；"
                       "房屋结余: 0 → 35；expand99: 1 → 2"));
}

void TestAuditLog::windowListsAndFilters() {
    AuditFixture f;
    TfrmAuditLog w;
    // Opens on the current month up to today.
    QCOMPARE(w.fromEdit()->date(), QDate(2014, 4, 1));
    QCOMPARE(w.toEdit()->date(), QDate(2014, 4, 12));
    QCOMPARE(w.model()->rowCount(), 2);
    // Row 0 is the newest change; column 3 holds the room, 2 the action and 6 the readable
    // changes.
    QCOMPARE(w.model()->item(0, 3)->text(), QStringLiteral("B1#205"));
    QCOMPARE(w.model()->item(0, 2)->text(), QStringLiteral("强行变更"));
    QVERIFY(
        w.model()->item(0, 6)->text().contains(QStringLiteral("合同收费类型: 月交租 → 季度交租")));
    QCOMPARE(w.footer()->text(), QStringLiteral("记录数：2"));
    w.operatorBox()->setCurrentText(QStringLiteral("管理员"));
    w.query();
    QCOMPARE(w.model()->rowCount(), 1);
    QCOMPARE(w.model()->item(0, 3)->text(), QStringLiteral("B1#101"));
    w.fromEdit()->setDate(QDate(2014, 4, 20));
    w.query();
    // A start after the end is refused with a prompt, and the grid keeps the single row of the
    // previous query.
    QCOMPARE(f.prompt.texts.last(), QStringLiteral("开始日期不能大于结束日期!"));
    QCOMPARE(w.model()->rowCount(), 1);
}

QTEST_MAIN(TestAuditLog)
#include "tst_auditlog.moc"
