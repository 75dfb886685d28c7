/*
 * Builds the home page that the main window places in its MDI area: a tab widget whose first tab
 * holds a lunar calendar, a clock, three clickable counters and a painted flow diagram with
 * shortcut buttons, and whose other three tabs show empty rooms, meter-reading reminders and
 * arrears as HomeGrid views over five datasets. Shortcut buttons run main-window actions by name
 * and copy each action's enabled state and tool tip. Moving to the flow tab asks the main window
 * to refresh, and moving to a list tab loads that tab's datasets through HomeReminders. Page
 * values are used directly as tab indexes and counter slots, so the tabs must be added in Page
 * order.
 */
#include "app/ui/TfrmMain_tp.h"

#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/RuntimeSettings.h"
#include "data/TDM.h"
#include "services/ChineseCalendar.h"
#include "services/Clock.h"
#include "services/ExcelExport.h"
#include "services/ui/TclassFormBase.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maroon marks lunar month starts and the move-out path, teal the monthly loop, and blue the
// default caption colour.
const QColor kMaroon(0x80, 0, 0);
const QColor kCaptionBlue(0x00, 0x00, 0xFF);
const QColor kTeal(0x00, 0x80, 0x80);

// Shortcut buttons of the flow: caption, main-window action (empty for 数据清零), position.
struct Shortcut {
    const char* caption;
    const char* action;
    QRect rect;
};
// Positions are in FlowDiagram coordinates and match the arrow ends drawn in paintEvent. For
// example, 房屋信息 spans x 250–370, y 130–174, so arrows end at (250,140) and (250,164) on its left
// edge and leave from (370,152), its right edge at mid-height. Moving a button means moving its
// arrows too.
const Shortcut kShortcuts[] = {
    {"客户资料", "act_client_lr", {20, 30, 120, 44}},
    {"房屋楼栋", "act_base_add", {20, 230, 120, 44}},
    {"房屋信息", "act_client_fw", {250, 130, 120, 44}},
    {"每月抄表", "act_sf_cb", {500, 130, 120, 44}},
    {"租户交钱", "act_sf", {750, 130, 120, 44}},
    {"信息综合查询", "act_client_fh", {960, 30, 130, 44}},
    {"数据清零", "", {960, 230, 130, 44}},
};

// The drawn flow of the daily work; the buttons sit on it.
class FlowDiagram : public QWidget {
public:
    // 1100×330 holds the rightmost buttons (960 + 130 = 1090) and the move-out path at y 300.
    explicit FlowDiagram(QWidget* parent = nullptr) : QWidget(parent) { setMinimumSize(1100, 330); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);

        // 客户资料 and 房屋楼栋 lead to 房屋信息.
        arrow(p, {140, 52}, {250, 140}, Qt::black);
        arrow(p, {140, 252}, {250, 164}, Qt::black);
        caption(p, {40, 100, 110, 20}, "客户创建到");
        caption(p, {40, 192, 110, 20}, "楼栋创建到");
        caption(p, {230, 108, 160, 18}, "有人租房，在这里");
        caption(p, {318, 180, 140, 18}, "入住登记并打印单据");
        // 房屋信息 to 每月抄表.
        arrow(p, {370, 152}, {500, 152}, Qt::black);
        caption(p, {372, 112, 128, 18}, "入住后，到下个月要");
        caption(p, {372, 130, 128, 18}, "计算租金及水电费了");
        caption(p, {400, 156, 80, 18}, "下个月");
        // 每月抄表 to 租户交钱, on to the printed receipt.
        arrow(p, {620, 152}, {750, 152}, Qt::black);
        caption(p, {620, 112, 130, 18}, "收到住户的房费了");
        caption(p, {620, 130, 130, 18}, "到租户交钱点收费");
        arrow(p, {870, 152}, {900, 152}, Qt::black);
        p.setPen(kCaptionBlue);
        // The caption comes one character per line and is drawn in a 24 px wide column after the
        // last arrow.
        p.drawText(QRect(902, 92, 24, 130), Qt::AlignCenter, TfrmMain_tp::verticalCaption());

