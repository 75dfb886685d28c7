/*
 * Builds the SQL texts of the client register, the client picker and the combined lease view, and
 * carries out adding, editing, deleting and saving of client records (kind 2 of baseinfo). The
 * register path runs NewClient or EditClient, then SaveClient, with Tclass_ctr_Baseinfo's guards
 * creating, opening and posting the record. The picker's quick add runs QuickAddNew, then
 * QuickAddSave, and posts directly through DM. SetNewClientValues is shared by both paths, so a
 * new client gets the same defaults either way. Deleting never removes a row: it clears istrue,
 * which the register and picker lists filter on.
 */
#include "masterdata/Clients.h"

#include "data/Dataset.h"
#include "data/RecordEditView.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Tclass_ctr_Baseinfo.h"
#include "services/Clock.h"
#include "services/IdNumber.h"
#include "services/Prompt.h"

namespace {

// Both Edit and Insert count as editing; Browse and any other state do not.
bool isEditing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

// The picker's fixed column list; pickerAllSql returns it as it is and pickerSearchSql appends its
// name condition to it.
const QString kPickerSelect = QStringLiteral(
    "select id,expand8,name,expand1,expand2,expand4,expand5,expand9,code,expand7,expand15,flag "
    "from baseinfo where flag=2 and istrue=true");

} // namespace

