// The file reader behind Legacy::Reader, on libmdb (Debian's mdbtools-dev).
#include "data/LegacyReader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <glib.h>

#include <mdbtools.h>

#include <cstdlib>
#include <cstring>

namespace Legacy {

namespace {

// Jet's fixed mark at the start of every database file.
constexpr char kJetMark[] = "Standard Jet DB";
constexpr char kAceMark[] = "Standard ACE DB";
// Text and other short values are converted in buffers of this size; memos in kLongValueBytes.
constexpr size_t kShortValueBytes = 4096;

// Anything that is neither Jet 3 nor Jet 4 is named as ACE.
QString formatName(guint32 version) {
    switch (version) {
    case MDB_VER_JET3:
        return QStringLiteral("Jet 3 (Access 97)");
    case MDB_VER_JET4:
        return QStringLiteral("Jet 4 (Access 2000-2003)");
    default:
        return QStringLiteral("ACE (Access 2007 及以后, .accdb)");
    }
}

// Takes a string libmdb allocated.
QString takeUtf8(char* s, int* bytes = nullptr) {
    // A null string from libmdb gives an empty QString. `bytes` gets the UTF-8 length before the
    // string is released with g_free.
    if (!s)
        return {};
    const size_t n = std::strlen(s);
    if (bytes)
        *bytes = int(n);
    QString out = QString::fromUtf8(s, qsizetype(n));
    g_free(s);
    return out;
}

// Owns the MdbHandle from openFile and every table definition it reads. The destructor frees those
// definitions before closing the handle they came from.
class MdbReader final : public Reader {
public:
    explicit MdbReader(MdbHandle* mdb) : m_mdb(mdb) {}
    ~MdbReader() override {
        for (MdbTableDef* t : m_tables)
            mdb_free_tabledef(t);
        mdb_close(m_mdb);
    }

    QString format() const override { return formatName(m_mdb->f->jet_version); }

    // Only catalogue entries that are tables and that libmdb counts as user tables are listed.
    QStringList tables() const override {
        QStringList names;
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e))
                names << QString::fromUtf8(e->object_name);
        }
        return names;
    }

    QList<Column> columns(const QString& table) const override {
        QList<Column> out;
        MdbTableDef* t = tableDef(table);
        if (!t)
            return out;
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            // The raw type number is cast unchecked, so a type outside JetType reaches
            // jetTypeName's numbered fallback.
            out.append({QString::fromUtf8(c->name), JetType(c->col_type), c->col_size});
        }
        return out;
    }

    qint64 rowCount(const QString& table) const override {
        MdbTableDef* t = tableDef(table);
        // An unknown or unreadable table counts 0 rows.
        return t ? qint64(t->num_rows) : 0;
    }

    bool readRows(const QString& table, const std::function<bool(const QList<Value>&)>& row,
                  QString* error) override {
        MdbTableDef* t = tableDef(table);
        if (!t) {
            if (error)
                *error = QStringLiteral("表 %1 不能读取").arg(table);
            return false;
        }
        QList<MdbColumn*> cols;
        for (unsigned i = 0; i < t->num_cols; ++i) {
            auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
            c->bind_ptr = nullptr; // values are taken from the row itself, nulls kept
            cols << c;
        }
        // One list is filled in place and handed to `row` for every row, so the callback must copy
        // whatever it keeps.
        QList<Value> values(cols.size());
        MdbField fields[MDB_MAX_COLS];
        // Rewinding lets a second readRows on the same cached table start again at its first row.
        mdb_rewind_table(t);
        while (mdb_fetch_row(t)) {
            // mdb_fetch_row leaves the row's page in pg_buf and the next row number behind.
            int start = 0;
            size_t size = 0;
            // After mdb_fetch_row, cur_row already names the next row, so cur_row - 1 is the row
            // just fetched. A row that cannot be located is skipped.
            if (mdb_find_row(m_mdb, int(t->cur_row) - 1, &start, &size) != 0)
                continue;
            start &= 0x1fff; // the offset without its flags
            const int n = mdb_crack_row(t, start, size, fields);
            // Both the cracked count and the column count bound the loop, and a field whose colnum
            // is out of range is ignored.
            for (int i = 0; i < n && i < int(cols.size()); ++i) {
                const int colnum = fields[i].colnum;
                if (colnum < 0 || colnum >= cols.size())
                    continue;
                values[colnum] = value(cols[colnum], fields[i]);
            }
            // A false from the callback stops the read, and readRows still reports success.
            if (!row(values))
                break;
        }
        return true;
    }

