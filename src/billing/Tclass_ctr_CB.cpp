/*
 * Moves a bill row between the dataset and a Bill struct through a table of column names and
 * member pointers. The methods wrap the bill rules in the free functions ::BuildBill,
 * ::ComputeBill and others. Each method reads the current row into a Bill and gathers the lease,
 * room, tenant or previous bill from the database. It then calls the rule and writes back only the
 * group of columns that step owns. The single instance keeps PrevMonth, RentDue and FlatWater
 * between calls: BuildBill sets RentDue and FlatWater, and ComputeBill and ApplySavedDates read
 * them later. A refused rule shows its message and keeps the earlier computed values.
 */
#include "billing/Tclass_ctr_CB.h"

#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"
#include "services/Prompt.h"

#include <QStringList>

#include <optional>
#include <type_traits>
#include <variant>

namespace {

// ---- bill row <-> Bill ----------------------------------------------------------------------

using Member = std::variant<double Bill::*, bool Bill::*, int Bill::*, qint64 Bill::*,
                            QString Bill::*, QDate Bill::*>;

// Pairs a column name with the Bill member it fills; the variant's alternative fixes how the field
// is converted.
struct Column {
    const char* name;
    Member member;
};

// Only the columns listed here are read or written by these helpers, and StoredColumns returns
// them in this order.
const Column kColumns[] = {
    {"kh_id", &Bill::kh_id},
    {"bm_id", &Bill::bm_id},
    {"jzlx", &Bill::jzlx},
    {"jfdate", &Bill::jfdate},
    {"jfdate1", &Bill::jfdate1},
    {"cb_year", &Bill::cb_year},
    {"cb_month", &Bill::cb_month},
    {"thismonth", &Bill::thismonth},
    {"upthismonth", &Bill::upthismonth},
    {"mans", &Bill::mans},
    {"lxr", &Bill::lxr},
    {"lxdh", &Bill::lxdh},
    {"sfzh", &Bill::sfzh},
    {"up_cbdatetime", &Bill::up_cbdatetime},
    {"cbdatetime", &Bill::cbdatetime},
    {"cb_update", &Bill::cb_update},
    {"cb_thisdate", &Bill::cb_thisdate},
    {"zjyxq", &Bill::zjyxq},
    {"ls", &Bill::ls},
    {"upls", &Bill::upls},
    {"lsyl", &Bill::lsyl},
    {"lsfy", &Bill::lsfy},
    {"sfprice", &Bill::sfprice},
    {"up_ls1", &Bill::up_ls1},
    {"isls", &Bill::isls},
    {"rs", &Bill::rs},
    {"uprs", &Bill::uprs},
    {"rsyl", &Bill::rsyl},
    {"rsfy", &Bill::rsfy},
    {"rsprice", &Bill::rsprice},
    {"up_rs1", &Bill::up_rs1},
    {"isrs", &Bill::isrs},
    {"df", &Bill::df},
    {"upydl", &Bill::upydl},
    {"ydl", &Bill::ydl},
    {"ydfy", &Bill::ydfy},
    {"dfprice", &Bill::dfprice},
    {"zjdf", &Bill::zjdf},
    {"up_db1", &Bill::up_db1},
    {"isdb", &Bill::isdb},
    {"mq", &Bill::mq},
    {"upmqyl", &Bill::upmqyl},
    {"mqyl", &Bill::mqyl},
    {"mqfy", &Bill::mqfy},
    {"mqprice", &Bill::mqprice},
    {"up_mq1", &Bill::up_mq1},
    {"ismq", &Bill::ismq},
    {"fwzj", &Bill::fwzj},
    {"dsf", &Bill::dsf},
    {"swf", &Bill::swf},
    {"field1", &Bill::field1},
    {"field2", &Bill::field2},
    {"field3", &Bill::field3},
    {"field4", &Bill::field4},
    {"field5", &Bill::field5},
    {"field6", &Bill::field6},
    {"dsf1", &Bill::dsf1},
    {"swf1", &Bill::swf1},
    {"znj", &Bill::znj},
    {"up_yskye", &Bill::up_yskye},
    {"zj", &Bill::zj},
    {"ysje", &Bill::ysje},
    {"ssje", &Bill::ssje},
};

// A linear search; it returns nullptr for a name missing from the table, and writeColumns skips
// such names.
const Column* columnNamed(const QString& name) {
    for (const Column& c : kColumns)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// A column the dataset lacks leaves the Bill member at its default; the conversion is chosen at
// compile time from the member's type, and the final branch handles QDate, the only alternative
// left.
Bill readBill(Dataset& ds) {
    Bill bill;
    for (const Column& c : kColumns) {
        const QString name = QLatin1String(c.name);
        if (ds.fieldIndex(name) < 0)
            continue;
        const Dataset::Field f = ds.fieldByName(name);
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(bill.*m)>;
                if constexpr (std::is_same_v<T, double>)
                    bill.*m = f.asFloat();
                else if constexpr (std::is_same_v<T, bool>)
                    bill.*m = f.asBoolean();
                else if constexpr (std::is_same_v<T, int>)
                    bill.*m = f.asInteger();
                else if constexpr (std::is_same_v<T, qint64>)
                    bill.*m = f.asLargeInt();
                else if constexpr (std::is_same_v<T, QString>)
                    bill.*m = f.asString();
                else
                    bill.*m = f.asDate();
            },
            c.member);
    }
    return bill;
}

