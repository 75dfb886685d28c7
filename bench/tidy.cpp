// Data tidy and data clearing of a large office:
//   bench_tidy [rooms=5000] [months=60]
// generates an office, runs the data tidy (one transaction) and then the clearing, and prints
// the seconds of each.
#include "OfficeGenerator.h"
#include "app/DataClearing.h"
#include "app/DataTidy.h"
#include "data/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

// Generates the office in a temporary folder that is removed when dir goes out of scope, so every
// run starts from freshly generated data; the tidy and then the clearing run on the same
// connection, and the clearing sees the data the tidy left.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument becomes 0 through std::atoi; no range check is made here.
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir dir;
    OfficeGenerator::Params p;
    p.rooms = rooms;
    p.months = months;
    p.today = QDate(2026, 6, 15);
    OfficeGenerator::Summary made;
    QString error;
    const QString db = OfficeGenerator::generateHome(dir.path(), p, &made, &error);
    if (db.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("office: %lld rooms, %lld bills\n", static_cast<long long>(made.rooms),
                static_cast<long long>(made.bills));
    Connection conn;
    if (!conn.open(db, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    int calls = 0;
    // The callback only counts its calls. DataTidy reports at the start and end of each of steps 1
    // to 4, and in step 5 at the start, every 500 clients and the end; with 1200 active clients
    // that is 8 + 1 + 2 + 1 = 12 reports.
    if (!DataTidy::run(conn, &error, [&calls](int, int, int) { ++calls; })) {
        std::fprintf(stderr, "tidy: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("data tidy: %.2f s (%d progress reports)\n", t.nsecsElapsed() / 1e9, calls);
    // The timer is restarted so the clearing's seconds leave out the tidy's.
    t.restart();
    if (!DataClearing::run(conn, &error)) {
        std::fprintf(stderr, "clearing: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("data clearing: %.2f s\n", t.nsecsElapsed() / 1e9);
    return 0;
}