        // Not moving out: read the meters again next month.
        QPen loop(kTeal, 1.6, Qt::DashLine);
        QPainterPath back;
        back.moveTo(810, 130);
        // Dashed curve from above 租户交钱 back over the top of 每月抄表, drawn without a head; the head
        // is added separately at its end.
        back.cubicTo(790, 40, 580, 40, 560, 126);
        p.setPen(loop);
        p.setBrush(Qt::NoBrush);
        p.drawPath(back);
        head(p, {562, 118}, {560, 130}, kTeal);
        caption(p, {580, 44, 220, 18}, "如不退房，则继续每月抄表", kTeal);

        // Moving out: back to 房屋信息 for the check-out.
        QPen out(kMaroon, 1.6, Qt::DashLine);
        p.setPen(out);
        QPainterPath down;
        // Dashed path from below the payment step, along y 300 and back up to the bottom of 房屋信息
        // (its edge is at y 174; the path stops at 178 and the head tip at 176).
        down.moveTo(810, 174);
        down.lineTo(810, 300);
        down.lineTo(310, 300);
        down.lineTo(310, 178);
        p.drawPath(down);
        head(p, {310, 190}, {310, 176}, kMaroon);
        caption(p, {400, 280, 330, 18}, "如果退房，进入房屋信息功能点退房处理", kMaroon);
    }

private:
    static void caption(QPainter& p, const QRect& r, const char* text,
                        const QColor& color = kCaptionBlue) {
        p.setPen(color);
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(text));
    }
    // The barbs come from a line that runs from the tip back towards from, turned ±25° and cut to
    // 9 px. For a head at (500,152) coming from (370,152) the line angle is 180°, giving barbs
    // near (491.8,155.8) and (491.8,148.2); the filled triangle uses those and the tip.
    static void head(QPainter& p, QPointF from, QPointF to, const QColor& color) {
        const QLineF line(to, from);
        QLineF a = line;
        a.setLength(9);
        a.setAngle(line.angle() + 25);
        QLineF b = line;
        b.setLength(9);
        b.setAngle(line.angle() - 25);
        p.setPen(QPen(color, 1.6));
        p.setBrush(color);
        p.drawPolygon(QPolygonF{to, a.p2(), b.p2()});
        // The brush is reset so later paths such as the dashed curves are not filled.
        p.setBrush(Qt::NoBrush);
    }
    // head() sets its own pen, so callers must set the pen again before drawing other things in a
    // different style.
    static void arrow(QPainter& p, QPointF from, QPointF to, const QColor& color) {
        p.setPen(QPen(color, 1.6));
        p.drawLine(from, to);
        head(p, from, to, color);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

HomeGrid::HomeGrid(const QString& title, Dataset* ds, QList<ColumnSpec> columns,
                   const QString& countCaption, QWidget* parent)
    : QGroupBox(title, parent), m_columns(columns), m_countCaption(countCaption) {
    // m_columns keeps its own copy of the columns, made in the initializer list before columns is
    // moved into the model, so setCaption can edit and reapply them.
    m_view = new QTableView;
    m_model = new DatasetModel(ds, std::move(columns), this);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    // Existing comment aside, 18 px keeps a narrow row-header strip even when rows have no numbers
    // to show.
    m_view->verticalHeader()->setMinimumWidth(18); // the row indicator
    m_view->setAlternatingRowColors(false);
    applyColumns();
    m_footer = new QLabel;
    m_footer->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    // The footer count follows the dataset on every open and close, so a reload updates it without
    // a call from the page.
    connect(ds, &Dataset::opened, this, &HomeGrid::updateFooter);
    connect(ds, &Dataset::closed, this, &HomeGrid::updateFooter);
    updateFooter();
}

void HomeGrid::applyColumns() {
    // Widths are applied by index, so this relies on the model exposing exactly the columns passed
    // to it, in the same order.
    m_model->setColumns(m_columns);
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, m_model->columns().at(c).width);
}

void HomeGrid::setCaption(const QString& field, const QString& caption) {
    // Every column bound to the field is renamed. An unknown field changes nothing but the columns
    // are still reapplied.
    for (ColumnSpec& c : m_columns)
        if (c.field == field)
            c.caption = caption;
    applyColumns();
}

