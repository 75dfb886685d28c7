// Login time and the memory of the largest browse query on a generated office:
//   bench_login [rooms=5000] [months=60]
// generates the office in a temporary data folder (not timed), then, as the program does after
// start: checks and opens the database, opens the shared datasets, runs the start-up repairs
// and the login check; prints that time. Then opens "select * from cb" (every bill) in the
// browse grids' paged model, reads pages at the start, middle and end and then every page in
// turn, and prints the times and the peak memory of the process; then the same statement in a
// Dataset (every row held), with its peak memory. The paged model goes first because the peak
// only grows.
#include "OfficeGenerator.h"

#include "app/LoginCheck.h"
#include "data/BrowseModel.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 60;
    Clock::setToday(QDate(2026, 6, 15));
    QTemporaryDir dir;
    AppPaths::setHome(dir.path());
    QString error;
    {
        // The database as a first start makes it, then the office.
        AppPaths::prepareHome(&error);
        TDM maker;
        if (!maker.ConnectDatabase(QString(), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    OfficeGenerator::Params p;
    p.rooms = rooms;
    p.months = months;
    p.today = Clock::today();
    OfficeGenerator::Summary s;
    if (!OfficeGenerator::generate(AppPaths::path(AppFile::Database), p, &s, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("office: %d rooms x %d months, %lld bills, generated in %.1f s\n", rooms, months,
                static_cast<long long>(s.bills), s.seconds);

    QElapsedTimer t;
    t.start();
    TDM dm;
    const LoginCheck::Result r = LoginCheck::Confirm(dm, QStringLiteral("system"), QString(),
                                                     [&] { dm.RunStartupRepairs(); });
    const double loginMs = t.nsecsElapsed() / 1e6;
    if (r.outcome != LoginCheck::Outcome::Accepted) {
        std::fprintf(stderr, "login refused\n");
        return 1;
    }
    std::printf("login (check, open, shared datasets, start-up repairs): %.0f ms\n", loginMs);

    const QString largest = QStringLiteral("select * from cb");
    {
        const double before = peakMb();
        t.restart();
        BrowseModel paged(&dm.connection());
        if (!paged.open(largest, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const double openMs = t.nsecsElapsed() / 1e6;
        const int count = paged.recordCount();
        const int pageRows = paged.pageSize();
        double pageMs[3];
        const int rows[3] = {0, count / 2, count - 1};
        for (int i = 0; i < 3; ++i) {
            t.restart();
            paged.valueAt(rows[i], 0);
            pageMs[i] = t.nsecsElapsed() / 1e6;
        }
        t.restart();
        for (int r = 0; r < count; r += pageRows)
            paged.valueAt(r, 0);
        const double allMs = t.nsecsElapsed() / 1e6;
        std::printf("%s, paged model: %d rows counted in %.0f ms; a page of %d rows at the start "
                    "%.1f ms, middle %.1f ms, end %.1f ms; every page in turn %.0f ms (%lld rows "
                    "read, %d held); peak memory %.0f MB before, %.0f MB after\n",
                    qPrintable(largest), count, openMs, pageRows, pageMs[0], pageMs[1], pageMs[2],
                    allMs, static_cast<long long>(paged.rowsRead()), paged.rowsHeld(), before,
                    peakMb());
    }

    const double before = peakMb();
    t.restart();
    Dataset all(&dm.connection());
    all.setSql(largest);
    if (!all.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s, dataset: %d rows in %.0f ms; peak memory %.0f MB before, %.0f MB after\n",
                qPrintable(largest), all.recordCount(), t.nsecsElapsed() / 1e6, before, peakMb());
    return 0;
}
