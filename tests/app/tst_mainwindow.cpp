/*
 * Tests TfrmMain, the main window: its tool bar, menus, status panels, shortcuts, action
 * dispatcher, login flow, scrolling notice, closing, launcher windows, control panel, about box
 * and help pages. Real windows are replaced through WindowRegistry by StandIn dialogs. When shown,
 * each StandIn records the RuntimeSettings kind, previous kind and caption, plus its own title,
 * into g_opened, then accepts itself so the modal run returns. onNextModal queues a step that acts
 * on the modal window the following call opens and waits on. The registry, the rights session and
 * g_opened are shared by all tests, so cleanup() resets them after each one.
 */
#include "PromptRecorder.h"
#include "TestHome.h"

#include "app/LoginCheck.h"
#include "app/MainActions.h"
#include "app/Rights.h"
#include "app/TclassNameChange.h"
#include "app/ui/LauncherWindow.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmCwjz.h"
#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmKzt.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmQry1.h"
#include "app/ui/TfrmSystem2.h"
#include "app/ui/TfrmWelcome.h"
#include "app/ui/WindowRegistry.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/TclassFileBase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace {

// What a stand-in window saw when it was shown.
struct Opened {
    // formKind of RuntimeSettings at the moment the window was shown.
    int kind;
    // previousFormKind at that moment; tests expect the kind that was current before dispatch,
    // such as 68 set by the test.
    int previousKind;
    QString caption;
    // The window title when shown. The dispatcher may replace the StandIn's own title with the
    // action caption.
    QString title;
};
// Filled by StandIn::showEvent in show order and emptied by cleanup().
QList<Opened> g_opened;

// A window registered by the test in place of a real one; it notes the dispatcher's state and
// closes itself.
class StandIn : public QDialog {
public:
    StandIn(TfrmMain& main, const QString& ownTitle) : QDialog(&main) { setWindowTitle(ownTitle); }

protected:
    // accept is queued rather than called here, so it runs from the event loop once showing has
    // finished; that ends the modal run and returns control to the test.
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        const RuntimeSettings& s = RuntimeSettings::instance();
        g_opened.append({s.formKind, s.previousFormKind, s.formCaption, windowTitle()});
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
};

// Registers a factory for this kind that builds a StandIn parented to the main window.
void registerStandIn(int kind) {
    WindowRegistry::registerWindow(kind, [](TfrmMain& main) -> QWidget* {
        return new StandIn(main, QStringLiteral("own title"));
    });
}

// Runs `step` on the modal window that the next call opens.
template <class W> void onNextModal(std::function<void(W*)> step) {
    // A zero-delay timer fires only once the event loop runs, that is inside the modal loop of the
    // next blocking call. If the active modal widget is not a W, the cast fails and step is not
    // run.
    QTimer::singleShot(0, qApp, [step] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        QVERIFY(w);
        step(w);
    });
}

// A data folder with login.ini values set before the data module reads them.
struct Fixture {
    TestHome home;
    std::unique_ptr<TDM> dm;
    // Each key is written to section login1 of login.ini, then the form kinds, caption and
    // operator name in RuntimeSettings are reset, and only then is the TDM created.
    explicit Fixture(const QList<QPair<QString, QString>>& loginIni = {}) {
        for (const auto& [key, value] : loginIni)
            TclassFileBase().WriteIniString(AppPaths::path(AppFile::LoginIni),
                                            QStringLiteral("login1"), key, value);
        RuntimeSettings& s = RuntimeSettings::instance();
        s.operatorName.clear();
        s.formKind = s.previousFormKind = 0;
        s.formCaption.clear();
        dm = std::make_unique<TDM>();
    }
};

// Receives the addresses handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Given as the slot name "open" to QDesktopServices::setUrlHandler, which calls it with each
    // http URL the program opens.
    void open(const QUrl& url) { urls << url; }
};

// Texts of the tool bar actions in tool bar order.
QStringList toolBarTexts(const TfrmMain& main) {
    QStringList texts;
    for (QAction* a : main.toolBar()->actions())
        texts << a->text();
    return texts;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void shell();
    void shortcuts_data();
    void shortcuts();
    void dispatchWaitsUntilTheWindowCloses_data();
    void dispatchWaitsUntilTheWindowCloses();
    void missingWindowIsDisabled();
    void windowWithoutRightIsDisabled();
    void emptyPasswordIsNoticedAfterLogin();
    void toolBarButtonWithOwnCaption();
    void menuHoldsEveryRegisteredAction();
    void loginDialog();
    void loginHelpOpensItsPage();
    void cancelEndsSession();
    void afterLogin_data();
    void afterLogin();
    void settingsSavedAfterLoginEndTheProgram();
    void notice_data();
    void notice();
    void noticeScrollsAndComesBack();
    void closeOpensBackup();
    void closeEndsHomePageBeforeBackup();
    void launchers();
    void controlPanel();
    void about();
    void helpPages_data();
    void helpPages();
    void helpUnknownPage();
};

