#pragma once

#include "reports/PrintTemplate.h"

class QWidget;

// The bill prints of the payment windows: one query, one template, the shared preview.
namespace BillPrintUi {

// Opens `sql` and, unless it is empty ("没有数据打印" when `sayWhenEmpty`), prints it with
// `file` through the preview window. False when nothing was shown.
bool PrintQuery(const QString& file, const QString& sql, const ReportTexts& texts,
                bool sayWhenEmpty = true);

// Batch printing of many bills: prepares them with a busy indicator, then asks where they go
// — preview, printer or one PDF file — and shows page progress while printing or writing.
bool PrintMany(QWidget* parent, const QString& file, const QString& sql, const ReportTexts& texts);

} // namespace BillPrintUi
