/*
 * Drives the lease correction window over the data module's `client_into` dataset. Query, History
 * and All reopen that dataset with a filter. BeginEdit snapshots the row into m_before, which Save
 * later uses for its audit diff and to tell whether the lease was active before the edit. Save and
 * Delete run their writes in one Transaction and report a failure by throwing Failed, which is
 * logged and shown. Save can also throw Refused, which the operator has already been told about.
 * After a failed Save the typed values are put back into a reopened edit row.
 */
#include "leasing/LeaseCorrection.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/CheckIn.h"
#include "leasing/LeaseRows.h"
#include "services/AmountInWords.h"
#include "services/Prompt.h"

#include <stdexcept>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The reason goes through toStdString and is read back with fromStdString in the catch, both
// UTF-8, so Chinese texts survive the round trip.
struct Failed : std::runtime_error {
    explicit Failed(const QString& why) : std::runtime_error(why.toStdString()) {}
};
// A refusal already told to the operator; its catch only restores the typed row and writes no log.
struct Refused {};

} // namespace

// m_leases is a reference to the data module's own dataset, so the TDM must outlive this object.
LeaseCorrection::LeaseCorrection(TDM& dm) : m_dm(dm), m_leases(*dm.cdsClient_into) {}

// istrue picks current (true) or history (false) leases. Each of the three texts is escaped and
// matched as a substring, with nulls read as '', so an empty text matches every row. The list is
// ordered by bm_id.
QString LeaseCorrection::filter(bool active, const QString& roomCode, const QString& displayCode,
                                const QString& tenant) const {
    return s("select * from client_into where istrue=") + (active ? s("true") : s("false")) +
           s(" and iif(isnull(fw_code),'',fw_code) like '%") + SqlText::escaped(roomCode) +
           s("%' and iif(isnull(fwcode),'',fwcode) like '%") + SqlText::escaped(displayCode) +
           s("%' and iif(isnull(zkhname),'',zkhname) like '%") + SqlText::escaped(tenant) +
           s("%' order by bm_id");
}

// cancel first discards any pending edit, so a new search during editing drops the typed changes.
void LeaseCorrection::reopen(const QString& sql) {
    m_leases.cancel();
    AllClasses().dataType.OpenSql(sql, m_leases);
}

void LeaseCorrection::Query(const QString& roomCode, const QString& displayCode,
                            const QString& tenant) {
    reopen(filter(true, roomCode, displayCode, tenant));
}

void LeaseCorrection::History(const QString& roomCode, const QString& displayCode,
                              const QString& tenant) {
    reopen(filter(false, roomCode, displayCode, tenant));
}

void LeaseCorrection::All() {
    reopen(s("select * from client_into where istrue=true order by bm_id"));
}

// The snapshot is taken right after edit(), before any change; it is the baseline for Save's audit
// diff and its wasActive test.
bool LeaseCorrection::BeginEdit() {
    if (!m_leases.isOpen() || m_leases.isEmpty()) {
        showInfo(s("没有可编辑的数据!"));
        return false;
    }
    m_leases.edit();
    m_before = LeaseRows::RowValues(m_leases);
    return true;
}

bool LeaseCorrection::isEditing() const {
    return m_leases.state() == Dataset::State::Edit;
}

bool LeaseCorrection::AmountLeft(const QString& field) {
    return LeaseRows::LeaveAmount(m_leases, field);
}

// Ignored unless a valid client is picked during editing; copies the main tenant's id, name, phone
// and ID number.
void LeaseCorrection::PickTenant(const PickedClient& client) {
    if (!client.isValid() || !isEditing())
        return;
    m_leases.setValue(s("kh_id"), client.id);
    m_leases.setValue(s("zkhname"), client.name);
    m_leases.setValue(s("lxdh"), client.phone);
    m_leases.setValue(s("sfzh"), client.idNumber);
}

// Only slots 1 to 5 (kh_id1..kh_id5) are accepted, and only the client's id is stored.
void LeaseCorrection::PickCoTenant(int n, const PickedClient& client) {
    if (!client.isValid() || !isEditing() || n < 1 || n > 5)
        return;
    m_leases.setValue(s("kh_id%1").arg(n), client.id);
}

