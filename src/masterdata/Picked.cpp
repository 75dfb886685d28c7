/*
 * Loads one room or client record by id into the structs the pickers hand back, and keeps the
 * process-wide PickedRoom and PickedClient that windows pass between each other. Both loaders run
 * their statement on DM->cdsTemp1, replacing that shared dataset's contents on every call.
 */
#include "masterdata/Picked.h"

#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"

PickedRoom PickedRoom::load(qint64 id) {
    PickedRoom r;
    Dataset& ds = *DM->cdsTemp1;
    const QString sql =
        QStringLiteral(
            "select id,code,expand30,expand6,zdb,dxze,zjyxq from baseinfo where flag=4 and id=") +
        SqlText::number(QString::number(id));
    // No matching row leaves the default struct with id 0, which isValid rejects; a room id of
    // another kind finds nothing because of flag=4.
    if (!AllClasses().dataType.HasRows(sql, ds))
        return r;
    // Values are read by field name, so their order in the select does not matter.
    r.id = ds.fieldByName(QStringLiteral("id")).asLargeInt();
    r.code = ds.fieldByName(QStringLiteral("code")).asString();
    r.office = ds.fieldByName(QStringLiteral("expand30")).asString();
    r.waterMeter = ds.fieldByName(QStringLiteral("expand6")).asString();
    r.electricMeter = ds.fieldByName(QStringLiteral("zdb")).asString();
    r.internalCode = ds.fieldByName(QStringLiteral("dxze")).asString();
    r.paidUntil = ds.fieldByName(QStringLiteral("zjyxq")).asString();
    return r;
}

PickedClient PickedClient::load(qint64 id) {
    PickedClient c;
    Dataset& ds = *DM->cdsTemp1;
    const QString sql =
        QStringLiteral("select id,expand2,name,expand4 from baseinfo where flag=2 and id=") +
        SqlText::number(QString::number(id));
    // Same fallback as the room: an id that is missing or not of kind 2 gives an invalid client.
    if (!AllClasses().dataType.HasRows(sql, ds))
        return c;
    c.id = ds.fieldByName(QStringLiteral("id")).asLargeInt();
    c.idNumber = ds.fieldByName(QStringLiteral("expand2")).asString();
    c.name = ds.fieldByName(QStringLiteral("name")).asString();
    c.phone = ds.fieldByName(QStringLiteral("expand4")).asString();
    return c;
}

namespace Picked {
// A function-local static, built on the first call and shared by every caller for the life of the
// process; writers and readers see the same object.
PickedRoom& room() {
    static PickedRoom value;
    return value;
}
PickedClient& client() {
    static PickedClient value;
    return value;
}
} // namespace Picked
