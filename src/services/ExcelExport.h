#pragma once

#include <QString>

class QAbstractItemModel;

// Writes what a grid shows into a real workbook: the column captions as the header row,
// numbers as numbers, dates as dates, everything else as text.
namespace ExcelExport {

bool writeWorkbook(const QAbstractItemModel& model, const QString& path, QString* error = nullptr);

// The first free name of book1.xlsx, book2.xlsx, ... in <data folder>/export/.
QString NextExportPath();

// Writes the workbook under NextExportPath() and opens it with the desktop's program for it.
// When nothing can open it, shows "未发现安装了 Excel !" with where the file is and returns
// false; the file stays.
bool ExportGridToExcel(const QAbstractItemModel& model, QString* writtenTo = nullptr);

} // namespace ExcelExport
