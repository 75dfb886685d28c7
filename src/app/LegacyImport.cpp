/*
 * Converts an old database file, read through a Legacy::Reader, into a new SQLite database and
 * then swaps it in for the current one. run opens the old file and has build write our tables into
 * a fresh file beside the database. An optional confirm callback then sees the Report, and install
 * puts the file in place, copies the old settings files and runs the start-up repairs and the data
 * tidy. Inside build, copyTable and bindValue turn each old value into the declared type of our
 * column and note every value they could not take. A failure before install deletes the new file
 * and leaves the current database as it was.
 */
#include "app/LegacyImport.h"

#include "app/DataTidy.h"
#include "data/Audit.h"
#include "data/BackupFile.h"
#include "data/Connection.h"
#include "data/Passwords.h"
#include "data/TDM.h"
#include "data/Transaction.h"
#include "services/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtConcurrent>

#include <sqlite3.h>

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace LegacyImport {

namespace {

// Our tables that hold ids handed out by the counter table.
const char* const kCountedTables[] = {"baseinfo", "client_into", "cb", "tf"};
// Problems listed one by one in the report; beyond that only their number.
constexpr int kProblemsListed = 200;

// The column types our schema declares, as targetOf sorts them; each decides how bindValue
// converts an old value.
enum class Target { Integer, Real, Text, Boolean, Date, Blob };

struct OurColumn {
    QString name;
    Target type = Target::Text;
};

// Compares the whole declared type, ignoring case; any type not listed here, including an empty
// one, is treated as Text.
Target targetOf(const QString& declared) {
    const QString t = declared.toUpper();
    if (t == QLatin1String("INTEGER"))
        return Target::Integer;
    if (t == QLatin1String("REAL"))
        return Target::Real;
    if (t == QLatin1String("BOOLEAN"))
        return Target::Boolean;
    if (t == QLatin1String("DATETEXT"))
        return Target::Date;
    if (t == QLatin1String("BLOB"))
        return Target::Blob;
    return Target::Text;
}

// On failure, and only when `why` is given, it gets SQLite's message followed by the failing
// statement in full-width parentheses. The message is freed on both paths.
bool exec(sqlite3* db, const QString& sql, QString* why) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    if (why)
        *why =
            QString::fromUtf8(msg ? msg : "") + QStringLiteral("（") + sql + QStringLiteral("）");
    sqlite3_free(msg);
    return false;
}

// Reads the first column of the first row as a 64-bit integer. It returns 0 with isNull set when
// the statement does not prepare, yields no row or yields NULL, so the max(id) of an empty table
// can be told apart from an id of 0.
qint64 scalar(sqlite3* db, const QString& sql, bool* isNull = nullptr) {
    sqlite3_stmt* st = nullptr;
    qint64 v = 0;
    bool null = true;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        v = sqlite3_column_int64(st, 0);
        null = false;
    }
    sqlite3_finalize(st);
    if (isNull)
        *isNull = null;
    return v;
}

QList<OurColumn> ourColumns(sqlite3* db, const QString& table) {
    QList<OurColumn> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "PRAGMA table_info(" + table.toUtf8() + ")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out.append(
                {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                 targetOf(QString::fromUtf8(
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 2))))});
    sqlite3_finalize(st);
    return out;
}

