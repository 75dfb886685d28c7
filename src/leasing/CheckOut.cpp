/*
 * Works out and records the check-out of a room's active lease. Load reads the lease and the
 * room's flat water amount. For non-daily leases it also reads the newest bill of that tenant,
 * which gives the starting meter readings and balance. ApplyReadings prices the readings the
 * operator enters, FillRecord copies everything into the tf check-out row, and Settle keeps its
 * tfje in step with the amounts. Confirm then ends the lease, frees the room and its clients and
 * posts tf in one transaction. Load must run first, since the other methods read the m_terms,
 * m_balance and m_readings it sets.
 */
#include "leasing/CheckOut.h"

#include "data/Audit.h"
#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "leasing/RentCycle.h"
#include "services/AmountInWords.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <cmath>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Room amounts are partly text columns; an empty or unreadable text counts 0.
double amountOf(const Dataset& ds, const QString& column) {
    bool ok = false;
    const double v = ds.value(column).toString().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// What the cycle of a payment type multiplies a flat monthly amount by; 0 for a type that
// has no cycle here.
int flatWaterFactor(const QString& type) {
    // For example, a quarterly lease with a flat water amount of 30 is charged 30 × 3 = 90; daily
    // and monthly both count once.
    if (type == PaymentType::daily() || type == PaymentType::monthly())
        return 1;
    if (type == PaymentType::bimonthly())
        return 2;
    if (type == PaymentType::quarterly())
        return 3;
    if (type == PaymentType::halfYearly())
        return 6;
    if (type == PaymentType::yearly())
        return 12;
    return 0;
}

// Meter charges are rounded with RoundAmount's ismoney flag off, whatever the setting, while
// SettlementAmount follows the setting.
double cents(double x) {
    return RoundAmount(x, false);
}

// The amount columns of the sheet that must hold numbers when it is confirmed.
QStringList confirmedAmountFields() {
    // Confirm requires these to hold numbers; unlike amountFields, the list includes tfje and
    // omits rsyl1, mqyl1 and yj1..yj4.
    return {QStringLiteral("yj"),     QStringLiteral("thfz"),   QStringLiteral("lsfy"),
            QStringLiteral("ydfy"),   QStringLiteral("rsfy"),   QStringLiteral("mqfy"),
            QStringLiteral("dsf"),    QStringLiteral("swf"),    QStringLiteral("field1"),
            QStringLiteral("field2"), QStringLiteral("field3"), QStringLiteral("field4"),
            QStringLiteral("field5"), QStringLiteral("field6"), QStringLiteral("lsyl1"),
            QStringLiteral("ydl1"),   QStringLiteral("tfje")};
}

bool isNumberText(const QString& text) {
    bool ok = false;
    // Besides unparsable text, a value that parses to infinity or NaN is refused.
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

} // namespace

CheckOutReadings ChargesOfReadings(const MeterValues& previous, const MeterValues& current,
                                   double balance, const CheckOutMeterTerms& terms) {
    CheckOutReadings r;
    r.previous = previous;
    r.final = current;
    r.balance = balance;
    // Usage is the plain difference per meter: a previous rs of 100 and a current rs of 112 give a
    // usage of 12, and at an rs price of 3.5 a charge of 42.
    r.usage = {current.rs - previous.rs, current.ls - previous.ls, current.df - previous.df,
               current.mq - previous.mq};
    // Meter charges are priced only for this one rental type; for other types, charge keeps its
    // initial values.
    if (terms.rentalType == s("房屋出租")) {
        r.charge = {cents(terms.prices.rs * r.usage.rs), cents(terms.prices.ls * r.usage.ls),
                    cents(terms.prices.df * r.usage.df), cents(terms.prices.mq * r.usage.mq)};
    }
    // With shared water, the ls usage is reported as 0, and for a type with a cycle the ls charge
    // becomes the flat amount times the cycle factor instead of the metered price. A type without
    // a factor keeps any metered ls charge.
    if (terms.sharedWater) {
        r.usage.ls = 0;
        if (const int factor = flatWaterFactor(terms.jzlx))
            r.charge.ls = cents(terms.flatWater * factor);
    }
    return r;
}

double SettlementAmount(const SettlementFigures& f, bool ismoney) {
    // yskye is added to what is owed: yj 1000 against thfz 200, yskye 50 and other charges of 150
    // gives 1000 − 400 = 600 before rounding by ismoney.
    double owed = f.thfz + f.yskye + f.lsfy + f.rsfy + f.ydfy + f.mqfy + f.dsf + f.swf;
    for (double v : f.field)
        owed += v;
    return RoundAmount(f.yj - owed, ismoney);
}

CheckOut::CheckOut(TDM& dm, const PickedRoom& room) : m_dm(dm), m_room(room) {}

void CheckOut::Load() {
    const QString roomId = SqlText::number(QString::number(m_room.id));
    Dataset lease(&m_dm.connection());
    // Only the room's active lease (istrue) is read; hj here is the room's expand12 times the
    // lease's jznum, for example 20 × 3 = 60, and becomes the flat water amount.
    AllClasses().dataType.OpenSql(
        QStringLiteral("select a.rs,a.ls,a.df,a.mq,a.zkhname,a.startdate,a.jzlx,a.yskye,"
                       "a.kh_id,b.expand18,b.expand12*a.jznum as hj,b.expand11 "
                       "from client_into a,baseinfo b where a.istrue=true and a.fw_id=b.id "
                       "and a.fw_id=") +
            roomId,
        lease);
    m_hasLease = !lease.isEmpty();
    auto num = [](Dataset& ds, const char* column) {
        return ds.fieldByName(QLatin1String(column)).asFloat();
    };
    if (m_hasLease) {
        m_startReadings = {num(lease, "rs"), num(lease, "ls"), num(lease, "df"), num(lease, "mq")};
        m_balance = num(lease, "yskye");
        m_tenantName = lease.fieldByName(QStringLiteral("zkhname")).asString();
        m_tenantId = lease.fieldByName(QStringLiteral("kh_id")).asLargeInt();
        m_leaseStart = lease.fieldByName(QStringLiteral("startdate")).asDate();
        m_terms.jzlx = lease.fieldByName(QStringLiteral("jzlx")).asString();
        m_terms.rentalType = lease.fieldByName(QStringLiteral("expand18")).asString();
        m_terms.sharedWater = lease.fieldByName(QStringLiteral("expand11")).asBoolean();
        m_terms.flatWater = num(lease, "hj");
    }
    // Defaults to the lease start and moves to the newest bill's cbdatetime when one is found.
    m_lastReadingDate = m_leaseStart;

    // Daily leases take their readings and balance from the lease row alone.
    if (m_hasLease && m_terms.jzlx != PaymentType::daily()) {
        Dataset bills(&m_dm.connection());
        // Bills are matched by room and by the tenant's name in lxr, newest id first, so the first
        // row holds the latest reading.
        AllClasses().dataType.OpenSql(
            QStringLiteral("select * from cb where fw_id=") + roomId + QStringLiteral(" and lxr=") +
                SqlText::quoted(m_tenantName) + QStringLiteral(" order by id desc"),
            bills);
        if (!bills.isEmpty()) {
            bills.first();
            m_startReadings = {num(bills, "rs"), num(bills, "ls"), num(bills, "df"),
                               num(bills, "mq")};
            m_balance = num(bills, "yskye");
            m_lastReadingDate = bills.fieldByName(QStringLiteral("cbdatetime")).asDate();
        }
    }
    // Reset, then previous and final are both set to the starting readings, which is what
    // FillRecord writes until ApplyReadings is called.
    m_readings = {};
    m_readings.previous = m_readings.final = m_startReadings;
    m_readings.balance = m_balance;
}

void CheckOut::ApplyReadings(const MeterValues& previous, const MeterValues& current) {
    // Prices come from the room's z1..z4 at each call; a missing room leaves the prices in m_terms
    // as they were.
    Dataset room(&m_dm.connection());
    AllClasses().dataType.OpenSql(QStringLiteral("select * from baseinfo where flag=4 and id=") +
                                      SqlText::number(QString::number(m_room.id)),
                                  room);
    CheckOutMeterTerms terms = m_terms;
    if (!room.isEmpty())
        terms.prices = {amountOf(room, QStringLiteral("z1")), amountOf(room, QStringLiteral("z2")),
                        amountOf(room, QStringLiteral("z3")), amountOf(room, QStringLiteral("z4"))};
    m_readings = ChargesOfReadings(previous, current, m_balance, terms);
}

void CheckOut::FillRecord(Dataset& tf) {
    // info joins the active lease with its room (b) and with the tenant's baseinfo row (c), which
    // supplies the contact number.
    Dataset info(&m_dm.connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral("select a.kh_id,a.sfzh,a.yj1,a.yj2,a.yj3,a.yj4,a.zkhname,a.jzlx,a.sbyj,"
                       "b.expand5,c.expand4 as lxdh,b.expand13,b.expand14,b.field1,b.field2,"
                       "b.field3,b.field4,b.field5,b.field6 "
                       "from client_into a,baseinfo b,baseinfo c where a.kh_id=c.id and "
                       "a.istrue=true and a.fw_id=b.id and a.fw_id=") +
            SqlText::number(QString::number(m_room.id)),
        info);
    Dataset room(&m_dm.connection());
    AllClasses().dataType.OpenSql(QStringLiteral("select * from baseinfo where flag=4 and id=") +
                                      SqlText::number(QString::number(m_room.id)),
                                  room);
    auto set = [&tf](const char* column, const QVariant& v) {
        tf.setValue(QLatin1String(column), v);
    };

    // An id is drawn only when the record has none, so filling it again keeps its id.
    if (tf.value(QStringLiteral("id")).isNull())
        set("id", m_dm.NextId(QStringLiteral("tf")));
    const QDate today = Clock::today();
    set("cldate", today);
    set("tfdate", today);
    set("fw_id", m_room.id);
    set("fw_code", m_room.code);
    set("glc", m_room.office);
    // Without an active lease, the tenant columns and yj1..yj4 keep what they held, yj becomes 0,
    // and m_tenantId keeps the value Load found.
    if (!info.isEmpty()) {
        // Confirm uses this kh_id to decide whether the tenant's clients are deactivated.
        m_tenantId = info.fieldByName(QStringLiteral("kh_id")).asLargeInt();
        set("lxr", info.value(QStringLiteral("zkhname")));
        set("lxdh", info.value(QStringLiteral("lxdh")));
        set("jzlx", info.value(QStringLiteral("jzlx")));
        set("yj", info.fieldByName(QStringLiteral("sbyj")).asFloat());
        for (int i = 1; i <= 4; ++i) {
            const QString c = QStringLiteral("yj%1").arg(i);
            tf.setValue(c, info.fieldByName(c).asFloat());
        }
    } else {
        set("yj", 0.0);
    }
    // A missing room leaves fwzj, dsf, swf and field1..field6 untouched.
    if (!room.isEmpty()) {
        set("fwzj", amountOf(room, QStringLiteral("expand5")));
        set("dsf", amountOf(room, QStringLiteral("expand13")));
        set("swf", amountOf(room, QStringLiteral("expand14")));
        for (int i = 1; i <= 6; ++i) {
            const QString c = QStringLiteral("field%1").arg(i);
            tf.setValue(c, amountOf(room, c));
        }
    }
    set("thfz", 0.0);
    const CheckOutReadings& r = m_readings;
    set("uprs", r.previous.rs);
    set("upls", r.previous.ls);
    set("upydl", r.previous.df);
    set("upmqyl", r.previous.mq);
    set("rskd", r.final.rs);
    set("lskd", r.final.ls);
    set("dbkd", r.final.df);
    set("mqkd", r.final.mq);
    set("rsyl1", r.usage.rs);
    set("lsyl1", r.usage.ls);
    set("ydl1", r.usage.df);
    set("mqyl1", r.usage.mq);
    set("rsfy", r.charge.rs);
    set("lsfy", r.charge.ls);
    set("ydfy", r.charge.df);
    set("mqfy", r.charge.mq);
    set("yskye", r.balance);
    set("kdr", m_dm.settings().operatorName);
    Settle(tf);
}

QStringList CheckOut::amountFields() {
    return {QStringLiteral("yj"),     QStringLiteral("thfz"),   QStringLiteral("rsfy"),
            QStringLiteral("lsfy"),   QStringLiteral("ydfy"),   QStringLiteral("mqfy"),
            QStringLiteral("rsyl1"),  QStringLiteral("lsyl1"),  QStringLiteral("ydl1"),
            QStringLiteral("mqyl1"),  QStringLiteral("dsf"),    QStringLiteral("swf"),
            QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3"),
            QStringLiteral("field4"), QStringLiteral("field5"), QStringLiteral("field6"),
            QStringLiteral("yj1"),    QStringLiteral("yj2"),    QStringLiteral("yj3"),
            QStringLiteral("yj4")};
}

void CheckOut::Settle(Dataset& tf) {
    // An empty or unreadable box counts 0 here, so a half-typed amount does not block the total.
    auto v = [&tf](const char* column) {
        bool ok = false;
        const double x = tf.value(QLatin1String(column)).toString().trimmed().toDouble(&ok);
        return ok ? x : 0.0;
    };
    SettlementFigures f;
    f.yj = v("yj");
    f.thfz = v("thfz");
    f.yskye = v("yskye");
    f.rsfy = v("rsfy");
    f.lsfy = v("lsfy");
    f.ydfy = v("ydfy");
    f.mqfy = v("mqfy");
    f.dsf = v("dsf");
    f.swf = v("swf");
    f.field[0] = v("field1");
    f.field[1] = v("field2");
    f.field[2] = v("field3");
    f.field[3] = v("field4");
    f.field[4] = v("field5");
    f.field[5] = v("field6");
    tf.setValue(QStringLiteral("tfje"), SettlementAmount(f, RuntimeSettings::instance().ismoney));
}

bool CheckOut::LeaveBox(Dataset& tf, const QString& field) {
    const QString text = tf.value(field).toString();
    // An empty box is written back as 0; a text that TDM::CheckNumber rejects returns false
    // without resettling.
    if (text.trimmed().isEmpty())
        tf.setValue(field, 0.0);
    else if (!TDM::CheckNumber(text))
        return false;
    // Leaving tfje itself does not resettle, so a settlement amount typed over the computed one
    // stays; leaving any other box recomputes it.
    if (field.compare(QLatin1String("tfje"), Qt::CaseInsensitive) != 0)
        Settle(tf);
    return true;
}

QString CheckOut::unpaidBillsText() {
    return s("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!");
}

QString CheckOut::failedText() {
    return s(
        "退房没有完成：保存时出错，房间、合同、租户和抄表记录都没有改变。详情已记入错误日志。");
}

bool CheckOut::HasUnpaidBills() const {
    Dataset bills(&m_dm.connection());
    // Only active bills (istrue) with isover false count; finding one tells the operator before
    // returning true.
    if (!AllClasses().dataType.HasRows(
            QStringLiteral("select * from cb where istrue=true and isover=false and fw_id=") +
                SqlText::number(QString::number(m_room.id)),
            bills))
        return false;
    showInfo(unpaidBillsText());
    return true;
}

CheckOut::Outcome CheckOut::Confirm(Dataset& tf) {
    // Checked before anything is changed, so a room with such bills is refused untouched.
    if (HasUnpaidBills())
        return Outcome::UnpaidBills;
    // Empty boxes are written back as 0 even if a later box or the date then refuses the
    // confirmation.
    for (const QString& field : confirmedAmountFields()) {
        const QString text = tf.value(field).toString();
        if (text.trimmed().isEmpty())
            tf.setValue(field, 0.0);
        else if (!isNumberText(text)) {
            showInfo(s("输入不正确,请输入数值型!"));
            return Outcome::Refused;
        }
    }
    const QDate tfdate = tf.fieldByName(QStringLiteral("tfdate")).asDate();
    if (!tfdate.isValid()) {
        showInfo(s("退房日期不能为空!"));
        return Outcome::Refused;
    }

    const QString room = SqlText::number(QString::number(m_room.id));
    const QString date = SqlText::date(tfdate);
    const TclassDataType& sql = AllClasses().dataType;
    Dataset scratch(&m_dm.connection());
    Transaction tx(m_dm.connection());
    auto run = [&](const QString& statement) { return sql.ExecSql(statement, scratch); };

    // ok starts false when the transaction could not begin, so no statement runs and the general
    // failure message is shown.
    bool ok = tx.isActive();
    // Only the active lease ends: the check-out dates of earlier leases of the room stay.
    ok = ok && run(QStringLiteral("update client_into set istrue=false,tfdate=") + date +
                   QStringLiteral(" where fw_id = ") + room + QStringLiteral(" and istrue=true"));
    ok =
        ok && run(QStringLiteral("update baseinfo set expand10=false where flag=4 and id=") + room);
    // This runs after the lease update above, so only another active lease of the same tenant
    // keeps the clients active.
    if (ok &&
        !sql.HasRows(QStringLiteral("select * from client_into where istrue=true and kh_id=") +
                         SqlText::number(QString::number(m_tenantId)),
                     scratch)) {
        // The tenant by id as well as the clients linked to this room: a tenant who moved in
        // here before taking another room is linked to that other room. Clients already gone
        // keep the date they left.
        ok = run(QStringLiteral("update baseinfo set istrue=false,js_date=") + date +
                 QStringLiteral(" where flag=2 and istrue=true and (expand8=") + room +
                 QStringLiteral(" or id=") + SqlText::number(QString::number(m_tenantId)) +
                 QStringLiteral(")"));
    }
    // flag 14 rows linked to the room by expand8 are deleted inside the same transaction.
    ok = ok &&
         m_dm.DeleteWhere(QStringLiteral("baseinfo"), QStringLiteral("where expand8 = ") + room +
                                                          QStringLiteral(" and flag=14"));
    // The room's zjyxq is cleared, its yskye reset to 0 and its expand9 set to the check-out date.
    ok = ok && run(QStringLiteral("update baseinfo set zjyxq=null,yskye=0,expand9=") + date +
                   QStringLiteral(" where flag=4 and id=") + room);
    // Every bill of the room is made inactive, not only those with isover false.
    ok = ok && run(QStringLiteral("update cb set istrue=false where fw_id=") + room);

    // dxze is written from tfje in words before the outcome is known, so it stays on tf even after
    // a failure.
    tf.setValue(QStringLiteral("dxze"),
                AmountInWords(tf.fieldByName(QStringLiteral("tfje")).asFloat()));
    if (ok) {
        QList<Audit::Change> changes;
        // Nine columns are audited, each with a null old value and in its storage form.
        for (const char* column :
             {"fw_code", "lxr", "tfdate", "yj", "thfz", "yskye", "lsfy", "ydfy", "tfje"})
            changes.append({QLatin1String(column), QVariant(),
                            Dataset::storageValue(tf.value(QLatin1String(column)))});
        ok = Audit::record(m_dm.connection(), {s("退房处理"), QStringLiteral("tf"),
                                               tf.value(QStringLiteral("id")).toString(), changes});
    }
    // The tf post comes after the audit row and inside the transaction, so a failed post also
    // undoes the statements above.
    if (ok && !m_dm.MarkAndPost(tf)) {
        tx.rollback();
        return Outcome::Failed; // the post has told the operator
    }
    // Any failed statement, failed audit or failed commit ends here with one general message.
    if (!ok || !tx.commit()) {
        tx.rollback();
        showInfo(failedText());
        return Outcome::Failed;
    }
    // Other windows show the room vacant at once.
    if (m_dm.cdsFw->isOpen())
        m_dm.cdsFw->refresh();
    return Outcome::Done;
}

namespace CheckOutSheet {

QString templateName() {
    return QStringLiteral("report\\Check-out.frf");
}

ReportTexts texts() {
    const RuntimeSettings& rs = RuntimeSettings::instance();
    const QString colon = s("：");
    // Each label is a runtime setting followed by a full-width colon.
    return {{QStringLiteral("Memo_f1"), rs.field0 + colon},
            {QStringLiteral("Memo_f2"), rs.field01 + colon},
            {QStringLiteral("Memo_f3"), rs.field1 + colon},
            {QStringLiteral("Memo_f4"), rs.field2 + colon},
            {QStringLiteral("Memo_ls"), rs.ls + colon},
            {QStringLiteral("Memo_db"), rs.db + colon}};
}

bool LoadPrintRecord(Dataset& print, const QString& id) {
    // A blank id opens nothing; a blank id or an empty result tells the operator and returns
    // false.
    if (!id.trimmed().isEmpty())
        AllClasses().dataType.OpenSql(CatalogSql(4, id), print);
    if (id.trimmed().isEmpty() || print.isEmpty()) {
        showInfo(s("没有数据打印"));
        return false;
    }
    return true;
}

bool printsAtOnce() {
    return RuntimeSettings::isOn(RuntimeSettings::instance().dy_tf);
}

} // namespace CheckOutSheet
