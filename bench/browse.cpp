// Times the browse lists as their windows run them: the statement opened (rows counted), the
// first screen of rows and the last row read, and every footer total, on a generated office:
//   bench_browse [--rooms N] [--months M]
// (default 5000 rooms with 60 months of bills).
#include "OfficeGenerator.h"

#include "data/BrowseModel.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "reports/BrowseQueries.h"
#include "services/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// One timed list: its printed name, the kind that picks its column set for the footer totals, and
// the statement its window would open.
struct Case {
    const char* name;
    BrowseQueries::Kind kind;
    QString sql;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    OfficeGenerator::Params p;
    p.rooms = 5000;
    p.months = 60;
    p.today = QDate(2026, 6, 15);
    // Command-line arguments override the defaults set just above.
    OfficeGenerator::readArguments(app.arguments().mid(1), &p);
    QTemporaryDir dir;
    QString error;
    OfficeGenerator::Summary s;
    const QString db = OfficeGenerator::generateHome(dir.path(), p, &s, &error);
    Connection c;
    // An empty path means the generator failed. That and a failed open both print the error and
    // stop the run.
    if (db.isEmpty() || !c.open(db, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Clock::setToday(p.today);
    std::printf("office: %lld rooms, %lld bills, %lld leases, %lld check-outs (%.1f s)\n", s.rooms,
                s.bills, s.leases, s.checkOuts, s.seconds);

    // first lies p.months months before today, so the every-month and every-day ranges span the
    // whole generated history: 60 months back with the defaults.
    const QDate first = p.today.addMonths(-p.months);
    const int thisMonth = BrowseQueries::MonthKey(p.today.year(), p.today.month()).toInt();
    const int firstMonth = BrowseQueries::MonthKey(first.year(), first.month()).toInt();
    const QList<Case> cases = {
        {"readings, this month", BrowseQueries::Kind::Readings,
         BrowseQueries::ReadingsSql(thisMonth, thisMonth, {})},
        {"readings, every month", BrowseQueries::Kind::Readings,
         BrowseQueries::ReadingsSql(firstMonth, thisMonth, {})},
        {"readings, one room, every month", BrowseQueries::Kind::Readings,
         BrowseQueries::ReadingsSql(firstMonth, thisMonth, QStringLiteral("#0101"))},
        {"paid bills, every month", BrowseQueries::Kind::Payments,
         BrowseQueries::PaymentsSql(firstMonth, thisMonth, {})},
        {"check-ins, every day", BrowseQueries::Kind::CheckIns,
         BrowseQueries::CheckInsSql(first, p.today, {})},
        {"check-outs, every day", BrowseQueries::Kind::CheckOuts,
         BrowseQueries::CheckOutsSql(first, p.today)},
    };
    std::printf("%-34s %9s %9s %9s %9s %9s\n", "list", "rows", "open s", "screen s", "last s",
                "totals s");
    for (const Case& k : cases) {
        // Each case gets a fresh model, so rows read by an earlier case cannot make a later one
        // look faster.
        BrowseModel model(&c);
        QElapsedTimer t;
        t.start();
        if (!model.open(k.sql, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const double open = t.nsecsElapsed() / 1e9;
        t.restart();
        // Reads fw_code from at most the first 40 rows, about one screen. qMin keeps lists shorter
        // than 40 in range.
        for (int row = 0; row < qMin(40, model.recordCount()); ++row)
            model.value(row, QStringLiteral("fw_code"));
        const double screen = t.nsecsElapsed() / 1e9;
        t.restart();
        // The last-row read is skipped on an empty list, where it would ask for row -1.
        if (model.recordCount() > 0)
            model.value(model.recordCount() - 1, QStringLiteral("fw_code"));
        const double last = t.nsecsElapsed() / 1e9;
        t.restart();
        QStringList summed;
        // Only visible columns whose footer is a sum are totalled, taken from the current runtime
        // settings as the window takes them.
        for (const BrowseQueries::Column& col :
             BrowseQueries::Columns(k.kind, RuntimeSettings::instance()))
            if (col.visible && col.footer == BrowseQueries::Footer::Sum)
                summed << col.field;
        model.totals(summed);
        const double totals = t.nsecsElapsed() / 1e9;
        // For each list this prints the rows, then the seconds to open it, read a screen, reach
        // the last row and sum the footers.
        std::printf("%-34s %9d %9.3f %9.3f %9.3f %9.3f\n", k.name, model.recordCount(), open,
                    screen, last, totals);
    }
    return 0;
}
