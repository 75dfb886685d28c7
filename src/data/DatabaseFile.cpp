/*
 * Creates, checks and upgrades the SQLite database file through the raw sqlite3 API. ensure() is
 * the entry point. For an existing file it runs check(), at Full depth when a journal or WAL file
 * sits beside it and Quick otherwise, and then migrate(). For a missing file it runs create(). The
 * schema script and the numbered migration scripts are read from Qt resources, and the highest
 * migration number becomes schemaVersion(). Each function opens its own short-lived handle through
 * Handle and reports failure by filling the optional error string with the file path and the
 * reason.
 */
#include "data/DatabaseFile.h"

#include "services/Clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

namespace {

// Tables a file must have to be taken for a Quillory database.
const char* const kRequiredTables[] = {"baseinfo", "client_into", "cb", "tf", "cs", "maxvalue"};

// Also called right after a failed open, where h.db may still hold a handle whose message explains
// the failure.
QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Owns one sqlite3 connection for the length of a scope, so every early return closes it;
// sqlite3_close does nothing when given null, so an open that never produced a handle is harmless.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close(db); }
};

} // namespace

namespace DatabaseFile {

// Returns an empty string when the resource cannot be opened, which create() treats as a fatal
// error.
QString schemaScript() {
    QFile f(QStringLiteral(":/ship/data/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Only names made of digits, an underscore and anything else ending in .sql count. The leading
// number becomes the key, so QMap orders the scripts numerically: 10_x.sql comes after 2_y.sql. A
// matching file that cannot be read is skipped, and two files with the same number keep whichever
// was inserted last.
QMap<int, QString> migrationScripts() {
    QMap<int, QString> scripts;
    static const QRegularExpression name(QStringLiteral("^(\\d+)_.*\\.sql$"));
    QDirIterator it(QStringLiteral(":/ship/data/migrations"));
    while (it.hasNext()) {
        it.next();
        const auto m = name.match(it.fileName());
        if (!m.hasMatch())
            continue;
        QFile f(it.filePath());
        if (f.open(QIODevice::ReadOnly))
            scripts.insert(m.captured(1).toInt(), QString::fromUtf8(f.readAll()));
    }
    return scripts;
}

// Computed once per process by the static lambda: the highest migration number, or 1 when there
// are no migrations, because version 1 is the bare schema script.
int schemaVersion() {
    static const int version = [] {
        const QMap<int, QString> scripts = migrationScripts();
        return scripts.isEmpty() ? 1 : scripts.lastKey();
    }();
    return version;
}

namespace {

int pragmaInt(sqlite3* db, const char* pragma) {
    sqlite3_stmt* st = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

// Runs every migration above `from` on an open handle, inside the caller's transaction.
bool applyMigrations(sqlite3* db, int from, QString* why) {
    // Scripts run in ascending key order, and each is followed by a user_version set to its own
    // number. When a script fails, the caller's rollback also undoes the version changes. For
    // example, from=1 with scripts 2 and 3 runs 2 then 3 and leaves user_version at 3.
    const QMap<int, QString> scripts = migrationScripts();
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
        if (it.key() <= from)
            continue;
        const QByteArray sql =
            it.value().toUtf8() + "\nPRAGMA user_version=" + QByteArray::number(it.key()) + ";";
        char* msg = nullptr;
        // sqlite3_exec runs the statements in order and stops at the first error; it allocates
        // that error's message in msg, which must be released with sqlite3_free.
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            *why =
                QStringLiteral("升级到版本 %1 失败：%2").arg(it.key()).arg(QString::fromUtf8(msg));
            sqlite3_free(msg);
            return false;
        }
    }
    return true;
}

} // namespace

// Opens without SQLITE_OPEN_CREATE, so a missing file fails instead of being created; the busy
// timeout waits up to five seconds for another connection's lock.
bool migrate(const QString& path, const QString& backupDir, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("数据库文件 %1 不能升级：%2").arg(path, why);
        return false;
    };
    Handle h;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &h.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fail(sqliteError(h.db));
    sqlite3_busy_timeout(h.db, 5000);
    const int version = pragmaInt(h.db, "PRAGMA user_version");
    if (version < 0)
        return fail(sqliteError(h.db));
    // A file at or above this program's version is left untouched; refusing a newer file is
    // check()'s job.
    if (version >= schemaVersion())
        return true;

    // Keep the file as it was before anything changes in it.
    QDir().mkpath(backupDir);
    // The name carries the old version and a yyyyMMdd-HHmmss time from Clock, so upgrades made at
    // different times keep separate copies.
    const QString copy = QDir(backupDir).filePath(
        QStringLiteral("before-upgrade-v%1-%2.db")
            .arg(version)
            .arg(Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    {
        sqlite3* target = nullptr;
        const QByteArray copyName = QFile::encodeName(copy);
        bool ok = sqlite3_open(copyName.constData(), &target) == SQLITE_OK;
        if (ok) {
            sqlite3_backup* b = sqlite3_backup_init(target, "main", h.db, "main");
            // Copies every page in one step (-1). The copy counts as good only when the step
            // reached SQLITE_DONE and sqlite3_backup_finish then succeeded as well.
            ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
            ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
        }
        sqlite3_close(target);
        if (!ok) {
            // A partial copy is deleted so that a failed backup never leaves behind a file that
            // looks usable.
            QFile::remove(copy);
            return fail(QStringLiteral("无法保存升级前的副本 %1").arg(copy));
        }
    }

    char* msg = nullptr;
    // BEGIN IMMEDIATE takes the write lock before any migration runs, instead of at the first
    // write.
    if (sqlite3_exec(h.db, "BEGIN IMMEDIATE", nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString why = QString::fromUtf8(msg);
        sqlite3_free(msg);
        return fail(why);
    }
    QString why;
    if (!applyMigrations(h.db, version, &why)) {
        sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(why);
    }
    if (sqlite3_exec(h.db, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
        why = QString::fromUtf8(msg);
        sqlite3_free(msg);
        // A failed COMMIT can leave the transaction open; the rollback ends it so the file stays
        // at its old version.
        sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(why);
    }
    return true;
}

// A rollback journal or WAL file named after the database (path plus -journal or -wal) is taken as
// the sign of an interrupted write.
bool leftUnfinished(const QString& path) {
    return QFileInfo::exists(path + QStringLiteral("-journal")) ||
           QFileInfo::exists(path + QStringLiteral("-wal"));
}

bool check(const QString& path, QString* error, Depth depth) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("数据库文件 %1 不能使用：%2").arg(path, why);
        return false;
    };
    // The raw header is read with QFile before SQLite touches the file, so an empty, foreign or
    // short file gets a precise message instead of a generic SQLite error.
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件（%1）").arg(raw.errorString()));
    const qint64 size = raw.size();
    const QByteArray header = raw.read(100);
    raw.close();
    if (size == 0)
        return fail(QStringLiteral("文件是空的（0 字节）"));
    // SQLite 3 files begin with this 16-byte magic string including its final zero byte; the
    // explicit length keeps that zero in the comparison.
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return fail(QStringLiteral("不是数据库文件"));
    // The header is 100 bytes long; a file shorter than that is reported with its size.
    if (header.size() < 100)
        return fail(QStringLiteral("文件不完整（只有 %1 字节）").arg(size));

    // Opened for writing when the file allows it: a transaction that a killed program left
    // unfinished is then rolled back from its journal on the first read, as SQLite does.
    const bool writable =
        QFileInfo(path).isWritable() && QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    Handle h;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &h.db,
                        writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return fail(sqliteError(h.db));
    sqlite3_busy_timeout(h.db, 5000);

    // The first read: here a leftover journal is rolled back, or found impossible to roll back.
    sqlite3_stmt* first = nullptr;
    int appId = 0;
    int rc = sqlite3_prepare_v2(h.db, "PRAGMA application_id", -1, &first, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(first);
    if (rc == SQLITE_ROW)
        appId = sqlite3_column_int(first, 0);
    // Taken before sqlite3_finalize, while they still describe the failed step.
    const int code = sqlite3_extended_errcode(h.db);
    const QString firstError = sqliteError(h.db);
    sqlite3_finalize(first);
    if (rc != SQLITE_ROW) {
        // The low byte of an extended code is the primary code, so any SQLITE_READONLY variant
        // means that recovery needed a write which the read-only open could not make.
        if ((code & 0xff) == SQLITE_READONLY)
            return fail(QStringLiteral("上次未完成的写入需要恢复，但文件或文件夹是只读的（%1）")
                            .arg(firstError));
        // A file cut short (an interrupted copy) says so by its header's page count.
        const auto byte = [&](int i) { return qint64(quint8(header[i])); };
        // SQLite header fields are big-endian: the page size is at bytes 16-17, where the value 1
        // stands for 65536, and the page count is at bytes 28-31. With 4096-byte pages and 10
        // pages the file must hold 40960 bytes, so a 20000-byte file is reported as incomplete.
        qint64 pageSize = byte(16) << 8 | byte(17);
        if (pageSize == 1)
            pageSize = 65536;
        const qint64 pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
        // Skipped while a journal or WAL file exists, since the file may differ from its header
        // until that is recovered.
        if (!leftUnfinished(path) && pages > 0 && pageSize * pages > size)
            return fail(QStringLiteral("文件不完整（应有 %1 字节，只有 %2 字节）")
                            .arg(pageSize * pages)
                            .arg(size));
        return fail(QStringLiteral("文件已损坏（%1）").arg(firstError));
    }
    // Zero is accepted too, so a file that never had an application id passes here and is judged
    // by its tables.
    if (appId != 0 && appId != kApplicationId)
        return fail(QStringLiteral("不是 Quillory 数据库（文件的应用标识为 0x%1）")
                        .arg(quint32(appId), 8, 16, QLatin1Char('0')));
    // The header's page count says how long the file must be (read after the journal did its
    // work, since an interrupted write may have left the file longer or shorter).
    const qint64 pages = pragmaInt(h.db, "PRAGMA page_count");
    const qint64 pageSize = pragmaInt(h.db, "PRAGMA page_size");
    const qint64 actual = QFileInfo(path).size();
    if (pages > 0 && pageSize > 0 && pages * pageSize > actual)
        return fail(QStringLiteral("文件不完整（应有 %1 字节，只有 %2 字节）")
                        .arg(pages * pageSize)
                        .arg(actual));
    const int version = pragmaInt(h.db, "PRAGMA user_version");
    if (version > schemaVersion())
        return fail(QStringLiteral("数据库版本为 %1，比本程序支持的版本 %2 新，请用新版程序打开")
                        .arg(version)
                        .arg(schemaVersion()));

    sqlite3_stmt* st = nullptr;
    QStringList missing;
    // Every required table is looked up and all missing ones are reported together, for example
    // "cb, tf" when both are absent.
    for (const char* table : kRequiredTables) {
        const QByteArray sql =
            QByteArray("SELECT 1 FROM sqlite_master WHERE type='table' AND name='") + table + "'";
        sqlite3_prepare_v2(h.db, sql.constData(), -1, &st, nullptr);
        if (sqlite3_step(st) != SQLITE_ROW)
            missing << QString::fromLatin1(table);
        sqlite3_finalize(st);
    }
    if (!missing.isEmpty())
        return fail(QStringLiteral("不是 Quillory 数据库（缺少表 %1）")
                        .arg(missing.join(QStringLiteral(", "))));
    // Reading the first row of each table touches its root page: cheap, and it finds a file
    // whose pages were overwritten without scanning all of it.
    for (const char* table : kRequiredTables) {
        const QByteArray sql = QByteArray("SELECT * FROM ") + table + " LIMIT 1";
        int rc = sqlite3_prepare_v2(h.db, sql.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        sqlite3_finalize(st);
        // SQLITE_DONE is accepted because an empty table still has a readable root page.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return fail(QStringLiteral("文件已损坏（%1）").arg(sqliteError(h.db)));
    }

    if (depth == Depth::Full) {
        // quick_check(1) stops after the first problem and returns "ok" when there is none; any
        // other text, or the error of a failed step, becomes the reason.
        if (sqlite3_prepare_v2(h.db, "PRAGMA quick_check(1)", -1, &st, nullptr) != SQLITE_OK)
            return fail(QStringLiteral("文件已损坏（%1）").arg(sqliteError(h.db)));
        QString verdict;
        if (sqlite3_step(st) == SQLITE_ROW)
            verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            verdict = sqliteError(h.db);
        sqlite3_finalize(st);
        if (verdict != QLatin1String("ok"))
            return fail(QStringLiteral("文件已损坏（%1）").arg(verdict));
    }
    return true;
}

bool create(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法创建数据库文件 %1：%2").arg(path, why);
        return false;
    };
    const QString script = schemaScript();
    if (script.isEmpty())
        return fail(QStringLiteral("程序中缺少建库脚本"));

    // Build the new file beside the final one and move it into place only when complete,
    // so that an interrupted first start never leaves a half-made fw.db.
    const QString temp = path + QStringLiteral(".new");
    // A leftover .new file from an earlier interrupted attempt is removed so that creation starts
    // from nothing.
    QFile::remove(temp);
    {
        Handle h;
        const QByteArray name = QFile::encodeName(temp);
        if (sqlite3_open_v2(name.constData(), &h.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return fail(sqliteError(h.db));
        // application_id is set before BEGIN. The schema and user_version 1 then run in a
        // transaction that stays open through applyMigrations, so a single COMMIT brings the file
        // to schemaVersion().
        const QByteArray sql = "PRAGMA application_id=" + QByteArray::number(kApplicationId) +
                               ";BEGIN;" + script.toUtf8() + "\nPRAGMA user_version=1;";
        char* msg = nullptr;
        QString why;
        bool ok = sqlite3_exec(h.db, sql.constData(), nullptr, nullptr, &msg) == SQLITE_OK;
        if (!ok) {
            why = QString::fromUtf8(msg);
            sqlite3_free(msg);
        }
        // Migrations start above 1 because the schema script is version 1.
        ok = ok && applyMigrations(h.db, 1, &why);
        if (ok && sqlite3_exec(h.db, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
            why = QString::fromUtf8(msg);
            sqlite3_free(msg);
            ok = false;
        }
        if (!ok) {
            // The handle is closed and nulled before the temp file is removed, so the file is not
            // deleted while open and the Handle destructor does not close it a second time.
            sqlite3_close(h.db);
            h.db = nullptr;
            QFile::remove(temp);
            return fail(why);
        }
    }
    // QFile::rename does not replace an existing target, so a file that appeared at path in the
    // meantime makes this fail, and the temp file is removed.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(QStringLiteral("无法写入文件"));
    }
    return true;
}

Status ensure(const QString& path, QString* error) {
    if (QFileInfo::exists(path)) {
        // The whole file is read only after a write was cut off; otherwise the cheap checks.
        if (!check(path, error, leftUnfinished(path) ? Depth::Full : Depth::Quick))
            return Status::Failed;
        // Pre-upgrade copies go into a BackUp folder next to the database file.
        const QString backupDir = QFileInfo(path).dir().filePath(QStringLiteral("BackUp"));
        return migrate(path, backupDir, error) ? Status::Opened : Status::Failed;
    }
    return create(path, error) ? Status::Created : Status::Failed;
}

} // namespace DatabaseFile
