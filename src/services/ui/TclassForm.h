#pragma once

class QAbstractItemView;

// The grid service of the windows: what a grid shows, exported to a workbook.
class TclassForm {
public:
    // Writes the grid's rows and columns to <data folder>/export/book1.xlsx and opens it (see
    // ExcelExport::ExportGridToExcel); false when nothing could open it.
    static bool ExportGridToExcel(const QAbstractItemView& grid);
};