QString HomeGrid::footerText() const {
    return m_footer->text();
}

void HomeGrid::updateFooter() {
    const Dataset* ds = m_model->dataset();
    // A missing or closed dataset counts as 0. For example "空房数：" with 12 open records reads
    // "空房数：12".
    m_footer->setText(m_countCaption + QString::number(ds && ds->isOpen() ? ds->recordCount() : 0));
}

void HomeGrid::addExport(const QString& caption) {
    // The menu is owned by the grid, so it is freed with it. Each call adds its own menu and
    // context-menu connection.
    auto* menu = new QMenu(this);
    QAction* exportAction = menu->addAction(caption);
    connect(exportAction, &QAction::triggered, this,
            [this] { guarded([this] { ExcelExport::ExportGridToExcel(*m_model); }); });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) { menu->popup(m_view->viewport()->mapToGlobal(pos)); });
    m_view->addAction(exportAction);
}

// ---------------------------------------------------------------------------------------------

LunarCalendar::LunarCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setFirstDayOfWeek(Qt::Monday);
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setMinimumSize(330, 220);
}

void LunarCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    painter->save();
    const bool selected = date == selectedDate();
    const bool otherMonth = date.month() != monthShown();
    // Selection wins over today: a selected today gets the highlight, not the pale yellow.
    if (selected)
        painter->fillRect(rect, palette().highlight());
    else if (date == Clock::today())
        painter->fillRect(rect, QColor(0xFF, 0xF2, 0xC0));
    QColor text = selected ? palette().highlightedText().color() : palette().text().color();
    // Saturday and Sunday (dayOfWeek 6 and 7) are red unless selected. Days from the neighbouring
    // months keep their colour but are dimmed to alpha 110.
    if (!selected && (date.dayOfWeek() >= 6))
        text = QColor(0xC0, 0, 0);
    if (otherMonth)
        text.setAlpha(110);
    QFont f = painter->font();
    // Sizes follow the cell height: a 40 px cell gives an 18 px day number in the top 22 px
    // (40×11/20) and an 11 px lunar line (40/3−2) below it, never under 10 and 8 px.
    f.setPixelSize(qMax(10, rect.height() / 2 - 2));
    painter->setFont(f);
    painter->setPen(text);
    const QRect top(rect.left(), rect.top(), rect.width(), rect.height() * 11 / 20);
    painter->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));
    const ChineseDate lunar = ChineseDate::fromDate(date);
    // The first day of a month names the month, as printed calendars do.
    const QString small = lunar.day == 1 ? lunar.monthName() : lunar.dayName();
    f.setPixelSize(qMax(8, rect.height() / 3 - 2));
    painter->setFont(f);
    // Selected cells keep the highlighted-text pen for the lunar line as well.
    if (!selected)
        painter->setPen(lunar.day == 1 ? kMaroon : QColor(0x55, 0x55, 0x55));
    const QRect bottom(rect.left(), top.bottom(), rect.width(), rect.bottom() - top.bottom());
    painter->drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, small);
    painter->restore();
}

void ClickLabel::setClickable(bool on) {
    m_clickable = on;
    // The cursor shows whether the label reacts, so a label that cannot be clicked looks like
    // plain text.
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Only a left-button release inside the label emits, so pressing and dragging off the label
    // cancels the click.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit clicked();
}

// ---------------------------------------------------------------------------------------------

