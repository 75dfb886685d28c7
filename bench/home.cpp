// The home page on a generated office:
//   bench_home [rooms=5000] [months=60] [--today YYYY-MM-DD] [--runs N] [--home DIR]
// makes the office (in DIR when given; an office already there is used as it is), then times the
// refresh (start-up repairs and the three counters) and each page loader, and prints the median,
// fastest and slowest of the warm runs with the sizes.
#include "OfficeGenerator.h"

#include "app/HomeReminders.h"
#include "data/DatabaseFile.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Times in milliseconds. first is the cold run on its own; the other four come from the warm runs
// that follow it.
struct Timing {
    double first = 0, median = 0, fastest = 0, slowest = 0;
    double cpuMedian = 0; // processor time of this process, which other load does not inflate
};

// Reads the process CPU-time clock, which counts all threads of the process, and converts it to
// milliseconds. For example, 2 s and 500000 ns gives 2000.5 ms.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The first run, then `runs` warm ones.
Timing measure(int runs, const std::function<void()>& work) {
    // The first call is timed alone and kept out of the lists, so the caches it fills do not pull
    // the median down.
    QElapsedTimer t;
    t.start();
    work();
    Timing r;
    r.first = t.nsecsElapsed() / 1e6;
    std::vector<double> ms, cpu;
    for (int i = 0; i < runs; ++i) {
        const double c0 = cpuMs();
        t.restart();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - c0);
    }
    // The two lists are sorted separately, so cpuMedian and median may come from different runs.
    // main lifts runs to at least 1, so neither list is ever empty.
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    // Index size/2 is the exact middle for an odd count; the default 21 runs give index 10. For an
    // even count it takes the upper of the two middle values, with no averaging.
    r.cpuMedian = cpu[cpu.size() / 2];
    r.median = ms[ms.size() / 2];
    r.fastest = ms.front();
    r.slowest = ms.back();
    return r;
}

// size goes after the timings and prints as nothing when it is not given.
void print(const char* what, const Timing& t, const QString& size = {}) {
    std::printf("%-32s first %7.2f ms  median %7.2f ms (cpu %6.2f)  fastest %7.2f  slowest %7.2f  "
                "%s\n",
                what, t.first, t.median, t.cpuMedian, t.fastest, t.slowest, qPrintable(size));
}

// Returns 2 so that main can hand it back as the exit status for bad arguments.
int usage() {
    std::fprintf(stderr, "usage: bench_home [rooms=5000] [months=60] [--today YYYY-MM-DD] "
                         "[--runs N]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name.
    const QStringList args = app.arguments().mid(1);
    OfficeGenerator::Params p;
    p.rooms = 5000;
    p.months = 60;
    int runs = 21;
    int positional = 0;
    QString homeDir;
    // A flag takes the next argument only when one exists. A trailing "--runs" therefore falls
    // through to the positional branch, where toInt gives 0 and the rooms check rejects it.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--today") && i + 1 < args.size()) {
            if (!Clock::setTodayFromText(args[++i]))
                return usage();
        } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            // A non-numeric count gives 0, which qMax lifts to 1.
            runs = qMax(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--home") && i + 1 < args.size()) {
            homeDir = args[++i];
        } else if (positional == 0) {
            // A non-numeric positional value becomes 0, and the check after the loop rejects it.
            p.rooms = args[i].toInt();
            ++positional;
        } else if (positional == 1) {
            p.months = args[i].toInt();
            ++positional;
        } else {
            return usage();
        }
    }
    if (p.rooms < 1 || p.months < 1)
        return usage();
    // Pins the date that Clock reports, so the generator and HomeReminders both work from the same
    // day.
    p.today = Clock::today();
    Clock::setToday(p.today);

    // The temporary folder is made even when --home is given but is only used when it is not. It
    // is removed when main returns.
    QTemporaryDir dir;
    AppPaths::setHome(homeDir.isEmpty() ? dir.path() : homeDir);
    QString error;
    const QString db = AppPaths::path(AppFile::Database);
    OfficeGenerator::Summary s;
    // Only a --home folder that already holds the database counts as existing. In that case
    // generation is skipped and the office line is not printed.
    const bool existing = !homeDir.isEmpty() && QFile::exists(db);
    // The conditions short-circuit in order: prepare the folder, make sure the database file is
    // there, then generate only a new office. The first failure prints its error and exits with 1.
    if (!AppPaths::prepareHome(&error) ||
        DatabaseFile::ensure(db, &error) == DatabaseFile::Status::Failed ||
        (!existing && !OfficeGenerator::generate(db, p, &s, &error))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!existing)
        std::printf(
            "office: %lld rooms (%lld let), %lld leases, %lld bills; today %s; made in %.1f s\n",
            static_cast<long long>(s.rooms), static_cast<long long>(s.occupiedRooms),
            static_cast<long long>(s.leases), static_cast<long long>(s.bills),
            qPrintable(p.today.toString(Qt::ISODate)), s.seconds);

    TDM dm;
    if (!dm.ConnectDatabase(QString(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("warm runs: %d\n\n", runs);

    // Each pass builds its own HomeReminders whose first option is this flag, so every figure
    // below is printed once per setting.
    for (const bool everyMonth : {false, true}) {
        std::printf("utilities charged every month (qxcb): %s\n", everyMonth ? "yes" : "no");
        HomeReminders home(dm, {everyMonth, false}, p.today);
        HomeReminders::Counters c;
        // c is overwritten on every run, so the printed counters come from the last warm run.
        const Timing refresh = measure(runs, [&] { c = home.refresh(); });
        print("refresh (repairs and counters)", refresh,
              QStringLiteral("empty %1, reminders %2, arrears %3")
                  .arg(c.empty)
                  .arg(c.reminders)
                  .arg(c.arrears));
        // These four time on their own the parts that refresh is reported to cover.
        print("  start-up repairs", measure(runs, [&] { dm.RunStartupRepairs(); }));
        print("  arrears counter", measure(runs, [&] { home.countArrears(); }));
        print("  reminder counter", measure(runs, [&] { home.countMeterReminders(); }));
        print("  empty-room counter", measure(runs, [&] { home.countEmpty(); }));

        // Page 2 opens its three lists within one timed run. The indented entries after it time
        // each of those lists alone.
        const struct {
            const char* name;
            std::vector<HomeReminders::List> lists;
        } pages[] = {
            {"page 1 empty rooms", {HomeReminders::List::Empty}},
            {"page 2 reading reminder",
             {HomeReminders::List::Reminders, HomeReminders::List::Unread,
              HomeReminders::List::Read}},
            {"  reminder list", {HomeReminders::List::Reminders}},
            {"  no reading needed", {HomeReminders::List::Unread}},
            {"  read this month", {HomeReminders::List::Read}},
            {"page 3 arrears", {HomeReminders::List::Arrears}},
        };
        for (const auto& page : pages) {
            // One Dataset per list, parented to app so it is freed with it. The same datasets are
            // reopened on every run, so the row counts come from the last run.
            std::vector<Dataset*> ds;
            for (size_t i = 0; i < page.lists.size(); ++i)
                ds.push_back(new Dataset(&dm.connection(), &app));
            const Timing t = measure(runs, [&] {
                for (size_t i = 0; i < page.lists.size(); ++i)
                    home.open(page.lists[i], *ds[i]);
            });
            // Page 2 prints its three counts in list order, as "rows a / b / c".
            QStringList rows;
            for (Dataset* d : ds)
                rows << QString::number(d->recordCount());
            print(page.name, t, QStringLiteral("rows ") + rows.join(QStringLiteral(" / ")));
        }
        std::printf("\n");
    }
    return 0;
}
