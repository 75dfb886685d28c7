#pragma once

#include <QString>

class DatasetModel;

// Prints what a report grid shows (its visible columns, every row, the money totals) through
// the preview window.
void printReportGrid(const QString& title, const DatasetModel& model);
