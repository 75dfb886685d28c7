// Renders the login dialog and the main window off screen into PNG files for the README:
//     quillory-screenshots docs/screenshots
// Run with QT_QPA_PLATFORM=offscreen.
#include "app/LoginCheck.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "leasing/ui/TfrmRz.h"
#include "masterdata/Picked.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/TclassFileBase.h"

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

    // The check-in window filled in for a room of the starting building.
    Clock::setToday(QDate(2014, 3, 20));
    Dataset sql(&dm.connection());
    TclassDataType& run = AllClasses().dataType;
    const auto exec = [&](const QString& statement) {
        if (!run.ExecSql(statement, sql))
            std::fprintf(stderr, "%s\n", qPrintable(statement));
    };
    const qint64 roomId = dm.NextId(QStringLiteral("baseinfo"));
    exec(QStringLiteral("insert into baseinfo(id,flag,code,expand7,expand4,expand5,expand13,"
                        "expand14,expand30,bm_id,expand23) values (%1,4,'A1#302','A1','800',"
                        "'1200','30','15','管理处',%1,'302')")
             .arg(roomId));
    const qint64 clientId = dm.NextId(QStringLiteral("baseinfo"));
    exec(QStringLiteral("insert into baseinfo(id,flag,code,name,expand2,expand4,expand1) values "
                        "(%1,2,'%1','李明','110101198506150031','13912345678','男')")
             .arg(clientId));
    Picked::room() = PickedRoom::load(roomId);
    {
        TfrmRz checkIn(&main);
        CheckIn& ci = checkIn.checkIn();
        ci.PickTenant(PickedClient::load(clientId));
        ci.lease().setValue(QStringLiteral("jzlx"), QStringLiteral("季度交租"));
        ci.PaymentTypeLeft();
        ci.lease().setValue(QStringLiteral("jfdate"), 19);
        ci.TermsLeft();
        ci.lease().setValue(QStringLiteral("memo"), QStringLiteral("押金已收现金，钥匙两把。"));
        checkIn.show();
        checkIn.adjustSize();
        QApplication::processEvents();
        checkIn.grab().save(QDir(out).filePath(QStringLiteral("checkin.png")));
    }
    return 0;
}
