/*
 * Makes and restores backups of the SQLite database file. create copies the live file through
 * SQLite's online backup into a temporary folder and hashes the copy. It then zips a JSON manifest
 * and the copy under a ".part" name, reads that archive back through verify, and only then renames
 * it to the target. extract accepts either such a zip or a bare SQLite file and checks the
 * checksum, integrity and schema marks. restore extracts into a candidate beside the database,
 * migrates it, and lets putInPlace keep a snapshot of the current file before renaming the
 * candidate over it. Progress is reported as steps out of 4.
 */
#include "data/BackupFile.h"

#include "data/DatabaseFile.h"
#include "services/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

// The archive entry names; readZip looks only for these exact paths and skips any other entry.
const char kDatabaseEntry[] = "fw.db";
const char kManifestEntry[] = "manifest.json";

// Returns false so that callers can write `return setError(...)`; a null `error` is allowed.
bool setError(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// Streams the file through SHA-256 and returns lowercase hex; `ok` is false when the file cannot
// be opened or read. extract compares this text exactly with the manifest's.
QString sha256(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    *ok = h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// Copies the database with SQLite's online backup: the source is read under one shared lock,
// so a writer on another connection waits and the copy is one committed state.
bool snapshot(const QString& from, const QString& to, QString* why) {
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
    // The source is opened without SQLITE_OPEN_CREATE, so a missing source fails instead of being
    // created empty.
    bool ok =
        sqlite3_open_v2(fromName.constData(), &src, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_open_v2(toName.constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK;
    if (ok) {
        // Lets the source wait up to 30 seconds for a lock before SQLite reports busy.
        sqlite3_busy_timeout(src, 30000);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        ok = b != nullptr;
        if (ok) {
            int rc;
            // Waits out a writer that holds the file right now instead of failing at once.
            while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
            ok = rc == SQLITE_DONE;
            // finish is called even after a failed step so the backup object is always released,
            // and a failed step still leaves ok false.
            ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
        }
        if (!ok)
            *why = QString::fromUtf8(sqlite3_errmsg(dst));
    } else {
        *why = QString::fromUtf8(sqlite3_errmsg(src ? src : dst));
    }
    // sqlite3_close accepts a null handle, so both are closed on every path.
    sqlite3_close(src);
    sqlite3_close(dst);
    return ok;
}

bool integrityOk(const QString& path, QString* why) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here too.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    QString verdict;
    // The argument 1 limits the check to one result row; that row reads "ok" only when nothing is
    // wrong, and any other text becomes the reason.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        verdict = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (verdict == QLatin1String("ok"))
        return true;
    *why = verdict;
    return false;
}

// Writes one in-memory entry. The size must be set before the header, because the zip writer
// records it there.
bool writeEntry(archive* a, const char* name, const QByteArray& data) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name);
    archive_entry_set_size(e, data.size());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_mtime(e, Clock::now().toSecsSinceEpoch(), 0);
    bool ok = archive_write_header(a, e) == ARCHIVE_OK;
    archive_entry_free(e);
    // archive_write_data returns the bytes written, so a short write counts as failure.
    return ok && archive_write_data(a, data.constData(), size_t(data.size())) == data.size();
}

// Streams the file in 1 MiB pieces so the whole database is never held in memory.
bool writeFileEntry(archive* a, const char* name, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name);
    archive_entry_set_size(e, f.size());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_mtime(e, Clock::now().toSecsSinceEpoch(), 0);
    bool ok = archive_write_header(a, e) == ARCHIVE_OK;
    archive_entry_free(e);
    QByteArray buf;
    while (ok && !f.atEnd()) {
        buf = f.read(1 << 20);
        ok = archive_write_data(a, buf.constData(), size_t(buf.size())) == buf.size();
    }
    return ok;
}

// Falls back to a fixed message when libarchive has no error text.
QString archiveError(archive* a) {
    const char* s = archive_error_string(a);
    return s ? QString::fromUtf8(s) : QStringLiteral("压缩文件出错");
}

