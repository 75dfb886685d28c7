#include "app/DataTidy.h"

#include "data/Audit.h"
#include "data/Connection.h"
#include "data/Transaction.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace DataTidy {

QString questionText() {
    return QStringLiteral(
        "数据整理功能将整理因改变房号或入住错误,导致的系统关联性错误进行自动修复!");
}

QString doneText() {
    return QStringLiteral("数据整理完成!");
}

namespace {

class Runner {
public:
    Runner(Connection& connection, QString* error, const Progress& progress)
        : m_db(connection.database()), m_q(m_db), m_error(error), m_progress(progress) {}

    bool exec(const QString& sql) {
        if (m_q.exec(sql))
            return true;
        fail(sql);
        return false;
    }
    int count(const QString& sql) {
        if (!m_q.exec(sql) || !m_q.next()) {
            fail(sql);
            return -1;
        }
        return m_q.value(0).toInt();
    }
    void fail(const QString& sql) {
        if (m_error)
            *m_error = sql + QLatin1Char('\n') + m_q.lastError().text();
    }
    void report(int step, int done, int total) {
        if (m_progress)
            m_progress(step, done, total);
    }
    // A step of whole-table statements: its bar is full when they are through.
    bool step(int number, const QString& countSql, const QStringList& statements) {
        const int total = count(countSql);
        if (total < 0)
            return false;
        report(number, 0, total);
        for (const QString& sql : statements)
            if (!exec(sql))
                return false;
        report(number, total, total);
        return true;
    }
    QSqlQuery& query() { return m_q; }
    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
    QSqlQuery m_q;
    QString* m_error;
    const Progress& m_progress;
};

// The copies of room data that leases and bills keep, from the room they name by id.
QString roomDataUpdate(const QString& table, const QString& where) {
    const QString room =
        QStringLiteral("(select r.%2 from baseinfo r where r.flag=4 and r.id=%1.fw_id)");
    auto from = [&](const char* column) { return room.arg(table, QLatin1String(column)); };
    return QStringLiteral("update %1 set bm_id=coalesce(%2, bm_id), fw_code=coalesce(%3, ''), "
                          "fwcode=coalesce(%4, ''), glc=coalesce(%5, '') where %6 and fw_id in "
                          "(select id from baseinfo where flag=4)")
        .arg(table, from("bm_id"), from("code"), from("dxze"), from("expand30"), where);
}

// The tenant's name and phone as the client record has them now; empty when it is gone.
QString tenantUpdate(const QString& table, const QString& nameColumn, const QString& where) {
    const QString client = QStringLiteral("baseinfo k where k.flag=2 and k.id=%1.kh_id").arg(table);
    return QStringLiteral("update %1 set %2=case when exists(select 1 from %3) then (select "
                          "k.name from %3) else '' end, lxdh=case when exists(select 1 from %3) "
                          "then (select k.expand4 from %3) else '' end where %4")
        .arg(table, nameColumn, client, where);
}

// Step 5: each client's room, from the first lease naming it as main tenant, else as the
// first, second ... fifth co-tenant, whether the lease is active or not.
bool clientRooms(Runner& r) {
    struct Lease {
        qint64 id = 0;
        QVariant room, start;
    };
    const int total = r.count(QStringLiteral("select count(*) from baseinfo where flag=2 and "
                                             "istrue=1"));
    if (total < 0)
        return false;
    r.report(5, 0, total);
    // client id -> (rank of the column that names it, lease); the lowest rank and then the
    // lowest lease id wins, as the lookups one column after the other would find it.
    QHash<qint64, QPair<int, Lease>> found;
    QSqlQuery& q = r.query();
    const QString leases = QStringLiteral(
        "select id, fw_code, startdate, kh_id, kh_id1, kh_id2, kh_id3, kh_id4, kh_id5 "
        "from client_into order by id");
    if (!q.exec(leases)) {
        r.fail(leases);
        return false;
    }
    while (q.next()) {
        const Lease lease{q.value(0).toLongLong(), q.value(1), q.value(2)};
        for (int rank = 0; rank < 6; ++rank) {
            if (q.value(3 + rank).isNull())
                continue;
            const qint64 client = q.value(3 + rank).toLongLong();
            auto it = found.find(client);
            if (it == found.end())
                found.insert(client, {rank, lease});
            else if (rank < it->first)
                *it = {rank, lease};
        }
    }
    QList<qint64> clients;
    const QString select = QStringLiteral("select id from baseinfo where flag=2 and istrue=1");
    if (!q.exec(select)) {
        r.fail(select);
        return false;
    }
    while (q.next())
        clients << q.value(0).toLongLong();

    const QString setRoom =
        QStringLiteral("update baseinfo set js_man=?, zjyxq=? where flag=2 and id=?");
    const QString noRoom =
        QStringLiteral("update baseinfo set expand8=0, js_man='' where flag=2 and id=?");
    QSqlQuery set(r.database()), clear(r.database());
    if (!set.prepare(setRoom) || !clear.prepare(noRoom)) {
        r.fail(setRoom);
        return false;
    }
    int done = 0;
    for (qint64 client : std::as_const(clients)) {
        const auto it = found.constFind(client);
        QSqlQuery& u = it == found.cend() ? clear : set;
        if (it != found.cend()) {
            const Lease& l = it->second;
            u.bindValue(0, l.room.isNull() ? QString() : l.room.toString());
            u.bindValue(1, l.start.isNull() ? QVariant() : QVariant(l.start.toString().left(10)));
            u.bindValue(2, client);
        } else {
            u.bindValue(0, client);
        }
        if (!u.exec()) {
            r.fail(it == found.cend() ? noRoom : setRoom);
            return false;
        }
        if (++done % 500 == 0)
            r.report(5, done, total);
    }
    r.report(5, total, total);
    return true;
}

} // namespace

