// bench_dialect [ROOMS] [ROUNDS]: translates and runs the kind of statements the program runs
// for each room (look-ups by room, month keys, updates, date arithmetic), on a database of ROOMS
// rooms with a lease and twelve bills each, and prints statements per second with and without
// the translation cache.
#include "data/AccessSql.h"
#include "data/Connection.h"
#include "services/AppPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Builds the Access expression for a date column's year followed by its two-digit month. For a
// date in month 5 of 2024 it gives '2024' + '05', that is '202405'; months below 10 get a leading
// '0'.
QString ym(const QString& x) {
    return QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),"
                          "cstr(month(%1))))")
        .arg(x);
}

// The statements of one pass over the rooms; a loop over rooms repeats the same texts with
// other ids, as the program does.
QStringList statementsFor(int rooms) {
    QStringList out;
    // Five statements per room, for every room in order: 500 rooms make 2500 statements per round.
    for (int r = 1; r <= rooms; ++r) {
        // Ids and codes follow the rows inserted in main: room r is id 1000+r with code B1#r.
        const QString id = QString::number(1000 + r);
        const QString code = QStringLiteral("B1#%1").arg(r);
        out << QStringLiteral("select a.*,b.expand13,b.expand14,b.expand5,b.z1,b.z2,b.z3,b.z4,"
                              "b.zjyxq as yxq,b.yskye as jy,b.bm_id as bm from client_into "
                              "a,baseinfo b where a.fw_id=b.id and a.istrue = true and a.fw_id "
                              "= ") +
                   id
            << QStringLiteral("select top 1 id,fw_code,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl from cb "
                              "where istrue=true and thismonth = 202404 and fw_id = %1 order by "
                              "id desc")
                   .arg(id)
            << QStringLiteral("select iif(isnull(sum(ysje)),0,sum(ysje)),sum(fwzj),lxr from cb "
                              "where isover=false and %1='202405' and fw_code='%2' group by lxr")
                   .arg(ym(QStringLiteral("zjyxq")), code)
            << QStringLiteral("update client_into set jzlx='月交租',zjyxq_zx='2024-06-01' where "
                              "istrue=true and fw_id=%1")
                   .arg(id)
            << QStringLiteral("update baseinfo set zjyxq_ys=zjyxq-tq_ts where flag=4 and id=%1")
                   .arg(id);
    }
    return out;
}

