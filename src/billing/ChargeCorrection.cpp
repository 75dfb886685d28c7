/*
 * Lets the operator correct or delete a paid bill held in a shared bill dataset, recomputing its
 * usages and charges from the readings. Query and QueryAll open the dataset and remember their SQL
 * so requery can reload it. Edit takes a snapshot of the row into m_before before putting the row
 * in edit state, and ChargeEdited and ReadingsEdited recalculate while the row is being edited.
 * Save and Delete each run in one transaction that also writes an audit row, built from m_before
 * or from the deleted row. After a failure, Save reopens the row with the typed values and Delete
 * reloads the list.
 */
#include "billing/ChargeCorrection.h"

#include "billing/Tclass_ctr_CB.h"
#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/LeaseRows.h"
#include "leasing/RentCycle.h"
#include "services/AmountInWords.h"
#include "services/Prompt.h"

#include <QSet>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Edit and Insert both count as editing; every editing check in this file goes through this
// helper.
bool editingState(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

bool run(Connection& connection, const QString& sql, QString* error) {
    Dataset ds(&connection);
    ds.setSql(sql);
    // Only a negative count from execute means failure; zero affected rows still counts as
    // success.
    return ds.execute(error) >= 0;
}

// The meters the bill's tenant is not charged for, from that tenant's lease of the room
// (ended or not); all charged when it is gone.
BillLease leaseOf(Connection& connection, const QVariant& room, const QVariant& client) {
    Dataset ds(&connection);
    // Sorted with the active lease first and then by newest id, so the first row is the lease in
    // force or, if there is none, the latest ended lease.
    AllClasses().dataType.OpenSql(
        s("select isls,isrs,isdf,ismq from client_into where fw_id=") +
            SqlText::number(room.toString()) + s(" and kh_id=") +
            SqlText::number(client.toString()) + s(" order by istrue desc,id desc"),
        ds);
    BillLease lease;
    if (!ds.isEmpty()) {
        // Only the first row is read; the meter flags are taken from it as booleans.
        lease.isls = ds.fieldByName(s("isls")).asBoolean();
        lease.isrs = ds.fieldByName(s("isrs")).asBoolean();
        lease.isdf = ds.fieldByName(s("isdf")).asBoolean();
        lease.ismq = ds.fieldByName(s("ismq")).asBoolean();
    }
    return lease;
}

// Writes back only the columns a recomputation changes, so the rest of the row stays as read.
void writeComputed(Dataset& bills, const Bill& values) {
    // Only these columns are compared and written back; any other column that StoredColumns
    // returns is left as it was read.
    static const QSet<QString> computed = {
        s("upls"),   s("lsyl"),  s("ls"),      s("lsfy"), s("uprs"),  s("rsyl"), s("rs"),
        s("rsfy"),   s("upydl"), s("ydl"),     s("df"),   s("ydfy"),  s("zjdf"), s("upmqyl"),
        s("mqyl"),   s("mq"),    s("mqfy"),    s("zj"),   s("ysje")};
    // A column is set only when the dataset has it and the text of its stored value differs, so
    // unchanged values do not touch the row.
    for (const auto& [column, value] : Tclass_ctr_CB::StoredColumns(values))
        if (computed.contains(column) && bills.fieldIndex(column) >= 0 &&
            Dataset::storageValue(bills.value(column)).toString() != value.toString())
            bills.setValue(column, value);
}

} // namespace

ChargeCorrection::ChargeCorrection(TDM& dm, Dataset& bills) : m_dm(dm), m_bills(bills) {}

QString ChargeCorrection::noBillToEditMessage() {
    return s("没有可编辑的数据!");
}

QString ChargeCorrection::PaidBillsSql(const QString& roomCode, const QString& displayCode,
                                       const QString& month) {
    // Null codes become empty strings, so blank search texts match every bill; the month goes into
    // the SQL as a number, so it must be numeric text such as 202403.
    return s("select * from cb where isover=true and iif(isnull(fw_code),'',fw_code) like '%") +
           SqlText::likeText(roomCode.trimmed()) +
           s("%' and iif(isnull(fwcode),'',fwcode) like '%") +
           SqlText::likeText(displayCode.trimmed()) + s("%' and thismonth=") +
           SqlText::number(month) + s(" order by cldate desc,id desc");
}

QString ChargeCorrection::AllPaidBillsSql() {
    return s("select * from cb where isover=true order by cldate desc,id desc");
}

void ChargeCorrection::Query(const QString& roomCode, const QString& displayCode,
                             const QString& month) {
    // The SQL is kept so that requery, after a failed delete, reloads the same list.
    m_lastSql = PaidBillsSql(roomCode, displayCode, month);
    AllClasses().dataType.OpenSql(m_lastSql, m_bills);
}

void ChargeCorrection::QueryAll() {
    m_lastSql = AllPaidBillsSql();
    AllClasses().dataType.OpenSql(m_lastSql, m_bills);
}

