/*
 * Checks that Tclass_ctr_form::Begin turns an action name into a form kind, status text, window
 * title and caption, and that it writes these into the RuntimeSettings singleton. Each Begin moves
 * the current kind into previousFormKind before it stores the new kind. That lets the tests follow
 * chains of calls: BeginClose after the close action, and End handing the previous kind back. The
 * singleton outlives each test, so init resets it before every one.
 */
#include "app/Tclass_ctr_form.h"
#include "data/RuntimeSettings.h"

#include <QTest>

class TestDispatch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void begin_data();
    void begin();
    void previousKindFollows();
    void closeOpensBackup();
    void endHandsTheKindBack();
};

// Qt Test calls this before every test function and every data row. Each case therefore starts
// from kind 68 with no previous kind, which is why every begin row expects 68 as previousFormKind.
void TestDispatch::init() {
    RuntimeSettings& s = RuntimeSettings::instance();
    s.formKind = 68;
    s.previousFormKind = 0;
    s.formCaption = QStringLiteral("主页...");
}

void TestDispatch::begin_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("meter reading")
        << "act_sf_cb" << 27 << QStringLiteral("当前窗体：每月抄表") << QStringLiteral("每月抄表");
    QTest::newRow("rooms") << "act_client_fw" << 14 << QStringLiteral("当前窗体：房屋信息")
                           << QStringLiteral("房屋信息");
    QTest::newRow("operators keep the registry caption")
        << "act_opr_edit" << 35 << QStringLiteral("当前窗体：操作员") << QStringLiteral("操作员");
    // An empty expected title means the window keeps its own title, while the status text still
    // names the form.
    QTest::newRow("basic settings keep their own title")
        << "act_start_system" << 5 << QStringLiteral("当前窗体：基本设置") << QString();
    QTest::newRow("about keeps its own title")
        << "act_help_about" << 22 << QStringLiteral("当前窗体：供应商") << QString();
    // An unmatched action gives kind 0 and the bare status prefix. Begin still moves 68 into
    // previousFormKind, as the begin test checks for this row too.
    QTest::newRow("unknown action")
        << "act_unknown" << 0 << QStringLiteral("当前窗体：") << QString();
}

void TestDispatch::begin() {
    QFETCH(QString, action);
    QFETCH(int, kind);
    QFETCH(QString, status);
    QFETCH(QString, title);
    const Tclass_ctr_form::Dispatch d = Tclass_ctr_form::Begin(action);
    QCOMPARE(d.formKind, kind);
    QCOMPARE(d.statusText, status);
    QCOMPARE(d.windowTitle, title);
    const RuntimeSettings& s = RuntimeSettings::instance();
    QCOMPARE(s.formKind, kind);
    QCOMPARE(s.previousFormKind, 68);
    QCOMPARE(s.formCaption, d.caption);
}

void TestDispatch::previousKindFollows() {
    Tclass_ctr_form::Begin(QStringLiteral("act_sf"));
    Tclass_ctr_form::Begin(QStringLiteral("act_other_wh"));
    const RuntimeSettings& s = RuntimeSettings::instance();
    QCOMPARE(s.formKind, 84);
    // The first call stored 28 and the second moved it into previousFormKind. The caption always
    // follows the latest action.
    QCOMPARE(s.previousFormKind, 28);
    QCOMPARE(s.formCaption, QStringLiteral("支出"));
}

void TestDispatch::closeOpensBackup() {
    Tclass_ctr_form::Begin(QStringLiteral("act_close"));
    const Tclass_ctr_form::Dispatch d = Tclass_ctr_form::BeginClose();
    const RuntimeSettings& s = RuntimeSettings::instance();
    // After the close action, BeginClose leaves kind 42 current with 41 as previous. Its Dispatch
    // carries the caption both as the title and after the status prefix.
    QCOMPARE(s.formKind, 42);
    QCOMPARE(s.previousFormKind, 41);
    QCOMPARE(s.formCaption, QStringLiteral("数据备份"));
    QCOMPARE(d.windowTitle, QStringLiteral("数据备份"));
    QCOMPARE(d.statusText, QStringLiteral("当前窗体：数据备份"));
}

void TestDispatch::endHandsTheKindBack() {
    Tclass_ctr_form::Begin(QStringLiteral("act_sf_cb"));
    QCOMPARE(RuntimeSettings::instance().formKind, 27);
    Tclass_ctr_form::End();
    QCOMPARE(RuntimeSettings::instance().formKind, 68);
    // A window opened from another hands back the kind of the one under it.
    Tclass_ctr_form::Begin(QStringLiteral("act_sf"));
    Tclass_ctr_form::Begin(QStringLiteral("act_other_wh"));
    Tclass_ctr_form::End();
    // End goes back only one step. It restores the previousFormKind written by the last Begin, 28,
    // not the 68 set by init.
    QCOMPARE(RuntimeSettings::instance().formKind, 28);
}

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
