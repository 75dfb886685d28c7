/*
 * Gives ReportData its default case-insensitive column lookup and implements ReportTable, which
 * keeps column names and rows of QVariant values in memory. Rows may be shorter than the column
 * list: value() reads a missing trailing value as null, and setValue() pads a row with nulls up to
 * the column it writes, adding that column first when needed. fromJson() builds a whole table from
 * a JSON object with columns and rows arrays, turning whole numbers into qlonglong.
 */
#include "reports/ReportData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Linear scan over one copy of columns(); the first case-insensitive match wins, so of two names
// differing only in case the earlier index is returned.
int ReportData::columnIndex(const QString& column) const {
    const QStringList cols = columns();
    for (int i = 0; i < cols.size(); ++i) {
        if (cols.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ReportTable::value(int row, const QString& column) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    const int c = columnIndex(column);
    if (c < 0)
        return {};
    const QVariantList& values = m_rows.at(row);
    // A row appended with fewer values than there are columns has no entry at c, which reads as
    // null.
    return c < values.size() ? values.at(c) : QVariant();
}

int ReportTable::addColumn(const QString& column) {
    const int c = columnIndex(column);
    if (c >= 0)
        return c;
    // Existing rows are left as they are; value() reads the new column as null for them until
    // setValue() pads them.
    m_columns << column;
    return int(m_columns.size()) - 1;
}

void ReportTable::appendRow(const QVariantList& values) {
    m_rows << values;
}

void ReportTable::setValue(int row, const QString& column, const QVariant& value) {
    if (row < 0 || row >= m_rows.size())
        return;
    // Going through addColumn means writing to an unknown name adds that column instead of
    // failing.
    const int c = addColumn(column);
    QVariantList& values = m_rows[row];
    // Padding example: a row of 2 values written at column 4 gets nulls at 2 and 3, then the value
    // at 4.
    while (values.size() <= c)
        values << QVariant();
    values[c] = value;
}

bool ReportTable::fromJson(const QByteArray& json, ReportTable* table, QString* error) {
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull())
        return fail(parseError.errorString());
    // A top-level array gives an empty object here, so it fails the check below.
    const QJsonObject root = doc.object();
    if (!root.value(QLatin1String("columns")).isArray() ||
        !root.value(QLatin1String("rows")).isArray())
        return fail(QStringLiteral("需要 columns 和 rows 两个数组"));
    // Built in a local table so *table is only replaced once the whole text has been read.
    ReportTable result;
    for (const QJsonValue& c : root.value(QLatin1String("columns")).toArray())
        result.m_columns << c.toString();
    for (const QJsonValue& r : root.value(QLatin1String("rows")).toArray()) {
        QVariantList values;
        // An entry of rows that is not an array becomes an empty row.
        for (const QJsonValue& v : r.toArray()) {
            // JSON numbers are all doubles: 3.0 becomes qlonglong 3 so it prints as an integer,
            // while 2.5 stays a double and strings and bools go through toVariant().
            if (v.isNull())
                values << QVariant();
            else if (v.isDouble() && v.toDouble() == double(qlonglong(v.toDouble())))
                values << QVariant(qlonglong(v.toDouble()));
            else
                values << v.toVariant();
        }
        result.m_rows << values;
    }
    *table = result;
    return true;
}