// Qt Test calls this after every test function. Kinds 0 to 300 and the two named windows are
// unregistered, the home page is replaced by an empty one and all rights are granted again.
// Without this, a window or a limited operator from one test would carry into the next.
void TestMainWindow::cleanup() {
    g_opened.clear();
    for (int kind = 0; kind <= 300; ++kind)
        WindowRegistry::unregisterWindow(kind);
    WindowRegistry::unregisterNamedWindow(QStringLiteral("TfrmStat_mx3_1"));
    WindowRegistry::unregisterNamedWindow(QStringLiteral("TfrmHelp"));
    WindowRegistry::registerHomePage({});
    Rights::Session::current().grantAll();
}

// The tool bar has nine buttons, each with an icon and at least 67 by 51 pixels, text under the
// icon. The status panels start as bare labels, and the notice stays hidden and inactive until a
// login brings an announcement.
void TestMainWindow::shell() {
    Fixture f;
    TfrmMain main;
    QCOMPARE(main.windowTitle(), QStringLiteral("Quillory"));
    QCOMPARE(toolBarTexts(main),
             (QStringList{"基础设置", "入住纠正", "收费纠正", "退房纠正", "其他支出", "应收已收表",
                          "财务流水帐", "供 应 商", "退出"}));
    QCOMPARE(main.toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    for (QAction* a : main.toolBar()->actions()) {
        QWidget* button = main.toolBar()->widgetForAction(a);
        QVERIFY(button->minimumWidth() >= 67 && button->minimumHeight() >= 51);
        QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
    }
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体："));
    QCOMPARE(main.statusPanel(1), QStringLiteral("操作员："));
    QCOMPARE(main.statusPanel(2), QStringLiteral("登录时间："));
    QVERIFY(main.notice()->isHidden());
    QVERIFY(!main.notice()->isActive());
    QCOMPARE(main.action(QStringLiteral("act_opr_edit"))->text(), QStringLiteral("操作员管理"));
}

// Each row pairs a key sequence with the kind it opens and the caption the dispatcher gives that
// window.
void TestMainWindow::shortcuts_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("F2") << QKeySequence(Qt::Key_F2) << 27 << QStringLiteral("每月抄表");
    QTest::newRow("Ctrl+F") << QKeySequence(QStringLiteral("Ctrl+F")) << 14
                            << QStringLiteral("房屋信息");
    QTest::newRow("Ctrl+R") << QKeySequence(QStringLiteral("Ctrl+R")) << 26
                            << QStringLiteral("客户入住纠正");
    QTest::newRow("Ctrl+M") << QKeySequence(QStringLiteral("Ctrl+M")) << 28
                            << QStringLiteral("租户交钱");
    QTest::newRow("Ctrl+B") << QKeySequence(QStringLiteral("Ctrl+B")) << 42
                            << QStringLiteral("数据备份");
}

// formKind is set to 68 before the window exists. The opened window must see 68 as its previous
// kind, and 68 must be current again once it closes.
void TestMainWindow::shortcuts() {
    QFETCH(QKeySequence, keys);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    Fixture f;
    registerStandIn(kind);
    RuntimeSettings::instance().formKind = 68;
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    // The keys go to the active window, so the test waits until the main window is active before
    // sending them.
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QTest::keySequence(&main, keys);
    // The StandIn accepts itself, so the dispatch has finished and recorded exactly one window by
    // the time keySequence returns.
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].kind, kind);
    QCOMPARE(g_opened[0].previousKind, 68);
    QCOMPARE(g_opened[0].caption, caption);
    QCOMPARE(g_opened[0].title, caption);
    QCOMPARE(RuntimeSettings::instance().formKind, 68); // handed back when the window closed
    // The status panel keeps the last caption after the window has closed.
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体：") + caption);
    main.setLoginOnShow(false);
    main.hide();
}

void TestMainWindow::dispatchWaitsUntilTheWindowCloses_data() {
    QTest::addColumn<bool>("dialog");
    QTest::newRow("dialog") << true;
    QTest::newRow("plain window") << false;
}

