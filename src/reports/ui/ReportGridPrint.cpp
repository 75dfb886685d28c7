#include "reports/ui/ReportGridPrint.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "reports/GridPrint.h"
#include "reports/ReportEngine.h"
#include "reports/ui/TFrmPreView.h"
#include "services/Prompt.h"

void printReportGrid(const QString& title, const QList<ColumnSpec>& columns,
                     const QAbstractItemModel& model) {
    QList<GridPrint::Column> cols;
    ReportTable data;
    QStringList fields;
    for (const ColumnSpec& c : columns) {
        const bool money = c.format == QLatin1String("0.00");
        cols.append(
            {c.caption.isEmpty() ? c.field : c.caption, c.field, qMax(1, c.width) / 10.0, money});
        fields << c.field;
    }
    data = ReportTable(fields);
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << (cols[c].money ? model.data(model.index(r, c), Qt::EditRole)
                                  : QVariant(model.data(model.index(r, c), Qt::DisplayRole)));
        data.appendRow(row);
    }
    ReportEngine engine;
    if (!engine.loadFromData(GridPrint::templateXml(title, cols))) {
        showInfo(engine.errorString());
        return;
    }
    engine.setData(&data);
    if (!engine.prepare()) {
        showInfo(engine.errorString());
        return;
    }
    TFrmPreView::shared()->showReport(engine.prepared());
}
