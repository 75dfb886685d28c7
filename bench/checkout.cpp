// Check-outs on a generated office: how long the readings step, the settlement sheet and the
// confirmation take for one room, and how long the correction window's list takes to open.
//   bench_checkout [rooms] [months] [check-outs]      (default 5000 60 100)
#include "ConnectedHome.h"
#include "OfficeGenerator.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "leasing/CheckOut.h"
#include "leasing/CheckOutCorrection.h"
#include "services/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Collects one time per check-out and prints their median, mean and maximum; with no times it
// prints nothing.
struct Times {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* what) {
        if (ms.empty())
            return;
        // After sorting, the maximum is last and the median is at size/2, which is the upper
        // middle for even counts: of four times, it is the third smallest.
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms)
            sum += v;
        std::printf("%-28s median %7.2f ms   mean %7.2f ms   max %7.2f ms\n", what,
                    ms[ms.size() / 2], sum / double(ms.size()), ms.back());
    }
};

// Returns the milliseconds since the timer last started and restarts it for the next step.
double msSince(QElapsedTimer& t) {
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 60;
    const int count = argc > 3 ? std::atoi(argv[3]) : 100;
    // Zero, negative or non-numeric arguments (atoi gives 0 for the last) end with the usage line
    // and exit code 2.
    if (rooms < 1 || months < 1 || count < 1) {
        std::fprintf(stderr, "usage: bench_checkout [rooms] [months] [check-outs]\n");
        return 2;
    }

    const QDate today(2026, 6, 15);
    Clock::setToday(today);
    ConnectedHome h;
    PromptRecorder prompt;
    OfficeGenerator::Params p;
    p.rooms = rooms;
    p.months = months;
    p.today = today;
    OfficeGenerator::Summary s;
    QString error;
    if (!OfficeGenerator::generate(h.home.dbPath(), p, &s, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("office: %lld rooms (%lld let), %lld bills, %lld check-outs; made in %.1f s\n",
                static_cast<long long>(s.rooms), static_cast<long long>(s.occupiedRooms),
                static_cast<long long>(s.bills), static_cast<long long>(s.checkOuts), s.seconds);

    // Let rooms whose bills are all paid, so that every check-out goes through.
    Dataset pick(&h.dm.connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral("select top %1 id from baseinfo where flag=4 and expand10=true and id not "
                       "in (select fw_id from cb where istrue=true and isover=false) order by id")
            .arg(count),
        pick);
    Times load, fill, confirm, total;
    int done = 0;
    // pick may hold fewer than count rooms when not enough let rooms have all their bills paid;
    // the loop runs over what it holds.
    for (int r = 0; r < pick.recordCount(); ++r) {
        const qint64 id = pick.valueAt(r, 0).toLongLong();
        // msSince restarts t after each step, so t times one step at a time. all runs from the
        // start of the check-out, so total measures the whole of it.
        QElapsedTimer t, all;
        t.start();
        all.start();
        CheckOut co(h.dm, PickedRoom::load(id));
        co.Load();
        MeterValues current = co.startReadings();
        // The new readings are the starting ones plus 8 and plus 95, so each room has a usage to
        // settle.
        current.ls += 8;
        current.df += 95;
        co.ApplyReadings(co.startReadings(), current);
        load.add(msSince(t));
        Dataset& tf = *h.dm.cdsTf;
        // tf is opened on id=0, and one new record is appended for FillRecord to fill: the
        // settlement sheet as its window would hold it.
        AllClasses().dataType.OpenSql(QStringLiteral("select * from tf where id=0"), tf);
        tf.append();
        co.FillRecord(tf);
        fill.add(msSince(t));
        // Only an outcome of Done counts as confirmed, but the confirmation time is recorded
        // either way.
        if (co.Confirm(tf) == CheckOut::Outcome::Done)
            ++done;
        confirm.add(msSince(t));
        total.add(msSince(all));
    }
    std::printf("%d check-outs confirmed of %d rooms tried\n", done, int(pick.recordCount()));
    load.print("readings step");
    fill.print("settlement sheet opens");
    confirm.print("confirmation (transaction)");
    total.print("whole check-out");

    QElapsedTimer t;
    t.start();
    Dataset list(&h.dm.connection());
    // Opened after the loop, with an empty search text; only this open is timed.
    AllClasses().dataType.OpenSql(CheckOutCorrection::searchSql(QString()), list);
    std::printf("correction list of %d check-outs opens in %.1f ms\n", int(list.recordCount()),
                double(t.nsecsElapsed()) / 1e6);
    return 0;
}
