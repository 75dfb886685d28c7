/*
 * Drives one check-in on the data module's lease dataset: start reopens it, NewLease writes the
 * defaults, and FillRoom copies the room's values and the last check-out's readings before
 * computing the amounts and paid-until date. The *Left methods recompute as boxes are left, and
 * m_typeApplied records the payment type the terms were last set for. Save validates and snapshots
 * the row. SaveInTransaction then rechecks the room, updates it, attaches the tenants, posts the
 * lease and writes its audit row before committing. A refusal or failure reopens the row as typed.
 */
#include "leasing/CheckIn.h"

#include "data/Audit.h"
#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/CheckInAmounts.h"
#include "leasing/LeaseRows.h"
#include "leasing/RentCycle.h"
#include "services/AmountInWords.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <QDate>
#include <stdexcept>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A step of the save that did not happen; the transaction is rolled back.
struct SaveFailed : std::runtime_error {
    // The message becomes what(); Save catches it as a std::exception, logs it and shows it after
    // reopening the typed row.
    explicit SaveFailed(const QString& why) : std::runtime_error(why.toStdString()) {}
};

// A refusal: told already, nothing written.
struct Refused {};

} // namespace

// m_lease refers to the data module's cdsClient_into dataset, so this object shares it with any
// view bound to it and must not outlive dm.
CheckIn::CheckIn(TDM& dm) : m_dm(dm), m_lease(*dm.cdsClient_into) {}

QStringList CheckIn::amountFields() {
    return {s("fwzj"),   s("yjfy"),   s("sbyj"),   s("rzds"),   s("rzqt"),  s("field1"),
            s("field2"), s("field3"), s("field4"), s("field5"), s("field6")};
}

QStringList CheckIn::readingFields() {
    return {s("ls"), s("df"), s("rs"), s("mq")};
}

bool CheckIn::start(const PickedRoom& room) {
    // Reset first so savedLeaseId reads 0 until this check-in is saved, even after an earlier
    // successful one.
    m_savedId = 0;
    m_lease.cancel();
    AllClasses().dataType.OpenSql(s("select * from client_into where id=0"), m_lease);
    NewLease();
    return FillRoom(room);
}

void CheckIn::NewLease() {
    m_lease.cancel();
    m_lease.append();
    const QDate today = Clock::today();
    auto set = [this](const char* column, const QVariant& v) { m_lease.setValue(s(column), v); };
    set("id", m_dm.NextId(s("client_into")));
    set("startdate", today);
    set("cs_cb_date", today);
    // A year less a day; from 29 February the year ends on 27 February.
    set("enddate", today.addYears(1).addDays(-1));
    set("jfdate", DefaultSettlementDay(today, m_dm.settings().mrjz));
    set("sbyj", 0);
    set("jznum", 1);
    set("zpq", 0);
    set("fwzj", 0);
    set("jzlx_old", PaymentType::monthly());
    set("jzlx", PaymentType::monthly());
    // Set together with jzlx, so PaymentTypeLeft sees a change only when the operator later picks
    // another type.
    m_typeApplied = PaymentType::monthly();
    for (const char* c : {"ls", "rs", "czje", "df", "mq", "yjfy"})
        set(c, 0);
    set("yjfz", 1);
    set("yskye", 0);
    set("kdrq", today);
}

