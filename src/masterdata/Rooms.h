#pragma once

#include "masterdata/Picked.h"
#include "reports/PrintTemplate.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Dataset;
class RecordEditView;

// The room register: its list statements, what a list row shows, and the rules of editing a
// room (kind 4 of baseinfo).
namespace Rooms {

// The room lists, every one ordered by the display order.
QString allSql();      // 全部数据
QString vacantSql();   // 闲置房
QString occupiedSql(); // 已住房
// 查询显示: rooms whose code contains `room` and whose internal code contains `internalCode`.
QString searchSql(const QString& room, const QString& internalCode = {});

// The room of the current row of a room list, as the pickers hand it back.
PickedRoom pickedFromCurrent(Dataset& ds);

// The row style (data module styles 1..5, 0 for none) of a room in the lists: occupied rooms
// money green, occupied rooms paid up to today or earlier pink, and any room without a
// paid-until date (new, or after check-out) white with maroon text.
int RowStyle(bool occupied, const QVariant& paidUntil, const QDate& today);
// The same for row `row` of a room list.
int RowStyleAt(const Dataset& ds, int row, const QDate& today);

// The active lease of each room, by room id, for the list's lease columns.
struct LeaseLine {
    QString tenant;        // zkhname
    QString paymentType;   // jzlx
    QString settlementDay; // jfdate
};
QHash<qint64, LeaseLine> LoadLeaseLookup();

// 新增房间: a new room with the defaults of a new room. The new id, or 0.
qint64 NewRoom(Dataset& ds, RecordEditView* view);
// 编辑: remembers the code before editing. False (after telling the operator) for an empty list.
bool EditRoom(Dataset& ds, RecordEditView* view);
// 删除: refuses an occupied room, otherwise asks and deletes. True when deleted.
bool DeleteRoom(Dataset& ds);

// What the input panel shows beside the record on 保存.
struct SaveInput {
    QString buildingShown; // the building number as the drop-down shows it
    QString codeTyped;     // the text of the room box
    QString roomTypeShown; // the room type's name as the drop-down shows it
    QString codeBefore;    // the code when 编辑 was pressed; empty for a new room
};
// 保存: required fields, the code built from building and room number, the duplicate test,
// the post and, when an edited room's code changed, the change of every reference to the old
// code, all in one transaction. A refusal or failure leaves the record being edited as typed
// and the database as it was. True when saved.
bool SaveRoom(Dataset& ds, const SaveInput& input, RecordEditView* view);

// The statements that move every reference from `oldCode` to `newCode` (rent prepayments keep
// the old code).
QStringList CodeChangeStatements(const QString& oldCode, const QString& newCode);

// Leaving the building drop-down: the rental type and building type of the building.
void ApplyBuilding(Dataset& ds);
// Leaving the rent box with a valid number: a new room takes it as its reference rent.
void ApplyRent(Dataset& ds);

// The room number of a code: the part after the first "#", or the whole code.
QString RoomNumber(const QString& code);

// 清除全部顺序序号: every room goes to order 9999.
bool ClearOrder();
QString orderSql(); // the room-order window's list

// The building view: the buildings, and one button per room of a building.
QString buildingsSql();
struct RoomButton {
    qint64 id = 0;
    QString code;
    QString number; // caption
    enum class Colour { White, Green, Red } colour = Colour::White;
    QStringList hint; // four lines
};
QList<RoomButton> BuildingRooms(const QString& building, const QDate& today);
QString colourNote();

// The print statement of the rooms window's receipts for room `roomId`; `withBalance` adds
// the lease's total less its deposit as `dxze1`.
QString receiptSql(const QString& roomId, bool withBalance);

// The papers the rooms window prints for the current room's lease.
enum class Paper {
    CheckInReceipt, // 入住收据
    DayReceipt,     // 按天收据
    DepositForm,    // 押金单
    Contract,       // 合同1
};
struct PaperJob {
    QString templateName;
    ReportTexts texts;
};
// Loads what `paper` prints for the current room of `rooms` into `printDs`. Nothing (after
// telling the operator why, when there is a reason to tell) when there is nothing to print:
// an empty list, a vacant room ("不能打印"), a room without an active lease ("没有数据打印").
std::optional<PaperJob> PreparePaper(Paper paper, Dataset& rooms, Dataset& printDs);

// The photo folder of a room: image_dj/<code> in the data folder (characters that no file
// name may hold become "_"), created when `create` is set.
QString PhotoFolder(const QString& code, bool create);
// The picture files of a room's photo folder, by name.
QStringList PhotoFiles(const QString& code);

} // namespace Rooms
