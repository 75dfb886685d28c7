#pragma once

#include <QMap>
#include <QString>

// The database file fw.db: created with the schema and seed rows on first start, checked
// (and never changed) when it already exists.
namespace DatabaseFile {

// The schema version of this program: 1 is schema.sql, each later version is one script
// data/migrations/NNN_*.sql (its number is the version it brings a file to).
int schemaVersion();
constexpr int kApplicationId = 0x51594C52; // marks a file as ours

enum class Status { Opened, Created, Failed };

// Makes sure `path` holds a usable database. On failure `error` names the file and the reason,
// and an existing file is left exactly as it was.
Status ensure(const QString& path, QString* error);

// How far check() reads: Quick looks at the header, the marks of a Quillory file, its version
// and the first page of each table; Full also reads every page (quick_check), which takes
// seconds on a large office. Full runs after a write was cut off (see leftUnfinished), before a
// backup and on demand.
enum class Depth { Quick, Full };

// Checks an existing file. It writes nothing, except that a transaction a killed program left
// unfinished is rolled back from its journal. Refuses a file that is not ours (foreign
// application id or missing tables) or of a newer schema than this program's.
bool check(const QString& path, QString* error, Depth depth = Depth::Quick);

// True when a journal beside the file shows that a write did not finish.
bool leftUnfinished(const QString& path);

// Creates a new database at `path` (which must not exist) in one transaction.
bool create(const QString& path, QString* error);

// The creation script shipped inside the program.
QString schemaScript();

// The migration scripts shipped inside the program, by the version they bring the file to.
QMap<int, QString> migrationScripts();

// Brings an existing file of an older schema up to schemaVersion() in one transaction, after
// keeping a copy in `backupDir`. Does nothing when the file is current.
bool migrate(const QString& path, const QString& backupDir, QString* error);

} // namespace DatabaseFile
