#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows a report is filled from. Column names are matched without regard to case, as
// the print queries spell them in either case. Numbers come as double or qlonglong, dates
// as QDate or 'yyyy-mm-dd' texts, and a null value as an invalid QVariant.
class ReportData {
public:
    virtual ~ReportData() = default;
    virtual int rowCount() const = 0;
    virtual QStringList columns() const = 0;
    // An invalid QVariant for a null value, an unknown column or a row out of range.
    virtual QVariant value(int row, const QString& column) const = 0;
    // Position of `column` in columns(), or -1; the default looks it up without regard to case.
    virtual int columnIndex(const QString& column) const;
    bool hasColumn(const QString& column) const { return columnIndex(column) >= 0; }
};

// Rows held in memory: for callers that build their rows themselves, and for tests.
class ReportTable : public ReportData {
public:
    ReportTable() = default;
    explicit ReportTable(const QStringList& columns) : m_columns(columns) {}

    int rowCount() const override { return int(m_rows.size()); }
    QStringList columns() const override { return m_columns; }
    QVariant value(int row, const QString& column) const override;

    // Adds a column (empty in every existing row) unless it is there; returns its index.
    int addColumn(const QString& column);
    // Appends a row; missing trailing values are null.
    void appendRow(const QVariantList& values);
    void setValue(int row, const QString& column, const QVariant& value);
    void clear() { m_rows.clear(); }

    // Reads {"columns": [...], "rows": [[...], ...]}; JSON null is a null value.
    // Returns false and describes the fault in `error` when the text is not of that shape.
    static bool fromJson(const QByteArray& json, ReportTable* table, QString* error = nullptr);

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};