void ChargeCorrection::requery() {
    // Before any query has been run there is nothing to reload.
    if (!m_lastSql.isEmpty())
        AllClasses().dataType.OpenSql(m_lastSql, m_bills);
}

bool ChargeCorrection::editing() const {
    return editingState(m_bills);
}

bool ChargeCorrection::Edit() {
    // An open, non-empty dataset with a current row is required.
    if (!m_bills.isOpen() || m_bills.isEmpty() || m_bills.row() < 0) {
        showInfo(noBillToEditMessage());
        return false;
    }
    // Calling Edit again while the row is already being edited keeps the first snapshot, so the
    // audit compares against the row as it was before any change.
    if (!editingState(m_bills)) {
        m_before = LeaseRows::RowValues(m_bills);
        m_bills.edit();
    }
    return true;
}

void ChargeCorrection::ChargeEdited() {
    if (!editing())
        return;
    // ApplyEditedTotal may write ssje, so the received amount is saved first and put back
    // afterwards, which keeps it unchanged.
    const QVariant received = m_bills.value(s("ssje"));
    Tclass_ctr_CB::instance().ApplyEditedTotal(m_bills);
    m_bills.setValue(s("ssje"), received);
}

bool ChargeCorrection::ReadingsEdited() {
    return recompute(false);
}

bool ChargeCorrection::recompute(bool onlyWhenStale) {
    if (!editing())
        return false;
    // The row is read into a Bill, and a copy is recomputed using the tenant's lease flags and the
    // current settings.
    const Bill current = Tclass_ctr_CB::ReadBill(m_bills);
    Bill values = current;
    const BillOutcome outcome = RecomputeCorrectedBill(
        values, leaseOf(m_dm.connection(), m_bills.value(s("fw_id")), m_bills.value(s("kh_id"))),
        Tclass_ctr_CB::CurrentSettings());
    if (!outcome.ok) {
        showInfo(outcome.message);
        return false;
    }
    // With onlyWhenStale, usages that all match (lsyl, rsyl, ydl and mqyl equal) mean the readings
    // were already applied, so a total the operator typed is left as it is.
    if (onlyWhenStale && values.lsyl == current.lsyl && values.rsyl == current.rsyl &&
        values.ydl == current.ydl && values.mqyl == current.mqyl)
        return true;
    writeComputed(m_bills, values);
    return true;
}

bool ChargeCorrection::Save() {
    if (!editing())
        return false;
    // Readings typed but never left still give their usages; a total the operator typed over
    // matching usages stays.
    if (!recompute(true))
        return false;
    // Both amounts are rounded the same way before the subtraction, and the remainder is rounded
    // again, so the stored remainder is built from the stored amounts.
    const double ysje = RoundAmount(m_bills.fieldByName(s("ysje")).asFloat(), false);
    const double ssje = RoundAmount(m_bills.fieldByName(s("ssje")).asFloat(), false);
    const double remainder = RoundAmount(ysje - ssje, false);
    m_bills.setValue(s("ysje"), ysje);
    m_bills.setValue(s("yskye"), remainder);
    m_bills.setValue(s("dxze"), AmountInWords(ssje));
    // The typed values are kept so the window can be restored if any later step fails.
    const QVariantMap typed = LeaseRows::RowValues(m_bills);
    const QString id = m_bills.value(s("id")).toString();
    const QString room = m_bills.value(s("fw_id")).toString();

    Connection& connection = m_dm.connection();
    QString why;
    {
        Transaction tx(connection);
        // Each step below runs only while why is empty, so the first failure skips the later steps
        // and commit is never reached.
        QString error;
        if (!tx.isActive()) {
            why = s("数据库正被其他程序使用,请稍后再试");
        } else if (!m_bills.post(&error)) {
            why = error;
        } else {
            const QVariantMap after = LeaseRows::RowValues(m_bills);
            // The audit compares every column of the posted row against the snapshot that Edit
            // took.
            QList<Audit::Change> changes = Audit::diff(after.keys(), m_before, after);
            // The room carries the remainder of its latest paid bill into the next one.
            Dataset latest(&connection);
            // Ordered by newest month, then newest payment date, then id; only when that bill is
            // this one does its remainder become the room's balance.
            AllClasses().dataType.OpenSql(
                s("select top 1 id from cb where isover=true and fw_id=") + SqlText::number(room) +
                    s(" order by thismonth desc,cldate desc,id desc"),
                latest);
            if (!latest.isEmpty() && latest.value(s("id")).toString() == id) {
                Dataset balance(&connection);
                AllClasses().dataType.OpenSql(
                    s("select yskye from baseinfo where flag=4 and id=") + SqlText::number(room),
                    balance);
                // old stays null when the room row is missing; the update still runs, but no
                // balance change is audited in that case.
                const QVariant old = balance.isEmpty() ? QVariant() : balance.value(s("yskye"));
                // The remainder is written with two decimals, so 20.5 is written as 20.50.
                if (!run(connection,
                         s("update baseinfo set yskye=") + QString::number(remainder, 'f', 2) +
                             s(" where flag=4 and id=") + SqlText::number(room),
                         &error))
                    why = error;
                else if (!balance.isEmpty() &&
                         RoundAmount(old.toDouble(), false) != remainder)
                    changes.append({s("baseinfo.yskye"), old, remainder});
            }
            if (why.isEmpty() && !Audit::record(connection, {s("收费纠正"), s("cb"), id, changes}))
                why = s("写入操作记录失败");
            if (why.isEmpty() && !tx.commit())
                why = s("提交失败");
        }
    }
    if (why.isEmpty()) {
        m_before.clear();
        return true;
    }
    // The dataset is reopened holding the typed values so the operator can correct them and save
    // again; m_before is kept for that next save.
    LeaseRows::ReopenUnsaved(m_bills, typed, false);
    AllClasses().fileBase.WriteErrorLog(why);
    showInfo(s("收费纠正没有保存,数据没有任何改变:\n") + why);
    return false;
}

