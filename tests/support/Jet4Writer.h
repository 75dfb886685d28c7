#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// A minimal Jet 4 (.mdb) writer for tests and benchmarks: what a reader needs to list the
// tables and read their rows. It copies the first page of a real Jet 4 file
// (tests/data/legacy/jet4-header-page.bin), writes one page of usage maps, an MSysObjects
// definition with one row per table, and each table's definition and data pages. No indexes.
// A short memo is stored in its row; a long one on long-value pages of its own, chained.
class Jet4Writer {
public:
    enum Type : quint8 {
        Boolean = 0x01,
        Byte = 0x02,
        Integer = 0x03,
        Long = 0x04,
        Currency = 0x05,
        Single = 0x06,
        Double = 0x07,
        DateTime = 0x08,
        Text = 0x0a,
        Ole = 0x0b,
        Memo = 0x0c,
    };
    struct Column {
        QString name;
        Type type;
    };

    // Starts a table; rows follow with addRow. Values: null QVariant for null, bool, integers,
    // double (also for Currency), QString for Text and Memo, QDateTime or a "yyyy-MM-dd[
    // HH:mm:ss]" text for DateTime. False when a row does not fit in a page.
    void addTable(const QString& name, const QList<Column>& columns);
    bool addRow(const QList<QVariant>& values);

    bool write(const QString& path, QString* error);

    // Writes every table of the SQLite database `dbPath` with Jet types as an old file has
    // them (INTEGER Long, REAL Double, BOOLEAN Yes/No, DATETEXT Date/Time, TEXT Text, the memo
    // columns expand20 and memo as Memo; pictures are left out as nulls).
    static bool writeFromDatabase(const QString& dbPath, const QString& mdbPath, QString* error,
                                  const QStringList& skipTables = {});

private:
    struct Table {
        QString name;
        QList<Column> columns;
        QList<QByteArray> rows;
        bool system = false;
    };
    QByteArray row(const Table& t, const QList<QVariant>& values);
    QByteArray memoField(const QString& text);
    static QByteArray definition(const Table& t, quint32 usagePtr, quint32 freePtr);
    QList<Table> m_tables;
    // Pieces of long memos, one long-value page each, from page 2 on.
    QList<QByteArray> m_longValuePages;
};
