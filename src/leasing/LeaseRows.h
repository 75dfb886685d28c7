#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Dataset;

// Pieces shared by check-in and the lease corrections.
namespace LeaseRows {

// The address of the room's building (the building record's `code`), empty without one.
QString BuildingAddress(Dataset& scratch, const QString& roomCode);

// Links a client to the room of a lease: room id, check-in date, room code and building
// address. True when the statement ran.
bool AttachClient(Dataset& scratch, qint64 clientId, qint64 roomId, const QString& roomCode,
                  const QDate& startdate, const QString& address);

// True when the client record exists (kind 2); a co-tenant box showing nobody is skipped.
bool ClientExists(Dataset& scratch, qint64 clientId);

// The current row of `ds` as column -> value.
QVariantMap RowValues(const Dataset& ds);

// After a failed save whose transaction was rolled back: shows the stored rows again and
// puts the row the operator was typing back into its insert or edit state with the values
// it had, so nothing typed is lost and the next save starts from what is really stored.
void ReopenUnsaved(Dataset& ds, const QVariantMap& values, bool wasInsert);

// An amount box's text: empty becomes "0", an amount is kept rounded to cents; false (told)
// when it is no amount.
bool LeaveAmount(Dataset& ds, const QString& field);
// A meter reading's text: empty becomes "0"; false (told) when it is no number.
bool LeaveReading(Dataset& ds, const QString& field);

// Every listed amount field holds an amount, kept rounded to cents; tells and answers false
// at the first that does not.
bool AllAmounts(Dataset& ds, const QStringList& fields);

// Every listed field holds a number (empty counts as 0); tells and answers false otherwise.
bool AllNumbers(Dataset& ds, const QStringList& fields);

} // namespace LeaseRows