bool LeaseCorrection::Save() {
    if (!isEditing())
        return false;
    // Amounts and readings are checked with CheckIn's field lists; the first failure stops the
    // save before anything is written.
    if (!LeaseRows::AllAmounts(m_leases, CheckIn::amountFields()) ||
        !LeaseRows::AllNumbers(m_leases, CheckIn::readingFields()))
        return false;
    const QDate start = m_leases.fieldByName(s("startdate")).asDate();
    const QDate end = m_leases.fieldByName(s("enddate")).asDate();
    // Compared only when both dates are valid, so a missing date passes.
    if (start.isValid() && end.isValid() && start > end) {
        showInfo(s("开始日期不能大于结束日期"));
        return false;
    }

    // The row as typed, before Save fills cs_cb_date, dxze and clientflag; it is what gets
    // restored after a failure.
    const QVariantMap typed = LeaseRows::RowValues(m_leases);
    Connection& connection = m_dm.connection();
    try {
        Transaction tx(connection);
        if (!tx.isActive())
            throw Failed(s("数据库正被其他程序使用,请稍后再试"));
        TclassDataType& sql = AllClasses().dataType;
        Dataset scratch(&connection);
        const qint64 roomId = m_leases.fieldByName(s("fw_id")).asLargeInt();
        const QString code = m_leases.value(s("fw_code")).toString();
        // wasActive comes from the BeginEdit snapshot and active from the edited row. For example,
        // a history lease switched to istrue=true while another lease of the same fw_id is current
        // is refused.
        const bool wasActive = m_before.value(s("istrue")).toInt() != 0;
        const bool active = m_leases.fieldByName(s("istrue")).asBoolean();

        // Only one lease of a room can be current.
        if (active && !wasActive &&
            sql.HasRows(s("select id from client_into where istrue=true and fw_id=") +
                            QString::number(roomId) + s(" and id<>") +
                            m_leases.fieldByName(s("id")).asString(),
                        scratch)) {
            showInfo(code + s("已经有有效的入住信息,不能再设为有效!"));
            throw Refused{};
        }
        // The room's tenants follow the current lease; a history lease's tenants may live
        // elsewhere now, so correcting it leaves every client as it is.
        if (wasActive) {
            // The building code is looked up first so every reattached client gets it as expand6.
            const QString address = LeaseRows::BuildingAddress(scratch, code);
            // Detaches every client linked to this room, then reattaches only the tenants on the
            // edited row, so a tenant taken off the lease stays detached.
            if (!sql.ExecSql(s("update baseinfo set expand8=0,js_man='' where flag=2 and "
                               "expand8=") +
                                 QString::number(roomId),
                             scratch))
                throw Failed(scratch.lastError());
            // The main tenant is listed without an existence check; co-tenants are added only when
            // ClientExists, which also rejects id 0.
            QList<qint64> tenants{m_leases.fieldByName(s("kh_id")).asLargeInt()};
            for (int n = 1; n <= 5; ++n) {
                const qint64 id = m_leases.fieldByName(s("kh_id%1").arg(n)).asLargeInt();
                if (LeaseRows::ClientExists(scratch, id))
                    tenants << id;
            }
            // client > 0 drops an empty main-tenant id before the update.
            for (qint64 client : tenants)
                if (client > 0 &&
                    !LeaseRows::AttachClient(scratch, client, roomId, code, start, address))
                    throw Failed(scratch.lastError());
        }
        m_leases.setValue(s("cs_cb_date"), m_leases.value(s("startdate")));
        m_leases.setValue(s("dxze"), AmountInWords(m_leases.fieldByName(s("hj")).asFloat()));
        m_leases.setValue(s("clientflag"), s("6666666666"));
        // Taken after the derived fields are set, so the audit diff also records them.
        const QVariantMap after = LeaseRows::RowValues(m_leases);
        QString error;
        // Post and audit row share the transaction; a throw before commit leaves tx uncommitted
        // when it leaves scope.
        if (!m_leases.post(&error))
            throw Failed(error);
        if (!Audit::record(connection,
                           {s("入住纠正"), s("client_into"), after.value(s("id")).toString(),
                            Audit::diff(after.keys(), m_before, after)}))
            throw Failed(s("写入操作记录失败"));
        if (!tx.commit())
            throw Failed(s("提交失败"));
    } catch (const Refused&) {
        LeaseRows::ReopenUnsaved(m_leases, typed, false);
        return false;
    } catch (const std::exception& e) {
        // wasInsert false: ReopenUnsaved finds the lease again by id and returns it to edit state
        // with the typed values.
        LeaseRows::ReopenUnsaved(m_leases, typed, false);
        const QString why = QString::fromStdString(e.what());
        AllClasses().fileBase.WriteErrorLog(why);
        showInfo(s("入住信息没有保存,数据没有任何改变:\n") + why);
        return false;
    }
    // Cleared only on success; after a failure the BeginEdit snapshot still serves the next Save.
    m_before.clear();
    return true;
}

