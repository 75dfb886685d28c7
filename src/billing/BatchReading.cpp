/*
 * Builds and saves one month's bills for many rooms at once. Load reads, per room, the newest
 * earlier bills, the tenants already billed, the client records and the let rooms still unread
 * this month. From these it makes one Row per room with its previous readings filled, and computes
 * the row. The grid then calls setReading and setReplaced, which change the row's bill and compute
 * it again. Save checks the rows against the bills written since Load, asks once about abnormal
 * usages, and inserts every accepted row in one transaction.
 */
#include "billing/BatchReading.h"

#include "billing/MeterReading.h"
#include "billing/Tclass_ctr_CB.h"
#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/RentCycle.h"
#include "services/AmountInWords.h"
#include "services/Prompt.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Fills `ds` with the rows of `sql` through the shared data-type helper; each query below opens a
// fresh Dataset this way.
void open(Dataset& ds, const QString& sql) {
    AllClasses().dataType.OpenSql(sql, ds);
}

// Reads a money value stored as text: " 12.5 " gives 12.5, and text that is not a number gives 0
// instead of an error.
double textAmount(const QVariant& v) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// Steps back `n` months by applying MonthBefore `n` times; with n = 0 the month comes back
// unchanged.
QString monthsBack(const QString& month, int n) {
    QString m = month;
    for (int i = 0; i < n; ++i)
        m = MonthBefore(m);
    return m;
}

// Member pointers let the grid read and write one meter's column of a Bill by its Meter value:
// cold water maps to ls/upls/lsyl/isls, electricity to df/upydl/ydl/isdb, hot water to
// rs/uprs/rsyl/isrs and gas to mq/upmqyl/mqyl/ismq.
double Bill::*readingOf(BatchReading::Meter meter) {
    switch (meter) {
    case BatchReading::Meter::ColdWater:
        return &Bill::ls;
    case BatchReading::Meter::Electricity:
        return &Bill::df;
    case BatchReading::Meter::HotWater:
        return &Bill::rs;
    case BatchReading::Meter::Gas:
        return &Bill::mq;
    }
    // Reached only by an enum value outside the four cases; it falls back to cold water.
    return &Bill::ls;
}

double Bill::*previousOf(BatchReading::Meter meter) {
    switch (meter) {
    case BatchReading::Meter::ColdWater:
        return &Bill::upls;
    case BatchReading::Meter::Electricity:
        return &Bill::upydl;
    case BatchReading::Meter::HotWater:
        return &Bill::uprs;
    case BatchReading::Meter::Gas:
        return &Bill::upmqyl;
    }
    return &Bill::upls;
}

double Bill::*usageOf(BatchReading::Meter meter) {
    switch (meter) {
    case BatchReading::Meter::ColdWater:
        return &Bill::lsyl;
    case BatchReading::Meter::Electricity:
        return &Bill::ydl;
    case BatchReading::Meter::HotWater:
        return &Bill::rsyl;
    case BatchReading::Meter::Gas:
        return &Bill::mqyl;
    }
    return &Bill::lsyl;
}

// Electricity's replaced flag is `isdb`, not a name built from `df`, so this mapping must stay in
// step with the checks in ComputeBill.
bool Bill::*replacedOf(BatchReading::Meter meter) {
    switch (meter) {
    case BatchReading::Meter::ColdWater:
        return &Bill::isls;
    case BatchReading::Meter::Electricity:
        return &Bill::isdb;
    case BatchReading::Meter::HotWater:
        return &Bill::isrs;
    case BatchReading::Meter::Gas:
        return &Bill::ismq;
    }
    return &Bill::isls;
}

} // namespace

