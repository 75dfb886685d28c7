/*
 * Client picker dialog: a list of clients with the room number of each client's lease, a name
 * search with an initials type-ahead, and a quick-add panel bound to the same dataset. pick() runs
 * it modally and returns Picked::client(). The constructor clears that value, so it stays empty
 * unless "选择客户" or "保存并选择" sets it before accept(). isAdding() (Insert or Edit state) decides
 * which side is usable. Each step that changes the dataset state must then call showState() to
 * swap the enabled list and panel controls.
 */
#include "masterdata/ui/TfrmSel_client.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/ui/DataBinder.h"
#include "masterdata/Clients.h"
#include "services/QuickSearch.h"
#include "services/ui/TypeAheadList.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The picker's list, whose "房号" column names the room of the client's lease.
class ClientPickModel : public DatasetModel {
public:
    // Column 0 reads field expand8 but displays a room code: if expand8 holds 42 and the map has
    // 42 → "A-101", the cell shows "A-101". An id missing from the map shows an empty string.
    ClientPickModel(Dataset* ds, QObject* parent) : DatasetModel(ds, makeColumns(), parent) {}
    void setRoomCodes(QHash<qint64, QString> codes) {
        // The reset makes views repaint the room column after the map changes, and it fires any
        // modelReset handler connected at that time.
        beginResetModel();
        m_codes = std::move(codes);
        endResetModel();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && index.column() == 0 && role == Qt::DisplayRole)
            return m_codes.value(DatasetModel::data(index, Qt::EditRole).toLongLong());
        return DatasetModel::data(index, role);
    }

private:
    static QList<ColumnSpec> makeColumns() {
        auto c = [](const QString& caption, const QString& field, int width) {
            ColumnSpec s;
            s.caption = caption;
            s.field = field;
            s.width = width;
            return s;
        };
        return {c(QStringLiteral("房号"), QStringLiteral("expand8"), 80),
                c(QStringLiteral("客户名称"), QStringLiteral("name"), 110),
                c(QStringLiteral("性别"), QStringLiteral("expand1"), 45),
                c(QStringLiteral("身份证号"), QStringLiteral("expand2"), 160)};
    }
    QHash<qint64, QString> m_codes;
};

QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmSel_client::TfrmSel_client(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSel_client"));
    setWindowTitle(QStringLiteral("客户选择窗体"));
    // Starts from an empty pick, so closing the dialog without choosing returns an empty
    // PickedClient.
    Picked::client() = {};

    auto* root = new QVBoxLayout(this);
    m_bar = new QGroupBox(QStringLiteral("快速定位"), this);
    auto* row = new QHBoxLayout(m_bar);
    row->addWidget(new QLabel(QStringLiteral("客户名称："), m_bar));
    m_name = new QLineEdit(m_bar);
    m_name->setMinimumWidth(140);
    row->addWidget(m_name);
    m_query = button(QStringLiteral("查询显示"), m_bar);
    row->addWidget(m_query);
    row->addStretch();
    root->addWidget(m_bar);

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 3);
    m_ds = new Dataset(&DM->connection(), this);
    // Records added through the quick-add panel get their id from DM->NextId for the table.
    m_ds->setIdProvider([](const QString& table) { return DM->NextId(table); });
    auto* model = new ClientPickModel(m_ds, this);
    m_model = model;
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < m_model->columns().size(); ++c)
        m_grid->setColumnWidth(c, m_model->columns()[c].width);
    left->addWidget(m_grid, 1);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addStretch();
    m_choose = button(QStringLiteral("选择客户"), this);
    chooseRow->addWidget(m_choose);
    left->addLayout(chooseRow);

    m_panel = new QGroupBox(QStringLiteral("快速增加客户资料并自动选择"), this);
    auto* form = new QFormLayout(m_panel);
    auto addLine = [this, form](const QString& label, const QString& field) {
        auto* e = new QLineEdit(m_panel);
        form->addRow(label, e);
        m_boxes.insert(field, e);
        return e;
    };
    addLine(QStringLiteral("客户名称："), QStringLiteral("name"));
    QLineEdit* idBox = addLine(QStringLiteral("身份证号："), QStringLiteral("expand2"));
    auto* sex = new QComboBox(m_panel);
    sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // No sex is preselected, so a quick-added client gets one only if the operator picks it.
    sex->setCurrentIndex(-1);
    form->addRow(QStringLiteral("性别："), sex);
    m_boxes.insert(QStringLiteral("expand1"), sex);
    addLine(QStringLiteral("籍贯："), QStringLiteral("expand5"));
    addLine(QStringLiteral("出生日期："), QStringLiteral("expand9"))
        ->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    addLine(QStringLiteral("联系电话："), QStringLiteral("expand4"));
    auto* panelButtons = new QHBoxLayout;
    m_new = button(QStringLiteral("新增"), this);
    m_save = button(QStringLiteral("保存并选择"), this);
    m_cancel = button(QStringLiteral("取消"), this);
    panelButtons->addWidget(m_new);
    panelButtons->addWidget(m_save);
    panelButtons->addWidget(m_cancel);
    auto* right = new QVBoxLayout;
    right->addWidget(m_panel);
    right->addLayout(panelButtons);
    right->addStretch();
    body->addLayout(right, 2);

    m_binder = new DataBinder(m_ds, this);
    // m_boxes is keyed by field name, so each key is the dataset field its widget is bound to.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        m_binder->bind(it.value(), it.key());
    // Focus leaving the ID-number box is handled in eventFilter below.
    idBox->installEventFilter(this);

    m_typeAhead = new TypeAheadList(m_name, &QuickSearch::FilterByInitials);
    // Room codes are loaded before the list, so the first paint already has them.
    guarded([this, model] {
        model->setRoomCodes(Clients::roomCodesById());
        AllClasses().dataType.OpenSql(Clients::pickerAllSql(), *m_ds);
        m_typeAhead->setEntries(DM->ActiveClientNames());
    });

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // While adding, a grid row change must not move the dataset off the record being
                // entered.
                if (current.isValid() && !isAdding() && m_ds->row() != current.row())
                    m_ds->setRow(current.row());
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reload, the grid follows the dataset's current row, or row 0 when that row is
        // negative.
        if (m_model->rowCount() > 0 && !isAdding())
            m_grid->setCurrentIndex(m_model->index(qMax(0, m_ds->row()), 0));
    });
    // The handlers above were connected after the first load, so the first row is selected here by
    // hand.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TfrmSel_client::choose);
    connect(m_query, &QPushButton::clicked, this, &TfrmSel_client::runQuery);
    connect(m_choose, &QPushButton::clicked, this, &TfrmSel_client::choose);
    connect(m_new, &QPushButton::clicked, this, &TfrmSel_client::addNew);
    connect(m_save, &QPushButton::clicked, this, &TfrmSel_client::saveAndChoose);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmSel_client::cancelAdd);
    showState();
    resize(760, 440);
}

