#pragma once

#include "reports/ReportData.h"

class Dataset;

// The rows of an open dataset as report data, read in place.
class DatasetReportData : public ReportData {
public:
    explicit DatasetReportData(const Dataset& ds) : m_ds(ds) {}
    int rowCount() const override;
    QStringList columns() const override;
    QVariant value(int row, const QString& column) const override;
    int columnIndex(const QString& column) const override;

private:
    const Dataset& m_ds;
};