// Run with a QDialog and with a plain QWidget. In both cases the dispatcher must show the window
// modally and block until it closes.
void TestMainWindow::dispatchWaitsUntilTheWindowCloses() {
    QFETCH(bool, dialog);
    Fixture f;
    QPointer<QWidget> opened;
    WindowRegistry::registerWindow(27, [&](TfrmMain& main) -> QWidget* {
        opened = dialog ? new QDialog(&main) : new QWidget(&main);
        return opened;
    });
    RuntimeSettings::instance().formKind = 68;
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    bool wasModal = false, wasOwnWindow = false, closed = false;
    int kindWhileOpen = 0, kindAfterAWhile = 0;
    // This timer fires inside the dispatcher's wait. It checks that the window is modal and a
    // top-level window titled with the caption, and that the kind stays 27 across 50 ms of event
    // processing. Closing the window then ends the wait.
    QTimer::singleShot(0, &main, [&] {
        QWidget* w = QApplication::activeModalWidget();
        wasModal = w && w == opened;
        wasOwnWindow =
            w && w->isWindow() && w->isVisible() && w->windowTitle() == QStringLiteral("每月抄表");
        kindWhileOpen = RuntimeSettings::instance().formKind;
        QTest::qWait(50); // the window stays; nothing hands the kind back meanwhile
        kindAfterAWhile = RuntimeSettings::instance().formKind;
        if (w) {
            closed = true;
            w->close();
        }
    });
    // Returns only after the window above is closed, so the flags set in the timer are final here.
    main.runAction(QStringLiteral("act_sf_cb"));
    QVERIFY(closed);
    QVERIFY(wasModal);
    QVERIFY(wasOwnWindow);
    QCOMPARE(kindWhileOpen, 27);
    QCOMPARE(kindAfterAWhile, 27);
    QCOMPARE(RuntimeSettings::instance().formKind, 68); // handed back once closed
    QVERIFY(opened.isNull());                           // and the window freed
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体：每月抄表"));
    main.hide();
}

// With no window registered for kind 27, act_sf_cb is disabled and its tooltip holds the
// unavailable text; F2 opens nothing and leaves the status panel alone. The act_sftf tool bar
// button stays visible, though disabled.
void TestMainWindow::missingWindowIsDisabled() {
    Fixture f;
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QAction* reading = main.action(QStringLiteral("act_sf_cb"));
    QVERIFY(!reading->isEnabled());
    QVERIFY(reading->toolTip().contains(WindowRegistry::unavailableText()));
    QTest::keyClick(&main, Qt::Key_F2);
    QVERIFY(g_opened.isEmpty());
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体："));

    auto* button = qobject_cast<QToolButton*>(
        main.toolBar()->widgetForAction(main.action(QStringLiteral("act_sftf"))));
    QVERIFY(button && button->isVisible() && !button->isEnabled());
    QVERIFY(button->toolTip().contains(WindowRegistry::unavailableText()));

    // Registering the window later makes the action usable.
    registerStandIn(27);
    // Action states are recomputed only on this call, after which F2 opens the newly registered
    // window.
    main.refreshActionStates();
    QVERIFY(reading->isEnabled());
    QTest::keyClick(&main, Qt::Key_F2);
    QCOMPARE(g_opened.size(), 1);
    main.hide();
}

// Adds operator 'li' and logs in through LoginCheck with no refresh callback. After the refresh,
// act_sf_cb is disabled with a tooltip naming the missing right, while act_sf stays enabled.
void TestMainWindow::windowWithoutRightIsDisabled() {
    Fixture f;
    PromptRecorder prompt;
    f.home.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand1, is_field2) "
                               "values(900, 9, 'li', 'pw', 'True')"));
    registerStandIn(27);
    registerStandIn(28);
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(LoginCheck::Confirm(*f.dm, QStringLiteral("li"), QStringLiteral("pw"), {}).outcome,
             LoginCheck::Outcome::Accepted);
    main.refreshActionStates();

    QAction* reading = main.action(QStringLiteral("act_sf_cb"));
    QVERIFY(!reading->isEnabled());
    QVERIFY(reading->toolTip().contains(QStringLiteral("没有“每月抄表”权限")));
    QTest::keyClick(&main, Qt::Key_F2);
    QVERIFY(g_opened.isEmpty());
    // Another window's button runs the action anyway: the dispatcher says no.
    main.ActionDispatcher(reading);
    QVERIFY(g_opened.isEmpty());
    QCOMPARE(prompt.texts.last(), QStringLiteral("没有“每月抄表”权限"));

    QAction* charging = main.action(QStringLiteral("act_sf"));
    QVERIFY(charging->isEnabled());
    main.ActionDispatcher(charging);
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].kind, 28);
    main.hide();
}

// The login dialog is confirmed with the preset operator and nothing typed. The recorder answers
// yes to the empty-password notice, and then the kind-40 window opens.
void TestMainWindow::emptyPasswordIsNoticedAfterLogin() {
    Fixture f;
    f.home.exec(QStringLiteral("update cs set iszc=1"));
    registerStandIn(40);
    PromptRecorder prompt;
    prompt.answers = {true};
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    onNextModal<TLoadForm>(
        [](TLoadForm* login) { QTest::mouseClick(login->okButton(), Qt::LeftButton); });
    main.startSession();
    QCOMPARE(prompt.texts, QStringList{LoginCheck::emptyPasswordNotice()});
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].kind, 40);
    main.hide();
}

