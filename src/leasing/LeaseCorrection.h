#pragma once

#include "masterdata/Picked.h"

#include <QString>
#include <QVariantMap>

class Dataset;
class TDM;

// Correction of what a check-in recorded: the lease list (current, all, history), editing a
// lease with its tenants, and deleting a lease. Works on the data module's lease dataset.
// Rent, payment type, settlement day and dates corrected here stay on the lease: the room's
// rent and paid-until date are changed only by check-in, payment and the forced change.
class LeaseCorrection {
public:
    explicit LeaseCorrection(TDM& dm);
    Dataset& leases() const { return m_leases; }

    // "查询显示" (active leases matching the three texts), "查询历史" (inactive ones),
    // "全部数据" (every active lease).
    void Query(const QString& roomCode, const QString& displayCode, const QString& tenant);
    void History(const QString& roomCode, const QString& displayCode, const QString& tenant);
    void All();

    // "编辑": false (told) without a lease.
    bool BeginEdit();
    bool isEditing() const;
    // Leaving an amount or reading: empty becomes 0, a non-number is told (false).
    bool AmountLeft(const QString& field);
    void PickTenant(const PickedClient& client);
    void PickCoTenant(int n, const PickedClient& client);

    // "保存": the lease and, for an active lease, its tenants' room links, in one transaction.
    bool Save();
    // "取消"
    void Cancel();
    // "删除": asks, then removes the lease; an active lease also frees its room and its
    // tenants. Refused while the room has an unpaid bill.
    bool Delete();

private:
    QString filter(bool active, const QString& roomCode, const QString& displayCode,
                   const QString& tenant) const;
    void reopen(const QString& sql);

    TDM& m_dm;
    Dataset& m_leases;
    QVariantMap m_before;
};
