// A command the operator has no right to says so in its tool tip, wherever it is placed;
// a command whose window is missing says that instead.
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/LoginCheck.h"
#include "app/Rights.h"
#include "app/ui/TfrmKzt.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// This is the tip text for a command whose window is not registered, shown in place of a
// missing-right message.
const QString kMissing = QStringLiteral("此功能尚未提供");

// Inserts operator li with id 50 and password 'pw', with the given rights set to 'True'. It then
// registers the program windows and logs in. A failed login aborts the whole run, because every
// check depends on it; the destructor restores all rights.
struct Session : ConnectedHome {
    PromptRecorder prompt;
    explicit Session(const QStringList& rights) {
        QString columns, values;
        for (const QString& r : rights) {
            columns += QStringLiteral(", ") + r;
            values += QStringLiteral(", 'True'");
        }
        exec(QStringLiteral("insert into baseinfo(id, flag, code, expand1%1) values(50, 9, 'li', "
                            "'pw'%2)")
                 .arg(columns, values));
        WindowRegistry::registerProgramWindows();
        if (LoginCheck::Confirm(dm, QStringLiteral("li"), QStringLiteral("pw"), {}).outcome !=
            LoginCheck::Outcome::Accepted)
            qFatal("login failed");
    }
    ~Session() { Rights::Session::current().grantAll(); }
};

// Finds the tool bar action by its exact text; the "<no button>" sentinel makes a missing button
// fail the comparison with a readable value.
QString toolBarTip(TfrmMain& main, const QString& caption) {
    for (QAction* a : main.toolBar()->actions())
        if (a->text() == caption)
            return a->toolTip();
    return QStringLiteral("<no button>");
}

} // namespace

class TestRightToolTips : public QObject {
    Q_OBJECT
private slots:
    void deniedCommandsSaySo_data() {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("tip");
        const QStringList charging{QStringLiteral("is_field2")};
        // The tip is the caption followed by the name of the lacking right in full-width
        // parentheses.
        QTest::newRow("action") << charging << "act_sf_cb"
                                << "每月抄表（没有“每月抄表”权限）";
        QTest::newRow("tool bar button reading otherwise") << charging << "tool:财务流水帐"
                                                           << "财务流水帐（没有“财务流水帐”权限）";
        // This button's tip names the 财务流水帐 right, not its own caption.
        QTest::newRow("tool bar button of a named window") << charging << "tool:应收已收表"
                                                           << "应收已收表（没有“财务流水帐”权限）";
        QTest::newRow("tool bar button of the control panel") << charging << "tool:基础设置"
                                                              << "基础设置（没有“控制台”权限）";
        // expand11 is the 数据浏览 right here: holding it shows the missing-window text, while lacking
        // it shows the rights message instead.
        QTest::newRow("window missing, right held")
            << QStringList{QStringLiteral("expand11")} << "act_qry_tf"
            << "退房浏览（" + kMissing + "）";
        QTest::newRow("window missing, right lacking") << charging << "act_qry_tf"
                                                       << "退房浏览（没有“数据浏览”权限）";
        // When the right is held, the tip is the bare caption.
        QTest::newRow("right held") << charging << "act_sf"
                                    << "租户交钱";
    }
    void deniedCommandsSaySo() {
        QFETCH(QStringList, rights);
        QFETCH(QString, place);
        QFETCH(QString, tip);
        Session s(rights);
        // Every kind has its window now, so the check-out browse plays one still to be built.
        if (QString::fromLatin1(QTest::currentDataTag())
                .startsWith(QLatin1String("window missing")))
            WindowRegistry::unregisterWindow(90);
        TfrmMain main;
        main.setLoginOnShow(false);
        // Action states and tips are refreshed from the current rights before any tip is read.
        main.refreshActionStates();
        if (place.startsWith(QLatin1String("tool:"))) {
            // mid(5) drops the "tool:" prefix to leave the button caption.
            QCOMPARE(toolBarTip(main, place.mid(5)), tip);
        } else {
            QAction* a = main.action(place);
            QVERIFY(a);
            QCOMPARE(a->toolTip(), tip);
            // An action is enabled exactly when its tip has no full-width parenthesis, which means
            // a plain caption.
            QCOMPARE(a->isEnabled(), !tip.contains(QStringLiteral("（")));
        }
    }

    void controlPanelButtonsSaySo() {
        // Built directly: its buttons follow the main window's actions and the rights table.
        Session s({QStringLiteral("is_field2")});
        TfrmMain main;
        main.setLoginOnShow(false);
        main.refreshActionStates();
        // The panel is built from main, so its buttons take their state from main's refreshed
        // actions.
        TfrmKzt panel(main);
        // With only is_field2 ticked, each of these four buttons is disabled and names the 控制台
        // right.
        for (const char* caption : {"数据整理", "数据备份", "数据恢复", "基本设置"}) {
            QPushButton* b = panel.button(QString::fromUtf8(caption));
            QVERIFY(b);
            QVERIFY(!b->isEnabled());
            QCOMPARE(b->toolTip(),
                     QString::fromUtf8(caption) + QStringLiteral("（没有“控制台”权限）"));
        }
        // 房屋类型 belongs to another right.
        QCOMPARE(panel.button(QStringLiteral("房屋类型"))->toolTip(),
                 QStringLiteral("房屋类型（没有“快速创建基础数据”权限）"));
    }
};

QTEST_MAIN(TestRightToolTips)
#include "tst_righttooltips.moc"