bool run(Connection& connection, QString* error, const Progress& progress) {
    Transaction tx(connection);
    if (!tx.isActive()) {
        if (error)
            *error = connection.database().lastError().text();
        return false;
    }
    Runner r(connection, error, progress);
    const QString activeLease = QStringLiteral("istrue=1");
    const QString openBill = QStringLiteral("isover=0 and istrue=1");
    // 1. Tenant names and phones of active leases and of unpaid bills.
    if (!r.step(
            1,
            QStringLiteral("select (select count(*) from client_into where istrue=1) + "
                           "(select count(*) from cb where isover=0 and istrue=1)"),
            {tenantUpdate(QStringLiteral("client_into"), QStringLiteral("zkhname"), activeLease),
             tenantUpdate(QStringLiteral("cb"), QStringLiteral("lxr"), openBill)}))
        return false;
    // 2. Room number, order, kind and building of active leases and unpaid bills.
    if (!r.step(2, QStringLiteral("select count(*) from baseinfo where flag=4"),
                {roomDataUpdate(QStringLiteral("client_into"), activeLease),
                 roomDataUpdate(QStringLiteral("cb"), openBill)}))
        return false;
    // 3. A room is let exactly when an active lease carries its number; after the leases took
    // the rooms' current numbers, so a renamed room is not marked empty.
    if (!r.step(3, QStringLiteral("select count(*) from baseinfo where flag=4"),
                {QStringLiteral("update baseinfo set expand10=case when exists(select 1 from "
                                "client_into c where c.istrue=1 and c.fw_code=baseinfo.code) "
                                "then 1 else 0 end where flag=4")}))
        return false;
    // 4. and 5. Buildings of every record of a room, past ones included; clients' rooms.
    if (!r.step(4, QStringLiteral("select count(*) from baseinfo where flag=4"),
                {QStringLiteral("update baseinfo set expand30=coalesce(expand7, '') where flag=4"),
                 QStringLiteral("update client_into set glc=(select coalesce(r.expand7, '') from "
                                "baseinfo r where r.flag=4 and r.code=client_into.fw_code order "
                                "by r.id desc limit 1) where fw_code in (select code from "
                                "baseinfo where flag=4)"),
                 QStringLiteral("update cb set glc=(select coalesce(r.expand7, '') from baseinfo "
                                "r where r.flag=4 and r.code=cb.fw_code order by r.id desc limit "
                                "1) where fw_code in (select code from baseinfo where flag=4)"),
                 QStringLiteral("update tf set glc=(select coalesce(r.expand7, '') from baseinfo "
                                "r where r.flag=4 and r.code=tf.fw_code order by r.id desc limit "
                                "1) where fw_code in (select code from baseinfo where flag=4)")}))
        return false;
    if (!clientRooms(r))
        return false;
    // Clients without a name go; ID numbers and phones lose their spaces.
    if (!r.exec(QStringLiteral("delete from baseinfo where flag=2 and coalesce(name, '')=''")) ||
        !r.exec(QStringLiteral("update baseinfo set expand2=replace(expand2, ' ', ''), "
                               "expand4=replace(expand4, ' ', '') where flag=2 and (expand2 like "
                               "'% %' or expand4 like '% %')")))
        return false;
    if (!Audit::record(connection, {QStringLiteral("数据整理"), QString(), QString(), {}})) {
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

} // namespace DataTidy
