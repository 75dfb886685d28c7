// Opens the datasets that the windows open most, on an office of a given size:
//   bench_dataset [rooms=3000] [months=36]
// makes that many let rooms with their leases and that many months of bills, then prints how
// long each open takes.
#include "data/CatalogSql.h"
#include "data/TDM.h"
#include "data/Transaction.h"
#include "services/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Inserts the rooms, one lease per room and months bills per room inside one transaction that is
// committed at the end. The results of the inserts are not checked.
void fill(TDM& dm, int rooms, int months) {
    Transaction tx(dm.connection());
    QSqlQuery q(dm.connection().database());
    q.prepare(QStringLiteral("insert into baseinfo(id, flag, code, expand7, expand5, expand10, zjyxq, bm_id, istrue) "
                             "values (?, 4, ?, 'A1', '900', 1, '2026-12-01', ?, 1)"));
    // Room r gets id 1000+r, code A1#(r+1) and bm_id r. So room r=500 has id 1500, the room the
    // one-room statements below ask for.
    for (int r = 0; r < rooms; ++r) {
        q.addBindValue(1000 + r);
        q.addBindValue(QStringLiteral("A1#%1").arg(r + 1));
        q.addBindValue(r);
        q.exec();
    }
    q.prepare(QStringLiteral("insert into client_into(id, fw_id, fw_code, kh_id, zkhname, jzlx, jfdate, fwzj, "
                             "startdate, enddate, kdrq, zjyxq, zjyxq_zx, istrue) values "
                             "(?, ?, ?, 0, '租户', '月交租', 5, 900, '2024-01-05', '2027-01-04', '2024-01-05', "
                             "'2026-12-05', '2026-12-05', 1)"));
    // Lease r gets id r+1 and points at room 1000+r through fw_id and fw_code.
    for (int r = 0; r < rooms; ++r) {
        q.addBindValue(r + 1);
        q.addBindValue(1000 + r);
        q.addBindValue(QStringLiteral("A1#%1").arg(r + 1));
        q.exec();
    }
    q.prepare(QStringLiteral("insert into cb(id, fw_id, fw_code, thismonth, cb_year, cb_month, fwzj, ls, df, lsyl, ydl, "
                             "ysje, ssje, cbdatetime, cldate, isover, iscb, istrue, bm_id) values "
                             "(?, ?, ?, ?, ?, ?, 900, ?, ?, 5, 60, 1000, ?, ?, ?, ?, 1, 1, ?)"));
    int id = 1;
    for (int m = 0; m < months; ++m) {
        // Months count back from a fixed last month. With 36 months, m=0 is 35 months before it
        // and m=35 is that month itself.
        const QDate month = QDate(2026, 12, 1).addMonths(m - months + 1);
        const bool last = m == months - 1;
        for (int r = 0; r < rooms; ++r) {
            q.addBindValue(id++);
            q.addBindValue(1000 + r);
            q.addBindValue(QStringLiteral("A1#%1").arg(r + 1));
            // thismonth is year*100+month as a number, cb_year is the year as text, and cb_month
            // is the two-digit month.
            q.addBindValue(month.year() * 100 + month.month());
            q.addBindValue(QString::number(month.year()));
            q.addBindValue(month.toString(QStringLiteral("MM")));
            // The readings grow with m, by 5 and 60 a month, so consecutive bills of a room
            // differ.
            q.addBindValue(m * 5);
            q.addBindValue(m * 60);
            // Only the last month is left unpaid, with nothing paid, no settlement date and isover
            // 0. Earlier months are paid in full.
            q.addBindValue(last ? 0 : 1000);
            q.addBindValue(month.toString(QStringLiteral("yyyy-MM-05")));
            q.addBindValue(last ? QVariant() : QVariant(month.toString(QStringLiteral("yyyy-MM-06"))));
            q.addBindValue(last ? 0 : 1);
            q.addBindValue(r);
            q.exec();
        }
    }
    tx.commit();
}

// Runs one open, then prints its milliseconds and the row count it returned.
void time(const char* what, const std::function<int()>& run) {
    QElapsedTimer t;
    t.start();
    const int rows = run();
    std::printf("%-58s %8.1f ms  %7d rows\n", what, t.nsecsElapsed() / 1e6, rows);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int rooms = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 36;
    QTemporaryDir dir;
    AppPaths::setHome(dir.path());
    AppPaths::prepareHome();
    TDM dm;
    if (!dm.ConnectDatabase(QString()))
        return 1;
    QElapsedTimer t;
    t.start();
    fill(dm, rooms, months);
    std::printf("%d rooms, %d leases, %d bills made in %.0f ms\n", rooms, rooms, rooms * months,
                t.nsecsElapsed() / 1e6);

    auto open = [&](const QString& sql) {
        // The returned closure holds its own copy of sql and refers to dm, so it can run after
        // open has returned. The dataset lives only for that one call.
        return [&dm, sql] {
            Dataset ds(&dm.connection());
            ds.setSql(sql);
            ds.open();
            return ds.recordCount();
        };
    };
    time("rooms (select * from baseinfo where flag=4)", open(QStringLiteral("select * from baseinfo where flag=4")));
    time("active leases", open(QStringLiteral("select * from client_into where istrue=1")));
    time("unpaid bills (select * from cb where isover=0)", open(QStringLiteral("select * from cb where isover=0")));
    time("unpaid read bills for printing (catalogue 22)", open(CatalogSql(22)));
    // fw_id=1500 is the room with r=500, so this statement finds rows only when more than 500
    // rooms were made.
    time("one room's bills", open(QStringLiteral("select * from cb where fw_id=1500 order by thismonth")));
    // With twelve or more months, every room has a bill in each month of the fixed last month's
    // year, so the sums cover twelve months.
    time("monthly usage sums of one year",
         open(QStringLiteral("select cb_month,sum(lsyl) as hj from cb where istrue=true and cb_year = '2026' "
                             "group by cb_month order by CLng(cb_month)")));
    time("the lease of a room (catalogue 7)", open(CatalogSql(7, QStringLiteral("1500"))));
    // Start-up repairs return a flag, not rows, so the rows column shows 0 for success and -1 for
    // failure.
    time("start-up repairs", [&] { return dm.RunStartupRepairs() ? 0 : -1; });
    return 0;
}