// Our tables in the order of the schema: the business tables first, so that the import of
// the main data shows its progress early.
QStringList ourTables(sqlite3* db) {
    QStringList names;
    sqlite3_stmt* st = nullptr;
    // Rowid order of sqlite_master follows the order in which the schema created the tables. The
    // audit_log table is left out, so it is neither cleared nor filled from the file.
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                           "'sqlite_%' AND name<>'audit_log' ORDER BY rowid",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// Amounts kept as text show without the zeros a currency column pads them with.
QString plainDecimal(QString s) {
    // Only a text with a decimal point is trimmed: "12.500" becomes "12.5" and "3.000" becomes
    // "3", while "100" is left alone because its zeros count.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

QString numberText(double d) {
    // The shortest text that reads back as the same double, so 0.1 shows as "0.1" and not with its
    // binary tail.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A date serial number as Jet keeps it: days since 1899-12-30, the time as the fraction.
QString serialDateText(double serial) {
    // trunc rounds toward zero and the fraction is taken as absolute. So -1.25 gives days -1 and
    // 06:00:00 on the day before the base, and 1.5 gives 12:00:00 on the day after it.
    const double days = std::trunc(serial);
    const double fraction = std::fabs(serial - days);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    // The time is rounded to the second. A fraction of 0.9999999 rounds to 86400 seconds, and
    // addSecs carries that into midnight of the next day.
    const int seconds = int(std::llround(fraction * 86400.0));
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0))
        .addSecs(seconds)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A date typed as text in the old file, in one of the forms offices used.
QString parsedDateText(const QString& text) {
    // Accepts -, /, . or 年/月/日 between year, month and day, then an optional time after a space or
    // T, with seconds optional.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?(?:[ "
                       "T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // QDate rejects impossible values such as month 13 or day 31 of a 30-day month; the empty
    // result makes bindValue store NULL and report it.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return {};
    if (m.captured(4).isEmpty())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!t.isValid())
        return {};
    // dateText drops a midnight time, so a text ending in "0:00" comes out as the date alone.
    return dateText(QDateTime(d, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

std::optional<bool> parsedBoolean(const QString& text) {
    const QString t = text.trimmed().toLower();
    // Compared after trimming and lowering case. An empty text counts as false, so a blank cell
    // imports as 0 with no problem reported; any other word gives nullopt.
    static const QStringList yes = {"true", "yes", "y", "on", "-1", "1", "是", "真"};
    static const QStringList no = {"false", "no", "n", "off", "0", "", "否", "假"};
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

// Keeps report lines short: at most 40 characters plus an ellipsis, set in curly quotes.
QString shown(const Legacy::Value& v) {
    QString s = v.text;
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("…");
    return QStringLiteral("“%1”").arg(s);
}

// Binds `v` as column type `t` wants it. Returns the reason when the value could not be taken
// as it stood (it is then bound as null, or as far as it was read).
QString bindValue(sqlite3_stmt* st, int i, Target t, const Legacy::Value& v) {
    using K = Legacy::Value::Kind;
    auto text = [&](const QString& s) {
        // The database keeps UTF-8: Qt's conversion is much quicker than SQLite's.
        const QByteArray u = s.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `u` is destroyed when the lambda
        // returns.
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    // NULL stays NULL in every target type, with no problem reported.
    if (v.kind == K::Null) {
        sqlite3_bind_null(st, i);
        return {};
    }
    switch (t) {
    case Target::Boolean:
        switch (v.kind) {
        case K::Boolean:
            sqlite3_bind_int(st, i, v.boolean ? 1 : 0);
            return {};
        case K::Integer:
            // Any nonzero number counts as true, so -1, 1 and 2 all become 1.
            sqlite3_bind_int(st, i, v.integer != 0 ? 1 : 0);
            return {};
        case K::Real:
            sqlite3_bind_int(st, i, v.real != 0 ? 1 : 0);
            return {};
        case K::Text:
        case K::Exact:
            if (const auto b = parsedBoolean(v.text)) {
                sqlite3_bind_int(st, i, *b ? 1 : 0);
                return {};
            }
            break;
        default:
            break;
        }
        // Reached by the inner breaks: the value is bound as NULL so that no earlier row's binding
        // stays on this parameter.
        sqlite3_bind_null(st, i);
        return QStringLiteral("值 %1 不是是/否值，未导入").arg(shown(v));
    // Integer and Real share one path; they differ only in the order in which they try to parse
    // text.
    case Target::Integer:
    case Target::Real:
        switch (v.kind) {
        case K::Boolean:
            sqlite3_bind_int(st, i, v.boolean ? 1 : 0);
            return {};
        case K::Integer:
            sqlite3_bind_int64(st, i, v.integer);
            return {};
        case K::Real:
            // An integer column keeps a fraction as it came (nothing is rounded away).
            sqlite3_bind_double(st, i, v.real);
            return {};
        case K::Exact:
        case K::Text: {
            const QString s = v.text.trimmed();
            // A blank text becomes NULL silently, the same as an empty cell.
            if (s.isEmpty()) {
                sqlite3_bind_null(st, i);
                return {};
            }
            bool ok = false;
            // An integer column tries a whole number first: "42" binds as integer, while "42.5"
            // fails here and is stored as the real 42.5 below.
            if (t == Target::Integer) {
                const qint64 n = s.toLongLong(&ok);
                if (ok) {
                    sqlite3_bind_int64(st, i, n);
                    return {};
                }
            }
            const double d = s.toDouble(&ok);
            // Rejects texts that parse to infinity or NaN, which would not be usable amounts.
            if (ok && std::isfinite(d)) {
                sqlite3_bind_double(st, i, d);
                return {};
            }
            break;
        }
        default:
            break;
        }
        sqlite3_bind_null(st, i);
        return QStringLiteral("值 %1 不是数值，未导入").arg(shown(v));
    case Target::Date:
        switch (v.kind) {
        // A DateTime value passes through dateText, and numbers are read as serial dates. An Exact
        // value is not accepted as a date.
        case K::DateTime:
            text(dateText(v.text));
            return {};
        case K::Real:
        case K::Integer:
            text(serialDateText(v.kind == K::Real ? v.real : double(v.integer)));
            return {};
        case K::Text: {
            // A blank text is NULL without a problem; only a non-blank text that fits no accepted
            // form is reported.
            if (v.text.trimmed().isEmpty()) {
                sqlite3_bind_null(st, i);
                return {};
            }
            const QString d = parsedDateText(v.text);
            if (!d.isEmpty()) {
                text(d);
                return {};
            }
            break;
        }
        default:
            break;
        }
        sqlite3_bind_null(st, i);
        return QStringLiteral("值 %1 不是日期，未导入").arg(shown(v));
    case Target::Blob:
        // Only a Binary value fills a blob column; anything else, text included, is refused.
        if (v.kind == K::Binary) {
            sqlite3_bind_blob(st, i, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            return {};
        }
        sqlite3_bind_null(st, i);
        return QStringLiteral("值不是图片或二进制数据，未导入");
    case Target::Text:
        switch (v.kind) {
        case K::Text:
            text(v.text);
            // The part that was read is stored. The size is shown as kLongValueBytes >> 20, that
            // is, divided by 1048576 and rounded down to whole megabytes.
            if (v.truncated)
                return QStringLiteral("内容超过 %1 MB，只导入了开头部分")
                    .arg(Legacy::kLongValueBytes >> 20);
            return {};
        case K::Exact:
            // Exact numbers stored as text lose their padding zeros.
            text(plainDecimal(v.text));
            return {};
        case K::Integer:
            text(QString::number(v.integer));
            return {};
        case K::Real:
            text(numberText(v.real));
            return {};
        case K::Boolean:
            text(v.boolean ? QStringLiteral("1") : QStringLiteral("0"));
            return {};
        case K::DateTime:
            text(dateText(v.text));
            return {};
        // Binary data has no text form here, so it falls to the NULL and the problem below.
        case K::Binary:
            break;
        default:
            break;
        }
        sqlite3_bind_null(st, i);
        return QStringLiteral("二进制数据不能存入文字列，未导入");
    }
    return {};
}

void addProblem(Report* report, const QString& table, const QString& row, const QString& column,
                const QString& reason) {
    // The problem list has no limit; Report::text lists only the first kProblemsListed.
    report->problems.append({table, row, column, reason});
}

// Copies one table's rows. Rows without id come last, so that the ids they are given cannot
// take an id a later row of the file brings.
bool copyTable(sqlite3* db, Legacy::Reader& reader, const QString& source, const QString& table,
               TableResult* result, Report* report, const Progress& progress, QString* why) {
    // Our columns are matched to the file's by name, ignoring case.
    const QList<Legacy::Column> theirs = reader.columns(source);
    const QList<OurColumn> ours = ourColumns(db, table);
    QHash<QString, int> ourIndex;
    for (int i = 0; i < ours.size(); ++i)
        ourIndex.insert(ours[i].name.toLower(), i);

    QStringList names;
    QList<int> fileIndex; // the file's column of each bound parameter
    QList<Target> types;
    int idColumn = -1;
    QSet<QString> matched;
    // Builds the three parallel lists: parameter p binds file column fileIndex[p] as type types[p]
    // into our column names[p]. A file column with no match, or a second one with the same
    // lowercased name, is listed as unknown together with its Jet type.
    for (int i = 0; i < theirs.size(); ++i) {
        const auto it = ourIndex.constFind(theirs[i].name.toLower());
        if (it == ourIndex.cend() || matched.contains(theirs[i].name.toLower())) {
            result->unknownColumns << QStringLiteral("%1 (%2)").arg(
                theirs[i].name, Legacy::jetTypeName(theirs[i].type));
            continue;
        }
        matched.insert(theirs[i].name.toLower());
        const OurColumn& c = ours[*it];
        // idColumn indexes the file's row, not the parameter list, because it is tested on the raw
        // values before binding.
        if (c.name == QLatin1String("id"))
            idColumn = i;
        names << c.name;
        fileIndex << i;
        types << c.type;
    }
    // Our columns that the file lacks are left out of the INSERT, so they take the column default.
    for (const OurColumn& c : ours)
        if (!matched.contains(c.name.toLower()))
            result->missingColumns << c.name;
    // The row count the file claims; it appears in the report only, and the checks rely on the
    // rows actually read.
    result->stated = reader.rowCount(source);
    // All rows are counted as read and as skipped, so the later imported + skipped == read check
    // still holds. A read error is not reported from this path.
    if (names.isEmpty()) {
        // Nothing of ours in it: the rows are counted, nothing is written.
        QString error;
        reader.readRows(
            source,
            [&](const QList<Legacy::Value>&) {
                ++result->read;
                return true;
            },
            &error);
        result->skipped = result->read;
        if (result->read > 0)
            addProblem(report, table, QString(), QString(),
                       QStringLiteral("没有本程序使用的列，%1 行未导入").arg(result->read));
        return true;
    }

    // One placeholder per matched column; table and column names come from our own schema, not
    // from the file.
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    bool failed = false;
    QList<QList<Legacy::Value>> withoutId;
    // Binds every parameter for each row, so nothing carries over from the previous row. A value
    // that could not be taken is reported but does not stop the row. The reset lets the same
    // statement run again.
    auto insert = [&](const QList<Legacy::Value>& values, const QString& rowName) {
        for (int p = 0; p < fileIndex.size(); ++p) {
            const QString reason = bindValue(st, p + 1, types[p], values.value(fileIndex[p]));
            if (!reason.isEmpty())
                addProblem(report, table, rowName, names[p], reason);
        }
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) {
            ++result->imported;
        } else if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            ++result->skipped;
            addProblem(report, table, rowName, QString(),
                       QStringLiteral("与前面的行 id 重复，整行未导入"));
        } else {
            *why = QString::fromUtf8(sqlite3_errmsg(db));
            failed = true;
        }
    };
    QString readError;
    const bool readOk = reader.readRows(
        source,
        [&](const QList<Legacy::Value>& values) {
            ++result->read;
            // Rows with an empty id are held in memory until every row carrying an id has been
            // inserted.
            if (idColumn >= 0 && values.value(idColumn).isNull()) {
                withoutId << values;
            } else {
                // The report names a row by its id, or, when the table has no id column, by its
                // 1-based position among the rows read.
                const QString rowName =
                    idColumn >= 0 ? QStringLiteral("id=%1").arg(
                                        values[idColumn].kind == Legacy::Value::Kind::Integer
                                            ? QString::number(values[idColumn].integer)
                                            : values[idColumn].text)
                                  : QStringLiteral("第 %1 行").arg(result->read);
                insert(values, rowName);
            }
            // Progress is reported every 2000 rows, plus once more at the end.
            if (progress && result->read % 2000 == 0)
                progress(table, result->read, result->stated);
            // Reports back false once an insert has failed.
            return !failed;
        },
        &readError);
    // The held rows go in last with a NULL id. last_insert_rowid then gives the id the row
    // received, so the report can name it.
    for (const QList<Legacy::Value>& values : std::as_const(withoutId)) {
        if (failed)
            break;
        const qint64 before = result->imported;
        insert(values, QStringLiteral("id 为空的行"));
        if (result->imported > before)
            addProblem(report, table, QStringLiteral("id=%1").arg(sqlite3_last_insert_rowid(db)),
                       QStringLiteral("id"), QStringLiteral("原文件中 id 为空，已给新 id"));
    }
    sqlite3_finalize(st);
    // A read error after a clean copy becomes the failure; an insert failure keeps its own
    // message.
    if (!readOk && !failed) {
        *why = readError;
        failed = true;
    }
    if (progress && !failed)
        progress(table, result->read, result->stated);
    return !failed;
}

// The counter of each table past every id it now holds, so NextId never hands out an
// imported id again.
bool raiseCounters(sqlite3* db, qint64* added, QString* why) {
    // maxvalue holds (tablename, id) rows, and the counter is the largest id among them, or 0 when
    // there are none. For a table whose max id is 120 and whose counter is 100, a row ('baseinfo',
    // 120) is added and `added` grows by 1. An empty table is skipped.
    for (const char* t : kCountedTables) {
        const QString table = QString::fromLatin1(t);
        bool none = false;
        const qint64 maxId = scalar(db, QStringLiteral("SELECT max(id) FROM %1").arg(table), &none);
        if (none)
            continue;
        const qint64 counter = scalar(
            db, QStringLiteral("SELECT max(id) FROM maxvalue WHERE tablename='%1'").arg(table));
        if (counter < maxId &&
            !exec(db,
                  QStringLiteral("INSERT INTO maxvalue (tablename, id) VALUES ('%1', %2)")
                      .arg(table)
                      .arg(maxId),
                  why))
            return false;
        if (counter < maxId)
            ++*added;
    }
    return true;
}

// Operators' passwords come in clear text; we keep only their hashes. Each is a slow hash:
// they are made on the other cores while the bills are copied.
struct PendingHashes {
    // Matched by position: hashes result i belongs to ids[i], since QtConcurrent::mapped keeps the
    // input order.
    QList<qint64> ids;
    QFuture<QString> hashes;
};

// Must run after baseinfo is copied and before storeHashes. Only rows with flag 9 and a non-empty
// expand1 are read, and values Passwords::isHash already accepts are left as they are.
bool startHashing(sqlite3* db, PendingHashes* pending, QString* why) {
    QStringList clear;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, expand1 FROM baseinfo WHERE flag=9 AND expand1 IS NOT NULL "
                           "AND expand1<>''",
                           -1, &st, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString p =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (!Passwords::isHash(p)) {
            pending->ids << sqlite3_column_int64(st, 0);
            clear << p;
        }
    }
    sqlite3_finalize(st);
    // Hashing runs on the global thread pool while build copies the remaining tables.
    pending->hashes =
        QtConcurrent::mapped(std::move(clear), [](const QString& p) { return Passwords::hash(p); });
    return true;
}

bool storeHashes(sqlite3* db, PendingHashes& pending, QString* why) {
    // Blocks until every hash is made. A count mismatch with the ids fails the import rather than
    // pairing hashes with the wrong rows.
    pending.hashes.waitForFinished();
    const QList<QString> hashes = pending.hashes.results();
    sqlite3_stmt* st = nullptr;
    if (hashes.size() != pending.ids.size() ||
        sqlite3_prepare_v2(db, "UPDATE baseinfo SET expand1=? WHERE id=?", -1, &st, nullptr) !=
            SQLITE_OK) {
        *why = QStringLiteral("操作员密码无法加密保存");
        return false;
    }
    for (int i = 0; i < hashes.size(); ++i) {
        const QByteArray h = hashes[i].toLatin1();
        sqlite3_bind_text(st, 1, h.constData(), int(h.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, pending.ids[i]);
        if (sqlite3_step(st) != SQLITE_DONE) {
            *why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            return false;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return true;
}

// With synchronous=OFF nothing was flushed, so the file is opened read-only once the connection is
// closed, and fsync pushes its data to disk. It returns false if either step fails.
bool syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Deletes the database and SQLite's side files; a file that is not there is simply skipped.
void removeDatabase(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The file of `name` in `dir`, whatever the case of its letters.
QString findFile(const QDir& dir, const QString& name) {
    // The first name that matches, ignoring case, in directory listing order.
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return {};
}

} // namespace

// build refuses a file that lacks any one of these tables.
QStringList coreTables() {
    return {QStringLiteral("baseinfo"), QStringLiteral("client_into"), QStringLiteral("cb"),
            QStringLiteral("tf")};
}

QString dateText(const QString& jetDateTime) {
    // Only a 19-character value that ends in midnight is shortened to its first 10 characters, the
    // date; any other value is returned unchanged.
    if (jetDateTime.size() == 19 && jetDateTime.endsWith(QLatin1String(" 00:00:00")))
        return jetDateTime.left(10);
    return jetDateTime;
}

qint64 Report::importedRows() const {
    qint64 n = 0;
    for (const TableResult& t : tables)
        n += t.imported;
    return n;
}

QString Report::text() const {
    QStringList out;
    out << QStringLiteral("导入文件：%1（%2）").arg(source, format);
    // Each row pads the table name to 16 and each count to 12. In the header, 表 plus 14 spaces
    // fills 16 display columns, and each four-character heading fills 8 chars but 12 columns.
    out << QStringLiteral("%1%2%3")
               // a Chinese character is two columns wide in a fixed-width font
               .arg(QStringLiteral("表"), -15)
               .arg(QStringLiteral("文件行数"), 8)
               .arg(QStringLiteral("导入行数"), 8);
    for (const TableResult& t : tables)
        out << QStringLiteral("%1%2%3").arg(t.table, -16).arg(t.read, 12).arg(t.imported, 12);
    out << QStringLiteral("共导入 %1 行。").arg(importedRows());
    // Reported only; a mismatch between the stated and read counts does not fail the import.
    for (const TableResult& t : tables)
        if (t.stated != t.read)
            out << QStringLiteral("表 %1：文件的表定义记有 %2 行，实际读到 %3 行。")
                       .arg(t.table)
                       .arg(t.stated)
                       .arg(t.read);
    if (!otherTables.isEmpty())
        out << QStringLiteral("文件中本程序不用的表（未导入）：%1")
                   .arg(otherTables.join(QStringLiteral("、")));
    if (!absentTables.isEmpty())
        out << QStringLiteral("文件中没有的表（保留本程序的初始记录）：%1")
                   .arg(absentTables.join(QStringLiteral("、")));
    QStringList unknown, missing;
    for (const TableResult& t : tables) {
        if (!t.unknownColumns.isEmpty())
            unknown << QStringLiteral("  %1：%2")
                           .arg(t.table, t.unknownColumns.join(QStringLiteral("、")));
        if (!t.missingColumns.isEmpty())
            missing << QStringLiteral("  %1：%2")
                           .arg(t.table, t.missingColumns.join(QStringLiteral("、")));
    }
    if (!unknown.isEmpty())
        out << QStringLiteral("文件中多出的列（未导入）：") << unknown;
    if (!missing.isEmpty())
        out << QStringLiteral("文件中缺少的列（取默认值）：") << missing;
    if (problems.isEmpty()) {
        out << QStringLiteral("没有跳过的行或值。");
    } else {
        out << QStringLiteral("跳过或改动的行和值（%1 处）：").arg(problems.size());
        // With 250 problems, the first 200 are listed and one line reports 50 more.
        for (int i = 0; i < problems.size() && i < kProblemsListed; ++i) {
            const Problem& p = problems[i];
            out << (p.column.isEmpty()
                        ? QStringLiteral("  %1 %2：%3").arg(p.table, p.row, p.reason)
                        : QStringLiteral("  %1 %2 %3：%4").arg(p.table, p.row, p.column, p.reason));
        }
        if (problems.size() > kProblemsListed)
            out << QStringLiteral("  …… 另有 %1 处").arg(problems.size() - kProblemsListed);
    }
    if (!iniFiles.isEmpty())
        out << QStringLiteral("一并导入的设置文件：%1").arg(iniFiles.join(QStringLiteral("、")));
    if (!keptAs.isEmpty())
        out << QStringLiteral("原数据库已保留为：%1").arg(keptAs);
    return out.join(QLatin1Char('\n'));
}

// Writes a complete new database at `target` from the reader, filling the report. On any failure
// it deletes `target` and returns false with the reason.
bool build(Legacy::Reader& reader, const QString& target, Report* report, QString* error,
           const Progress& progress) {
    Report local;
    Report* r = report ? report : &local;
    r->format = reader.format();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A leftover target is never overwritten; run deletes it before calling build.
    if (QFileInfo::exists(target))
        return fail(QStringLiteral("文件 %1 已经存在").arg(target));

    // Our tables by the file's spelling of them.
    QHash<QString, QString> fileTable;
    // Maps a lowercased name to the file's own spelling, which the reader needs as the source
    // name.
    for (const QString& t : reader.tables())
        fileTable.insert(t.toLower(), t);
    QStringList missing;
    for (const QString& t : coreTables())
        if (!fileTable.contains(t))
            missing << t;
    if (!missing.isEmpty())
        return fail(QStringLiteral("文件中没有表 %1，不是本系统的旧数据库，不能导入")
                        .arg(missing.join(QStringLiteral("、"))));

    QString why;
    bool ok = false;
    {
        // The connection lives only in this block, so it is closed before the file is deleted or
        // synced.
        Connection conn;
        if (!conn.open(target, &why)) {
            removeDatabase(target);
            return fail(why);
        }
        sqlite3* db = conn.handle();
        const QStringList ours = ourTables(db);
        QSet<QString> oursLower;
        for (const QString& t : ours)
            oursLower.insert(t.toLower());
        for (const QString& t : reader.tables())
            if (!oursLower.contains(t.toLower()))
                r->otherTables << t;

        // A new file that is deleted when anything fails: it needs no journal on disk and no
        // waiting for the disk on each write (it is synced once, at the end).
        exec(db, QStringLiteral("PRAGMA journal_mode=MEMORY"), nullptr);
        exec(db, QStringLiteral("PRAGMA synchronous=OFF"), nullptr);
        exec(db, QStringLiteral("PRAGMA cache_size=-65536"), nullptr);

        // The whole copy, counters, hashes and audit entry are committed together, or not at all.
        Transaction tx(conn);
        // Indexes are built once from all rows, far quicker than kept up row by row.
        PendingHashes hashes;
        QStringList indexes, indexNames;
        {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db,
                                   "SELECT name, sql FROM sqlite_master WHERE type='index' AND "
                                   "sql IS NOT NULL",
                                   -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) {
                    indexNames << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                    indexes << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                }
            sqlite3_finalize(st);
        }
        ok = true;
        // Once one step fails, ok stays false and every later step is skipped.
        for (const QString& name : std::as_const(indexNames))
            ok = ok && exec(db, QStringLiteral("DROP INDEX ") + name, &why);
        for (const QString& table : ours) {
            if (!ok)
                break;
            // A table missing from the file keeps our starting records, because it is never
            // cleared.
            const QString source = fileTable.value(table.toLower());
            if (source.isEmpty()) {
                r->absentTables << table;
                continue;
            }
            // The file brings its own records: our starting ones give way.
            TableResult result;
            result.table = table;
            result.sourceName = source;
            ok = exec(db, QStringLiteral("DELETE FROM %1").arg(table), &why) &&
                 copyTable(db, reader, source, table, &result, r, progress, &why);
            // Hashing starts as soon as the operators are in, so it overlaps the copying of the
            // bill tables.
            if (ok && table == QLatin1String("baseinfo"))
                ok = startHashing(db, &hashes, &why);
            // The result is kept even after a failure, so the report shows how far the copy got.
            r->tables << result;
            if (!ok)
                break;
        }
        // Rebuilt from all rows at once. A unique index over duplicate values fails here and stops
        // the import.
        for (const QString& sql : std::as_const(indexes))
            ok = ok && exec(db, sql, &why);
        qint64 counters = 0;
        // storeHashes comes last because it waits for the hashing threads.
        ok = ok && raiseCounters(db, &counters, &why) && storeHashes(db, hashes, &why);
        // The counter rows added to maxvalue are credited to that table, so its row count check
        // adds them to the imported rows.
        for (TableResult& t : r->tables)
            if (t.table == QLatin1String("maxvalue"))
                t.added = counters;
        // Recorded in the same transaction, so the audit entry exists only if the import commits.
        if (ok)
            ok = Audit::record(conn, {QStringLiteral("导入旧数据"),
                                      QString(),
                                      r->source,
                                      {{QStringLiteral("file"), QVariant(), r->source},
                                       {QStringLiteral("rows"), QVariant(), r->importedRows()}}});
        ok = ok && tx.commit();
        if (ok) {
            // The checks read the file as it now is on disk.
            sqlite3_stmt* st = nullptr;
            QString verdict;
            // integrity_check(1) stops at the first problem; any answer other than "ok" fails the
            // build.
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                verdict =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            if (verdict != QLatin1String("ok")) {
                ok = false;
                why = QStringLiteral("新数据库检查未通过（%1）").arg(verdict);
            }
            // Every row read is in the new file, or listed in the report as skipped.
            for (const TableResult& t : std::as_const(r->tables)) {
                const qint64 count =
                    scalar(db, QStringLiteral("SELECT count(*) FROM %1").arg(t.table));
                // Each table must hold exactly its imported rows plus any added counter rows, and
                // every row read must be either imported or skipped. For example, 1000 rows read
                // with 3 skipped requires 997 rows in the table.
                if (ok && (count != t.imported + t.added || t.imported + t.skipped != t.read)) {
                    ok = false;
                    why = QStringLiteral("表 %1 的行数不符：文件 %2 行，新数据库 %3 行")
                              .arg(t.table)
                              .arg(t.read)
                              .arg(count);
                }
            }
        }
        // A step that failed without a message still leaves a reason for the caller.
        if (!ok && why.isEmpty())
            why = QStringLiteral("写入新数据库失败");
        conn.close();
    }
    if (!ok) {
        removeDatabase(target);
        return fail(why);
    }
    // Only a file that is fully on disk is handed back; otherwise it is deleted.
    if (!syncToDisk(target)) {
        removeDatabase(target);
        return fail(QStringLiteral("无法写入新数据库 %1").arg(target));
    }
    return true;
}

// Puts the built file in place of dbPath, keeping the old database under BackUp. It then brings
// over the old program's settings files and repairs the installed data.
bool install(const QString& built, const QString& dbPath, const QString& mdbPath, Report* report,
             QString* error) {
    const QDir dataDir = QFileInfo(dbPath).dir();
    const QString backupDir = dataDir.filePath(QStringLiteral("BackUp"));
    QString kept;
    if (!BackupFile::putInPlace(built, dbPath, backupDir, QStringLiteral("before-import"), error,
                                &kept))
        return false;
    // keptAs records the path where the replaced database was kept.
    if (report)
        report->keptAs = kept;

    // The settings files of the old program come along, as they are (GBK stays GBK).
    const QDir from = QFileInfo(mdbPath).dir();
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString& name : {QStringLiteral("login.ini"), QStringLiteral("fields.ini")}) {
        const QString source = findFile(from, name);
        if (source.isEmpty())
            continue;
        const QString dest = dataDir.filePath(name);
        // A settings file that is already the one in the data folder is not copied onto itself.
        if (QFileInfo(source).canonicalFilePath() == QFileInfo(dest).canonicalFilePath())
            continue;
        bool ok = true;
        // QFile::copy does not overwrite, so an existing file is first copied into BackUp under a
        // time-stamped name and then removed.
        if (QFileInfo::exists(dest)) {
            QDir().mkpath(backupDir);
            ok = QFile::copy(dest, QDir(backupDir).filePath(
                                       QStringLiteral("before-import-%1-%2").arg(stamp, name))) &&
                 QFile::remove(dest);
        }
        ok = ok && QFile::copy(source, dest);
        // A settings file that cannot be copied is reported, with its name in the table field, but
        // does not fail the install.
        if (report) {
            if (ok)
                report->iniFiles << name;
            else
                report->problems.append({name, QString(), QString(),
                                         QStringLiteral("不能复制到数据文件夹，请手工复制")});
        }
    }

    // Occupancy flags, paid-until dates and active leases as every login expects them, then
    // the data tidy, so that the copied room and client names agree with their records.
    TDM repairs;
    QString why;
    // The new database is already in place by now, so each error says the data was imported even
    // though this follow-up step failed.
    if (!repairs.connection().open(dbPath, &why) || !repairs.RunStartupRepairs()) {
        if (error)
            *error = QStringLiteral("数据已导入，但启动修复未能完成：%1").arg(why);
        return false;
    }
    if (!DataTidy::run(repairs.connection(), &why)) {
        if (error)
            *error = QStringLiteral("数据已导入，但数据整理未能完成：%1").arg(why);
        return false;
    }
    repairs.connection().close();
    return true;
}

// Opens the old file, builds the new database as dbPath plus ".import", asks `confirm`, and
// installs it. It returns false with `error` set at the first step that fails.
bool run(const QString& mdbPath, const QString& dbPath,
         const std::function<bool(const Report&)>& confirm, Report* report, QString* error,
         const Progress& progress) {
    Report local;
    Report* r = report ? report : &local;
    r->source = QFileInfo(mdbPath).fileName();
    Legacy::Opened opened = Legacy::openFile(mdbPath);
    if (!opened.reader) {
        if (error)
            *error = opened.error;
        return false;
    }
    // Built beside the database, so that putting it in place is one rename.
    const QString built = dbPath + QStringLiteral(".import");
    // A file left by an earlier run is removed so that build does not refuse it.
    removeDatabase(built);
    if (!build(*opened.reader, built, r, error, progress))
        return false;
    // The old file is released before waiting on the user and before install copies files from its
    // folder.
    opened.reader.reset();
    // With no confirm callback, the import goes ahead without asking.
    if (confirm && !confirm(*r)) {
        removeDatabase(built);
        if (error)
            *error = QStringLiteral("已取消导入，当前数据没有改变。");
        return false;
    }
    if (!install(built, dbPath, mdbPath, r, error)) {
        // Whatever is left of the built file is removed; the copy is not retried.
        removeDatabase(built);
        return false;
    }
    return true;
}

} // namespace LegacyImport
