// The rooms window's list and its building view on a large office:
//   bench_rooms [rooms=5000] [months=60] [runs=15]
// makes that many rooms in buildings of 100 rooms, a tenant and a lease for four rooms in five,
// and that many months of bills, then prints the median of warm runs of
//   - the list: the room list statement, the active-lease columns and the list model over them
//     with every row's colour and the cells of a screenful of rows (window creation excluded);
//   - one building's view: the rooms of one building with their leases, colours and hints.
#include "masterdata/Rooms.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "masterdata/RoomListModel.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Rooms 0–99 are B01, 100–199 are B02, and so on, padded to two digits; room 1234 is B13.
QString building(int room) {
    return QStringLiteral("B%1").arg(room / 100 + 1, 2, 10, QLatin1Char('0'));
}

// Room 1234 gives B13#135, because 34 + 101 = 135.
QString code(int room) {
    return building(room) + QStringLiteral("#%1").arg(room % 100 + 101);
}

// All rows go in under one transaction. Ids tie the records together: room r is 10000+r, its
// tenant 100000+r, its lease r+1, and bills count up from 1.
void fill(TDM& dm, int rooms, int months) {
    Transaction tx(dm.connection());
    QSqlQuery q(dm.connection().database());
    q.prepare(QStringLiteral("insert into baseinfo(id, flag, code, expand4, expand18, tp1, istrue) "
                             "values (?, 16, ?, ?, '房屋出租', '住宅', 1)"));
    // Makes (rooms-1)/100+1 buildings; 5000 rooms give 50, with ids 100..149.
    for (int b = 0; b <= (rooms - 1) / 100; ++b) {
        q.addBindValue(100 + b);
        q.addBindValue(QStringLiteral("%1号楼").arg(b + 1));
        q.addBindValue(building(b * 100));
        q.exec();
    }
    const int roomBase = 10000, clientBase = 100000;
    q.prepare(QStringLiteral(
        "insert into baseinfo(id, flag, code, expand23, expand7, expand8, fwlx, expand1, expand4, "
        "expand5, expand13, expand14, field1, field2, z2, z3, expand10, zjyxq, yskye, bm_id, "
        "expand30, istrue) values (?, 4, ?, ?, ?, 2, '单间', '30', '500', '900', '10', '20', 0, 0, "
        "3.5, 1.2, ?, ?, ?, ?, '管理处', 1)"));
    // The bind values are positional, so their order must follow the ? marks in the statement.
    for (int r = 0; r < rooms; ++r) {
        // Every fifth room, r % 5 == 0, is vacant; the other four are let.
        const bool let = r % 5 != 0;
        q.addBindValue(roomBase + r);
        q.addBindValue(code(r));
        q.addBindValue(QString::number(r % 100 + 101));
        q.addBindValue(building(r));
        q.addBindValue(let ? 1 : 0);
        // Some rooms are overdue, some paid ahead; vacant ones were checked out.
        q.addBindValue(let ? QVariant(QDate(2026, 4, 1).addDays(r % 40).toString(Qt::ISODate))
                           : QVariant());
        // Every seventh room gets 15.0; all the others get 0.
        q.addBindValue(r % 7 == 0 ? 15.0 : 0.0);
        q.addBindValue(r);
        q.exec();
    }
    q.prepare(QStringLiteral("insert into baseinfo(id, flag, code, name, expand2, expand8, zdb, "
                             "istrue) values (?, 2, ?, ?, '110101199003070011', ?, ?, 1)"));
    // Every room gets a tenant, vacant ones included, but only let rooms get the room code.
    for (int r = 0; r < rooms; ++r) {
        q.addBindValue(clientBase + r);
        q.addBindValue(QString::number(clientBase + r));
        q.addBindValue(QStringLiteral("租户%1").arg(r));
        q.addBindValue(roomBase + r);
        q.addBindValue(r % 5 != 0 ? QVariant(code(r)) : QVariant());
        q.exec();
    }
    q.prepare(QStringLiteral("insert into client_into(id, fw_id, fw_code, kh_id, zkhname, jzlx, "
                             "jfdate, fwzj, startdate, zjyxq, zjyxq_zx, istrue) values "
                             "(?, ?, ?, ?, ?, '月交租', 5, 900, '2024-01-05', '2024-02-04', "
                             "'2026-04-04', 1)"));
    // Only let rooms get a lease, which gives rooms - (rooms+4)/5 leases, the figure printed in
    // main; 5000 rooms give 4000.
    for (int r = 0; r < rooms; ++r) {
        if (r % 5 == 0)
            continue;
        q.addBindValue(r + 1);
        q.addBindValue(roomBase + r);
        q.addBindValue(code(r));
        q.addBindValue(clientBase + r);
        q.addBindValue(QStringLiteral("租户%1").arg(r));
        q.exec();
    }
    q.prepare(QStringLiteral("insert into cb(id, fw_id, fw_code, lxr, thismonth, fwzj, ysje, "
                             "isover, istrue) values (?, ?, ?, ?, ?, 900, 1000, 1, 1)"));
    int id = 1;
    // The last month is March 2026 and the months count back from it. With 60 months, m = 0 is
    // April 2021, stored as 202104.
    for (int m = 0; m < months; ++m) {
        const QDate month = QDate(2026, 3, 1).addMonths(m - months + 1);
        for (int r = 0; r < rooms; ++r) {
            q.addBindValue(id++);
            q.addBindValue(roomBase + r);
            q.addBindValue(code(r));
            q.addBindValue(QStringLiteral("租户%1").arg(r));
            q.addBindValue(month.year() * 100 + month.month());
            q.exec();
        }
    }
    // A single commit covers everything: 5000 × 60 is 300,000 bills.
    tx.commit();
}

