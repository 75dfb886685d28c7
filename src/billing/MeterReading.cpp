/*
 * Handles entering, editing and deleting monthly meter-reading bills in a shared bill dataset.
 * NewBill or EditBill put the row into an editing state, and m_adding records whether the bill is
 * new. ChooseRoom fills in the room columns and calls RoomOrMonthChanged, which checks the active
 * lease and fills in the tenant, dates, payment type and previous readings. Save checks the room,
 * the month, the lease start and the rule of one bill per room and month, has the calculator build
 * the bill, asks about abnormal usages, then stamps the row and posts it. MonthlyUsage adds up one
 * column per month.
 */
#include "billing/MeterReading.h"

#include "billing/AbnormalUsage.h"
#include "billing/Tclass_ctr_CB.h"
#include "data/Audit.h"
#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/RentCycle.h"
#include "masterdata/Picked.h"
#include "services/AmountInWords.h"
#include "services/Clock.h"
#include "services/Prompt.h"

namespace {

void open(Dataset& ds, const QString& sql) {
    AllClasses().dataType.OpenSql(sql, ds);
}

QString twoDigits(int month) {
    // The month is zero-padded to two digits, so 3 gives "03".
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

QString idText(Dataset& ds, const char* column) {
    const QVariant v = ds.value(QLatin1String(column));
    // Null and zero both give an empty text, so an id of 0 is treated as no room or no bill.
    return v.isNull() || v.toLongLong() == 0 ? QString() : QString::number(v.toLongLong());
}

// True when the tenant has a valid bill of the room before `month` (other than `billId`):
// only then do the previous usages come from a bill.
bool hasEarlierBill(Connection& connection, const QString& roomId, const QString& tenantId,
                    const QString& month, const QString& billId) {
    Dataset ds(&connection);
    // An empty bill id is compared as 0.
    return AllClasses().dataType.HasRows(
        QStringLiteral("select id from cb where istrue=true and fw_id=") + SqlText::number(roomId) +
            QStringLiteral(" and kh_id=") + SqlText::number(tenantId) +
            QStringLiteral(" and thismonth<") + SqlText::number(month) +
            QStringLiteral(" and id<>") +
            SqlText::number(billId.isEmpty() ? QStringLiteral("0") : billId),
        ds);
}

} // namespace

MeterReading::MeterReading(TDM& dm, Dataset& bills) : m_dm(dm), m_bills(bills) {}

QString MeterReading::noTypeMessage() {
    return QStringLiteral("客户入住的地方存在没有设置[收费类型]的记录,请先在客户入住功能里进行"
                          "纠正,再进行处理!");
}
QString MeterReading::notLetMessage() {
    return QStringLiteral("该房间还未出租,不能进行抄表处理!");
}
QString MeterReading::secondReadingMessage() {
    return QStringLiteral("一个房号,一个月只能抄表一次，如果是退房，请在退房的地方输入抄表刻度！");
}
QString MeterReading::beforeStartMessage() {
    return QStringLiteral("抄表月份不能小于入住开始月份!");
}

QString MeterReading::OpenBillsSql(const QString& roomCode) {
    if (roomCode.isEmpty())
        return QStringLiteral("select * from cb where isover=false and istrue=true order by bm_id");
    return QStringLiteral("select * from cb where isover=false and istrue=true and "
                          "iif(isnull(fw_code),'',fw_code) like '%") +
           SqlText::escaped(roomCode) + QStringLiteral("%' order by bm_id");
}

void MeterReading::Query(const QString& roomCode) {
    open(m_bills, OpenBillsSql(roomCode.trimmed()));
}

QString MeterReading::MonthOf(Dataset& bill) {
    // Builds yyyymm from the year and month columns, so year "2024" and month " 3" give "202403".
    // A non-numeric part or a month outside 1 to 12 gives an empty text, which callers treat as no
    // month.
    const QString year = bill.value(QStringLiteral("cb_year")).toString().trimmed();
    const QString month = bill.value(QStringLiteral("cb_month")).toString().trimmed();
    bool yearOk = false, monthOk = false;
    const int y = year.toInt(&yearOk);
    const int m = month.toInt(&monthOk);
    if (!yearOk || !monthOk || m < 1 || m > 12)
        return {};
    return QString::number(y) + twoDigits(m);
}

void MeterReading::NewBill() {
    // m_adding stays true until a save succeeds or another action resets it; Save uses it to
    // decide whether this bill is left out of the duplicate check.
    m_adding = true;
    // Any pending edit is dropped before the new row is appended, so its typed values are lost.
    if (m_bills.state() == Dataset::State::Edit || m_bills.state() == Dataset::State::Insert)
        m_bills.cancel();
    m_bills.append();
    const QDate today = Clock::today();
    // The new row gets its id straight away; the reading month defaults to today's year and month,
    // with the month not padded, for example "3".
    m_bills.setValue(QStringLiteral("id"), m_dm.NextId(QStringLiteral("cb")));
    m_bills.setValue(QStringLiteral("cb_year"), QString::number(today.year()));
    m_bills.setValue(QStringLiteral("cb_month"), QString::number(today.month()));
    m_bills.setValue(QStringLiteral("cbdatetime"), today);
}

bool MeterReading::EditBill() {
    m_adding = false;
    if (m_bills.isEmpty() || m_bills.row() < 0)
        return false;
    m_bills.edit();
    return true;
}

void MeterReading::Cancel() {
    m_adding = false;
    if (m_bills.state() == Dataset::State::Edit || m_bills.state() == Dataset::State::Insert)
        m_bills.cancel();
}

void MeterReading::ChooseRoom(const PickedRoom& room) {
    if (!room.isValid())
        return;
    // The room columns are written only while editing; at any other time the pick is ignored.
    if (m_bills.state() != Dataset::State::Edit && m_bills.state() != Dataset::State::Insert)
        return;
    m_bills.setValue(QStringLiteral("fw_id"), room.id);
    m_bills.setValue(QStringLiteral("fwcode"), room.internalCode);
    m_bills.setValue(QStringLiteral("fw_code"), room.code);
    m_bills.setValue(QStringLiteral("glc"), room.office);
    m_bills.setValue(QStringLiteral("zsb"), room.waterMeter);
    m_bills.setValue(QStringLiteral("zdb"), room.electricMeter);
    // Where the meters follow the rent cycle, the reading month is the month of the date the
    // room is paid until.
    if (!RuntimeSettings::isOn(m_dm.settings().qxcb)) {
        const QDate paidUntil = QDate::fromString(room.paidUntil, Qt::ISODate);
        if (paidUntil.isValid()) {
            m_bills.setValue(QStringLiteral("cb_year"), QString::number(paidUntil.year()));
            m_bills.setValue(QStringLiteral("cb_month"), twoDigits(paidUntil.month()));
        }
    }
    // The lease checks and the previous readings follow from the room that was just set.
    RoomOrMonthChanged();
}

bool MeterReading::RoomOrMonthChanged() {
    if (m_bills.state() != Dataset::State::Edit && m_bills.state() != Dataset::State::Insert)
        return false;
    const QString room = idText(m_bills, "fw_id");
    const QString month = MonthOf(m_bills);
    // Nothing is checked until both the room and the month are present.
    if (room.isEmpty() || month.isEmpty())
        return false;

    // The room is cleared so that a rejected room cannot be saved with this bill.
    auto clearRoom = [this] {
        for (const char* c : {"fw_id", "fwcode", "fw_code", "glc", "zsb", "zdb"})
            m_bills.setValue(QLatin1String(c), QVariant());
    };
    Dataset lease(&m_dm.connection());
    open(lease, QStringLiteral("select * from client_into where istrue=true and fw_id=") +
                    SqlText::number(room));
    if (lease.isEmpty()) {
        // A room without an active lease has no payment type either; say what is wrong.
        showInfo(notLetMessage());
        clearRoom();
        return false;
    }
    const QString type = lease.value(QStringLiteral("jzlx")).toString().trimmed();
    if (type.isEmpty()) {
        showInfo(noTypeMessage());
        clearRoom();
        return false;
    }
    Dataset withRoom(&m_dm.connection());
    // A second, catalogue lookup supplies the tenant, pay date and start date; an empty result
    // means the room counts as not let.
    open(withRoom, CatalogSql(7, room));
    if (withRoom.isEmpty()) {
        showInfo(notLetMessage());
        clearRoom();
        return false;
    }
    m_bills.setValue(QStringLiteral("kh_id"), withRoom.value(QStringLiteral("kh_id")));
    m_bills.setValue(QStringLiteral("jfdate"), withRoom.value(QStringLiteral("jfdate")));
    m_bills.setValue(QStringLiteral("zfdate"), withRoom.value(QStringLiteral("startdate")));
    m_bills.setValue(QStringLiteral("jzlx"), type);
    // Previous readings are filled in for this room, month, payment type and pay date.
    Tclass_ctr_CB::instance().FillPreviousReadings(
        m_bills, month, room, type, withRoom.value(QStringLiteral("jfdate")).toString());
    return true;
}

bool MeterReading::RefetchPrevious() {
    // Fails when the room check fails, leaving the row as that check left it.
    if (!RoomOrMonthChanged())
        return false;
    // The second run starts from the readings the first one put back.
    const QString room = idText(m_bills, "fw_id");
    Tclass_ctr_CB::instance().FillPreviousReadings(
        m_bills, MonthOf(m_bills), room, m_bills.value(QStringLiteral("jzlx")).toString(),
        m_bills.value(QStringLiteral("jfdate")).toString());
    return true;
}

bool MeterReading::Save() {
    if (m_bills.state() != Dataset::State::Edit && m_bills.state() != Dataset::State::Insert)
        return false;
    const QString room = idText(m_bills, "fw_id");
    const QString month = MonthOf(m_bills);
    if (room.isEmpty()) {
        showInfo(QStringLiteral("请选择房号!"));
        return false;
    }
    if (month.isEmpty()) {
        showInfo(QStringLiteral("请输入处理日期!"));
        return false;
    }
    Connection& connection = m_dm.connection();
    const QString billId = idText(m_bills, "id");

    // Only new bills check that the room is let and that the month is not before the lease start;
    // an edited bill skips both checks.
    if (m_bills.state() == Dataset::State::Insert) {
        Dataset ds(&connection);
        open(ds, QStringLiteral("select expand10 from baseinfo where flag=4 and id=") +
                     SqlText::number(room));
        if (ds.isEmpty() || !ds.fieldByName(QStringLiteral("expand10")).asBoolean()) {
            showInfo(QStringLiteral("房号") + notLetMessage());
            return false;
        }
        open(ds, QStringLiteral("select startdate from client_into where istrue=true and fw_id=") +
                     SqlText::number(room));
        const QDate start =
            ds.isEmpty() ? QDate() : ds.fieldByName(QStringLiteral("startdate")).asDate();
        // Compared as strings, with month always six digits (yyyymm) from MonthOf.
        if (start.isValid() && month < MonthKey(start)) {
            showInfo(beforeStartMessage());
            return false;
        }
    }
    {
        // One valid bill per room and month: a new bill may not add a second one, and an
        // edited bill may not be moved onto a month that already has another.
        Dataset ds(&connection);
        QString sql = QStringLiteral("select id from cb where istrue=true and thismonth=") +
                      SqlText::number(month) + QStringLiteral(" and fw_id=") +
                      SqlText::number(room);
        // A bill being edited is left out of its own duplicate check; a new bill is not.
        if (!m_adding && !billId.isEmpty())
            sql += QStringLiteral(" and id<>") + SqlText::number(billId);
        if (AllClasses().dataType.HasRows(sql, ds)) {
            showInfo(secondReadingMessage());
            return false;
        }
    }

    Tclass_ctr_CB& calculator = Tclass_ctr_CB::instance();
    // BuildBill reports its own failure, and nothing is posted in that case.
    if (!calculator.BuildBill(m_bills, room, month))
        return false;

    const Bill values = Tclass_ctr_CB::ReadBill(m_bills);
    // When the tenant has no earlier bill for the room, the abnormal-usage check is told this is
    // the first bill.
    const bool first =
        !hasEarlierBill(connection, room, QString::number(values.kh_id), month, billId);
    const QList<AbnormalUsage> abnormal = FindAbnormalUsages(
        values, UsageThresholds::load(connection), Tclass_ctr_CB::CurrentSettings().names, first);
    // Saving stops if the operator declines the abnormal-usage question.
    if (!abnormal.isEmpty() && !askYesNo(AbnormalUsageQuestion(
                                   m_bills.value(QStringLiteral("fw_code")).toString(), abnormal)))
        return false;

    m_bills.setValue(QStringLiteral("iscb"), true);
    m_bills.setValue(QStringLiteral("istrue"), true);
    // An empty oprman_cb marks a bill that was never saved; ApplySavedDates is told this before
    // the operator name is written.
    const bool firstSave = m_bills.value(QStringLiteral("oprman_cb")).toString().isEmpty();
    calculator.ApplySavedDates(m_bills, firstSave);
    m_bills.setValue(QStringLiteral("oprman_cb"), m_dm.settings().operatorName);
    m_bills.setValue(QStringLiteral("dxze"),
                     AmountInWords(m_bills.fieldByName(QStringLiteral("ssje")).asFloat()));
    if (!m_dm.MarkAndPost(m_bills))
        return false;
    // m_adding is cleared only after a successful post, so a failed post can be retried as an
    // addition.
    m_adding = false;
    return true;
}

QList<AbnormalUsage> MeterReading::TypedAbnormal() {
    if (m_bills.state() != Dataset::State::Edit && m_bills.state() != Dataset::State::Insert)
        return {};
    const QString room = idText(m_bills, "fw_id");
    const QString month = MonthOf(m_bills);
    if (room.isEmpty() || month.isEmpty())
        return {};
    Bill bill = Tclass_ctr_CB::ReadBill(m_bills);
    // The usages the save will compute from the readings typed so far.
    if (!bill.isls)
        bill.lsyl = bill.ls - bill.upls;
    if (!bill.isrs)
        bill.rsyl = bill.rs - bill.uprs;
    if (!bill.isdb)
        bill.ydl = bill.df - bill.upydl;
    if (!bill.ismq)
        bill.mqyl = bill.mq - bill.upmqyl;
    Connection& connection = m_dm.connection();
    const bool first = !hasEarlierBill(connection, room, QString::number(bill.kh_id), month,
                                       idText(m_bills, "id"));
    return FindAbnormalUsages(bill, UsageThresholds::load(connection),
                              Tclass_ctr_CB::CurrentSettings().names, first);
}

bool MeterReading::Delete() {
    if (m_bills.isEmpty() || m_bills.row() < 0)
        return false;
    if (!askYesNo(QStringLiteral("是否要删除该") + QStringLiteral("抄表信息")))
        return false;
    if (m_bills.state() == Dataset::State::Edit || m_bills.state() == Dataset::State::Insert)
        m_bills.cancel();
    m_adding = false;
    Connection& connection = m_dm.connection();
    QList<Audit::Change> changes;
    // The old values of these columns go into the audit with null new values.
    for (const char* c : {"fw_code", "thismonth", "lxr", "ls", "df", "ysje"})
        changes.append({QLatin1String(c), m_bills.value(QLatin1String(c)), QVariant()});
    const QString id = idText(m_bills, "id");
    Transaction tx(connection);
    QString error;
    // The audit row is written before the row is removed; a failure in any step rolls back the
    // whole delete.
    if (!Audit::record(connection,
                       {QStringLiteral("删除抄表"), QStringLiteral("cb"), id, changes}) ||
        !m_bills.remove(&error) || !tx.commit()) {
        tx.rollback();
        if (!error.isEmpty())
            AllClasses().fileBase.WriteErrorLog(error);
        showInfo(QStringLiteral("抄表信息没有删除：") + error);
        // The dataset is refreshed in both outcomes so the list matches the database.
        m_bills.refresh();
        return false;
    }
    m_bills.refresh();
    return true;
}

QList<QPair<int, double>> MeterReading::MonthlyUsage(Dataset& scratch, const QString& column,
                                                     const QString& year, const QString& roomCode,
                                                     const QString& tenant, int uptoMonth) {
    QString sql;
    // A null tenant adds up every bill of the room in that year, valid or not; any non-null
    // tenant, even an empty one, counts only that tenant's valid bills up to uptoMonth.
    if (tenant.isNull())
        sql = QStringLiteral("select cb_month,sum(") + column +
              QStringLiteral(") as hj from cb where cb_year = ") + SqlText::quoted(year) +
              QStringLiteral(" and fw_code=") + SqlText::quoted(roomCode) +
              QStringLiteral(" group by cb_month order by cb_month");
    else
        sql = QStringLiteral("select cb_month,sum(") + column +
              QStringLiteral(") as hj from cb where istrue=true and cb_year = ") +
              SqlText::quoted(year) + QStringLiteral(" and fw_code=") + SqlText::quoted(roomCode) +
              QStringLiteral(" and lxr=") + SqlText::quoted(tenant) +
              QStringLiteral(" and CLng(cb_month)<=") + QString::number(uptoMonth) +
              QStringLiteral(" group by cb_month order by CLng(cb_month)");
    open(scratch, sql);
    // Months may be stored with or without a leading zero; add them up by number.
    QMap<int, double> sums;
    for (int row = 0; row < scratch.recordCount(); ++row) {
        scratch.setRow(row);
        // Rows for "3" and "03" both add into month 3; months outside 1 to 12 are dropped.
        const int m = scratch.value(QStringLiteral("cb_month")).toString().trimmed().toInt();
        if (m >= 1 && m <= 12)
            sums[m] += scratch.fieldByName(QStringLiteral("hj")).asFloat();
    }
    QList<QPair<int, double>> out;
    // QMap iterates its keys in order, so the result runs from the lowest month up.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.append({it.key(), it.value()});
    return out;
}
