#include "reports/AuditLog.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QString shown(const QVariant& v) {
    return v.isNull() || !v.isValid() ? s("(空)") : v.toString();
}

// The room code of whichever record the row names (at most one of the joins matches).
QString roomOfRecord() {
    return s("iif(not isnull(c.fw_code),c.fw_code,iif(not isnull(r.code),r.code,"
             "iif(not isnull(i.fw_code),i.fw_code,iif(isnull(t.fw_code),'',t.fw_code))))");
}

} // namespace

namespace AuditLog {

QString Sql(const Filter& filter) {
    // The room comes from the changed record; a deleted record is found through its changes.
    QString sql = s("select l.id,l.at,l.operator,l.action,l.tablename,l.record_id,l.changes,") +
                  roomOfRecord() +
                  s(" as room from audit_log l "
                    "left join cb c on (l.tablename='cb' and c.id=l.record_id) "
                    "left join baseinfo r on (l.tablename='baseinfo' and r.flag=4 and "
                    "r.id=l.record_id) "
                    "left join client_into i on (l.tablename='client_into' and i.id=l.record_id) "
                    "left join tf t on (l.tablename='tf' and t.id=l.record_id) where 1=1");
    if (filter.from.isValid())
        sql += s(" and l.at>=") + SqlText::quoted(filter.from.toString(s("yyyy-MM-dd")));
    if (filter.to.isValid())
        sql += s(" and l.at<") + SqlText::quoted(filter.to.addDays(1).toString(s("yyyy-MM-dd")));
    if (!filter.operatorName.trimmed().isEmpty())
        sql += s(" and l.operator=") + SqlText::quoted(filter.operatorName.trimmed());
    const QString room = filter.room.trimmed();
    if (!room.isEmpty()) {
        const QString like = s(" like '%") + SqlText::likeText(room) + s("%'");
        sql += s(" and (") + roomOfRecord() + like +
               s(" or (c.id is null and r.id is null and i.id is null and t.id is null and "
                 "l.changes") +
               like + s("))");
    }
    return sql + s(" order by l.at desc,l.id desc");
}

QList<Row> Rows(Connection& connection, const Filter& filter) {
    Dataset ds(&connection);
    AllClasses().dataType.OpenSql(Sql(filter), ds);
    QList<Row> out;
    out.reserve(ds.recordCount());
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.setRow(row);
        out.append({ds.value(s("id")).toLongLong(), ds.value(s("at")).toString(),
                    ds.value(s("operator")).toString(), ds.value(s("action")).toString(),
                    ds.value(s("tablename")).toString(), ds.value(s("record_id")).toString(),
                    ds.value(s("room")).toString(),
                    ReadableChanges(ds.value(s("changes")).toString())});
    }
    return out;
}

QStringList Operators(Connection& connection) {
    Dataset ds(&connection);
    AllClasses().dataType.OpenSql(
        s("select distinct operator from audit_log where operator is not null and operator<>'' "
          "order by operator"),
        ds);
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.setRow(row);
        out << ds.value(s("operator")).toString();
    }
    return out;
}

QString ReadableChanges(const QString& stored) {
    QStringList parts;
    for (const Audit::Change& c : Audit::changesFromText(stored))
        parts << c.column + s(": ") + shown(c.oldValue) + s(" → ") + shown(c.newValue);
    return parts.join(s("；"));
}

} // namespace AuditLog
