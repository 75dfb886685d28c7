/*
 * Builds the main window around an MDI area painted with a gradient and watermark, with a
 * scrolling notice below it, menus, a tool bar and three status panels, all filled from the
 * MainActions() and NamedWindowActions() tables. Every action trigger goes through guarded() into
 * ActionDispatcher, which asks Tclass_ctr_form for the window kind and status text, checks the
 * operator's rights through WindowRegistry and shows the window modally. refreshActionStates sets
 * each action's enabled state and tool tip and rebuilds the menus, so it must run again once the
 * rights are known after login. The first show schedules startSession (login, then afterLogin),
 * and closeEvent offers the backup once, guarded by m_ending, before emitting sessionEnded.
 */
#include "app/ui/TfrmMain.h"
#include "data/Guarded.h"

#include "data/RuntimeSettings.h"

#include "app/DataSafety.h"
#include "app/LoginCheck.h"
#include "app/MainActions.h"
#include "app/TclassNameChange.h"
#include "app/Tclass_ctr_form.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/WindowRegistry.h"
#include "data/TDM.h"
#include "data/ui/DmWidgets.h"
#include "services/AppPaths.h"
#include "services/IdNumber.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"
#include "services/ui/TclassFormBase.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The first TfrmMain constructed registers itself here. The destructor clears it only when it is
// that same object, so a second main window never replaces or clears the first.
TfrmMain* g_main = nullptr;

// Tool bar, left to right: action name (or empty for the twelve-month table), icon, and the
// caption when it differs from the action's.
struct ToolButtonSpec {
    const char* action;
    const char* icon;
    const char* caption;
};

// Three kinds of entry: an empty action name shows m_statTableAction, an entry with a caption gets
// a proxy action with that caption, and any other entry shows the main action itself.
const ToolButtonSpec kToolBar[] = {
    {"act_kzt", "kzt", nullptr},
    {"act_client_into", "rz1", nullptr},
    {"act_sf1", "sf1", nullptr},
    {"act_sftf", "sftf", nullptr},
    {"act_other_wh", "wh", nullptr},
    {"", "stat", "应收已收表"},
    {"act_stat_mx", "ledger", "财务流水帐"},
    {"act_help_about", "about", nullptr},
    {"act_close", "exit", nullptr},
};

// Resource path from a bare icon name, e.g. "kzt" gives ":/icons/kzt.svg".
QIcon icon(const char* name) {
    return QIcon(QStringLiteral(":/icons/") + QLatin1String(name) + QStringLiteral(".svg"));
}

// The client area: a soft gradient with the program's mark as a watermark.
class BackgroundArea : public QMdiArea {
public:
    BackgroundArea() : m_mark(QStringLiteral(":/icons/app.svg")) {}

protected:
    // The gradient fills the whole viewport after the base class has painted; sub-windows are
    // child widgets and paint over it. The mark is a third of the shorter side: a 900×600 viewport
    // gives side 200, a 200×200 mark with its top 130 px above the centre and 50 px bold text in a
    // 100 px band starting 80 px below the centre. Below side 48 (shorter side under 144) only the
    // gradient is drawn.
    void paintEvent(QPaintEvent* event) override {
        QMdiArea::paintEvent(event);
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(0xEE, 0xF4, 0xFB));
        g.setColorAt(1, QColor(0xB9, 0xD3, 0xEE));
        p.fillRect(r, g);
        const int side = qMin(r.width(), r.height()) / 3;
        if (side < 48)
            return;
        p.setOpacity(0.12);
        m_mark.render(
            &p, QRectF(r.center().x() - side / 2.0, r.center().y() - side * 0.65, side, side));
        QFont f = font();
        f.setPixelSize(side / 4);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x1F, 0x4E, 0x7A));
        p.drawText(QRect(r.left(), r.center().y() + side * 0.4, r.width(), side / 2),
                   Qt::AlignCenter, QStringLiteral("Quillory"));
    }

private:
    QSvgRenderer m_mark;
};

// Disabled with the reason in its tool tip, or enabled with its caption.
void setReason(QAction* a, const QString& reason) {
    // An empty reason enables the action; any text disables it and is shown in the tool tip.
    a->setEnabled(reason.isEmpty());
    a->setToolTip(WindowRegistry::toolTip(a->text(), reason));
}

} // namespace

// The order matters: createToolBar needs the actions and m_statTableAction from createActions, and
// refreshActionStates fills the empty menus that createMenus made.
TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    if (!g_main)
        g_main = this;
    setWindowTitle(QStringLiteral("Quillory"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    m_mdi = new BackgroundArea;
    m_notice = new ScrollingNotice;
    m_notice->hide();
    // guarded() wraps the handler, as it does for every action trigger below.
    connect(m_notice, &ScrollingNotice::clicked, this,
            [this] { guarded([this] { openNoticeLink(); }); });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mdi, 1);
    layout->addWidget(m_notice);
    setCentralWidget(central);

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    refreshActionStates();
}