bool run(QSqlDatabase db, const QString& sql, bool cached) {
    QSqlQuery q(db);
    // Forward-only, because the rows are read once and then dropped.
    q.setForwardOnly(true);
    // The choice of translation is the only difference between the cached and the uncached runs.
    const AccessSql::Translation t =
        cached ? AccessSql::translate(sql) : AccessSql::translateUncached(sql);
    // A failed translation is reported with its own error, and a failed prepare or exec with the
    // database's error.
    if (!t.ok || !q.prepare(t.sql) || !q.exec()) {
        QTextStream(stderr) << sql << "\n" << (t.ok ? q.lastError().text() : t.error) << "\n";
        return false;
    }
    // Every row is fetched, so the timing includes reading the results, not only executing the
    // statement.
    while (q.next()) {
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // qMax(1, ...) turns zero, negative or non-numeric arguments into 1.
    const int rooms = args.size() > 1 ? qMax(1, args[1].toInt()) : 500;
    const int rounds = args.size() > 2 ? qMax(1, args[2].toInt()) : 4;
    QTextStream out(stdout);

    QTemporaryDir dir;
    AppPaths::setHome(dir.path());
    QString error;
    Connection conn;
    if (!AppPaths::prepareHome(&error) || !conn.open(AppPaths::path(AppFile::Database), &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    QSqlDatabase db = conn.database();

    // The whole fill is one transaction. Its inserts use the uncached translation, so the cache
    // holds none of them when the timing starts.
    db.transaction();
    for (int r = 1; r <= rooms; ++r) {
        const int id = 1000 + r;
        const QString code = QStringLiteral("B1#%1").arg(r);
        // Each room's zjyxq day is 1 + r % 28, padded to two digits, so it stays between 01 and
        // 28: r=27 gives 28 and r=28 gives 01.
        run(db,
            QStringLiteral("insert into baseinfo(id,flag,code,expand5,expand10,zjyxq,tq_ts,"
                           "bm_id) values(%1,4,'%2','1500',true,'2024-05-%3',3,%4)")
                .arg(id)
                .arg(code)
                .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                .arg(r),
            false);
        run(db,
            QStringLiteral("insert into client_into(id,fw_id,fw_code,kh_id,zkhname,istrue,"
                           "startdate,jzlx,fwzj) values(%1,%2,'%3',%4,'租户%4',true,"
                           "#2023-06-01#,'月交租',1500)")
                .arg(r)
                .arg(id)
                .arg(code)
                .arg(5000 + r),
            false);
        // Twelve bills per room with ids r*100+m; only the twelfth has isover false.
        for (int m = 1; m <= 12; ++m)
            run(db,
                QStringLiteral("insert into cb(id,fw_id,fw_code,thismonth,zjyxq,fwzj,ysje,"
                               "isover,istrue,lxr) values(%1,%2,'%3',%4,'%5',1500,1600,%6,true,"
                               "'租户%7')")
                    .arg(r * 100 + m)
                    .arg(id)
                    .arg(code)
                    .arg(202306 + (m <= 7 ? m - 1 : 94 + m - 8))
                    .arg(QStringLiteral("2024-%1-01").arg(m, 2, 10, QLatin1Char('0')))
                    .arg(m < 12 ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(5000 + r),
                false);
    }
    db.commit();

    const QStringList statements = statementsFor(rooms);
    // Statements per round times rounds: 2500 × 4 = 10000 with the defaults.
    const qint64 total = qint64(statements.size()) * rounds;

    // Statements per second from a count and a duration in nanoseconds; a zero duration gives 0
    // instead of a division by zero.
    auto rate = [](qint64 count, qint64 nanos) {
        return nanos > 0 ? double(count) * 1e9 / double(nanos) : 0.0;
    };

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        for (const QString& s : statements)
            AccessSql::translateUncached(s);
    const qint64 translateUncached = timer.nsecsElapsed();

    for (const QString& s : statements) // fill the cache once, as the first pass would
        AccessSql::translate(s);
    // Only cache hits are timed here, because every text was translated once just above.
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        for (const QString& s : statements)
            AccessSql::translate(s);
    const qint64 translateCached = timer.nsecsElapsed();

    bool ok = true;
    timer.restart();
    // Each timed run is one transaction, like the fill, so the timing does not include a commit
    // after every statement.
    db.transaction();
    for (int i = 0; i < rounds; ++i)
        for (const QString& s : statements)
            ok = run(db, s, false) && ok;
    db.commit();
    const qint64 runUncached = timer.nsecsElapsed();

    timer.restart();
    // The uncached pass has already executed the updates, so this pass runs the same statements on
    // the data they left behind.
    db.transaction();
    for (int i = 0; i < rounds; ++i)
        for (const QString& s : statements)
            ok = run(db, s, true) && ok;
    db.commit();
    const qint64 runCached = timer.nsecsElapsed();

    out << "rooms " << rooms << ", " << statements.size() << " statements per round, " << rounds
        << " rounds (" << total << " statements)\n";
    out << QStringLiteral("translate only, no cache:   %1 statements/s\n")
               .arg(rate(total, translateUncached), 0, 'f', 0);
    out << QStringLiteral("translate only, with cache: %1 statements/s\n")
               .arg(rate(total, translateCached), 0, 'f', 0);
    out << QStringLiteral("translate and run, no cache:   %1 statements/s\n")
               .arg(rate(total, runUncached), 0, 'f', 0);
    out << QStringLiteral("translate and run, with cache: %1 statements/s\n")
               .arg(rate(total, runCached), 0, 'f', 0);
    // The exit code is 1 if any statement failed in either timed run.
    return ok ? 0 : 1;
}
