/*
 * Builds the shared editing dialog and drives its commands: the constructor lays out the command
 * bar, the grid with its pop-up menu and the disabled input panel; a subclass then calls
 * setDataset to attach a dataset, model and binder, bindField for each input, and fills the on...
 * hooks that runCommand dispatches. The grid's current row and the dataset's row follow each
 * other, guarded by m_syncingRow. Closing paths (reject, done, the destructor) cancel or ask about
 * an unsaved record, and the destructor puts back the form kind that was current when the window
 * was built.
 */
#include "data/ui/EditWindowBase.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/LeaveRules.h"
#include "data/RuntimeSettings.h"
#include "data/ui/DataBinder.h"
#include "data/ui/DmWidgets.h"
#include "services/ExcelExport.h"
#include "services/Prompt.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

EditWindowBase::EditWindowBase(QWidget* parent) : QDialog(parent) {
    const RuntimeSettings& s = RuntimeSettings::instance();
    // Copied once: the tags and the toggle use this window's kind even after a later window
    // changes the setting.
    m_formKind = s.formKind;
    setProperty("formKind", m_formKind); // sizes are remembered per page
    m_kindBefore = s.previousFormKind;
    setWindowTitle(s.formCaption);

    auto* root = new QVBoxLayout(this);
    m_commandBar = new QHBoxLayout;
    root->addLayout(m_commandBar);
    const QList<QPair<Command, QString>> commands = {
        {Command::New, QStringLiteral("新增")},    {Command::Edit, QStringLiteral("编辑")},
        {Command::Delete, QStringLiteral("删除")}, {Command::Export, QStringLiteral("导出")},
        {Command::Save, QStringLiteral("保存")},   {Command::Cancel, QStringLiteral("取消")},
        {Command::Refresh, QStringLiteral("刷新")}};
    for (const auto& [command, text] : commands) {
        auto* b = new QPushButton(text, this);
        // Not an auto-default, so Enter in the dialog presses no command; the event filter uses
        // Enter to move between boxes.
        b->setAutoDefault(false);
        tagWithFormKind(b);
        connect(b, &QPushButton::clicked, this, [this, c = command] { runCommand(c); });
        m_commandBar->addWidget(b);
        m_buttons.insert(command, b);
    }
    // Starts in browsing: 保存 and 取消 wait for an edit, and 刷新 is hidden though runCommand still
    // reaches it.
    m_buttons[Command::Refresh]->hide();
    m_buttons[Command::Save]->setEnabled(false);
    m_buttons[Command::Cancel]->setEnabled(false);
    m_commandBar->addStretch();

    m_aboveGrid = new QVBoxLayout;
    root->addLayout(m_aboveGrid);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 3);
    m_grid = new QTableView(this);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    tagWithFormKind(m_grid);
    left->addWidget(m_grid, 1);
    m_belowGrid = new QVBoxLayout;
    left->addLayout(m_belowGrid);

    m_panel = new QGroupBox(this);
    // Disabled until the toggle flips it for an edit; all input goes through the panel, as the
    // grid never edits.
    m_panel->setEnabled(false);
    tagWithFormKind(m_panel);
    body->addWidget(m_panel, 2);

    m_menu = new QMenu(this);
    const QList<QPair<Command, QPair<QString, QKeySequence>>> items = {
        {Command::New, {QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_A)}},
        {Command::Edit, {QStringLiteral("编辑"), QKeySequence(Qt::CTRL | Qt::Key_E)}},
        {Command::Delete, {QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {Command::Export, {QStringLiteral("用Excel导出数据"), QKeySequence()}}};
    for (const auto& [command, item] : items) {
        QAction* a = m_menu->addAction(item.first);
        a->setShortcut(item.second);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // the shortcuts work anywhere in the window
        connect(a, &QAction::triggered, this, [this, c = command] {
            // Only what the buttons allow: no new record while one is pending.
            if (m_buttons[Command::New]->isEnabled())
                runCommand(c);
        });
    }
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_grid->viewport()->mapToGlobal(at)); });
    resize(980, 540);
}

EditWindowBase::~EditWindowBase() {
    // A pending edit or insert is cancelled before the window goes.
    if (isEditing())
        m_ds->cancel();
    RuntimeSettings::instance().formKind = m_kindBefore;
}

