#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Connection;

// The audit trail: one row per business operation (payment, check-in, correction, ...), written
// by the operation itself inside its own transaction, so the row exists exactly when the change
// does. The program never edits these rows.
namespace Audit {

struct Change {
    QString column;
    QVariant oldValue; // null for a new record
    QVariant newValue; // null for a removed record
};

struct Entry {
    QString action; // what the operator did, in the words of the menu ("租户交钱", "入住登记")
    QString table;    // the main table changed ("cb", "client_into", ...)
    QString recordId; // the id of the main record
    QList<Change> changes;
};

// Writes one row: now from the clock, the logged-in operator. Must be called inside the
// caller's Transaction on `connection`. False when the row could not be written (logged).
bool record(Connection& connection, const Entry& entry);

// The changed columns of a row as stored in `changes`: a JSON array of
// {"column","old","new"} objects.
QString changesText(const QList<Change>& changes);
QList<Change> changesFromText(const QString& text);

// Only the columns whose value differs between `before` and `after` (compared as texts, and
// numbers as numbers), in the order of `columns`.
QList<Change> diff(const QStringList& columns, const QVariantMap& before, const QVariantMap& after);

} // namespace Audit
