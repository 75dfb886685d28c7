/*
 * Takes the money of open bills and saves charges edited in the payment window, all on the bill
 * dataset the window shows. Query opens the list and keeps its trimmed filters so that Pay can
 * reopen the same list afterwards. Edit, SaveEdit and CancelEdit handle charge editing;
 * StartPayment puts the bill into edit state, then either Pay or CancelPayment ends it. Pay
 * snapshots the stored bill, room and lease rows, then posts the bill, updates the room and the
 * lease, and writes an audit row in one transaction. If any step fails, it rolls back and reloads
 * the list.
 */
#include "billing/Payment.h"

#include "billing/Tclass_ctr_CB.h"
#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/LeaveRules.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/RentCycle.h"
#include "services/AmountInWords.h"
#include "services/Clock.h"
#include "services/Prompt.h"

namespace {

// Insert counts as well as Edit, so a freshly inserted row is treated as a pending edit too.
bool editing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

// Runs on a new dataset over the TDM's connection, which is the connection the Transaction in
// SaveEdit and Pay is opened on.
bool exec(TDM& dm, const QString& sql) {
    Dataset ds(&dm.connection());
    return AllClasses().dataType.ExecSql(sql, ds);
}

// Yields the current row after opening, as a column name to value map, or an empty map when no row
// matches; Pay uses it for its before and after snapshots.
QVariantMap stored(TDM& dm, const QString& table, const QString& where) {
    Dataset ds(&dm.connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral("select * from ") + table + QStringLiteral(" where ") + where, ds);
    QVariantMap out;
    if (!ds.isEmpty())
        for (const QString& name : ds.fieldNames())
            out.insert(name, ds.value(name));
    return out;
}

} // namespace

Payment::Payment(TDM& dm, Dataset& bills) : m_dm(dm), m_bills(bills) {}

QString Payment::noBillToPayMessage() {
    return QStringLiteral("没有可收费的抄表记录!");
}

// With either text given, both filters apply, and null codes are read as '' so that an empty text
// still matches: roomCode "A1" with no display code gives fw_code like '%A1%' and fwcode like
// '%%'.
QString Payment::OpenBillsSql(const QString& roomCode, const QString& displayCode) {
    if (roomCode.isEmpty() && displayCode.isEmpty())
        return QStringLiteral("select * from cb where isover=false and istrue=true order by bm_id");
    return QStringLiteral("select * from cb where isover=false and istrue=true and "
                          "iif(isnull(fw_code),'',fw_code) like '%") +
           SqlText::escaped(roomCode) +
           QStringLiteral("%' and iif(isnull(fwcode),'',fwcode) like '%") +
           SqlText::escaped(displayCode) + QStringLiteral("%' order by bm_id");
}

// The trimmed texts are kept so that Pay reopens the list with the same filter after a payment.
void Payment::Query(const QString& roomCode, const QString& displayCode) {
    m_roomFilter = roomCode.trimmed();
    m_displayFilter = displayCode.trimmed();
    AllClasses().dataType.OpenSql(OpenBillsSql(m_roomFilter, m_displayFilter), m_bills);
}

bool Payment::Edit() {
    // A row below 0 means the dataset has no current row even if it holds data.
    if (m_bills.isEmpty() || m_bills.row() < 0) {
        showInfo(QStringLiteral("没有可编辑的数据!"));
        return false;
    }
    m_bills.edit();
    return true;
}

void Payment::ChargeEdited() {
    if (editing(m_bills))
        Tclass_ctr_CB::instance().ApplyEditedTotal(m_bills);
}

// Paid-until is written only when valid, so SaveEdit, which passes QDate(), changes only the
// payment type of the room's valid lease rows.
bool Payment::writeLease(const QString& room, const QString& type, const QDate& paidUntil) {
    QString sql = QStringLiteral("update client_into set jzlx=") + SqlText::quoted(type);
    if (paidUntil.isValid())
        sql += QStringLiteral(",zjyxq_zx=") + SqlText::date(paidUntil);
    return exec(m_dm,
                sql + QStringLiteral(" where istrue=true and fw_id=") + SqlText::number(room));
}