QPushButton* EditWindowBase::commandButton(Command command) const {
    return m_buttons.value(command);
}

bool EditWindowBase::isEditing() const {
    return m_ds &&
           (m_ds->state() == Dataset::State::Edit || m_ds->state() == Dataset::State::Insert);
}

void EditWindowBase::tagWithFormKind(QWidget* widget) {
    widget->setProperty("tag", m_formKind);
}

void EditWindowBase::runCommand(Command command) {
    switch (command) {
    case Command::New:
        onNew();
        break;
    case Command::Edit:
        onEdit();
        break;
    case Command::Delete:
        onDelete();
        break;
    case Command::Export:
        onExport();
        break;
    case Command::Save: {
        // The id of the record being saved, to find it again in the reopened list.
        const QVariant id = m_ds && m_ds->isOpen() && m_ds->row() >= 0 &&
                                    m_ds->fieldIndex(QStringLiteral("id")) >= 0
                                ? m_ds->value(QStringLiteral("id"))
                                : QVariant();
        const bool wasEditing = isEditing();
        onSave();
        // Only a save that ended the edit is followed. Example: a record saved with id 42 falls
        // outside the filter, so locate fails; the default revealSavedRecord tells the operator
        // and returns false, so locate is not tried again. A subclass that widens the filter and
        // returns true gets the row selected.
        if (wasEditing && !isEditing() && !id.isNull() && !m_ds->locate(QStringLiteral("id"), id) &&
            revealSavedRecord(id))
            m_ds->locate(QStringLiteral("id"), id);
        break;
    }
    case Command::Cancel:
        onCancel();
        break;
    case Command::Refresh:
        onRefresh();
        break;
    }
    // Every menu item takes 新增's state after each command, so the menu offers nothing the buttons
    // refuse.
    DmWidgets::EnableMenuItems(m_menu, m_buttons[Command::New]->isEnabled());
}

bool EditWindowBase::revealSavedRecord(const QVariant&) {
    showInfo(QStringLiteral("记录已保存，但它不符合当前的查询条件，所以不在列表中显示。"));
    return false;
}

QString EditWindowBase::askToSaveText() {
    return QStringLiteral("当前记录已修改，是否保存？");
}

QSize EditWindowBase::sizeHint() const {
    QSize hint = QDialog::sizeHint();
    if (!m_model)
        return hint;
    // The grid takes three fifths of the body and the panel two; enough that neither the
    // list's columns nor the panel's boxes are cut.
    int columns = 0;
    // Only visible columns count, at their current widths.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            columns += m_grid->columnWidth(c);
    const int gridNeed = columns + 2 * m_grid->frameWidth() + 20; // 20: the scroll bar
    const int panelNeed = m_panel->sizeHint().width();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // Example: visible columns of 400 in a frame of 1 need 422, times 5/3 is 703; a panel hint of
    // 250 needs 625; the body is 703 + 12 = 715, plus the layout margins.
    const int body = std::max(gridNeed * 5 / 3, panelNeed * 5 / 2) + 12;
    hint.setWidth(std::max(hint.width(), body + margins.left() + margins.right()));
    return hint;
}

void EditWindowBase::onExport() {
    if (m_model)
        ExcelExport::ExportGridToExcel(*m_model);
}

void EditWindowBase::ToggleEditControls() {
    // Follows the dataset rather than flipping blindly, so a second call cannot invert it.
    const bool editing = isEditing();
    // m_editingShown is the state the controls show, so calls with no change of state do nothing.
    if (editing == m_editingShown)
        return;
    RuntimeSettings& s = RuntimeSettings::instance();
    const int current = s.formKind;
    // The setting is switched to this window's kind only for the toggle, so an older window flips
    // its own controls, not the newest one's.
    s.formKind = m_formKind;
    DmWidgets::ToggleEditControls(this, true);
    s.formKind = current;
    m_editingShown = editing;
    if (!editing)
        selectDatasetRow();
}

void EditWindowBase::FocusField(const QString& field) {
    if (QWidget* w = control(field))
        w->setFocus(Qt::OtherFocusReason);
}

