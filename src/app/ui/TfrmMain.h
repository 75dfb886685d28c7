#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class ScrollingNotice;

// The main window: an MDI parent whose only child is the home page, with the tool bar, the
// status bar, the scrolling notice and the actions that the dispatcher turns into windows.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The main window of the program (the first one made), or null.
    static TfrmMain* instance();

    QAction* action(const QString& name) const;
    // Runs an action as if its button had been pressed; disabled actions do nothing.
    void runAction(const QString& name);
    // The one handler of every action.
    void ActionDispatcher(QAction* action);

    // Creates the home page when missing, sets up the notice and runs the home page's repairs
    // and counters.
    void RefreshHomeCounters();
    QWidget* homePage() const { return m_homePage; }
    QMdiArea* mdiArea() const { return m_mdi; }

    void setStatusPanel(int index, const QString& text);
    QString statusPanel(int index) const;
    ScrollingNotice* notice() const { return m_notice; }
    QToolBar* toolBar() const { return m_toolBar; }
    // The menu of a group of MenuGroups() ("日常业务", ...), or null.
    QMenu* menu(const QString& group) const { return m_menus.value(group); }
    // The action that opens a named window ("TfrmStat_mx3_1"), or null.
    QAction* namedWindowAction(const QString& className) const {
        return m_namedActions.value(className);
    }
    // Whether the window an action opens exists (close and home page always do).
    bool hasWindow(const QString& actionName) const;

    // Enables the actions whose windows exist and disables the others, with a tool tip; the
    // menus hold the actions whose windows exist.
    void refreshActionStates();

    // The login runs when the window is first shown unless switched off.
    void setLoginOnShow(bool on) { m_loginOnShow = on; }

public slots:
    // The login dialog, then what follows a login.
    void startSession();
    void afterLogin();
    // Set by the login dialog: the operator came in without a password.
    void setEmptyPasswordLogin(bool empty) { m_emptyPasswordLogin = empty; }
    // Ends the program without the backup offer (after a restore the database is new).
    void endWithoutBackup();
    // Opens the notice's web address with the desktop's handler.
    void openNoticeLink();

signals:
    // The program is to end: the login was cancelled or the main window has closed.
    void sessionEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createToolBar();
    void createMenus();
    void fillMenus();
    void createStatusBar();
    void setUpNotice();
    void showHomePage();
    void openNamedWindow(const QString& className);

    QMdiArea* m_mdi = nullptr;
    ScrollingNotice* m_notice = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_panels[3] = {};
    QHash<QString, QAction*> m_actions;
    QHash<QString, QAction*> m_namedActions;
    QHash<QString, QMenu*> m_menus;
    QAction* m_statTableAction = nullptr;
    QPointer<QWidget> m_homePage;
    bool m_loginOnShow = true;
    bool m_sessionStarted = false;
    bool m_ending = false;
    bool m_emptyPasswordLogin = false;
};
