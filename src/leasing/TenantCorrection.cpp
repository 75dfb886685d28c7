/*
 * Corrects the tenant of an active lease through the data module's client dataset. LoadTenant
 * finds a room's active lease and opens its client record for editing, and SaveTenant posts it
 * while copying the phone and ID number into the active lease rows. StartNewTenant instead
 * prepares a new client record for the room, and SaveNewTenant posts it and points the room's
 * active leases at it. Each save runs in one transaction with an audit entry and, on failure,
 * restores what was typed.
 */
#include "leasing/TenantCorrection.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/LeaseRows.h"
#include "masterdata/Picked.h"
#include "services/Clock.h"
#include "services/IdNumber.h"
#include "services/Prompt.h"

#include <stdexcept>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Every failure inside the save blocks throws this, so all of them end in the same catch: restore,
// log, tell.
struct Failed : std::runtime_error {
    explicit Failed(const QString& why) : std::runtime_error(why.toStdString()) {}
};

} // namespace

TenantCorrection::TenantCorrection(TDM& dm) : m_dm(dm), m_client(*dm.cdsClient) {}

// Finds an active lease matching the condition and keeps its lease id, room id and room code for
// the later steps; false, with a message, when none matches.
bool TenantCorrection::loadRoom(const QString& condition) {
    Dataset lease(&m_dm.connection());
    if (!AllClasses().dataType.HasRows(
            s("select id,kh_id,fw_id,fw_code,zkhname,lxdh,sfzh from client_into where "
              "istrue=true and ") +
                condition,
            lease)) {
        showInfo(s("该房号没有入住信息,请核对!"));
        return false;
    }
    m_leaseId = lease.fieldByName(s("id")).asLargeInt();
    m_roomId = lease.fieldByName(s("fw_id")).asLargeInt();
    m_roomCode = lease.value(s("fw_code")).toString();
    return true;
}

bool TenantCorrection::LoadTenant(const QString& roomCode) {
    if (!loadRoom(s("fw_code=") + SqlText::quoted(roomCode)))
        return false;
    // The client id comes from the lease that loadRoom found, read again by its id.
    Dataset lease(&m_dm.connection());
    AllClasses().dataType.OpenSql(
        s("select kh_id from client_into where id=") + QString::number(m_leaseId), lease);
    // Drops any pending edit or insert before the dataset is reloaded with another client.
    m_client.cancel();
    if (!AllClasses().dataType.HasRows(
            s("select * from baseinfo where flag=2 and istrue=true and id=") +
                SqlText::number(lease.value(s("kh_id")).toString()),
            m_client)) {
        showInfo(s("没有找到该房号的租户资料!"));
        return false;
    }
    m_client.edit();
    // Taken after edit() and before any typing, so it holds the stored values for the audit diff
    // in SaveTenant.
    m_before = LeaseRows::RowValues(m_client);
    return true;
}

bool TenantCorrection::StartNewTenant(qint64 roomId) {
    if (!loadRoom(s("fw_id=") + QString::number(roomId)))
        return false;
    // The picked client is cleared here and set to the new client only after SaveNewTenant
    // commits.
    Picked::client() = PickedClient{};
    m_client.cancel();
    AllClasses().dataType.OpenSql(s("select * from baseinfo where flag=2 and istrue=true and id=0"),
                                  m_client);
    m_client.append();
    // The new id doubles as the client code; the room code and room id come from the lease
    // loadRoom found.
    const qint64 id = m_dm.NextId(s("baseinfo"));
    m_client.setValue(s("id"), id);
    m_client.setValue(s("code"), QString::number(id));
    m_client.setValue(s("expand7"), m_dm.settings().comp);
    m_client.setValue(s("expand15"), Clock::today());
    m_client.setValue(s("flag"), 2);
    m_client.setValue(s("zdb"), m_roomCode);
    m_client.setValue(s("js_man"), m_roomCode);
    m_client.setValue(s("expand8"), m_roomId);
    // There is no stored client yet; SaveNewTenant audits the lease's changed columns instead.
    m_before.clear();
    return true;
}

// Fills native place, birth date and sex from the ID number in expand2; nothing changes for an
// invalid number, and an empty native place keeps the existing one.
void TenantCorrection::IdNumberLeft() {
    const ClientIdFields f = ClientFieldsFromIdNumber(m_client.value(s("expand2")).toString());
    if (!f.valid)
        return;
    if (!f.nativePlace.isEmpty())
        m_client.setValue(s("expand5"), f.nativePlace);
    m_client.setValue(s("expand9"), f.birthDate);
    m_client.setValue(s("expand1"), f.sex);
}

