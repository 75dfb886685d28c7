/*
 * Dialog for the money journal of a day range. A query first fills the journal for the chosen
 * dates, then opens a paged display of it, narrowed by room, client name and item text. The grid
 * footer shows the record count and totals the money columns. The first show runs the query once,
 * and a focused line can open the correction window that matches its czy kind. The form kind
 * current at construction is saved and written back by the destructor, while openDocument sets the
 * kind to 2.
 */
#include "reports/ui/TfrmStat_mx.h"

#include "app/ui/WindowRegistry.h"
#include "data/BrowseModel.h"
#include "data/Guarded.h"
#include "data/RuntimeSettings.h"
#include "data/TDM.h"
#include "reports/AccountJournal.h"
#include "reports/ui/ReportGrid.h"
#include "reports/ui/ReportGridPrint.h"
#include "reports/ui/ReportWindows.h"
#include "services/Clock.h"
#include "services/ExcelExport.h"
#include "services/Prompt.h"
#include "services/ui/TclassFormBase.h"

#include <QCompleter>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmStat_mx::TfrmStat_mx(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("对帐审核"));
    resize(1200, 680);
    // The window gives back the form kind that was current before it when it goes.
    m_kindBefore = RuntimeSettings::instance().previousFormKind;
    auto* layout = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("导出数据"), this);
    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    m_document = new QPushButton(QStringLiteral("查看单据详细"), this);
    tools->addWidget(exportButton);
    tools->addWidget(printButton);
    tools->addWidget(m_document);
    tools->addStretch();
    layout->addLayout(tools);

    auto* filters = new QHBoxLayout;
    const QDate today = Clock::today();
    m_start = new QDateEdit(today, this);
    m_end = new QDateEdit(today, this);
    // Both date boxes get the same format and calendar popup.
    for (QDateEdit* e : {m_start, m_end}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    m_room = new QLineEdit(this);
    m_name = new QLineEdit(this);
    m_item = new QLineEdit(this);
    m_query = new QPushButton(QStringLiteral("财务收费日期查询"), this);
    filters->addWidget(new QLabel(QStringLiteral("开始日期："), this));
    filters->addWidget(m_start);
    filters->addWidget(new QLabel(QStringLiteral("结束日期："), this));
    filters->addWidget(m_end);
    filters->addWidget(new QLabel(QStringLiteral("房号："), this));
    filters->addWidget(m_room);
    filters->addWidget(new QLabel(QStringLiteral("客户名称："), this));
    filters->addWidget(m_name);
    filters->addWidget(new QLabel(QStringLiteral("费用项目："), this));
    filters->addWidget(m_item);
    filters->addWidget(m_query);
    layout->addLayout(filters);

    // Type-ahead: room numbers containing the text, client names by their initials.
    if (DM) {
        // Room completion matches anywhere in the code and ignores case, so typing 12 offers both
        // 1203 and A12.
        auto* rooms = new QStringListModel(DM->RoomCodeList(), this);
        auto* byRoom = new QCompleter(rooms, this);
        byRoom->setFilterMode(Qt::MatchContains);
        byRoom->setCaseSensitivity(Qt::CaseInsensitive);
        m_room->setCompleter(byRoom);
        // Client names are read once, when the window is built. Each edit refilters this fixed
        // list with FilterByInitials and replaces the popup model's strings.
        const QStringList names = DM->ActiveClientNames();
        auto* nameModel = new QStringListModel(this);
        auto* byName = new QCompleter(nameModel, this);
        // The popup is unfiltered because the model already holds only the initials matches. The
        // completer's own prefix filter would drop names whose initials match but whose text does
        // not start with the typed letters.
        byName->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_name->setCompleter(byName);
        connect(m_name, &QLineEdit::textEdited, this, [names, nameModel](const QString& text) {
            nameModel->setStringList(TDM::FilterByInitials(names, text));
        });
    }

    QList<ColumnSpec> cols;
    for (const AccountJournal::Column& c : AccountJournal::columns()) {
        ColumnSpec s;
        s.caption = c.caption;
        s.field = c.field;
        // Money columns are 80 wide and the others 90. Only money columns get the 0.00 format, and
        // the footer uses that format to decide which columns to total.
        s.width = c.money ? 80 : 90;
        if (c.money) {
            s.format = QStringLiteral("0.00");
            s.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        cols << s;
    }
    m_model = new BrowseModel(DM ? &DM->connection() : nullptr, cols, this);
    // Errors from reading further pages are shown to the user as a message.
    connect(m_model, &BrowseModel::readFailed, this, [](const QString& error) { showInfo(error); });
    m_grid = new ReportGrid(this);
    m_grid->setModel(m_model);
    for (int c = 0; c < cols.size(); ++c)
        m_grid->view()->setColumnWidth(c, cols[c].width);
    // Example: 37 lines give 记录数：37 in column 0 and 37 in column 1.
    m_grid->setFooter([this](int column) -> QString {
        const QList<ColumnSpec>& cs = m_model->columns();
        if (column == 0)
            return QStringLiteral("记录数：%1").arg(m_model->recordCount());
        if (column == 1)
            return QString::number(m_model->recordCount());
        // Other columns stay blank, and money columns show nothing until the model is open.
        if (column >= cs.size() || cs[column].format != QLatin1String("0.00") || !m_model->isOpen())
            return {};
        return QString::number(m_model->total(cs[column].field), 'f', 2);
    });
    layout->addWidget(m_grid, 1);

    // The query button and the first show both go through runQuery.
    connect(m_query, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(m_document, &QPushButton::clicked, this,
            [this] { guarded([this] { openDocument(); }); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
}

// Puts back the form kind recorded at construction, which undoes the 2 set by openDocument.
TfrmStat_mx::~TfrmStat_mx() {
    RuntimeSettings::instance().formKind = m_kindBefore;
}

void TfrmStat_mx::presetRoom(const QString& room, const QString& name) {
    const QDate today = Clock::today();
    // The range runs one year back from today: opened on the 5th of a month, it starts on the 5th
    // of that month a year earlier.
    m_start->setDate(today.addYears(-1));
    m_end->setDate(today);
    m_room->setText(room);
    m_name->setText(name);
}

void TfrmStat_mx::openForRoom(const QString& room, const QString& name, QWidget* parent) {
    auto* w = new TfrmStat_mx(parent);
    // The preset comes before showing, so the query run on first show already uses this range,
    // room and name.
    w->presetRoom(room, name);
    TclassFormBase::ShowFormModal(w);
}

void TfrmStat_mx::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show queries; showing the window again after hiding it keeps the grid as it
    // is.
    if (!m_shownOnce) {
        m_shownOnce = true;
        runQuery();
    }
}

void TfrmStat_mx::runQuery() {
    // Without a data module, the query does nothing and gives no message.
    if (!DM)
        return;
    guarded([this] {
        // Any completion popup still open is hidden before the journal is rebuilt.
        if (m_room->completer() && m_room->completer()->popup())
            m_room->completer()->popup()->hide();
        if (m_name->completer() && m_name->completer()->popup())
            m_name->completer()->popup()->hide();
        // The fill depends only on the dates. If it reports failure, the grid keeps its previous
        // rows, and no message is shown here.
        if (!AccountJournal::fill(DM->connection(), m_start->date(), m_end->date()))
            return;
        QString error;
        // Room, name and item text only narrow the display statement; the filled journal is the
        // same for any filter.
        if (!m_model->open(
                AccountJournal::displaySql(m_room->text(), m_name->text(), m_item->text()), &error))
            showInfo(error);
    });
}

void TfrmStat_mx::openDocument() {
    const QModelIndex i = m_grid->view()->currentIndex();
    // Does nothing on an empty grid or when no cell is focused.
    if (m_model->recordCount() == 0 || !i.isValid())
        return;
    const QString kind = m_model->value(i.row(), QStringLiteral("czy")).toString();
    const QString room = m_model->value(i.row(), QStringLiteral("fw_code")).toString();
    // The line's czy text picks the window kind: 入住 gives 26, 其他支出 84, 退房 87 and 租金水电 112. Any
    // other text leaves 0, and nothing opens.
    int formKind = 0;
    if (kind == QStringLiteral("入住"))
        formKind = 26;
    else if (kind == QStringLiteral("其他支出"))
        formKind = 84;
    else if (kind == QStringLiteral("退房"))
        formKind = 87;
    else if (kind == QStringLiteral("租金水电"))
        formKind = 112;
    if (!formKind)
        return;
    // When the window does not open, the registry's reason for that kind is shown, or the general
    // unavailable text if that reason is empty.
    if (!ReportWindows::openForRoom(formKind, room, this))
        showInfo(WindowRegistry::disabledReason(formKind).isEmpty()
                     ? WindowRegistry::unavailableText()
                     : WindowRegistry::disabledReason(formKind));
    // Set after every attempt that gets this far, whether the window opened or not.
    RuntimeSettings::instance().formKind = 2;
}

void TfrmStat_mx::exportGrid() {
    // Export and print both work from the model, not from the view.
    ExcelExport::ExportGridToExcel(*m_model);
}

void TfrmStat_mx::print() {
    printReportGrid(QStringLiteral("对帐审核"), m_model->columns(), *m_model);
}
