/*
 * Builds a Jet 4 .mdb file in memory, page by page, from tables added with addTable and addRow, or
 * from every table of a SQLite file. Each row is encoded into its byte record when it is added. A
 * long memo is split into long-value pieces at that moment, so its page numbers are fixed before
 * any definition is placed. write then lays out the pages: the copied header page, one usage-map
 * page, the MSysObjects definition, the long-value pages, each table's definition chained over as
 * many pages as it needs, and every table's data pages. It adds one catalog row per table pointing
 * at that table's definition page. Last, it checks the file length against the planned page count.
 */
#include "Jet4Writer.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

#include <cmath>

namespace {

// Every page is this size, and write checks that the finished file is exactly the planned number
// of pages times kPage.
constexpr int kPage = 4096;
// A memo longer than this (in UCS-2 bytes) goes to long-value pages.
constexpr int kInlineMemoBytes = 2000;
// The data of one long-value page: the page less its header, offset and next-piece pointer.
constexpr int kLongValuePiece = 4000;
// Readers look for the MSysObjects definition on page 2; it takes one page. Long values follow.
constexpr quint32 kCatalogPage = 2;
// memoField numbers the long-value pages from here as it appends them, so they sit between the
// catalog page and the first table definition.
constexpr quint32 kFirstLongValuePage = 3;

// Gives the bytes a column takes in a row's fixed part. Boolean takes 0 because its value is kept
// in the null mask (see row). -1 marks Text, Ole and Memo, which go in the variable part.
int fixedSize(Jet4Writer::Type t) {
    switch (t) {
    case Jet4Writer::Boolean:
        return 0;
    case Jet4Writer::Byte:
        return 1;
    case Jet4Writer::Integer:
        return 2;
    case Jet4Writer::Long:
    case Jet4Writer::Single:
        return 4;
    case Jet4Writer::Currency:
    case Jet4Writer::Double:
    case Jet4Writer::DateTime:
        return 8;
    default:
        return -1; // variable length
    }
}

// put writes little-endian into bytes that must already exist, while append first grows the array
// by sizeof(T).
template <class T> void put(QByteArray& b, int at, T v) {
    qToLittleEndian<T>(v, b.data() + at);
}
template <class T> void append(QByteArray& b, T v) {
    const int at = int(b.size());
    b.resize(at + int(sizeof(T)));
    put<T>(b, at, v);
}

// Each QChar becomes two little-endian bytes, so the result is always 2 × s.size() bytes with no
// length prefix or terminator.
QByteArray ucs2(const QString& s) {
    QByteArray out(s.size() * 2, '\0');
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s[i].unicode(), out.data() + 2 * i);
    return out;
}

// Returns days since 1899-12-30 plus the time of day as a fraction of a day, so the day after that
// epoch at noon gives 1.5.
double dateSerial(const QVariant& v) {
    QDateTime dt = v.toDateTime();
    // A string is parsed with the full date-time format when it is longer than 10 characters and
    // otherwise as a date at midnight, matching the two forms the header allows.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        dt = s.size() > 10
                 ? QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                 : QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    }
    const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
    return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Returns a fixed column's bytes, or a Text value as bare UCS-2. Currency is scaled by 10,000 and
// rounded, so 12.34 becomes 123400. Boolean, Ole and Memo give an empty array here: Boolean lives
// in the null mask and Memo goes through memoField.
QByteArray encode(Jet4Writer::Type t, const QVariant& v) {
    QByteArray b;
    switch (t) {
    case Jet4Writer::Byte:
        append<quint8>(b, quint8(v.toInt()));
        break;
    case Jet4Writer::Integer:
        append<qint16>(b, qint16(v.toInt()));
        break;
    case Jet4Writer::Long:
        append<qint32>(b, qint32(v.toLongLong()));
        break;
    case Jet4Writer::Single:
        append<float>(b, v.toFloat());
        break;
    case Jet4Writer::Double:
        append<double>(b, v.toDouble());
        break;
    case Jet4Writer::Currency:
        append<qint64>(b, std::llround(v.toDouble() * 10000));
        break;
    case Jet4Writer::DateTime:
        append<double>(b, dateSerial(v));
        break;
    case Jet4Writer::Text:
        b = ucs2(v.toString());
        break;
    default:
        break;
    }
    return b;
}