bool CheckIn::FillRoom(const PickedRoom& picked) {
    Dataset room(&m_dm.connection());
    // An invalid pick, or an id without a baseinfo row of flag 4, is refused here; m_room keeps
    // its previous value because it is assigned only after this check.
    if (!picked.isValid() ||
        !AllClasses().dataType.HasRows(s("select * from baseinfo where flag=4 and id = ") +
                                           QString::number(picked.id),
                                       room)) {
        showInfo(s("请选择数据信息!"));
        return false;
    }
    m_room = picked;
    m_room.code = room.value(s("code")).toString();
    m_room.internalCode = room.value(s("dxze")).toString();
    m_room.office = room.value(s("expand30")).toString();

    auto set = [this](const char* column, const QVariant& v) { m_lease.setValue(s(column), v); };
    auto amount = [&room](const char* column) {
        return room.value(s(column)).toString().trimmed().toDouble();
    };
    set("fw_id", m_room.id);
    set("fwcode", m_room.internalCode);
    set("fw_code", m_room.code);
    set("glc", m_room.office);
    set("bm_id", room.value(s("bm_id")));
    set("sbyj", amount("expand4"));
    set("fwzj", amount("expand5"));
    set("yjfy", amount("expand5"));
    // yj1..yj4 copy the room's columns of the same names, just as fwzj and yjfy copy expand5 and
    // sbyj copies expand4. All of them are read as trimmed text, with 0 for an empty or unreadable
    // value.
    for (const char* c : {"yj1", "yj2", "yj3", "yj4"})
        set(c, amount(c));

    // The meters still show what the last tenant left.
    Dataset out(&m_dm.connection());
    // Newest first by tfdate, so the readings come from the rskd, lskd, dbkd and mqkd that
    // CheckOut::FillRecord wrote for the last check-out; a room with no tf row starts all four at
    // 0.
    AllClasses().dataType.OpenSql(s("select * from tf where fw_id=") + QString::number(m_room.id) +
                                      s(" order by tfdate desc"),
                                  out);
    const bool checkedOut = !out.isEmpty();
    auto reading = [&](const char* column) {
        return checkedOut ? out.fieldByName(s(column)).asFloat() : 0.0;
    };
    set("rs", reading("rskd"));
    set("ls", reading("lskd"));
    set("df", reading("dbkd"));
    set("mq", reading("mqkd"));

    set("jznum", 1);
    CalcCheckInAmounts(m_lease);
    ApplyPaidUntil();
    return true;
}

void CheckIn::ApplyPaidUntil() {
    // SetCheckInPaidUntil's false result is dropped: for a type without a paid-until rule, zjyxq
    // and zjyxq_zx keep their values, and Save refuses that type later.
    SetCheckInPaidUntil(m_lease);
}

void CheckIn::TermsLeft() {
    CalcCheckInAmounts(m_lease);
    ApplyPaidUntil();
}

bool CheckIn::PaymentTypeLeft() {
    const QString type = m_lease.value(s("jzlx")).toString();
    const bool daily = type == PaymentType::daily();
    if (daily) {
        // For example, monthly changed to daily sets jfdate and rzfzts to 0 and enddate to
        // startdate; leaving the box again with daily unchanged skips this, so an end date typed
        // meanwhile stays.
        if (type != m_typeApplied) {
            m_lease.setValue(s("jfdate"), 0);
            m_lease.setValue(s("rzfzts"), 0);
            m_lease.setValue(s("enddate"), m_lease.value(s("startdate")));
        }
        // Copied on every leave with daily rent, so zjyxq_zx follows an end date changed since.
        m_lease.setValue(s("zjyxq_zx"), m_lease.value(s("enddate")));
    } else {
        // Other types take the rent-cycle date, and an invalid one leaves zjyxq_zx unchanged;
        // zjyxq is not written here, unlike in SetCheckInPaidUntil.
        const QDate paidUntil = CheckInPaidUntil(type, m_lease.fieldByName(s("jfdate")).asInteger(),
                                                 m_lease.fieldByName(s("startdate")).asDate(),
                                                 m_lease.fieldByName(s("enddate")).asDate());
        if (paidUntil.isValid())
            m_lease.setValue(s("zjyxq_zx"), paidUntil);
    }
    m_typeApplied = type;
    CalcCheckInAmounts(m_lease);
    return daily;
}

bool CheckIn::AmountLeft(const QString& field) {
    if (!LeaseRows::LeaveAmount(m_lease, field))
        return false;
    RecalcCheckInTotal(m_lease);
    return true;
}