// Replaces all rows, so a second Load discards any typed readings. Settings and usage thresholds
// are read once here, and every later compute uses them.
void BatchReading::Load(TDM& dm, const QString& month) {
    m_month = month;
    m_rows.clear();
    m_settings = Tclass_ctr_CB::CurrentSettings();
    Connection& connection = dm.connection();
    m_thresholds = UsageThresholds::load(connection);
    const QString m = SqlText::number(month);

    // Valid bills of the months a bill can continue from (one to twelve months back).
    QHash<QString, PreviousBill> previous; // "room/month" -> newest bill
    {
        // Only these five offsets are loaded, so a previous-period month outside them cannot be
        // found in `previous` and the lookup below falls back to the month before.
        QStringList months;
        for (int n : {1, 2, 3, 6, 12})
            months << monthsBack(month, n);
        Dataset ds(&connection);
        open(ds, QStringLiteral("select id,fw_id,thismonth,ls,rs,df,mq,lsyl,rsyl,ydl,mqyl,"
                                "cbdatetime from cb where istrue=true and thismonth in (") +
                     months.join(QLatin1Char(',')) + QStringLiteral(") order by id desc"));
        // The query is ordered by id descending, so the first row seen for a room and month is its
        // newest bill, and the `contains` check keeps that one.
        for (int r = 0; r < ds.recordCount(); ++r) {
            ds.setRow(r);
            const QString key = ds.value(QStringLiteral("fw_id")).toString() + QLatin1Char('/') +
                                ds.value(QStringLiteral("thismonth")).toString();
            if (previous.contains(key))
                continue;
            PreviousBill p;
            p.ls = ds.fieldByName(QStringLiteral("ls")).asFloat();
            p.rs = ds.fieldByName(QStringLiteral("rs")).asFloat();
            p.df = ds.fieldByName(QStringLiteral("df")).asFloat();
            p.mq = ds.fieldByName(QStringLiteral("mq")).asFloat();
            p.lsyl = ds.fieldByName(QStringLiteral("lsyl")).asFloat();
            p.rsyl = ds.fieldByName(QStringLiteral("rsyl")).asFloat();
            p.ydl = ds.fieldByName(QStringLiteral("ydl")).asFloat();
            p.mqyl = ds.fieldByName(QStringLiteral("mqyl")).asFloat();
            p.cbdatetime = ds.fieldByName(QStringLiteral("cbdatetime")).asDate();
            previous.insert(key, p);
        }
    }
    // Tenants that already have a bill of their room before this month.
    QSet<QString> billedBefore;
    {
        Dataset ds(&connection);
        // One entry per room and tenant pair that has any valid bill before this month; a pair
        // that is absent marks the row as a first bill.
        open(ds, QStringLiteral("select fw_id,kh_id from cb where istrue=true and thismonth<") + m +
                     QStringLiteral(" group by fw_id,kh_id"));
        for (int r = 0; r < ds.recordCount(); ++r) {
            ds.setRow(r);
            billedBefore.insert(ds.value(QStringLiteral("fw_id")).toString() + QLatin1Char('/') +
                                ds.value(QStringLiteral("kh_id")).toString());
        }
    }
    QHash<qint64, BillClient> clients;
    {
        Dataset ds(&connection);
        // Client records keyed by id, so each row's tenant is found without a query per room.
        open(ds, QStringLiteral("select id,name,expand4,expand2 from baseinfo where flag=2"));
        for (int r = 0; r < ds.recordCount(); ++r) {
            ds.setRow(r);
            clients.insert(ds.fieldByName(QStringLiteral("id")).asLargeInt(),
                           {ds.fieldByName(QStringLiteral("name")).asString(),
                            ds.fieldByName(QStringLiteral("expand4")).asString(),
                            ds.fieldByName(QStringLiteral("expand2")).asString()});
        }
    }

    Dataset ds(&connection);
    // Let rooms with an active lease; the subquery drops rooms that already have a valid bill for
    // this month, so they never reach the grid.
    open(ds, QStringLiteral(
                 "select a.fw_id,a.kh_id,a.jzlx,a.jfdate,a.jznum,a.isls,a.isrs,a.isdf,a.ismq,a.ls,"
                 "a.rs,a.df,a.mq,a.cs_cb_date,a.startdate,b.code as fcode,b.dxze as fdxze,"
                 "b.expand30 as fglc,b.expand6 as fzsb,b.zdb as fzdb,b.zjyxq as yxq,b.yskye as jy,"
                 "b.bm_id as bm,b.expand5,b.expand13,b.expand14,b.field1 as bf1,b.field2 as bf2,"
                 "b.field3 as bf3,b.field4 as bf4,b.field5 as bf5,b.field6 as bf6,b.expand11,"
                 "b.expand12,b.z1,b.z2,b.z3,b.z4 from client_into a,baseinfo b where a.fw_id=b.id "
                 "and b.flag=4 and a.istrue=true and b.expand10=true and a.fw_id not in (select "
                 "fw_id from cb where istrue=true and thismonth=") +
                 m + QStringLiteral(")"));
    m_rows.reserve(ds.recordCount());
    for (int r = 0; r < ds.recordCount(); ++r) {
        ds.setRow(r);
        // Looks up a column of the current record by its alias from the query above.
        auto f = [&](const char* name) { return ds.fieldByName(QLatin1String(name)); };
        Row row;
        row.roomId = f("fw_id").asLargeInt();
        row.roomCode = f("fcode").asString();
        row.displayCode = f("fdxze").asString();
        row.office = f("fglc").asString();
        row.waterMeter = f("fzsb").asString();
        row.electricMeter = f("fzdb").asString();
        row.leaseStart = f("startdate").asDate();

        BillLease& lease = row.lease;
        lease.kh_id = f("kh_id").asLargeInt();
        lease.jzlx = f("jzlx").asString().trimmed();
        lease.jfdate = f("jfdate").asInteger();
        lease.jznum = f("jznum").asInteger();
        lease.isls = f("isls").asBoolean();
        lease.isrs = f("isrs").asBoolean();
        lease.isdf = f("isdf").asBoolean();
        lease.ismq = f("ismq").asBoolean();
        lease.ls = f("ls").asFloat();
        lease.rs = f("rs").asFloat();
        lease.df = f("df").asFloat();
        lease.mq = f("mq").asFloat();
        lease.cs_cb_date = f("cs_cb_date").asDate();

        BillRoom& room = row.room;
        room.bm_id = f("bm").asInteger();
        room.zjyxq = f("yxq").asDate();
        room.yskye = f("jy").asFloat();
        // expand5, expand13 and expand14 are read through textAmount, so a blank or non-numeric
        // value becomes 0.
        room.expand5 = textAmount(f("expand5").value());
        room.fees.expand13 = textAmount(f("expand13").value());
        room.fees.expand14 = textAmount(f("expand14").value());
        room.fees.field1 = f("bf1").asFloat();
        room.fees.field2 = f("bf2").asFloat();
        room.fees.field3 = f("bf3").asFloat();
        room.fees.field4 = f("bf4").asFloat();
        room.fees.field5 = f("bf5").asFloat();
        room.fees.field6 = f("bf6").asFloat();
        room.expand11 = f("expand11").asBoolean();
        room.expand12 = f("expand12").asFloat();
        room.z1 = f("z1").asFloat();
        room.z2 = f("z2").asFloat();
        room.z3 = f("z3").asFloat();
        room.z4 = f("z4").asFloat();

        // A tenant without a client record leaves `client` empty, and FillContact then writes
        // empty contact fields.
        if (clients.contains(lease.kh_id))
            row.client = clients.value(lease.kh_id);
        // The row is due when the room's paid-until date falls in the loaded month; an invalid
        // date is never due.
        row.due = room.zjyxq.isValid() && MonthKey(room.zjyxq) == month;
        row.firstBill = !billedBefore.contains(QString::number(row.roomId) + QLatin1Char('/') +
                                               QString::number(lease.kh_id));

        Bill& bill = row.bill;
        bill.kh_id = lease.kh_id;
        bill.jzlx = lease.jzlx;
        bill.jfdate = lease.jfdate;
        bill.cb_year = month.left(4);
        bill.cb_month = month.mid(4, 2);
        // Without a billing type there is no period to continue from, so previous readings stay
        // zero and compute refuses the row.
        if (!lease.jzlx.isEmpty()) {
            // The same continuation as a single reading: the previous-period bill, else the
            // bill of the month before, else the check-in readings.
            const QString prevMonth = PreviousPeriodMonth(month, lease.jzlx);
            const QString room = QString::number(row.roomId) + QLatin1Char('/');
            std::optional<PreviousBill> prev;
            // Keys are "roomId/month". The bill of the previous-period month wins, then the bill
            // of the month before; with neither, `prev` stays empty and the check-in readings are
            // used.
            if (previous.contains(room + prevMonth))
                prev = previous.value(room + prevMonth);
            else if (previous.contains(room + MonthBefore(month)))
                prev = previous.value(room + MonthBefore(month));
            FillPreviousReadings(bill, month, lease.jfdate, lease.jzlx, prev, lease, row.room);
        }
        // Each row is computed once on load, so untyped rows already carry their refusal or zero
        // usages.
        compute(row);
        m_rows.append(row);
    }
    // Due rooms come first, then department, then room code; stable_sort keeps query order among
    // rows equal in all three.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
        if (a.due != b.due)
            return a.due;
        if (a.room.bm_id != b.room.bm_id)
            return a.room.bm_id < b.room.bm_id;
        return a.roomCode < b.roomCode;
    });
}

