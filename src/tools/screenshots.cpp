// Renders the login dialog, the main window (plain and with a menu open), the help window and
// the room and client windows (on a small office made here) off screen into PNG files for the
// README:
//     quillory-screenshots docs/screenshots
// Run with QT_QPA_PLATFORM=offscreen.
#include "OfficeGenerator.h"
#include "app/LoginCheck.h"
#include "app/ui/ScrollingNotice.h"
#include "app/ui/TLoadForm.h"
#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmMain_tp.h"
#include "app/ui/TfrmSmallForm.h"
#include "app/ui/WindowRegistry.h"
#include "billing/BatchReading.h"
#include "billing/BillPrinting.h"
#include "billing/ChargeCorrection.h"
#include "billing/ForcedChange.h"
#include "billing/Payment.h"
#include "billing/ui/TfrmBatchReading.h"
#include "billing/ui/TfrmOperation.h"
#include "billing/ui/TfrmSf.h"
#include "billing/ui/TfrmSf1.h"
#include "billing/ui/TfrmSf_sub.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "data/ui/AmountEdit.h"
#include "leasing/ui/TfrmRz.h"
#include "leasing/ui/TfrmRz1.h"
#include "masterdata/Picked.h"
#include "masterdata/ui/TfrmBaseinfo.h"
#include "masterdata/ui/TfrmClient.h"
#include "masterdata/ui/TfrmClient1.h"
#include "masterdata/ui/TfrmFw.h"
#include "reports/DatasetReportData.h"
#include "reports/PrintTemplate.h"
#include "reports/ReportRenderer.h"
#include "reports/ui/TfrmAuditLog.h"
#include "reports/ui/TfrmCwfx.h"
#include "reports/ui/TfrmQry_cb.h"
#include "reports/ui/TfrmStat_mx.h"
#include "reports/ui/TfrmStat_mx3_1.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/IdNumber.h"
#include "services/TclassFileBase.h"
#include "services/ui/WindowSizes.h"
#include <QDateEdit>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>