void TestMainWindow::toolBarButtonWithOwnCaption() {
    Fixture f;
    TfrmMain main;
    // Indexes follow the tool bar order checked in shell(): 5 is the receivable table and 6 is the
    // ledger. Both stay disabled until their windows are registered.
    QAction* ledger = main.toolBar()->actions().at(6);
    QAction* table = main.toolBar()->actions().at(5);
    QCOMPARE(ledger->text(), QStringLiteral("财务流水帐"));
    QVERIFY(!ledger->isEnabled());
    QVERIFY(!table->isEnabled());

    registerStandIn(2);
    WindowRegistry::registerNamedWindow(
        QStringLiteral("TfrmStat_mx3_1"),
        [](TfrmMain& m) -> QWidget* { return new StandIn(m, QStringLiteral("应收已收表")); });
    main.refreshActionStates();
    QVERIFY(ledger->isEnabled());
    // The ledger opens kind 2 through the dispatcher, which retitles it "对帐审核" and shows that
    // caption in the status panel.
    ledger->trigger();
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].kind, 2);
    QCOMPARE(g_opened[0].title, QStringLiteral("对帐审核"));
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体：对帐审核"));

    // The twelve-month table opens without the dispatcher.
    table->trigger();
    QCOMPARE(g_opened.size(), 2);
    // The table opens a named window directly. It keeps its own title and leaves the status panel
    // unchanged, and the kind it sees equals the ledger's previous kind, so the ledger restored
    // formKind.
    QCOMPARE(g_opened[1].kind, g_opened[0].previousKind); // the ledger handed its kind back
    QCOMPARE(g_opened[1].title, QStringLiteral("应收已收表"));
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体：对帐审核"));
}

// Only visible top-level menus count. An action belongs in a menu exactly when its kind is 41 or
// 68 or has a registered window.
void TestMainWindow::menuHoldsEveryRegisteredAction() {
    Fixture f;
    WindowRegistry::registerProgramWindows();
    WindowRegistry::unregisterWindow(27); // registered again below, as a window added later
    TfrmMain main;
    QStringList groups;
    for (QAction* m : main.menuBar()->actions())
        if (m->isVisible())
            groups << m->text();
    QCOMPARE(groups, (QStringList{"日常业务", "查询与报表", "基础资料", "系统维护", "帮助"}));

    // True when any menu of the menu bar holds the action.
    auto inMenus = [&main](QAction* a) {
        for (QAction* m : main.menuBar()->actions())
            if (m->menu() && m->menu()->actions().contains(a))
                return true;
        return false;
    };
    // Every action whose window is registered is in a menu; the others are not.
    for (const MainAction& entry : MainActions()) {
        const QString name = QLatin1String(entry.name);
        const int kind = TclassNameChange::instance().FormKind(name);
        const bool opens = kind == 41 || kind == 68 || bool(WindowRegistry::windowFor(kind));
        QVERIFY2(inMenus(main.action(name)) == opens, entry.name);
    }
    auto texts = [&main](const QString& group) {
        QStringList out;
        for (QAction* a : main.menu(group)->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    };
    QCOMPARE(texts(QStringLiteral("基础资料")), (QStringList{"房屋楼栋", "房屋类型", "支出类型"}));
    for (const char* caption :
         {"订房登记", "其他支出", "租金预收", "其他收入", "客户事件", "资产折旧及摊销"})
        QVERIFY2(texts(QStringLiteral("日常业务")).contains(QString::fromUtf8(caption)), caption);
    QVERIFY(texts(QStringLiteral("帮助")).contains(QStringLiteral("帮助索引")));
    QVERIFY(texts(QStringLiteral("系统维护")).contains(QStringLiteral("退出")));

    // A window registered later appears in its menu, with its shortcut, and opens from there.
    QAction* reading = main.action(QStringLiteral("act_sf_cb"));
    QVERIFY(!inMenus(reading));
    registerStandIn(27);
    main.refreshActionStates();
    QVERIFY(main.menu(QStringLiteral("日常业务"))->actions().contains(reading));
    QCOMPARE(reading->shortcut(), QKeySequence(Qt::Key_F2));
    reading->trigger();
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].kind, 27);
}