bool TenantCorrection::SaveTenant() {
    if (m_client.state() != Dataset::State::Edit)
        return false;
    // Taken before clientflag is set, so a failed save puts back only the operator's own values.
    const QVariantMap typed = LeaseRows::RowValues(m_client);
    Connection& connection = m_dm.connection();
    try {
        Transaction tx(connection);
        if (!tx.isActive())
            throw Failed(s("数据库正被其他程序使用,请稍后再试"));
        Dataset scratch(&connection);
        // Updates every active lease whose kh_id is this client, not only the loaded one; it runs
        // before the post so that a failure in either rolls both back.
        if (!AllClasses().dataType.ExecSql(
                s("update client_into set lxdh=") +
                    SqlText::quoted(typed.value(s("expand4")).toString()) + s(",sfzh=") +
                    SqlText::quoted(typed.value(s("expand2")).toString()) +
                    s(" where istrue=true and kh_id=") + typed.value(s("id")).toString(),
                scratch))
            throw Failed(scratch.lastError());
        m_client.setValue(s("clientflag"), s("6666666666"));
        QString error;
        if (!m_client.post(&error))
            throw Failed(error);
        const QVariantMap after = LeaseRows::RowValues(m_client);
        if (!Audit::record(connection,
                           {s("修改租户资料"), s("baseinfo"), after.value(s("id")).toString(),
                            Audit::diff(after.keys(), m_before, after)}))
            throw Failed(s("写入操作记录失败"));
        if (!tx.commit())
            throw Failed(s("提交失败"));
    } catch (const std::exception& e) {
        // false returns the row to edit state, so the operator can save again.
        LeaseRows::ReopenUnsaved(m_client, typed, false);
        const QString why = QString::fromStdString(e.what());
        AllClasses().fileBase.WriteErrorLog(why);
        showInfo(s("租户资料没有保存,数据没有任何改变:\n") + why);
        return false;
    }
    return true;
}

bool TenantCorrection::SaveNewTenant() {
    if (m_client.state() != Dataset::State::Insert)
        return false;
    // Name and ID number must both be filled before anything is written.
    if (!TDM::RequireText(m_client.value(s("name")).toString(), s("客户名称")) ||
        !TDM::RequireText(m_client.value(s("expand2")).toString(), s("身份证号")))
        return false;
    const QVariantMap typed = LeaseRows::RowValues(m_client);
    const QString id = typed.value(s("id")).toString();
    Connection& connection = m_dm.connection();
    try {
        Transaction tx(connection);
        if (!tx.isActive())
            throw Failed(s("数据库正被其他程序使用,请稍后再试"));
        Dataset scratch(&connection);
        Dataset lease(&connection);
        AllClasses().dataType.OpenSql(
            s("select * from client_into where id=") + QString::number(m_leaseId), lease);
        // Read inside the transaction before the update and read again after the post, so the
        // audit diff covers exactly the four lease columns this save changes.
        const QVariantMap before = LeaseRows::RowValues(lease);
        // Every active lease with this room code gets the new client id, name, phone and ID
        // number.
        if (!AllClasses().dataType.ExecSql(
                s("update client_into set lxdh=") +
                    SqlText::quoted(typed.value(s("expand4")).toString()) + s(",sfzh=") +
                    SqlText::quoted(typed.value(s("expand2")).toString()) + s(",kh_id=") + id +
                    s(",zkhname=") + SqlText::quoted(typed.value(s("name")).toString()) +
                    s(" where istrue=true and fw_code=") + SqlText::quoted(m_roomCode),
                scratch))
            throw Failed(scratch.lastError());
        m_client.setValue(s("clientflag"), s("6666666666"));
        QString error;
        if (!m_client.post(&error))
            throw Failed(error);
        AllClasses().dataType.OpenSql(
            s("select * from client_into where id=") + QString::number(m_leaseId), lease);
        const QVariantMap after = LeaseRows::RowValues(lease);
        if (!Audit::record(
                connection,
                {s("更换新的租户"), s("client_into"), QString::number(m_leaseId),
                 Audit::diff({s("kh_id"), s("zkhname"), s("lxdh"), s("sfzh")}, before, after)}))
            throw Failed(s("写入操作记录失败"));
        if (!tx.commit())
            throw Failed(s("提交失败"));
    } catch (const std::exception& e) {
        // true returns the row to insert state with its new id, so the same new client can be
        // saved again.
        LeaseRows::ReopenUnsaved(m_client, typed, true);
        const QString why = QString::fromStdString(e.what());
        AllClasses().fileBase.WriteErrorLog(why);
        showInfo(s("新的租户没有保存,数据没有任何改变:\n") + why);
        return false;
    }
    // Only after the commit does the new client become the picked client, loaded by the id it was
    // saved under.
    Picked::client() = PickedClient::load(id.toLongLong());
    return true;
}