void LeaseCorrection::Cancel() {
    m_leases.cancel();
    m_before.clear();
}

bool LeaseCorrection::Delete() {
    if (!m_leases.isOpen() || m_leases.isEmpty()) {
        showInfo(s("没有可删除的数据!"));
        return false;
    }
    TclassDataType& sql = AllClasses().dataType;
    Connection& connection = m_dm.connection();
    Dataset scratch(&connection);
    const QVariantMap lease = LeaseRows::RowValues(m_leases);
    const QString leaseId = lease.value(s("id")).toString();
    const QString roomId = SqlText::number(lease.value(s("fw_id")).toString());
    const bool active = m_leases.fieldByName(s("istrue")).asBoolean();
    // Only an active lease is checked: any cb row of the room with isover=false and istrue=true
    // blocks the delete before the operator is asked.
    if (active &&
        sql.HasRows(s("select * from cb where isover=false and istrue=true and fw_id=") + roomId,
                    scratch)) {
        showInfo(s("房号有抄表信息,不能删除入住,请先删除抄表或进行收费处理,再删除入住信息!"));
        return false;
    }
    if (!askYesNo(s("是否要删除该") + s("入住信息")))
        return false;
    try {
        Transaction tx(connection);
        if (!tx.isActive())
            throw Failed(s("数据库正被其他程序使用,请稍后再试"));
        auto exec = [&](const QString& statement) {
            if (!sql.ExecSql(statement, scratch))
                throw Failed(scratch.lastError());
        };
        exec(s("delete * from client_into where id=") + SqlText::number(leaseId));
        // An active lease also clears the room's expand10 and zjyxq (flag=4), detaches its clients
        // (flag=2) and deletes the flag=14 rows linked to the room.
        if (active) {
            exec(s("update baseinfo set expand10=false,zjyxq=null where flag=4 and id = ") +
                 roomId);
            exec(s("update baseinfo set expand8=0 where flag=2 and expand8=") + roomId);
            exec(s("delete * from baseinfo where expand8 = ") + roomId + s(" and flag=14"));
        }
        // Only non-null, non-empty fields are recorded, each from its value to null.
        QList<Audit::Change> changes;
        for (auto it = lease.cbegin(); it != lease.cend(); ++it)
            if (!it.value().isNull() && !it.value().toString().isEmpty())
                changes.append({it.key(), it.value(), QVariant()});
        if (!Audit::record(connection, {s("删除入住"), s("client_into"), leaseId, changes}))
            throw Failed(s("写入操作记录失败"));
        if (!tx.commit())
            throw Failed(s("提交失败"));
    } catch (const std::exception& e) {
        const QString why = QString::fromStdString(e.what());
        AllClasses().fileBase.WriteErrorLog(why);
        showInfo(s("入住信息没有删除,数据没有任何改变:\n") + why);
        return false;
    }
    // Refreshed only after the commit; the rooms dataset is reread only when open, since an active
    // delete changed room rows.
    m_leases.refresh();
    if (m_dm.cdsFw->isOpen())
        m_dm.cdsFw->refresh();
    return true;
}
