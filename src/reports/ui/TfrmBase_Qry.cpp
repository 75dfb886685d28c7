/*
 * Builds the shared browse dialog and runs its query. The constructor lays out a tool bar, a query
 * row and a grid whose columns are the visible entries of BrowseQueries::Columns. The query row
 * holds either day or month period controls and, if asked for, a room box. The first show sets the
 * period to now and calls refresh, which asks the subclass for statement(), opens the BrowseModel
 * and gathers every summed column's total into m_sums. footer() then reads m_sums by field name,
 * because m_columns and the grid share one column order.
 */
#include "reports/ui/TfrmBase_Qry.h"

#include "data/BrowseModel.h"
#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/RuntimeSettings.h"
#include "data/TDM.h"
#include "reports/ui/ReportGrid.h"
#include "services/Clock.h"
#include "services/ExcelExport.h"
#include "services/Prompt.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Literals are UTF-8, so the Chinese captions must go through fromUtf8 to show correctly.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Makes a fixed-width spin box limited to [from, to]; for example spin(1, 12, 50) is a 50-pixel
// month box that clamps any value to 1..12.
QSpinBox* spin(int from, int to, int width) {
    auto* box = new QSpinBox;
    box->setRange(from, to);
    box->setFixedWidth(width);
    return box;
}

} // namespace

