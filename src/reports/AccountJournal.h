#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Connection;

// The account journal (对帐审核): every amount received or paid out in a range of days, one
// line per room, tenant, kind of money and day, from the check-ins, the check-outs, the paid
// bills and the recorded expenses, written into the working table dzday.
namespace AccountJournal {

// Empties dzday and fills it for the days start..end (both included), in one transaction.
// A start after the end is told to the operator ("开始日期不能大于结束日期") and changes
// nothing; returns false then. A paid bill without payment date takes its reading date, for
// good. Throws SqlError when a statement fails; dzday is then left as it was.
bool fill(Connection& connection, const QDate& start, const QDate& end);

// The lines whose room number, tenant name and kind of money contain the given texts (blank
// matches every line), by day and room number.
QString displaySql(const QString& room = {}, const QString& name = {}, const QString& item = {});

// The columns the grid, the export and the command-line report show, in order.
struct Column {
    QString field;
    QString caption;
    bool money = false; // summed in the footer, shown with two decimals
};
QList<Column> columns();

} // namespace AccountJournal
