/*
 * Builds the room picker: a search bar with a room-code box and a query button, a read-only grid
 * over a Dataset shown through a DatasetModel, and the 选择 and 返回 buttons. The constructor clears
 * Picked::room(), loads every room and the type-ahead entries, then keeps the grid's current row
 * and the dataset's row in step in both directions. runQuery reopens the same dataset with the
 * search statement, and the model reset that follows reselects a row. choose copies the current
 * record into Picked::room() and accepts, and pick() returns that value once exec() ends.
 */
#include "masterdata/ui/TfrmSel_fw.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Rooms.h"
#include "services/QuickSearch.h"
#include "services/ui/TypeAheadList.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds one grid column spec; only the "0.00" format is right-aligned (the rent column), while
// "date", "check" and no format keep the default alignment.
ColumnSpec column(const QString& caption, const QString& field, int width,
                  const QString& format = {}) {
    ColumnSpec c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.format = format;
    if (format == QLatin1String("0.00"))
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace

TfrmSel_fw::TfrmSel_fw(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSel_fw"));
    setWindowTitle(QStringLiteral("房屋选择窗体"));
    // Cleared before anything else, so that leaving by 返回 or by the window's close button makes
    // pick() return an empty value rather than an earlier choice.
    Picked::room() = {};

    auto* root = new QVBoxLayout(this);
    auto* bar = new QGroupBox(QStringLiteral("快速定位"), this);
    auto* row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("房号："), bar));
    m_room = new QLineEdit(bar);
    m_room->setMinimumWidth(140);
    row->addWidget(m_room);
    m_query = new QPushButton(QStringLiteral("查询显示"), bar);
    // Without this, Enter pressed in the room box could trigger the button as the dialog's
    // default; the same is done for 选择 and 返回 below.
    m_query->setAutoDefault(false);
    row->addWidget(m_query);
    row->addStretch();
    root->addWidget(bar);

    m_ds = new Dataset(&DM->connection(), this);
    m_model = new DatasetModel(
        m_ds,
        {column(QStringLiteral("楼栋号"), QStringLiteral("expand7"), 70),
         column(QStringLiteral("房号"), QStringLiteral("code"), 90),
         column(QStringLiteral("房屋类型"), QStringLiteral("fwlx"), 80),
         column(QStringLiteral("房屋租金"), QStringLiteral("expand5"), 80, QStringLiteral("0.00")),
         column(QStringLiteral("租金有效期"), QStringLiteral("zjyxq"), 90, QStringLiteral("date")),
         column(QStringLiteral("已入住"), QStringLiteral("expand10"), 50, QStringLiteral("check")),
         [] {
             // Built in a lambda only so that visible can be set on a spec made by column().
             ColumnSpec c = column(QStringLiteral("出租类型"), QStringLiteral("expand18"), 80);
             c.visible = false;
             return c;
         }()},
        this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Widths are applied by position, so grid column c takes the width of spec c in the model's
    // list.
    for (int c = 0; c < m_model->columns().size(); ++c)
        m_grid->setColumnWidth(c, m_model->columns()[c].width);
    root->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_choose = new QPushButton(QStringLiteral("选择"), this);
    m_back = new QPushButton(QStringLiteral("返回"), this);
    m_choose->setAutoDefault(false);
    m_back->setAutoDefault(false);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_back);
    root->addLayout(buttons);

    // Filters the room-code entries by substring as the operator types in the room box.
    m_typeAhead = new TypeAheadList(m_room, &QuickSearch::FilterBySubstring);
    guarded([this] {
        // Both loads run once, when the dialog opens: the codes offered while typing, and the
        // unfiltered room list from Rooms::allSql().
        m_typeAhead->setEntries(DM->RoomCodeList());
        AllClasses().dataType.OpenSql(Rooms::allSql(), *m_ds);
    });

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The row test avoids calling setRow again when the dataset is already on that
                // row, for example when the modelReset handler below set the grid from the
                // dataset's own row.
                if (current.isValid() && m_ds->row() != current.row())
                    m_ds->setRow(current.row());
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reopen, reselects the dataset's current row; qMax clamps a negative row such as
        // -1 to row 0.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentIndex(m_model->index(qMax(0, m_ds->row()), 0));
    });
    // The first load ran before the modelReset connection existed, so the first row is selected
    // here by hand.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfrmSel_fw::choose);
    connect(m_query, &QPushButton::clicked, this, &TfrmSel_fw::runQuery);
    connect(m_choose, &QPushButton::clicked, this, &TfrmSel_fw::choose);
    connect(m_back, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 460);
}

PickedRoom TfrmSel_fw::pick(QWidget* parent) {
    // The exec() result is not used; the answer is whatever Picked::room() holds, set by choose()
    // or left empty by the constructor.
    TfrmSel_fw picker(parent);
    picker.exec();
    return Picked::room();
}

bool TfrmSel_fw::selectRoom(qint64 id) {
    // Scans the id column row by row; with no id column, or when no row matches, it returns false
    // without moving the selection.
    const int idColumn = m_ds->fieldIndex(QStringLiteral("id"));
    for (int r = 0; idColumn >= 0 && r < m_ds->recordCount(); ++r)
        if (m_ds->valueAt(r, idColumn).toLongLong() == id) {
            m_grid->setCurrentIndex(m_model->index(r, 0));
            // Setting the grid index moves the dataset through the currentRowChanged handler, so
            // this reports whether that move actually took place.
            return m_ds->row() == r;
        }
    return false;
}

void TfrmSel_fw::runQuery() {
    guarded([this] {
        // The typed room text is trimmed before it goes into the search statement.
        AllClasses().dataType.OpenSql(Rooms::searchSql(m_room->text().trimmed()), *m_ds);
    });
}

void TfrmSel_fw::choose() {
    // Does nothing on a closed or empty list, so a double click on an empty grid neither fills
    // Picked::room() nor closes the dialog.
    if (!m_ds->isOpen() || m_ds->isEmpty())
        return;
    Picked::room() = Rooms::pickedFromCurrent(*m_ds);
    accept();
}
