/*
 * Keeps the audit trail in the audit_log table. diff walks the given columns and keeps only those
 * whose values differ. changesText turns that list into a compact JSON array, and changesFromText
 * reads it back. record inserts one row with the clock time, the runtime operator name, the
 * entry's fields and that JSON text.
 */
#include "data/Audit.h"

#include "data/Connection.h"
#include "data/RuntimeSettings.h"
#include "services/Clock.h"
#include "services/TclassFileBase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Numbers of any width become JSON doubles and booleans become 1 or 0, so changesFromText gives
// them back as numbers, not as their original types; an invalid or null value becomes JSON null.
QJsonValue toJson(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v.toString();
    }
}

// Null and invalid count as equal to each other and differ from anything else, an empty string
// included. Otherwise, when both texts parse as numbers, they are compared as numbers: 10 and
// "10.0" both give 10.0 and are equal. "abc" and "abc " fail to parse, fall to text comparison and
// differ.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    bool okA = false, okB = false;
    const double da = a.toString().toDouble(&okA);
    const double db = b.toString().toDouble(&okB);
    if (okA && okB)
        return da == db;
    return a.toString() == b.toString();
}

} // namespace

namespace Audit {

QString changesText(const QList<Change>& changes) {
    QJsonArray list;
    for (const Change& c : changes) {
        QJsonObject o;
        o.insert(QStringLiteral("column"), c.column);
        o.insert(QStringLiteral("old"), toJson(c.oldValue));
        o.insert(QStringLiteral("new"), toJson(c.newValue));
        list.append(o);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QList<Change> changesFromText(const QString& text) {
    QList<Change> changes;
    // Text that is not a JSON array parses to an empty array, so the result is an empty list.
    const QJsonArray list = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        changes.append({o.value(QStringLiteral("column")).toString(),
                        o.value(QStringLiteral("old")).toVariant(),
                        o.value(QStringLiteral("new")).toVariant()});
    }
    return changes;
}

QList<Change> diff(const QStringList& columns, const QVariantMap& before,
                   const QVariantMap& after) {
    QList<Change> changes;
    for (const QString& c : columns) {
        const QVariant o = before.value(c);
        const QVariant n = after.value(c);
        if (!sameValue(o, n))
            changes.append({c, o, n});
    }
    return changes;
}

bool record(Connection& connection, const Entry& entry) {
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("INSERT INTO audit_log (at, operator, action, tablename, record_id, "
                             "changes) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.addBindValue(RuntimeSettings::instance().operatorName);
    q.addBindValue(entry.action);
    q.addBindValue(entry.table);
    q.addBindValue(entry.recordId);
    q.addBindValue(changesText(entry.changes));
    // On failure the error is written to the log and false is returned; whether the surrounding
    // transaction is rolled back is up to the caller.
    if (q.exec())
        return true;
    TclassFileBase().WriteErrorLog(QStringLiteral("审计记录写入失败：") + entry.action +
                                   QLatin1Char(' ') + q.lastError().text());
    return false;
}

} // namespace Audit
