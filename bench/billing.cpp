// The monthly work on a large generated office:
//   bench_billing [rooms=2500] [months=12] [printed=1000]
// generates an office of that many rooms with months of bills, reads every let room of the
// next month in one batch and saves it in one go, then prints that many open bills to one PDF
// file. Prints the times and the pages per second.
#include "OfficeGenerator.h"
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

// Returns the milliseconds since the timer last started and restarts it, so consecutive calls time
// consecutive steps with one timer.
double msSince(QElapsedTimer& t) {
    const double ms = t.nsecsElapsed() / 1e6;
    t.restart();
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 2500;
    const int months = argc > 2 ? std::atoi(argv[2]) : 12;
    const int printed = argc > 3 ? std::atoi(argv[3]) : 1000;
    QTemporaryDir dir;
    // The database and the PDF are both placed under the temporary folder, which is removed when
    // dir goes out of scope at the end of main.
    AppPaths::setHome(dir.path());
    AppPaths::prepareHome();
    // The program's first start makes the database; the office is added to it.
    TDM dm;
    if (!dm.ConnectDatabase(QString()))
        return 1;
    const QDate today(2026, 6, 15);
    OfficeGenerator::Params p;
    p.rooms = rooms;
    p.months = months;
    p.today = today;
    OfficeGenerator::Summary made;
    QString error;
    // The generator writes into the same database file that dm has just connected to, so the batch
    // below sees the generated rooms and bills.
    if (!OfficeGenerator::generate(AppPaths::path(AppFile::Database), p, &made, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("office: %lld rooms (%lld let), %lld bills, made in %.1f s\n",
                static_cast<long long>(made.rooms), static_cast<long long>(made.occupiedRooms),
                static_cast<long long>(made.bills), made.seconds);
    dm.settings().operatorName = QStringLiteral("管理员");
    // The clock moves to day 12 of the month after today, and that month in yyyyMM form is the
    // batch month. A run whose today is in month M therefore reads and bills month M+1.
    const QDate next = today.addMonths(1);
    Clock::setToday(QDate(next.year(), next.month(), 12));
    QElapsedTimer t;
    t.start();

    BatchReading batch;
    const QString month = next.toString(QStringLiteral("yyyyMM"));
    batch.Load(dm, month);
    const double load = msSince(t);
    const int listed = batch.rowCount();
    // Each row gets its previous cold water reading plus 6 and its previous electricity reading
    // plus 70, so every listed room has a usage to compute.
    for (int row = 0; row < batch.rowCount(); ++row) {
        batch.setReading(row, BatchReading::Meter::ColdWater,
                         batch.previousReading(row, BatchReading::Meter::ColdWater) + 6);
        batch.setReading(row, BatchReading::Meter::Electricity,
                         batch.previousReading(row, BatchReading::Meter::Electricity) + 70);
    }
    const double typing = msSince(t);
    // Save writes every row in one go. result.ok tells whether it went through, and it also
    // decides the exit code at the end.
    const BatchReading::SaveResult result = batch.Save(dm);
    const double save = msSince(t);
    std::printf("batch reading of %s: %d rooms listed in %.0f ms, all rows computed in %.0f ms\n",
                qPrintable(month), listed, load, typing);
    std::printf("batch reading saved in one go: %lld bills in %.0f ms (%s)\n",
                static_cast<long long>(result.saved.size()), save,
                result.ok ? "one transaction" : "FAILED");
    // refused holds row indexes into batch.rows(), and only the reason of the first refused row is
    // shown.
    if (!result.refused.isEmpty())
        std::printf("  %lld rows refused, first: %s\n",
                    static_cast<long long>(result.refused.size()),
                    qPrintable(batch.rows().at(result.refused.first()).refusal));

    QSqlQuery q(dm.connection().database());
    // Flags at most printed open, valid bills with isqdtf=1, lowest bm_id first. The next
    // statement then opens the bills that the printing selection returns. Both this update and
    // that open count toward the query time.
    q.exec(QStringLiteral("update cb set isqdtf=1 where id in (select id from cb where "
                          "isover=0 and istrue=1 order by bm_id limit %1)")
               .arg(printed));
    Dataset ds(&dm.connection());
    AllClasses().dataType.OpenSql(BillPrinting::SelectedBillsSql(), ds);
    const double query = msSince(t);
    DatasetReportData data(ds);
    // An empty result means the template could not be prepared, and the run stops with exit code
    // 1.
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
    // Pages per second over query, preparation and PDF writing together. For example, 1000 pages
    // in 4000 ms give 250 pages/s.
    std::printf("batch printing speed: %.0f pages/s\n",
                pages / ((query + prepare + write) / 1000.0));
    return result.ok ? 0 : 1;
}