// The dialog starts with operator "system", a hidden password field and no close button. A wrong
// password or an empty operator prompts and keeps it open. After acceptance, panel 0 reads "当前窗体:"
// with an ASCII colon and panel 2 starts "登录日期：" plus today's date, where before login they read
// "当前窗体：" and "登录时间：".
void TestMainWindow::loginDialog() {
    Fixture f;
    f.home.exec(
        QStringLiteral("update baseinfo set expand1='secret' where flag=9 and code='system'"));
    PromptRecorder prompt;
    TfrmMain main;
    TLoadForm login(&main);
    QCOMPARE(login.windowTitle(), QStringLiteral("系统登陆"));
    QCOMPARE(login.operatorEdit()->text(), QStringLiteral("system"));
    QCOMPARE(login.passwordEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(login.helpButton()->toolTip(), QStringLiteral("点击这里,查看帮助"));
    QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));
    login.show();

    QTest::keyClicks(login.passwordEdit(), QStringLiteral("wrong"));
    QTest::mouseClick(login.okButton(), Qt::LeftButton);
    QCOMPARE(prompt.texts, QStringList{QStringLiteral("密码错误!")});
    QVERIFY(login.isVisible());
    QCOMPARE(main.statusPanel(1), QStringLiteral("操作员："));

    login.operatorEdit()->clear();
    QTest::mouseClick(login.okButton(), Qt::LeftButton);
    QCOMPARE(prompt.texts.last(), QStringLiteral("请选择登录用户!"));
    QVERIFY(login.isVisible());

    login.operatorEdit()->setText(QStringLiteral("system"));
    login.passwordEdit()->setText(QStringLiteral("secret"));
    QTest::mouseClick(login.okButton(), Qt::LeftButton);
    // Still two prompts: a successful login adds none.
    QCOMPARE(prompt.texts.size(), 2);
    QVERIFY(!login.isVisible());
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(!login.loginCancelled());
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体:"));
    QCOMPARE(main.statusPanel(1), QStringLiteral("操作员：系统管理员"));
    QVERIFY(main.statusPanel(2).startsWith(
        QStringLiteral("登录日期：") +
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
}

// The help button opens TfrmHelp modally on the "登陆" page. The queued step reads it and rejects
// it, and the login dialog stays shown.
void TestMainWindow::loginHelpOpensItsPage() {
    Fixture f;
    TLoadForm login(nullptr);
    login.show();
    QString page, title;
    onNextModal<TfrmHelp>([&](TfrmHelp* help) {
        page = help->currentPageTitle();
        title = help->windowTitle();
        help->reject();
    });
    QTest::mouseClick(login.helpButton(), Qt::LeftButton);
    QCOMPARE(page, QStringLiteral("登陆"));
    QCOMPARE(title, QStringLiteral("软件帮助索引"));
    QVERIFY(login.isVisible());
}

// Kind 42 is registered, so a backup dialog opened after the cancel would show up in g_opened. The
// cancel must end the session once, hide the main window, close the connection and write no ip to
// login.ini.
void TestMainWindow::cancelEndsSession() {
    Fixture f;
    PromptRecorder prompt;
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QSignalSpy ended(&main, &TfrmMain::sessionEnded);
    registerStandIn(42);
    main.refreshActionStates();
    onNextModal<TLoadForm>([](TLoadForm* login) {
        QTest::keyClicks(login->passwordEdit(), QStringLiteral("x"));
        QTest::mouseClick(login->cancelButton(), Qt::LeftButton);
    });
    main.startSession();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!main.isVisible());
    QVERIFY(prompt.texts.isEmpty());
    QVERIFY(g_opened.isEmpty()); // no backup dialog after a cancelled login
    QVERIFY(!f.dm->connection().isOpen());
    QVERIFY(TclassFileBase()
                .ReadIniString(AppPaths::path(AppFile::LoginIni), QStringLiteral("login1"),
                               QStringLiteral("ip"))
                .isEmpty());
}

void TestMainWindow::afterLogin_data() {
    QTest::addColumn<bool>("iszc");
    QTest::newRow("settings done") << true;
    QTest::newRow("settings not done") << false;
}

// With iszc 1 no window opens and panel 0 shows the home page caption. With iszc 0 the settings
// window (kind 5, here a StandIn) opens under its settings title. Either way formKind ends at 68.
void TestMainWindow::afterLogin() {
    QFETCH(bool, iszc);
    Fixture f;
    f.home.exec(QStringLiteral("update cs set iszc=%1").arg(iszc ? 1 : 0));
    f.home.exec(QStringLiteral("update baseinfo set bm_id=null where id=22"));
    registerStandIn(5);
    PromptRecorder prompt;
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QSignalSpy ended(&main, &TfrmMain::sessionEnded);
    onNextModal<TLoadForm>(
        [](TLoadForm* login) { QTest::mouseClick(login->okButton(), Qt::LeftButton); });
    main.startSession();

    QVERIFY(prompt.texts.isEmpty());
    QCOMPARE(ended.count(), 0);
    QCOMPARE(main.statusPanel(1), QStringLiteral("操作员：系统管理员"));
    QCOMPARE(f.dm->settings().operatorName, QStringLiteral("系统管理员"));
    if (iszc) {
        QVERIFY(g_opened.isEmpty());
        QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体：主页..."));
    } else {
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened[0].title, QStringLiteral("基本设置(这里的设置很重要)"));
    }
    QCOMPARE(RuntimeSettings::instance().formKind, 68);
    main.setLoginOnShow(false);
    main.hide();
}