TfrmMain_tp::TfrmMain_tp(TfrmMain& main) : m_main(main) {
    setObjectName(QStringLiteral("TfrmMain_tp"));
    setWindowTitle(QStringLiteral("主页"));
    // Without a data module each list gets an empty Dataset owned by the page, so the grids and
    // footers still have something to bind to.
    auto make = [this](const char* name) {
        return DM ? DM->makeDataset(QLatin1String(name)) : new Dataset(nullptr, this);
    };
    cdsKf = make("cdsKf");
    cdsWcb = make("cdsWcb");
    cdsWcb1 = make("cdsWcb1");
    cdsYcb = make("cdsYcb");
    cdsQzbj = make("cdsQzbj");

    m_tabs = new QTabWidget;
    // The flow keeps its drawn size; on a small screen the page scrolls.
    auto* flowScroll = new QScrollArea;
    // The flow tab goes in first, at index 0, which is the tab index the code treats as FlowPage.
    flowScroll->setWidget(makeFlowPage());
    flowScroll->setWidgetResizable(true);
    flowScroll->setFrameShape(QFrame::NoFrame);
    m_tabs->addTab(flowScroll, QStringLiteral("业务流程"));
    // The list tabs follow in Page order: empty rooms, reminders, arrears.
    makeListPages();
    // This must come after makeFlowPage, which creates m_errorScan and m_clearButton.
    updateAvailability();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    // Connected after all tabs are added, so the tab change caused by adding the first tab does
    // not trigger a load.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TfrmMain_tp::onPageChanged);
}

TfrmMain_tp::~TfrmMain_tp() = default;

QString TfrmMain_tp::verticalCaption() {
    // Each character goes on its own line, so the five-character caption becomes five lines for
    // the narrow vertical column in the diagram.
    const QString text = QStringLiteral("打印收费单");
    QStringList chars;
    for (const QChar c : text)
        chars << QString(c);
    return chars.join(QLatin1Char('\n'));
}

QWidget* TfrmMain_tp::makeFlowPage() {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);

    m_calendar = new LunarCalendar;
    m_calendar->setSelectedDate(Clock::today());
    m_lunar = new QLabel;
    m_lunar->setObjectName(QStringLiteral("lunarDate"));
    m_clock = new QLabel;
    m_clock->setObjectName(QStringLiteral("clock"));
    QFont big = m_clock->font();
    big.setPixelSize(20);
    big.setBold(true);
    m_clock->setFont(big);
    m_clock->setStyleSheet(QStringLiteral("color:#1F4E7A"));
    auto tick = [this] {
        m_clock->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd  H:mm:ss")));
    };
    // Runs once at once so the clock is not blank until the first one-second timeout.
    tick();
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, tick);
    m_clockTimer->start();
    // The lunar line follows whichever date is selected in the calendar, not only today.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TfrmMain_tp::updateLunarDate);
    updateLunarDate();

    auto* left = new QVBoxLayout;
    left->addWidget(m_calendar);
    left->addStretch();

    // The Chinese date and the clock, then the counters, each leading to its page.
    auto* counters = new QVBoxLayout;
    counters->addWidget(m_lunar);
    counters->addWidget(m_clock);
    counters->addSpacing(10);
    const struct {
        Page page;
        const char* caption;
    } counterPages[] = {
        {EmptyPage, "空房数："}, {ReminderPage, "抄表提醒："}, {ArrearsPage, "欠费房数："}};
    for (const auto& c : counterPages) {
        auto* label = new ClickLabel(QString::fromUtf8(c.caption));
        label->setObjectName(QString::fromUtf8(c.caption));
        QFont f = label->font();
        f.setPixelSize(18);
        f.setBold(true);
        f.setUnderline(true);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color:#800000"));
        label->setClickable(true);
        const int target = c.page;
        connect(label, &ClickLabel::clicked, this,
                [this, target] { m_tabs->setCurrentIndex(target); });
        m_counters[c.page] = label;
        counters->addWidget(label);
    }
    counters->addSpacing(16);
    m_errorScan = new ClickLabel(QStringLiteral("★系统错误智能识别【建议经常点击查看】★"));
    QFont ef = m_errorScan->font();
    ef.setPixelSize(15);
    ef.setBold(true);
    m_errorScan->setFont(ef);
    m_errorScan->setStyleSheet(QStringLiteral("color:#FF0000"));
    connect(m_errorScan, &ClickLabel::clicked, this, &TfrmMain_tp::openErrorScanner);
    counters->addWidget(m_errorScan);
    auto* help = new QToolButton;
    help->setObjectName(QStringLiteral("help"));
    help->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
    help->setIconSize(QSize(28, 28));
    help->setAutoRaise(true);
    help->setToolTip(QStringLiteral("点击这里,查看帮助"));
    help->setCursor(Qt::PointingHandCursor);
    connect(help, &QToolButton::clicked, this, &TfrmMain_tp::openHelp);
    auto* helpRow = new QHBoxLayout;
    helpRow->addWidget(help);
    helpRow->addWidget(new QLabel(QStringLiteral("操作步骤")));
    helpRow->addStretch();
    counters->addLayout(helpRow);
    counters->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(30);
    top->addLayout(counters);
    top->addStretch();

    auto* flow = new FlowDiagram;
    for (const Shortcut& s : kShortcuts) {
        auto* button = new QPushButton(QString::fromUtf8(s.caption), flow);
        button->setObjectName(QString::fromUtf8(s.caption));
        button->setGeometry(s.rect);
        QFont bf = button->font();
        bf.setPixelSize(15);
        bf.setBold(true);
        button->setFont(bf);
        button->setCursor(Qt::PointingHandCursor);
        const QString actionName = QString::fromUtf8(s.action);
        // An empty action name in kShortcuts marks the data-clearing button, which opens a named
        // window instead of a main action.
        if (actionName.isEmpty()) {
            // The data clearing dialog, when the program has it.
            m_clearButton = button;
            connect(button, &QPushButton::clicked, this, [this] {
                guarded([this] {
                    if (const WindowFactory f =
                            WindowRegistry::namedWindow(QStringLiteral("TfrmSjql")))
                        if (QWidget* w = f(m_main)) {
                            TclassFormBase::ShowFormModal(w, QStringLiteral("数据清零"));
                            RefreshHomeCounters(); // the counters of an emptied office
                        }
                });
            });
        } else {
            connect(button, &QPushButton::clicked, this,
                    [this, actionName] { m_main.runAction(actionName); });
            // If the main window has no such action, the button keeps its default state, and
            // runAction does nothing when it is pressed.
            if (QAction* a = m_main.action(actionName)) {
                auto sync = [button, a] {
                    button->setEnabled(a->isEnabled());
                    button->setToolTip(a->toolTip());
                };
                sync();
                // refreshActionStates changes the enabled state and tool tip, both of which emit
                // changed, so the button follows every refresh.
                connect(a, &QAction::changed, button, sync);
            }
        }
        m_shortcuts << button;
    }

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(flow, 1);
    return page;
}

