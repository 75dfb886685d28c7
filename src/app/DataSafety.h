#pragma once

#include "data/BackupFile.h"

class Connection;

// Backup and restore as the operator runs them: the file work of BackupFile plus the audit
// rows. The window, the command-line tool and the automatic backup all come through here.
namespace DataSafety {

// Backs up the database `connection` is open on into `target`, then records it.
bool backup(Connection& connection, const QString& target, QString* error,
            const BackupFile::Progress& progress = {});

// The audit row of a backup written by BackupFile::create (for callers that ran the file work on
// another thread).
void recordBackup(Connection& connection, const QString& target,
                  const BackupFile::Manifest& manifest);

// Replaces the database at `dbPath` with `file` (every connection to it must be closed) and
// records the restore in the restored database. `keptAs` names the copy of the old database.
bool restore(const QString& file, const QString& dbPath, QString* error, QString* keptAs = nullptr,
             const BackupFile::Progress& progress = {});

// Automatic backups, taken on exit into the BackUp folder as auto-<yyyyMMdd-HHmmss>.jbk.
// Only files of exactly that pattern are ever rotated; the operator's own backups and the
// before-restore copies are never touched.
constexpr int kAutoBackupsKept = 30;
bool autoBackupEnabled(); // login.ini [login1] auto_backup, on unless "0"
// Takes one when the newest automatic backup is a day old or older (or none exists), then
// keeps the newest kAutoBackupsKept. The new file's path, or empty when none was due.
QString autoBackupIfDue(Connection& connection, const QString& backupDir, QString* error);
// Removes the oldest automatic backups beyond `keep`.
void rotateAutoBackups(const QString& backupDir, int keep = kAutoBackupsKept);

} // namespace DataSafety
