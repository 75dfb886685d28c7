/*
 * Dialog for the receivable table of every room. A query builds the table for the chosen year,
 * month, building and basis through ReceivableTable::fill, which drives a progress bar. It then
 * reopens the window's dataset on the display statement and redraws the bar chart of the year's
 * monthly sums. The grid's model hides the text of month cells and colours month, state and unpaid
 * cells from the row's values, the window's stored dates and the year box. A running flag keeps
 * both query buttons off until a query ends. The context menu opens the detail, readings or room
 * window for the focused row's room.
 */
#include "reports/ui/TfrmStat_mx3_1.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "reports/ui/ReportGrid.h"
#include "reports/ui/ReportGridPrint.h"
#include "reports/ui/ReportWindows.h"
#include "reports/ui/TfrmStat_mx.h"
#include "services/Clock.h"
#include "services/ExcelExport.h"
#include "services/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// The twelve month columns run from grid column 3 to 14, and the header bands are laid out from
// this value.
const int kFirstMonthColumn = 3;

// The grid's model: month cells show only their colour, the state and the amount still to
// receive are coloured by their values.
class StripModel : public DatasetModel {
public:
    StripModel(Dataset* ds, QList<ColumnSpec> cols, TfrmStat_mx3_1* window)
        : DatasetModel(ds, std::move(cols), window), m_window(window) {}

    // A month field carries its month number after the five-letter prefix, so month7 gives 7 for
    // the colour rule.
    QVariant data(const QModelIndex& index, int role) const override {
        const QString field = columns().value(index.column()).field;
        const bool month = field.startsWith(QLatin1String("month"));
        if (role == Qt::DisplayRole && month)
            return QVariant();
        // Only the shown text of zjyxq is blanked. The colour rule below still receives the raw
        // text.
        if (role == Qt::DisplayRole && field == QLatin1String("zjyxq") &&
            value(index.row(), field).toString().startsWith(QLatin1String("1899-12-30")))
            return QString(); // the check-out row has no rent validity date
        if (role != Qt::BackgroundRole)
            return DatasetModel::data(index, role);
        QColor c;
        // The year box is read at paint time, so cells painted after it changes use the new year
        // even before a new query.
        if (month) {
            c = ReceivableTable::monthColour(
                value(index.row(), field).toInt(), field.mid(5).toInt(),
                value(index.row(), QStringLiteral("expand10")).toInt() == 1,
                value(index.row(), QStringLiteral("zjyxq")).toString(), m_window->dates(),
                m_window->yearBox()->value());
        } else if (field == QLatin1String("nbbm")) {
            // The state colour depends only on the nbbm text. The unpaid colour compares zj with
            // the byws amount.
            c = ReceivableTable::stateColour(value(index.row(), field).toString());
        } else if (field == QLatin1String("byws")) {
            c = ReceivableTable::unpaidColour(value(index.row(), QStringLiteral("zj")).toDouble(),
                                              value(index.row(), field).toDouble());
        }
        // An invalid colour, as for fields with no rule, falls back to the base model's
        // background.
        return c.isValid() ? QVariant(c) : DatasetModel::data(index, role);
    }

    // Reads by field name from the dataset rather than by grid column, so it reaches hidden fields
    // such as dqys and fields with no column. Without a dataset, it returns an empty value.
    QVariant value(int row, const QString& field) const {
        const Dataset* ds = dataset();
        return ds ? ds->valueAt(row, ds->fieldIndex(field)) : QVariant();
    }

private:
    TfrmStat_mx3_1* m_window;
};

} // namespace

