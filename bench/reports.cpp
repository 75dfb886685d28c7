// Times the twelve-month receivable table (both query commands) and a year of the account
// journal on a generated office:
//   bench_reports [--rooms N] [--months M] [--runs R]
// (default 5000 rooms with 60 months of bills, best of 3 runs).
#include "OfficeGenerator.h"

#include "data/Connection.h"
#include "reports/AccountJournal.h"
#include "reports/ReceivableTable.h"
#include "services/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// Processor time of this process, which a busy machine does not inflate as it does the clock.
double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

double lastCpu = 0;

// Best wall-clock time of `runs` runs; lastCpu gets the processor time of that run.
double best(int runs, const std::function<void()>& work) {
    double b = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double c0 = cpuSeconds();
        t.start();
        work();
        const double wall = t.nsecsElapsed() / 1e9;
        if (wall < b) {
            b = wall;
            lastCpu = cpuSeconds() - c0;
        }
    }
    return b;
}

qint64 count(Connection& c, const char* sql) {
    QSqlQuery q(c.database());
    q.exec(QString::fromUtf8(sql));
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    OfficeGenerator::Params p;
    p.rooms = 5000;
    p.months = 60;
    p.today = QDate(2026, 6, 15);
    int runs = 3;
    OfficeGenerator::readArguments(app.arguments().mid(1), &p, &runs);
    QTemporaryDir dir;
    QString error;
    OfficeGenerator::Summary s;
    const QString db = OfficeGenerator::generateHome(dir.path(), p, &s, &error);
    Connection c;
    if (db.isEmpty() || !c.open(db, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("office: %lld rooms (%lld occupied), %lld leases, %lld bills, %lld check-outs "
                "(generated in %.1f s)\n",
                s.rooms, s.occupiedRooms, s.leases, s.bills, s.checkOuts, s.seconds);

    Clock::setToday(p.today);
    const int y = p.today.year(), m = p.today.month();
    const double due = best(runs, [&] {
        ReceivableTable::fill(c, {y, m, ReceivableTable::Basis::DueDate, {}, p.today});
    });
    std::printf(
        "receivable table, by due date (应收日期查询):      %.3f s (processor %.3f s), %lld rows\n",
        due, lastCpu, count(c, "select count(*) from start_month_yw"));
    const double collected = best(runs, [&] {
        ReceivableTable::fill(c, {y, m, ReceivableTable::Basis::Collected, {}, p.today});
    });
    std::printf("receivable table, by rent collected (收取租金查询): %.3f s (processor %.3f s), "
                "%lld rows\n",
                collected, lastCpu, count(c, "select count(*) from start_month_yw"));
    const double journal =
        best(runs, [&] { AccountJournal::fill(c, p.today.addYears(-1).addDays(1), p.today); });
    std::printf(
        "account journal, one year:                        %.3f s (processor %.3f s), %lld lines\n",
        journal, lastCpu, count(c, "select count(*) from dzday"));
    const double chart = best(runs, [&] { ReceivableTable::monthSums(c, y); });
    std::printf("chart sums of a year:                             %.3f s (processor %.3f s)\n",
                chart, lastCpu);
    std::printf("goal: each under 1 s\n");
    return 0;
}