// Recomputes from `bill` into `computed`, so the typed readings in `bill` are never overwritten by
// derived values. The first refusal found wins: no billing type, then a month before the lease
// start, then whatever BuildBill refuses.
void BatchReading::compute(Row& row) const {
    row.refusal.clear();
    row.abnormal.clear();
    row.computed = row.bill;
    if (row.lease.jzlx.isEmpty()) {
        row.refusal = MeterReading::noTypeMessage();
        return;
    }
    // Compares month keys, so a lease starting later in the loaded month is still accepted.
    if (row.leaseStart.isValid() && m_month < MonthKey(row.leaseStart)) {
        row.refusal = MeterReading::beforeStartMessage();
        return;
    }
    const BillOutcome outcome =
        BuildBill(row.computed, m_month, row.lease, row.room, row.client, m_settings);
    if (!outcome.ok) {
        row.refusal = outcome.message;
        return;
    }
    // Dates are applied as for a first save, using the room's paid-until date and BuildBill's
    // rent-due flag.
    ApplySavedBillDates(row.computed, true, row.room.zjyxq, outcome.rentDue);
    // Only rows with no refusal get here, so `abnormal` stays empty for refused rows.
    row.abnormal = FindAbnormalUsages(row.computed, m_thresholds, m_settings.names, row.firstBill);
}