TfrmMain::~TfrmMain() {
    if (g_main == this)
        g_main = nullptr;
}

TfrmMain* TfrmMain::instance() {
    return g_main;
}

void TfrmMain::createActions() {
    for (const MainAction& entry : MainActions()) {
        auto* a = new QAction(QString::fromUtf8(entry.caption), this);
        a->setObjectName(QLatin1String(entry.name));
        if (*entry.shortcut)
            a->setShortcut(QKeySequence(QLatin1String(entry.shortcut)));
        // The action is captured so the dispatcher can read its object name, which is the key
        // Tclass_ctr_form uses.
        connect(a, &QAction::triggered, this, [this, a] { guarded([&] { ActionDispatcher(a); }); });
        addAction(a); // shortcuts work whether or not the action is on a control
        m_actions.insert(a->objectName(), a);
    }
    for (const NamedWindowAction& entry : NamedWindowActions()) {
        const QString className = QLatin1String(entry.className);
        auto* a = new QAction(QString::fromUtf8(entry.caption), this);
        a->setObjectName(className);
        connect(a, &QAction::triggered, this,
                [this, className] { guarded([this, className] { openNamedWindow(className); }); });
        m_namedActions.insert(className, a);
    }
    // The named-window action the tool bar shows for its entry with an empty action name.
    m_statTableAction = m_namedActions.value(QStringLiteral("TfrmStat_mx3_1"));
}

void TfrmMain::createMenus() {
    for (const QString& group : MenuGroups()) {
        QMenu* m = menuBar()->addMenu(group);
        m->setObjectName(group);
        m_menus.insert(group, m);
    }
}

// Rebuilds every menu from scratch on each refresh. A main action is listed only when hasWindow is
// true, and a named window only when it is registered. Menus left empty hide their menu-bar entry.
void TfrmMain::fillMenus() {
    // Built from the action tables, so a window registered later appears in its menu.
    for (QMenu* m : std::as_const(m_menus))
        m->clear();
    for (const MainAction& entry : MainActions()) {
        const QString name = QLatin1String(entry.name);
        QMenu* m = menu(QString::fromUtf8(entry.group));
        if (!m || !hasWindow(name))
            continue;
        // The separator goes above 退出 only when something is above it, so a menu holding only 退出
        // has no leading separator.
        if (name == QLatin1String("act_close") && !m->isEmpty())
            m->addSeparator();
        m->addAction(action(name));
    }
    for (const NamedWindowAction& entry : NamedWindowActions()) {
        const QString className = QLatin1String(entry.className);
        QMenu* m = menu(QString::fromUtf8(entry.group));
        if (!m || !WindowRegistry::namedWindow(className))
            continue;
        // "退出" stays last, below its separator.
        QAction* before = nullptr;
        const QList<QAction*> items = m->actions();
        const qsizetype close = items.indexOf(action(QStringLiteral("act_close")));
        // Example: a menu [A, separator, 退出] has close at index 2 and a separator at 1, so X is
        // inserted before the separator, giving [A, X, separator, 退出]. With no 退出, before stays
        // null and insertAction appends.
        if (close >= 0)
            before = close > 0 && items[close - 1]->isSeparator() ? items[close - 1] : items[close];
        m->insertAction(before, namedWindowAction(className));
    }
    for (QMenu* m : std::as_const(m_menus))
        m->menuAction()->setVisible(!m->isEmpty());
}

void TfrmMain::createToolBar() {
    m_toolBar = new QToolBar(QStringLiteral("工具栏"), this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(30, 30));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // One button per kToolBar entry, in table order.
    for (const ToolButtonSpec& entry : kToolBar) {
        QAction* shown = nullptr;
        if (!*entry.action) {
            shown = m_statTableAction;
        } else if (entry.caption) {
            // The button reads differently from its action but runs it.
            QAction* target = action(QLatin1String(entry.action));
            shown = new QAction(QString::fromUtf8(entry.caption), this);
            // Pressing the proxy triggers the real action, so the dispatcher still sees the real
            // action's object name.
            connect(shown, &QAction::triggered, target, &QAction::trigger);
            // The kind is looked up once, here, and reused each time the target changes.
            const int kind = TclassNameChange::instance().FormKind(target->objectName());
            // Each change to the target (as made by refreshActionStates) is mirrored on the proxy:
            // same enabled state, and a tool tip built from the proxy's own caption and the kind's
            // disabled reason.
            connect(target, &QAction::changed, shown, [shown, target, kind] {
                shown->setEnabled(target->isEnabled());
                shown->setToolTip(WindowRegistry::toolTip(
                    shown->text(),
                    target->isEnabled() ? QString() : WindowRegistry::disabledReason(kind)));
            });
        } else {
            shown = action(QLatin1String(entry.action));
        }
        shown->setIcon(icon(entry.icon));
        m_toolBar->addAction(shown);
        // The button widget may be missing, so the size and focus settings apply only when one
        // exists.
        if (QWidget* button = m_toolBar->widgetForAction(shown)) {
            button->setMinimumSize(67, 51);
            button->setFocusPolicy(Qt::NoFocus);
        }
    }
}

