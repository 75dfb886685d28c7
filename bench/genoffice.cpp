// Fills a data folder with a generated letting office, for benchmarks and trials:
//   bench_genoffice --home DIR --rooms N --months M [--seed S] [--today YYYY-MM-DD]
// creates the data folder and its database when missing (as the program's first start does),
// then appends N rooms with M months of bills and prints what it made.
#include "OfficeGenerator.h"

#include "data/DatabaseFile.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Prints the accepted options and returns 2, the exit code for bad arguments.
int usage() {
    std::fprintf(stderr, "usage: bench_genoffice --home DIR --rooms N --months M [--seed S] "
                         "[--today YYYY-MM-DD] [--no-analyze]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString home;
    OfficeGenerator::Params p;
    // rooms and months start at 0, so leaving either one out fails the check after the loop.
    p.rooms = 0;
    p.months = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // An option that needs a value but comes last falls through to usage. Otherwise ++i
        // consumes the value, so the value is never read as an option.
        if (a == QLatin1String("--home") && hasValue)
            home = args[++i];
        else if (a == QLatin1String("--rooms") && hasValue)
            p.rooms = args[++i].toInt();
        else if (a == QLatin1String("--months") && hasValue)
            p.months = args[++i].toInt();
        else if (a == QLatin1String("--seed") && hasValue)
            p.seed = args[++i].toULongLong();
        else if (a == QLatin1String("--today") && hasValue) {
            // An unreadable --today ends with usage. A readable one sets the clock, and p.today
            // takes its value after the loop.
            if (!Clock::setTodayFromText(args[++i]))
                return usage();
        } else if (a == QLatin1String("--no-analyze"))
            p.analyze = false;
        else
            return usage();
    }
    if (home.isEmpty() || p.rooms < 1 || p.months < 1)
        return usage();
    // Without --today, this is whatever the clock reports as today.
    p.today = Clock::today();

    AppPaths::setHome(home);
    QString error;
    const QString db = AppPaths::path(AppFile::Database);
    // Only a Failed status from ensure stops the run; any other status goes on to the generator.
    if (!AppPaths::prepareHome(&error) ||
        DatabaseFile::ensure(db, &error) == DatabaseFile::Status::Failed) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    OfficeGenerator::Summary s;
    // The generator appends to what the database already holds, so running twice on one home
    // appends twice.
    if (!OfficeGenerator::generate(db, p, &s, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Prints the parameters actually used, including the seed and the today that was set, followed
    // by the counts of what was made.
    std::printf("%s: %d rooms x %d months, seed %llu, today %s, %.1f s\n", qPrintable(db), p.rooms,
                p.months, static_cast<unsigned long long>(p.seed),
                qPrintable(p.today.toString(Qt::ISODate)), s.seconds);
    std::printf("buildings %lld, rooms %lld (occupied %lld), clients %lld\n",
                static_cast<long long>(s.buildings), static_cast<long long>(s.rooms),
                static_cast<long long>(s.occupiedRooms), static_cast<long long>(s.clients));
    std::printf("leases %lld (active %lld), check-outs %lld\n", static_cast<long long>(s.leases),
                static_cast<long long>(s.activeLeases), static_cast<long long>(s.checkOuts));
    std::printf("bills %lld (unpaid %lld, paid in part %lld)\n", static_cast<long long>(s.bills),
                static_cast<long long>(s.unpaidBills), static_cast<long long>(s.partlyPaidBills));
    std::printf("expenses %lld, other income %lld, booking deposits %lld\n",
                static_cast<long long>(s.expenses), static_cast<long long>(s.otherIncome),
                static_cast<long long>(s.bookings));
    return 0;
}
