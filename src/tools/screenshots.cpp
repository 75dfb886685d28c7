// Renders the login dialog and the main window off screen into PNG files for the README:
//     quillory-screenshots docs/screenshots
// Run with QT_QPA_PLATFORM=offscreen.
#include "app/LoginCheck.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "billing/BatchReading.h"
#include "billing/BillPrinting.h"
#include "billing/Payment.h"
#include "billing/ui/TfrmBatchReading.h"
#include "billing/ui/TfrmOperation.h"
#include "billing/ui/TfrmSf.h"
#include "billing/ui/TfrmSf_sub.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "reports/DatasetReportData.h"
#include "reports/PrintTemplate.h"
#include "reports/ReportRenderer.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/TclassFileBase.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A small let office with half a year of paid bills, for the billing windows.
void fillOffice(TDM& dm) {
    QSqlQuery q(dm.connection().database());
    const QStringList tenants = {QStringLiteral("张伟"), QStringLiteral("王芳"),
                                 QStringLiteral("李娜"), QStringLiteral("刘洋"),
                                 QStringLiteral("陈静"), QStringLiteral("杨磊"),
                                 QStringLiteral("赵敏"), QStringLiteral("黄强")};
    q.exec(QStringLiteral("update cs set ls3=8, df3=80"));
    for (int r = 0; r < tenants.size(); ++r) {
        const QString code = QStringLiteral("A1#%1").arg(101 + r);
        q.prepare(QStringLiteral(
            "insert into baseinfo(id, flag, code, expand7, expand30, expand5, expand13, "
            "expand1, expand10, zjyxq, bm_id, z2, z3, yskye, istrue) values (?, 4, ?, 'A1', "
            "'一号楼管理处', ?, '30', '32.5', 1, '2026-04-09', ?, 3.5, 1.2, 0, 1)"));
        q.addBindValue(5000 + r);
        q.addBindValue(code);
        q.addBindValue(QString::number(800 + 50 * (r % 4)));
        q.addBindValue(r);
        q.exec();
        q.prepare(QStringLiteral("insert into baseinfo(id, flag, code, name, expand4, istrue) "
                                 "values (?, 2, ?, ?, ?, 1)"));
        q.addBindValue(6000 + r);
        q.addBindValue(QStringLiteral("K%1").arg(r + 1));
        q.addBindValue(tenants.at(r));
        q.addBindValue(QStringLiteral("1380013%1").arg(8000 + r));
        q.exec();
        q.prepare(QStringLiteral(
            "insert into client_into(id, fw_id, fw_code, kh_id, zkhname, jzlx, jfdate, fwzj, "
            "startdate, enddate, kdrq, zjyxq, zjyxq_zx, cs_cb_date, ls, df, jznum, istrue) "
            "values (?, ?, ?, ?, ?, '月交租', 9, ?, '2025-09-10', '2027-09-09', '2025-09-10', "
            "'2025-10-09', '2026-04-09', '2025-09-10', 100, 1000, 1, 1)"));
        q.addBindValue(7000 + r);
        q.addBindValue(5000 + r);
        q.addBindValue(code);
        q.addBindValue(6000 + r);
        q.addBindValue(tenants.at(r));
        q.addBindValue(800 + 50 * (r % 4));
        q.exec();
    }
    // Seven months of readings and payments, October to March.
    for (int m = 0; m < 6; ++m) {
        const QDate month = QDate(2025, 10, 1).addMonths(m);
        Clock::setToday(QDate(month.year(), month.month(), 12));
        BatchReading batch;
        batch.Load(dm, month.toString(QStringLiteral("yyyyMM")));
        for (int row = 0; row < batch.rowCount(); ++row) {
            const int seed = (row * 7 + m * 3) % 5;
            batch.setReading(row, BatchReading::Meter::ColdWater,
                             batch.previousReading(row, BatchReading::Meter::ColdWater) + 4 + seed);
            batch.setReading(row, BatchReading::Meter::Electricity,
                             batch.previousReading(row, BatchReading::Meter::Electricity) + 90 +
                                 seed * 14 + (m % 3) * 20);
        }
        batch.Save(dm);
        Dataset bills(&dm.connection());
        Payment payment(dm, bills);
        payment.Query();
        while (!bills.isEmpty()) {
            bills.first();
            payment.StartPayment();
            if (!payment.Pay(bills.fieldByName(QStringLiteral("ysje")).asFloat()))
                break;
        }
    }
    // April is read but not paid yet.
    Clock::setToday(QDate(2026, 4, 12));
    BatchReading april;
    april.Load(dm, QStringLiteral("202604"));
    for (int row = 0; row < april.rowCount(); ++row) {
        april.setReading(row, BatchReading::Meter::ColdWater,
                         april.previousReading(row, BatchReading::Meter::ColdWater) + 6);
        april.setReading(row, BatchReading::Meter::Electricity,
                         april.previousReading(row, BatchReading::Meter::Electricity) + 120);
    }
    april.Save(dm);
}

