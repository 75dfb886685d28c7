#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class Connection;

// The receivable and received table (应收已收表): one row per room of the register for a query
// month, plus a row for each check-out and check-in of the month, written into the working
// table start_month_yw. Computed with a few statements over the whole office, never room by
// room.
namespace ReceivableTable {

enum class Basis {
    DueDate,  // 应收日期查询: money of the bills whose billing month is the query month
    Collected // 收取租金查询: money of the bills whose rent period ends in the query month
};

struct Query {
    int year = 0;
    int month = 0;
    Basis basis = Basis::DueDate;
    QString building; // part of the room's building number; blank lists every room
    QDate today;      // its day of the month picks the query date
};

// The reference dates of a query.
struct Dates {
    int year = 0;
    int month = 0;
    QString qm;  // yyyymm of the query month
    QDate qd;    // the query date: today's day in the query month, at most its last day
    QString qd8; // qd as yyyymmdd
    QString qds; // qd as yyyy-mm-dd
    QString nm;  // yyyymm of the month after qd
};
Dates datesFor(int year, int month, const QDate& today);

// Empties start_month_yw and fills it for `query`, in one transaction. `progress` hears
// (done, total) between statements. Throws SqlError when a statement fails; the table is
// then left as it was.
Dates fill(Connection& connection, const Query& query,
           const std::function<void(int done, int total)>& progress = {});

// The working table in display order.
QString displaySql();

// Background colours of the grid's cells. An invalid colour leaves the cell as it is.
// Month cell k (1..12) with its code; `occupied`, `paidUntil` (yyyy-mm-dd or empty) of the row;
// `shownYear` is the year the window's year box shows now.
QColor monthColour(int code, int k, bool occupied, const QString& paidUntil, const Dates& dates,
                   int shownYear);
QColor stateColour(const QString& state);                       // 状态 (nbbm)
QColor unpaidColour(double monthlyRent, double stillToReceive); // 未收金额 (byws)

// The bar chart beside the table: for each month of `year`, the receivable of the bills billed
// in that month and the received of the paid bills paid in that month.
struct MonthSums {
    std::array<double, 12> receivable{};
    std::array<double, 12> received{};
};
MonthSums monthSums(Connection& connection, int year);

// The columns the grid, the export and the command-line report show, in order.
struct Column {
    QString field;
    QString caption;
    bool money = false; // summed in the footer, shown with two decimals
};
QList<Column> columns();

} // namespace ReceivableTable
