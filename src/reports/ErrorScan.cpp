#include "reports/ErrorScan.h"

#include "data/AccessSql.h"
#include "data/Audit.h"
#include "data/Connection.h"
#include "data/SqlError.h"
#include "data/Transaction.h"
#include "reports/ReportSql.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// How the scan reaches the results of the room-by-room procedure the office has always used:
//  - Occupancy: a room is occupied exactly when an active lease carries its number.
//  - Settlement day: every active lease of a room number whose day disagrees takes the day of
//    the room's rent validity date, or 0 (month end) after the 28th. A lease without settlement
//    day, or a room without date, is left alone, as the procedure's comparisons leave them.
//  - Check 1 compares each occupied room with the latest paid bill (by billing month, then the
//    newest) of its room number and of the tenant of the room's first active lease; the tenant
//    name is compared as text, an absent name as "".
//  - Dates are yyyy-mm-dd texts, so days are cut from the text.

namespace ErrorScan {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The list text of the third check: every known type followed by "|".
QString typeListText() {
    return paymentTypes().join(QLatin1Char('|')) + QLatin1Char('|');
}

QString dayOf(const QString& column) {
    return QStringLiteral("CAST(substr(nullif(%1,''),9,2) AS INTEGER)").arg(column);
}

void run(Connection& connection, const QString& sql) {
    QSqlQuery q(connection.database());
    if (!q.exec(sql))
        ReportSql::fail(sql, q);
}

int countOf(Connection& connection, const QString& accessSql) {
    const AccessSql::Translation t = AccessSql::translate(accessSql);
    if (!t.ok)
        throw SqlError(accessSql, t.error);
    const QString sql = QStringLiteral("SELECT count(*) FROM (") + t.sql + QLatin1Char(')');
    QSqlQuery q(connection.database());
    if (!q.exec(sql) || !q.next())
        ReportSql::fail(sql, q);
    return q.value(0).toInt();
}

QStringList statements() {
    const QString roomDay = dayOf(QStringLiteral("a.zjyxq"));
    QStringList list;
    // Occupancy, both ways; only the rooms that change are written.
    list << QStringLiteral("UPDATE baseinfo SET expand10=0 WHERE flag=4 AND expand10 IS NOT 0 AND "
                           "code NOT IN (SELECT fw_code FROM client_into WHERE istrue=1 AND "
                           "fw_code IS NOT NULL)")
         << QStringLiteral("UPDATE baseinfo SET expand10=1 WHERE flag=4 AND expand10 IS NOT 1 AND "
                           "code IN (SELECT fw_code FROM client_into WHERE istrue=1)");
    // Settlement days: first the days up to the 28th, then month end for later days.
    list << QStringLiteral(
                "UPDATE client_into SET jfdate=(SELECT %1 FROM baseinfo a WHERE a.flag=4 AND "
                "a.code=client_into.fw_code AND %1<=28 ORDER BY a.id LIMIT 1) "
                "WHERE istrue=1 AND fw_code IN (SELECT b.fw_code FROM baseinfo a JOIN "
                "client_into b ON a.code=b.fw_code WHERE a.flag=4 AND b.istrue=1 AND "
                "%1<>b.jfdate AND %1<=28)")
                .arg(roomDay)
         << QStringLiteral("UPDATE client_into SET jfdate=0 WHERE istrue=1 AND fw_code IN (SELECT "
                           "b.fw_code FROM baseinfo a JOIN client_into b ON a.code=b.fw_code "
                           "WHERE a.flag=4 AND b.istrue=1 AND b.jfdate<>0 AND %1>28)")
                .arg(roomDay);
    // Check 1: the latest paid bill of each occupied room's tenant.
    list << QStringLiteral("UPDATE baseinfo SET is_sc=0 WHERE flag=4 AND is_sc IS NOT 0")
         << QStringLiteral("DROP TABLE IF EXISTS temp.es_rooms")
         << QStringLiteral(
                "CREATE TEMP TABLE es_rooms AS SELECT r.id AS id,r.zjyxq AS zjyxq,(SELECT c.id "
                "FROM cb c WHERE c.fw_code=r.code AND c.lxr=r.name AND c.isover=1 ORDER BY "
                "c.thismonth DESC,c.id DESC LIMIT 1) AS bill FROM (SELECT a.id AS id,a.code AS "
                "code,a.zjyxq AS zjyxq,coalesce((SELECT l.zkhname FROM client_into l WHERE "
                "l.istrue=1 AND l.fw_code=a.code ORDER BY l.id LIMIT 1),'') AS name FROM "
                "baseinfo a WHERE a.flag=4 AND a.expand10=1) r")
         // A room still on the placeholder date is reported with the date its latest paid bill
         // gives (none without paid bills); any other room when its bill ends on another day.
         << QStringLiteral(
                "UPDATE baseinfo SET is_sc=1,www_date=f.expected FROM (SELECT e.id AS id,c.zjyxq "
                "AS expected FROM es_rooms e LEFT JOIN cb c ON c.id=e.bill WHERE "
                "substr(e.zjyxq,1,10)='2000-01-01' OR (e.bill IS NOT NULL AND "
                "coalesce(%1,'')<>coalesce(%2,''))) f WHERE baseinfo.id=f.id")
                .arg(ReportSql::dayKey(QStringLiteral("c.zjyxq")),
                     ReportSql::dayKey(QStringLiteral("e.zjyxq")))
         << QStringLiteral("DROP TABLE temp.es_rooms");
    // Check 3: payment types.
    list << QStringLiteral("UPDATE client_into SET is_sc=0 WHERE istrue=1 AND is_sc IS NOT 0")
         << QStringLiteral("UPDATE client_into SET is_sc=1 WHERE istrue=1 AND "
                           "instr(%1,coalesce(jzlx,'')||'|')=0")
                .arg(ReportSql::quoted(typeListText()));
    return list;
}

// One row of `table` by id, every column, for the audit row.
QVariantMap stored(Connection& connection, const QString& table, qint64 id) {
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id=?"));
    q.addBindValue(id);
    QVariantMap row;
    if (q.exec() && q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), q.value(i));
    }
    return row;
}