double BatchReading::reading(int row, Meter meter) const {
    // Reads the typed or seeded value from `bill`, not from `computed`.
    return m_rows.at(row).bill.*readingOf(meter);
}

double BatchReading::previousReading(int row, Meter meter) const {
    return m_rows.at(row).bill.*previousOf(meter);
}

// Marking the row typed is what lets Save consider it; rows never typed are skipped there.
void BatchReading::setReading(int row, Meter meter, double value) {
    Row& r = m_rows[row];
    r.bill.*readingOf(meter) = value;
    r.typed = true;
    compute(r);
}

void BatchReading::setReplaced(int row, Meter meter, bool replaced, double usage) {
    Row& r = m_rows[row];
    r.bill.*replacedOf(meter) = replaced;
    // Usage is written only when the meter is marked replaced. Unmarking keeps the old usage in
    // `bill`, but ComputeBill then derives it again from the readings because the flag is false.
    if (replaced)
        r.bill.*usageOf(meter) = usage;
    r.typed = true;
    compute(r);
}

// Only typed rows without a refusal count, so a refused row is never reported as abnormal here.
QList<int> BatchReading::abnormalRows() const {
    QList<int> out;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).typed && m_rows.at(i).refusal.isEmpty() &&
            !m_rows.at(i).abnormal.isEmpty())
            out.append(i);
    return out;
}

