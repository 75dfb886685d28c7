// Renders the login dialog, the main window (plain and with a menu open) and the help window
// off screen into PNG files for the README:
//     quillory-screenshots docs/screenshots
// Run with QT_QPA_PLATFORM=offscreen.
#include "app/LoginCheck.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/TclassFileBase.h"
#include "services/ui/WindowSizes.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    QTemporaryDir home;
    AppPaths::setHome(home.path());
    QString error;
    if (!AppPaths::prepareHome(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString ini = AppPaths::path(AppFile::LoginIni);
    TclassFileBase files;
    files.WriteIniString(ini, QStringLiteral("login1"), QStringLiteral("sys_gg"),
                         QStringLiteral("本月 25 日起统一抄表，请各位租户提前留好门钥匙。"));

    TDM dm;
    WindowRegistry::registerProgramWindows();
    TfrmMain main;
    main.setLoginOnShow(false);
    main.resize(1280, 760);
    main.show();
    // Keep the pointer off the tool bar so no button is drawn hovered.
    QCursor::setPos(main.mapToGlobal(QPoint(640, 400)));

    TLoadForm login(&main);
    login.show();
    login.adjustSize();
    login.passwordEdit()->setText(QStringLiteral("secret"));
    QApplication::processEvents();
    login.grab().save(QDir(out).filePath(QStringLiteral("login.png")));

    login.passwordEdit()->clear();
    login.okButton()->click();
    main.afterLogin();
    for (int i = 0; i < 420; ++i)
        main.notice()->advance();
    QApplication::processEvents();
    main.grab().save(QDir(out).filePath(QStringLiteral("main.png")));

    // The same window with its first menu open; the menu is a window of its own, so it is
    // painted over the main window where it stands.
    QMenu* daily = main.menu(QStringLiteral("日常业务"));
    const QRect item = main.menuBar()->actionGeometry(daily->menuAction());
    main.menuBar()->setActiveAction(daily->menuAction());
    QApplication::processEvents();
    QPixmap withMenu = main.grab();
    if (daily->isVisible()) {
        QPainter p(&withMenu);
        p.drawPixmap(main.mapFromGlobal(daily->pos()), daily->grab());
    } else {
        daily->popup(main.menuBar()->mapToGlobal(item.bottomLeft()));
        QApplication::processEvents();
        QPainter p(&withMenu);
        p.drawPixmap(main.mapFromGlobal(daily->pos()), daily->grab());
    }
    daily->hide();
    withMenu.save(QDir(out).filePath(QStringLiteral("main-menu.png")));

    // The help window at the size it opens with.
    TfrmHelp help(QStringLiteral("操作步骤"), &main);
    WindowSizes::restore(&help);
    help.show();
    QApplication::processEvents();
    help.grab().save(QDir(out).filePath(QStringLiteral("help.png")));
    return 0;
}