void TfrmMain_tp::makeListPages() {
    // Column helpers: money is right-aligned with format "0.00", number right-aligned with no
    // format, text left-aligned, and date left-aligned with format "date". Each has its own
    // default width.
    auto money = [](const char* caption, const char* field, int width = 80) {
        return ColumnSpec{QString::fromUtf8(caption), QLatin1String(field), width,
                          Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0.00")};
    };
    auto text = [](const char* caption, const char* field, int width = 90) {
        return ColumnSpec{QString::fromUtf8(caption), QLatin1String(field), width,
                          Qt::AlignLeft | Qt::AlignVCenter, QString()};
    };
    auto number = [](const char* caption, const char* field, int width = 70) {
        return ColumnSpec{QString::fromUtf8(caption), QLatin1String(field), width,
                          Qt::AlignRight | Qt::AlignVCenter, QString()};
    };
    auto date = [](const char* caption, const char* field, int width = 96) {
        return ColumnSpec{QString::fromUtf8(caption), QLatin1String(field), width,
                          Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("date")};
    };

    // Page 1: empty rooms. The fee captions are set each time the page is shown.
    ColumnSpec hidden = date("退房日期", "expand9");
    // The check-out date column stays in the model but is not shown.
    hidden.visible = false;
    // The four money columns with empty captions get their captions from the runtime settings in
    // updateFeeCaptions each time the page loads.
    m_emptyGrid = new HomeGrid(QStringLiteral("空房信息浏览"), cdsKf,
                               {text("楼栋号", "expand7", 70), text("房号", "code"),
                                text("房屋类型", "hxname"), text("面积", "expand1", 60),
                                money("押金", "expand4"), money("房屋租金", "expand5"), hidden,
                                money("", "expand13"), money("", "expand14"), money("", "field1"),
                                money("", "field2"), text("设备及其他详细说明", "expand20", 220)},
                               QStringLiteral("空房数："));
    m_tabs->addTab(m_emptyGrid, QStringLiteral("空房查看"));

    // Page 2: the meter-reading reminder.
    auto* reminderPage = new QWidget;
    m_reminderGrid = new HomeGrid(
        QStringLiteral(
            "今天要抄表的房号信息(点鼠标右键导出)-------只处理当月的报警，不处理跨月报警"),
        cdsWcb,
        {text("房号", "fw_code"), text("客户名称", "zkhname"), money("房屋租金", "fwzj"),
         number("结算时间", "jfdate"), date("租金有效期", "zjyxq"),
         date("合同开始日期", "startdate"), text("收费类型", "jzlx", 80),
         date("入住收费日期", "kdrq"), date("合同结束日期", "enddate"), number("天数差", "ts", 60),
         number("上月冷水刻度", "ls", 90), number("冷水用量", "lsyl"),
         number("上月电表刻度", "df", 90), number("用电量", "ydl")},
        QStringLiteral("抄表数："));
    m_reminderGrid->model()->setRowStyle([this](int row) {
        // The field is looked up by name on each row. With no ts column or a null value the row
        // gets style 0. Otherwise ts 3 gives style 2 and ts 12 gives 0; any value up to 5,
        // negatives included, gives 2.
        const int c = cdsWcb->fieldIndex(QStringLiteral("ts"));
        const QVariant ts = c < 0 ? QVariant() : cdsWcb->valueAt(row, c);
        return !ts.isNull() && ts.toInt() <= 5 ? 2 : 0;
    });
    m_reminderGrid->addExport(QStringLiteral("导出抄表提醒数据"));
    m_unreadGrid = new HomeGrid(QStringLiteral("本月不需抄表的房号信息"), cdsWcb1,
                                {text("房号", "fw_code"), text("客户名称", "zkhname"),
                                 money("房屋租金", "fwzj"), date("租金有效期", "zjyxq"),
                                 number("结算时间", "jfdate"), date("合同开始日期", "startdate"),
                                 text("收费类型", "jzlx", 80), date("入住收费日期", "kdrq"),
                                 date("合同结束日期", "enddate")},
                                QStringLiteral("房间数："));
    m_readGrid = new HomeGrid(QStringLiteral("本月已抄表房号信息"), cdsYcb,
                              {text("房号", "fw_code", 110), text("客户名称", "lxr", 120)},
                              QStringLiteral("房间数："));
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_unreadGrid);
    split->addWidget(m_readGrid);
    // The not-yet-read list gets three parts of the width for each part given to the already-read
    // list.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* vsplit = new QSplitter(Qt::Vertical);
    vsplit->addWidget(m_reminderGrid);
    vsplit->addWidget(split);
    auto* rl = new QVBoxLayout(reminderPage);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(vsplit);
    m_tabs->addTab(reminderPage, QStringLiteral("抄表提醒"));

    // Page 3: arrears, the oldest debt first.
    ColumnSpec office = text("管理处", "glc");
    // The office column stays in the model but is hidden.
    office.visible = false;
    m_arrearsGrid = new HomeGrid(QStringLiteral("欠租报警(点鼠标右键导出)"), cdsQzbj,
                                 {office, text("房号", "fw_code"), date("租金有效期", "zjyxq"),
                                  text("联系人", "zkhname"), text("联系电话", "lxdh", 110),
                                  text("收费类型", "jzlx", 80), number("欠费天数", "ts")},
                                 QStringLiteral("欠费数："));
    m_arrearsGrid->addExport(QStringLiteral("导出欠费报警数据"));
    m_tabs->addTab(m_arrearsGrid, QStringLiteral("欠费报警"));
}

