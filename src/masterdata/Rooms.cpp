/*
 * Holds the rules of room records (kind 4 of baseinfo): the list statements, the row style codes,
 * the lease lookup, adding, editing, deleting and saving a room, the button grid of a building,
 * the printed papers and the photo folders. Saving runs inside one transaction: the guards' Save
 * posts the room, a changed code is carried into every table that stores it and audited, and any
 * failure rolls back and puts the operator's typed values back into edit state. Several functions
 * open statements on DM's shared datasets, replacing their earlier contents on each call.
 */
#include "masterdata/Rooms.h"

#include "data/Audit.h"
#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/LeaveRules.h"
#include "data/RecordEditView.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "masterdata/Tclass_ctr_Baseinfo.h"
#include "services/AmountInWords.h"
#include "services/AmountText.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"

#include <QDir>
#include <QRegularExpression>

namespace {

bool isEditing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

// Doubles are written with up to 15 significant digits, so a value held as 0.1+0.2 reads "0.3"
// without trailing noise; other types use their own text.
QString text(const QVariant& v) {
    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

// yyyymmdd of a stored date, 0 when there is none.
int dayKey(const QVariant& date) {
    // The first ten characters must be yyyy-MM-dd; a null, empty or differently written value
    // gives an invalid date and so 0. Month times 100 plus day stays below 10000, so a later date
    // always gives a larger key.
    const QDate d = QDate::fromString(date.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

int dayKey(const QDate& d) {
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// The amount boxes of the input panel; each must hold a number when the room is saved.
const char* const kAmountFields[] = {"expand1", "expand4", "expand5", "expand13", "expand14",
                                     "field1",  "field2",  "z2",      "z3"};

// Copies every field of the current record by name, in the form restoreEditing expects.
QVariantMap snapshot(const Dataset& ds) {
    QVariantMap values;
    for (const QString& f : ds.fieldNames())
        values.insert(f, ds.value(f));
    return values;
}

// Puts the record back into edit state with the values the operator had, over what the
// database holds now.
void restoreEditing(Dataset& ds, const QVariantMap& typed) {
    // The refresh reloads what the database holds after the rollback, and edit reopens the record.
    // Only values whose text differs are set again; comparing through text() keeps a double and a
    // stored text that read the same from being rewritten.
    ds.refresh();
    ds.edit();
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        if (text(ds.value(it.key())) != text(it.value()))
            ds.setValue(it.key(), it.value());
}

} // namespace

namespace Rooms {

// All rooms in bm_id order, the key ClearOrder resets.
QString allSql() {
    return QStringLiteral("select * from baseinfo where flag=4 order by bm_id");
}

// expand10 false or true splits the rooms into the vacant and the occupied lists.
QString vacantSql() {
    return QStringLiteral("select * from baseinfo where flag=4 and expand10=false order by bm_id");
}

QString occupiedSql() {
    return QStringLiteral("select * from baseinfo where flag=4 and expand10=true order by bm_id");
}

// The iif turns a null code or dxze into '' so that an empty search text, which becomes like '%%',
// still matches rooms with nothing stored there.
QString searchSql(const QString& room, const QString& internalCode) {
    return QStringLiteral("select * from baseinfo where flag=4 and iif(isnull(code),'',code) like "
                          "'%") +
           SqlText::escaped(room) + QStringLiteral("%' and iif(isnull(dxze),'',dxze) like '%") +
           SqlText::escaped(internalCode) + QStringLiteral("%' order by bm_id");
}

// A closed or empty dataset, or one with no current row, gives a room with id 0. Cutting paidUntil
// to ten characters drops any time part after the date.
PickedRoom pickedFromCurrent(Dataset& ds) {
    PickedRoom r;
    if (!ds.isOpen() || ds.isEmpty() || ds.row() < 0)
        return r;
    auto field = [&ds](const char* name) { return ds.value(QLatin1String(name)).toString(); };
    r.id = ds.value(QStringLiteral("id")).toLongLong();
    r.code = field("code");
    r.office = field("expand30");
    r.waterMeter = field("expand6");
    r.electricMeter = field("zdb");
    r.internalCode = field("dxze");
    r.paidUntil = field("zjyxq").left(10);
    return r;
}

int RowStyle(bool occupied, const QVariant& paidUntil, const QDate& today) {
    return RowStyle(occupied, paidUntil, today.toString(Qt::ISODate));
}

// Cases in order: no paid-until value gives 5, occupied or not; occupied with paid-until on or
// before today gives 3; any other occupied room gives 2; a vacant room with a date gives 0. For
// example, an occupied room paid until the first of a month, with today the fifth, compares "…-01"
// <= "…-05" and gives 3.
int RowStyle(bool occupied, const QVariant& paidUntil, const QString& todayIso) {
    const QString paid = paidUntil.toString();
    if (paidUntil.isNull() || paid.isEmpty())
        return 5;
    // Stored dates are yyyy-mm-dd texts, which compare as the dates do.
    if (occupied && QStringView(paid).left(10) <= QStringView(todayIso))
        return 3;
    return occupied ? 2 : 0;
}

// A dataset lacking expand10 or zjyxq gives 0 for every row. Any non-zero occupancy value counts,
// so a stored true (1) is occupied.
int RowStyleAt(const Dataset& ds, int row, const QDate& today) {
    const int occupied = ds.fieldIndex(QStringLiteral("expand10"));
    const int paid = ds.fieldIndex(QStringLiteral("zjyxq"));
    if (occupied < 0 || paid < 0)
        return 0;
    return RowStyle(ds.valueAt(row, occupied).toDouble() != 0, ds.valueAt(row, paid), today);
}

// Active leases are keyed by fw_id, the room id, with values read by position (2 tenant, 3 jzlx, 4
// jfdate through text()). When one room has two active leases, insert keeps the later row. The
// statement opens on DM->cdsPublic.
QHash<qint64, LeaseLine> LoadLeaseLookup() {
    QHash<qint64, LeaseLine> leases;
    Dataset& ds = *DM->cdsPublic;
    AllClasses().dataType.OpenSql(
        QStringLiteral("select id,fw_id,zkhname,jzlx,jfdate from client_into where istrue=true"),
        ds);
    for (int r = 0; r < ds.recordCount(); ++r)
        leases.insert(
            ds.valueAt(r, 1).toLongLong(),
            {ds.valueAt(r, 2).toString(), ds.valueAt(r, 3).toString(), text(ds.valueAt(r, 4))});
    return leases;
}

qint64 NewRoom(Dataset& ds, RecordEditView* view) {
    // The guards create the record with kind 4 and the cursor in code; a 0 from them comes
    // straight back with no defaults written.
    const qint64 id =
        Tclass_ctr_Baseinfo::instance().NewRecord(ds, 4, view, QStringLiteral("code"));
    if (!id)
        return 0;
    // Clears the key the guards remember, so no code from an earlier edit counts as this record's
    // previous key.
    Tclass_ctr_Baseinfo::instance().setKeyBeforeEdit({});
    // The six expand amounts start as the text "0", while ckzj and the numeric fee and price
    // fields start as the number 0.
    const QString zero = QStringLiteral("0");
    ds.setValue(QStringLiteral("name"), DM->settings().comp);
    for (const char* f : {"expand1", "expand4", "expand5", "expand13", "expand14", "expand19"})
        ds.setValue(QLatin1String(f), zero);
    ds.setValue(QStringLiteral("ckzj"), 0);
    for (const char* f : {"field1", "field2", "field3", "field4", "field5", "field6", "z1", "z2",
                          "z3", "z4", "yj1", "yj2", "yj3", "yj4"})
        ds.setValue(QLatin1String(f), 0);
    ds.setValue(QStringLiteral("expand6"), QStringLiteral("总水表"));
    ds.setValue(QStringLiteral("zdb"), QStringLiteral("总电表"));
    ds.setValue(QStringLiteral("expand30"), QStringLiteral("管理处"));
    ds.setValue(QStringLiteral("expand10"), false);
    return id;
}

// An empty list is reported with a message before the guards are asked.
bool EditRoom(Dataset& ds, RecordEditView* view) {
    if (!ds.isOpen() || ds.isEmpty() || ds.row() < 0) {
        showInfo(QStringLiteral("没有需要编辑的信息!"));
        return false;
    }
    return Tclass_ctr_Baseinfo::instance().Edit(ds, view, QStringLiteral("code"));
}

// Nothing selected, or a record being edited, refuses silently. An occupied room (non-zero
// expand10) is refused with a message, so only vacant rooms reach the guards' Delete.
bool DeleteRoom(Dataset& ds) {
    if (!ds.isOpen() || ds.isEmpty() || ds.row() < 0 || isEditing(ds))
        return false;
    if (ds.value(QStringLiteral("expand10")).toDouble() != 0) {
        showInfo(QStringLiteral("已经租出,不能删除!"));
        return false;
    }
    return Tclass_ctr_Baseinfo::instance().Delete(4, ds, false, QStringLiteral("数据信息"));
}

// Takes the part after the first '#': "A1#101" gives "101", and a code with no '#' comes back
// whole.
QString RoomNumber(const QString& code) {
    const int hash = code.indexOf(QLatin1Char('#'));
    return hash < 0 ? code : code.mid(hash + 1);
}

// Carries a code change into every table that stores it: kind 8 and 29 records of baseinfo, the
// leases, cb, bfy, tf, and the zdb of active clients. Both codes go through SqlText::quoted, and
// SaveRoom stops at the first statement that fails.
QStringList CodeChangeStatements(const QString& oldCode, const QString& newCode) {
    const QString o = SqlText::quoted(oldCode);
    const QString n = SqlText::quoted(newCode);
    return {
        QStringLiteral("update baseinfo set code=%1 where flag in (8,29) and code=%2").arg(n, o),
        QStringLiteral("update client_into set fw_code=%1 where fw_code=%2").arg(n, o),
        QStringLiteral("update cb set fw_code=%1 where fw_code=%2").arg(n, o),
        QStringLiteral("update bfy set code=%1 where code=%2").arg(n, o),
        QStringLiteral("update tf set fw_code=%1 where fw_code=%2").arg(n, o),
        QStringLiteral("update baseinfo set zdb=%1 where flag=2 and istrue=true and zdb=%2")
            .arg(n, o),
    };
}

// Order of steps: required boxes, amounts normalised, code built, the guards' duplicate test and
// post, then the code cascade and audit, then the commit. Any refusal before the post leaves the
// record in edit for the operator to correct.
bool SaveRoom(Dataset& ds, const SaveInput& input, RecordEditView* view) {
    if (!ds.isOpen() || ds.row() < 0)
        return false;
    // Tests what the boxes show, not the fields, in the order building, room number, room type.
    if (!TDM::RequireAll(
            {input.buildingShown, input.codeTyped, input.roomTypeShown},
            {QStringLiteral("楼栋号"), QStringLiteral("房号"), QStringLiteral("房屋类型")}))
        return false;
    // A record in browse state is put into edit so the values below can be written.
    if (ds.state() == Dataset::State::Browse)
        ds.edit();
    const bool inserting = ds.state() == Dataset::State::Insert;

    // Amounts the way the amount boxes keep them: empty is 0, rounded to cents, no exponents.
    for (const char* f : kAmountFields) {
        // A null amount becomes "0". Otherwise LeaveAmountField applies the amount box's rule, and
        // a false from it stops the save with the record still being edited.
        if (ds.value(QLatin1String(f)).isNull())
            ds.setValue(QLatin1String(f), QStringLiteral("0"));
        else if (!LeaveRules::LeaveAmountField(ds, QLatin1String(f)))
            return false;
    }

    // expand23 gets the number without the building. With building "A1", a typed "101" is stored
    // as code "A1#101" with expand23 "101", while a typed "B2#5" keeps its own building part.
    QString code = input.codeTyped.trimmed();
    ds.setValue(QStringLiteral("expand23"), RoomNumber(code));
    if (!code.contains(QLatin1Char('#')))
        code = input.buildingShown.trimmed() + QLatin1Char('#') + code;
    ds.setValue(QStringLiteral("code"), code);
    if (text(ds.value(QStringLiteral("expand19"))).trimmed().isEmpty())
        ds.setValue(QStringLiteral("expand19"), QStringLiteral("0"));
    ds.setValue(QStringLiteral("fwlx"), input.roomTypeShown);
    // Only a new room gets bm_id set to its id and ckzj set to the number in expand5; an edited
    // room keeps both.
    if (inserting) {
        ds.setValue(QStringLiteral("bm_id"), ds.value(QStringLiteral("id")));
        ds.setValue(QStringLiteral("ckzj"), ds.value(QStringLiteral("expand5")).toDouble());
    }

    // A new room has no previous code, so the cascade below never runs for it.
    const QString before = inserting ? QString() : input.codeBefore;
    // Taken before the post, so that a rollback can put back exactly what the operator had typed.
    const QVariantMap typed = snapshot(ds);
    // The transaction covers the post, the cascade and the audit. Save gets no view, so the edit
    // controls are toggled only after the commit succeeds.
    Transaction tx(DM->connection());
    // The duplicate test takes the code as it is stored, building number included, so that
    // "101" typed twice in one building is refused the second time.
    if (!Tclass_ctr_Baseinfo::instance().Save(4, ds, QStringLiteral("房屋信息"), before, code,
                                              nullptr))
        return false;

    bool ok = true;
    // Runs only when an edited room's code changed; the audit records the old and new code under
    // the id from the snapshot.
    if (!before.isEmpty() && code != before) {
        for (const QString& sql : CodeChangeStatements(before, code)) {
            ok = AllClasses().dataType.ExecSql(sql, *DM->cdsPublic);
            if (!ok)
                break;
        }
        ok = ok && Audit::record(DM->connection(), {QStringLiteral("房号变更"),
                                                    QStringLiteral("baseinfo"),
                                                    typed.value(QStringLiteral("id")).toString(),
                                                    {{QStringLiteral("code"), before, code}}});
    }
    ok = ok && tx.commit();
    // On any failure the transaction is rolled back, the typed values are restored in edit, and
    // the operator is told that neither the room number nor its usage records changed.
    if (!ok) {
        tx.rollback();
        restoreEditing(ds, typed);
        showInfo(QStringLiteral("房屋信息没有保存成功,房号及其使用记录都没有改变!"));
        return false;
    }
    if (view)
        view->ToggleEditControls();
    return true;
}

// Only while editing: expand18 and tp1 are filled from DM's lookups for the building in expand7.
void ApplyBuilding(Dataset& ds) {
    if (!isEditing(ds))
        return;
    const QString building = ds.value(QStringLiteral("expand7")).toString();
    ds.setValue(QStringLiteral("expand18"), DM->BuildingRentalType(building));
    ds.setValue(QStringLiteral("tp1"), DM->BuildingType(building));
}

// Only a new room follows the rent: ckzj takes expand5 when its text parses, and an unparsable
// text leaves ckzj as it was.
void ApplyRent(Dataset& ds) {
    if (ds.state() != Dataset::State::Insert)
        return;
    const std::optional<double> rent = AmountText::parse(text(ds.value(QStringLiteral("expand5"))));
    if (rent)
        ds.setValue(QStringLiteral("ckzj"), *rent);
}

// Every room gets bm_id 9999, the key every room statement here sorts by, so they all tie on it.
bool ClearOrder() {
    return AllClasses().dataType.ExecSql(
        QStringLiteral("update baseinfo set bm_id=9999 where flag=4"), *DM->cdsPublic);
}

QString orderSql() {
    return QStringLiteral("select id,expand30,code,expand7,dxze,bm_id,flag from baseinfo where "
                          "flag=4 order by bm_id");
}

QString buildingsSql() {
    return QStringLiteral("select flag,expand4 from baseinfo where flag=16");
}

// One button per room of the building, in bm_id order. A room with no active lease is White. A
// leased room is Red when its paid-until date is valid and on or before today, or when yskye is
// above 0, and Green otherwise.
QList<RoomButton> BuildingRooms(const QString& building, const QDate& today) {
    QList<RoomButton> buttons;
    TclassDataType& sql = AllClasses().dataType;
    Dataset& leases = *DM->cdsPublic1;
    // One statement for the leases of the whole building rather than one per room.
    sql.OpenSql(QStringLiteral("select a.fw_code,a.zkhname,a.startdate from client_into a,"
                               "baseinfo c where a.istrue=true and c.flag=4 and c.expand7=") +
                    SqlText::quoted(building) + QStringLiteral(" and a.fw_code=c.code"),
                leases);
    // For each room code the first lease row wins and later rows are skipped; the value is the
    // tenant and the first ten characters of startdate.
    QHash<QString, QPair<QString, QString>> leaseOf;
    for (int r = 0; r < leases.recordCount(); ++r)
        if (!leaseOf.contains(leases.valueAt(r, 0).toString()))
            leaseOf.insert(
                leases.valueAt(r, 0).toString(),
                {leases.valueAt(r, 1).toString(), leases.valueAt(r, 2).toString().left(10)});

    Dataset& rooms = *DM->cdspublic2;
    sql.OpenSql(QStringLiteral("select expand23,expand10,zjyxq,yskye,id,code from baseinfo where "
                               "flag=4 and expand7=") +
                    SqlText::quoted(building) + QStringLiteral(" order by bm_id"),
                rooms);
    const int todayKey = dayKey(today);
    buttons.reserve(rooms.recordCount());
    for (int r = 0; r < rooms.recordCount(); ++r) {
        RoomButton b;
        b.id = rooms.valueAt(r, 4).toLongLong();
        b.code = rooms.valueAt(r, 5).toString();
        b.number = RoomNumber(b.code);
        const QVariant paid = rooms.valueAt(r, 2);
        const double balance = rooms.valueAt(r, 3).toDouble();
        const auto lease = leaseOf.constFind(b.code);
        if (lease == leaseOf.cend()) {
            b.colour = RoomButton::Colour::White;
            b.hint << QStringLiteral("租户名称：") << QStringLiteral("入住日期：");
        } else {
            // A missing or unreadable date gives key 0, so it never makes a room Red on its own.
            // For example, key 0 with balance 0 is Green, and balance 12.5 is Red whatever the
            // date.
            const int paidKey = dayKey(paid);
            b.colour = (paidKey > 0 && paidKey <= todayKey) || balance > 0
                           ? RoomButton::Colour::Red
                           : RoomButton::Colour::Green;
            b.hint << QStringLiteral("租户名称：") + lease->first
                   << QStringLiteral("入住日期：") + lease->second;
        }
        // Every button ends with the paid-until date and the balance with two decimals, vacant
        // rooms included.
        b.hint << QStringLiteral("租金有效：") + paid.toString().left(10)
               << QStringLiteral("结余金额：") + QString::number(balance, 'f', 2) +
                      QStringLiteral(" (元)");
        buttons << b;
    }
    return buttons;
}

QString colourNote() {
    return QStringLiteral("本功能可图形直观的显示每栋楼所有的房间，并且进行颜色区分（白色是空房、"
                          "红色是欠费、绿色是正常），");
}

// withBalance adds dxze1 = hj - sbyj ahead of a.*. Active leases of the room are joined to their
// client (kind 2) and their room (kind 4).
QString receiptSql(const QString& roomId, bool withBalance) {
    return QStringLiteral("select ") +
           (withBalance ? QStringLiteral("(a.hj-a.sbyj) as dxze1,") : QString()) +
           QStringLiteral("a.*,b.expand2,b.expand3,b.expand4,b.name,c.expand20,c.code as fh,"
                          "c.expand13 as dsf,c.expand14 as qtf from client_into a,baseinfo b,"
                          "baseinfo c where a.istrue=true and a.kh_id=b.id and b.flag=2 and "
                          "a.fw_id=c.id and c.flag=4 and a.fw_id = ") +
           SqlText::number(roomId);
}

// Nothing selected returns nullopt silently, and a vacant room is refused with a message. Each
// paper picks its statement and template; an empty result is reported for every paper except the
// contract.
std::optional<PaperJob> PreparePaper(Paper paper, Dataset& rooms, Dataset& printDs) {
    if (!rooms.isOpen() || rooms.isEmpty() || rooms.row() < 0)
        return std::nullopt;
    if (rooms.value(QStringLiteral("expand10")).toDouble() == 0) {
        showInfo(QStringLiteral("不能打印"));
        return std::nullopt;
    }
    const QString roomId = rooms.value(QStringLiteral("id")).toString();
    QString sql;
    PaperJob job;
    switch (paper) {
    case Paper::CheckInReceipt:
        sql = receiptSql(roomId, true);
        job.templateName = QStringLiteral("receipt.frf");
        break;
    case Paper::DayReceipt:
        sql = receiptSql(roomId, false);
        job.templateName = QStringLiteral("day-receipt.frf");
        break;
    case Paper::DepositForm:
        sql = receiptSql(roomId, false);
        job.templateName = QStringLiteral("yajin.frf");
        break;
    case Paper::Contract:
        sql = CatalogSql(19, roomId);
        job.templateName = QStringLiteral("contract1.frf");
        break;
    }
    AllClasses().dataType.OpenSql(sql, printDs);
    if (printDs.isEmpty()) {
        if (paper != Paper::Contract)
            showInfo(QStringLiteral("没有数据打印"));
        return std::nullopt;
    }
    const RuntimeSettings& s = DM->settings();
    const QString colon = QStringLiteral("：");
    switch (paper) {
    case Paper::CheckInReceipt:
        // The four fee captions of the settings with a full-width colon, and dxze1 as the computed
        // balance in words.
        job.texts = {{QStringLiteral("Memo_f1"), s.field0 + colon},
                     {QStringLiteral("Memo_f2"), s.field01 + colon},
                     {QStringLiteral("Memo_f3"), s.field1 + colon},
                     {QStringLiteral("Memo_f4"), s.field2 + colon},
                     {QStringLiteral("dxze1"),
                      AmountInWords(printDs.value(QStringLiteral("dxze1")).toDouble())}};
        break;
    case Paper::DepositForm:
        // On the deposit form, dxze1 carries sbyj in words.
        job.texts = {{QStringLiteral("dxze1"),
                      AmountInWords(printDs.value(QStringLiteral("sbyj")).toDouble())}};
        break;
    case Paper::Contract:
        job.texts = {{QStringLiteral("Memofh"), rooms.value(QStringLiteral("code")).toString()}};
        break;
    case Paper::DayReceipt:
        break;
    }
    return job;
}

QString PhotoFolder(const QString& code, bool create) {
    QString name = code.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    const QString folder = AppPaths::path(AppFile::ImageDir, name);
    if (create)
        QDir().mkpath(folder);
    return folder;
}

// A missing folder gives an empty list. Matching image files come back as full paths, sorted by
// name ignoring case.
QStringList PhotoFiles(const QString& code) {
    const QDir dir(PhotoFolder(code, false));
    if (!dir.exists())
        return {};
    QStringList files;
    const QStringList names =
        dir.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                       QStringLiteral("*.bmp"), QStringLiteral("*.gif")},
                      QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names)
        files << dir.filePath(n);
    return files;
}

} // namespace Rooms
