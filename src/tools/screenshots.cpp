// Renders the login dialog, the main window and the room and client windows (on a small
// office made here) off screen into PNG files for the README:
//     quillory-screenshots docs/screenshots
// Run with QT_QPA_PLATFORM=offscreen.
#include "app/LoginCheck.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "data/Transaction.h"
#include "masterdata/ui/TfrmClient.h"
#include "masterdata/ui/TfrmClient1.h"
#include "masterdata/ui/TfrmFw.h"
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
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Two buildings of rooms: let and paid ahead, let and overdue, vacant after a check-out; their
// tenants, leases and a few months of bills.
void fillOffice(TDM& dm) {
    Clock::setToday(QDate(2026, 4, 20));
    Transaction tx(dm.connection());
    QSqlQuery q(dm.connection().database());
    q.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand4, expand18, tp1, istrue) "
                          "values (30, 16, '二号楼', 'B2', '房屋出租', '住宅', 1)"));
    const char* names[] = {"王建国", "李秀英", "张伟", "刘洋", "陈静", "杨帆",
                           "赵磊",   "黄敏",   "周杰", "吴芳", "徐强", "孙丽"};
    int lease = 1, bill = 1;
    for (int i = 0; i < 16; ++i) {
        const QString building = i < 10 ? QStringLiteral("A1") : QStringLiteral("B2");
        const QString number = QString::number(i < 10 ? 101 + i : 201 + i - 10);
        const QString code = building + QLatin1Char('#') + number;
        const int id = 100 + i;
        const bool let = i % 4 != 3;
        const bool late = i % 4 == 1;
        const QDate paid = late ? QDate(2026, 4, 8) : QDate(2026, 5, 9);
        q.prepare(QStringLiteral(
            "insert into baseinfo(id, flag, code, expand23, expand7, expand8, fwlx, expand1, "
            "expand4, expand5, ckzj, expand13, expand14, field1, field2, z2, z3, expand10, zjyxq, "
            "yskye, bm_id, expand30, expand6, zdb, expand20, istrue) values (?, 4, ?, ?, ?, ?, ?, "
            "?, '1000', ?, ?, '20', '30', 0, 0, 4.5, 1.2, ?, ?, 0, ?, '管理处', '总水表', "
            "'总电表', "
            "?, 1)"));
        for (const QVariant& v :
             {QVariant(id), QVariant(code), QVariant(number), QVariant(building),
              QVariant(i % 3 == 0 ? 3 : 2),
              QVariant(i % 3 == 0 ? QStringLiteral("一室一厅") : QStringLiteral("单间")),
              QVariant(QString::number(i % 3 == 0 ? 45 : 25)),
              QVariant(QString::number(i % 3 == 0 ? 1500 : 900)), QVariant(i % 3 == 0 ? 1500 : 900),
              QVariant(let ? 1 : 0), let ? QVariant(paid.toString(Qt::ISODate)) : QVariant(),
              QVariant(id),
              QVariant(i % 3 == 0 ? QStringLiteral("空调、热水器、衣柜")
                                  : QStringLiteral("热水器、床"))})
            q.addBindValue(v);
        q.exec();
        if (!let)
            continue;
        const int client = 300 + i;
        const QString name = QString::fromUtf8(names[i % 12]);
        q.prepare(QStringLiteral("insert into baseinfo(id, flag, code, name, expand1, expand2, "
                                 "expand4, expand5, expand9, expand15, expand7, expand8, zdb, "
                                 "istrue) values (?, 2, ?, ?, ?, ?, ?, '北京市东城区', ?, "
                                 "'2025-09-01', '安居公司', ?, ?, 1)"));
        for (const QVariant& v :
             {QVariant(client), QVariant(QString::number(client)), QVariant(name),
              QVariant(i % 2 ? QStringLiteral("女") : QStringLiteral("男")),
              QVariant(QStringLiteral("1101011990%1%2")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(QStringLiteral("150%1X").arg(i % 10))),
              QVariant(QStringLiteral("1380000%1").arg(1000 + i)),
              QVariant(QStringLiteral("1990-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0'))),
              QVariant(id), QVariant(code)})
            q.addBindValue(v);
        q.exec();
        q.prepare(QStringLiteral(
            "insert into client_into(id, fw_id, fw_code, glc, kh_id, zkhname, lxdh, jzlx, jfdate, "
            "fwzj, sbyj, yjfy, ysje, hj, rzds, rzqt, startdate, enddate, kdrq, zjyxq, zjyxq_zx, "
            "ls, df, istrue) values (?, ?, ?, ?, ?, ?, '13800001234', ?, 9, ?, 1000, ?, ?, ?, 20, "
            "30, '2025-10-09', '2026-10-08', '2025-10-09', '2025-11-08', ?, 120, 3400, 1)"));
        const double rent = i % 3 == 0 ? 1500 : 900;
        for (const QVariant& v :
             {QVariant(lease++), QVariant(id), QVariant(code), QVariant(building), QVariant(client),
              QVariant(name),
              QVariant(i % 5 == 0 ? QStringLiteral("季度交租") : QStringLiteral("月交租")),
              QVariant(rent), QVariant(rent), QVariant(rent + 1050), QVariant(rent + 1050),
              QVariant(paid.toString(Qt::ISODate))})
            q.addBindValue(v);
        q.exec();
        for (int m = 0; m < 5; ++m) {
            const QDate from = QDate(2025, 11, 9).addMonths(m);
            q.prepare(QStringLiteral(
                "insert into cb(id, fw_id, fw_code, lxr, istrue, isover, cb_update, zjyxq, ysje, "
                "upls, ls, lsyl, upydl, df, ydl, fwzj, lsfy, ydfy, dsf, swf, znj, cldate) values "
                "(?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, 5, ?, ?, 80, ?, 22.5, 96, 20, 30, 0, ?)"));
            for (const QVariant& v :
                 {QVariant(bill++), QVariant(id), QVariant(code), QVariant(name),
                  QVariant(from.toString(Qt::ISODate)),
                  QVariant(from.addMonths(1).addDays(-1).toString(Qt::ISODate)),
                  QVariant(rent + 168.5), QVariant(120 + 5 * m), QVariant(125 + 5 * m),
                  QVariant(3400 + 80 * m), QVariant(3480 + 80 * m), QVariant(rent),
                  QVariant(from.addDays(2).toString(Qt::ISODate))})
                q.addBindValue(v);
            q.exec();
        }
    }
    tx.commit();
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

    fillOffice(dm);
    auto shoot = [&out](QWidget& w, const char* name) {
        w.show();
        QApplication::processEvents();
        w.grab().save(QDir(out).filePath(QLatin1String(name)));
    };
    auto dispatch = [&dm](int kind, const char* caption) {
        dm.settings().formKind = kind;
        dm.settings().formCaption = QString::fromUtf8(caption);
    };
    {
        dispatch(14, "房屋信息");
        TfrmFw rooms(&main);
        rooms.grid()->setCurrentIndex(rooms.gridModel()->index(1, 1));
        shoot(rooms, "rooms-list.png");
        rooms.pages()->setCurrentIndex(1);
        rooms.buildingTree()->setCurrentItem(rooms.buildingTree()->topLevelItem(0));
        if (!rooms.roomButtons().isEmpty())
            rooms.roomButtons().at(1)->click();
        shoot(rooms, "rooms-building.png");
    }
    {
        dispatch(13, "客户资料");
        TfrmClient clients(&main);
        shoot(clients, "clients.png");
    }
    {
        dispatch(1, "信息综合查询");
        TfrmClient1 combined(&main);
        shoot(combined, "clients-combined.png");
    }
    return 0;
}
