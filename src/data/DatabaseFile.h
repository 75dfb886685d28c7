#pragma once

#include <QString>

// The database file fw.db: created with the schema and seed rows on first start, checked
// (and never changed) when it already exists.
namespace DatabaseFile {

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x51594C52; // marks a file as ours

enum class Status { Opened, Created, Failed };

// Makes sure `path` holds a usable database. On failure `error` names the file and the reason,
// and an existing file is left exactly as it was.
Status ensure(const QString& path, QString* error);

// Checks an existing file without writing to it.
bool check(const QString& path, QString* error);

// Creates a new database at `path` (which must not exist) in one transaction.
bool create(const QString& path, QString* error);

// The creation script shipped inside the program.
QString schemaScript();

} // namespace DatabaseFile
