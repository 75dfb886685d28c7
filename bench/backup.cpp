// Backup and verified restore of a large office:
//   bench_backup [rooms=5000] [months=60]
// generates an office of that many rooms with months of bills, backs it up (snapshot, zip,
// read back and checked), verifies the archive once more and restores it over the database.
// Prints the seconds of each step, the database size and the archive size.
#include "OfficeGenerator.h"
#include "app/DataSafety.h"
#include "data/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

// Wall-clock seconds since the last call, and the processor seconds this process used in
// them (the machine may be shared; the processor time does not depend on that).
struct Lap {
    double wall, cpu;
};

Lap lapSince(QElapsedTimer& t, std::clock_t& c) {
    const Lap lap{t.nsecsElapsed() / 1e9, double(std::clock() - c) / CLOCKS_PER_SEC};
    t.restart();
    c = std::clock();
    return lap;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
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
    std::printf("office: %lld rooms, %lld bills, database %.1f MB, made in %.1f s\n",
                static_cast<long long>(made.rooms), static_cast<long long>(made.bills),
                QFileInfo(db).size() / 1048576.0, made.seconds);

    const QString file = dir.filePath(QStringLiteral("office.jbk"));
    QElapsedTimer t;
    t.start();
    std::clock_t c = std::clock();
    {
        Connection conn;
        // The seconds of each step of the backup, as its progress reports them.
        QElapsedTimer stepTimer;
        stepTimer.start();
        QString step;
        auto progress = [&](int, int, const QString& what) {
            if (!step.isEmpty())
                std::printf("  %s: %.2f s\n", qPrintable(step), stepTimer.nsecsElapsed() / 1e9);
            step = what;
            stepTimer.restart();
        };
        if (!conn.open(db, &error) || !DataSafety::backup(conn, file, &error, progress)) {
            std::fprintf(stderr, "backup: %s\n", qPrintable(error));
            return 1;
        }
    }
    const Lap backup = lapSince(t, c);
    if (!BackupFile::verify(file, &error)) {
        std::fprintf(stderr, "verify: %s\n", qPrintable(error));
        return 1;
    }
    const Lap verify = lapSince(t, c);
    if (!DataSafety::restore(file, db, &error)) {
        std::fprintf(stderr, "restore: %s\n", qPrintable(error));
        return 1;
    }
    const Lap restore = lapSince(t, c);
    std::printf("backup (snapshot, zip, read back and checked): %.2f s (processor %.2f s)\n",
                backup.wall, backup.cpu);
    std::printf("verify: %.2f s (processor %.2f s)\n", verify.wall, verify.cpu);
    std::printf("restore (checked, previous kept, replaced): %.2f s (processor %.2f s)\n",
                restore.wall, restore.cpu);
    std::printf("archive: %.1f MB\n", QFileInfo(file).size() / 1048576.0);
    return 0;
}
