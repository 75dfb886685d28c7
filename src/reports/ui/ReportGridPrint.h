#pragma once

#include "data/DatasetModel.h"

#include <QString>

class QAbstractItemModel;

// Prints what a report grid shows (its visible columns, every row, the money totals) through
// the preview window.
// `columns` are the model's visible columns.
void printReportGrid(const QString& title, const QList<ColumnSpec>& columns,
                     const QAbstractItemModel& model);