private:
    // Definitions are cached by name in the mutable map, so the const readers can fill it and each
    // table is read only once.
    MdbTableDef* tableDef(const QString& name) const {
        if (auto it = m_tables.constFind(name); it != m_tables.cend())
            return *it;
        // Found in the catalogue read once at opening: reading it again (as
        // mdb_read_table_by_name does) frees the entries the tables already read point to.
        MdbTableDef* t = nullptr;
        const QByteArray n = name.toUtf8();
        for (unsigned i = 0; i < m_mdb->num_catalog && !t; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (e->object_type == MDB_TABLE && n == e->object_name)
                t = mdb_read_table(e);
        }
        // A table whose columns cannot be read is freed and not cached, so a later call tries it
        // again.
        if (t && !mdb_read_columns(t)) {
            mdb_free_tabledef(t);
            t = nullptr;
        }
        if (t)
            m_tables.insert(name, t);
        return t;
    }

    // Fixed-size values are read straight from the row's page at f.start, little-endian. Text-like
    // values go through libmdb's converters, which return strings that takeUtf8 releases.
    Value value(MdbColumn* col, const MdbField& f) const {
        // A yes/no value lives in the null mask: "null" there means false.
        if (col->col_type == MDB_BOOL)
            return Value::ofBoolean(!f.is_null);
        if (f.is_null)
            return Value::null();
        const unsigned char* p = m_mdb->pg_buf + f.start;
        switch (col->col_type) {
        case MDB_BYTE:
            // A Byte is unsigned (0 to 255). Integer and Long Integer are signed 16- and 32-bit.
            return Value::ofInteger(p[0]);
        case MDB_INT:
            return Value::ofInteger(qFromLittleEndian<qint16>(p));
        case MDB_LONGINT:
            return Value::ofInteger(qFromLittleEndian<qint32>(p));
        case MDB_FLOAT:
            return Value::ofReal(double(qFromLittleEndian<float>(p)));
        case MDB_DOUBLE:
            return Value::ofReal(qFromLittleEndian<double>(p));
        case MDB_MONEY:
            return Value::ofExact(takeUtf8(mdb_money_to_string(m_mdb, f.start)));
        case MDB_NUMERIC:
            return Value::ofExact(
                takeUtf8(mdb_numeric_to_string(m_mdb, f.start, col->col_scale, col->col_prec)));
        case MDB_DATETIME:
            return Value::ofDateTime(
                takeUtf8(mdb_col_to_string(m_mdb, m_mdb->pg_buf, f.start, MDB_DATETIME, f.siz)));
        case MDB_TEXT:
        case MDB_REPID:
            return Value::ofText(
                takeUtf8(mdb_col_to_string(m_mdb, m_mdb->pg_buf, f.start, col->col_type, f.siz)));
        case MDB_MEMO: {
            // The bind size is raised only for the memo and restored right after, so every other
            // column keeps the short buffer.
            mdb_set_bind_size(m_mdb, kLongValueBytes);
            int bytes = 0;
            Value v = Value::ofText(takeUtf8(
                mdb_col_to_string(m_mdb, m_mdb->pg_buf, f.start, MDB_MEMO, f.siz), &bytes));
            mdb_set_bind_size(m_mdb, kShortValueBytes);
            // The conversion stops at the buffer's end, a few bytes short for a last character.
            v.truncated = bytes >= kLongValueBytes - 8;
            return v;
        }
        case MDB_BINARY:
            return Value::ofBytes(QByteArray(reinterpret_cast<const char*>(p), f.siz));
        case MDB_OLE:
            return oleValue(col, f);
        default:
            // Types with no case here, such as Complex, read as null.
            return Value::null();
        }
    }

    // libmdb follows an OLE value's pages from its 12-byte head, which it expects in the
    // column's bind buffer.
    Value oleValue(MdbColumn* col, const MdbField& f) const {
        // A value shorter than the 12-byte head cannot be followed and reads as null.
        if (f.siz < MDB_MEMO_OVERHEAD)
            return Value::null();
        // The zero-filled buffer has the short bind size, and only its first MDB_MEMO_OVERHEAD
        // bytes carry the head.
        QByteArray head(int(kShortValueBytes), '\0');
        std::memcpy(head.data(), m_mdb->pg_buf + f.start, MDB_MEMO_OVERHEAD);
        col->bind_ptr = head.data();
        col->cur_value_start = f.start;
        col->cur_value_len = f.siz;
        size_t size = 0;
        void* data = mdb_ole_read_full(m_mdb, col, &size);
        // `head` dies when this method returns, so the column must not keep pointing at it.
        col->bind_ptr = nullptr;
        if (!data)
            return Value::null();
        Value v = Value::ofBytes(QByteArray(static_cast<const char*>(data), qsizetype(size)));
        g_free(data);
        return v;
    }

    // Owned: closed in the destructor.
    MdbHandle* m_mdb;
    mutable QHash<QString, MdbTableDef*> m_tables;
};