QStringList Payment::chargeFields() {
    return {QStringLiteral("lsfy"),  QStringLiteral("ydfy"), QStringLiteral("dsf"),
            QStringLiteral("swf"),   QStringLiteral("fwzj"), QStringLiteral("field1"),
            QStringLiteral("field2")};
}

// When the amount fields are refused, it returns before the total is recomputed or anything is
// written.
bool Payment::SaveEdit() {
    if (!editing(m_bills))
        return false;
    // The charges as the amount boxes keep them, and the total of what is kept.
    if (!LeaveRules::AllAmountFields(m_bills, chargeFields()))
        return false;
    Tclass_ctr_CB::instance().ApplyEditedTotal(m_bills);
    const QString room = m_bills.value(QStringLiteral("fw_id")).toString();
    const double ysje = m_bills.fieldByName(QStringLiteral("ysje")).asFloat();
    // The received amount is set to the recomputed receivable, and the amount in words follows it.
    m_bills.setValue(QStringLiteral("ssje"), ysje);
    m_bills.setValue(QStringLiteral("dxze"), AmountInWords(ysje));
    Transaction tx(m_dm.connection());
    // The lease is written before the bill is posted; any failure rolls back both, and the refresh
    // drops the dataset's pending changes.
    if (!writeLease(room, m_bills.value(QStringLiteral("jzlx")).toString(), QDate()) ||
        !m_dm.MarkAndPost(m_bills) || !tx.commit()) {
        tx.rollback();
        m_bills.refresh();
        return false;
    }
    return true;
}

void Payment::CancelEdit() {
    if (editing(m_bills))
        m_bills.cancel();
}

bool Payment::StartPayment() {
    if (m_bills.isEmpty() || m_bills.row() < 0) {
        showInfo(noBillToPayMessage());
        return false;
    }
    if (m_bills.value(QStringLiteral("fw_code")).toString().trimmed().isEmpty()) {
        showInfo(QStringLiteral("房号") + QStringLiteral("不能为空!"));
        return false;
    }
    // An edit already pending is kept rather than restarted.
    if (!editing(m_bills))
        m_bills.edit();
    m_bills.setValue(QStringLiteral("cldate"), Clock::today());
    return true;
}

void Payment::CancelPayment() {
    if (editing(m_bills))
        m_bills.cancel();
}

