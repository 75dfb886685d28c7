#pragma once

#include <QString>

class Connection;

// "数据清零": empties the business tables and keeps the starting records (baseinfo ids up to
// 22: the operator "system", room types, expense types ...), the settings row and the audit
// trail. All or nothing, in one transaction, with its audit row.
namespace DataClearing {

// The tables emptied completely.
const QStringList& clearedTables();

bool run(Connection& connection, QString* error);

} // namespace DataClearing
