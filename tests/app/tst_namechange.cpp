/*
 * Checks the registry that maps an action name to a form kind and caption. Lookups go through the
 * shared instance, and any name that does not match a row exactly gives kind 0 and a null caption.
 * The static row table is checked for size, duplicates and how many rows carry an action. Every
 * main action must also resolve to a positive kind and a non-empty caption.
 */
#include "app/MainActions.h"
#include "app/TclassNameChange.h"

#include <QSet>
#include <QTest>

class TestNameChange : public QObject {
    Q_OBJECT
private slots:
    void lookups_data();
    void lookups();
    void sameInstance();
    void tableShape();
    void everyMainActionHasAKind();
};

void TestNameChange::lookups_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    // Each row gives the name looked up, the kind FormKind must return and the caption Caption
    // must return; a null QString expects no caption.
    QTest::newRow("largest kind") << "act_dx" << 300 << QStringLiteral("短信群发收费通知");
    // A row can have a kind without a caption, so the two lookups are checked separately rather
    // than inferred from each other.
    QTest::newRow("row without caption") << "act_email" << 23 << QString();
    QTest::newRow("not in the table") << "act_nothing" << 0 << QString();
    // Matching is case-sensitive and exact, so upper case, an empty name and a trailing space all
    // miss like an unknown name.
    QTest::newRow("capital letters") << "ACT_SF" << 0 << QString();
    QTest::newRow("registry caption, not the button's")
        << "act_opr_edit" << 35 << QStringLiteral("操作员");
    QTest::newRow("meter reading") << "act_sf_cb" << 27 << QStringLiteral("每月抄表");
    QTest::newRow("rooms") << "act_client_fw" << 14 << QStringLiteral("房屋信息");
    QTest::newRow("home page") << "act_base_maintp" << 68 << QStringLiteral("主页...");
    QTest::newRow("empty name") << "" << 0 << QString();
    QTest::newRow("trailing space") << "act_sf " << 0 << QString();
}

void TestNameChange::lookups() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    const TclassNameChange& registry = TclassNameChange::instance();
    QCOMPARE(registry.FormKind(name), kind);
    QCOMPARE(registry.Caption(name), caption);
}

void TestNameChange::sameInstance() {
    QCOMPARE(&TclassNameChange::instance(), &TclassNameChange::instance());
}

void TestNameChange::tableShape() {
    const QList<TclassNameChange::Row> rows = TclassNameChange::rows();
    QCOMPARE(rows.size(), 65);
    QSet<QString> names;
    QSet<int> kinds;
    int withAction = 0;
    for (const auto& row : rows) {
        names.insert(QLatin1String(row.name));
        kinds.insert(row.formKind);
        withAction += row.hasAction ? 1 : 0;
    }
    // Both sets reaching 65, the row count, means no name and no kind appears twice in the table.
    QCOMPARE(names.size(), 65);
    QCOMPARE(kinds.size(), 65);
    // 58 of the 65 rows have an action, so exactly 7 rows are reached some other way.
    QCOMPARE(withAction, 58);
    QVERIFY(!kinds.contains(72)); // employees: no action produces it
}

void TestNameChange::everyMainActionHasAKind() {
    const TclassNameChange& registry = TclassNameChange::instance();
    for (const MainAction& a : MainActions()) {
        const QString name = QLatin1String(a.name);
        // The action name is the failure message, so a failing run names the action that has no
        // kind or caption.
        QVERIFY2(registry.FormKind(name) > 0, qPrintable(name));
        QVERIFY2(!registry.Caption(name).isEmpty(), qPrintable(name));
    }
    // The count is pinned, so adding or removing a main action makes this test fail until it is
    // revisited.
    QCOMPARE(MainActions().size(), 33);
}

QTEST_GUILESS_MAIN(TestNameChange)
#include "tst_namechange.moc"
