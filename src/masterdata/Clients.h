#pragma once

#include "masterdata/Picked.h"

#include <QHash>
#include <QString>

class Dataset;
class RecordEditView;

// The client register (kind 2 of baseinfo): its list statements and the rules of adding,
// editing and deleting a client, shared by the register and the client picker.
namespace Clients {

// The register's lists: every active client, or those whose name and identity number contain
// the texts typed.
QString registerAllSql();
QString registerSearchSql(const QString& name, const QString& idNumber);
// The picker's lists, on fewer columns.
QString pickerAllSql();
QString pickerSearchSql(const QString& name);

// Room codes by room id, for the picker's "房号" column (a client's `expand8` is the id of
// the room of the current lease).
QHash<qint64, QString> roomCodesById();

// The client of the current row of a client list, as the picker hands it back.
PickedClient pickedFromCurrent(Dataset& ds);

// What leaving the identity-number box does: a valid number fills the sex, the birth date and,
// when the region is known, the native place of the record being edited; anything else changes
// nothing. True when the record took the number's values.
bool ApplyIdNumber(Dataset& ds, const QString& idNumber);

// 新增 of the picker's quick add: appends a client with the next id and the defaults of a new
// client. The new id, or 0 when the dataset cannot take one.
qint64 QuickAddNew(Dataset& ds);
// 保存并选择: an empty name is told and leaves the record pending (false); otherwise the
// record is posted and the picked client is returned.
bool QuickAddSave(Dataset& ds, PickedClient* picked);

// The register's commands. 新增: a new client with the defaults of a new client, the cursor in
// the name. The new id, or 0.
qint64 NewClient(Dataset& ds, RecordEditView* view);
// 编辑: a client who has a room keeps the name (the leases carry it); the cursor goes to the
// identity number then. False for an empty list.
bool EditClient(Dataset& ds, RecordEditView* view);
// 删除: asks, then keeps the record as deleted (`istrue` false, today in `expand16`); it leaves
// every list of active clients. True when deleted.
bool DeleteClient(Dataset& ds);
// 保存: name and identity number required, phone trimmed, the duplicate test, the post. True
// when saved; a refusal leaves the client being edited.
bool SaveClient(Dataset& ds, RecordEditView* view);

// The combined view: the active leases (all, or those whose room and tenant contain the texts),
// and for one lease its room, its tenant and the bills of that room and tenant, newest first.
QString leasesAllSql();
QString leasesSearchSql(const QString& room, const QString& name);
QString leaseRoomSql(const QString& roomId);
QString leaseTenantSql(const QString& clientId);
QString leaseBillsSql(const QString& roomId, const QString& tenantName);

// The values every new client starts with: code is the id, the company, room 1, today.
void SetNewClientValues(Dataset& ds, qint64 id);

} // namespace Clients