// Uses the real windows. The settings window appears only after the login dialog is gone, and
// onNextModal acts on the first modal window only, so a 10 ms timer polls until a TfrmSystem2 is
// the active modal widget.
void TestMainWindow::settingsSavedAfterLoginEndTheProgram() {
    Fixture f;
    WindowRegistry::registerProgramWindows();
    PromptRecorder prompt;
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QSignalSpy ended(&main, &TfrmMain::sessionEnded);
    onNextModal<TLoadForm>(
        [](TLoadForm* login) { QTest::mouseClick(login->okButton(), Qt::LeftButton); });
    QString title;
    // The settings window comes up once the login dialog has gone.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
        auto* w = qobject_cast<TfrmSystem2*>(QApplication::activeModalWidget());
        if (!w)
            return;
        poll.stop();
        title = w->windowTitle();
        w->companyEdit()->setText(QStringLiteral("安居"));
        w->phoneEdit()->setText(QStringLiteral("123"));
        // setText does not emit textEdited, so the signals are emitted by hand for the window to
        // see the edits.
        emit w->companyEdit()->textEdited(w->companyEdit()->text());
        emit w->phoneEdit()->textEdited(w->phoneEdit()->text());
        w->dontShowBox()->setChecked(true);
        QTest::mouseClick(w->okButton(), Qt::LeftButton);
    });
    poll.start();
    main.startSession();
    QCOMPARE(title, QStringLiteral("基本设置(这里的设置很重要)"));
    QVERIFY(prompt.texts.contains(QStringLiteral("启动系统成功,请重新启动本系统!")));
    QCOMPARE(ended.count(), 1);
    // iszc becomes 1 and comp gets the typed company, read back as one concatenated value: "1"
    // followed by "安居".
    QCOMPARE(f.home.scalar(QStringLiteral("select iszc || comp from cs")).toString(),
             QStringLiteral("1安居"));
    // Saved and ended: no question about the empty password of "system" after that.
    QVERIFY(!prompt.texts.contains(LoginCheck::emptyPasswordNotice()));
}

// Rows give sys_gg (announcement) and fwww (address) in login.ini, and the URL expected when the
// notice is clicked. An address without a scheme is opened as http. No announcement keeps the
// notice hidden even when an address is set.
void TestMainWindow::notice_data() {
    QTest::addColumn<QString>("announcement");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    QTest::newRow("announcement with address")
        << QStringLiteral("今晚十点停水") << QStringLiteral("www.example.com")
        << QStringLiteral("http://www.example.com");
    QTest::newRow("announcement without address")
        << QStringLiteral("本月起电价调整") << QString() << QString();
    QTest::newRow("no announcement") << QString() << QStringLiteral("www.example.com")
                                     << QStringLiteral("http://www.example.com");
}

void TestMainWindow::notice() {
    QFETCH(QString, announcement);
    QFETCH(QString, address);
    QFETCH(QString, opened);
    Fixture f({{QStringLiteral("sys_gg"), announcement}, {QStringLiteral("fwww"), address}});
    UrlCatcher catcher;
    // Sends http URLs to the catcher instead of the desktop. The handler is unset at the end so
    // later tests do not keep it.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    PromptRecorder prompt;
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    TLoadForm login(&main);
    login.show();
    QTest::mouseClick(login.okButton(), Qt::LeftButton);
    QCOMPARE(login.result(), int(QDialog::Accepted));

    ScrollingNotice* notice = main.notice();
    if (announcement.isEmpty()) {
        QVERIFY(notice->isHidden());
        QVERIFY(!notice->isActive());
    } else {
        QVERIFY(notice->isVisible());
        QVERIFY(notice->isActive());
        QCOMPARE(notice->text(), QStringLiteral("点击这里查看-->") + announcement);
        QTest::mouseClick(notice, Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.urls[0], QUrl(opened));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    main.hide();
}

// The offset starts at the widget width of 100 and drops by step() = 2 on each advance. The loop
// stops once the offset rises again, meaning it wrapped. With a text 150 pixels wide, offsets go
// 100, 98, … down to -150, the last offset where the text still touches the window. The next
// advance returns to 100; the asserts check exactly that bound. The 10000 cap ends the loop if it
// never wraps.
void TestMainWindow::noticeScrollsAndComesBack() {
    ScrollingNotice notice;
    notice.resize(100, 20);
    notice.setText(QStringLiteral("点击这里查看-->公告"));
    notice.start();
    QVERIFY(notice.isActive());
    QCOMPARE(notice.offset(), 100);
    notice.advance();
    QCOMPARE(notice.offset(), 100 - ScrollingNotice::step());
    const int textWidth = notice.fontMetrics().horizontalAdvance(notice.text());
    // Moves left until the text has left the window, then comes back in from the right edge.
    int before = notice.offset();
    for (int steps = 0; steps < 10000 && notice.offset() <= before; ++steps) {
        before = notice.offset();
        notice.advance();
    }
    QCOMPARE(notice.offset(), 100);
    QVERIFY(before + textWidth >= 0);
    QVERIFY(before - ScrollingNotice::step() + textWidth < 0);
    QCOMPARE(ScrollingNotice::step(), 2);
    QCOMPARE(ScrollingNotice::interval(), 38);
    notice.stop();
    QVERIFY(!notice.isActive());
}

// act_close opens the backup window (kind 42) with 41 as the previous kind and titled "数据备份", then
// ends the session and hides the window. A second close neither asks again nor emits sessionEnded
// again.
void TestMainWindow::closeOpensBackup() {
    Fixture f;
    registerStandIn(42);
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QSignalSpy ended(&main, &TfrmMain::sessionEnded);
    main.runAction(QStringLiteral("act_close"));
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].kind, 42);
    QCOMPARE(g_opened[0].previousKind, 41);
    QCOMPARE(g_opened[0].title, QStringLiteral("数据备份"));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!main.isVisible());
    main.close(); // a second close does not ask again
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(ended.count(), 1);
}