// Writes `columns` of one record and its audit row in one transaction. False (told to the
// operator, logged) when anything failed; nothing is changed then.
bool write(Connection& connection, const QString& action, const QString& table,
           const QString& condition, qint64 id, const QVariantMap& values) {
    QString why;
    {
        Transaction tx(connection);
        const QVariantMap before = stored(connection, table, id);
        QStringList sets;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << it.key() + QStringLiteral("=?");
        QSqlQuery q(connection.database());
        q.prepare(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                  sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE id=? AND ") + condition);
        for (const QVariant& v : values)
            q.addBindValue(v);
        q.addBindValue(id);
        if (!tx.isActive())
            why = s("数据库正被其他程序使用,请稍后再试");
        else if (before.isEmpty())
            why = s("这条记录已经不存在");
        else if (!q.exec())
            why = q.lastError().text();
        else if (q.numRowsAffected() != 1)
            why = s("这条记录已经不存在");
        if (why.isEmpty()) {
            const QVariantMap after = stored(connection, table, id);
            if (!Audit::record(connection, {action, table, QString::number(id),
                                            Audit::diff(values.keys(), before, after)}))
                why = s("写入操作记录失败");
        }
        if (why.isEmpty() && !tx.commit())
            why = s("提交失败");
    }
    if (why.isEmpty())
        return true;
    TclassFileBase().WriteErrorLog(why);
    showInfo(s("没有保存,数据没有任何改变:\n") + why);
    return false;
}

} // namespace

const QStringList& paymentTypes() {
    static const QStringList types = {s("月交租"),   s("双月交租"), s("季度交租"), s("四月交租"),
                                      s("五月交租"), s("半年交租"), s("年交租"),   s("2年交租"),
                                      s("3年交租"),  s("5年交租"),  s("10年交租"), s("20年交租"),
                                      s("30年交租"), s("40年交租"), s("50年交租"), s("按天交租")};
    return types;
}

bool paymentTypeAccepted(const QString& type) {
    return typeListText().contains(type + QLatin1Char('|'));
}

Findings run(Connection& connection, const std::function<void(int, int)>& progress) {
    const QStringList list = statements();
    const int total = int(list.size()) + 2;
    Transaction tx(connection);
    if (!tx.isActive())
        throw SqlError(QStringLiteral("BEGIN"), s("数据库正被其他程序使用,请稍后再试"));
    for (int i = 0; i < list.size(); ++i) {
        run(connection, list[i]);
        if (progress)
            progress(i + 1, total);
    }
    Findings f;
    f.paidUntil = countOf(connection, paidUntilSql());
    f.building = countOf(connection, buildingSql());
    f.paymentType = countOf(connection, paymentTypeSql());
    if (progress)
        progress(total - 1, total);
    f.staleBills = countOf(connection, staleBillsSql());
    if (!tx.commit())
        throw SqlError(QStringLiteral("COMMIT"), s("提交失败"));
    if (progress)
        progress(total, total);
    return f;
}

QString paidUntilSql() {
    return s("select a.id,a.code,l.zkhname as khname,l.jzlx,l.jfdate,a.yskye,a.zjyxq,a.www_date "
             "from baseinfo a left join client_into l on (l.fw_id=a.id and l.istrue=true) "
             "where a.flag=4 and a.expand10=true and a.is_sc=true order by a.bm_id,a.id");
}