TfrmBase_Qry::TfrmBase_Qry(BrowseQueries::Kind kind, Period period, bool roomFilter,
                           QWidget* parent)
    : QDialog(parent), m_kind(kind), m_period(period) {
    setWindowTitle(BrowseQueries::Title(kind));
    resize(1200, 660);

    m_tools = new QToolBar(this);
    m_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The object name lets callers find this action without relying on its caption.
    QAction* exportAction = m_tools->addAction(s("导出数据"));
    exportAction->setObjectName(s("exportData"));
    // 本期查询 is kept for the shortcut; the query button does the same.
    QAction* thisPeriod = new QAction(s("本期查询"), this);
    // The action is added to the dialog, not the tool bar, so it has no button, but F5 still
    // triggers it anywhere in the dialog.
    thisPeriod->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(thisPeriod);

    auto* box = new QGroupBox(s("查询条件"), this);
    auto* row = new QHBoxLayout(box);
    // Both date edits exist in either period mode, so presetPeriod can set them unconditionally.
    const QDate today = Clock::today();
    m_start = new QDateEdit(today);
    m_end = new QDateEdit(today);
    for (QDateEdit* e : {m_start, m_end}) {
        e->setDisplayFormat(s("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    auto* startLabel = new QLabel(s("开始日期："));
    m_endLabel = new QLabel(s("结束日期："));
    // In Days mode only the date edits are shown. In Months mode they stay hidden and the four
    // spin boxes are created instead, so the spin boxes and their accessors stay null in Days
    // mode.
    if (period == Period::Days) {
        row->addWidget(startLabel);
        row->addWidget(m_start);
        row->addWidget(m_endLabel);
        row->addWidget(m_end);
    } else {
        // Bills are kept by month, so the month lists ask for months.
        for (QWidget* w : {static_cast<QWidget*>(startLabel), static_cast<QWidget*>(m_start),
                           static_cast<QWidget*>(m_endLabel), static_cast<QWidget*>(m_end)})
            w->hide();
        // Years are limited to 1990..2100 and months to 1..12.
        m_startYear = spin(1990, 2100, 70);
        m_startMonth = spin(1, 12, 50);
        m_endYear = spin(1990, 2100, 70);
        m_endMonth = spin(1, 12, 50);
        row->addWidget(new QLabel(s("开始月份：")));
        row->addWidget(m_startYear);
        row->addWidget(new QLabel(s("年")));
        row->addWidget(m_startMonth);
        row->addWidget(new QLabel(s("月  结束月份：")));
        row->addWidget(m_endYear);
        row->addWidget(new QLabel(s("年")));
        row->addWidget(m_endMonth);
        row->addWidget(new QLabel(s("月")));
    }
    // m_room exists only with a room filter; roomText() then returns an empty string when there is
    // none. Enter in the box reruns the query.
    if (roomFilter) {
        m_room = new QLineEdit;
        m_room->setFixedWidth(120);
        row->addWidget(new QLabel(s("房号：")));
        row->addWidget(m_room);
        connect(m_room, &QLineEdit::returnPressed, this, [this] { refresh(); });
    }
    // Always blank: the internal code is matched like the room but not asked for.
    m_internalCode = new QLineEdit(this);
    m_internalCode->hide();
    m_query = new QPushButton(s("查询显示"));
    // Without this, the button could act as the dialog's default and be clicked by Enter on top of
    // the room box's own refresh.
    m_query->setAutoDefault(false);
    row->addWidget(m_query);
    row->addStretch();

    QList<ColumnSpec> shown;
    // Only visible columns enter m_columns and the grid, in the same order, so a grid column index
    // is also an index into m_columns. Money columns are 80 wide, two-decimal and right-aligned,
    // and override the check format if a column is also a flag; other columns are 90 wide.
    for (const BrowseQueries::Column& c :
         BrowseQueries::Columns(kind, RuntimeSettings::instance())) {
        if (!c.visible)
            continue;
        m_columns << c;
        ColumnSpec column;
        column.caption = c.caption;
        column.field = c.field;
        column.width = c.money ? 80 : 90;
        if (c.flag)
            column.format = s("check");
        if (c.money) {
            column.format = s("0.00");
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        shown << column;
    }
    // With no DM the model gets a null connection; refresh() then returns false before touching
    // it.
    m_model = new BrowseModel(DM ? &DM->connection() : nullptr, shown, this);
    connect(m_model, &BrowseModel::readFailed, this, [](const QString& error) { showInfo(error); });
    m_grid = new ReportGrid(this);
    m_grid->setModel(m_model);
    for (int c = 0; c < shown.size(); ++c)
        m_grid->view()->setColumnWidth(c, shown[c].width);
    // footer() returns empty text until the model is open, so installing it before the first query
    // is harmless.
    m_grid->setFooter([this](int column) { return footer(column); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tools);
    layout->addWidget(box);
    layout->addWidget(m_grid, 1);

    connect(m_query, &QPushButton::clicked, this, [this] { refresh(); });
    connect(thisPeriod, &QAction::triggered, this, [this] { refresh(); });
    connect(exportAction, &QAction::triggered, this, [this] { exportData(); });
}

// Resets both date edits to today and, in Months mode, all four spin boxes to today's year and
// month, so the start and end name the same single month.
void TfrmBase_Qry::presetPeriod() {
    const QDate today = Clock::today();
    m_start->setDate(today);
    m_end->setDate(today);
    if (m_period == Period::Months) {
        m_startYear->setValue(today.year());
        m_startMonth->setValue(today.month());
        m_endYear->setValue(today.year());
        m_endMonth->setValue(today.month());
    }
}

void TfrmBase_Qry::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show presets and queries; showing the dialog again keeps the user's period
    // and the current grid.
    if (!m_shownOnce) {
        m_shownOnce = true;
        presetPeriod();
        refresh();
    }
}

int TfrmBase_Qry::startKey() const {
    // MonthKey's text is read as an integer, and the spin boxes exist only in Months mode.
    return BrowseQueries::MonthKey(m_startYear->value(), m_startMonth->value()).toInt();
}

int TfrmBase_Qry::endKey() const {
    return BrowseQueries::MonthKey(m_endYear->value(), m_endMonth->value()).toInt();
}

QString TfrmBase_Qry::roomText() const {
    return m_room ? m_room->text() : QString();
}

QString TfrmBase_Qry::internalCodeText() const {
    return m_internalCode->text();
}

int TfrmBase_Qry::currentRow() const {
    const QModelIndex i = m_grid->view()->currentIndex();
    // An index at or beyond recordCount counts as no row and gives -1.
    return i.isValid() && i.row() < m_model->recordCount() ? i.row() : -1;
}

// A refused month range or a failed open shows a message and returns false. So does an exception
// caught by guarded, which leaves done unset. Only a successful open returns true.
bool TfrmBase_Qry::refresh() {
    if (!DM)
        return false;
    bool done = false;
    guarded([&] {
        if (m_period == Period::Months) {
            const QString refused = BrowseQueries::MonthRangeError(startKey(), endKey());
            if (!refused.isEmpty()) {
                showInfo(refused);
                return;
            }
        }
        QString error;
        // Totals from the previous query are dropped before the new one opens.
        m_sums.clear();
        const bool opened = m_model->open(statement(), &error);
        if (opened) {
            // One pass for every total, before the footer asks for them.
            QStringList fields;
            for (const BrowseQueries::Column& c : std::as_const(m_columns))
                if (c.footer == BrowseQueries::Footer::Sum)
                    fields << c.field;
            // totals() answers in the order of fields, so sums[i] belongs to fields[i].
            const QList<double> sums = m_model->totals(fields);
            for (int i = 0; i < fields.size(); ++i)
                m_sums.insert(fields[i], sums[i]);
            m_grid->setFooter([this](int column) { return footer(column); });
        }
        if (!opened) {
            showInfo(error);
            return;
        }
        done = true;
    });
    return done;
}

void TfrmBase_Qry::exportData() {
    guarded([this] { ExcelExport::ExportGridToExcel(*m_model); });
}

QString TfrmBase_Qry::footer(int column) const {
    if (column < 0 || column >= m_columns.size() || !m_model->isOpen())
        return {};
    const BrowseQueries::Column& c = m_columns[column];
    switch (c.footer) {
    case BrowseQueries::Footer::None:
        return {};
    case BrowseQueries::Footer::Count:
        return c.footerCaption + QString::number(m_model->recordCount());
    case BrowseQueries::Footer::Sum: {
        const double sum = m_sums.value(c.field);
        return c.money ? QString::number(sum, 'f', 2) : QString::number(sum, 'g', 12);
    }
    }
    // Reached only for a Footer value outside the listed cases.
    return {};
}
