/*
 * Forwards each report-data query to the wrapped dataset; value resolves the column name to its
 * index on every call.
 */
#include "reports/DatasetReportData.h"

#include "data/Dataset.h"

int DatasetReportData::rowCount() const {
    return m_ds.recordCount();
}

QStringList DatasetReportData::columns() const {
    return m_ds.fieldNames();
}

int DatasetReportData::columnIndex(const QString& column) const {
    return m_ds.fieldIndex(column);
}

QVariant DatasetReportData::value(int row, const QString& column) const {
    return m_ds.valueAt(row, m_ds.fieldIndex(column));
}
