// Renders the login dialog and the main window off screen into PNG files for the README:
//     quillory-screenshots docs/screenshots
// Run with QT_QPA_PLATFORM=offscreen.
#include "app/LoginCheck.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmMain_tp.h"
#include "app/ui/WindowRegistry.h"
#include "data/Connection.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/TclassFileBase.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A few let rooms on 2024-04-27 so that the home page has something to show: some due for a
// reading, some behind with the rent, some read already, and empty ones.
void seedOffice() {
    Connection c;
    if (!c.open(AppPaths::path(AppFile::Database)))
        return;
    QSqlQuery q(c.database());
    const char* names[] = {"王伟", "李娜", "张敏", "刘洋", "陈静", "杨磊", "黄艳",
                           "赵军", "吴涛", "周超", "徐丽", "孙强", "马欣", "朱杰"};
    const char* types[] = {"月交租",   "月交租", "季度交租", "月交租",
                           "半年交租", "月交租", "月交租"};
    const int paidOffset[] = {0, 2, 3, -38, 5, 34, -9, 1, 4, 63, -71, 12, 2, 29};
    const int days[] = {27, 29, 0, 20, 2, 30, 18, 28, 1, 30, 16, 9, 29, 27};
    const QDate today(2024, 4, 27);
    for (int i = 0; i < 18; ++i) {
        const int id = 1000 + i;
        const QString code = QStringLiteral("A1#%1").arg(101 + i + (i / 6) * 94);
        const bool let = i < 14;
        const QDate paid = let ? today.addDays(paidOffset[i]) : QDate();
        q.exec(QStringLiteral("insert into baseinfo(id,flag,code,expand7,expand8,expand1,expand4,"
                              "expand5,expand10,expand13,expand14,zjyxq,bm_id,expand20,istrue) "
                              "values(%1,4,'%2','A1',2,'%3','%4','%5',%6,'30','20',%7,%1,'%8',1)")
                   .arg(id)
                   .arg(code)
                   .arg(18 + i % 4 * 6)
                   .arg(1000 + i % 3 * 200)
                   .arg(900 + i % 5 * 150)
                   .arg(let ? 1 : 0)
                   .arg(let ? QString(QLatin1Char('\'') + paid.toString(Qt::ISODate) +
                                      QLatin1Char('\''))
                            : QStringLiteral("null"))
                   .arg(let ? QString() : QStringLiteral("空调、热水器、衣柜")));
        if (!let)
            continue;
        q.exec(QStringLiteral("insert into client_into(id,fw_id,fw_code,kh_id,zkhname,lxdh,fwzj,"
                              "jfdate,startdate,enddate,kdrq,jzlx,istrue,ls,df,zjyxq,zjyxq_zx) "
                              "values(%1,%1,'%2',%1,'%3','1380013%4',%5,%6,'2023-09-01',"
                              "'2024-08-31','2023-09-01','%7',1,120,3400,'2023-09-30','%8')")
                   .arg(id)
                   .arg(code)
                   .arg(QString::fromUtf8(names[i]))
                   .arg(4000 + i)
                   .arg(900 + i % 5 * 150)
                   .arg(days[i])
                   .arg(QString::fromUtf8(types[i % 7]))
                   .arg(paid.toString(Qt::ISODate)));
        // Last month's readings, and this month's for a few rooms already read.
        for (const int month : {202403, 202404}) {
            if (month == 202404 && i % 5 != 1)
                continue;
            q.exec(QStringLiteral("insert into cb(id,fw_id,fw_code,lxr,thismonth,istrue,ls,lsyl,"
                                  "df,ydl) values(%1,%2,'%3','%4',%5,1,%6,%7,%8,%9)")
                       .arg(id * 10 + month % 10)
                       .arg(id)
                       .arg(code)
                       .arg(QString::fromUtf8(names[i]))
                       .arg(month)
                       .arg(130 + i * 3)
                       .arg(6 + i % 4)
                       .arg(3550 + i * 41)
                       .arg(85 + i * 7));
        }
    }
}

} // namespace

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
    Clock::setToday(QDate(2024, 4, 27));
    seedOffice();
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

    // The home page: the flow with its counters, and the meter-reading reminder.
    if (auto* home = qobject_cast<TfrmMain_tp*>(main.homePage())) {
        home->calendar()->setSelectedDate(QDate(2024, 4, 27));
        QApplication::processEvents();
        home->grab().save(QDir(out).filePath(QStringLiteral("home-flow.png")));
        home->pages()->setCurrentIndex(TfrmMain_tp::ReminderPage);
        QApplication::processEvents();
        home->grab().save(QDir(out).filePath(QStringLiteral("home-reminders.png")));
        home->pages()->setCurrentIndex(TfrmMain_tp::ArrearsPage);
        QApplication::processEvents();
        home->grab().save(QDir(out).filePath(QStringLiteral("home-arrears.png")));
    }
    return 0;
}
