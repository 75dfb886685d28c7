/*
 * Presents a Dataset as a flat Qt table for grids. rebuild turns the column specs (or, with none,
 * every field) into the visible column list and a parallel list of dataset field indexes, and
 * every cell lookup goes through that mapping. The dataset's signals drive the model: open and
 * close reset it, valueChanged becomes dataChanged for each grid column showing that field, and
 * the about-to and done row signals bracket Qt's row insertion and removal. Roles are answered by
 * the static cellData so other grid models can share it, and edits go back to the dataset through
 * setValueAt.
 */
#include "data/DatasetModel.h"

#include "data/Dataset.h"
#include "data/TDM.h"

#include <QBrush>

DatasetModel::DatasetModel(Dataset* ds, QList<ColumnSpec> columns, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_all(std::move(columns)) {
    rebuild();
    // Opening and closing can change the field list, so the whole mapping is rebuilt inside a
    // reset.
    connect(ds, &Dataset::opened, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(ds, &Dataset::closed, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    // One field can be shown by several grid columns, so every column mapped to it is refreshed,
    // not only the first.
    connect(ds, &Dataset::valueChanged, this, [this](int row, int field) {
        for (int c = 0; c < m_fieldIndex.size(); ++c)
            if (m_fieldIndex[c] == field)
                emit dataChanged(index(row, c), index(row, c));
    });
    // These pairs stay balanced only if the dataset emits each about-to signal before its done
    // signal; a done signal alone would end a change Qt never began.
    connect(ds, &Dataset::aboutToInsertRow, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(ds, &Dataset::rowInserted, this, [this] { endInsertRows(); });
    connect(ds, &Dataset::aboutToRemoveRow, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(ds, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
}

void DatasetModel::setColumns(QList<ColumnSpec> columns) {
    beginResetModel();
    m_all = std::move(columns);
    rebuild();
    endResetModel();
}

// Keeps m_fieldIndex parallel to m_visible, one entry per shown column; a null dataset leaves both
// empty, so the model has no columns.
void DatasetModel::rebuild() {
    m_visible.clear();
    m_fieldIndex.clear();
    if (!m_ds)
        return;
    // With no specs, every field shows under its own name, with the default width and format.
    if (m_all.isEmpty()) {
        for (const QString& f : m_ds->fieldNames()) {
            ColumnSpec column;
            column.caption = f;
            column.field = f;
            m_visible << column;
            m_fieldIndex << m_ds->fieldIndex(f);
        }
        return;
    }
    // Hidden specs are dropped here, so view column numbers count only visible ones; m_all keeps
    // them for a later setColumns.
    for (const ColumnSpec& column : std::as_const(m_all)) {
        if (!column.visible)
            continue;
        m_visible << column;
        m_fieldIndex << m_ds->fieldIndex(column.field);
    }
}

int DatasetModel::fieldColumn(int column) const {
    // A column outside the mapping gives -1, which callers treat as a column with no field.
    return m_fieldIndex.value(column, -1);
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_visible.size();
}

QString DatasetModel::displayText(int row, int column) const {
    const int f = fieldColumn(column);
    if (f < 0)
        return {};
    return formatted(m_ds->valueAt(row, f), m_visible[column].format);
}

// Null is tested first, so a masked or formatted cell with no value shows nothing.
QString DatasetModel::formatted(const QVariant& v, const QString& format) {
    if (v.isNull())
        return {};
    // Check columns show no text; their box comes from the check-state role.
    if (format == QLatin1String("check"))
        return {};
    if (format == QLatin1String("mask"))
        return QStringLiteral("******");
    // Keeps the date part of a stored value: "2014-08-01 09:05:00" shows as "2014-08-01".
    if (format == QLatin1String("date"))
        return v.toString().left(10);
    // Decimals are the characters after the dot: "0.00" gives 2, so 3.14159 shows as "3.14"; "0"
    // gives none.
    if (format.startsWith(QLatin1String("0"))) {
        const int dot = format.indexOf(QLatin1Char('.'));
        const int decimals = dot < 0 ? 0 : format.size() - dot - 1;
        return QString::number(v.toDouble(), 'f', decimals);
    }
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as "0.3".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_ds)
        return {};
    const int row = index.row(), col = index.column();
    // The row style chooser runs only for brush roles, and the value and text lambdas run only
    // when cellData asks for them.
    const bool styled = role == Qt::BackgroundRole || role == Qt::ForegroundRole;
    return DatasetModel::cellData(
        role, m_visible[col], [&] { return m_ds->valueAt(row, fieldColumn(col)); },
        [&] { return displayText(row, col); }, styled && m_rowStyle ? m_rowStyle(row) : 0);
}

QVariant DatasetModel::cellData(int role, const ColumnSpec& column,
                                const std::function<QVariant()>& value,
                                const std::function<QString()>& text, int style) {
    switch (role) {
    case Qt::DisplayRole:
        return text();
    case Qt::EditRole:
        return value();
    case Qt::CheckStateRole:
        // Any nonzero number counts as checked, so 1, "1" and 1.0 all tick the box.
        if (column.format == QLatin1String("check"))
            return value().toDouble() != 0 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return int(column.alignment);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        // Style 0 or less means no highlight, leaving the view's own colours.
        if (style <= 0)
            return {};
        const RowStyle s = TDM::rowStyle(style);
        return QBrush(role == Qt::BackgroundRole ? s.background : s.text);
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_visible.size())
        return m_visible[section].caption;
    if (orientation == Qt::Horizontal && role == Qt::SizeHintRole && section < m_visible.size())
        return QSize(m_visible[section].width, 22);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_visible[index.column()].editable) {
        // Check columns toggle in place instead of opening an editor.
        f |= m_visible[index.column()].format == QLatin1String("check") ? Qt::ItemIsUserCheckable
                                                                        : Qt::ItemIsEditable;
    }
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !m_visible[index.column()].editable)
        return false;
    const int f = fieldColumn(index.column());
    if (f < 0)
        return false;
    // A tick stores 1 and an untick 0. No dataChanged is emitted here; views see the change only
    // if the dataset emits valueChanged.
    if (role == Qt::CheckStateRole)
        m_ds->setValueAt(index.row(), f, value.toInt() == Qt::Checked ? 1 : 0);
    else if (role == Qt::EditRole)
        m_ds->setValueAt(index.row(), f, value);
    else
        return false;
    return true;
}
