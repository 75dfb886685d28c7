/*
 * Empties the business tables while keeping the baseinfo rows with ids up to 22, restarts the id
 * counters and records the clearing, all inside one Transaction. run starts the transaction,
 * deletes the baseinfo rows past 22, empties each table of clearedTables, rebuilds maxvalue with a
 * single baseinfo row, writes the audit row and commits. Any failed step returns false before the
 * commit, and the error text names the failing statement together with the database's message.
 */
#include "app/DataClearing.h"

#include "data/Audit.h"
#include "data/Connection.h"
#include "data/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace DataClearing {

const QStringList& clearedTables() {
    // The function-local static builds the list once, on the first call.
    static const QStringList tables{
        QStringLiteral("cb"),   QStringLiteral("cb1"),   QStringLiteral("client_into"),
        QStringLiteral("dz"),   QStringLiteral("dzday"), QStringLiteral("fwcz_wt"),
        QStringLiteral("gz"),   QStringLiteral("log"),   QStringLiteral("mon"),
        QStringLiteral("sfyk"), QStringLiteral("tf"),    QStringLiteral("tf1"),
        QStringLiteral("wcb"),  QStringLiteral("wcb1"),  QStringLiteral("bfy")};
    return tables;
}

bool run(Connection& connection, QString* error) {
    Transaction tx(connection);
    QSqlQuery q(connection.database());
    // One QSqlQuery serves every statement; on failure the error holds the SQL, a newline and the
    // driver's message.
    auto exec = [&](const QString& sql) {
        if (q.exec(sql))
            return true;
        if (error)
            *error = sql + QLatin1Char('\n') + q.lastError().text();
        return false;
    };
    // If the transaction could not start, nothing is deleted and the database's last error is
    // passed back.
    if (!tx.isActive()) {
        if (error)
            *error = connection.database().lastError().text();
        return false;
    }
    // Ids 1 to 22 stay: a row with id 22 is kept, one with id 23 is deleted.
    if (!exec(QStringLiteral("delete from baseinfo where id>22")))
        return false;
    for (const QString& table : clearedTables())
        if (!exec(QStringLiteral("delete from \"%1\"").arg(table)))
            return false;
    // Every counter starts again; the one of baseinfo beyond every record kept, so no new
    // record ever takes the id of a kept one.
    if (!exec(QStringLiteral("delete from maxvalue")) ||
        !exec(QStringLiteral("insert into maxvalue(tablename, id) select 'baseinfo', "
                             "max(22, ifnull(max(id), 0)) from baseinfo")))
        return false;
    // The audit row is written before the commit, so it is kept or dropped together with the
    // deletions.
    if (!Audit::record(connection, {QStringLiteral("数据清零"), QString(), QString(), {}})) {
        if (error)
            *error = QStringLiteral("审计记录写入失败");
        return false;
    }
    if (!tx.commit()) {
        if (error)
            *error = connection.database().lastError().text();
        return false;
    }
    return true;
}

} // namespace DataClearing