// Wraps the member's value in a QVariant; writing and comparing both use the same conversion.
QVariant valueOf(const Bill& bill, const Column& c) {
    return std::visit([&](auto m) { return QVariant::fromValue(bill.*m); }, c.member);
}

// Writes the named columns of `bill` into the current row. With `before`, only the columns
// whose value the step changed: a refused bill keeps what the rules had written so far.
void writeColumns(Dataset& ds, const Bill& bill, const QStringList& names,
                  const Bill* before = nullptr) {
    for (const QString& name : names) {
        const Column* c = columnNamed(name);
        if (!c || ds.fieldIndex(name) < 0)
            continue;
        const QVariant v = valueOf(bill, *c);
        // Example: a refused outcome that left lsyl as it was read skips the column, so the field
        // keeps its current value untouched.
        if (before && v == valueOf(*before, *c))
            continue;
        ds.setValue(name, v);
    }
}

// Splits on single spaces and drops empty pieces, so doubled spaces in the lists are harmless.
QStringList columnList(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Besides the previous-period columns, this group also holds the current meter columns ls, rs, df
// and mq, so filling previous readings overwrites them too.
const QStringList& previousColumns() {
    static const QStringList cols =
        columnList("up_cbdatetime up_yskye upthismonth upls uprs upydl upmqyl ls rs df mq "
                   "up_ls1 up_rs1 up_db1 up_mq1 cb_update cb_thisdate");
    return cols;
}

const QStringList& contactColumns() {
    static const QStringList cols = columnList("lxr lxdh sfzh");
    return cols;
}

const QStringList& chargeColumns() {
    static const QStringList cols =
        columnList("bm_id kh_id jfdate jfdate1 mans fwzj dsf swf field1 field2 field3 field4 "
                   "field5 field6 dsf1 swf1 lxr lxdh sfzh");
    return cols;
}

// This group includes the totals zj, ysje and ssje, so a computation also replaces any total the
// operator typed.
const QStringList& computeColumns() {
    static const QStringList cols =
        columnList("upls lsyl ls lsfy sfprice uprs rsyl rs rsfy rsprice upydl ydl df ydfy "
                   "zjdf dfprice upmqyl mqyl mq mqfy mqprice up_yskye zj ysje ssje");
    return cols;
}

// Holds only the totals, so applying an edited total never rewrites the individual charges.
const QStringList& totalColumns() {
    static const QStringList cols = columnList("zj ysje ssje");
    return cols;
}

const QStringList& savedColumns() {
    static const QStringList cols =
        columnList("cb_update up_cbdatetime cb_thisdate jfdate1 cbdatetime cb_month thismonth "
                   "zjyxq");
    return cols;
}

// ---- what the bill reads ----------------------------------------------------------------------

// Amounts kept as text in room columns; an empty or unreadable text counts 0.
double textAmount(const Dataset& ds, const QString& column) {
    // Example: " 12.5 " gives 12.5, while "" or "abc" gives 0.
    bool ok = false;
    const double v = ds.value(column).toString().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

bool flag(Dataset& ds, const QString& column) {
    // The tenant switches for hot water, electricity and gas are not columns of every lease
    // table; a missing one means the tenant is charged.
    return ds.fieldIndex(column) >= 0 && ds.fieldByName(column).asBoolean();
}

void open(Dataset& ds, const QString& sql) {
    AllClasses().dataType.OpenSql(sql, ds);
}

// The active lease of the room and the room values of catalogue statement 7.
struct LeaseAndRoom {
    BillLease lease;
    BillRoom room;
};

// Returns nullopt when statement 7 yields no row; the room columns arrive under other names, with
// bm, yxq and jy filling bm_id, zjyxq and yskye.
std::optional<LeaseAndRoom> activeLease(Connection* connection, const QString& roomId) {
    Dataset ds(connection);
    open(ds, CatalogSql(7, roomId));
    if (ds.isEmpty())
        return std::nullopt;
    LeaseAndRoom out;
    BillLease& lease = out.lease;
    lease.kh_id = ds.fieldByName(QStringLiteral("kh_id")).asLargeInt();
    lease.jzlx = ds.fieldByName(QStringLiteral("jzlx")).asString();
    lease.jfdate = ds.fieldByName(QStringLiteral("jfdate")).asInteger();
    lease.jznum = ds.fieldByName(QStringLiteral("jznum")).asInteger();
    lease.isls = flag(ds, QStringLiteral("isls"));
    lease.isrs = flag(ds, QStringLiteral("isrs"));
    lease.isdf = flag(ds, QStringLiteral("isdf"));
    lease.ismq = flag(ds, QStringLiteral("ismq"));
    lease.ls = ds.fieldByName(QStringLiteral("ls")).asFloat();
    lease.rs = ds.fieldByName(QStringLiteral("rs")).asFloat();
    lease.df = ds.fieldByName(QStringLiteral("df")).asFloat();
    lease.mq = ds.fieldByName(QStringLiteral("mq")).asFloat();
    lease.cs_cb_date = ds.fieldByName(QStringLiteral("cs_cb_date")).asDate();

    BillRoom& room = out.room;
    room.bm_id = ds.fieldByName(QStringLiteral("bm")).asInteger();
    room.zjyxq = ds.fieldByName(QStringLiteral("yxq")).asDate();
    room.yskye = ds.fieldByName(QStringLiteral("jy")).asFloat();
    room.expand5 = textAmount(ds, QStringLiteral("expand5"));
    room.fees.expand13 = textAmount(ds, QStringLiteral("expand13"));
    room.fees.expand14 = textAmount(ds, QStringLiteral("expand14"));
    room.z1 = ds.fieldByName(QStringLiteral("z1")).asFloat();
    room.z2 = ds.fieldByName(QStringLiteral("z2")).asFloat();
    room.z3 = ds.fieldByName(QStringLiteral("z3")).asFloat();
    room.z4 = ds.fieldByName(QStringLiteral("z4")).asFloat();
    return out;
}

// Adds what catalogue statement 42 holds: the lease's tenant, settlement day and occupants,
// and the room's custom fees and shared water. False when the room record is gone.
bool addLeaseSwitches(Connection* connection, const QString& roomId, LeaseAndRoom& in) {
    // Overrides kh_id, jfdate, jznum and isls taken from statement 7; isls is read here without
    // the column check that flag() performs.
    Dataset ds(connection);
    open(ds, CatalogSql(42, roomId));
    if (ds.isEmpty())
        return false;
    in.lease.kh_id = ds.fieldByName(QStringLiteral("kh_id")).asLargeInt();
    in.lease.jfdate = ds.fieldByName(QStringLiteral("jfdate")).asInteger();
    in.lease.jznum = ds.fieldByName(QStringLiteral("jznum")).asInteger();
    in.lease.isls = ds.fieldByName(QStringLiteral("isls")).asBoolean();
    RoomFees& fees = in.room.fees;
    fees.field1 = ds.fieldByName(QStringLiteral("field1")).asFloat();
    fees.field2 = ds.fieldByName(QStringLiteral("field2")).asFloat();
    fees.field3 = ds.fieldByName(QStringLiteral("field3")).asFloat();
    fees.field4 = ds.fieldByName(QStringLiteral("field4")).asFloat();
    fees.field5 = ds.fieldByName(QStringLiteral("field5")).asFloat();
    fees.field6 = ds.fieldByName(QStringLiteral("field6")).asFloat();
    in.room.expand11 = ds.fieldByName(QStringLiteral("expand11")).asBoolean();
    in.room.expand12 = ds.fieldByName(QStringLiteral("expand12")).asFloat();
    return true;
}

// Returns nullopt when statement 43 yields no row; the three values are set by position in
// BillClient's member order.
std::optional<BillClient> client(Connection* connection, const QString& clientId) {
    Dataset ds(connection);
    open(ds, CatalogSql(43, clientId));
    if (ds.isEmpty())
        return std::nullopt;
    return BillClient{ds.fieldByName(QStringLiteral("name")).asString(),
                      ds.fieldByName(QStringLiteral("expand4")).asString(),
                      ds.fieldByName(QStringLiteral("expand2")).asString()};
}

// The newest valid bill of the room for `month`.
std::optional<PreviousBill> billOfMonth(Connection* connection, const QString& month,
                                        const QString& roomId) {
    Dataset ds(connection);
    // Ordered by id descending so that the first row, the one read, is the newest bill of that
    // month.
    open(ds, QStringLiteral("select * from cb where istrue=true and thismonth = ") +
                 SqlText::number(month) + QStringLiteral(" and fw_id = ") +
                 SqlText::number(roomId) + QStringLiteral(" order by id desc"));
    if (ds.isEmpty())
        return std::nullopt;
    PreviousBill prev;
    prev.ls = ds.fieldByName(QStringLiteral("ls")).asFloat();
    prev.rs = ds.fieldByName(QStringLiteral("rs")).asFloat();
    prev.df = ds.fieldByName(QStringLiteral("df")).asFloat();
    prev.mq = ds.fieldByName(QStringLiteral("mq")).asFloat();
    prev.lsyl = ds.fieldByName(QStringLiteral("lsyl")).asFloat();
    prev.rsyl = ds.fieldByName(QStringLiteral("rsyl")).asFloat();
    prev.ydl = ds.fieldByName(QStringLiteral("ydl")).asFloat();
    prev.mqyl = ds.fieldByName(QStringLiteral("mqyl")).asFloat();
    prev.cbdatetime = ds.fieldByName(QStringLiteral("cbdatetime")).asDate();
    return prev;
}

QString roomOf(Dataset& bill) {
    return bill.fieldByName(QStringLiteral("fw_id")).asString();
}

} // namespace

// A function-local static, so PrevMonth, RentDue and FlatWater are shared by every caller in the
// process.
Tclass_ctr_CB& Tclass_ctr_CB::instance() {
    static Tclass_ctr_CB calculator;
    return calculator;
}

Bill Tclass_ctr_CB::ReadBill(Dataset& bill) {
    return readBill(bill);
}

// Unlike writeColumns, this writes every listed column the dataset has, whether or not its value
// changed.
void Tclass_ctr_CB::WriteBill(Dataset& bill, const Bill& values) {
    for (const Column& c : kColumns)
        if (bill.fieldIndex(QLatin1String(c.name)) >= 0)
            bill.setValue(QLatin1String(c.name), valueOf(values, c));
}

// Returns all listed columns, whether or not the dataset has them, each converted by
// Dataset::storageValue.
QList<QPair<QString, QVariant>> Tclass_ctr_CB::StoredColumns(const Bill& values) {
    QList<QPair<QString, QVariant>> out;
    out.reserve(std::size(kColumns));
    for (const Column& c : kColumns)
        out.append({QLatin1String(c.name), Dataset::storageValue(valueOf(values, c))});
    return out;
}

// Rebuilt on each call, so changed runtime settings apply to the next computation.
BillSettings Tclass_ctr_CB::CurrentSettings() {
    const RuntimeSettings& rt = RuntimeSettings::instance();
    BillSettings s;
    s.ismoney = rt.ismoney;
    s.iscb = rt.iscb;
    s.fyx_sf = rt.fyx_sf;
    SetSurchargeFromTexts(s, rt.md1, rt.md2, rt.md3);
    s.names = MeterNames{rt.rs, rt.ls, rt.db, rt.mq};
    return s;
}

void Tclass_ctr_CB::FillPreviousReadings(Dataset& bill, const QString& month, const QString& roomId,
                                         const QString& type, const QString& jfdate) {
    // With no settlement day, nothing is written and PrevMonth keeps its last value.
    if (jfdate.trimmed().isEmpty())
        return;
    Connection* connection = bill.connection();
    // PrevMonth first holds the period month used for the lookup, then the month returned by the
    // rule.
    PrevMonth = PreviousPeriodMonth(month, type);
    // The bill of the previous period, else of the month before, else the check-in readings.
    std::optional<PreviousBill> previous = billOfMonth(connection, PrevMonth, roomId);
    if (!previous)
        previous = billOfMonth(connection, MonthBefore(month), roomId);
    const std::optional<LeaseAndRoom> leaseAndRoom = activeLease(connection, roomId);
    // When the lease is gone, default lease and room values are used instead of refusing.
    const LeaseAndRoom found = leaseAndRoom.value_or(LeaseAndRoom{});

    Bill values = readBill(bill);
    // A settlement day that is not a number reaches the rule as 0.
    PrevMonth = ::FillPreviousReadings(values, month, jfdate.trimmed().toInt(), type, previous,
                                       found.lease, found.room);
    writeColumns(bill, values, previousColumns());
}

bool Tclass_ctr_CB::BuildBill(Dataset& bill, const QString& roomId, const QString& month) {
    // Reset first, so a refused lease lookup leaves RentDue false.
    RentDue = false;
    Connection* connection = bill.connection();
    std::optional<LeaseAndRoom> found = activeLease(connection, roomId);
    // If statement 42 finds no row, the lease from statement 7 is discarded too and the bill is
    // refused.
    if (found && !addLeaseSwitches(connection, roomId, *found))
        found.reset();
    if (!found) {
        // The lease was ended or the room deleted after the room was chosen.
        showInfo(NoLeaseMessage());
        return false;
    }
    const std::optional<BillClient> tenant =
        client(connection, QString::number(found->lease.kh_id));

    const Bill before = readBill(bill);
    Bill values = before;
    const BillOutcome outcome =
        ::BuildBill(values, month, found->lease, found->room, tenant, CurrentSettings());
    RentDue = outcome.rentDue;
    FlatWater = outcome.flatWater;
    // The lease and fee columns are written even when the outcome is refused.
    writeColumns(bill, values, chargeColumns());
    writeColumns(bill, values, computeColumns(), outcome.ok ? nullptr : &before);
    if (!outcome.ok)
        showInfo(outcome.message);
    return outcome.ok;
}

void Tclass_ctr_CB::FillContact(Dataset& bill, const QString& clientId) {
    Bill values = readBill(bill);
    ::FillContact(values, client(bill.connection(), clientId));
    writeColumns(bill, values, contactColumns());
}

// Reads only statement 7, so the fields statement 42 adds keep their defaults here; FlatWater
// comes from the last BuildBill.
bool Tclass_ctr_CB::ComputeBill(Dataset& bill) {
    const std::optional<LeaseAndRoom> found = activeLease(bill.connection(), roomOf(bill));
    if (!found) {
        showInfo(NoLeaseMessage());
        return false;
    }
    const Bill before = readBill(bill);
    Bill values = before;
    const BillOutcome outcome =
        ::ComputeBill(values, found->lease, found->room, FlatWater, CurrentSettings());
    writeColumns(bill, values, computeColumns(), outcome.ok ? nullptr : &before);
    if (!outcome.ok)
        showInfo(outcome.message);
    return outcome.ok;
}

// Needs no database read; the rule sees the bill's current charges and the runtime money setting.
void Tclass_ctr_CB::ApplyEditedTotal(Dataset& bill) {
    Bill values = readBill(bill);
    ::ApplyEditedTotal(values, RuntimeSettings::instance().ismoney);
    writeColumns(bill, values, totalColumns());
}

void Tclass_ctr_CB::ApplySavedDates(Dataset& bill, bool firstSave) {
    const std::optional<LeaseAndRoom> found = activeLease(bill.connection(), roomOf(bill));
    // With no active lease, the room's paid-until passed to the rule is an invalid date; RentDue
    // is the value left by the last BuildBill.
    const QDate roomPaidUntil = found ? found->room.zjyxq : QDate();
    Bill values = readBill(bill);
    ::ApplySavedBillDates(values, firstSave, roomPaidUntil, RentDue);
    writeColumns(bill, values, savedColumns());
}
