#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Connection;

// Reading the audit trail: the rows of a period, narrowed by operator and room, newest first.
// The trail is only ever read here; nothing in the program edits its rows.
namespace AuditLog {

struct Filter {
    QDate from;           // first day, inclusive
    QDate to;             // last day, inclusive
    QString operatorName; // exact operator; blank for all
    QString room;         // part of the room code; blank for all
};

struct Row {
    qint64 id = 0;
    QString at;
    QString operatorName;
    QString action;
    QString table;
    QString recordId;
    QString room;    // the room of the changed record, when it still exists or the change names it
    QString changes; // readable: "column: old → new" joined by "；"
};

// One statement over the trail and the records it names, so a long trail reads in one pass.
QString Sql(const Filter& filter);
QList<Row> Rows(Connection& connection, const Filter& filter);

// The operators that appear in the trail, for the filter's list.
QStringList Operators(Connection& connection);

// The stored changes as one line, each column by its caption ("实收金额: 1044 → 1000"); a
// column of another table than the row's carries that table's name ("房屋租金有效期").
QString ReadableChanges(const QString& stored, const QString& table = {});
// The caption of a changed column; a column without one is shown by its name.
QString ColumnCaption(const QString& table, const QString& column);

} // namespace AuditLog
