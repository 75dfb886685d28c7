#include "data/DatabaseFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {

// Tables a file must have to be taken for a Quillory database.
const char* const kRequiredTables[] = {"baseinfo", "client_into", "cb", "tf", "cs", "maxvalue"};

QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close(db); }
};

} // namespace

namespace DatabaseFile {

QString schemaScript() {
    QFile f(QStringLiteral(":/ship/data/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool check(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("数据库文件 %1 不能使用：%2").arg(path, why);
        return false;
    };
    QFile raw(path);
    if (!raw.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件（%1）").arg(raw.errorString()));
    const QByteArray header = raw.read(16);
    raw.close();
    if (header != QByteArray("SQLite format 3\0", 16))
        return fail(QStringLiteral("不是数据库文件"));

    Handle h;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &h.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(sqliteError(h.db));

    sqlite3_stmt* st = nullptr;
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

    QStringList missing;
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
    QFile::remove(temp);
    {
        Handle h;
        const QByteArray name = QFile::encodeName(temp);
        if (sqlite3_open_v2(name.constData(), &h.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return fail(sqliteError(h.db));
        const QByteArray sql = "PRAGMA application_id=" + QByteArray::number(kApplicationId) +
                               ";PRAGMA user_version=" + QByteArray::number(kSchemaVersion) +
                               ";BEGIN;" + script.toUtf8() + "\nCOMMIT;";
        char* msg = nullptr;
        if (sqlite3_exec(h.db, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const QString why = QString::fromUtf8(msg);
            sqlite3_free(msg);
            sqlite3_close(h.db);
            h.db = nullptr;
            QFile::remove(temp);
            return fail(why);
        }
    }
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(QStringLiteral("无法写入文件"));
    }
    return true;
}

Status ensure(const QString& path, QString* error) {
    if (QFileInfo::exists(path))
        return check(path, error) ? Status::Opened : Status::Failed;
    return create(path, error) ? Status::Created : Status::Failed;
}

} // namespace DatabaseFile
