#pragma once

#include <QString>
#include <functional>

// The backup file (.jbk): a zip holding the database snapshot "fw.db" and "manifest.json"
// (program version, schema version, date, operator, SHA-256 of the database). Older backups
// that are plain copies of the database file are read as well.
namespace BackupFile {

struct Manifest {
    QString programVersion;
    int schemaVersion = 0;
    QString date; // yyyy-MM-dd HH:mm:ss
    QString operatorName;
    QString checksum; // SHA-256 of the database entry, hex
};

// Steps of a long backup or restore, for a progress bar: `done` of `total`.
using Progress = std::function<void(int done, int total, const QString& step)>;

// Takes a consistent snapshot of the database at `dbPath` (SQLite's online backup, so other
// connections may go on writing), zips it into `target` and reads the archive back (checksum,
// integrity check) before it takes the final name. `target` must not exist. On failure nothing
// is left at `target` and `error` says why.
bool create(const QString& dbPath, const QString& target, const QString& operatorName,
            QString* error, Manifest* written = nullptr, const Progress& progress = {});

// Writes the database held by `file` (our zip, or a plain copy of a database) to `outPath`
// and checks it: checksum against the manifest, integrity check, marks of a Quillory file, a
// schema not newer than this program's. `manifest` is filled for a zip.
bool extract(const QString& file, const QString& outPath, QString* error,
             Manifest* manifest = nullptr);

// extract() into a temporary folder, keeping nothing.
bool verify(const QString& file, QString* error, Manifest* manifest = nullptr);

// Replaces the database at `dbPath` with the one in `file`. Every connection to `dbPath` must be
// closed. The file is checked first (see extract) and an older schema is brought up to date;
// on any refusal the current database is left exactly as it was. The current database is kept
// as `backupDir`/before-restore-<date-time>.db (its path in `keptAs`); stale journal files are
// removed and the new file is moved into place with one atomic rename.
bool restore(const QString& file, const QString& dbPath, const QString& backupDir, QString* error,
             QString* keptAs = nullptr, const Progress& progress = {});

// Moves the checked database `candidate` (beside `dbPath`, on the same file system) into the
// place of `dbPath` with one atomic rename, after keeping the current database as
// `backupDir`/<keptPrefix>-<date-time>.db (its path in `keptAs`). Every connection to `dbPath`
// must be closed. On failure `dbPath` is left as it was.
bool putInPlace(const QString& candidate, const QString& dbPath, const QString& backupDir,
                const QString& keptPrefix, QString* error, QString* keptAs = nullptr);

} // namespace BackupFile
