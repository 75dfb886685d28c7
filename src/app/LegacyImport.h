#pragma once

#include "data/LegacyReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// "导入旧数据": takes over an office's old Access database (fw.mdb) with its rooms, tenants,
// leases, bills and check-outs. The rows are written into a new database file in one
// transaction and checked; only then, after the operator confirms, the new file takes the
// place of the current one, which is kept in BackUp/.
namespace LegacyImport {

struct TableResult {
    QString table;      // ours
    QString sourceName; // as the file spells it
    qint64 stated = 0;  // rows the file's table definition states
    qint64 read = 0;
    qint64 imported = 0;
    qint64 skipped = 0; // rows read and not imported, each with its reason among the problems
    qint64 added = 0;   // rows written beside the file's (counters moved past imported ids)
    QStringList unknownColumns; // the file's columns we do not have: "name (Jet type)"
    QStringList missingColumns; // ours the file lacks: they take their defaults
};

// A row or value that was not taken over as it stood.
struct Problem {
    QString table;
    QString row;    // "id=123", or "第 N 行" for a row without id
    QString column; // empty when the whole row was skipped
    QString reason;
};

struct Report {
    QString source;
    QString format;
    QList<TableResult> tables;
    QStringList otherTables;  // tables of the file that are not ours: not imported
    QStringList absentTables; // ours that the file lacks: they keep their starting rows
    QList<Problem> problems;
    QStringList iniFiles; // INI files taken over with the database
    QString keptAs;       // the replaced database, in BackUp/

    qint64 importedRows() const;
    // The report as the window and the command line show it.
    QString text() const;
};

// Each table's rows as they are written, for a progress bar.
using Progress = std::function<void(const QString& table, qint64 done, qint64 total)>;

// Tables without which a file is refused.
QStringList coreTables();

// The text our date columns hold for a Jet date/time ("yyyy-MM-dd HH:mm:ss"): the date alone
// when the time is midnight.
QString dateText(const QString& jetDateTime);

// Reads everything `reader` has of our tables into a new database file `target` (which must
// not exist), in one transaction, and checks it: integrity, and the row count of each table
// against what was read. On failure or refusal nothing is left at `target`.
bool build(Legacy::Reader& reader, const QString& target, Report* report, QString* error,
           const Progress& progress = {});

// Puts the database `built` in place of `dbPath` (every connection to it closed), keeping the
// current one in BackUp/ beside it; takes over login.ini and fields.ini lying beside `mdbPath`
// (their old versions kept in BackUp/ too); then runs the start-up repairs once on it.
bool install(const QString& built, const QString& dbPath, const QString& mdbPath, Report* report,
             QString* error);

// The whole import of `mdbPath` into the data folder of `dbPath`: opens and reads it, builds
// beside `dbPath`, asks `confirm` with the report, installs. False with `error` on a refusal,
// a failure, or when `confirm` says no; the current database is then as it was.
bool run(const QString& mdbPath, const QString& dbPath,
         const std::function<bool(const Report&)>& confirm, Report* report, QString* error,
         const Progress& progress = {});

} // namespace LegacyImport