BatchReading::SaveResult BatchReading::Save(TDM& dm) {
    SaveResult result;
    Connection& connection = dm.connection();

    // Rooms read meanwhile (by another window or another program) are refused like a second
    // reading of the month.
    QSet<qint64> readNow;
    {
        // Read at save time, so bills written by others since Load are seen.
        Dataset ds(&connection);
        open(ds, QStringLiteral("select fw_id from cb where istrue=true and thismonth=") +
                     SqlText::number(m_month));
        for (int r = 0; r < ds.recordCount(); ++r) {
            ds.setRow(r);
            readNow.insert(ds.fieldByName(QStringLiteral("fw_id")).asLargeInt());
        }
    }
    QList<int> toSave;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        // Untyped rows are neither saved nor listed as refused.
        if (!row.typed)
            continue;
        // The refusal is written into the row, so it remains shown even if the operator declines
        // the prompt below.
        if (row.refusal.isEmpty() && readNow.contains(row.roomId))
            row.refusal = MeterReading::secondReadingMessage();
        if (row.refusal.isEmpty())
            toSave.append(i);
        else
            result.refused.append(i);
    }
    // Called after the second-reading check, so rooms just refused are not listed. Declining
    // returns with `ok` false and nothing written.
    const QList<int> abnormal = abnormalRows();
    if (!abnormal.isEmpty()) {
        QStringList rooms;
        // At most ten room codes are named; when more rows are abnormal, the message appends a
        // marker after the list.
        for (int i : abnormal)
            if (rooms.size() < 10)
                rooms << m_rows.at(i).roomCode;
        if (!askYesNo(QStringLiteral("以下%1个房号的用量异常：%2%3\n是否确定保存?")
                          .arg(abnormal.size())
                          .arg(rooms.join(QStringLiteral("、")))
                          .arg(abnormal.size() > rooms.size() ? QStringLiteral("等") : QString())))
            return result;
    }
    // Nothing to write counts as success, with no transaction opened.
    if (toSave.isEmpty()) {
        result.ok = true;
        return result;
    }

    const QString operatorName = dm.settings().operatorName;
    Transaction tx(connection);
    QList<Audit::Change> changes;
    QString error;
    bool ok = true;
    // One prepared insert for every bill: the columns of the room, the computed bill and the
    // reading's flags.
    QStringList columns = {
        QStringLiteral("id"),     QStringLiteral("fw_id"),  QStringLiteral("fw_code"),
        QStringLiteral("fwcode"), QStringLiteral("glc"),    QStringLiteral("zsb"),
        QStringLiteral("zdb"),    QStringLiteral("zfdate"), QStringLiteral("iscb"),
        QStringLiteral("istrue"), QStringLiteral("isover"), QStringLiteral("oprman_cb"),
        QStringLiteral("dxze")};
    // Column names come from an empty Bill. The values bound per row come from StoredColumns of
    // the computed bill, so both calls must yield the same names in the same order.
    for (const auto& [name, value] : Tclass_ctr_CB::StoredColumns(Bill{}))
        columns << name;
    QStringList marks;
    for (int c = 0; c < columns.size(); ++c)
        marks << QStringLiteral("?");
    QSqlQuery insert(connection.database());
    // A failed prepare sets `ok` false, the loop below binds nothing, and the rollback path shows
    // the message without detail because `error` is empty.
    ok = insert.prepare(QStringLiteral("insert into cb (") + columns.join(QLatin1Char(',')) +
                        QStringLiteral(") values (") + marks.join(QLatin1Char(',')) +
                        QStringLiteral(")"));
    // The first id takes the write lock of the transaction; the others follow it, and the
    // counter is left at the last one.
    const qint64 firstId = dm.NextId(QStringLiteral("cb"));
    // Ids are numbered locally from the one NextId call: with firstId 500 and three rows, the
    // bills get 500, 501 and 502.
    qint64 id = firstId - 1;
    for (int i : toSave) {
        if (!ok)
            break;
        const Row& row = m_rows.at(i);
        ++id;
        insert.addBindValue(id);
        insert.addBindValue(row.roomId);
        insert.addBindValue(row.roomCode);
        insert.addBindValue(row.displayCode);
        insert.addBindValue(row.office);
        insert.addBindValue(row.waterMeter);
        insert.addBindValue(row.electricMeter);
        insert.addBindValue(Dataset::storageValue(row.leaseStart));
        // The iscb, istrue and isover columns get 1, 1 and 0.
        insert.addBindValue(1);
        insert.addBindValue(1);
        insert.addBindValue(0);
        insert.addBindValue(operatorName);
        // dxze holds the paid amount in words.
        insert.addBindValue(AmountInWords(row.computed.ssje));
        for (const auto& [name, value] : Tclass_ctr_CB::StoredColumns(row.computed))
            insert.addBindValue(value);
        if (!insert.exec()) {
            ok = false;
            error = insert.lastError().text();
            break;
        }
        // Ids are collected only after a successful insert; a failure later in the transaction
        // clears them.
        result.saved.append(id);
        changes.append({row.roomCode, QVariant(), id});
    }
    // A counter row is written only when more than one id was used; in the example above, 502 is
    // recorded.
    if (ok && id > firstId) {
        QSqlQuery q(connection.database());
        q.prepare(QStringLiteral("insert into maxvalue(tablename, id) values(?, ?)"));
        q.addBindValue(QStringLiteral("cb"));
        q.addBindValue(id);
        ok = q.exec();
        if (!ok)
            error = q.lastError().text();
    }
    // One audit entry lists every saved room with its new id; a failed audit write or commit rolls
    // back all the inserts.
    ok = ok && Audit::record(connection,
                             {QStringLiteral("批量抄表"), QStringLiteral("cb"), m_month, changes});
    ok = ok && tx.commit();
    // `error` stays empty when the audit or commit failed, so only insert and counter errors are
    // logged.
    if (!ok) {
        tx.rollback();
        if (!error.isEmpty())
            AllClasses().fileBase.WriteErrorLog(error);
        showInfo(QStringLiteral("批量抄表没有保存，数据未作任何改动。") +
                 (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
        result.saved.clear();
        return result;
    }
    result.ok = true;
    // Saved rooms leave the grid; refused ones stay with their reason.
    const QSet<int> savedRows(toSave.cbegin(), toSave.cend());
    const QSet<int> refusedRows(result.refused.cbegin(), result.refused.cend());
    QVector<Row> kept;
    QList<int> refusedNow;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (savedRows.contains(i))
            continue;
        if (refusedRows.contains(i))
            refusedNow.append(kept.size());
        kept.append(m_rows.at(i));
    }
    m_rows = kept;
    result.refused = refusedNow;
    return result;
}