void shootBilling(TDM& dm, QWidget* main, const QDir& out) {
    dm.settings().operatorName = QStringLiteral("system");
    fillOffice(dm);

    {
        TfrmOperation reading(main);
        reading.resize(1360, 760);
        reading.show();
        reading.grid()->setCurrentIndex(reading.grid()->model()->index(2, 1));
        QApplication::processEvents();
        reading.grab().save(out.filePath(QStringLiteral("reading.png")));
    }
    {
        Clock::setToday(QDate(2026, 5, 12));
        TfrmBatchReading batch(main);
        batch.show();
        batch.monthBox()->setValue(5);
        batch.load();
        BatchReadingModel* model = batch.model();
        const char* typed[][2] = {
            {"131", "1700"}, {"140", "1810"}, {"128", "2050"}, {"120", "1650"}, {"90", ""}};
        for (int row = 0; row < 5 && row < model->rowCount(); ++row) {
            const double cold =
                model->index(row, BatchReadingModel::ColdPrevious).data().toDouble();
            const double power =
                model->index(row, BatchReadingModel::PowerPrevious).data().toDouble();
            const QString c = QString::fromLatin1(typed[row][0]);
            const QString p = QString::fromLatin1(typed[row][1]);
            model->setData(model->index(row, BatchReadingModel::Cold),
                           row == 4 ? QString::number(cold - 5)
                                    : QString::number(cold + c.toInt() % 10 + 4));
            if (!p.isEmpty())
                model->setData(model->index(row, BatchReadingModel::Power),
                               QString::number(power + (row == 2 ? 420 : 110 + row * 10)));
        }
        batch.grid()->setCurrentIndex(model->index(5, BatchReadingModel::Cold));
        QApplication::processEvents();
        batch.grab().save(out.filePath(QStringLiteral("batch-reading.png")));
    }
    {
        Clock::setToday(QDate(2026, 4, 15));
        TfrmSf window(main);
        window.show();
        window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
        window.payment().StartPayment();
        TfrmSf_sub dialog(dm, window.payment(), &window);
        dialog.receivedEdit()->setText(QStringLiteral("1000"));
        dialog.show();
        dialog.adjustSize();
        QApplication::processEvents();
        dialog.grab().save(out.filePath(QStringLiteral("payment.png")));
        window.payment().CancelPayment();
    }
    {
        dm.settings().field0 = QStringLiteral("管理费");
        dm.settings().field01 = QStringLiteral("卫生费");
        dm.settings().field1 = QStringLiteral("网络费");
        dm.settings().field2 = QStringLiteral("停车费");
        dm.settings().ls = QStringLiteral("冷水");
        dm.settings().db = QStringLiteral("电表");
        BillPrinting::SetNotice(QStringLiteral("五月一日起请通过银行转账交纳房租。"));
        Dataset bills(&dm.connection());
        AllClasses().dataType.OpenSql(
            QStringLiteral("select id from cb where isover=false order by bm_id"), bills);
        Dataset ds(&dm.connection());
        AllClasses().dataType.OpenSql(
            BillPrinting::OneBillSql(bills.fieldByName(QStringLiteral("id")).asLargeInt()), ds);
        DatasetReportData data(ds);
        if (const auto report =
                prepareTemplate(QStringLiteral("bill.frf"), data, BillPrinting::BillTexts()))
            ReportRenderer::renderPage(*report, 0, 110)
                .save(out.filePath(QStringLiteral("printed-bill.png")));
        BillPrinting::SetNotice({});
    }
    Clock::reset();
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

    shootBilling(dm, &main, QDir(out));
    return 0;
}