bool CheckIn::ReadingLeft(const QString& field) {
    return LeaseRows::LeaveReading(m_lease, field);
}

void CheckIn::PickTenant(const PickedClient& client) {
    if (!client.isValid())
        return;
    m_lease.setValue(s("kh_id"), client.id);
    m_lease.setValue(s("zkhname"), client.name);
    m_lease.setValue(s("lxdh"), client.phone);
    m_lease.setValue(s("sfzh"), client.idNumber);
}

void CheckIn::PickCoTenant(int n, const PickedClient& client) {
    if (!client.isValid() || n < 1 || n > 5)
        return;
    m_lease.setValue(s("kh_id%1").arg(n), client.id);
}

bool CheckIn::Save() {
    if (m_lease.state() != Dataset::State::Insert)
        return false;
    const bool ok = TDM::RequireText(m_lease.value(s("zkhname")).toString(), s("客户名称")) &&
                    TDM::RequireText(m_lease.value(s("jzlx")).toString(), s("收费类型")) &&
                    TDM::RequireText(m_lease.value(s("jfdate")).toString(), s("收费时间")) &&
                    LeaseRows::AllAmounts(m_lease, amountFields()) &&
                    LeaseRows::AllNumbers(m_lease, readingFields());
    if (!ok)
        return false;
    const QDate start = m_lease.fieldByName(s("startdate")).asDate();
    const QDate end = m_lease.fieldByName(s("enddate")).asDate();
    // Unreadable dates count as invalid; a start equal to the end, as daily rent sets, passes.
    if (!start.isValid() || !end.isValid() || start > end) {
        showInfo(s("开始日期不能大于结束日期"));
        return false;
    }
    // A lease whose type has no paid-until rule would leave the room without a date.
    if (!CheckInPaidUntil(m_lease.value(s("jzlx")).toString(),
                          m_lease.fieldByName(s("jfdate")).asInteger(), start, end)
             .isValid()) {
        showInfo(s("收费类型不正确,请从列表中选择!"));
        return false;
    }

    // Snapshot of the row as typed, taken before SaveInTransaction sets the operator, cs_cb_date
    // and dxze, so ReopenUnsaved restores the operator's values rather than half-saved ones.
    const QVariantMap typed = LeaseRows::RowValues(m_lease);
    try {
        if (SaveInTransaction()) {
            m_savedId = typed.value(s("id")).toLongLong();
            if (m_dm.cdsFw->isOpen())
                m_dm.cdsFw->refresh();
            return true;
        }
    } catch (const Refused&) {
        LeaseRows::ReopenUnsaved(m_lease, typed, true);
        return false;
    } catch (const std::exception& e) {
        LeaseRows::ReopenUnsaved(m_lease, typed, true);
        const QString why = QString::fromStdString(e.what());
        AllClasses().fileBase.WriteErrorLog(why);
        showInfo(s("入住登记没有保存,数据没有任何改变:\n") + why);
        return false;
    }
    return false;
}

