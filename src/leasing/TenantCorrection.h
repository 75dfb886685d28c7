#pragma once

#include <QString>
#include <QVariantMap>

class Dataset;
class TDM;

// The tenant of a room's current lease: correcting the tenant's record ("修改租户资料"), or
// registering a new client in the old tenant's place on the lease ("更换新的租户"). Both work
// on the data module's client dataset.
class TenantCorrection {
public:
    explicit TenantCorrection(TDM& dm);
    Dataset& client() const { return m_client; }

    // Correcting: the tenant of the active lease of room `roomCode`, in edit state. False
    // (told) when the room has no active lease or its tenant is missing.
    bool LoadTenant(const QString& roomCode);
    // Changing: a new client for room `roomId`, in insert state. False (told) when the room
    // has no active lease.
    bool StartNewTenant(qint64 roomId);

    // Leaving the identity number: a valid number gives native place, birth date and sex.
    void IdNumberLeft();

    // "保存" of the correction: the client and the phone and number on the active lease.
    bool SaveTenant();
    // "保存" of the change: the new client, and the lease now names it. The chosen client is
    // left as the picked client.
    bool SaveNewTenant();

    qint64 roomId() const { return m_roomId; }
    QString roomCode() const { return m_roomCode; }

private:
    bool loadRoom(const QString& condition);

    TDM& m_dm;
    Dataset& m_client;
    qint64 m_roomId = 0;
    QString m_roomCode;
    qint64 m_leaseId = 0;
    QVariantMap m_before;
};
