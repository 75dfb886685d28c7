// The monthly work on a large office:
//   bench_billing [rooms=2000] [months=12] [printed=1000]
// makes that many let rooms with months of paid bills, reads every room of the next month in
// one batch and saves it in one go, then prints that many bills to one PDF file. Prints the
// times and the pages per second.
#include "billing/BatchReading.h"
#include "billing/BillPrinting.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "reports/DatasetReportData.h"
#include "reports/PrintTemplate.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void fill(TDM& dm, int rooms, int months, const QDate& first) {
    Transaction tx(dm.connection());
    QSqlQuery q(dm.connection().database());
    const QDate last = first.addMonths(months - 1);
    const QString paidUntil =
        QDate(last.year(), last.month(), 9).addMonths(1).toString(Qt::ISODate);
    q.prepare(QStringLiteral(
        "insert into baseinfo(id, flag, code, dxze, expand7, expand5, expand13, expand10, zjyxq, "
        "bm_id, z2, z3, yskye, istrue) values (?, 4, ?, ?, 'A1', '900', '30', 1, ?, ?, 3.5, 1.2, "
        "0, 1)"));
    for (int r = 0; r < rooms; ++r) {
        q.addBindValue(1000 + r);
        q.addBindValue(QStringLiteral("A1#%1").arg(r + 1));
        q.addBindValue(QStringLiteral("%1").arg(r + 1, 5, 10, QLatin1Char('0')));
        q.addBindValue(paidUntil);
        q.addBindValue(r);
        q.exec();
    }
    q.prepare(QStringLiteral("insert into baseinfo(id, flag, code, name, expand4, istrue) values "
                             "(?, 2, ?, ?, '13800000000', 1)"));
    for (int r = 0; r < rooms; ++r) {
        q.addBindValue(100000 + r);
        q.addBindValue(QStringLiteral("K%1").arg(r + 1));
        q.addBindValue(QStringLiteral("租户%1").arg(r + 1));
        q.exec();
    }
    const QString start = first.addMonths(-1).toString(QStringLiteral("yyyy-MM-10"));
    q.prepare(QStringLiteral(
        "insert into client_into(id, fw_id, fw_code, kh_id, zkhname, jzlx, jfdate, fwzj, "
        "startdate, enddate, kdrq, zjyxq, zjyxq_zx, cs_cb_date, ls, df, jznum, istrue) values "
        "(?, ?, ?, ?, '租户', '月交租', 9, 900, ?, '2099-01-01', ?, ?, ?, ?, 0, 0, 1, 1)"));
    for (int r = 0; r < rooms; ++r) {
        q.addBindValue(r + 1);
        q.addBindValue(1000 + r);
        q.addBindValue(QStringLiteral("A1#%1").arg(r + 1));
        q.addBindValue(100000 + r);
        for (int i = 0; i < 3; ++i)
            q.addBindValue(i == 2 ? paidUntil : start);
        q.addBindValue(paidUntil);
        q.addBindValue(start);
        q.exec();
    }
    q.prepare(QStringLiteral(
        "insert into cb(id, fw_id, fw_code, kh_id, lxr, thismonth, cb_year, cb_month, jzlx, "
        "jfdate, jfdate1, fwzj, ls, df, lsyl, ydl, ysje, ssje, cbdatetime, cldate, isover, iscb, "
        "istrue, bm_id) values (?, ?, ?, ?, ?, ?, ?, ?, '月交租', 9, '9', 900, ?, ?, 5, 60, "
        "1000, 1000, ?, ?, 1, 1, 1, ?)"));
    int id = 1;
    for (int m = 0; m < months; ++m) {
        const QDate month = first.addMonths(m);
        for (int r = 0; r < rooms; ++r) {
            q.addBindValue(id++);
            q.addBindValue(1000 + r);
            q.addBindValue(QStringLiteral("A1#%1").arg(r + 1));
            q.addBindValue(100000 + r);
            q.addBindValue(QStringLiteral("租户%1").arg(r + 1));
            q.addBindValue(month.year() * 100 + month.month());
            q.addBindValue(QString::number(month.year()));
            q.addBindValue(month.toString(QStringLiteral("MM")));
            q.addBindValue((m + 1) * 5);
            q.addBindValue((m + 1) * 60);
            q.addBindValue(month.toString(QStringLiteral("yyyy-MM-09")));
            q.addBindValue(month.toString(QStringLiteral("yyyy-MM-12")));
            q.addBindValue(r);
            q.exec();
        }
    }
    tx.commit();
}

double msSince(QElapsedTimer& t) {
    const double ms = t.nsecsElapsed() / 1e6;
    t.restart();
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 12;
    const int printed = argc > 3 ? std::atoi(argv[3]) : 1000;
    QTemporaryDir dir;
    AppPaths::setHome(dir.path());
    AppPaths::prepareHome();
    TDM dm;
    if (!dm.ConnectDatabase(QString()))
        return 1;
    dm.settings().operatorName = QStringLiteral("管理员");
    const QDate first(2025, 1, 1);
    const QDate next = first.addMonths(months);
    Clock::setToday(next.addDays(11));

    QElapsedTimer t;
    t.start();
    fill(dm, rooms, months, first);
    std::printf("%d let rooms with %d months of paid bills made in %.0f ms\n", rooms, months,
                msSince(t));

    BatchReading batch;
    const QString month = next.toString(QStringLiteral("yyyyMM"));
    batch.Load(dm, month);
    const double load = msSince(t);
    for (int row = 0; row < batch.rowCount(); ++row) {
        batch.setReading(row, BatchReading::Meter::ColdWater,
                         batch.previousReading(row, BatchReading::Meter::ColdWater) + 6);
        batch.setReading(row, BatchReading::Meter::Electricity,
                         batch.previousReading(row, BatchReading::Meter::Electricity) + 70);
    }
    const double typing = msSince(t);
    const BatchReading::SaveResult result = batch.Save(dm);
    const double save = msSince(t);
    std::printf("batch reading of %s: %d rooms listed in %.0f ms, all rows computed in %.0f ms\n",
                qPrintable(month), rooms, load, typing);
    std::printf("batch reading saved in one go: %lld bills in %.0f ms (%s)\n",
                static_cast<long long>(result.saved.size()), save,
                result.ok ? "one transaction" : "FAILED");

    QSqlQuery q(dm.connection().database());
    q.exec(QStringLiteral("update cb set isqdtf=1 where id in (select id from cb where "
                          "isover=0 and istrue=1 order by bm_id limit %1)")
               .arg(printed));
    Dataset ds(&dm.connection());
    AllClasses().dataType.OpenSql(BillPrinting::SelectedBillsSql(), ds);
    const double query = msSince(t);
    DatasetReportData data(ds);
    const std::optional<PreparedReport> report =
        prepareTemplate(QStringLiteral("bill.frf"), data, BillPrinting::BillTexts());
    if (!report)
        return 1;
    const double prepare = msSince(t);
    const QString pdf = dir.filePath(QStringLiteral("bills.pdf"));
    if (!BillPrinting::WritePdf(*report, pdf, {}))
        return 1;
    const double write = msSince(t);
    const int pages = report->pageCount();
    std::printf("batch printing of %d bills: query %.0f ms, prepare %.0f ms, PDF %.0f ms "
                "(%d pages, %.1f MB)\n",
                ds.recordCount(), query, prepare, write, pages, QFileInfo(pdf).size() / 1048576.0);
    std::printf("batch printing speed: %.0f pages/s\n",
                pages / ((query + prepare + write) / 1000.0));
    return result.ok ? 0 : 1;
}