namespace {

// A small let office with half a year of paid bills, for the billing windows. The office of
// the windows shot before is cleared first, so these pictures show only this one.
void fillBillingOffice(TDM& dm) {
    // One query object serves every statement below. Each prepare replaces the previous statement,
    // so the binds for a statement must follow its own prepare and come before its exec.
    QSqlQuery q(dm.connection().database());
    for (const char* clear : {"delete from cb", "delete from client_into", "delete from tf",
                              "delete from baseinfo where flag in (2, 4)"})
        q.exec(QString::fromLatin1(clear));
    // Each tenant r gets room A1#101+r with id 5000+r, a tenant row with id 6000+r and a lease
    // with id 7000+r, so the rows of one tenancy point at each other through the same r.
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
        // The rent cycles over four values: r = 0 gives 800, r = 3 gives 950 and r = 4 gives 800
        // again. The lease below binds the same figure as a number.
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
        // m = 0 gives October 2025 and m = 5 gives March 2026. The clock is set to the 12th so
        // that Load, Save and Pay run as on that day; the month text passed to Load is, for
        // example, "202510".
        const QDate month = QDate(2025, 10, 1).addMonths(m);
        Clock::setToday(QDate(month.year(), month.month(), 12));
        BatchReading batch;
        batch.Load(dm, month.toString(QStringLiteral("yyyyMM")));
        for (int row = 0; row < batch.rowCount(); ++row) {
            // seed stays within 0..4. For row 1 in month m = 2 it is (7 + 6) % 5 = 3, so cold
            // water rises 4 + 3 = 7 and electricity rises 90 + 42 + 40 = 172.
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
        // Each pass pays the first remaining bill in full, using its ysje. The loop ends when
        // bills is empty or a Pay returns false.
        while (!bills.isEmpty()) {
            bills.first();
            payment.StartPayment();
            if (!payment.Pay(bills.fieldByName(QStringLiteral("ysje")).asFloat()))
                break;
        }
    }
    // April is read but not paid yet.
    Clock::setToday(QDate(2026, 4, 12));
    // April's readings are saved with flat rises of 6 and 120 and no payment loop, so its bills
    // stay open.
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

// Runs on whatever database dm is connected to at the call. Each block's window is destroyed at
// its closing brace before the next one is built, and the clock is reset at the end.
void shootBilling(TDM& dm, QWidget* main, const QDir& out) {
    dm.settings().operatorName = QStringLiteral("system");
    fillBillingOffice(dm);

    {
        TfrmOperation reading(main);
        reading.resize(1360, 760);
        reading.show();
        // Selects row 2, column 1 before the grab so the picture shows a current row.
        reading.grid()->setCurrentIndex(reading.grid()->model()->index(2, 1));
        QApplication::processEvents();
        reading.grab().save(out.filePath(QStringLiteral("reading.png")));
    }
    {
        // Opens on 2026-05-12 with month 5, the month after April, which is the last month
        // fillBillingOffice read.
        Clock::setToday(QDate(2026, 5, 12));
        TfrmBatchReading batch(main);
        batch.show();
        batch.monthBox()->setValue(5);
        batch.load();
        BatchReadingModel* model = batch.model();
        // For cold water only the first figure of each pair is used: its last digit plus 4 is
        // added to the previous reading, so "131" gives +5 and "128" gives +12. The second figure
        // only decides whether electricity is set. Rows 0, 1 and 3 get previous + 110 + 10·row,
        // row 2 gets +420, and row 4 gets none.
        const char* typed[][2] = {
            {"131", "1700"}, {"140", "1810"}, {"128", "2050"}, {"120", "1650"}, {"90", ""}};
        for (int row = 0; row < 5 && row < model->rowCount(); ++row) {
            const double cold =
                model->index(row, BatchReadingModel::ColdPrevious).data().toDouble();
            const double power =
                model->index(row, BatchReadingModel::PowerPrevious).data().toDouble();
            const QString c = QString::fromLatin1(typed[row][0]);
            const QString p = QString::fromLatin1(typed[row][1]);
            // Row 4's cold reading is set 5 below its previous one.
            model->setData(model->index(row, BatchReadingModel::Cold),
                           row == 4 ? QString::number(cold - 5)
                                    : QString::number(cold + c.toInt() % 10 + 4));
            if (!p.isEmpty())
                model->setData(model->index(row, BatchReadingModel::Power),
                               QString::number(power + (row == 2 ? 420 : 110 + row * 10)));
        }
        // Puts the cursor on row 5, just below the five rows edited above.
        batch.grid()->setCurrentIndex(model->index(5, BatchReadingModel::Cold));
        QApplication::processEvents();
        batch.grab().save(out.filePath(QStringLiteral("batch-reading.png")));
    }
    {
        Clock::setToday(QDate(2026, 4, 15));
        TfrmSf window(main);
        window.show();
        window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
        // A payment is started on the first row so the dialog has a bill to show. CancelPayment
        // after the grab leaves that bill unpaid.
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
        // The fee and meter labels are set in the settings before the bill report is prepared and
        // rendered.
        dm.settings().field0 = QStringLiteral("管理费");
        dm.settings().field01 = QStringLiteral("卫生费");
        dm.settings().field1 = QStringLiteral("网络费");
        dm.settings().field2 = QStringLiteral("停车费");
        dm.settings().ls = QStringLiteral("冷水");
        dm.settings().db = QStringLiteral("电表");
        BillPrinting::SetNotice(QStringLiteral("五月一日起请通过银行转账交纳房租。"));
        Dataset bills(&dm.connection());
        // Takes the ids of open bills (isover false) in bm_id order and prints the first. After
        // fillBillingOffice, the open bills are the April ones.
        AllClasses().dataType.OpenSql(
            QStringLiteral("select id from cb where isover=false order by bm_id"), bills);
        Dataset ds(&dm.connection());
        AllClasses().dataType.OpenSql(
            BillPrinting::OneBillSql(bills.fieldByName(QStringLiteral("id")).asLargeInt()), ds);
        DatasetReportData data(ds);
        // When prepareTemplate yields nothing, no printed-bill.png is written and the notice is
        // still cleared.
        if (const auto report =
                prepareTemplate(QStringLiteral("bill.frf"), data, BillPrinting::BillTexts()))
            ReportRenderer::renderPage(*report, 0, 110)
                .save(out.filePath(QStringLiteral("printed-bill.png")));
        // Clears the notice again so later output does not carry it.
        BillPrinting::SetNotice({});
    }
    Clock::reset();
}

// Picks a payment type at index (i + 2) % count. With five types, i = 0, 1 and 2 pick indices 2, 3
// and 4.
QString PaymentTypesFor(int i) {
    const QStringList types = ForcedChange::PaymentTypes();
    return types.value((i + 2) % types.size());
}

// A morning of corrections by two operators on the generated office, then the audit window.
void shootAuditLog(TDM& dm, const QDir& out) {
    Dataset rooms(&dm.connection());
    AllClasses().dataType.OpenSql(ForcedChange::OccupiedRoomsSql(), rooms);
    // When main calls this, today is the generated office's 2026-06-15. The changes below are
    // dated that day, and the log further down starts at 2026-06-14.
    const QDate day = Clock::today();
    // At most three rooms are changed: rows 0, 7 and 14 of the occupied list. Their clock times
    // are 09:12, 10:21 and 11:30; the middle one is saved by the second operator. The new dates
    // fall one, two and three months after today.
    for (int i = 0; i < 3 && i < rooms.recordCount(); ++i) {
        rooms.setRow(i * 7);
        dm.settings().operatorName = i == 1 ? QStringLiteral("王会计") : QStringLiteral("system");
        Clock::setNow(QDateTime(day, QTime(9 + i, 12 + i * 9)));
        ForcedChange::Save(dm.connection(), rooms.value(QStringLiteral("id")).toLongLong(),
                           day.addMonths(1 + i), PaymentTypesFor(i));
    }
    {
        Dataset bills(&dm.connection());
        ChargeCorrection correction(dm, bills);
        // Queries this month's bills ("202606"). The first bill is opened for correction and its
        // ls is raised by 3. ReadingsEdited is called after that change and before Save.
        correction.Query({}, {}, day.toString(QStringLiteral("yyyyMM")));
        dm.settings().operatorName = QStringLiteral("王会计");
        Clock::setNow(QDateTime(day, QTime(14, 40)));
        if (!bills.isEmpty() && correction.Edit()) {
            bills.setValue(QStringLiteral("ls"), bills.value(QStringLiteral("ls")).toDouble() + 3);
            correction.ReadingsEdited();
            correction.Save();
        }
    }
    {
        // Shot after the correction above is saved, so the window opens on the changed data.
        TfrmSf1 window;
        window.resize(1300, 720);
        window.show();
        QApplication::processEvents();
        window.grab().save(out.filePath(QStringLiteral("charge-correction.png")));
    }
    // Starts the log a day before today so that all of this morning's entries are listed.
    TfrmAuditLog log;
    log.fromEdit()->setDate(day.addDays(-1));
    log.query();
    log.resize(1250, 420);
    log.show();
    QApplication::processEvents();
    log.grab().save(out.filePath(QStringLiteral("audit-log.png")));
    Clock::reset();
}

// Two buildings of rooms: let and paid ahead, let and overdue, vacant after a check-out; their
// tenants, leases and a few months of bills.
void fillOffice(TDM& dm) {
    // Today stays fixed at 2026-04-20 for the whole fill. Room i is let unless i % 4 == 3, so
    // rooms 3, 7, 11 and 15 stay vacant. Rooms with i % 4 == 1 (1, 5, 9 and 13) are paid only to
    // 2026-04-08, before today; the others are paid to 2026-05-09.
    Clock::setToday(QDate(2026, 4, 20));
    // All inserts below run inside this one Transaction and are committed together at the end.
    Transaction tx(dm.connection());
    QSqlQuery q(dm.connection().database());
    q.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand4, expand18, tp1, istrue) "
                          "values (30, 16, '二号楼', 'B2', '房屋出租', '住宅', 1)"));
    const char* names[] = {"王建国", "李秀英", "张伟", "刘洋", "陈静", "杨帆",
                           "赵磊",   "黄敏",   "周杰", "吴芳", "徐强", "孙丽"};
    int lease = 1, bill = 1;
    for (int i = 0; i < 16; ++i) {
        // i below 10 gives A1#101 to A1#110; i = 10 to 15 gives B2#201 to B2#206, in the building
        // inserted just above.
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
        // Values are bound in the order of the question marks. Rooms with i % 3 == 0 (0, 3, 6, …)
        // get the larger set of values (3, 45, 1500) against (2, 25, 900). A vacant room gets 0
        // and a null date.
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
        // Tenant ids are 300+i. Names repeat after twelve, so let rooms 12, 13 and 14 reuse the
        // first three names.
        const int client = 300 + i;
        const QString name = QString::fromUtf8(names[i % 12]);
        q.prepare(QStringLiteral("insert into baseinfo(id, flag, code, name, expand1, expand2, "
                                 "expand4, expand5, expand9, expand15, expand7, expand8, zdb, "
                                 "istrue) values (?, 2, ?, ?, ?, ?, ?, '北京市东城区', ?, "
                                 "'2025-09-01', '安居公司', ?, ?, 1)"));
        for (const QVariant& v :
             {QVariant(client), QVariant(QString::number(client)), QVariant(name),
              QVariant(i % 2 ? QStringLiteral("女") : QStringLiteral("男")), QVariant([i] {
                  // Builds seventeen characters: "1101011990", the month 1 + i % 12 as two digits,
                  // "150", and 10 + i; for i = 0 that is 11010119900115010. IdCheckChar is given
                  // these with a trailing '0', and its result is appended as the eighteenth
                  // character.
                  const QString first17 =
                      QStringLiteral("1101011990") +
                      QStringLiteral("%1").arg(1 + i % 12, 2, 10, QLatin1Char('0')) +
                      QStringLiteral("150") + QString::number(10 + i);
                  return first17 + IdCheckChar(first17 + QLatin1Char('0'));
              }()),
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
        // ysje and hj are bound as rent + 1050, which equals the row's literal 1000 + 20 + 30; a
        // 900 rent gives 1950. Rooms with i % 5 == 0 that are let (0, 5 and 10) pay quarterly.
        const double rent = i % 3 == 0 ? 1500 : 900;
        for (const QVariant& v :
             {QVariant(lease++), QVariant(id), QVariant(code), QVariant(building), QVariant(client),
              QVariant(name),
              QVariant(i % 5 == 0 ? QStringLiteral("季度交租") : QStringLiteral("月交租")),
              QVariant(rent), QVariant(rent), QVariant(rent + 1050), QVariant(rent + 1050),
              QVariant(paid.toString(Qt::ISODate))})
            q.addBindValue(v);
        q.exec();
        // Writes five closed bills per let room, starting 2025-11-09 to 2026-03-09. Each zjyxq is
        // the day before the next start, e.g. 2025-12-08. ysje is rent + 168.5, the sum of the
        // fixed 22.5, 96, 20 and 30 in the row. Cold readings run 120→125 in m = 0 up to 140→145
        // in m = 4; electricity runs 3400→3480 up to 3720→3800. Bill ids count up from 1 across
        // all rooms, so the twelve let rooms get ids 1 to 60.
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

// The home page is shot in a data folder of its own, looked at on a fixed day.
// A few let rooms on 2024-04-27 so that the home page has something to show: some due for a
// reading, some behind with the rent, some read already, and empty ones.
void seedOffice() {
    // Opens its own connection to the database of whichever data folder is current; main switches
    // to the home-page folder first. If the open fails, nothing is written.
    Connection c;
    if (!c.open(AppPaths::path(AppFile::Database)))
        return;
    QSqlQuery q(c.database());
    const char* names[] = {"王伟", "李娜", "张敏", "刘洋", "陈静", "杨磊", "黄艳",
                           "赵军", "吴涛", "周超", "徐丽", "孙强", "马欣", "朱杰"};
    const char* types[] = {"月交租",   "月交租", "季度交租", "月交租",
                           "半年交租", "月交租", "月交租"};
    // names, paidOffset and days have 14 entries, one per let room. Rooms 14 to 17 are vacant: the
    // ternary and the continue below keep them from reading these arrays. An offset of −38 for i =
    // 3 gives a paid-to date of 2024-03-20.
    const int paidOffset[] = {0, 2, 3, -38, 5, 34, -9, 1, 4, 63, -71, 12, 2, 29};
    const int days[] = {27, 29, 0, 20, 2, 30, 18, 28, 1, 30, 16, 9, 29, 27};
    const QDate today(2024, 4, 27);
    for (int i = 0; i < 18; ++i) {
        const int id = 1000 + i;
        // Six rooms per floor: i = 0 to 5 gives 101 to 106, i = 6 gives 101 + 6 + 94 = 201, and i
        // = 12 gives 301.
        const QString code = QStringLiteral("A1#%1").arg(101 + i + (i / 6) * 94);
        const bool let = i < 14;
        const QDate paid = let ? today.addDays(paidOffset[i]) : QDate();
        // Numbers are placed unquoted. %1 appears twice, so the room id is also its bm_id. The
        // date column gets either a quoted date or the word null.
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
        // %1 appears three times, so the room id doubles as lease id and tenant id. The payment
        // type cycles through the seven entries of types.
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
            // Only rooms 1, 6 and 11 (i % 5 == 1, and let) also get an April row.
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
    // The output folder is the first argument, or the current folder; mkpath creates it if needed.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // The temporary data folder lives until main returns. Every AppPaths::path call below resolves
    // inside it until setHome is called again.
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    QString error;
    if (!AppPaths::prepareHome(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString ini = AppPaths::path(AppFile::LoginIni);
    TclassFileBase files;
    // The ini files are written before TDM and the main window are created.
    files.WriteIniString(ini, QStringLiteral("login1"), QStringLiteral("sys_gg"),
                         QStringLiteral("本月 25 日起统一抄表，请各位租户提前留好门钥匙。"));

    const QString fieldsIni = AppPaths::path(AppFile::FieldsIni);
    for (const auto& [key, name] :
         {std::pair{"field0", "卫生费"}, std::pair{"field01", "管理费"},
          std::pair{"field1", "网络费"}, std::pair{"field2", "停车费"}, std::pair{"rs", "热水"},
          std::pair{"ls", "冷水"}, std::pair{"db", "电"}, std::pair{"mq", "燃气"}})
        files.WriteIniString(fieldsIni, QStringLiteral("Ffield"), QLatin1String(key),
                             QString::fromUtf8(name));

    TDM dm;
    WindowRegistry::registerProgramWindows();
    TfrmMain main;
    // The login dialog is built and shown by hand below instead.
    main.setLoginOnShow(false);
    main.resize(1280, 760);
    main.show();
    // Keep the pointer off the tool bar so no button is drawn hovered.
    QCursor::setPos(main.mapToGlobal(QPoint(640, 400)));

    TLoadForm login(&main);
    login.show();
    login.adjustSize();
    // The password is typed only for the picture and is cleared before OK is clicked.
    login.passwordEdit()->setText(QStringLiteral("secret"));
    QApplication::processEvents();
    login.grab().save(QDir(out).filePath(QStringLiteral("login.png")));

    login.passwordEdit()->clear();
    login.okButton()->click();
    // afterLogin is called directly once the dialog has been dismissed.
    main.afterLogin();
    for (int i = 0; i < 420; ++i)
        main.notice()->advance();
    QApplication::processEvents();
    main.grab().save(QDir(out).filePath(QStringLiteral("main.png")));

    // The same window with its first menu open; the menu is a window of its own, so it is
    // painted over the main window where it stands.
    QMenu* daily = main.menu(QStringLiteral("日常业务"));
    // The item's place is read before activation, for use by the popup fallback below.
    const QRect item = main.menuBar()->actionGeometry(daily->menuAction());
    main.menuBar()->setActiveAction(daily->menuAction());
    QApplication::processEvents();
    QPixmap withMenu = main.grab();
    // Whether setActiveAction opened the menu depends on the platform. If it did not, the menu is
    // popped up at the bottom-left of its menu-bar item. In both cases the menu's own grab is
    // painted at its global position mapped into the main window.
    if (daily->isVisible()) {
        QPainter p(&withMenu);
        p.drawPixmap(main.mapFromGlobal(daily->pos()), daily->grab());
    } else {
        daily->popup(main.menuBar()->mapToGlobal(item.bottomLeft()));
        QApplication::processEvents();
        QPainter p(&withMenu);
        p.drawPixmap(main.mapFromGlobal(daily->pos()), daily->grab());
    }
    // The menu is hidden so that it does not appear in later shots.
    daily->hide();
    withMenu.save(QDir(out).filePath(QStringLiteral("main-menu.png")));

    // The help window at the size it opens with.
    TfrmHelp help(QStringLiteral("操作步骤"), &main);
    // The size is set before show, as restore expects.
    WindowSizes::restore(&help);
    help.show();
    QApplication::processEvents();
    help.grab().save(QDir(out).filePath(QStringLiteral("help.png")));

    fillOffice(dm);
    // Shows the window, lets pending events run so it lays out and paints, then saves its grab
    // under name in the output folder.
    auto shoot = [&out](QWidget& w, const char* name) {
        w.show();
        QApplication::processEvents();
        w.grab().save(QDir(out).filePath(QLatin1String(name)));
    };
    // Each call comes before the window it is meant for is created.
    auto dispatch = [&dm](int kind, const char* caption) {
        dm.settings().formKind = kind;
        dm.settings().formCaption = QString::fromUtf8(caption);
    };
    {
        dispatch(14, "房屋信息");
        TfrmFw rooms(&main);
        // A row is selected before the first shot. Then the second page, the first building and
        // its second room button are used for the building view.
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
    {
        // Two operators besides "system", with some rights ticked; passwords show as stars.
        dm.cdsOpr->close();
        QSqlQuery q(dm.connection().database());
        q.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand1, is_field1, is_field2, "
                              "expand21, expand25) values(9001, 9, '收费员', 'x', 1, 1, 1, 1)"));
        q.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand1, expand11, expand17) "
                              "values(9002, 9, '会计', 'x', 1, 1)"));
        // The operator and backup windows are each shot with the kind and caption set just before
        // them.
        dispatch(35, "操作员");
        TfrmBaseinfo operators(&main);
        operators.resize(1180, 560);
        shoot(operators, "operators.png");
        dispatch(42, "数据备份");
        TfrmSmallForm backup(&main);
        backup.setWindowTitle(QStringLiteral("数据备份"));
        shoot(backup, "backup.png");
    }
    {
        dispatch(26, "入住纠正");
        TfrmRz1 corrections(&main);
        corrections.resize(1180, 640);
        shoot(corrections, "checkin-correction.png");
    }
    // The check-in window filled in for a room of the starting building.
    Clock::setToday(QDate(2014, 3, 20));
    Dataset sql(&dm.connection());
    TclassDataType& run = AllClasses().dataType;
    // A statement that fails is printed on standard error, and the run goes on.
    const auto exec = [&](const QString& statement) {
        if (!run.ExecSql(statement, sql))
            std::fprintf(stderr, "%s\n", qPrintable(statement));
    };
    // The room id is used both as id and as bm_id. The tenant's id is taken after the room row is
    // inserted.
    const qint64 roomId = dm.NextId(QStringLiteral("baseinfo"));
    exec(QStringLiteral("insert into baseinfo(id,flag,code,expand7,expand4,expand5,expand13,"
                        "expand14,expand30,bm_id,expand23) values (%1,4,'A1#908','A1','800',"
                        "'1200','30','15','管理处',%1,'908')")
             .arg(roomId));
    const qint64 clientId = dm.NextId(QStringLiteral("baseinfo"));
    exec(QStringLiteral("insert into baseinfo(id,flag,code,name,expand2,expand4,expand1) values "
                        "(%1,2,'%1','李明','110101198506150031','13912345678','男')")
             .arg(clientId));
    // The picked room is set before the check-in window is built.
    Picked::room() = PickedRoom::load(roomId);
    {
        TfrmRz checkIn(&main);
        CheckIn& ci = checkIn.checkIn();
        // Each value is set before the call that follows it: payment type, then PaymentTypeLeft;
        // payment day, then TermsLeft.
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

    // The home page: the flow with its counters, the meter-reading reminder and the arrears.
    QTemporaryDir homeOffice;
    // Switches to a second data folder for the home page. The date below is the same one
    // seedOffice uses.
    AppPaths::setHome(homeOffice.path());
    Clock::setToday(QDate(2024, 4, 27));
    if (AppPaths::prepareHome(&error)) {
        seedOffice();
        // dm is connected to the new database only after seedOffice has written to it. If
        // prepareHome fails, no seeding or reconnect happens and the home page is shot as it
        // stands.
        dm.ConnectDatabase(QString(), &error);
        main.RefreshHomeCounters();
    }
    // If the home page is not a TfrmMain_tp, the three home shots are skipped.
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
    // The billing shots run on the home-page folder's database, which dm is still connected to.
    shootBilling(dm, &main, QDir(out));

    // The twelve-month table and the journal on a generated office.
    QTemporaryDir reportsOffice;
    AppPaths::setHome(reportsOffice.path());
    // The values here are for a generated office of 60 rooms over 24 months, ending on 2026-06-15.
    OfficeGenerator::Params office;
    office.rooms = 60;
    office.months = 24;
    office.today = QDate(2026, 6, 15);
    // Connecting makes the database the generator fills; connecting again shows its office.
    if (!AppPaths::prepareHome(&error) || !dm.ConnectDatabase(QString(), &error) ||
        !OfficeGenerator::generate(AppPaths::path(AppFile::Database), office, nullptr, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The clock is set to the generated office's day before dm reconnects and the report windows
    // are built.
    Clock::setToday(office.today);
    dm.ConnectDatabase(QString(), &error);
    {
        TfrmStat_mx3_1 table;
        table.resize(1500, 760);
        table.show();
        // The table is filled by due date.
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
    {
        TfrmQry_cb readings;
        readings.resize(1300, 700);
        readings.show();
        // Month 5 is set before refresh so the list shows that month.
        readings.startMonth()->setValue(5);
        readings.refresh();
        QApplication::processEvents();
        readings.grab().save(QDir(out).filePath(QStringLiteral("browse-readings.png")));
    }
    {
        // The error scanner after a scan of the same office, with a fault of each kind made.
        QSqlQuery q(dm.connection().database());
        // Each update touches only rows whose id is a multiple of 9, 23, 17 or 211, so each kind
        // of change hits only a few rows.
        for (const char* fault :
             {"update baseinfo set zjyxq=date(zjyxq,'+1 month') where flag=4 and expand10=1 "
              "and id%9=0",
              "update baseinfo set expand7='C9' where flag=4 and expand10=1 and id%23=0",
              "update client_into set jzlx='二月交租' where istrue=1 and id%17=0",
              "update cb set isover=0,ssje=0 where id%211=0"})
            q.exec(QString::fromUtf8(fault));
        TfrmCwfx scanner;
        scanner.resize(1100, 900);
        scanner.show();
        // The scan runs before the grab so its results are drawn.
        scanner.scan();
        QApplication::processEvents();
        scanner.grab().save(QDir(out).filePath(QStringLiteral("error-scanner.png")));
    }
    // Runs last, on the generated office, with today still 2026-06-15.
    shootAuditLog(dm, QDir(out));
    return 0;
}