// Says where a column lives in a row: a fixed column by byte offset and size in the fixed part, a
// variable one by its position among the variable columns.
struct Layout {
    bool fixed;
    int var;    // number among the variable-length columns
    int offset; // in the fixed part
    int size;
};

// Offsets accumulate over fixed columns only, in column order. For Long, Text, Double, Boolean the
// result is: Long at 0 (size 4), Text as variable 0 (declared size 510), Double at 4 (size 8), and
// Boolean at 12 (size 0).
QList<Layout> layoutOf(const QList<Jet4Writer::Column>& columns) {
    QList<Layout> out;
    int offset = 0, var = 0;
    for (const auto& c : columns) {
        const int size = fixedSize(c.type);
        if (size >= 0) {
            out.append({true, 0, offset, size});
            offset += size;
        } else {
            out.append({false, var++, 0, c.type == Jet4Writer::Text ? 510 : 0});
        }
    }
    return out;
}

} // namespace

// Returns the field as it sits in the row: a 4-byte length, 8 more bytes, then the text itself
// only when it is inline. An inline memo has the high bit set on its length and zeros in the 8
// bytes. A long memo carries the plain length and a pointer to its first piece (page shifted left
// 8, row 0). Each piece gets its own page and starts with the pointer to the next one. For
// example, 9000 bytes become pieces of 4000, 4000 and 1000 on three consecutive pages.
QByteArray Jet4Writer::memoField(const QString& text) {
    const QByteArray data = ucs2(text);
    QByteArray b;
    if (data.size() <= kInlineMemoBytes) {
        append<quint32>(b, quint32(data.size()) | 0x80000000u); // stored in the row
        b.append(QByteArray(8, '\0'));
        b.append(data);
        return b;
    }
    // Pieces on pages 3, 4, ... in order; each starts with the page and row of the next.
    const quint32 first = kFirstLongValuePage + quint32(m_longValuePages.size());
    append<quint32>(b, quint32(data.size())); // no flag: a chain of long-value rows
    append<quint32>(b, first << 8);
    append<quint32>(b, 0);
    for (qsizetype at = 0; at < data.size(); at += kLongValuePiece) {
        QByteArray piece;
        // The piece is last when at most kLongValuePiece bytes remain, and it gets a zero pointer
        // to end the chain.
        const bool last = at + kLongValuePiece >= data.size();
        const quint32 page = kFirstLongValuePage + quint32(m_longValuePages.size());
        // The next piece is appended right after this one, so page + 1 at row 0 is where it will
        // be.
        append<quint32>(piece, last ? 0 : (page + 1) << 8);
        piece.append(data.mid(at, kLongValuePiece));
        m_longValuePages.append(piece);
    }
    return b;
}

// Later addRow calls go to this newest table, so addTable must come before the first addRow.
void Jet4Writer::addTable(const QString& name, const QList<Column>& columns) {
    m_tables.append({name, columns, {}, false});
}

// Encodes the row now and rejects it, storing nothing, when the row plus its 2-byte slot exceeds
// kPage − 16. This allows at most 4078 bytes, exactly what dataPages can still place on an empty
// page.
bool Jet4Writer::addRow(const QList<QVariant>& values) {
    QByteArray r = row(m_tables.last(), values);
    if (r.size() + 2 > kPage - 16)
        return false;
    m_tables.last().rows.append(r);
    return true;
}