HomeReminders TfrmMain_tp::reminders() const {
    // Dereferences DM, so callers check DM first, as RefreshHomeCounters and loadPage do.
    return HomeReminders(*DM);
}

void TfrmMain_tp::RefreshHomeCounters() {
    // Availability is updated even without a data module, so the scanner label and clearing button
    // follow the registry regardless.
    updateAvailability();
    if (!DM)
        return;
    guarded([this] {
        const HomeReminders::Counters c = reminders().refresh();
        m_counters[EmptyPage]->setText(QStringLiteral("空房数：") + QString::number(c.empty));
        m_counters[ReminderPage]->setText(QStringLiteral("抄表提醒：") +
                                          QString::number(c.reminders));
        m_counters[ArrearsPage]->setText(QStringLiteral("欠费房数：") + QString::number(c.arrears));
    });
}

void TfrmMain_tp::onPageChanged(int index) {
    // Returning to the flow tab goes through the main window, which also recreates a missing home
    // page and resets the notice. Every other index loads its own lists.
    if (index == FlowPage)
        m_main.RefreshHomeCounters();
    else
        loadPage(index);
}

void TfrmMain_tp::loadPage(int index) {
    if (!DM)
        return;
    // The work is quick, but a large office may take a moment: show it is busy.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    guarded([this, index] {
        const HomeReminders home = reminders();
        switch (index) {
        case EmptyPage:
            // The captions are set before the dataset opens, so the grid shows the current fee
            // names.
            updateFeeCaptions();
            // The reminder tab opens its three datasets one after another. Each grid's footer
            // follows its dataset's open signal.
            home.open(HomeReminders::List::Empty, *cdsKf);
            break;
        case ReminderPage:
            home.open(HomeReminders::List::Reminders, *cdsWcb);
            home.open(HomeReminders::List::Unread, *cdsWcb1);
            home.open(HomeReminders::List::Read, *cdsYcb);
            break;
        case ArrearsPage:
            home.open(HomeReminders::List::Arrears, *cdsQzbj);
            break;
        default:
            break;
        }
    });
    QGuiApplication::restoreOverrideCursor();
}

