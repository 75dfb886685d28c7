#pragma once

#include "data/DatasetModel.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;

// A read-only table model for browse grids over statements with very many rows (years of bills):
// it counts the rows when opened and reads them from the database a page at a time, only the
// pages a grid or caller asks for, keeping the most recently used few. Statements are
// Access-dialect text; columns and row styles are given as for DatasetModel.
class BrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BrowseModel(Connection* connection, QList<ColumnSpec> columns = {},
                         QObject* parent = nullptr);

    void setConnection(Connection* connection) { m_connection = connection; }
    // Rows read per statement, and how many pages are kept; applies from the next open.
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    void setCachedPages(int pages);

    // Counts the statement's rows and learns its columns; reads no row yet. On failure the
    // model is empty and `error` says why.
    bool open(const QString& accessSql, QString* error = nullptr);
    // Runs the statement again (rows may have been added or changed).
    bool refresh(QString* error = nullptr);
    void close();
    bool isOpen() const { return m_open; }
    QString sql() const { return m_sql; }
    QString lastError() const { return m_lastError; }

    void setColumns(QList<ColumnSpec> columns);
    const QList<ColumnSpec>& columns() const { return m_visible; }
    // Chooses a row highlight style (1..5, 0 for none) for each record.
    void setRowStyle(std::function<int(int row)> chooser) { m_rowStyle = std::move(chooser); }

    int recordCount() const { return m_count; }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    // The value of any row, read from the database with its page when not held.
    QVariant valueAt(int row, int field) const;
    QVariant value(int row, const QString& name) const { return valueAt(row, fieldIndex(name)); }
    // The sum of a column over every row, computed by the database.
    double total(const QString& field, QString* error = nullptr) const;
    // The sums of several columns in one pass over the rows, in the order asked; a column the
    // statement lacks sums to 0.
    QList<double> totals(const QStringList& fields, QString* error = nullptr) const;

    // Rows read from the database since the last open, and rows held now.
    qint64 rowsRead() const { return m_rowsRead; }
    int rowsHeld() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text a grid cell shows.
    QString displayText(int row, int column) const;

signals:
    // A page could not be read (the database changed under the grid, say).
    void readFailed(const QString& error) const;

private:
    using Page = QVector<QVector<QVariant>>;
    const Page* page(int number) const;
    QString pageSql() const;
    void rebuild();

    Connection* m_connection = nullptr;
    QString m_sql;        // as given
    QString m_translated; // the SQLite statement
    bool m_open = false;
    int m_count = 0;
    QStringList m_fields;
    QList<ColumnSpec> m_all;
    QList<ColumnSpec> m_visible;
    QVector<int> m_fieldIndex;
    std::function<int(int)> m_rowStyle;
    int m_pageSize = 256;
    int m_cachedPages = 16;
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent; // page numbers, most recently used last
    mutable qint64 m_rowsRead = 0;
    mutable QString m_lastError;
};
