// Times the data error scanner's full scan (both repairs, the four checks and the reading of
// the four result grids) on a generated office with faults of every kind spread over it:
//   bench_scan [--rooms N] [--months M] [--runs R]
// (default 5000 rooms with 60 months of bills; the first scan, which has everything to repair,
// and the best of R scans after it, each on the faults planted again).
#include "OfficeGenerator.h"

#include "data/Connection.h"
#include "data/Dataset.h"
#include "reports/ErrorScan.h"
#include "services/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

void plantFaults(Connection& c) {
    const char* faults[] = {
        "update baseinfo set expand10=1-expand10 where flag=4 and id%97=0",
        "update client_into set jfdate=(jfdate+3)%29 where istrue=1 and id%53=0",
        "update baseinfo set zjyxq=date(zjyxq,'+1 month') where flag=4 and id%61=0",
        "update baseinfo set zjyxq='2000-01-01' where flag=4 and id%89=0",
        "update client_into set jzlx='二月交租' where istrue=1 and id%71=0",
        "update baseinfo set expand7='Z9' where flag=4 and id%79=0",
        "update cb set isover=0 where id%997=0",
    };
    QSqlQuery q(c.database());
    for (const char* f : faults)
        if (!q.exec(QString::fromUtf8(f)))
            std::fprintf(stderr, "%s\n", f);
}

struct Run {
    double wall = 0, cpu = 0;
    ErrorScan::Findings found;
    int shown = 0;
};

Run scanOnce(Connection& c) {
    Run r;
    QElapsedTimer t;
    const double c0 = cpuSeconds();
    t.start();
    r.found = ErrorScan::run(c);
    for (const QString& sql : {ErrorScan::paidUntilSql(), ErrorScan::buildingSql(),
                               ErrorScan::paymentTypeSql(), ErrorScan::staleBillsSql()}) {
        Dataset grid(&c);
        grid.setSql(sql);
        QString error;
        if (!grid.open(&error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        r.shown += grid.recordCount();
    }
    r.wall = t.nsecsElapsed() / 1e9;
    r.cpu = cpuSeconds() - c0;
    return r;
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
    std::printf("office: %lld rooms (%lld occupied), %lld leases, %lld bills "
                "(generated in %.1f s)\n",
                s.rooms, s.occupiedRooms, s.leases, s.bills, s.seconds);
    Clock::setToday(p.today);

    plantFaults(c);
    const Run first = scanOnce(c);
    std::printf("first scan:        %.3f s (processor %.3f s); found %d + %d + %d + %d, "
                "%d grid rows\n",
                first.wall, first.cpu, first.found.paidUntil, first.found.building,
                first.found.paymentType, first.found.staleBills, first.shown);
    Run best;
    best.wall = 1e9;
    for (int i = 0; i < runs; ++i) {
        plantFaults(c);
        const Run r = scanOnce(c);
        if (r.wall < best.wall)
            best = r;
    }
    std::printf("best of %d scans:  %.3f s (processor %.3f s); found %d + %d + %d + %d\n", runs,
                best.wall, best.cpu, best.found.paidUntil, best.found.building,
                best.found.paymentType, best.found.staleBills);
    std::printf("goal: under 1 s\n");
    return 0;
}