PickedClient TfrmSel_client::pick(QWidget* parent) {
    TfrmSel_client picker(parent);
    picker.exec();
    return Picked::client();
}

// Edit counts as adding too, so any open edit locks the list side just like an insert.
bool TfrmSel_client::isAdding() const {
    return m_ds->state() == Dataset::State::Insert || m_ds->state() == Dataset::State::Edit;
}

void TfrmSel_client::showState() {
    const bool adding = isAdding();
    m_panel->setEnabled(adding);
    m_save->setEnabled(adding);
    m_cancel->setEnabled(adding);
    m_new->setEnabled(!adding);
    m_bar->setEnabled(!adding);
    m_grid->setEnabled(!adding);
    m_choose->setEnabled(!adding);
}

// Scans the id field row by row. It returns true only when selecting the grid row actually moved
// the dataset there through the currentRowChanged handler. It returns false if there is no id
// field, the id is not found, or an add is in progress.
bool TfrmSel_client::selectClient(qint64 id) {
    const int idColumn = m_ds->fieldIndex(QStringLiteral("id"));
    for (int r = 0; idColumn >= 0 && r < m_ds->recordCount(); ++r)
        if (m_ds->valueAt(r, idColumn).toLongLong() == id) {
            m_grid->setCurrentIndex(m_model->index(r, 0));
            return m_ds->row() == r;
        }
    return false;
}

// Searching is ignored during an add, since reopening the dataset would replace the record being
// entered.
void TfrmSel_client::runQuery() {
    if (isAdding())
        return;
    guarded([this] {
        AllClasses().dataType.OpenSql(Clients::pickerSearchSql(m_name->text().trimmed()), *m_ds);
    });
}

void TfrmSel_client::choose() {
    // Nothing is picked while adding or when there is no current record, so a double-click on an
    // empty grid does nothing.
    if (isAdding() || !m_ds->isOpen() || m_ds->isEmpty())
        return;
    Picked::client() = Clients::pickedFromCurrent(*m_ds);
    accept();
}

void TfrmSel_client::addNew() {
    guarded([this] {
        // The panel is enabled and focus moved to the name only when Rooms' counterpart
        // QuickAddNew reports success; otherwise the state is left unchanged.
        if (Clients::QuickAddNew(*m_ds)) {
            showState();
            m_boxes.value(QStringLiteral("name"))->setFocus(Qt::OtherFocusReason);
        }
    });
}

void TfrmSel_client::saveAndChoose() {
    guarded([this] {
        PickedClient chosen;
        // On failure the dialog stays open in adding state so the entry can be corrected.
        if (!Clients::QuickAddSave(*m_ds, &chosen))
            return;
        Picked::client() = chosen;
        // showState runs before accept so the controls match the posted state if the dialog object
        // is used again.
        showState();
        accept();
    });
}

void TfrmSel_client::cancelAdd() {
    // Dropping the insert returns the dataset to browsing, and showState then re-enables the list
    // side.
    m_ds->cancel();
    showState();
}

bool TfrmSel_client::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == m_boxes.value(QStringLiteral("expand2")) &&
        isAdding()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost because the window was deactivated or a popup opened does not count as
        // leaving the box, so ApplyIdNumber runs only when the operator moves to another control.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded([this] {
                Clients::ApplyIdNumber(
                    *m_ds,
                    static_cast<QLineEdit*>(m_boxes.value(QStringLiteral("expand2")))->text());
            });
    }
    // The event is never consumed here; the box still receives its own focus-out handling.
    return QDialog::eventFilter(watched, event);
}

void TfrmSel_client::done(int result) {
    // A client half-typed in the quick add is dropped, never posted unasked.
    if (isAdding())
        m_ds->cancel();
    QDialog::done(result);
}
