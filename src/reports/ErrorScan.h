#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Connection;

// The data error scanner (系统错误智能识别): two repairs made without asking (the occupied flag
// of every room, the settlement day of every active lease), then four checks whose findings the
// operator corrects or deletes. Every repair and check is a few statements over the whole
// office, never a statement per room.
namespace ErrorScan {

// The payment types the third check accepts, in the order the drop-down lists them.
const QStringList& paymentTypes();
// The third check's rule: the type followed by "|" occurs in the list of the known types, each
// followed by "|". So the ending of a known type ("交租") passes as well.
bool paymentTypeAccepted(const QString& type);

// What one scan found, check by check.
struct Findings {
    int paidUntil = 0;   // rooms whose rent validity date disagrees with their latest paid bill
    int building = 0;    // occupied rooms whose building number matches no building
    int paymentType = 0; // active leases with an unknown payment type
    int staleBills = 0;  // unpaid bills billed before the room's rent validity month
    int total() const { return paidUntil + building + paymentType + staleBills; }
};

// Runs the repairs and the checks in one transaction: marks the rooms of check 1 (is_sc, with
// the expected date in www_date) and the leases of check 3 (is_sc), after clearing every mark.
// `progress` hears (done, total) between statements. Throws SqlError when a statement fails;
// the database is then left as it was.
Findings run(Connection& connection, const std::function<void(int done, int total)>& progress = {});

// The statements of the four result grids (Access dialect, for datasets), in display order.
// 1: id, code, khname, jzlx, jfdate, yskye, zjyxq, www_date
QString paidUntilSql();
// 2: id, code, expand7, expand30, khname
QString buildingSql();
// 3: id, fw_code, zkhname, fwzj, jzlx, sbyj, yjfy, is_sc
QString paymentTypeSql();
// 4: id, fw_code, lxr, thismonth, fwzjyxq (the room's rent validity date), jzlx, fwzj, ysje,
// isover, istrue, bm_id
QString staleBillsSql();
// The buildings for the building drop-down: expand4 (number), code (address).
QString buildingsSql();

// The corrections of the panels. Each writes its record and one audit row in one transaction;
// refused input is told to the operator and changes nothing. True when saved.
bool setPaidUntil(Connection& connection, qint64 roomId, const QDate& paidUntil);
// Writes the building number into expand7 and expand30 of the room.
bool setBuilding(Connection& connection, qint64 roomId, const QString& buildingNumber);
bool setPaymentType(Connection& connection, qint64 leaseId, const QString& type);

// "删除" of panel 4: "没有数据可以删除！" without a bill, else asks "是否要删除?" and on Yes
// deletes the bill with its audit row. A bill paid since the scan is not deleted.
bool deleteStaleBill(Connection& connection, std::optional<qint64> billId);

// The messages of the panels' commands on an empty grid.
QString nothingToEdit();
QString nothingToView();

} // namespace ErrorScan