void TfrmMain::createStatusBar() {
    // Panel 0 shows the current window, panel 1 the operator and panel 2 the login time. Their
    // widths are fixed in pixels.
    static const int widths[3] = {300, 300, 250};
    static const char* texts[3] = {"当前窗体：", "操作员：", "登录时间："};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(QString::fromUtf8(texts[i]));
        m_panels[i]->setFixedWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(m_panels[i]);
    }
}

QAction* TfrmMain::action(const QString& name) const {
    return m_actions.value(name);
}

void TfrmMain::runAction(const QString& name) {
    if (QAction* a = action(name))
        a->trigger();
}

// Closing and the home page count as present without any factory; every other kind needs a
// WindowRegistry factory.
bool TfrmMain::hasWindow(const QString& actionName) const {
    const int kind = TclassNameChange::instance().FormKind(actionName);
    return kind == Tclass_ctr_form::KindClose || kind == Tclass_ctr_form::KindHomePage ||
           bool(WindowRegistry::windowFor(kind));
}

void TfrmMain::refreshActionStates() {
    for (QAction* a : std::as_const(m_actions)) {
        const int kind = TclassNameChange::instance().FormKind(a->objectName());
        // Closing and the home page open no window of their own.
        setReason(a, kind == Tclass_ctr_form::KindClose || kind == Tclass_ctr_form::KindHomePage
                         ? QString()
                         : WindowRegistry::disabledReason(kind));
    }
    // Named windows take their reason from WindowRegistry by class name rather than by kind.
    for (auto it = m_namedActions.cbegin(); it != m_namedActions.cend(); ++it)
        setReason(it.value(), WindowRegistry::disabledWindowReason(it.key()));
    // The menus are rebuilt last, so they match the registry state just applied to the actions.
    fillMenus();
}

void TfrmMain::setStatusPanel(int index, const QString& text) {
    // Indexes outside 0–2 are ignored.
    if (index >= 0 && index < 3)
        m_panels[index]->setText(text);
}

QString TfrmMain::statusPanel(int index) const {
    return index >= 0 && index < 3 ? m_panels[index]->text() : QString();
}

void TfrmMain::ActionDispatcher(QAction* action) {
    // Panel 0 shows the action's status text before any check, so a denied or missing window still
    // updates it.
    const Tclass_ctr_form::Dispatch d = Tclass_ctr_form::Begin(action->objectName());
    setStatusPanel(0, d.statusText);
    switch (d.formKind) {
    case Tclass_ctr_form::KindClose:
        // The home page goes first, then the main window, which opens the backup page.
        DmWidgets::CloseAllWindows(this);
        return;
    case Tclass_ctr_form::KindHomePage:
        showHomePage();
        return;
    default:
        break;
    }
    // Controls of other windows may run an action the operator has no right to.
    if (const QString denied = WindowRegistry::deniedText(d.formKind); !denied.isEmpty()) {
        showInfo(denied);
        return;
    }
    // Tclass_ctr_form::End runs only when a factory exists and returned a window. If the right is
    // denied, the window is missing or the factory returns null, the dispatch returns without it.
    if (const WindowFactory factory = WindowRegistry::windowFor(d.formKind)) {
        if (QWidget* window = factory(*this)) {
            // Returns once the window is closed and freed; only then is the kind handed back.
            TclassFormBase::ShowFormModal(window, d.windowTitle);
            Tclass_ctr_form::End();
        }
    }
}

void TfrmMain::openNamedWindow(const QString& className) {
    if (const WindowFactory factory = WindowRegistry::namedWindow(className)) {
        if (QWidget* window = factory(*this))
            TclassFormBase::ShowFormModal(window);
    }
}

void TfrmMain::RefreshHomeCounters() {
    const WindowRegistry::HomePage home = WindowRegistry::homePage();
    // m_homePage is a QPointer, so the page is created on the first call and again only if it has
    // been deleted. The sub-window gets only min/max button hints and is shown maximized.
    if (!m_homePage && home.create) {
        if (QWidget* page = home.create(*this)) {
            m_homePage = page;
            QMdiSubWindow* sub = m_mdi->addSubWindow(page);
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowMinMaxButtonsHint);
            sub->showMaximized();
        }
    }
    setUpNotice();
    // When the page exists and supplies a refresh hook, the hook runs. Otherwise the data module's
    // startup repairs run directly, if there is a data module.
    if (m_homePage && home.refresh)
        home.refresh(m_homePage);
    else if (DM)
        DM->RunStartupRepairs();
}