qint64 Payment::Pay(double received) {
    // Returns 0 with nothing written when no edit is pending or the receivable amount field is
    // refused.
    if (!editing(m_bills) || !LeaveRules::LeaveAmountField(m_bills, QStringLiteral("ysje")))
        return 0;
    const qint64 billId = m_bills.value(QStringLiteral("id")).toLongLong();
    const QString room = m_bills.value(QStringLiteral("fw_id")).toString();
    const QString type = m_bills.value(QStringLiteral("jzlx")).toString();
    const QDate paidUntil = m_bills.fieldByName(QStringLiteral("zjyxq")).asDate();
    const double receivable =
        RoundAmount(m_bills.fieldByName(QStringLiteral("ysje")).asFloat(), false);
    const double paid = RoundAmount(received, false);
    // Example: receivable 1234.50 and received 1300 give a remainder of -65.50, which is paid
    // ahead.
    const double remainder = RoundAmount(receivable - paid, false);
    // StartPayment normally sets the payment date; this covers a bill that reached Pay without
    // one.
    if (!m_bills.value(QStringLiteral("cldate")).isValid() ||
        m_bills.value(QStringLiteral("cldate")).toString().isEmpty())
        m_bills.setValue(QStringLiteral("cldate"), Clock::today());

    const QString id = QString::number(billId);
    const QString roomWhere = QStringLiteral("flag=4 and id=") + SqlText::number(room);
    const QString leaseWhere = QStringLiteral("istrue=true and fw_id=") + SqlText::number(room);
    // The snapshots are taken before any write, so the audit diff can compare them with the rows
    // read back after the writes.
    const QVariantMap billBefore = stored(m_dm, QStringLiteral("cb"), QStringLiteral("id=") + id);
    const QVariantMap roomBefore = stored(m_dm, QStringLiteral("baseinfo"), roomWhere);
    const QVariantMap leaseBefore = stored(m_dm, QStringLiteral("client_into"), leaseWhere);

    m_bills.setValue(QStringLiteral("ysje"), receivable);
    m_bills.setValue(QStringLiteral("ssje"), paid);
    m_bills.setValue(QStringLiteral("yskye"), remainder);
    m_bills.setValue(QStringLiteral("oprman_sf"), m_dm.settings().operatorName);
    m_bills.setValue(QStringLiteral("isover"), true);
    m_bills.setValue(QStringLiteral("dxze"), AmountInWords(paid));

    Connection& connection = m_dm.connection();
    Transaction tx(connection);
    // The && chain stops at the first failure: the bill is posted, then the room, then the lease,
    // then the audit row.
    bool ok = m_dm.MarkAndPost(m_bills);
    ok = ok &&
         exec(m_dm, QStringLiteral("update baseinfo set zjyxq=") +
                        (paidUntil.isValid() ? SqlText::date(paidUntil) : QStringLiteral("null")) +
                        QStringLiteral(",yskye=") + QString::number(remainder, 'f', 2) +
                        QStringLiteral(" where ") + roomWhere);
    ok = ok && writeLease(room, type, paidUntil);
    if (ok) {
        const QStringList billColumns = {QStringLiteral("isover"), QStringLiteral("cldate"),
                                         QStringLiteral("ysje"),   QStringLiteral("ssje"),
                                         QStringLiteral("yskye"),  QStringLiteral("oprman_sf")};
        // The bill's columns are compared as posted; for the room and the lease only two columns
        // each are compared, as text, and recorded with the table name as prefix.
        QList<Audit::Change> changes =
            Audit::diff(billColumns, billBefore,
                        stored(m_dm, QStringLiteral("cb"), QStringLiteral("id=") + id));
        const QVariantMap roomAfter = stored(m_dm, QStringLiteral("baseinfo"), roomWhere);
        const QVariantMap leaseAfter = stored(m_dm, QStringLiteral("client_into"), leaseWhere);
        for (const QString& c : {QStringLiteral("zjyxq"), QStringLiteral("yskye")})
            if (roomBefore.value(c).toString() != roomAfter.value(c).toString())
                changes.append(
                    {QStringLiteral("baseinfo.") + c, roomBefore.value(c), roomAfter.value(c)});
        for (const QString& c : {QStringLiteral("jzlx"), QStringLiteral("zjyxq_zx")})
            if (leaseBefore.value(c).toString() != leaseAfter.value(c).toString())
                changes.append({QStringLiteral("client_into.") + c, leaseBefore.value(c),
                                leaseAfter.value(c)});
        // If the audit row fails, the payment itself is rolled back as well.
        ok = Audit::record(connection,
                           {QStringLiteral("租户交钱"), QStringLiteral("cb"), id, changes});
    }
    ok = ok && tx.commit();
    if (!ok) {
        tx.rollback();
        showInfo(QStringLiteral("收费没有完成，数据未作任何改动。"));
        // The list shows the database again: the bill is still open.
        m_bills.refresh();
        return 0;
    }
    // The list is reopened with the stored filters; the paid bill now has isover true and drops
    // out of it.
    AllClasses().dataType.OpenSql(OpenBillsSql(m_roomFilter, m_displayFilter), m_bills);
    return billId;
}
