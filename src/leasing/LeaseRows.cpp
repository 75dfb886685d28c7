/*
 * Row helpers for lease corrections. They look up a room's building and link clients to a room in
 * `baseinfo`, snapshot a dataset row, restore typed values after a failed save, and check amount
 * and reading boxes on leave. The SQL helpers run through the global dataType on a scratch dataset
 * the caller passes in and reuses, so each result must be read before the next call.
 */
#include "leasing/LeaseRows.h"

#include "data/Dataset.h"
#include "data/LeaveRules.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"

#include <QDate>

namespace LeaseRows {

// Joins the room row (flag=4) to its building row (flag=16) through room expand7 = building
// expand4; an empty string when no building matches.
QString BuildingAddress(Dataset& scratch, const QString& roomCode) {
    AllClasses().dataType.OpenSql(
        QStringLiteral("select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 "
                       "and a.expand7=b.expand4 and a.code=") +
            SqlText::quoted(roomCode),
        scratch);
    return scratch.isEmpty() ? QString() : scratch.valueAt(0, 0).toString();
}

// Writes the room id, the start date, the room code (into both js_man and zdb) and the address
// onto the client's flag=2 row.
bool AttachClient(Dataset& scratch, qint64 clientId, qint64 roomId, const QString& roomCode,
                  const QDate& startdate, const QString& address) {
    return AllClasses().dataType.ExecSql(
        QStringLiteral("update baseinfo set expand8=") + QString::number(roomId) +
            QStringLiteral(",zjyxq=") + SqlText::date(startdate) + QStringLiteral(",js_man=") +
            SqlText::quoted(roomCode) + QStringLiteral(",zdb=") + SqlText::quoted(roomCode) +
            QStringLiteral(",expand6=") + SqlText::quoted(address) +
            QStringLiteral(" where flag=2 and id=") + QString::number(clientId),
        scratch);
}

bool ClientExists(Dataset& scratch, qint64 clientId) {
    return clientId > 0 && AllClasses().dataType.HasRows(
                               QStringLiteral("select id from baseinfo where flag=2 and id=") +
                                   QString::number(clientId),
                               scratch);
}

// Name-to-value map of every field of the current row.
QVariantMap RowValues(const Dataset& ds) {
    QVariantMap values;
    for (const QString& name : ds.fieldNames())
        values.insert(name, ds.value(name));
    return values;
}

// cancel then refresh drops the failed change. An existing row that is found by id returns to edit
// state; otherwise a new row is appended. Every saved value, id included, is then written back
// into the row.
void ReopenUnsaved(Dataset& ds, const QVariantMap& values, bool wasInsert) {
    ds.cancel();
    ds.refresh();
    const QVariant id = values.value(QStringLiteral("id"));
    if (!wasInsert && ds.locate(QStringLiteral("id"), id))
        ds.edit();
    else
        ds.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.setValue(it.key(), it.value());
}

// An empty box becomes integer 0; any other text goes to LeaveRules::LeaveAmountField.
bool LeaveAmount(Dataset& ds, const QString& field) {
    if (ds.value(field).toString().trimmed().isEmpty()) {
        ds.setValue(field, 0);
        return true;
    }
    return LeaveRules::LeaveAmountField(ds, field);
}

bool LeaveReading(Dataset& ds, const QString& field) {
    const QString text = ds.value(field).toString().trimmed();
    if (text.isEmpty()) {
        ds.setValue(field, 0);
        return true;
    }
    return TDM::CheckNumber(text);
}

bool AllAmounts(Dataset& ds, const QStringList& fields) {
    return LeaveRules::AllAmountFields(ds, fields);
}

// Unlike LeaveReading, an empty field is not set to 0 here; each text goes straight to
// CheckNumber.
bool AllNumbers(Dataset& ds, const QStringList& fields) {
    for (const QString& f : fields)
        if (!TDM::CheckNumber(ds.value(f).toString()))
            return false;
    return true;
}

} // namespace LeaseRows
