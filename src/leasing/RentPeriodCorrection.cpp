/*
 * Lets the operator correct the rent period of the bill dataset's current row. Begin puts that row
 * into edit state and snapshots it; Confirm checks the new dates, derives the bill month from the
 * period start, and posts the row with an audit entry in one transaction. Begin must run first,
 * because Confirm's audit diff compares against that snapshot.
 */
#include "leasing/RentPeriodCorrection.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/LeaseRows.h"
#include "leasing/RentCycle.h"
#include "services/Prompt.h"

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

RentPeriodCorrection::RentPeriodCorrection(TDM& dm) : m_dm(dm), m_bill(*dm.cdsCb) {}

bool RentPeriodCorrection::Begin() {
    if (!m_bill.isOpen() || m_bill.isEmpty() || m_bill.row() < 0)
        return false;
    if (m_bill.state() == Dataset::State::Browse)
        m_bill.edit();
    // This snapshot is the before side of the audit diff in Confirm.
    m_before = LeaseRows::RowValues(m_bill);
    return true;
}

bool RentPeriodCorrection::Confirm() {
    if (m_bill.state() != Dataset::State::Edit && m_bill.state() != Dataset::State::Insert)
        return false;
    const QDate start = m_bill.fieldByName(s("cb_update")).asDate();
    const QDate end = m_bill.fieldByName(s("zjyxq")).asDate();
    if (!start.isValid() || !end.isValid() || end < start) {
        showInfo(s("收租结束日期不能小于收租开始日期！"));
        return false;
    }
    // A start on the 1st counts to the month before: 2024-03-01 gives 202402 and "02", while
    // 2024-03-15 gives 202403; the end becomes cb_thisdate.
    const EditedPeriodMonth month = MonthOfEditedPeriod(start, end);
    // Taken before the derived columns are set, so a failed save restores only what the operator
    // typed.
    const QVariantMap typed = LeaseRows::RowValues(m_bill);
    const bool wasInsert = m_bill.state() == Dataset::State::Insert;
    m_bill.setValue(s("thismonth"), month.thismonth);
    m_bill.setValue(s("cb_year"), month.cb_year);
    m_bill.setValue(s("cb_month"), month.cb_month);
    m_bill.setValue(s("cb_thisdate"), month.cb_thisdate);
    m_bill.setValue(s("clientflag"), s("6666666666"));
    const QVariantMap after = LeaseRows::RowValues(m_bill);

    Connection& connection = m_dm.connection();
    QString why;
    {
        Transaction tx(connection);
        QString error;
        if (!tx.isActive())
            why = s("数据库正被其他程序使用,请稍后再试");
        else if (!m_bill.post(&error))
            why = error;
        else if (!Audit::record(connection,
                                {s("修改收租时间段"), s("cb"), after.value(s("id")).toString(),
                                 Audit::diff(after.keys(), m_before, after)}))
            why = s("写入操作记录失败");
        else if (!tx.commit())
            why = s("提交失败");
    }
    // why stays empty only when post, audit and commit all succeeded; the transaction's scope has
    // already closed here.
    if (why.isEmpty())
        return true;
    LeaseRows::ReopenUnsaved(m_bill, typed, wasInsert);
    AllClasses().fileBase.WriteErrorLog(why);
    showInfo(s("收租时间段没有保存,数据没有任何改变:\n") + why);
    return false;
}
