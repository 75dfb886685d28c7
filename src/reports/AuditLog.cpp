/*
 * Reads the audit trail for display. Sql joins each audit_log row to the cb, room, contract or
 * check-out record it names, in order to find a room code, and adds the period, operator and room
 * filters. Rows runs that statement and turns each stored change list into one readable line, and
 * Operators lists the distinct operator names. ColumnCaption turns a column name into a caption: a
 * "table.column" name is resolved through the named table, meter and fee columns use the names set
 * in RuntimeSettings, a few room columns have their own captions, and the rest come from a fixed
 * table.
 */
#include "reports/AuditLog.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"

#include <QHash>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese literals in this file decode correctly.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Null and invalid values are both shown as (空), so an emptied field reads differently from an
// empty string.
QString shown(const QVariant& v) {
    return v.isNull() || !v.isValid() ? s("(空)") : v.toString();
}

// The room code of whichever record the row names (at most one of the joins matches).
QString roomOfRecord() {
    // The nested iif takes the first non-null room among the bill, the room record, the contract
    // and the check-out, and falls back to ''.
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
        // SqlText::likeText prepares the room text for use inside the like pattern.
        const QString like = s(" like '%") + SqlText::likeText(room) + s("%'");
        // Matches the room found through the joins, or, when none of the four joins found a record
        // (as when it was deleted), the room text anywhere in the stored changes.
        sql += s(" and (") + roomOfRecord() + like +
               s(" or (c.id is null and r.id is null and i.id is null and t.id is null and "
                 "l.changes") +
               like + s("))");
    }
    // Newest first; l.id breaks ties between entries that share the same timestamp.
    return sql + s(" order by l.at desc,l.id desc");
}

QList<Row> Rows(Connection& connection, const Filter& filter) {
    Dataset ds(&connection);
    AllClasses().dataType.OpenSql(Sql(filter), ds);
    QList<Row> out;
    // Reserves one entry per record, then reads each row by moving the dataset's current row.
    out.reserve(ds.recordCount());
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.setRow(row);
        out.append({ds.value(s("id")).toLongLong(), ds.value(s("at")).toString(),
                    ds.value(s("operator")).toString(), ds.value(s("action")).toString(),
                    ds.value(s("tablename")).toString(), ds.value(s("record_id")).toString(),
                    ds.value(s("room")).toString(),
                    ReadableChanges(ds.value(s("changes")).toString(),
                                    ds.value(s("tablename")).toString())});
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

QString ColumnCaption(const QString& table, const QString& column) {
    // dot > 0 means a name that begins with a dot is not split and is looked up as a whole.
    const int dot = column.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString other = column.left(dot);
        static const QHash<QString, QString> tables = {{s("baseinfo"), s("房屋")},
                                                       {s("client_into"), s("合同")},
                                                       {s("cb"), s("收费单")},
                                                       {s("tf"), s("退房单")}};
        const QString name = column.mid(dot + 1);
        const QString caption = ColumnCaption(other, name);
        // "baseinfo.zjyxq" resolves zjyxq to 租金有效期, which differs from the name, so it becomes
        // 房屋租金有效期; "baseinfo.xyz" resolves to itself and is returned unchanged as "baseinfo.xyz".
        // An unlisted table keeps its own name as the prefix.
        return caption == name ? column : tables.value(other, other) + caption;
    }
    const RuntimeSettings& n = RuntimeSettings::instance();
    const auto named = [](const QString& custom, const char* fallback) {
        return custom.trimmed().isEmpty() ? s(fallback) : custom;
    };
    // The meters: current and previous reading, usage and charge, by the office's own names.
    const QString meters[4] = {named(n.ls, "冷水"), named(n.rs, "热水"), named(n.db, "电表"),
                               named(n.mq, "煤气")};
    // Row m belongs to meter m and column k to meterParts[k]; "lsyl" is found at m=0, k=2, which
    // gives the cold-water name followed by 用量.
    static const char* const meterColumns[4][4] = {{"ls", "upls", "lsyl", "lsfy"},
                                                   {"rs", "uprs", "rsyl", "rsfy"},
                                                   {"df", "upydl", "ydl", "ydfy"},
                                                   {"mq", "upmqyl", "mqyl", "mqfy"}};
    static const char* const meterParts[4] = {"现刻度", "前刻度", "用量", "费用"};
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k)
            if (column == QLatin1String(meterColumns[m][k]))
                return meters[m] + s(meterParts[k]);
    // The check-in columns rzds and rzqt share their captions with dsf and swf, fee 0 and fee -1.
    if (column == QLatin1String("dsf") || column == QLatin1String("rzds"))
        return named(n.feeName(0), "卫生费");
    if (column == QLatin1String("swf") || column == QLatin1String("rzqt"))
        return named(n.feeName(-1), "其他费");
    for (int i = 1; i <= 6; ++i)
        if (column == QLatin1String("field") + QString::number(i))
            return named(n.feeName(i), "自定义费用");
    // Checked before the general table, so code and expand10 get these captions only for room
    // rows; any other table shows them by name.
    if (table == QLatin1String("baseinfo")) {
        if (column == QLatin1String("code"))
            return s("房号");
        if (column == QLatin1String("expand10"))
            return s("已出租");
        if (column == QLatin1String("yskye"))
            return s("结余");
    }
    static const QHash<QString, QString> captions = {{s("zjyxq"), s("租金有效期")},
                                                     {s("zjyxq_zx"), s("当前租金有效期")},
                                                     {s("jzlx"), s("收费类型")},
                                                     {s("yskye"), s("结余")},
                                                     {s("up_yskye"), s("上次结余")},
                                                     {s("ysje"), s("应收金额")},
                                                     {s("ssje"), s("实收金额")},
                                                     {s("zj"), s("合计")},
                                                     {s("isover"), s("已缴费")},
                                                     {s("cldate"), s("财务收费日期")},
                                                     {s("oprman_sf"), s("收费人")},
                                                     {s("oprman_cb"), s("抄表人")},
                                                     {s("dxze"), s("大写金额")},
                                                     {s("fwzj"), s("租金")},
                                                     {s("znj"), s("滞纳金")},
                                                     {s("lxr"), s("联系人")},
                                                     {s("fw_code"), s("房号")},
                                                     {s("thismonth"), s("抄表月份")},
                                                     {s("cb_update"), s("收租开始日期")},
                                                     {s("cbdatetime"), s("抄表日期")},
                                                     {s("zjdf"), s("电费加收度数")},
                                                     {s("istrue"), s("有效")},
                                                     {s("startdate"), s("合同开始日期")},
                                                     {s("enddate"), s("合同结束日期")},
                                                     {s("zkhname"), s("客户名称")},
                                                     {s("tfdate"), s("退房日期")},
                                                     {s("tfje"), s("退还金额")},
                                                     {s("sbyj"), s("押金")},
                                                     {s("kdrq"), s("财务收费日期")},
                                                     {s("jfdate"), s("结算日")}};
    // Returning the column itself for an unknown name is what the dotted branch above relies on to
    // spot a column without a caption.
    return captions.value(column, column);
}

QString ReadableChanges(const QString& stored, const QString& table) {
    QStringList parts;
    for (const Audit::Change& c : Audit::changesFromText(stored))
        parts << ColumnCaption(table, c.column) + s(": ") + shown(c.oldValue) + s(" → ") +
                     shown(c.newValue);
    // Each change is written as "caption: old → new", and the parts are joined with "；"; a stored
    // text with no changes gives an empty line.
    return parts.join(s("；"));
}

} // namespace AuditLog
