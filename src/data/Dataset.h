#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;
class Dataset;

// A query over the database: it holds the rows of its statement, a current row, and an edit
// buffer. Statements are Access-dialect text. Posting writes the changed columns of the current
// row back to the dataset's table by `id`; appended rows are inserted.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // Read and write access to one column of the current row.
    class Field {
    public:
        Field(Dataset* ds, int column) : m_ds(ds), m_column(column) {}
        bool isValid() const { return m_column >= 0; }
        bool isNull() const;
        QVariant value() const;
        QString asString() const;
        int asInteger() const;
        qint64 asLargeInt() const;
        double asFloat() const;
        bool asBoolean() const;
        QDate asDate() const;
        void setValue(const QVariant& v);
        void clear() { setValue(QVariant()); }
        QString name() const;

    private:
        Dataset* m_ds;
        int m_column;
    };

    explicit Dataset(Connection* connection = nullptr, QObject* parent = nullptr);

    void setConnection(Connection* connection) { m_connection = connection; }
    Connection* connection() const { return m_connection; }

    void setSql(const QString& sql);
    QString sql() const { return m_sql; }
    // The table that posts go to; by default the table of a plain "select ... from <table>".
    // A dataset over a join is read-only unless it names its table here.
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    QString updateTable() const;
    // Hands out the id of an appended row of `table` when the row has none.
    void setIdProvider(std::function<qint64(const QString&)> provider) {
        m_idProvider = std::move(provider);
    }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Opens the statement; on failure the dataset stays closed and `error` says why.
    bool open(QString* error = nullptr);
    void close();
    // Runs the statement again, keeping the current row by id where it still exists.
    bool refresh(QString* error = nullptr);
    // Executes the statement as a command (no rows). Returns the number of rows affected, or -1.
    int execute(QString* error = nullptr);
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    QString lastError() const { return m_lastError; }

    int recordCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int row() const { return m_row; }
    bool setRow(int row);
    void first() { setRow(0); }
    void last() { setRow(recordCount() - 1); }
    bool next();
    bool prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_row <= 0; }

    QStringList fieldNames() const { return m_columns; }
    int fieldIndex(const QString& name) const;
    Field fieldByName(const QString& name);
    QVariant value(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    // Value of any row, as read (edits of the current row included).
    QVariant valueAt(int row, int column) const;
    void setValueAt(int row, int column, const QVariant& value);

    void edit();
    void append();
    void insert();
    bool post(QString* error = nullptr);
    void cancel();
    bool remove(QString* error = nullptr);
    bool locate(const QString& name, const QVariant& value);
    bool isModified() const;

    // Text stored for a value: dates as yyyy-mm-dd, booleans as 1/0.
    static QVariant storageValue(const QVariant& v);

signals:
    void opened();
    void closed();
    void currentRowChanged(int row);
    void stateChanged(Dataset::State state);
    void valueChanged(int row, int column);
    // Views begin their change on the about-to signal and end it on the done one.
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);

private:
    bool load(QString* error);
    void setState(State s);
    bool checkWritable(QString* error);
    QVariantMap columnDefaults(const QString& table) const;
    void fail(QString* error, const QString& text);

    Connection* m_connection = nullptr;
    QString m_sql;
    QString m_updateTable;
    std::function<qint64(const QString&)> m_idProvider;
    int m_tag = 0;
    State m_state = State::Inactive;
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
    int m_row = -1;
    bool m_eof = true;
    QVector<QVariant> m_buffer; // edit buffer of the current row
    QVector<bool> m_changed;    // columns changed in the buffer
    QString m_lastError;
};
