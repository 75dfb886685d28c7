// Renders the login dialog and the main window off screen into PNG files for the README:
//     quillory-screenshots docs/screenshots
// Run with QT_QPA_PLATFORM=offscreen.
#include "OfficeGenerator.h"
#include "app/LoginCheck.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/TDM.h"
#include "reports/ui/TfrmStat_mx.h"
#include "reports/ui/TfrmStat_mx3_1.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/TclassFileBase.h"
#include <QDateEdit>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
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

    // The twelve-month table and the journal on a generated office.
    OfficeGenerator::Params office;
    office.rooms = 60;
    office.months = 24;
    office.today = QDate(2026, 6, 15);
    if (!OfficeGenerator::generate(AppPaths::path(AppFile::Database), office, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Clock::setToday(office.today);
    {
        TfrmStat_mx3_1 table;
        table.resize(1500, 760);
        table.show();
        table.query(ReceivableTable::Basis::DueDate);
        QApplication::processEvents();
        table.grab().save(QDir(out).filePath(QStringLiteral("receivable-table.png")));
    }
    {
        TfrmStat_mx journal;
        journal.startBox()->setDate(QDate(2026, 6, 1));
        journal.resize(1300, 700);
        journal.show();
        QApplication::processEvents();
        journal.grab().save(QDir(out).filePath(QStringLiteral("account-journal.png")));
    }
    return 0;
}
