/*
 * Lists every room with its building, room number and display order, and lets the operator type
 * new order numbers straight into the grid. OrderModel tints the one editable column and turns
 * each typed entry into a whole number, refusing text or negative values before they reach the
 * dataset. Moving to another row sets the dataset row, and "保存新序号" posts what is still pending.
 * "清除全部顺序序号" first cancels any pending edit, then clears the orders through Rooms and reloads the
 * list. Closing the dialog drops an unsaved edit.
 */
#include "masterdata/ui/TfrmFwsx.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Rooms.h"
#include "services/Prompt.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order column takes whole numbers only, shown on light green.
class OrderModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the "顺序序号" column is built with editable set, so only that column gets the green
        // background.
        if (role == Qt::BackgroundRole && index.isValid() && columns()[index.column()].editable)
            return QBrush(QColor(0xC0, 0xDC, 0xC0));
        return DatasetModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        bool ok = false;
        // Parsing runs for every role, but its result only counts for EditRole: " 3 " is trimmed
        // to "3" and stored as 3, while "-1" or "2.5" makes setData return false and the cell
        // keeps its old value.
        const qlonglong order = value.toString().trimmed().toLongLong(&ok);
        if (role == Qt::EditRole && (!ok || order < 0))
            return false;
        // Edits reach the dataset as an integer rather than the typed string; other roles pass
        // their value through unchanged.
        return DatasetModel::setData(index, role == Qt::EditRole ? QVariant(order) : value, role);
    }
};

ColumnSpec column(const QString& caption, const QString& field, int width, bool editable) {
    ColumnSpec c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.editable = editable;
    // Editable columns are right-aligned like numbers; the others keep the ColumnSpec default.
    if (editable)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace

TfrmFwsx::TfrmFwsx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmFwsx"));
    setWindowTitle(QStringLiteral("房屋信息显示的顺序调整窗体"));
    auto* root = new QVBoxLayout(this);
    auto* note =
        new QLabel(QStringLiteral("房屋信息功能的房屋顺序将按照顺序序号进行前后显示，直接改变"
                                  "顺序序号，序号输入整数，从0开始输入，0为最上面第一个。"),
                   this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #800000;"));
    root->addWidget(note);

    // The dialog is the dataset's parent, so the dataset lives exactly as long as the window.
    m_ds = new Dataset(&DM->connection(), this);
    m_model =
        new OrderModel(m_ds,
                       {column(QStringLiteral("楼栋号"), QStringLiteral("expand7"), 90, false),
                        column(QStringLiteral("房号"), QStringLiteral("code"), 120, false),
                        column(QStringLiteral("顺序序号"), QStringLiteral("bm_id"), 90, true)},
                       this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets the operator start typing a number on the selected cell without
    // double-clicking it first.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < m_model->columns().size(); ++c)
        m_grid->setColumnWidth(c, m_model->columns()[c].width);
    root->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("清除全部顺序序号"), this);
    m_save = new QPushButton(QStringLiteral("保存新序号"), this);
    // With autoDefault off, pressing Enter to finish a cell edit cannot also fire "clear" or
    // "save".
    m_clear->setAutoDefault(false);
    m_save->setAutoDefault(false);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_save);
    root->addLayout(buttons);
    connect(m_clear, &QPushButton::clicked, this, &TfrmFwsx::clearAll);
    connect(m_save, &QPushButton::clicked, this, &TfrmFwsx::saveOrder);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Leaving a row posts what was typed in it.
                if (current.isValid() && m_ds->row() != current.row())
                    guarded([this, &current] {
                        // A failed row change is reported only while the dataset is in Edit state,
                        // which is when typed input was refused; in other states it is silent.
                        if (!m_ds->setRow(current.row()) && m_ds->state() == Dataset::State::Edit)
                            showInfo(m_ds->lastError());
                    });
            });
    reload();
    resize(420, 560);
}

void TfrmFwsx::reload() {
    guarded([this] { AllClasses().dataType.OpenSql(Rooms::orderSql(), *m_ds); });
}

void TfrmFwsx::clearAll() {
    if (!askYesNo(QStringLiteral("确定要清除所有的顺序序号吗？")))
        return;
    guarded([this] {
        // Pending edits are cancelled first, so an unsaved number is not left on a row the clear
        // and reload replace.
        m_ds->cancel();
        // When ClearOrder returns false, no message is shown and the list is not reloaded.
        if (!Rooms::ClearOrder())
            return;
        showInfo(QStringLiteral("序号清除成功！"));
        reload();
    });
}

void TfrmFwsx::saveOrder() {
    guarded([this] {
        QString error;
        // On failure the dataset's error text is shown and the list is left as it is, so the
        // operator can correct the entry.
        if (!m_ds->post(&error)) {
            showInfo(error);
            return;
        }
        showInfo(QStringLiteral("新序号保存成功！"));
    });
}

void TfrmFwsx::done(int result) {
    // An order typed and not saved is dropped rather than written unasked.
    if (m_ds->state() == Dataset::State::Edit)
        m_ds->cancel();
    QDialog::done(result);
}