void TfrmMain_tp::updateFeeCaptions() {
    const RuntimeSettings& s = RuntimeSettings::instance();
    // Fee setting field0 names column expand13, field01 names expand14, field1 names field1 and
    // field2 names field2.
    m_emptyGrid->setCaption(QStringLiteral("expand13"), s.field0);
    m_emptyGrid->setCaption(QStringLiteral("expand14"), s.field01);
    m_emptyGrid->setCaption(QStringLiteral("field1"), s.field1);
    m_emptyGrid->setCaption(QStringLiteral("field2"), s.field2);
}

void TfrmMain_tp::updateLunarDate() {
    const ChineseDate d = ChineseDate::fromDate(m_calendar->selectedDate());
    m_lunar->setText(QStringLiteral("农历 ") + d.text());
}

void TfrmMain_tp::updateAvailability() {
    // The scanner label is clickable only when TfrmCwfx is registered. Its tool tip is the
    // disabled reason, which is empty when the window is available.
    const bool scanner = bool(WindowRegistry::namedWindow(QStringLiteral("TfrmCwfx")));
    m_errorScan->setClickable(scanner);
    m_errorScan->setToolTip(WindowRegistry::disabledWindowReason(QStringLiteral("TfrmCwfx")));
    const QString clearing = WindowRegistry::disabledWindowReason(QStringLiteral("TfrmSjql"));
    // The clearing button is enabled only when TfrmSjql reports no disabled reason.
    m_clearButton->setEnabled(clearing.isEmpty());
    m_clearButton->setToolTip(WindowRegistry::toolTip(m_clearButton->text(), clearing));
}

void TfrmMain_tp::openErrorScanner() {
    guarded([this] {
        if (const WindowFactory f = WindowRegistry::namedWindow(QStringLiteral("TfrmCwfx")))
            if (QWidget* w = f(m_main))
                TclassFormBase::ShowFormModal(w);
    });
}

void TfrmMain_tp::openHelp() {
    // The help window is given the page as its parent.
    TclassFormBase::ShowFormModal(new TfrmHelp(QStringLiteral("操作步骤"), this));
}

ClickLabel* TfrmMain_tp::counterLabel(Page page) const {
    // Returns null for FlowPage or any value outside the three counter pages.
    return page >= EmptyPage && page <= ArrearsPage ? m_counters[page] : nullptr;
}

QPushButton* TfrmMain_tp::shortcutButton(const QString& caption) const {
    // Matches the button's visible caption exactly and returns the first match.
    for (QPushButton* b : m_shortcuts)
        if (b->text() == caption)
            return b;
    return nullptr;
}
