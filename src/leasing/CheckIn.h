#pragma once

#include "masterdata/Picked.h"

#include <QString>
#include <QStringList>

class Dataset;
class TDM;

// Check-in of a tenant into a vacant room: a new lease row on the data module's lease dataset
// (which the check-in window binds), the first-period amounts and paid-until date by the
// rent-cycle rules as the operator leaves the boxes, and the save, which writes the room, the
// tenants' records, the lease and its audit row in one transaction.
class CheckIn {
public:
    explicit CheckIn(TDM& dm);

    Dataset& lease() const { return m_lease; }
    const PickedRoom& room() const { return m_room; }

    // Opening the window: the lease dataset reopened empty, a new lease, filled from `room`.
    // False (told) when the room does not exist.
    bool start(const PickedRoom& room);
    // The new lease's starting values (the dataset must be open).
    void NewLease();
    // Room id, codes, deposit, rent, deposit parts and the initial readings of the room's
    // newest check-out; then the amounts and the paid-until date.
    bool FillRoom(const PickedRoom& room);

    // Leaving the start date, end date, settlement day or rent.
    void TermsLeft();
    // Leaving the payment type. True for "按天交租" (rent per day, no settlement day). Only a
    // change to daily rent starts the lease's terms again (no settlement day, the lease ending
    // the day it starts); leaving the box without a new type keeps the end date typed since.
    bool PaymentTypeLeft();
    // Leaving one of the amounts: empty becomes 0, a non-number is told (false); the total
    // follows the amounts.
    bool AmountLeft(const QString& field);
    // Leaving an initial reading: empty becomes 0, a non-number is told (false).
    bool ReadingLeft(const QString& field);

    // The client picker's choice for the main tenant; an invalid one changes nothing.
    void PickTenant(const PickedClient& client);
    // Co-tenant `n` (1..5).
    void PickCoTenant(int n, const PickedClient& client);
    // Co-tenants 1..n-1 can be chosen for `n` occupants.
    static bool CoTenantEnabled(int n, int occupants) { return n >= 1 && n < occupants; }

    // "确定": checks the lease and writes it. True when saved; a refusal or failure is told
    // and leaves the database and the typed lease as they were.
    bool Save();
    qint64 savedLeaseId() const { return m_savedId; }

    // Print queries of the saved lease of a room (the contract and the check-in receipt).
    static QString ContractSql(qint64 roomId);
    static QString ReceiptSql(qint64 roomId);

    static QStringList amountFields();
    static QStringList readingFields();

private:
    void ApplyPaidUntil();
    bool SaveInTransaction();

    TDM& m_dm;
    Dataset& m_lease;
    PickedRoom m_room;
    qint64 m_savedId = 0;
    QString m_typeApplied; // the payment type whose terms the lease has
};