namespace Clients {

QString registerAllSql() {
    return QStringLiteral("select * from baseinfo where flag=2 and istrue=true");
}

// The iif turns a null name or expand2 into '' so that an empty search text, which becomes like
// '%%', still matches clients with nothing stored there. Both conditions must hold, and the typed
// texts go through SqlText::escaped before they are placed inside the quotes.
QString registerSearchSql(const QString& name, const QString& idNumber) {
    return QStringLiteral("select * from baseinfo where flag=2 and istrue=true and "
                          "iif(isnull(name),'',name) like '%") +
           SqlText::escaped(name) +
           QStringLiteral("%' and iif(isnull(expand2),'',expand2) like '%") +
           SqlText::escaped(idNumber) + QStringLiteral("%'");
}

QString pickerAllSql() {
    return kPickerSelect;
}

QString pickerSearchSql(const QString& name) {
    return kPickerSelect + QStringLiteral(" and iif(isnull(name),'',name) like '%") +
           SqlText::escaped(name) + QStringLiteral("%'");
}

QString leasesAllSql() {
    return QStringLiteral("select * from client_into where istrue=true order by fw_code");
}

// Same null handling as the register search, on the lease's room code fw_code and tenant name
// zkhname, keeping the fw_code order of leasesAllSql.
QString leasesSearchSql(const QString& room, const QString& name) {
    return QStringLiteral("select * from client_into where istrue=true and "
                          "iif(isnull(fw_code),'',fw_code) like '%") +
           SqlText::escaped(room) +
           QStringLiteral("%' and iif(isnull(zkhname),'',zkhname) like '%") +
           SqlText::escaped(name) + QStringLiteral("%'  order by fw_code");
}

QString leaseRoomSql(const QString& roomId) {
    return QStringLiteral("select * from baseinfo where flag=4 and id=") + SqlText::number(roomId);
}

QString leaseTenantSql(const QString& clientId) {
    return QStringLiteral("select * from baseinfo where flag=2 and id=") +
           SqlText::number(clientId);
}

// Bills are matched on both the room id and the tenant name in lxr, so bills of an earlier tenant
// of the same room are left out.
QString leaseBillsSql(const QString& roomId, const QString& tenantName) {
    return QStringLiteral("select * from cb where istrue=true and fw_id=") +
           SqlText::number(roomId) + QStringLiteral(" and lxr=") + SqlText::quoted(tenantName) +
           QStringLiteral(" order by cb_update desc");
}

// Reads columns by their position in the select (0 id, 1 code) and covers every room record,
// occupied or not. It opens on DM->cdsPublic, replacing whatever that shared dataset held.
QHash<qint64, QString> roomCodesById() {
    QHash<qint64, QString> codes;
    Dataset& ds = *DM->cdsPublic;
    AllClasses().dataType.OpenSql(QStringLiteral("select id,code from baseinfo where flag=4"), ds);
    for (int r = 0; r < ds.recordCount(); ++r)
        codes.insert(ds.valueAt(r, 0).toLongLong(), ds.valueAt(r, 1).toString());
    return codes;
}

// A closed or empty dataset, or one with no current row, gives a client with id 0, which isValid
// rejects.
PickedClient pickedFromCurrent(Dataset& ds) {
    PickedClient c;
    if (!ds.isOpen() || ds.isEmpty() || ds.row() < 0)
        return c;
    c.id = ds.value(QStringLiteral("id")).toLongLong();
    c.idNumber = ds.value(QStringLiteral("expand2")).toString();
    c.name = ds.value(QStringLiteral("name")).toString();
    c.phone = ds.value(QStringLiteral("expand4")).toString();
    return c;
}

// Refuses (false) when the record is not being edited or the text is blank, and changes nothing
// for an invalid number. The birth date is always written, while native place and sex are written
// only when the number yields them, so values already present are kept otherwise.
bool ApplyIdNumber(Dataset& ds, const QString& idNumber) {
    if (!isEditing(ds) || idNumber.trimmed().isEmpty())
        return false;
    const ClientIdFields f = ClientFieldsFromIdNumber(idNumber);
    if (!f.valid)
        return false;
    if (!f.nativePlace.isEmpty())
        ds.setValue(QStringLiteral("expand5"), f.nativePlace);
    ds.setValue(QStringLiteral("expand9"), f.birthDate);
    if (!f.sex.isEmpty())
        ds.setValue(QStringLiteral("expand1"), f.sex);
    return true;
}

void SetNewClientValues(Dataset& ds, qint64 id) {
    // The code is the id as text, so id 57 gives code "57".
    ds.setValue(QStringLiteral("code"), QString::number(id));
    ds.setValue(QStringLiteral("expand7"), DM->settings().comp);
    ds.setValue(QStringLiteral("expand8"), 1);
    ds.setValue(QStringLiteral("expand15"), Clock::today());
    // Every list shows active clients only; a new client is one.
    if (ds.fieldIndex(QStringLiteral("istrue")) >= 0)
        ds.setValue(QStringLiteral("istrue"), true);
}

// Returns 0 without appending while a record is pending or the dataset is closed. The id is taken
// from NextId before the append, and flag 2 marks the record as a client.
qint64 QuickAddNew(Dataset& ds) {
    if (isEditing(ds) || !ds.isOpen())
        return 0;
    const qint64 id = DM->NextId(QStringLiteral("baseinfo"));
    ds.append();
    ds.setValue(QStringLiteral("id"), id);
    ds.setValue(QStringLiteral("flag"), 2);
    SetNewClientValues(ds, id);
    return id;
}

bool QuickAddSave(Dataset& ds, PickedClient* picked) {
    if (!isEditing(ds))
        return false;
    if (ds.value(QStringLiteral("name")).toString().trimmed().isEmpty()) {
        showInfo(QStringLiteral("客户名称必须输入"));
        return false;
    }
    // The phone is stored trimmed, the same as in SaveClient.
    ds.setValue(QStringLiteral("expand4"),
                ds.value(QStringLiteral("expand4")).toString().trimmed());
    // Read before the post; *picked is written only once the post succeeds, so a failed post
    // leaves the caller's value as it was. A null `picked` is allowed.
    const PickedClient chosen = pickedFromCurrent(ds);
    if (!DM->MarkAndPost(ds))
        return false;
    if (picked)
        *picked = chosen;
    return true;
}

qint64 NewClient(Dataset& ds, RecordEditView* view) {
    // EditClient may have disabled the name box for a client with a room, so a new client gets it
    // back first.
    if (view)
        view->SetFieldEnabled(QStringLiteral("name"), true);
    const qint64 id =
        Tclass_ctr_Baseinfo::instance().NewRecord(ds, 2, view, QStringLiteral("name"));
    // The defaults are applied only when the guards created a record (non-zero id).
    if (id)
        SetNewClientValues(ds, id);
    return id;
}

bool EditClient(Dataset& ds, RecordEditView* view) {
    Tclass_ctr_Baseinfo& guards = Tclass_ctr_Baseinfo::instance();
    if (!guards.Edit(ds, view, QStringLiteral("name")))
        return false;
    // A non-blank zdb counts as having a room; the name then stays locked and the cursor starts in
    // the identity number.
    const bool hasRoom = !ds.value(QStringLiteral("zdb")).toString().trimmed().isEmpty();
    if (view) {
        view->SetFieldEnabled(QStringLiteral("name"), !hasRoom);
        if (hasRoom)
            view->FocusField(QStringLiteral("expand2"));
    }
    return true;
}

bool DeleteClient(Dataset& ds) {
    // The question comes first, even before the list is checked for a current record. A "no"
    // answer, or a record still being edited, refuses without changing anything.
    if (isEditing(ds) || !askYesNo(QStringLiteral("是否要删除该客户资料!")))
        return false;
    if (!ds.isOpen() || ds.isEmpty() || ds.row() < 0)
        return false;
    ds.edit();
    ds.setValue(QStringLiteral("istrue"), false);
    ds.setValue(QStringLiteral("expand16"), Clock::today());
    // When the post fails, cancel drops the istrue and expand16 changes, so the client stays
    // active.
    if (!DM->MarkPostRefresh(ds)) {
        ds.cancel();
        return false;
    }
    return true;
}

bool SaveClient(Dataset& ds, RecordEditView* view) {
    if (!isEditing(ds))
        return false;
    // Tested in order, name first, then identity number; the first empty one stops the save.
    if (!TDM::RequireAll({ds.value(QStringLiteral("name")).toString(),
                          ds.value(QStringLiteral("expand2")).toString()},
                         {QStringLiteral("客户名称"), QStringLiteral("身份证号")}))
        return false;
    ds.setValue(QStringLiteral("expand4"),
                ds.value(QStringLiteral("expand4")).toString().trimmed());
    Tclass_ctr_Baseinfo& guards = Tclass_ctr_Baseinfo::instance();
    const QString code = ds.value(QStringLiteral("code")).toString().trimmed();
    // The duplicate test compares the trimmed code with the key the guards remembered when editing
    // began.
    return guards.Save(2, ds, QStringLiteral("客户资料"), guards.keyBeforeEdit(), code, view);
}

} // namespace Clients