void ChargeCorrection::Cancel() {
    if (editing())
        m_bills.cancel();
    m_before.clear();
}

bool ChargeCorrection::Delete() {
    if (!m_bills.isOpen() || m_bills.isEmpty() || m_bills.row() < 0) {
        showInfo(s("没有可删除的数据!"));
        return false;
    }
    // Deleting is refused, without a message, while the bill is being edited.
    if (editing())
        return false;
    if (!askYesNo(s("是否要删除该收费信息")))
        return false;
    // The row is copied before removal, so the audit and the room lookup still have its values
    // after it is gone.
    const QVariantMap row = LeaseRows::RowValues(m_bills);
    const QString id = row.value(s("id")).toString();
    const QString roomCode = row.value(s("fw_code")).toString();
    Connection& connection = m_dm.connection();
    QString why;
    {
        Transaction tx(connection);
        QString error;
        QList<Audit::Change> changes;
        // Each listed column is audited with its old value and a null new value.
        for (const char* column : {"fw_code", "lxr", "thismonth", "cb_update", "zjyxq", "cbdatetime",
                                   "fwzj", "ysje", "ssje", "yskye", "cldate"})
            changes.append({s(column), row.value(s(column)), QVariant()});
        if (!tx.isActive())
            why = s("数据库正被其他程序使用,请稍后再试");
        // Only bills that carry rent, with fwzj above zero, move the room's paid-until date back.
        if (why.isEmpty() && m_bills.fieldByName(s("fwzj")).asFloat() > 0) {
            // The newest bill of this tenant gives the room back the date it was paid until
            // before this bill, so the month can be read and billed again.
            Dataset newest(&connection);
            // Finds the newest month for this room code and tenant name; the date is restored only
            // if that month equals the deleted bill's month, so deleting an older bill leaves the
            // room unchanged.
            AllClasses().dataType.OpenSql(
                s("select thismonth from cb where fw_code=") + SqlText::quoted(roomCode) +
                    s(" and lxr=") + SqlText::quoted(row.value(s("lxr")).toString()) +
                    s(" order by thismonth desc"),
                newest);
            if (!newest.isEmpty() &&
                newest.value(s("thismonth")).toString() == row.value(s("thismonth")).toString()) {
                Dataset room(&connection);
                AllClasses().dataType.OpenSql(
                    s("select zjyxq from baseinfo where flag=4 and code=") +
                        SqlText::quoted(roomCode),
                    room);
                // cbdatetime holds the date to go back to; an invalid date writes null instead.
                const QDate back = m_bills.fieldByName(s("cbdatetime")).asDate();
                if (!run(connection,
                         s("update baseinfo set zjyxq=") +
                             (back.isValid() ? SqlText::date(back) : s("null")) +
                             s(" where flag=4 and code=") + SqlText::quoted(roomCode),
                         &error))
                    why = error;
                else if (!room.isEmpty())
                    changes.append({s("baseinfo.zjyxq"), room.value(s("zjyxq")),
                                    back.isValid() ? QVariant(back.toString(s("yyyy-MM-dd")))
                                                   : QVariant()});
            }
        }
        if (why.isEmpty() && !m_bills.remove(&error))
            why = error;
        if (why.isEmpty() && !Audit::record(connection, {s("删除收费"), s("cb"), id, changes}))
            why = s("写入操作记录失败");
        if (why.isEmpty() && !tx.commit())
            why = s("提交失败");
    }
    if (why.isEmpty())
        return true;
    AllClasses().fileBase.WriteErrorLog(why);
    showInfo(s("收费信息没有删除,数据没有任何改变:\n") + why);
    // After a failure the list is reloaded so it shows what the database actually holds.
    requery();
    return false;
}
