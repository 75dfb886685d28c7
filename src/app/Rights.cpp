/*
 * Maps the flag columns of an operator record to the form kinds and class-named windows they open,
 * and keeps the logged-in operator's granted columns in one process-wide Session. Lookups walk the
 * table in order and return the first right that names the kind or window, so a kind listed under
 * two rights is governed only by the earlier one. load starts from every right and narrows to none
 * once an operator id is given. It then grants each flag column that reads as set.
 */
#include "app/Rights.h"

#include "data/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Rights {

const QList<Right>& table() {
    // A function-local static, built on the first call; forKind and forWindow return pointers into
    // it, and those pointers stay valid for the life of the program.
    static const QList<Right> rights = {
        {QStringLiteral("is_field3"), QStringLiteral("操作员管理"), {35}, {}},
        {QStringLiteral("expand10"),
         QStringLiteral("控制台"),
         {109, 42, 43, 5},
         {QStringLiteral("TfrmSjql"), dataTidy()}},
        {QStringLiteral("expand21"), QStringLiteral("客户资料"), {13}, {}},
        {QStringLiteral("isby8"), QStringLiteral("信息综合查询"), {1}, {}},
        // The audit trail is listed beside the browse windows and read like them.
        {QStringLiteral("expand11"),
         QStringLiteral("数据浏览"),
         {110, 52, 53, 90, 113, 121},
         {QStringLiteral("TfrmAuditLog")}},
        {QStringLiteral("expand17"),
         QStringLiteral("财务流水帐"),
         {2},
         {QStringLiteral("TfrmStat_mx3_1")}},
        {QStringLiteral("expand22"),
         QStringLiteral("费用纠正"),
         {111, 26, 112, 87},
         {QStringLiteral("TfrmCwfx")}},
        {QStringLiteral("expand25"),
         QStringLiteral("房屋信息"),
         {14},
         {QStringLiteral("RoomOrder")}},
        {QStringLiteral("is_field1"), QStringLiteral("每月抄表"), {27}, {}},
        {QStringLiteral("isby3"), QStringLiteral("批量抄表"), {9}, {}},
        {QStringLiteral("is_field2"), QStringLiteral("租户交钱"), {28}, {}},
        {QStringLiteral("isby25"),
         QStringLiteral("房屋信息强行变更"),
         {kForcedChangeKind},
         {QStringLiteral("TfrmYskbg")}},
        {QStringLiteral("is_field4"), QStringLiteral("快速创建基础数据"), {81, 66, 83}, {}},
    };
    return rights;
}

const Right* forKind(int kind) {
    for (const Right& r : table())
        if (r.kinds.contains(kind))
            return &r;
    return nullptr;
}

const Right* forWindow(const QString& className) {
    for (const Right& r : table())
        if (r.windows.contains(className))
            return &r;
    return nullptr;
}

Session& Session::current() {
    static Session session;
    return session;
}

void Session::grantAll() {
    m_all = true;
    m_columns.clear();
}

void Session::load(Connection& connection, qint64 operatorId) {
    // Calling grantAll first clears the columns left by an earlier operator, so a second load
    // never keeps old rights.
    grantAll();
    if (operatorId == 0)
        return;
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("select * from baseinfo where flag=9 and id=?"));
    q.addBindValue(operatorId);
    m_all = false;
    if (!q.exec() || !q.next())
        return; // an operator we cannot read gets nothing
    if (q.value(QStringLiteral("code")).toString() == QLatin1String("system")) {
        m_all = true;
        return;
    }
    for (const Right& r : table()) {
        const QVariant v = q.value(r.column);
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s.toDouble() != 0.0)
            m_columns.insert(r.column);
    }
}

bool Session::has(const Right& right) const {
    return m_all || m_columns.contains(right.column);
}

bool Session::mayOpenKind(int kind) const {
    const Right* r = forKind(kind);
    // A kind that no right names is allowed; one that is named needs that right or the all flag.
    return !r || has(*r);
}

bool Session::mayOpenWindow(const QString& className) const {
    const Right* r = forWindow(className);
    return !r || has(*r);
}

QString deniedText(const Right& right) {
    return QStringLiteral("没有“%1”权限").arg(right.caption);
}

} // namespace Rights
