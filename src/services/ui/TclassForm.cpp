/*
 * Hands the grid's model to ExcelExport; a view without a model gives false.
 */
#include "services/ui/TclassForm.h"

#include "services/ExcelExport.h"

#include <QAbstractItemView>

bool TclassForm::ExportGridToExcel(const QAbstractItemView& grid) {
    return grid.model() && ExcelExport::ExportGridToExcel(*grid.model());
}