// Lays a row out as: the column count (2 bytes), the fixed part, the variable data, then the end
// offset, the variable offsets in reverse and the variable count (these three only when variable
// columns exist), and finally the null mask. A set bit means present. Values missing from a short
// list read as null through value(i).
QByteArray Jet4Writer::row(const Table& t, const QList<QVariant>& values) {
    const QList<Layout> cols = layoutOf(t.columns);
    const int n = int(cols.size());
    int fixedBytes = 0;
    for (const Layout& l : cols)
        if (l.fixed)
            fixedBytes += l.size;
    QByteArray fixed(fixedBytes, '\0');
    // One mask bit per column, rounded up to whole bytes, so 9 columns take 2 bytes.
    QByteArray nulls((n + 7) / 8, '\0');
    QList<QByteArray> parts;
    for (int i = 0; i < n; ++i) {
        const QVariant v = values.value(i);
        bool present = !v.isNull();
        const Type type = t.columns[i].type;
        // A Boolean sets its mask bit only when it is true; false and null both leave the bit
        // clear and write nothing in the fixed part.
        if (type == Boolean)
            present = present && v.toBool(); // a yes/no value lives in the null mask
        else if (present && cols[i].fixed) {
            const QByteArray b = encode(type, v);
            fixed.replace(cols[i].offset, b.size(), b);
        }
        if (present)
            nulls[i / 8] = char(quint8(nulls[i / 8]) | (1 << (i % 8)));
        // Every variable column adds a part, with a null one empty, so the parts line up with the
        // variable numbering of layoutOf.
        if (!cols[i].fixed)
            parts.append(!present       ? QByteArray()
                         : type == Memo ? memoField(v.toString())
                                        : encode(type, v));
    }
    QByteArray out;
    append<quint16>(out, quint16(n));
    out.append(fixed);
    QList<quint16> offsets;
    for (const QByteArray& p : parts) {
        // Offsets count from the start of the row, including the 2-byte column count and the fixed
        // part.
        offsets.append(quint16(out.size()));
        out.append(p);
    }
    // With parts at 10 and 20 and data ending at 30, the bytes that follow are 30, 20, 10, 2: the
    // end, the offsets from last to first, then the count.
    if (!parts.isEmpty()) {
        append<quint16>(out, quint16(out.size())); // end of the data
        for (auto it = offsets.crbegin(); it != offsets.crend(); ++it)
            append<quint16>(out, *it);
        append<quint16>(out, quint16(parts.size()));
    }
    out.append(nulls);
    return out;
}

// Builds the table definition: a 63-byte header holding the row count, column counts and the
// usage-map and free-space pointers, then a 25-byte descriptor per column, then each name as
// length-prefixed UCS-2. write first calls it with zero pointers only to measure its size, which
// works because the pointers never change the length.
QByteArray Jet4Writer::definition(const Table& t, quint32 usagePtr, quint32 freePtr) {
    const QList<Layout> cols = layoutOf(t.columns);
    int nvar = 0;
    for (const Layout& l : cols)
        nvar += l.fixed ? 0 : 1;
    QByteArray h(63, '\0');
    h[0] = 0x02;
    h[1] = 0x01;
    put<quint32>(h, 16, quint32(t.rows.size()));
    h[40] = char(t.system ? 0x53 : 0x4E);
    put<quint16>(h, 41, quint16(cols.size()));
    put<quint16>(h, 43, quint16(nvar));
    put<quint16>(h, 45, quint16(cols.size()));
    put<quint32>(h, 55, usagePtr);
    put<quint32>(h, 59, freePtr);
    QByteArray body;
    for (int i = 0; i < cols.size(); ++i) {
        QByteArray e(25, '\0');
        e[0] = char(t.columns[i].type);
        put<quint16>(e, 5, quint16(i));
        put<quint16>(e, 7, quint16(cols[i].var));
        put<quint16>(e, 9, quint16(i));
        e[15] = char((cols[i].fixed ? 0x01 : 0) | 0x02);
        put<quint16>(e, 21, quint16(cols[i].offset));
        put<quint16>(e, 23, quint16(cols[i].size));
        body.append(e);
    }
    for (const Column& c : t.columns) {
        const QByteArray name = ucs2(c.name);
        append<quint16>(body, quint16(name.size()));
        body.append(name);
    }
    // The total length is stored only once the body is built, because it covers the header and
    // every descriptor and name.
    put<quint32>(h, 8, quint32(h.size() + body.size()));
    return h + body;
}

