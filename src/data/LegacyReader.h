#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Row-level reading of an office's old Access (Jet) database. The import talks to this
// interface only, so its mapping can be tested with rows made up in the test, and the file
// reader (libmdb) on real files.
namespace Legacy {

// The column types of a Jet table, by their number in the file.
enum class JetType {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    ReplicationId = 0x0f,
    Decimal = 0x10,
    Complex = 0x12,
};
// The name Access shows for the type ("Long Integer", "Memo", ...).
QString jetTypeName(JetType type);

struct Column {
    QString name;
    JetType type = JetType::Text;
    int size = 0; // bytes in the row (text: twice the characters in Jet 4)
};

// One value of a row, typed as the file holds it.
struct Value {
    enum class Kind {
        Null,
        Boolean,  // boolean
        Integer,  // integer: Byte, Integer, Long
        Real,     // real: Single, Double
        Exact,    // text: Currency and Decimal as exact decimal text ("1234.5600")
        Text,     // text: Text, Memo, Replication ID
        DateTime, // text: "yyyy-MM-dd HH:mm:ss"
        Binary,   // bytes: Binary, OLE object
    };
    Kind kind = Kind::Null;
    bool boolean = false;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray bytes;
    // A long value that filled the reader's buffer: what was read is only its beginning.
    bool truncated = false;

    bool isNull() const { return kind == Kind::Null; }
    static Value null() { return {}; }
    static Value ofBoolean(bool b);
    static Value ofInteger(qint64 i);
    static Value ofReal(double d);
    static Value ofExact(const QString& decimal);
    static Value ofText(const QString& s);
    static Value ofDateTime(const QString& yyyyMMddHHmmss);
    static Value ofBytes(const QByteArray& b);
};

class Reader {
public:
    virtual ~Reader() = default;
    // "Jet 3 (Access 97)", "Jet 4 (Access 2000-2003)", ...
    virtual QString format() const = 0;
    // The user tables, in the order of the file's catalogue.
    virtual QStringList tables() const = 0;
    virtual QList<Column> columns(const QString& table) const = 0;
    // The row count the table's definition states.
    virtual qint64 rowCount(const QString& table) const = 0;
    // Hands every row of `table` to `row` (values in column order) until it returns false.
    // False with `error` set when the table cannot be read.
    virtual bool readRows(const QString& table,
                          const std::function<bool(const QList<Value>& values)>& row,
                          QString* error) = 0;
};

// What opening a file found out about it, beside the reader.
struct Opened {
    std::unique_ptr<Reader> reader;
    QString error; // why it cannot be read, when reader is null
};

// Opens a Jet 3 / Jet 4 / ACE file read-only. Refuses with a reason a file that is not an
// Access database, an encrypted .accdb, and a file whose catalogue cannot be read. A Jet 4
// database password needs nothing: it does not protect the data. Jet 3 text is decoded in
// the file's code page (GBK for 936); the environment variable MDB_JET3_CHARSET overrides it.
Opened openFile(const QString& path);

// The iconv name of a Jet 3 code page: "GBK" for 936, "CP1252" for 1252, ...
QString jet3Charset(int codePage);

// The size of the buffer long values (memos) are read into: a value that fills it is
// marked truncated.
constexpr int kLongValueBytes = 4 << 20;

} // namespace Legacy