void TfrmMain::setUpNotice() {
    const QString text = DM ? DM->settings().sys_gg : QString();
    // No data module or an empty notice text stops and hides the ticker.
    if (text.isEmpty()) {
        m_notice->stop();
        m_notice->hide();
        return;
    }
    m_notice->setText(QStringLiteral("点击这里查看-->") + text);
    m_notice->show();
    m_notice->start();
}

void TfrmMain::openNoticeLink() {
    const QString address = DM ? DM->settings().fwww.trimmed() : QString();
    // fromUserInput adds a scheme to a bare host name. An empty or blank setting does nothing.
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void TfrmMain::showHomePage() {
    if (!m_homePage)
        return;
    // Every sub-window holding the home page is maximized and activated.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (sub->widget() == m_homePage) {
            sub->showMaximized();
            m_mdi->setActiveSubWindow(sub);
        }
    }
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // m_sessionStarted keeps later show events, such as a restore from minimized, from starting a
    // second login.
    if (m_loginOnShow && !m_sessionStarted) {
        m_sessionStarted = true;
        // After the window has appeared, so the login dialog sits over it.
        QTimer::singleShot(0, this, &TfrmMain::startSession);
    }
}

void TfrmMain::startSession() {
    // Set here as well because startSession is a public slot that can be called without a show
    // event.
    m_sessionStarted = true;
    auto* login = new TLoadForm(this);
    if (TclassFormBase::ShowFormModal(login) != QDialog::Accepted) {
        if (DM)
            LoginCheck::Cancel(*DM);
        // m_ending makes the close below skip the backup offer in closeEvent.
        m_ending = true;
        emit sessionEnded();
        close();
        return;
    }
    afterLogin();
}

void TfrmMain::afterLogin() {
    // The operator's rights are known now.
    refreshActionStates();
    LoadRegionCodes(AppPaths::path(AppFile::RegionCodes));
    // The home-page action goes through the dispatcher like a button press, so the status panel
    // and the rights check apply.
    if (QAction* home = action(QStringLiteral("act_base_maintp")))
        ActionDispatcher(home);

    bool registered = false;
    // With no open or no non-empty settings table, the program counts as unregistered and the
    // basic settings window is shown.
    if (DM && DM->cdsCs->isOpen() && !DM->cdsCs->isEmpty())
        registered = DM->cdsCs->fieldByName(QStringLiteral("iszc")).asBoolean();
    if (!registered) {
        // Until the operator ticks "登录时不再显示此窗体" the basic settings come first.
        if (const WindowFactory factory =
                WindowRegistry::windowFor(Tclass_ctr_form::KindBasicSettings)) {
            if (QWidget* window = factory(*this))
                TclassFormBase::ShowFormModal(window, QStringLiteral("基本设置(这里的设置很重要)"));
        }
        // m_ending is set only by endWithoutBackup or closeEvent, so the settings window has ended
        // the session and nothing more should run.
        if (m_ending)
            return; // saved: the program ends so every part starts with the new settings
    }
    // The empty-password prompt is asked at most once per flag setting, and only when a window of
    // kind 40 is registered.
    if (m_emptyPasswordLogin && WindowRegistry::windowFor(40)) {
        m_emptyPasswordLogin = false;
        if (askYesNo(LoginCheck::emptyPasswordNotice()))
            runAction(QStringLiteral("act_change_pwd"));
    }
}

void TfrmMain::endWithoutBackup() {
    // Setting m_ending before close() makes closeEvent skip the backup window and the automatic
    // backup.
    m_ending = true;
    emit sessionEnded();
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The body runs once: later close events, or a close after endWithoutBackup or a cancelled
    // login, only accept.
    if (!m_ending) {
        m_ending = true;
        const Tclass_ctr_form::Dispatch d = Tclass_ctr_form::BeginClose();
        setStatusPanel(0, d.statusText);
        if (const WindowFactory factory = WindowRegistry::windowFor(Tclass_ctr_form::KindBackup)) {
            if (QWidget* window = factory(*this))
                TclassFormBase::ShowFormModal(window, d.windowTitle);
        }
        // Whatever the operator chose, a backup at least a day old is renewed.
        if (DM && DM->connection().isOpen() && DataSafety::autoBackupEnabled()) {
            QString error;
            DataSafety::autoBackupIfDue(DM->connection(), AppPaths::path(AppFile::BackupDir),
                                        &error);
            // A failed automatic backup is written to the error log and not shown to the operator.
            if (!error.isEmpty())
                TclassFileBase().WriteErrorLog(QStringLiteral("自动备份失败：") + error);
        }
        emit sessionEnded();
    }
    // The close is always accepted; nothing in this handler can cancel it.
    event->accept();
}