void EditWindowBase::SetFieldEnabled(const QString& field, bool enabled) {
    if (QWidget* w = control(field)) {
        // A line edit becomes read-only, not disabled, so its text can still be selected; other
        // controls are disabled.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setReadOnly(!enabled);
            // A box that ignores typing looks like one: the background of the window.
            QPalette palette = e->palette();
            // Enabled boxes get the application's base brush back for their class.
            palette.setBrush(QPalette::Base,
                             enabled ? QApplication::palette(e).base() : palette.window());
            e->setPalette(palette);
        } else
            w->setEnabled(enabled);
    }
}

void EditWindowBase::setDataset(Dataset* ds, DatasetModel* model) {
    m_ds = ds;
    m_model = model;
    // The window owns the model from here and deletes it with itself.
    model->setParent(this);
    m_grid->setModel(model);
    for (int c = 0; c < model->columns().size(); ++c)
        m_grid->setColumnWidth(c, model->columns()[c].width);
    // The binder exists only from here on: bindField calls made earlier record the control but
    // bind nothing.
    m_binder = new DataBinder(ds, this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A grid move reaches the dataset only while browsing and not while
                // selectDatasetRow is moving the grid, which would echo back.
                if (m_syncingRow || !current.isValid() || isEditing())
                    return;
                if (m_ds->row() != current.row())
                    m_ds->setRow(current.row());
            });
    connect(ds, &Dataset::currentRowChanged, this, [this] { selectDatasetRow(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { selectDatasetRow(); });
    selectDatasetRow();
}

void EditWindowBase::selectDatasetRow() {
    if (!m_ds || !m_grid->selectionModel())
        return;
    // Nothing is done for a closed dataset, a row the model does not have, or a row already
    // current.
    const int row = m_ds->isOpen() ? m_ds->row() : -1;
    if (row < 0 || row >= m_model->rowCount() || m_grid->currentIndex().row() == row)
        return;
    m_syncingRow = true;
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_syncingRow = false;
}

void EditWindowBase::bindField(QWidget* control, const QString& field) {
    m_controls.insert(field, control);
    // m_fieldOf lets the event filter recognise bound controls and find their field.
    m_fieldOf.insert(control, field);
    if (m_binder)
        m_binder->bind(control, field);
    // Only these kinds get the Enter filter; a QPlainTextEdit is left out, so Enter there still
    // starts a new line.
    if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
        qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QCheckBox*>(control))
        control->installEventFilter(this);
}

void EditWindowBase::setLeaveRule(QLineEdit* box, LeaveRule rule) {
    m_leaveRules.insert(box, rule);
    box->installEventFilter(this);
}

bool EditWindowBase::eventFilter(QObject* watched, QEvent* event) {
    // Enter or Return with no modifier moves to the next control and is consumed, so the dialog
    // never takes it as accept; with a modifier it passes through.
    if (event->type() == QEvent::KeyPress && m_fieldOf.contains(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    // Leave rules run only while editing, so leaving a box in browsing changes nothing.
    if (event->type() == QEvent::FocusOut && m_leaveRules.contains(watched)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only when the operator leaves the box, not when another window comes up.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            isEditing()) {
            auto* box = static_cast<QLineEdit*>(watched);
            const QString text = box->text();
            const QString kept = m_leaveRules.value(watched) == LeaveRule::Amount
                                     ? LeaveRules::LeaveAmountBox(text)
                                     : LeaveRules::LeaveIdNumberBox(text);
            // setText does not emit textEdited, so the binder would not store the kept text; the
            // field is written here directly.
            if (kept != text) {
                box->setText(kept);
                const QString field = m_fieldOf.value(watched);
                if (!field.isEmpty())
                    m_ds->setValue(field, kept);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EditWindowBase::reject() {
    // Escape and the close box come here; the typing is not thrown away unasked.
    if (m_askToSave && isEditing()) {
        // Yes runs 保存 as the button does and closes only if the edit ended; No cancels the edit
        // first, then the window closes.
        if (askYesNo(askToSaveText())) {
            runCommand(Command::Save);
            if (isEditing())
                return; // refused: the message has been shown, the record stays open
        } else {
            runCommand(Command::Cancel);
        }
    }
    QDialog::reject();
}

void EditWindowBase::done(int result) {
    // A record left half-typed would stay pending in the shared dataset for other windows.
    if (isEditing())
        m_ds->cancel();
    QDialog::done(result);
}
