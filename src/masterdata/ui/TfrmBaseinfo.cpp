/*
 * Builds the baseinfo editor from the page that the form kind selects: the input panel gets one
 * box per page field, bound to its column, and page settings add extras (date filter bar, print
 * button, red note, room picker). The command handlers pass the page to BaseinfoPages, so the
 * window supplies only widgets and filter state. With no page, only the title is set and every
 * handler returns at once. On the expense page, refresh becomes a this-month query through the
 * filter bar, and saving widens that period so the saved record stays listed.
 */
#include "masterdata/ui/TfrmBaseinfo.h"
#include "data/Guarded.h"

#include "data/TDM.h"
#include "data/ui/AmountEdit.h"
#include "masterdata/ui/TfrmSel_fw.h"
#include "reports/DatasetReportData.h"
#include "reports/ui/PrintTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QDateEdit* makeDateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

TfrmBaseinfo::TfrmBaseinfo(QWidget* parent) : EditWindowBase(parent) {
    setObjectName(QStringLiteral("TfrmBaseinfo"));
    m_page = BaseinfoPages::page(formKind());
    // The print dataset is created even without a page, on the data module's connection when there
    // is one, and is parented to the window so it is freed with it.
    m_printDs = new Dataset(DM ? &DM->connection() : nullptr, this);
    // With no page, no dataset is set, no panel is built and no refresh runs.
    if (!m_page) {
        inputPanel()->setTitle(windowTitle());
        return;
    }
    inputPanel()->setTitle(m_page->panelCaption);
    // The same page dataset backs both the window and its list model.
    setDataset(BaseinfoPages::dataset(*m_page),
               new BaseinfoListModel(BaseinfoPages::dataset(*m_page), *m_page));
    if (m_page->dateFilter)
        buildFilterBar();
    buildPanel();

    // Receipts print what is saved, so the button is not switched with the commands.
    if (!m_page->printCaption.isEmpty()) {
        m_print = new QPushButton(m_page->printCaption, this);
        m_print->setAutoDefault(false);
        connect(m_print, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
        commandBar()->addWidget(m_print);
    }
    if (!m_page->note.isEmpty()) {
        auto* note = new QLabel(m_page->note, this);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #a00000;"));
        belowGrid()->addWidget(note);
    }
    runCommand(Command::Refresh);
}

TfrmBaseinfo::~TfrmBaseinfo() = default;

void TfrmBaseinfo::buildFilterBar() {
    auto* bar = new QGroupBox(this);
    // Switched with the commands: reopening the list would drop a record being typed.
    tagWithFormKind(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    m_start = makeDateEdit(bar);
    m_end = makeDateEdit(bar);
    m_title = new QLineEdit(bar);
    m_title->setMinimumWidth(160);
    m_query = new QPushButton(QStringLiteral("查询显示"), bar);
    m_query->setAutoDefault(false);
    row->addWidget(new QLabel(QStringLiteral("开始日期："), bar));
    row->addWidget(m_start);
    row->addWidget(new QLabel(QStringLiteral("结束日期："), bar));
    row->addWidget(m_end);
    row->addWidget(new QLabel(QStringLiteral("支出标题："), bar));
    row->addWidget(m_title, 1);
    row->addWidget(m_query);
    connect(m_query, &QPushButton::clicked, this, [this] { guarded([this] { runQuery(); }); });
    aboveGrid()->addWidget(bar);
}

QWidget* TfrmBaseinfo::makeBox(const BaseinfoField& field) {
    using Input = BaseinfoField::Input;
    QWidget* panel = inputPanel();
    switch (field.input) {
    // Each input kind maps to one widget; Text leaves the switch and gets the plain line edit at
    // the end.
    case Input::Date:
        return makeDateEdit(panel);
    case Input::Memo: {
        auto* m = new QPlainTextEdit(panel);
        m->setTabChangesFocus(true);
        return m;
    }
    case Input::Integer: {
        auto* s = new QSpinBox(panel);
        // Integer boxes stay between 0 and 999999.
        s->setRange(0, 999999);
        s->setGroupSeparatorShown(true);
        s->setAlignment(Qt::AlignRight);
        return s;
    }
    case Input::Choice: {
        auto* c = new QComboBox(panel);
        c->addItems(field.choices);
        return c;
    }
    case Input::TypeLookup: {
        auto* c = new QComboBox(panel);
        fillTypeList(c);
        return c;
    }
    case Input::Picked: {
        auto* e = new QLineEdit(panel);
        // Picked boxes are read-only, so their value comes only from a picker such as the room's
        // "选" button.
        e->setReadOnly(true);
        return e;
    }
    case Input::Amount:
        return new AmountEdit(panel);
    case Input::IdNumber: {
        auto* e = new QLineEdit(panel);
        setLeaveRule(e, LeaveRule::IdNumber);
        return e;
    }
    case Input::Check:
        return new QCheckBox(panel);
    case Input::Password: {
        auto* e = new QLineEdit(panel);
        e->setEchoMode(QLineEdit::Password);
        e->setPlaceholderText(QStringLiteral("不填则保持原密码"));
        return e;
    }
    case Input::Text:
        break;
    }
    return new QLineEdit(panel);
}

void TfrmBaseinfo::fillTypeList(QComboBox* box) {
    // Income and expense types share the expense-type dictionary; the box keeps the type's id.
    box->clear();
    if (!DM)
        return;
    Dataset& types = *DM->cdsWhtype;
    if (!types.isOpen())
        DM->RefreshDataset(types);
    const int id = types.fieldIndex(QStringLiteral("id"));
    const int code = types.fieldIndex(QStringLiteral("code"));
    for (int r = 0; r < types.recordCount(); ++r)
        box->addItem(types.valueAt(r, code).toString(), types.valueAt(r, id).toLongLong());
    // No type is preselected, so a new record does not quietly take the first type.
    box->setCurrentIndex(-1);
}

void TfrmBaseinfo::buildPanel() {
    auto* form = new QFormLayout(inputPanel());
    form->setLabelAlignment(Qt::AlignRight);
    for (const BaseinfoField& field : m_page->fields) {
        QWidget* box = makeBox(field);
        QWidget* row = box;
        // Only the code field of a page with roomPicker set gets the button; any other Picked
        // field stays a bare read-only box.
        if (field.input == BaseinfoField::Input::Picked && field.field == QLatin1String("code") &&
            m_page->roomPicker) {
            // The room box with its "选" button beside it.
            row = new QWidget(inputPanel());
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(box, 1);
            m_pickRoom = new QPushButton(QStringLiteral("选"), row);
            m_pickRoom->setAutoDefault(false);
            m_pickRoom->setFixedWidth(32);
            m_pickRoom->setToolTip(QStringLiteral("选择房间"));
            connect(m_pickRoom, &QPushButton::clicked, this,
                    [this] { guarded([this] { pickRoom(); }); });
            line->addWidget(m_pickRoom);
        }
        form->addRow(field.label, row);
        // A hidden row is still bound to its column below.
        if (field.hidden)
            form->setRowVisible(row, false);
        bindField(box, field.field);
        // The static_cast depends on makeBox returning a QLineEdit for Password.
        if (field.input == BaseinfoField::Input::Password)
            keepPasswordHidden(static_cast<QLineEdit*>(box));
    }
}

void TfrmBaseinfo::keepPasswordHidden(QLineEdit* box) {
    // The box holds only what is being typed: a stored password (a hash) is not shown, not
    // even as dots, whichever record is current.
    Dataset* ds = dataset();
    if (!ds)
        return;
    // Clearing only in Browse or Inactive keeps what the operator types during Edit or Insert.
    auto clear = [box, ds] {
        if (ds->state() == Dataset::State::Browse || ds->state() == Dataset::State::Inactive)
            box->clear();
    };
    // Any row move, state change, value change or reopen triggers the same check, so the box never
    // keeps a loaded value once browsing.
    connect(ds, &Dataset::currentRowChanged, box, clear);
    connect(ds, &Dataset::stateChanged, box, clear);
    connect(ds, &Dataset::valueChanged, box, clear);
    connect(ds, &Dataset::opened, box, clear);
    // Applied once now for the dataset's current state.
    clear();
}

void TfrmBaseinfo::onNew() {
    if (m_page)
        BaseinfoPages::NewRecord(*m_page, this);
}

void TfrmBaseinfo::onEdit() {
    if (m_page)
        BaseinfoPages::EditRecord(*m_page, this);
}

void TfrmBaseinfo::onDelete() {
    if (m_page)
        BaseinfoPages::DeleteRecord(*m_page);
}

void TfrmBaseinfo::onSave() {
    if (m_page)
        BaseinfoPages::SaveRecord(*m_page, this);
}

void TfrmBaseinfo::onCancel() {
    if (m_page)
        BaseinfoPages::CancelRecord(*m_page, this);
}

void TfrmBaseinfo::onRefresh() {
    if (!m_page)
        return;
    // The expense page's refresh resets the filter to this month and queries, instead of reopening
    // the whole list.
    if (m_page->dateFilter) {
        const ExpenseFilter month = ExpenseFilter::thisMonth();
        m_start->setDate(month.start);
        m_end->setDate(month.end);
        runQuery();
        return;
    }
    BaseinfoPages::Refresh(*m_page);
}

bool TfrmBaseinfo::revealSavedRecord(const QVariant& id) {
    // Other pages use the base behaviour; the expense page handles it here and always reports
    // true.
    if (!m_page || !m_page->dateFilter)
        return EditWindowBase::revealSavedRecord(id);
    // An expense dated outside the period would vanish on saving: the period grows to hold it.
    const ExpenseFilter wider = BaseinfoPages::ExpenseFilterShowing(
        {m_start->date(), m_end->date(), m_title->text()}, id.toLongLong());
    // All three filter inputs take the widened values before the list is queried again.
    m_start->setDate(wider.start);
    m_end->setDate(wider.end);
    m_title->setText(wider.title);
    runQuery();
    return true;
}

void TfrmBaseinfo::runQuery() {
    // During Edit or Insert a query does nothing, which leaves the pending record in place.
    if (!m_page || !m_page->dateFilter || isEditing())
        return;
    BaseinfoPages::OpenExpenseFilter({m_start->date(), m_end->date(), m_title->text()});
}

void TfrmBaseinfo::print() {
    // LoadPrintRecord decides whether there is anything to print; when it returns false no preview
    // opens.
    if (!m_page || !dataset() || !BaseinfoPages::LoadPrintRecord(*m_page, *dataset(), *m_printDs))
        return;
    // The template also receives the operator's name under the page's memo key.
    PrintTemplate(m_page->printTemplate, DatasetReportData(*m_printDs),
                  {{BaseinfoPages::printOperatorMemo(), DM->settings().operatorName}});
}

void TfrmBaseinfo::pickRoom() {
    // Picking works only while a record is being edited or inserted, and an invalid pick changes
    // nothing.
    if (!m_page || !dataset() || !isEditing())
        return;
    guarded([this] {
        const PickedRoom room = TfrmSel_fw::pick(this);
        if (room.isValid())
            BaseinfoPages::ApplyPickedRoom(*m_page, *dataset(), room);
    });
}