// Makes libmdb convert text to UTF-8 from UCS-2 (Jet 4) or from `charset` (Jet 3).
bool setTextCharset(MdbHandle* mdb, const QByteArray& charset) {
    // Drops the converters the handle already holds before opening new ones.
    mdb_iconv_close(mdb);
    // Jet 4 stores text as UCS-2LE whatever the code page, so `charset` matters only for Jet 3.
    const QByteArray from = IS_JET3(mdb) ? charset : QByteArray("UCS-2LE");
    mdb->iconv_in = iconv_open("UTF-8", from.constData());
    mdb->iconv_out = iconv_open(from.constData(), "UTF-8");
    // False when iconv knows either direction's charset name not, for example a misspelt
    // MDB_JET3_CHARSET.
    return mdb->iconv_in != iconv_t(-1) && mdb->iconv_out != iconv_t(-1);
}

} // namespace

Opened openFile(const QString& path) {
    Opened result;
    // Each refusal prefixes the file's name and returns the result with a null reader.
    auto refuse = [&](const QString& why) {
        result.error = QStringLiteral("%1 不能导入：%2").arg(QFileInfo(path).fileName(), why);
        return std::move(result);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("无法读取文件（%1）").arg(file.errorString()));
    // Only the first page is inspected before libmdb opens the file.
    const QByteArray head = file.read(4096);
    file.close();
    // The file must start with the bytes 00 01 00 00 followed by one of the two 15-character
    // marks.
    if (head.size() < 0x20 || head.mid(0, 4) != QByteArray("\0\1\0\0", 4) ||
        (head.mid(4, 15) != kJetMark && head.mid(4, 15) != kAceMark))
        return refuse(QStringLiteral("不是 Access (Jet) 数据库文件"));
    // A header of fewer than 2048 bytes means the file is shorter than one page.
    if (head.size() < 2048)
        return refuse(QStringLiteral("文件不完整（只有 %1 字节）").arg(head.size()));

    // The path goes to libmdb in the local 8-bit file name encoding.
    const QByteArray name = QFile::encodeName(path);
    MdbHandle* mdb = mdb_open(name.constData(), MDB_NOFLAGS);
    if (!mdb)
        return refuse(QStringLiteral("文件头无法识别，可能已损坏"));
    // An .accdb with a password is encrypted page by page (RC4 or AES by the Office
    // standard), which libmdb cannot undo; a Jet 4 password only guards Access's door.
    if (mdb->f->jet_version >= MDB_VER_ACCDB_2007 && mdb->f->db_key != 0) {
        mdb_close(mdb);
        return refuse(
            QStringLiteral("这是加密的 .accdb 数据库，不能读取；请先在 Access 中撤销数据库"
                           "密码（文件 > 信息 > 解密数据库），再导入"));
    }
    QByteArray charset = qgetenv("MDB_JET3_CHARSET");
    if (charset.isEmpty())
        charset = jet3Charset(mdb->f->code_page).toLatin1();
    if (!setTextCharset(mdb, charset)) {
        mdb_close(mdb);
        return refuse(QStringLiteral("不支持文件的字符集 %1").arg(QString::fromLatin1(charset)));
    }
    // These formats make DateTime values and short dates come out in the forms Value documents.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d");
    mdb_set_boolean_fmt_numbers(mdb);
    // The short buffer is the default; value() widens it only while converting a memo.
    mdb_set_bind_size(mdb, kShortValueBytes);
    // The catalogue is read once here. tableDef searches this copy rather than rereading it.
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        return refuse(QStringLiteral("表目录无法读取，文件可能已损坏或已加密"));
    }
    // The reader takes ownership of the handle and closes it when destroyed.
    result.reader = std::make_unique<MdbReader>(mdb);
    return result;
}

} // namespace Legacy
