// Check-in and its undo on a generated office:
//   bench_checkin [rooms=5000] [months=60] [checkins=200]
// fills an office of that size, then checks a tenant into vacant rooms one after another
// (opening the window: new lease and room fill; saving: the transaction with its audit row)
// and deletes each lease again through the check-in correction, and prints the times.
#include "OfficeGenerator.h"

#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "leasing/CheckIn.h"
#include "leasing/LeaseCorrection.h"
#include "masterdata/Picked.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Confirms every question, as an operator who means it.
class YesPrompt : public Prompt {
public:
    // Messages go to stderr, so refusals during a run stay visible.
    void information(const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    // Every question is answered yes, so no check-in or deletion stops at a confirmation.
    bool yesNo(const QString&) override { return true; }
    bool okCancel(const QString&) override { return true; }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 60;
    const int wanted = argc > 3 ? std::atoi(argv[3]) : 200;
    YesPrompt prompt;
    // The prompt is installed before any CheckIn or LeaseCorrection is made, so they all get these
    // answers.
    Prompt::install(&prompt);

    QTemporaryDir home;
    AppPaths::setHome(home.path());
    QString error;
    if (!AppPaths::prepareHome(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QDate today(2026, 6, 15);
    Clock::setToday(today);
    TDM dm;
    if (!dm.ConnectDatabase(QStringLiteral("127.0.0.1"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    OfficeGenerator::Params p;
    p.rooms = rooms;
    p.months = months;
    p.today = today;
    OfficeGenerator::Summary summary;
    if (!OfficeGenerator::generate(AppPaths::path(AppFile::Database), p, &summary, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Connects again once the generator has written into the database file; the result of this
    // second connect is not checked.
    dm.ConnectDatabase(QStringLiteral("127.0.0.1"));
    dm.settings().operatorName = QStringLiteral("bench");
    std::printf("office: %lld rooms (%lld let), %lld bills, %lld check-outs, made in %.1f s\n",
                summary.rooms, summary.occupiedRooms, summary.bills, summary.checkOuts,
                summary.seconds);

    Dataset vacant(&dm.connection());
    // Takes ids of rows with flag=4 and expand10 false as the rooms to check into; the next query
    // takes flag=2 rows as the tenants.
    AllClasses().dataType.OpenSql(
        QStringLiteral("select id from baseinfo where flag=4 and expand10=false"), vacant);
    Dataset clients(&dm.connection());
    AllClasses().dataType.OpenSql(QStringLiteral("select id from baseinfo where flag=2"), clients);
    // Room i is paired with client i, so the count is capped by the wanted number and by both
    // lists. For example, 200 wanted with 150 rooms gives 150, and zero stops the run.
    const int n = std::min({wanted, vacant.recordCount(), clients.recordCount()});
    if (n == 0) {
        std::fprintf(stderr, "no vacant room\n");
        return 1;
    }

    qint64 openNs = 0, saveNs = 0, deleteNs = 0;
    int saved = 0;
    QElapsedTimer timer;
    for (int i = 0; i < n; ++i) {
        // A new CheckIn on each pass, so no state carries over from the previous room.
        CheckIn ci(dm);
        timer.start();
        // The open time covers loading the picked room, starting the check-in and loading and
        // picking the tenant.
        ci.start(PickedRoom::load(vacant.valueAt(i, 0).toLongLong()));
        ci.PickTenant(PickedClient::load(clients.valueAt(i, 0).toLongLong()));
        openNs += timer.nsecsElapsed();
        timer.start();
        // Failed saves still count in the averages below, which divide by n rather than by saved.
        saved += ci.Save() ? 1 : 0;
        saveNs += timer.nsecsElapsed();

        LeaseCorrection lc(dm);
        // The correction is looked up by the code of the room just checked in. Only its Delete is
        // timed, not the Query.
        lc.Query(ci.room().code, QString(), QString());
        timer.start();
        lc.Delete();
        deleteNs += timer.nsecsElapsed();
    }
    std::printf("%d check-ins saved of %d\n", saved, n);
    std::printf("open the check-in (new lease, room fill):  %.2f ms each\n", openNs / 1e6 / n);
    std::printf("save the check-in (one transaction):       %.2f ms each\n", saveNs / 1e6 / n);
    std::printf("delete the lease again (one transaction):  %.2f ms each\n", deleteNs / 1e6 / n);
    return 0;
}
