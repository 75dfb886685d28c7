// Import of an old office database (fw.mdb, Jet 4):
//   bench_legacyimport [rooms=560] [months=60]
// generates an office of that many rooms with months of bills (about 30,000 bills by
// default), writes it as an old program's fw.mdb, and imports it into a new data folder the
// way "导入旧数据" does: read, new database, checks, put in place, start-up repairs.
// Prints the file's size, the rows, and the seconds of the import (goal: under 3 s).
#include "Jet4Writer.h"
#include "OfficeGenerator.h"

#include "app/LegacyImport.h"
#include "data/Connection.h"
#include "services/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include <sys/resource.h>

namespace {

// Processor seconds of the whole process, every thread counted.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 560;
    const int months = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir dir;
    QString error;

    // The old office, written as its fw.mdb.
    const QString oldHome = dir.filePath(QStringLiteral("old"));
    AppPaths::setHome(oldHome);
    AppPaths::prepareHome();
    const QString source = AppPaths::path(AppFile::Database);
    {
        Connection first;
        if (!first.open(source, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // An office has a handful of operators, each with a password.
        QSqlQuery q(first.database());
        for (int i = 0; i < 4; ++i)
            q.exec(QStringLiteral("insert into baseinfo (id, flag, code, name, expand1) values "
                                  "(%1, 9, 'opr%1', '操作员%1', 'pw%1')")
                       .arg(23 + i));
    }
    OfficeGenerator::Params p;
    p.rooms = rooms;
    p.months = months;
    p.today = QDate(2026, 6, 15);
    p.analyze = false;
    OfficeGenerator::Summary made;
    if (!OfficeGenerator::generate(source, p, &made, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString mdb = dir.filePath(QStringLiteral("fw.mdb"));
    if (!Jet4Writer::writeFromDatabase(source, mdb, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("fw.mdb: %lld rooms, %lld leases, %lld bills, %lld check-outs, %.1f MB\n",
                static_cast<long long>(made.rooms), static_cast<long long>(made.leases),
                static_cast<long long>(made.bills), static_cast<long long>(made.checkOuts),
                QFileInfo(mdb).size() / 1e6);

    // The new office's data folder, as after its first start.
    AppPaths::setHome(dir.filePath(QStringLiteral("new")));
    AppPaths::prepareHome();
    const QString target = AppPaths::path(AppFile::Database);
    {
        Connection first;
        first.open(target, &error);
    }
    QElapsedTimer t;
    t.start();
    const double cpuBefore = cpuSeconds();
    double built = 0;
    LegacyImport::Report report;
    const bool ok = LegacyImport::run(
        mdb, target,
        [&](const LegacyImport::Report&) {
            built = t.nsecsElapsed() / 1e9;
            return true;
        },
        &report, &error,
        [&](const QString& table, qint64 done, qint64 total) {
            if (done == total && total > 1000)
                std::printf("  %-12s %6lld rows by %.2f s\n", qPrintable(table),
                            static_cast<long long>(done), t.nsecsElapsed() / 1e9);
        });
    const double total = t.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("imported %lld rows (%zu values skipped): read and checked %.2f s, put in place "
                "and repaired %.2f s, total %.2f s (goal < 3 s); processor time %.2f s\n",
                static_cast<long long>(report.importedRows()), size_t(report.problems.size()),
                built, total - built, total, cpu);
    // The load of the machine (other programs running) shows in the wall-clock figures.
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average while measuring: %.1f\n", load[0]);
    return 0;
}
