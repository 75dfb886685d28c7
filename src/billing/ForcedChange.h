#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class Connection;

// Putting right a room's paid-until date and the payment type of its active lease, when the
// rent cycle left them wrong. Both change together, with one audit row, or neither does.
namespace ForcedChange {

// The occupied rooms whose code and display code contain the texts, in display order, each
// with its active lease's tenant `zkhname`, `startdate`, `jzlx` and `enddate`.
QString OccupiedRoomsSql(const QString& roomCode = {}, const QString& displayCode = {});

// The payment types the window offers.
QStringList PaymentTypes();

// The payment type of the room's active lease, empty without one.
QString LeaseType(Connection& connection, qint64 roomId);

// Writes the room's paid-until date and the active lease's payment type with the audit row
// "强行变更" in one transaction. False with the reason in `why` when the date is missing,
// the type is blank, the room is not let, or a statement fails; nothing is changed then.
bool Save(Connection& connection, qint64 roomId, const QDate& paidUntil, const QString& type,
          QString* why = nullptr);

} // namespace ForcedChange