namespace {

// Must agree with chained: the first page holds 4096 bytes and each later page 4088. For example,
// 9000 bytes give 1 + (9000 − 9) / 4088 = 3 pages. Any mismatch would shift every later page and
// trip the size check in write.
int definitionPages(qsizetype bytes) {
    return bytes <= kPage ? 1 : 1 + int((bytes - kPage + kPage - 9) / (kPage - 8));
}

// Packs rows downward from the page end, with a slot table growing from byte 14. The header holds
// the definition page at 4, the row count at 12 and the free bytes at 2. The do-while gives a
// table with no rows one empty page, so its usage map still has a page to point at.
QList<QByteArray> dataPages(const QList<QByteArray>& rows, quint32 definitionPage) {
    QList<QByteArray> pages;
    qsizetype i = 0;
    do {
        QByteArray pg(kPage, '\0');
        pg[0] = 0x01;
        pg[1] = 0x01;
        put<quint32>(pg, 4, definitionPage);
        int end = kPage, n = 0;
        while (i < rows.size()) {
            const QByteArray& r = rows[i];
            // A row fits when the slot table, with one more slot, plus the row and 2 spare bytes
            // stay below the lowest row already placed. A page takes at most 255 rows.
            if (14 + 2 * (n + 1) + r.size() + 2 > end || n >= 255)
                break;
            end -= int(r.size());
            pg.replace(end, r.size(), r);
            put<quint16>(pg, 14 + 2 * n, quint16(end));
            ++n;
            ++i;
        }
        put<quint16>(pg, 12, quint16(n));
        put<quint16>(pg, 2, quint16(end - (14 + 2 * n)));
        pages.append(pg);
    } while (i < rows.size());
    return pages;
}

// A definition over as many pages as it needs: the first holds 4096 bytes, the next 4088.
QList<QByteArray> chained(const QByteArray& stream, quint32 firstPage) {
    QList<QByteArray> parts{stream.left(kPage)};
    for (qsizetype at = kPage; at < stream.size(); at += kPage - 8)
        parts.append(stream.mid(at, kPage - 8));
    QList<QByteArray> pages;
    for (int k = 0; k < parts.size(); ++k) {
        QByteArray pg(kPage, '\0');
        if (k == 0) {
            pg.replace(0, parts[k].size(), parts[k]);
        } else {
            pg[0] = 0x02;
            pg[1] = 0x01;
            pg.replace(8, parts[k].size(), parts[k]);
        }
        put<quint32>(pg, 4, k + 1 < parts.size() ? firstPage + quint32(k) + 1 : 0);
        pages.append(pg);
    }
    return pages;
}

} // namespace