QString buildingSql() {
    // A room without building number is reported too: it matches no building either.
    return s("select a.id,a.code,a.expand7,a.expand30,l.zkhname as khname from baseinfo a "
             "left join client_into l on (l.fw_id=a.id and l.istrue=true) where a.flag=4 and "
             "a.expand10=true and (a.expand7 is null or a.expand7 not in (select expand4 from "
             "baseinfo where flag=16 and expand4 is not null)) order by a.bm_id,a.id");
}

QString paymentTypeSql() {
    return s("select id,fw_code,zkhname,fwzj,jzlx,sbyj,yjfy,is_sc from client_into where "
             "istrue=true and is_sc=true order by bm_id,id");
}

QString staleBillsSql() {
    return s("select c.id,c.fw_code,c.lxr,c.thismonth,(select top 1 a.zjyxq from baseinfo a "
             "where a.flag=4 and a.code=c.fw_code) as fwzjyxq,c.jzlx,c.fwzj,c.ysje,c.isover,"
             "c.istrue,c.bm_id from cb c where c.isover=false and c.istrue=true and c.fwzj>0 and "
             "c.thismonth<(select top 1 year(a.zjyxq)*100+month(a.zjyxq) from baseinfo a where "
             "a.flag=4 and a.code=c.fw_code) order by c.bm_id,c.id");
}

QString buildingsSql() {
    return s("select expand4,code from baseinfo where flag=16 and expand4 is not null and "
             "expand4<>'' order by expand4");
}

bool setPaidUntil(Connection& connection, qint64 roomId, const QDate& paidUntil) {
    if (!paidUntil.isValid()) {
        showInfo(s("租金有效期不能为空!"));
        return false;
    }
    return write(connection, s("错误识别修改租金有效期"), QStringLiteral("baseinfo"),
                 QStringLiteral("flag=4"), roomId,
                 {{QStringLiteral("zjyxq"), paidUntil.toString(QStringLiteral("yyyy-MM-dd"))}});
}

bool setBuilding(Connection& connection, qint64 roomId, const QString& buildingNumber) {
    const QString number = buildingNumber.trimmed();
    if (number.isEmpty()) {
        showInfo(s("楼栋号不能为空!"));
        return false;
    }
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag=16 AND expand4=?"));
    q.addBindValue(number);
    if (!q.exec() || !q.next() || q.value(0).toInt() == 0) {
        showInfo(s("楼栋号“") + number + s("”不存在,请选择已有的楼栋号!"));
        return false;
    }
    return write(connection, s("错误识别修改楼栋号"), QStringLiteral("baseinfo"),
                 QStringLiteral("flag=4"), roomId,
                 {{QStringLiteral("expand7"), number}, {QStringLiteral("expand30"), number}});
}

bool setPaymentType(Connection& connection, qint64 leaseId, const QString& type) {
    if (!paymentTypes().contains(type)) {
        showInfo(s("收费类型不正确,请从列表中选择!"));
        return false;
    }
    return write(connection, s("错误识别修改收费类型"), QStringLiteral("client_into"),
                 QStringLiteral("istrue=1"), leaseId, {{QStringLiteral("jzlx"), type}});
}

bool deleteStaleBill(Connection& connection, std::optional<qint64> billId) {
    if (!billId) {
        showInfo(s("没有数据可以删除！"));
        return false;
    }
    if (!askYesNo(s("是否要删除?")))
        return false;
    QString why;
    {
        Transaction tx(connection);
        const QVariantMap row = stored(connection, QStringLiteral("cb"), *billId);
        QSqlQuery q(connection.database());
        // Only while still unpaid: a bill paid since the scan is money received.
        q.prepare(QStringLiteral("DELETE FROM cb WHERE id=? AND isover=0"));
        q.addBindValue(*billId);
        if (!tx.isActive())
            why = s("数据库正被其他程序使用,请稍后再试");
        else if (!q.exec())
            why = q.lastError().text();
        else if (q.numRowsAffected() != 1)
            why = s("这张收费单已经交费或已经删除");
        if (why.isEmpty()) {
            QList<Audit::Change> changes;
            for (const char* column : {"fw_code", "lxr", "thismonth", "cb_update", "zjyxq", "jzlx",
                                       "fwzj", "ysje", "ssje", "yskye", "cbdatetime"})
                changes.append({s(column), row.value(s(column)), QVariant()});
            if (!Audit::record(connection, {s("错误识别删除收费单"), QStringLiteral("cb"),
                                            QString::number(*billId), changes}))
                why = s("写入操作记录失败");
        }
        if (why.isEmpty() && !tx.commit())
            why = s("提交失败");
    }
    if (why.isEmpty())
        return true;
    TclassFileBase().WriteErrorLog(why);
    showInfo(s("收费单没有删除,数据没有任何改变:\n") + why);
    return false;
}

QString nothingToEdit() {
    return s("没有数据可以编辑！");
}

QString nothingToView() {
    return s("没有数据可以查看！");
}

} // namespace ErrorScan