void TestMainWindow::closeEndsHomePageBeforeBackup() {
    Fixture f;
    QPointer<QWidget> page;
    // The home page is given as a factory that builds a label and a second function taking the
    // page, which does nothing here.
    WindowRegistry::registerHomePage({[&page](TfrmMain&) -> QWidget* {
                                          page = new QLabel(QStringLiteral("主页"));
                                          return page;
                                      },
                                      [](QWidget*) {}});
    bool homeShownDuringBackup = true;
    // The backup factory records whether the home page is still visible at the moment the backup
    // window is built; the test expects it hidden by then.
    WindowRegistry::registerWindow(42, [&](TfrmMain& main) -> QWidget* {
        homeShownDuringBackup = page && page->isVisible();
        return new StandIn(main, QStringLiteral("own title"));
    });
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    // Brings up the home page, so the close below starts with it visible.
    main.RefreshHomeCounters();
    QVERIFY(page && page->isVisible());
    main.runAction(QStringLiteral("act_close"));
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].title, QStringLiteral("数据备份"));
    QVERIFY(!homeShownDuringBackup);
    QVERIFY(!main.isVisible());
}

// Launcher buttons follow the registry. With only kind 52 registered, "抄表浏览" is enabled and opens
// it titled "抄表数据浏览", while "退房浏览" is disabled with the unavailable tooltip. The inner block
// destroys the browse window before the next part.
void TestMainWindow::launchers() {
    Fixture f;
    registerStandIn(52);
    TfrmMain main;
    {
        TfrmQry1 browse(main);
        QCOMPARE(browse.windowTitle(), QStringLiteral("数据浏览"));
        QPushButton* readings = browse.button(QStringLiteral("抄表浏览"));
        QPushButton* checkouts = browse.button(QStringLiteral("退房浏览"));
        QVERIFY(readings && checkouts && browse.button(QStringLiteral("客户入住浏览")) &&
                browse.button(QStringLiteral("收费浏览")));
        QVERIFY(readings->isEnabled());
        QVERIFY(!checkouts->isEnabled());
        QVERIFY(checkouts->toolTip().contains(WindowRegistry::unavailableText()));
        browse.show();
        QTest::mouseClick(readings, Qt::LeftButton);
        QCOMPARE(g_opened.size(), 1);
        QCOMPARE(g_opened[0].kind, 52);
        QCOMPARE(g_opened[0].title, QStringLiteral("抄表数据浏览"));
        QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体：抄表数据浏览"));
    }
    // After kind 87 is registered and states refreshed, only "退房纠正" is enabled in the corrections
    // window, and it opens kind 87 with caption "退房信息纠正".
    registerStandIn(87);
    main.refreshActionStates();
    TfrmCwjz corrections(main);
    QCOMPARE(corrections.windowTitle(), QStringLiteral("错误纠正"));
    QPushButton* checkout = corrections.button(QStringLiteral("退房纠正"));
    QVERIFY(checkout && checkout->isEnabled());
    QVERIFY(!corrections.button(QStringLiteral("入住纠正"))->isEnabled());
    QVERIFY(!corrections.button(QStringLiteral("收费纠正"))->isEnabled());
    corrections.show();
    QTest::mouseClick(checkout, Qt::LeftButton);
    QCOMPARE(g_opened.size(), 2);
    QCOMPARE(g_opened[1].kind, 87);
    QCOMPARE(g_opened[1].caption, QStringLiteral("退房信息纠正"));
}

