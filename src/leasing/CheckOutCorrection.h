#pragma once

#include <QString>
#include <QStringList>

class Dataset;
class TDM;

// Corrections of stored check-out records (table `tf`): amounts, dates and readings as typed,
// deletion and reprint. A correction changes only the check-out record; the lease, the room,
// the tenant and the bills keep what the check-out gave them. Each write goes with its audit
// row in one transaction.
namespace CheckOutCorrection {

// Check-outs whose room code contains `room`, newest check-out first.
QString searchSql(const QString& room);
// Every check-out, newest first.
QString allSql();

// Puts the current record into edit state; false (and told) for an empty list.
bool Edit(Dataset& tf);
// The amount in words follows the amount handed back; nothing else is recomputed.
bool Save(TDM& dm, Dataset& tf);
// Asks, then deletes the current record only. False when nothing was deleted.
bool Delete(TDM& dm, Dataset& tf);
// The readings dialog: false (and told) for an empty list, else the record in edit state.
bool EditReadings(Dataset& tf);
// Posts the corrected readings and usages; amounts stay as they are.
bool SaveReadings(TDM& dm, Dataset& tf);

// Leaving an amount or reading box: empty becomes 0, a non-number is told (false).
bool LeaveBox(Dataset& tf, const QString& field);

// The amount boxes of the panel and the reading boxes of the readings dialog.
QStringList amountFields();
QStringList readingFields();

} // namespace CheckOutCorrection
