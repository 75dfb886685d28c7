#pragma once

class DatasetModel;
class QTableView;
class QWidget;

// A read-only grid of a dataset's rows: whole rows, one at a time, in the model's column
// widths, without row numbers. The window connects what the current row means to it.
QTableView* makeRecordGrid(DatasetModel* model, QWidget* parent = nullptr);