TfrmStat_mx3_1::TfrmStat_mx3_1(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("房屋综合情况"));
    resize(1280, 720);
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    const QDate today = Clock::today();
    m_year = new QSpinBox(this);
    // Years are limited to 2000 through 2050, and the box starts at today's year.
    m_year->setRange(2000, 2050);
    m_year->setValue(today.year());
    m_month = new QSpinBox(this);
    m_month->setRange(1, 12);
    m_month->setValue(today.month());
    m_building = new QComboBox(this);
    m_building->setEditable(true);
    // The empty first entry is the selection on open. The box is editable, so the query takes
    // currentText, typed or chosen.
    m_building->addItem(QString());
    if (DM) {
        Dataset b(&DM->connection());
        // Building names come from the expand4 field of the baseinfo rows with flag 16. If that
        // read fails, only the empty entry remains.
        b.setSql(QStringLiteral("select * from baseinfo where flag=16"));
        if (b.open())
            for (int r = 0; r < b.recordCount(); ++r)
                m_building->addItem(
                    b.valueAt(r, b.fieldIndex(QStringLiteral("expand4"))).toString());
    }
    m_building->setMinimumWidth(100);
    m_due = new QPushButton(QStringLiteral("应收日期查询"), this);
    m_due->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    m_collected = new QPushButton(QStringLiteral("收取租金查询"), this);
    m_collected->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    auto* note = new QLabel(
        QStringLiteral("(【收租租金查询】只适合所有统一月底结算的月收费类型清空)"), this);
    note->setStyleSheet(QStringLiteral("color: blue"));
    auto* exportButton = new QPushButton(QStringLiteral("导出Excel数据"), this);
    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    m_progress = new QProgressBar(this);
    m_progress->setMaximumWidth(160);
    m_progress->setValue(0);
    bar->addWidget(new QLabel(QStringLiteral("年："), this));
    bar->addWidget(m_year);
    bar->addWidget(new QLabel(QStringLiteral("月："), this));
    bar->addWidget(m_month);
    bar->addWidget(new QLabel(QStringLiteral("楼栋号："), this));
    bar->addWidget(m_building);
    bar->addWidget(m_due);
    bar->addWidget(m_collected);
    bar->addWidget(note);
    bar->addStretch();
    bar->addWidget(m_progress);
    bar->addWidget(exportButton);
    bar->addWidget(printButton);
    layout->addLayout(bar);

    QList<ColumnSpec> cols;
    for (const ReceivableTable::Column& c : ReceivableTable::columns()) {
        ColumnSpec s;
        s.caption = c.caption;
        s.field = c.field;
        // Month columns are 30 wide, money columns 76 and the others 84.
        s.width = c.field.startsWith(QLatin1String("month")) ? 30 : c.money ? 76 : 84;
        if (c.money) {
            s.format = QStringLiteral("0.00");
            s.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        // dqys is left out of the shown columns, so widths and bands count positions among the
        // shown columns only.
        s.visible = c.field != QLatin1String("dqys");
        cols << s;
    }
    m_ds = new Dataset(DM ? &DM->connection() : nullptr, this);
    m_model = new StripModel(m_ds, cols, this);
    m_grid = new ReportGrid(this);
    m_grid->setModel(m_model);
    const QList<ColumnSpec>& shown = m_model->columns(); // without the hidden ones
    for (int c = 0; c < shown.size(); ++c)
        m_grid->view()->setColumnWidth(c, shown[c].width);
    // Bands by shown column: 基础资料 0 to 2, the query time 3 to 14, 其他情况 15 to 19, 详细信息 20 to 22,
    // and 费用详细情况 23 to the last shown column. This holds only while the shown order of
    // ReceivableTable::columns keeps that layout.
    const int other = kFirstMonthColumn + 12;
    const QList<ReportGrid::Band> bands{
        {QStringLiteral("基础资料"), 0, kFirstMonthColumn - 1},
        {QStringLiteral("当前查询时间："), kFirstMonthColumn, other - 1},
        {QStringLiteral("其他情况"), other, other + 4},
        {QStringLiteral("详细信息"), other + 5, other + 7},
        {QStringLiteral("费用详细情况"), other + 8, int(shown.size()) - 1}};
    m_grid->setBands(bands);
    // Column 0 shows the room count with its caption and column 1 the bare count. Money columns
    // show the sum of their field over every dataset row, added up again on each call, and the
    // other columns stay blank.
    m_grid->setFooter([this](int column) -> QString {
        const QList<ColumnSpec>& cs = m_model->columns();
        if (column == 0)
            return QStringLiteral("房间数：%1").arg(m_ds->recordCount());
        if (column == 1)
            return QString::number(m_ds->recordCount());
        if (column >= cs.size() || cs[column].format != QLatin1String("0.00"))
            return {};
        double sum = 0;
        const int f = m_ds->fieldIndex(cs[column].field);
        for (int r = 0; r < m_ds->recordCount(); ++r)
            sum += m_ds->valueAt(r, f).toDouble();
        return QString::number(sum, 'f', 2);
    });

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("每月应收与实收"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart = new QChartView(chart, this);
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumWidth(380);

    auto* split = new QSplitter(this);
    split->addWidget(m_grid);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    m_detail = new QAction(QStringLiteral("查看详细情况"), this);
    m_readings = new QAction(QStringLiteral("查看抄表情况"), this);
    m_room = new QAction(QStringLiteral("查看房屋信息"), this);
    auto* exportAction = new QAction(QStringLiteral("导出Excel数据"), this);
    // The readings (28) and room (14) actions are enabled by availability checked once at
    // construction; the detail action is always on.
    m_readings->setEnabled(ReportWindows::available(28));
    m_room->setEnabled(ReportWindows::available(14));
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each right-click from the same four actions, so it keeps their enabled
    // state.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this, exportAction](QPoint p) {
                QMenu menu(this);
                menu.addActions({m_detail, m_readings, m_room, exportAction});
                menu.exec(m_grid->view()->viewport()->mapToGlobal(p));
            });
    connect(m_detail, &QAction::triggered, this, [this] { guarded([this] { openDetail(); }); });
    connect(m_readings, &QAction::triggered, this, [this] { guarded([this] { openByKind(28); }); });
    connect(m_room, &QAction::triggered, this, [this] { guarded([this] { openByKind(14); }); });
    connect(exportAction, &QAction::triggered, this, [this] { exportGrid(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(m_due, &QPushButton::clicked, this, [this] { query(ReceivableTable::Basis::DueDate); });
    connect(m_collected, &QPushButton::clicked, this,
            [this] { query(ReceivableTable::Basis::Collected); });
    // The chart is drawn at once from the stored month sums of the starting year, before any
    // query.
    showChart();
}

void TfrmStat_mx3_1::setRunning(bool running) {
    m_running = running;
    m_due->setEnabled(!running);
    m_collected->setEnabled(!running);
}

void TfrmStat_mx3_1::query(ReceivableTable::Basis basis) {
    // A request made while a query runs returns at once, and so does any query without a data
    // module.
    if (m_running || !DM)
        return;
    setRunning(true);
    // setRunning(false) follows the guarded block, so the buttons come back once the block
    // returns. The lambda captures by reference because it runs before query returns.
    guarded([&] {
        ReceivableTable::Query q{m_year->value(), m_month->value(), basis,
                                 m_building->currentText(), Clock::today()};
        m_progress->setValue(0);
        // The dates returned by fill are kept in m_dates for the month colours. On each report the
        // bar is reset to done of total, so 40 of 120 fills a third of it.
        m_dates = ReceivableTable::fill(DM->connection(), q, [this](int done, int total) {
            m_progress->setMaximum(total);
            m_progress->setValue(done);
            // Repaint and keep the window alive; the query buttons stay off meanwhile.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // Only band 1's caption changes. It uses the year and month from the boxes but today's
        // day, so that day can belong to another month than the one queried.
        QList<ReportGrid::Band> bands = m_grid->bands();
        bands[1].caption = QStringLiteral("当前查询时间：%1年%2月%3日")
                               .arg(q.year)
                               .arg(q.month)
                               .arg(q.today.day());
        m_grid->setBands(bands);
        // The dataset is closed and reopened on the display statement so that the grid shows the
        // freshly filled table.
        m_ds->close();
        m_ds->setSql(ReceivableTable::displaySql());
        QString error;
        if (!m_ds->open(&error))
            showInfo(error);
        // The chart is redrawn even when the open failed, because it reads its own sums.
        showChart();
    });
    setRunning(false);
}

void TfrmStat_mx3_1::showChart() {
    QChart* chart = m_chart->chart();
    // Old series and axes are removed first so that repeated redraws do not stack series or axes.
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    ReceivableTable::MonthSums sums;
    // Without a data module, or if the guarded read does not complete, the sums stay
    // default-constructed.
    if (DM)
        guarded([&] { sums = ReceivableTable::monthSums(DM->connection(), m_year->value()); });
    auto* receivable = new QBarSet(QStringLiteral("应收"));
    auto* received = new QBarSet(QStringLiteral("实收"));
    receivable->setColor(QColor(0x4a, 0x7a, 0xc0));
    received->setColor(QColor(0xe0, 0x8a, 0x2c));
    QStringList months;
    double top = 0;
    for (int k = 0; k < 12; ++k) {
        *receivable << sums.receivable[size_t(k)];
        *received << sums.received[size_t(k)];
        top = qMax(top, qMax(sums.receivable[size_t(k)], sums.received[size_t(k)]));
        months << QString::number(k + 1);
    }
    auto* series = new QBarSeries;
    series->append({receivable, received});
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(months);
    x->setTitleText(QStringLiteral("%1年（月）").arg(m_year->value()));
    auto* y = new QValueAxis;
    // The axis ends 10% above the highest bar, so a top of 5000 gives 5500. When every value is 0
    // it ends at 1, so the range is never empty.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Gives the fw_code of the focused row, whichever column holds the focus, or empty text when
// nothing is focused.
QString TfrmStat_mx3_1::currentRoom() const {
    const QModelIndex i = m_grid->view()->currentIndex();
    if (!i.isValid())
        return {};
    return m_ds->valueAt(i.row(), m_ds->fieldIndex(QStringLiteral("fw_code"))).toString();
}

void TfrmStat_mx3_1::openDetail() {
    const QModelIndex i = m_grid->view()->currentIndex();
    if (!i.isValid())
        return;
    // Opens the journal window for the focused row's room and khname, covering one year back to
    // today.
    TfrmStat_mx::openForRoom(
        currentRoom(),
        m_ds->valueAt(i.row(), m_ds->fieldIndex(QStringLiteral("khname"))).toString(), this);
}

void TfrmStat_mx3_1::openByKind(int kind) {
    const QString room = currentRoom();
    // Nothing opens without a focused row or with an empty room code. A refusal from openForRoom
    // shows no message here.
    if (!room.isEmpty())
        ReportWindows::openForRoom(kind, room, this);
}

void TfrmStat_mx3_1::exportGrid() {
    // The export works on the model, so it follows the shown columns, which leave out dqys.
    ExcelExport::ExportGridToExcel(*m_model);
}

void TfrmStat_mx3_1::print() {
    printReportGrid(QStringLiteral("房屋综合情况"), m_model->columns(), *m_model);
}