bool writeZip(const QString& target, const QString& dbFile, const QByteArray& manifest,
              QString* why) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression=deflate");
    // The fastest deflate level: a database compresses nearly as well as at the default level,
    // several times faster, and the backup on exit must not keep the operator waiting.
    archive_write_set_options(a, "zip:compression-level=1");
    const QByteArray name = QFile::encodeName(target);
    // The manifest is written first, then the database copy.
    bool ok = archive_write_open_filename(a, name.constData()) == ARCHIVE_OK &&
              writeEntry(a, kManifestEntry, manifest) && writeFileEntry(a, kDatabaseEntry, dbFile);
    if (!ok)
        *why = archiveError(a);
    // Closing writes the zip's central directory. A close error is reported only when everything
    // before it succeeded, so an earlier reason is not overwritten.
    if (archive_write_close(a) != ARCHIVE_OK && ok) {
        *why = archiveError(a);
        ok = false;
    }
    archive_write_free(a);
    return ok;
}

// Unpacks the database entry to `outPath` and reads the manifest.
bool readZip(const QString& file, const QString& outPath, QByteArray* manifest, QString* why) {
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    const QByteArray name = QFile::encodeName(file);
    bool ok = archive_read_open_filename(a, name.constData(), 1 << 16) == ARCHIVE_OK;
    bool gotDb = false, gotManifest = false;
    archive_entry* e = nullptr;
    int rc = ARCHIVE_OK;
    // Stops at the first failure or when the header read no longer returns ARCHIVE_OK.
    while (ok && (rc = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
        const QByteArray entry = archive_entry_pathname(e);
        if (entry == kManifestEntry) {
            char buf[4096];
            la_ssize_t n;
            while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
                manifest->append(buf, n);
            // A read returning 0 marks the end of the entry, while a negative return is an error
            // and leaves ok false.
            ok = n == 0;
            gotManifest = ok;
        } else if (entry == kDatabaseEntry) {
            QFile out(outPath);
            ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            if (!ok) {
                *why = out.errorString();
                break;
            }
            QByteArray buf(1 << 20, Qt::Uninitialized);
            la_ssize_t n;
            while ((n = archive_read_data(a, buf.data(), size_t(buf.size()))) > 0)
                ok = ok && out.write(buf.constData(), n) == n;
            ok = ok && n == 0 && out.flush();
            gotDb = ok;
        } else {
            archive_read_data_skip(a);
        }
    }
    // The header loop must end on ARCHIVE_EOF; a header error ending it counts as a corrupt
    // archive.
    if (ok && rc != ARCHIVE_EOF)
        ok = false;
    // The reason is filled only when still empty, so a failure to open the output file keeps its
    // own message.
    if (!ok && why->isEmpty())
        *why = QStringLiteral("压缩文件已损坏（%1）").arg(archiveError(a));
    archive_read_free(a);
    // A well-formed zip lacking either entry is rejected as not a backup.
    if (ok && (!gotDb || !gotManifest)) {
        *why = QStringLiteral("不是 Quillory 备份文件（压缩文件中没有数据库）");
        return false;
    }
    return ok;
}

enum class Kind { Zip, Database, Other, Unreadable };

// Looks at the first 16 bytes: the zip local-header signature, or SQLite's 16-byte header text
// including its trailing NUL. A shorter or different file is Other.
Kind kindOf(const QString& file, QString* why) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return Kind::Unreadable;
    }
    const QByteArray head = f.read(16);
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return Kind::Zip;
    if (head == QByteArray("SQLite format 3\0", 16))
        return Kind::Database;
    return Kind::Other;
}

