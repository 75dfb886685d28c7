#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

// How a grid shows one field of a dataset.
struct ColumnSpec {
    QString caption;
    QString field;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // "" as read, "0.00" fixed decimals, "date" yyyy-mm-dd, "check" a check box for 0/1,
    // "mask" stars in place of any value that is not null (passwords)
    QString format;
    bool visible = true;
    bool editable = false;
};

// A table model over a dataset for grids: one row per record, the columns of its specs (or every
// field when none are given). It follows the dataset's changes and moves its current row.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* ds, QList<ColumnSpec> columns = {}, QObject* parent = nullptr);

    void setColumns(QList<ColumnSpec> columns);
    const QList<ColumnSpec>& columns() const { return m_visible; }
    Dataset* dataset() const { return m_ds; }
    // Chooses a row highlight style (1..5, 0 for none) for each record.
    void setRowStyle(std::function<int(int row)> chooser) { m_rowStyle = std::move(chooser); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The text a grid cell shows.
    QString displayText(int row, int column) const;
    // A value as a cell with `format` shows it.
    static QString formatted(const QVariant& value, const QString& format);
    // What a grid cell answers for `role`, shared by the grid models: `value` gives the stored
    // value, `text` the display text, `style` the row's highlight style (0 for none).
    static QVariant cellData(int role, const ColumnSpec& column,
                             const std::function<QVariant()>& value,
                             const std::function<QString()>& text, int style);

private:
    int fieldColumn(int column) const;
    void rebuild();

    QPointer<Dataset> m_ds;
    QList<ColumnSpec> m_all;
    QList<ColumnSpec> m_visible;
    QVector<int> m_fieldIndex;
    std::function<int(int)> m_rowStyle;
};
