/*
 * Wraps BackupFile's copy and restore with audit rows and manages the rolling automatic backups.
 * backup writes the file and then calls recordBackup, which stores the target's name, path and
 * checksum inside a transaction. restore replaces the database first, then opens a new Connection
 * on the restored file so that its audit row lands there. autoBackupIfDue reads the time from the
 * newest auto-*.jbk name and skips the backup when that is under a day old; otherwise it backs up
 * and calls rotateAutoBackups, which deletes the oldest names beyond keep.
 */
#include "app/DataSafety.h"

#include "data/Audit.h"
#include "data/Connection.h"
#include "data/RuntimeSettings.h"
#include "data/Transaction.h"

#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/TclassFileBase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace DataSafety {

bool backup(Connection& connection, const QString& target, QString* error,
            const BackupFile::Progress& progress) {
    BackupFile::Manifest m;
    const QString name = RuntimeSettings::instance().operatorName;
    if (!BackupFile::create(connection.path(), target, name, error, &m, progress))
        return false;
    // The audit row is written only after the file exists, and backup's result depends on the file
    // work alone.
    recordBackup(connection, target, m);
    return true;
}

void recordBackup(Connection& connection, const QString& target,
                  const BackupFile::Manifest& manifest) {
    Transaction tx(connection);
    Audit::record(connection, {QStringLiteral("数据备份"),
                               QString(),
                               QFileInfo(target).fileName(),
                               {{QStringLiteral("file"), QVariant(), target},
                                {QStringLiteral("sha256"), QVariant(), manifest.checksum}}});
    tx.commit();
}

bool restore(const QString& file, const QString& dbPath, QString* error, QString* keptAs,
             const BackupFile::Progress& progress) {
    // For dbPath "data/office.db" the copy of the old database goes into "data/BackUp".
    const QString backupDir = QFileInfo(dbPath).dir().filePath(QStringLiteral("BackUp"));
    QString kept;
    if (!BackupFile::restore(file, dbPath, backupDir, error, &kept, progress))
        return false;
    if (keptAs)
        *keptAs = kept;
    // The row goes into the database that is now in place, so it tells where the data came from.
    Connection restored;
    QString why;
    // If the restored file cannot be opened, no audit row is written, restore still returns true,
    // and why is dropped.
    if (restored.open(dbPath, &why)) {
        Transaction tx(restored);
        Audit::record(restored, {QStringLiteral("数据恢复"),
                                 QString(),
                                 QFileInfo(file).fileName(),
                                 {{QStringLiteral("file"), QVariant(), file},
                                  {QStringLiteral("kept"), QVariant(), kept}}});
        tx.commit();
    }
    return true;
}

namespace {

const QRegularExpression& autoPattern() {
    // The capture is the yyyyMMdd-HHmmss part, which autoBackupIfDue parses back into a time; a
    // name with anything added around it does not match and is never rotated.
    static const QRegularExpression re(QStringLiteral("^auto-(\\d{8}-\\d{6})\\.jbk$"));
    return re;
}

// The automatic backups of the folder, oldest first (the name sorts by its time).
QStringList autoBackups(const QString& backupDir) {
    QStringList names;
    // QDir::Name sorts by name, and with fixed-width digits that order is also time order, so
    // last() is the newest and takeFirst() the oldest.
    for (const QString& name : QDir(backupDir).entryList(QDir::Files, QDir::Name))
        if (autoPattern().match(name).hasMatch())
            names << name;
    return names;
}

} // namespace

bool autoBackupEnabled() {
    // Anything but exactly "0" counts as on.
    return TclassFileBase().ReadIniString(AppPaths::path(AppFile::LoginIni),
                                          QStringLiteral("login1"),
                                          QStringLiteral("auto_backup")) != QLatin1String("0");
}

QString autoBackupIfDue(Connection& connection, const QString& backupDir, QString* error) {
    const QStringList existing = autoBackups(backupDir);
    const QDateTime now = Clock::now();
    if (!existing.isEmpty()) {
        // The time comes from the file name, not from the file's modification time.
        const QDateTime newest = QDateTime::fromString(
            autoPattern().match(existing.last()).captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        // A newest backup 23 hours old gives 82800 < 86400, so nothing is taken; a name in the
        // future also gives a value below 86400. An unparsable name or an age of 24 hours or more
        // lets a backup run.
        if (newest.isValid() && newest.secsTo(now) < 24 * 3600)
            return {};
    }
    QDir().mkpath(backupDir);
    const QString target = QDir(backupDir).filePath(
        QStringLiteral("auto-%1.jbk").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // Empty is returned for a failed backup too, so a caller looks at error to tell a failure from
    // "not due".
    if (!backup(connection, target, error))
        return {};
    // Rotation follows only a successful backup: with keep 30 and 31 files, the oldest one goes.
    rotateAutoBackups(backupDir);
    return target;
}

void rotateAutoBackups(const QString& backupDir, int keep) {
    QStringList names = autoBackups(backupDir);
    // With 33 automatic files and keep 30 the three oldest are removed; a failed remove still
    // takes its name off the list, so the loop ends.
    while (names.size() > keep)
        QFile::remove(QDir(backupDir).filePath(names.takeFirst()));
}

} // namespace DataSafety
