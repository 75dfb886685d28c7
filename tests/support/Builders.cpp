/*
 * Builds test rows for buildings, rooms, clients and leases with Dataset and TDM, and returns each
 * new row's id. Buildings, rooms and clients are baseinfo rows with flag 16, 4 and 2, and room
 * types are read from flag 13 rows; leases go into client_into. room requires its room type, and
 * lease requires its room and client, so callers build in that order. A failed open, an empty
 * lookup or a failed post ends the run with qFatal.
 */
#include "Builders.h"

#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "leasing/CheckInAmounts.h"
#include "services/AmountInWords.h"

namespace Builders {

namespace {

// Fifteen significant digits in 'g' form, so 1500.0 is written as 1500 and 12.5 as 12.5.
QString amountText(double v) {
    return QString::number(v, 'g', 15);
}

// An empty dataset of `table` with one appended row that takes its id from the counter.
void appendTo(TDM& dm, Dataset& ds, const QString& table) {
    ds.setConnection(&dm.connection());
    ds.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where id=0"));
    if (!ds.open())
        qFatal("%s", qPrintable(ds.lastError()));
    // The id is set right after append, so callers can read it back before posting, as room does
    // for bm_id.
    ds.append();
    ds.setValue(QStringLiteral("id"), dm.NextId(table));
}

qint64 post(TDM& dm, Dataset& ds) {
    if (!dm.MarkAndPost(ds))
        qFatal("post failed: %s", qPrintable(ds.lastError()));
    // The id is read after posting, so it is the value stored with the row.
    return ds.value(QStringLiteral("id")).toLongLong();
}

void openOne(TDM& dm, Dataset& ds, const QString& sql) {
    ds.setConnection(&dm.connection());
    // The result of OpenSql is not checked here; only an empty dataset afterwards stops the run.
    AllClasses().dataType.OpenSql(sql, ds);
    if (ds.isEmpty())
        qFatal("no record: %s", qPrintable(sql));
}

void exec(TDM& dm, const QString& sql) {
    Dataset ds(&dm.connection());
    if (!AllClasses().dataType.ExecSql(sql, ds))
        qFatal("%s", qPrintable(sql));
}

} // namespace

qint64 building(TDM& dm, const BuildingParams& p) {
    Dataset ds;
    appendTo(dm, ds, QStringLiteral("baseinfo"));
    // Rooms are linked by matching their expand7 to this expand4 number.
    ds.setValue(QStringLiteral("flag"), 16);
    ds.setValue(QStringLiteral("expand4"), p.number);
    ds.setValue(QStringLiteral("code"), p.address);
    ds.setValue(QStringLiteral("expand18"), p.rentalType);
    ds.setValue(QStringLiteral("tp1"), QStringLiteral("住宅"));
    ds.setValue(QStringLiteral("istrue"), true);
    return post(dm, ds);
}

qint64 room(TDM& dm, const RoomParams& p) {
    Dataset type;
    openOne(dm, type,
            QStringLiteral("select * from baseinfo where flag=13 and id=") +
                QString::number(p.roomType));
    Dataset bld(&dm.connection());
    // Unlike the room type, an unmatched building is not checked; rental type and tp1 are copied
    // from bld as it stands.
    AllClasses().dataType.OpenSql(
        QStringLiteral("select * from baseinfo where flag=16 and expand4=") +
            SqlText::quoted(p.building),
        bld);

    Dataset ds;
    appendTo(dm, ds, QStringLiteral("baseinfo"));
    // The new id is also written to bm_id below, so the room row refers to itself.
    const qint64 id = ds.value(QStringLiteral("id")).toLongLong();
    ds.setValue(QStringLiteral("flag"), 4);
    ds.setValue(QStringLiteral("code"), p.code);
    // Keeps what follows the first '#', so 1#101 gives 101, and a code without '#' gives an empty
    // string.
    ds.setValue(QStringLiteral("expand23"), p.code.section(QLatin1Char('#'), 1));
    ds.setValue(QStringLiteral("name"), dm.settings().comp);
    // Deposit and rent are stored as text; lease reads expand5 and expand4 back as doubles when no
    // rent or deposit is given.
    ds.setValue(QStringLiteral("expand4"), amountText(p.deposit));
    ds.setValue(QStringLiteral("expand5"), amountText(p.rent));
    ds.setValue(QStringLiteral("ckzj"), p.rent);
    ds.setValue(QStringLiteral("expand6"), QStringLiteral("总水表"));
    ds.setValue(QStringLiteral("zdb"), QStringLiteral("总电表"));
    ds.setValue(QStringLiteral("expand7"), p.building);
    ds.setValue(QStringLiteral("expand8"), p.roomType);
    ds.setValue(QStringLiteral("fwlx"), type.value(QStringLiteral("code")));
    ds.setValue(QStringLiteral("expand18"), bld.value(QStringLiteral("expand18")));
    ds.setValue(QStringLiteral("tp1"), bld.value(QStringLiteral("tp1")));
    ds.setValue(QStringLiteral("expand10"), p.occupied);
    ds.setValue(QStringLiteral("expand11"), p.sharedWater);
    ds.setValue(QStringLiteral("expand12"), p.waterPerPerson);
    ds.setValue(QStringLiteral("expand13"), amountText(p.fee1));
    ds.setValue(QStringLiteral("expand14"), amountText(p.fee2));
    const double fields[] = {p.field1, p.field2, p.field3, p.field4, p.field5, p.field6};
    for (int i = 0; i < 6; ++i)
        ds.setValue(QStringLiteral("field%1").arg(i + 1), fields[i]);
    ds.setValue(QStringLiteral("z1"), p.z1);
    ds.setValue(QStringLiteral("z2"), p.z2);
    ds.setValue(QStringLiteral("z3"), p.z3);
    ds.setValue(QStringLiteral("z4"), p.z4);
    // yj1 to yj4 start at zero, and lease copies them onto the lease row.
    for (int i = 1; i <= 4; ++i)
        ds.setValue(QStringLiteral("yj%1").arg(i), 0.0);
    ds.setValue(QStringLiteral("zjyxq"), p.paidUntil);
    ds.setValue(QStringLiteral("yskye"), p.balance);
    ds.setValue(QStringLiteral("bm_id"), id);
    ds.setValue(QStringLiteral("dxze"), p.code);
    return post(dm, ds);
}

qint64 client(TDM& dm, const ClientParams& p) {
    Dataset ds;
    appendTo(dm, ds, QStringLiteral("baseinfo"));
    ds.setValue(QStringLiteral("flag"), 2);
    // The client code is the new id as text.
    ds.setValue(QStringLiteral("code"), ds.value(QStringLiteral("id")).toString());
    ds.setValue(QStringLiteral("name"), p.name);
    ds.setValue(QStringLiteral("expand2"), p.idNumber);
    ds.setValue(QStringLiteral("expand4"), p.phone);
    ds.setValue(QStringLiteral("expand7"), dm.settings().comp);
    ds.setValue(QStringLiteral("expand8"), 0);
    // Today's date, so this column differs from run to run.
    ds.setValue(QStringLiteral("expand15"), QDate::currentDate());
    ds.setValue(QStringLiteral("istrue"), true);
    return post(dm, ds);
}

qint64 lease(TDM& dm, const LeaseParams& p) {
    Dataset roomRow;
    openOne(dm, roomRow,
            QStringLiteral("select * from baseinfo where flag=4 and id=") +
                QString::number(p.room));
    Dataset tenant;
    openOne(dm, tenant,
            QStringLiteral("select * from baseinfo where flag=2 and id=") +
                QString::number(p.client));
    const QString roomCode = roomRow.value(QStringLiteral("code")).toString();

    Dataset ds;
    appendTo(dm, ds, QStringLiteral("client_into"));
    auto set = [&](const char* column, const QVariant& v) {
        ds.setValue(QLatin1String(column), v);
    };
    set("fw_id", p.room);
    set("fw_code", roomCode);
    set("fwcode", roomRow.value(QStringLiteral("dxze")));
    set("glc", roomRow.value(QStringLiteral("expand30")));
    set("bm_id", roomRow.value(QStringLiteral("bm_id")));
    set("kh_id", p.client);
    set("zkhname", tenant.value(QStringLiteral("name")));
    set("lxdh", tenant.value(QStringLiteral("expand4")));
    set("sfzh", tenant.value(QStringLiteral("expand2")));
    set("jznum", p.occupants);
    set("startdate", p.start);
    set("enddate", p.end.isValid() ? p.end : p.start.addYears(1).addDays(-1));
    set("jzlx", p.type);
    set("jzlx_old", p.type);
    set("jfdate", p.settlementDay);
    set("fwzj", p.rent ? *p.rent : roomRow.value(QStringLiteral("expand5")).toDouble());
    set("sbyj", p.deposit ? *p.deposit : roomRow.value(QStringLiteral("expand4")).toDouble());
    for (int i = 1; i <= 4; ++i)
        ds.setValue(QStringLiteral("yj%1").arg(i), roomRow.value(QStringLiteral("yj%1").arg(i)));
    set("ls", p.ls);
    set("rs", p.rs);
    set("df", p.df);
    set("mq", p.mq);
    set("isls", p.waterNotCharged);
    set("kdrq", p.start);
    set("cs_cb_date", p.start);
    set("zpq", 0);
    set("yjfz", 1);
    set("czje", 0.0);
    set("yskye", 0.0);
    set("rzfzts", 0);
    // Runs after every amount field is set. hj is read after it for the amount in words. A given
    // paidUntil goes into both zjyxq and zjyxq_zx; otherwise SetCheckInPaidUntil sets the date.
    CalcCheckInAmounts(ds);
    if (p.paidUntil.isValid()) {
        set("zjyxq", p.paidUntil);
        set("zjyxq_zx", p.paidUntil);
    } else {
        SetCheckInPaidUntil(ds);
    }
    set("kdr", dm.settings().operatorName);
    set("oprname", dm.settings().operatorName);
    set("dxze", AmountInWords(ds.fieldByName(QStringLiteral("hj")).asFloat()));
    set("istrue", true);

    // The room first, then the client, then the lease, as the check-in saves them.
    roomRow.setValue(QStringLiteral("expand10"), true);
    // The room takes the lease rent as text, so a rent override also shows on the room, and its
    // paid-until date comes from zjyxq_zx.
    roomRow.setValue(QStringLiteral("expand5"), ds.fieldByName(QStringLiteral("fwzj")).asString());
    roomRow.setValue(QStringLiteral("zjyxq"), ds.value(QStringLiteral("zjyxq_zx")));
    post(dm, roomRow);

    Dataset address(&dm.connection());
    // Finds the building code through the room's expand7; with no match, the client's expand6
    // becomes an empty quoted string.
    AllClasses().dataType.OpenSql(
        QStringLiteral("select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 "
                       "and a.expand7=b.expand4 and a.code=") +
            SqlText::quoted(roomCode),
        address);
    // The client row gets the room id, the lease start and the room code in both js_man and zdb.
    exec(dm, QStringLiteral("update baseinfo set expand8=") + QString::number(p.room) +
                 QStringLiteral(",zjyxq=") + SqlText::date(p.start) + QStringLiteral(",js_man=") +
                 SqlText::quoted(roomCode) + QStringLiteral(",zdb=") + SqlText::quoted(roomCode) +
                 QStringLiteral(",expand6=") +
                 SqlText::quoted(address.isEmpty() ? QString() : address.valueAt(0, 0).toString()) +
                 QStringLiteral(" where flag=2 and id=") + QString::number(p.client));
    // The room's yskye is copied from the lease row as text.
    exec(dm, QStringLiteral("update baseinfo set yskye=") +
                 ds.fieldByName(QStringLiteral("yskye")).asString() +
                 QStringLiteral(" where flag=4 and id=") + QString::number(p.room));
    // The lease is posted last, and its id is the result.
    return post(dm, ds);
}

} // namespace Builders
