/*
 * Builds the table view and applies the model's widths by column index, so model->columns() must
 * hold an entry for each of the columnCount() columns; rows are 22 pixels high.
 */
#include "data/ui/RecordGrid.h"

#include "data/DatasetModel.h"

#include <QHeaderView>
#include <QTableView>

QTableView* makeRecordGrid(DatasetModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnWidth(c, model->columns().at(c).width);
    return grid;
}