// Storing to a volatile keeps the cell reads from being dropped as unused work.
volatile int sink = 0;

// Works on a copy, so the caller's order is left as it was. For an even count it takes the upper
// middle value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The untimed warm-up runs first. items keeps the count from the last timed run.
void measure(const char* what, int runs, const std::function<int()>& run) {
    run(); // warm-up
    std::vector<double> times;
    int items = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        items = run();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s median %7.1f ms  (min %.1f, max %.1f)  %d rows\n", what, median(times),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), items);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 60;
    // runs is never below 1, so median always has a value to pick.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    QTemporaryDir dir;
    AppPaths::setHome(dir.path());
    AppPaths::prepareHome();
    TDM dm;
    if (!dm.ConnectDatabase(QString()))
        return 1;
    // The fixed day falls after the newest bills (March 2026) and inside the 40-day spread of
    // dates.
    Clock::setToday(QDate(2026, 4, 20));
    QElapsedTimer t;
    t.start();
    fill(dm, rooms, months);
    // These counts are worked out from the fill rules rather than queried.
    std::printf("%d rooms, %d clients, %d leases, %d bills made in %.0f ms\n", rooms, rooms,
                rooms - (rooms + 4) / 5, rooms * months, t.nsecsElapsed() / 1e6);

    // The model reads the shared room dataset dm.cdsFw, which each run of the first measure
    // reopens.
    RoomListModel model(dm.cdsFw, dm.settings());
    measure("room list (全部数据, leases, model)", runs, [&] {
        model.setLeases(Rooms::LoadLeaseLookup());
        AllClasses().dataType.OpenSql(Rooms::allSql(), *dm.cdsFw);
        // What a view asks for when it first shows: the cells and colours of a screenful.
        int cells = 0;
        // Reads at most 40 rows, taking both the display value and the colour of every column.
        for (int r = 0; r < std::min(40, model.rowCount()); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                cells += model.data(model.index(r, c), Qt::DisplayRole).isValid();
                cells += model.data(model.index(r, c), Qt::BackgroundRole).isValid();
            }
        sink = cells;
        return model.rowCount();
    });
    // Reads the model as the last run of the list measure left it.
    measure("room list, colour of every row", runs, [&] {
        int styled = 0;
        for (int r = 0; r < model.rowCount(); ++r)
            styled += model.data(model.index(r, 0), Qt::BackgroundRole).isValid();
        sink = styled;
        return model.rowCount();
    });
    // 5000 rooms give building(2500), which is B26.
    const QString middle = building(rooms / 2);
    measure(qPrintable(QStringLiteral("building view of %1 (100 rooms)").arg(middle)), runs,
            [&] { return int(Rooms::BuildingRooms(middle, Clock::today()).size()); });
    return 0;
}
