#pragma once

#include <QString>

class QSqlQuery;

// Pieces of the statements the set-based reports run directly on the database. Dates are stored
// as 'yyyy-mm-dd' texts (with a time after them at most), so month and day keys are cut from
// the text; an empty or missing date gives null, as the date functions of the statements do.
namespace ReportSql {

QString monthKey(const QString& column);   // yyyymm as a number
QString dayKey(const QString& column);     // 'yyyymmdd' as a text
QString monthIndex(const QString& column); // year*12+month, for month differences
QString quoted(const QString& text);
// The date column lies in the month `yyyymm` (null and empty dates do not).
QString inMonth(const QString& column, const QString& yyyymm);
// A LIKE pattern (to be used with ESCAPE '\') matching texts that contain `text`.
QString containsPattern(const QString& text);

// Writes the statement to the daily log and throws SqlError with the reason.
[[noreturn]] void fail(const QString& sql, const QSqlQuery& query, const QString& reason = {});

} // namespace ReportSql
