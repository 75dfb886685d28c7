#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;

// The rows of a report as the command-line tool writes them: tab-separated text with a header
// line of column names, or a workbook with the captions as its header row.
namespace ReportOutput {

struct Table {
    QStringList fields;
    QStringList captions;
    QList<QVariantList> rows;
};

// Runs the Access-dialect `sql` and keeps the columns `fields` of its rows. Throws SqlError.
Table read(Connection& connection, const QString& sql, const QStringList& fields,
           const QStringList& captions);

// Header line first; values separated by tabs, null as empty, numbers in their shortest form.
QString text(const Table& table);

// Writes `path`: a workbook when the name ends in .xlsx, else the text. False with `error`.
bool write(const Table& table, const QString& path, QString* error);

} // namespace ReportOutput