bool CheckIn::SaveInTransaction() {
    Connection& connection = m_dm.connection();
    // Each failure below throws before tx.commit, so the room updates, tenant links, lease post
    // and audit row commit only together.
    Transaction tx(connection);
    if (!tx.isActive())
        throw SaveFailed(s("数据库正被其他程序使用,请稍后再试"));
    TclassDataType& sql = AllClasses().dataType;
    Dataset scratch(&connection);
    const QString roomId = QString::number(m_room.id);

    // Read again inside the transaction: another window may have let the room meanwhile.
    Dataset room(&connection);
    if (!sql.HasRows(s("select * from baseinfo where flag=4 and id = ") + roomId, room)) {
        showInfo(s("请选择数据信息!"));
        throw Refused{};
    }
    const QString code = room.value(s("code")).toString();
    // Refused if the room's expand10 is already set or if any active (istrue) lease row names this
    // room, whichever window created it.
    if (room.fieldByName(s("expand10")).asBoolean() ||
        sql.HasRows(s("select id from client_into where istrue=true and fw_id=") + roomId,
                    scratch)) {
        showInfo(code + s("已出租,请核对!"));
        throw Refused{};
    }

    const QString fwzj = m_lease.fieldByName(s("fwzj")).asString();
    const QDate paidUntil = m_lease.fieldByName(s("zjyxq_zx")).asDate();
    // The room takes the lease's fwzj as expand5 and zjyxq_zx as zjyxq, and expand10 is set; the
    // check above then refuses the next check-in for this room.
    if (!sql.ExecSql(s("update baseinfo set expand10=true,expand5=") + SqlText::quoted(fwzj) +
                         s(",zjyxq=") + SqlText::date(paidUntil) + s(" where flag=4 and id=") +
                         roomId,
                     scratch))
        throw SaveFailed(scratch.lastError());

    const QDate start = m_lease.fieldByName(s("startdate")).asDate();
    const QString address = LeaseRows::BuildingAddress(scratch, code);
    // The main tenant is attached unchecked, while a co-tenant slot is attached only when
    // LeaseRows::ClientExists finds its id, so slots matching no client are skipped.
    QList<qint64> tenants{m_lease.fieldByName(s("kh_id")).asLargeInt()};
    for (int n = 1; n <= 5; ++n) {
        const qint64 id = m_lease.fieldByName(s("kh_id%1").arg(n)).asLargeInt();
        if (LeaseRows::ClientExists(scratch, id))
            tenants << id;
    }
    for (qint64 client : tenants)
        if (!LeaseRows::AttachClient(scratch, client, m_room.id, code, start, address))
            throw SaveFailed(scratch.lastError());

    // These columns are set after Save's snapshot, so a failed save reopens the row without them;
    // dxze spells hj in words as it stands now.
    const QString opr = m_dm.settings().operatorName;
    m_lease.setValue(s("kdr"), opr);
    m_lease.setValue(s("oprname"), opr);
    m_lease.setValue(s("cs_cb_date"), start);
    m_lease.setValue(s("dxze"), AmountInWords(m_lease.fieldByName(s("hj")).asFloat()));
    if (!sql.ExecSql(s("update baseinfo set yskye=") +
                         SqlText::number(m_lease.fieldByName(s("yskye")).asString()) +
                         s(" where flag=4 and id=") + roomId,
                     scratch))
        throw SaveFailed(scratch.lastError());

    m_lease.setValue(s("clientflag"), s("6666666666"));
    const QVariantMap written = LeaseRows::RowValues(m_lease);
    QString error;
    if (!m_lease.post(&error))
        throw SaveFailed(error);

    QList<Audit::Change> changes;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (!it.value().isNull() && !it.value().toString().isEmpty())
            changes.append({it.key(), QVariant(), it.value()});
    if (!Audit::record(connection, {s("入住登记"), s("client_into"),
                                    written.value(s("id")).toString(), changes}))
        throw SaveFailed(s("写入操作记录失败"));
    if (!tx.commit())
        throw SaveFailed(s("提交失败"));
    return true;
}

QString CheckIn::ContractSql(qint64 roomId) {
    return CatalogSql(18, QString::number(roomId));
}

QString CheckIn::ReceiptSql(qint64 roomId) {
    // dxze1 is hj less sbyj; b is the baseinfo row of kh_id with flag 2 and c is the room's row
    // with flag 4, joined only for the room's active lease.
    return s("select (a.hj-a.sbyj) as dxze1,a.*,b.expand2,b.expand3,b.expand4,b.name,c.expand20,"
             "c.code as fh,c.expand13 as dsf,c.expand14 as qtf from client_into a,baseinfo b,"
             "baseinfo c where a.istrue=true and a.kh_id=b.id and b.flag=2 and a.fw_id=c.id and "
             "c.flag=4 and a.fw_id = ") +
           QString::number(roomId);
}