// The control panel opens modally titled "控制台", with "数据整理" enabled and an overall progress
// maximum of 5. Its "基本设置" button opens kind 5 with previous kind 109, and the window keeps its
// own title.
void TestMainWindow::controlPanel() {
    Fixture f;
    WindowRegistry::registerProgramWindows();
    registerStandIn(5);
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QVERIFY(main.action(QStringLiteral("act_kzt"))->isEnabled());
    QString title;
    bool tidyEnabled = false, settingsEnabled = false;
    int overallMax = 0;
    onNextModal<TfrmKzt>([&](TfrmKzt* kzt) {
        title = kzt->windowTitle();
        tidyEnabled = kzt->button(QStringLiteral("数据整理"))->isEnabled();
        overallMax = kzt->overallProgress()->maximum();
        QPushButton* settings = kzt->button(QStringLiteral("基本设置"));
        settingsEnabled = settings->isEnabled();
        QTest::mouseClick(settings, Qt::LeftButton);
        kzt->reject();
    });
    main.runAction(QStringLiteral("act_kzt"));
    QCOMPARE(title, QStringLiteral("控制台"));
    QVERIFY(tidyEnabled);
    QCOMPARE(overallMax, 5);
    QVERIFY(settingsEnabled);
    QCOMPARE(g_opened.size(), 1);
    QCOMPARE(g_opened[0].kind, 5);
    QCOMPARE(g_opened[0].previousKind, 109);
    QCOMPARE(g_opened[0].title, QStringLiteral("own title")); // kind 5 keeps its own title
    main.setLoginOnShow(false);
    main.hide();
}

void TestMainWindow::about() {
    // comp and tel in login.ini are the texts the about box must show next to the program name.
    Fixture f({{QStringLiteral("comp"), QStringLiteral("安居物业")},
               {QStringLiteral("tel"), QStringLiteral("0571-12345678")}});
    WindowRegistry::registerProgramWindows();
    TfrmMain main;
    main.setLoginOnShow(false);
    main.show();
    QString title;
    QStringList texts;
    onNextModal<TfrmWelcome>([&](TfrmWelcome* about) {
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>())
            texts << label->text();
        about->accept();
    });
    // Tool bar index 7 is the "供 应 商" button. It opens TfrmWelcome titled "关于...", and the status
    // panel shows "供应商" without the spaces.
    main.toolBar()->actions().at(7)->trigger();
    QCOMPARE(title, QStringLiteral("关于..."));
    QVERIFY(texts.contains(QStringLiteral("Quillory")));
    QVERIFY(texts.contains(QStringLiteral("安居物业")));
    QVERIFY(texts.contains(QStringLiteral("0571-12345678")));
    QCOMPARE(main.statusPanel(0), QStringLiteral("当前窗体：供应商"));
    main.setLoginOnShow(false);
    main.hide();
}

// Three rows check phrases on chosen pages. A row per page title then checks every page with no
// phrases.
void TestMainWindow::helpPages_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("steps") << QStringLiteral("操作步骤")
                           << QStringList{"租金有效期", "结算时间", "最大为 28",
                                          "0 表示每月的最后一天"};
    QTest::newRow("reading") << QStringLiteral("每月抄表")
                             << QStringList{"每月只能抄一次表", "租金有效期所在的月份"};
    QTest::newRow("login") << QStringLiteral("登陆") << QStringList{"system", "密码错误!"};
    for (const QString& t : TfrmHelp::pageTitles())
        QTest::newRow(qPrintable(t)) << t << QStringList();
}

// There are thirteen pages. Each opens with its own title at the start of a read-only note longer
// than 100 characters.
void TestMainWindow::helpPages() {
    QFETCH(QString, title);
    QFETCH(QStringList, mentions);
    QCOMPARE(TfrmHelp::pageTitles().size(), 13);
    TfrmHelp help(title);
    QCOMPARE(help.windowTitle(), QStringLiteral("软件帮助索引"));
    QCOMPARE(help.currentPageTitle(), title);
    const QString text = help.currentNote()->toPlainText();
    QVERIFY(text.startsWith(title));
    QVERIFY(text.size() > 100);
    QVERIFY(help.currentNote()->isReadOnly());
    for (const QString& m : mentions)
        QVERIFY2(text.contains(m), qPrintable(m));
}

// Asking for an unknown page returns false and leaves the current page unchanged.
void TestMainWindow::helpUnknownPage() {
    TfrmHelp help(QStringLiteral("楼栋"));
    QVERIFY(!help.showPage(QStringLiteral("没有这一页")));
    QCOMPARE(help.currentPageTitle(), QStringLiteral("楼栋"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