// Has one-second resolution, so putInPlace adds a counter when two kept files fall in the same
// second.
QString stamp() {
    return Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

namespace BackupFile {

// Never overwrites: an existing target is refused. The temporary folder and the snapshot inside it
// are deleted when the function returns.
bool create(const QString& dbPath, const QString& target, const QString& operatorName,
            QString* error, Manifest* written, const Progress& progress) {
    auto fail = [&](const QString& why) { return setError(error, why); };
    auto step = [&](int done, const QString& what) {
        if (progress)
            progress(done, 4, what);
    };
    if (QFileInfo::exists(target))
        return fail(QStringLiteral("文件 %1 已经存在").arg(target));
    if (!QFileInfo::exists(dbPath))
        return fail(QStringLiteral("数据库文件 %1 不存在").arg(dbPath));
    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("无法建立临时文件夹：%1").arg(work.errorString()));

    step(0, QStringLiteral("复制数据库"));
    const QString copy = work.filePath(QString::fromLatin1(kDatabaseEntry));
    QString why;
    if (!snapshot(dbPath, copy, &why))
        return fail(QStringLiteral("复制数据库失败：%1").arg(why));

    step(1, QStringLiteral("压缩"));
    bool ok = false;
    Manifest m;
    m.programVersion = QStringLiteral(QUILLORY_VERSION);
    m.schemaVersion = DatabaseFile::schemaVersion();
    m.date = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m.operatorName = operatorName;
    // Hashes the copy, not the live file, so the checksum matches what goes into the archive.
    m.checksum = sha256(copy, &ok);
    if (!ok)
        return fail(QStringLiteral("读取数据库副本失败"));
    {
        // The snapshot's own version: a file not yet migrated keeps its number.
        sqlite3* db = nullptr;
        const QByteArray n = QFile::encodeName(copy);
        sqlite3_stmt* st = nullptr;
        // If the snapshot's user_version cannot be read, the value from
        // DatabaseFile::schemaVersion stays.
        if (sqlite3_open_v2(n.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            m.schemaVersion = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    QJsonObject o;
    o.insert(QStringLiteral("program"), QStringLiteral("Quillory"));
    o.insert(QStringLiteral("programVersion"), m.programVersion);
    o.insert(QStringLiteral("schemaVersion"), m.schemaVersion);
    o.insert(QStringLiteral("date"), m.date);
    o.insert(QStringLiteral("operator"), m.operatorName);
    o.insert(QStringLiteral("sha256"), m.checksum);

    // Written under a temporary name beside the target; it takes the final name only after it
    // was read back, so a backup file that exists is a good one.
    const QString part = target + QStringLiteral(".part");
    // Clears a ".part" left from an earlier failed run before writing.
    QFile::remove(part);
    if (!writeZip(part, copy, QJsonDocument(o).toJson(), &why)) {
        QFile::remove(part);
        return fail(QStringLiteral("写入备份文件 %1 失败：%2").arg(target, why));
    }

    step(2, QStringLiteral("检查备份文件"));
    // Reads the archive back as a restore would: unpacks it, matches the checksum, and runs the
    // integrity and schema checks.
    if (!verify(part, &why)) {
        QFile::remove(part);
        return fail(QStringLiteral("备份文件检查未通过：%1").arg(why));
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return fail(QStringLiteral("无法写入文件 %1").arg(target));
    }
    step(4, QStringLiteral("完成"));
    // The manifest is handed out only on success.
    if (written)
        *written = m;
    return true;
}

bool extract(const QString& file, const QString& outPath, QString* error, Manifest* manifest) {
    // Every failure deletes outPath, so no half-written database is left, and prefixes the reason
    // with the file name.
    auto fail = [&](const QString& why) {
        QFile::remove(outPath);
        return setError(error, QStringLiteral("%1：%2").arg(file, why));
    };
    QString why;
    const Kind kind = kindOf(file, &why);
    if (kind == Kind::Unreadable)
        return fail(QStringLiteral("无法读取文件（%1）").arg(why));
    if (kind == Kind::Other)
        return fail(QStringLiteral("不是 Quillory 备份文件，也不是数据库文件"));
    // Clears any old file at outPath before writing.
    QFile::remove(outPath);
    if (kind == Kind::Zip) {
        QByteArray text;
        if (!readZip(file, outPath, &text, &why))
            return fail(why);
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        Manifest m;
        m.programVersion = o.value(QStringLiteral("programVersion")).toString();
        m.schemaVersion = o.value(QStringLiteral("schemaVersion")).toInt();
        m.date = o.value(QStringLiteral("date")).toString();
        m.operatorName = o.value(QStringLiteral("operator")).toString();
        m.checksum = o.value(QStringLiteral("sha256")).toString();
        bool ok = false;
        // A manifest without a checksum is rejected as well, so a zip cannot skip the check.
        if (m.checksum.isEmpty() || sha256(outPath, &ok) != m.checksum)
            return fail(QStringLiteral("校验和不符，备份文件已损坏"));
        if (manifest)
            *manifest = m;
    } else if (!QFile::copy(file, outPath)) {
        return fail(QStringLiteral("无法复制到 %1").arg(outPath));
    }
    if (!integrityOk(outPath, &why))
        return fail(QStringLiteral("数据库已损坏（%1）").arg(why));
    // Marks of our file and a schema this program can read.
    if (!DatabaseFile::check(outPath, &why, DatabaseFile::Depth::Quick)) {
        const QString prefix = QStringLiteral("数据库文件 %1 不能使用：").arg(outPath);
        // Strips DatabaseFile's own path prefix, because fail already adds the file name.
        if (why.startsWith(prefix))
            why = why.mid(prefix.size());
        return fail(why);
    }
    return true;
}

bool verify(const QString& file, QString* error, Manifest* manifest) {
    QTemporaryDir work;
    if (!work.isValid())
        return setError(error, QStringLiteral("无法建立临时文件夹：%1").arg(work.errorString()));
    // The unpacked copy lives only in the temporary folder, which is deleted on return.
    return extract(file, work.filePath(QString::fromLatin1(kDatabaseEntry)), error, manifest);
}

bool putInPlace(const QString& candidate, const QString& dbPath, const QString& backupDir,
                const QString& keptPrefix, QString* error, QString* keptAs) {
    // Stays empty when there is no current database, so keptAs then comes back empty.
    QString kept;
    QString why;
    if (QFileInfo::exists(dbPath)) {
        QDir().mkpath(backupDir);
        // Named "<prefix>-<stamp>.db"; if that exists, "<prefix>-<stamp>-2.db", then -3 and so on.
        kept = QDir(backupDir).filePath(QStringLiteral("%1-%2.db").arg(keptPrefix, stamp()));
        for (int n = 2; QFileInfo::exists(kept); ++n)
            kept = QDir(backupDir).filePath(
                QStringLiteral("%1-%2-%3.db").arg(keptPrefix, stamp()).arg(n));
        // Through SQLite, so a transaction left unfinished is rolled back in the copy.
        if (!snapshot(dbPath, kept, &why)) {
            QFile::remove(kept);
            return setError(error, QStringLiteral("无法保留当前数据库 %1：%2").arg(kept, why));
        }
    }
    // No journal of the old file may meet the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString j = dbPath + QLatin1String(suffix);
        if (QFileInfo::exists(j) && !QFile::remove(j))
            return setError(error, QStringLiteral("无法删除日志文件 %1").arg(j));
    }
    const QByteArray from = QFile::encodeName(candidate);
    const QByteArray to = QFile::encodeName(dbPath);
    // On a failed rename the candidate is left in place; restore's failure path deletes it.
    if (std::rename(from.constData(), to.constData()) != 0)
        return setError(error, QStringLiteral("无法替换数据库文件 %1").arg(dbPath));
    if (keptAs)
        *keptAs = kept;
    return true;
}

bool restore(const QString& file, const QString& dbPath, const QString& backupDir, QString* error,
             QString* keptAs, const Progress& progress) {
    auto step = [&](int done, const QString& what) {
        if (progress)
            progress(done, 4, what);
    };
    // Prepared beside the database, so that the final move is a rename on one file system.
    const QString candidate = dbPath + QStringLiteral(".restore");
    auto removeCandidate = [&] {
        // The journals are removed too, since migration opens the candidate through SQLite and may
        // leave them beside it.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(candidate + QLatin1String(suffix));
    };
    auto fail = [&](const QString& why) {
        removeCandidate();
        return setError(error, why);
    };
    removeCandidate();

    step(0, QStringLiteral("检查备份文件"));
    QString why;
    // Extraction and migration touch only the candidate; the current database is not changed until
    // putInPlace.
    if (!extract(file, candidate, &why))
        return fail(why);

    step(1, QStringLiteral("升级数据库"));
    if (!DatabaseFile::migrate(candidate, backupDir, &why))
        return fail(why);

    step(2, QStringLiteral("保留当前数据库"));
    QString kept;
    // Progress jumps from 2 to 4 once the candidate has replaced the database.
    if (!putInPlace(candidate, dbPath, backupDir, QStringLiteral("before-restore"), &why, &kept))
        return fail(why);
    step(4, QStringLiteral("完成"));
    if (keptAs)
        *keptAs = kept;
    return true;
}

} // namespace BackupFile