// Writes the file in one pass after planning every page number. Any missing header, overflowing
// map or catalog page, or short write returns false with the reason.
bool Jet4Writer::write(const QString& path, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile headerFile(QStringLiteral(QUILLORY_TEST_DATA "/legacy/jet4-header-page.bin"));
    if (!headerFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the Jet 4 header page"));
    const QByteArray header = headerFile.readAll();

    // Page plan: 0 header, 1 usage maps, 2 the MSysObjects definition, the long-value pages,
    // the user tables' definitions, then the data pages of every table.
    Table msys{QStringLiteral("MSysObjects"),
               {{QStringLiteral("Id"), Long},
                {QStringLiteral("ParentId"), Long},
                {QStringLiteral("Name"), Text},
                {QStringLiteral("Type"), Integer},
                {QStringLiteral("Flags"), Long},
                {QStringLiteral("LvProp"), Ole}},
               {},
               true};
    // Each definition is sized with zero pointers to plan its pages. Definitions follow the
    // long-value pages, table after table, in addTable order.
    QList<quint32> defPage;
    const quint32 msysDef = kCatalogPage;
    quint32 next = kFirstLongValuePage + quint32(m_longValuePages.size());
    for (const Table& t : m_tables) {
        defPage.append(next);
        next += quint32(definitionPages(definition(t, 0, 0).size()));
    }
    // Each catalog row holds Id = the table's definition page, ParentId 0, the name, Type 1, Flags
    // 0 and a null LvProp. These rows can only be built once the definition pages are known.
    for (int i = 0; i < m_tables.size(); ++i)
        msys.rows.append(row(msys, {qint64(defPage[i]), 0, m_tables[i].name, 1, 0, QVariant()}));

    // Index 0 is the catalog and the user tables follow, so allDef, data, dataStart and usagePtr
    // all share this indexing.
    QList<const Table*> all{&msys};
    QList<quint32> allDef{msysDef};
    for (int i = 0; i < m_tables.size(); ++i) {
        all.append(&m_tables[i]);
        allDef.append(defPage[i]);
    }
    QList<QList<QByteArray>> data;
    QList<quint32> dataStart;
    // Data pages come after all definitions, one table after another, and dataStart keeps each
    // table's first data page for its usage map.
    for (int i = 0; i < all.size(); ++i) {
        data.append(dataPages(all[i]->rows, allDef[i]));
        dataStart.append(next);
        next += quint32(data.last().size());
    }
    // Usage maps on page 1: row 0 an empty free-space map, then one map per table.
    QList<QByteArray> maps{QByteArray(5, '\0')};
    QList<quint32> usagePtr;
    // Each map is a zero byte, the table's first data page, and a bitmap with one set bit per data
    // page, since a table's pages are consecutive. The map pointer is page 1 shifted left 8 plus
    // the map's row, so the catalog gets row 1 and the first user table row 2.
    for (int i = 0; i < all.size(); ++i) {
        QByteArray bitmap((data[i].size() + 7) / 8, '\0');
        for (int k = 0; k < data[i].size(); ++k)
            bitmap[k / 8] = char(quint8(bitmap[k / 8]) | (1 << (k % 8)));
        usagePtr.append((1u << 8) | quint32(maps.size()));
        QByteArray m(1, '\0');
        append<quint32>(m, dataStart[i]);
        maps.append(m + bitmap);
    }
    // The map page is laid out like a data page: rows packed from the end, slots from byte 14, and
    // the count at 12.
    QByteArray mapPage(kPage, '\0');
    mapPage[0] = 0x01;
    mapPage[1] = 0x01;
    int end = kPage;
    for (int n = 0; n < maps.size(); ++n) {
        end -= int(maps[n].size());
        mapPage.replace(end, maps[n].size(), maps[n]);
        put<quint16>(mapPage, 14 + 2 * n, quint16(end));
    }
    put<quint16>(mapPage, 12, quint16(maps.size()));
    // Each table adds a map row, so enough tables push the slot table into the rows and the write
    // stops here.
    if (14 + 2 * maps.size() >= end)
        return fail(QStringLiteral("the usage maps do not fit on one page"));

    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(out.errorString());
    out.write(header);
    out.write(mapPage);
    // The free-space pointer 1 << 8 names row 0 of page 1, the empty map. The catalog must take
    // exactly one page because readers look for it on page 2 and the long-value pages start on
    // page 3.
    const QList<QByteArray> catalog = chained(definition(msys, usagePtr[0], 1u << 8), msysDef);
    if (catalog.size() != 1)
        return fail(QStringLiteral("the MSysObjects definition does not fit on one page"));
    out.write(catalog[0]);
    // Each long-value page holds its one piece at the page end as its only row, with the slot at
    // 14 and the free bytes before it. "LVAL" takes the place of the owning definition page.
    for (const QByteArray& piece : m_longValuePages) {
        QByteArray pg(kPage, '\0');
        pg[0] = 0x01;
        pg[1] = 0x01;
        pg.replace(4, 4, "LVAL"); // a long-value page belongs to no table
        const int start = kPage - int(piece.size());
        pg.replace(start, piece.size(), piece);
        put<quint16>(pg, 12, 1);
        put<quint16>(pg, 14, quint16(start));
        put<quint16>(pg, 2, quint16(start - 16));
        out.write(pg);
    }
    // Starting at 1 skips the catalog, already written. The definitions go out in the order that
    // defPage planned.
    for (int i = 1; i < all.size(); ++i)
        for (const QByteArray& p : chained(definition(*all[i], usagePtr[i], 1u << 8), allDef[i]))
            out.write(p);
    for (const QList<QByteArray>& pages : std::as_const(data))
        for (const QByteArray& p : pages)
            out.write(p);
    // next counts every planned page, including pages 0 to 2, so a length mismatch means the plan
    // and the written pages disagree.
    if (!out.flush() || out.size() != qint64(next) * kPage)
        return fail(QStringLiteral("could not write %1").arg(path));
    return true;
}

// Copies every table except SQLite's own, audit_log and skipTables, in creation order, with rows
// in rowid order. The connection name comes from the address of dbPath, so calls running at the
// same time with different strings get different connections.
bool Jet4Writer::writeFromDatabase(const QString& dbPath, const QString& mdbPath, QString* error,
                                   const QStringList& skipTables) {
    const QString name = QStringLiteral("jet4writer-%1").arg(quintptr(&dbPath));
    bool ok = true;
    {
        // The inner block destroys db and its queries before removeDatabase, which Qt requires to
        // drop a connection that nothing still uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        // On an open failure ok stays false, so both loops stop at once and write is skipped.
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            ok = false;
        }
        Jet4Writer w;
        QSqlQuery tables(db);
        tables.exec(QStringLiteral("select name from sqlite_master where type='table' and name "
                                   "not like 'sqlite_%' and name<>'audit_log' order by rowid"));
        while (ok && tables.next()) {
            const QString table = tables.value(0).toString();
            if (skipTables.contains(table))
                continue;
            QList<Column> cols;
            QSqlQuery info(db);
            info.exec(QStringLiteral("pragma table_info(%1)").arg(table));
            while (info.next()) {
                const QString c = info.value(1).toString();
                const QString t = info.value(2).toString().toUpper();
                // Declared types map as listed in the header. Any other type, TEXT included, is
                // Text unless the column is expand20 or memo.
                Type type = Text;
                if (t == QLatin1String("INTEGER"))
                    type = Long;
                else if (t == QLatin1String("REAL"))
                    type = Double;
                else if (t == QLatin1String("BOOLEAN"))
                    type = Boolean;
                else if (t == QLatin1String("DATETEXT"))
                    type = DateTime;
                else if (t == QLatin1String("BLOB"))
                    type = Ole;
                else if (c == QLatin1String("expand20") || c == QLatin1String("memo"))
                    type = Memo;
                cols.append({c, type});
            }
            w.addTable(table, cols);
            QSqlQuery rows(db);
            rows.setForwardOnly(true);
            rows.exec(QStringLiteral("select * from %1 order by rowid").arg(table));
            while (ok && rows.next()) {
                QList<QVariant> values;
                for (int i = 0; i < cols.size(); ++i) {
                    // Ole columns are always written as null, and empty date text counts as null
                    // instead of being parsed.
                    QVariant v = cols[i].type == Ole ? QVariant() : rows.value(i);
                    if (cols[i].type == DateTime && v.toString().isEmpty())
                        v = QVariant();
                    values.append(v);
                }
                // The first row too large for a page sets the error and stops both loops, and
                // write is then skipped.
                if (!w.addRow(values)) {
                    if (error)
                        *error = QStringLiteral("a row of %1 does not fit in a page").arg(table);
                    ok = false;
                }
            }
        }
        ok = ok && w.write(mdbPath, error);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
