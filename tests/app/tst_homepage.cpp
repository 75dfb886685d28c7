/*
 * Builds a real main window over a test database and checks the home page it makes. The checks
 * cover one maximized sub-window with no close button and four tabs, and counters that switch to
 * their tabs. They also cover the reminder, arrears and empty-room grids with their headers,
 * colours and footers, export from a pop-up menu, and shortcut buttons that are enabled only when
 * WindowRegistry holds their window. Fixture fixes the clock and the fee caption before the
 * database and window exist, so every figure follows from four rooms. StandIn dialogs are
 * registered in place of program windows; they record their title in g_opened and close
 * themselves, so a test can see which window a click opened and under which title.
 */
#include "Builders.h"
#include "PromptRecorder.h"
#include "TestHome.h"

#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmMain_tp.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/TclassFileBase.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <memory>

namespace {

// Windows opened by the page, noted by title.
QStringList g_opened;

class StandIn : public QDialog {
public:
    // Parented to the main window, so it goes when the window goes.
    StandIn(TfrmMain& main, const QString& title) : QDialog(&main) { setWindowTitle(title); }

protected:
    // The title is recorded when the dialog is shown, not when it is built, so it reflects any
    // title set after construction. The queued accept runs on the next pass of whichever event
    // loop is running, so the dialog closes without input.
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        g_opened << windowTitle();
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
};

// A connected office on 2024-04-27 with the home page made by the main window.
struct Fixture {
    TestHome home;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmMain> main;
    TfrmMain_tp* page = nullptr;
    qint64 emptyRoom = 0;

    // The fee caption is written to fields.ini before TDM and the window exist, because the
    // empty-room grid takes its fee column captions from there. The clock is fixed next so that
    // every day count is taken against the same today.
    explicit Fixture(const QString& fee1Name = QStringLiteral("管理费")) {
        TclassFileBase().WriteIniString(AppPaths::path(AppFile::FieldsIni),
                                        QStringLiteral("Ffield"), QStringLiteral("field0"),
                                        fee1Name);
        Clock::setToday(QDate(2024, 4, 27));
        dm = std::make_unique<TDM>();
        QString error;
        if (!dm->ConnectDatabase(QString(), &error))
            qFatal("%s", qPrintable(error));
        // The only vacant room. Its fee1 of 30 is the figure the empty-room grid shows as 30.00.
        emptyRoom = Builders::room(*dm, {.code = "A1#100", .building = "A1", .fee1 = 30});
        let("A1#101", {2024, 4, 29}, 0);  // due: settlement day 30, paid until the 29th
        // March has 31 days, so 11 remain after the 20th, plus 27 April days gives 38.
        let("A1#102", {2024, 3, 20}, 20); // in arrears for 38 days
        let("A1#103", {2024, 6, 20}, 20); // paid ahead, nothing due this month
        WindowRegistry::registerProgramWindows();
        main = std::make_unique<TfrmMain>();
        main->setLoginOnShow(false);
        main->resize(1280, 800);
        main->show();
        // Counters are refreshed explicitly before the page is read. qobject_cast yields null if
        // homePage() is not a TfrmMain_tp, which is why the first test checks page.
        main->RefreshHomeCounters();
        page = qobject_cast<TfrmMain_tp*>(main->homePage());
    }
    // Puts the clock back once the fixture is gone, so setToday does not leak past the test.
    ~Fixture() { Clock::reset(); }
    // Each let room is in building A1, with a client named after its code and a lease that starts
    // one month before paid-until.
    void let(const char* code, QDate paidUntil, int day) {
        const qint64 r = Builders::room(*dm, {.code = QString::fromUtf8(code), .building = "A1"});
        const qint64 c = Builders::client(*dm, {.name = QStringLiteral("住户") + code});
        Builders::lease(*dm, {.room = r,
                              .client = c,
                              .settlementDay = day,
                              .start = paidUntil.addMonths(-1),
                              .paidUntil = paidUntil});
    }
};

// Receives the files handed to the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed over, in the order received.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Display text of one column, row by row in model order.
QStringList column(HomeGrid* grid, int c) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->displayText(r, c);
    return out;
}

// Horizontal header captions in column order.
QStringList headers(HomeGrid* grid) {
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void madeOnceAsTheOnlyChild();
    void countersAfterRefresh();
    void counterLeadsToItsPage_data();
    void counterLeadsToItsPage();
    void reminderPage();
    void arrearsPage();
    void exportFromPopUpMenu_data();
    void exportFromPopUpMenu();
    void emptyRoomPageWithFeeNames();
    void backToFirstPageRepairs();
    void shortcutRunsAction();
    void errorScannerOnlyWhenPresent();
    void dataClearingWhenPresent();
    void helpOpensSteps();
    void calendarShowsChineseDate();
};

// Qt Test calls this after every test function. It removes the registrations that
// shortcutRunsAction, errorScannerOnlyWhenPresent and dataClearingWhenPresent make, so none
// carries into the next test's Fixture. It also empties the list of opened titles.
void TestHomePage::cleanup() {
    g_opened.clear();
    WindowRegistry::unregisterWindow(27);
    WindowRegistry::unregisterNamedWindow(QStringLiteral("TfrmCwfx"));
    WindowRegistry::unregisterNamedWindow(QStringLiteral("TfrmSjql"));
}

void TestHomePage::madeOnceAsTheOnlyChild() {
    Fixture f;
    QVERIFY(f.page);
    QCOMPARE(f.main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = f.main->mdiArea()->subWindowList().first();
    QVERIFY(sub->isMaximized());
    QVERIFY(!(sub->windowFlags() & Qt::WindowCloseButtonHint));
    // A second refresh reuses the page instead of adding a sub-window, and homePage() still
    // returns the same object.
    f.main->RefreshHomeCounters();
    QCOMPARE(f.main->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(f.main->homePage(), f.page);
    QStringList tabs;
    for (int i = 0; i < f.page->pages()->count(); ++i)
        tabs << f.page->pages()->tabText(i);
    QCOMPARE(tabs, (QStringList{"业务流程", "空房查看", "抄表提醒", "欠费报警"}));
    QCOMPARE(f.page->pages()->currentIndex(), 0);
}

void TestHomePage::countersAfterRefresh() {
    Fixture f;
    // Each counter is 1 from the fixture: A1#100 is vacant, A1#101 is due within days, and A1#102
    // is behind with rent.
    QCOMPARE(f.page->counterLabel(TfrmMain_tp::EmptyPage)->text(), QStringLiteral("空房数：1"));
    QCOMPARE(f.page->counterLabel(TfrmMain_tp::ReminderPage)->text(),
             QStringLiteral("抄表提醒：1"));
    QCOMPARE(f.page->counterLabel(TfrmMain_tp::ArrearsPage)->text(), QStringLiteral("欠费房数：1"));
}

void TestHomePage::counterLeadsToItsPage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("firstCode");
    QTest::newRow("empty rooms") << int(TfrmMain_tp::EmptyPage) << "A1#100";
    QTest::newRow("reminder") << int(TfrmMain_tp::ReminderPage) << "A1#101";
    QTest::newRow("arrears") << int(TfrmMain_tp::ArrearsPage) << "A1#102";
}

void TestHomePage::counterLeadsToItsPage() {
    QFETCH(int, page);
    QFETCH(QString, firstCode);
    Fixture f;
    // Page values double as tab indexes; the click is checked against currentIndex with the same
    // number.
    ClickLabel* label = f.page->counterLabel(TfrmMain_tp::Page(page));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(f.page->pages()->currentIndex(), page);
    HomeGrid* grid = page == TfrmMain_tp::EmptyPage      ? f.page->emptyGrid()
                     : page == TfrmMain_tp::ReminderPage ? f.page->reminderGrid()
                                                         : f.page->arrearsGrid();
    // On the empty-room page column 0 holds the building, so the room code is column 1. The other
    // two grids start with the code.
    const int codeColumn = page == TfrmMain_tp::EmptyPage ? 1 : 0;
    QCOMPARE(column(grid, codeColumn), QStringList{firstCode});
}

void TestHomePage::reminderPage() {
    Fixture f;
    f.page->pages()->setCurrentIndex(TfrmMain_tp::ReminderPage);
    HomeGrid* upper = f.page->reminderGrid();
    QCOMPARE(headers(upper),
             (QStringList{"房号", "客户名称", "房屋租金", "结算时间", "租金有效期", "合同开始日期",
                          "收费类型", "入住收费日期", "合同结束日期", "天数差", "上月冷水刻度",
                          "冷水用量", "上月电表刻度", "用电量"}));
    // The lease's settlement day 0 shows as 30, April's last day.
    QCOMPARE(column(upper, 3), QStringList{"30"});
    // Days from today, the 27th, to paid-until, the 29th.
    QCOMPARE(column(upper, 9), QStringList{"2"});
    QCOMPARE(upper->footerText(), QStringLiteral("抄表数：1"));
    const QModelIndex first = upper->model()->index(0, 0);
    QCOMPARE(upper->model()->data(first, Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xC0, 0xDC, 0xC0));
    QCOMPARE(upper->model()->data(first, Qt::ForegroundRole).value<QBrush>().color(),
             QColor(0x80, 0, 0));
    // The rooms paid until March and June appear here rather than on the reminder grid. No meter
    // bills exist, so the read grid is empty.
    QCOMPARE(column(f.page->unreadGrid(), 0), (QStringList{"A1#102", "A1#103"}));
    QCOMPARE(f.page->unreadGrid()->footerText(), QStringLiteral("房间数：2"));
    QCOMPARE(f.page->readGrid()->footerText(), QStringLiteral("房间数：0"));
    // The export action hangs on the grid's view and is offered through a custom context menu.
    QCOMPARE(upper->view()->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(upper->view()->actions().first()->text(), QStringLiteral("导出抄表提醒数据"));
}

void TestHomePage::arrearsPage() {
    Fixture f;
    f.page->pages()->setCurrentIndex(TfrmMain_tp::ArrearsPage);
    HomeGrid* grid = f.page->arrearsGrid();
    QCOMPARE(headers(grid),
             (QStringList{"房号", "租金有效期", "联系人", "联系电话", "收费类型", "欠费天数"}));
    QCOMPARE(grid->model()->rowCount(), 1);
    QStringList row;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        row << grid->model()->displayText(0, c);
    QCOMPARE(row,
             (QStringList{"A1#102", "2024-03-20", "住户A1#102", "13800000000", "月交租", "38"}));
    QCOMPARE(grid->footerText(), QStringLiteral("欠费数：1"));
    QCOMPARE(grid->view()->actions().first()->text(), QStringLiteral("导出欠费报警数据"));
}

void TestHomePage::exportFromPopUpMenu_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("reminder") << int(TfrmMain_tp::ReminderPage);
    QTest::newRow("arrears") << int(TfrmMain_tp::ArrearsPage);
}

void TestHomePage::exportFromPopUpMenu() {
    QFETCH(int, page);
    Fixture f;
    PromptRecorder prompts;
    UrlCatcher catcher;
    // File URLs passed to QDesktopServices::openUrl reach the catcher's open slot instead of the
    // desktop. The handler is removed right after the trigger, before any check can end the test,
    // so it never outlives the local catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    f.page->pages()->setCurrentIndex(page);
    HomeGrid* grid =
        page == TfrmMain_tp::ReminderPage ? f.page->reminderGrid() : f.page->arrearsGrid();
    grid->view()->actions().first()->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The export must finish without a single prompt and hand exactly one non-empty book1.xlsx to
    // be opened.
    QCOMPARE(prompts.texts, QStringList());
    QCOMPARE(catcher.urls.size(), 1);
    const QFileInfo written(catcher.urls[0].toLocalFile());
    QCOMPARE(written.fileName(), QStringLiteral("book1.xlsx"));
    QVERIFY(written.size() > 0);
}

void TestHomePage::emptyRoomPageWithFeeNames() {
    // Uses another fee1 caption to show that the headers follow fields.ini.
    Fixture f(QStringLiteral("卫生费"));
    f.page->pages()->setCurrentIndex(TfrmMain_tp::EmptyPage);
    HomeGrid* grid = f.page->emptyGrid();
    const QStringList h = headers(grid);
    QCOMPARE(h.mid(0, 6), (QStringList{"楼栋号", "房号", "房屋类型", "面积", "押金", "房屋租金"}));
    QCOMPARE(h.at(6), QStringLiteral("卫生费"));
    QCOMPARE(h.at(7), QString()); // no name in fields.ini: an empty caption
    QCOMPARE(grid->model()->displayText(0, 2), QStringLiteral("单间"));
    // Fee1 of 30 is shown with two decimals.
    QCOMPARE(grid->model()->displayText(0, 6), QStringLiteral("30.00"));
    QCOMPARE(grid->footerText(), QStringLiteral("空房数：1"));
}

void TestHomePage::backToFirstPageRepairs() {
    Fixture f;
    // The repair runs on the switch back to tab 0, so the page has to leave that tab first.
    f.page->pages()->setCurrentIndex(TfrmMain_tp::EmptyPage);
    // A room loses its paid-until date; coming back to page 0 repairs and counts again.
    QSqlQuery(f.dm->connection().database())
        .exec(QStringLiteral("update baseinfo set zjyxq=null where code='A1#103'"));
    f.page->pages()->setCurrentIndex(TfrmMain_tp::FlowPage);
    // Once repaired, the room that lost its paid-until counts as behind together with A1#102,
    // giving 2.
    QCOMPARE(f.page->counterLabel(TfrmMain_tp::ArrearsPage)->text(), QStringLiteral("欠费房数：2"));
}

void TestHomePage::shortcutRunsAction() {
    Fixture f;
    WindowRegistry::registerWindow(
        27, [](TfrmMain& m) -> QWidget* { return new StandIn(m, QStringLiteral("reading")); });
    WindowRegistry::unregisterWindow(28);
    // Button states are refreshed after the registry changes and before they are read.
    f.main->refreshActionStates();
    QPushButton* reading = f.page->shortcutButton(QStringLiteral("每月抄表"));
    QVERIFY(reading && reading->isEnabled());
    reading->click();
    // The StandIn was built with the title "reading", so the recorded caption shows the dispatcher
    // retitled it before it was shown.
    QCOMPARE(g_opened, QStringList{"每月抄表"}); // titled by the dispatcher
    QCOMPARE(f.main->statusPanel(0), QStringLiteral("当前窗体：每月抄表"));
    // A command whose window the program lacks stays disabled.
    QVERIFY(!f.page->shortcutButton(QStringLiteral("租户交钱"))->isEnabled());
    QVERIFY(!f.page->shortcutButton(QStringLiteral("数据清零"))->isEnabled());
    // All seven shortcut buttons exist whatever their enabled state.
    for (const char* caption :
         {"客户资料", "房屋楼栋", "房屋信息", "每月抄表", "租户交钱", "信息综合查询", "数据清零"})
        QVERIFY2(f.page->shortcutButton(QString::fromUtf8(caption)), caption);
}

void TestHomePage::errorScannerOnlyWhenPresent() {
    Fixture f;
    // The program registers the scanner; without it the label does nothing.
    WindowRegistry::unregisterNamedWindow(QStringLiteral("TfrmCwfx"));
    // The label is re-evaluated against the registry on refresh.
    f.main->RefreshHomeCounters();
    ClickLabel* red = f.page->errorScanLabel();
    QCOMPARE(red->text(), QStringLiteral("★系统错误智能识别【建议经常点击查看】★"));
    // The text stays the same; only whether it reacts to a click changes.
    QVERIFY(!red->isClickable());
    QTest::mouseClick(red, Qt::LeftButton);
    QVERIFY(g_opened.isEmpty());

    WindowRegistry::registerNamedWindow(QStringLiteral("TfrmCwfx"), [](TfrmMain& m) -> QWidget* {
        return new StandIn(m, QStringLiteral("系统错误智能识别窗口"));
    });
    f.main->RefreshHomeCounters();
    QVERIFY(red->isClickable());
    QTest::mouseClick(red, Qt::LeftButton);
    QCOMPARE(g_opened, QStringList{"系统错误智能识别窗口"});
}

void TestHomePage::dataClearingWhenPresent() {
    // Registered before Fixture, so the window exists when the main window builds its page. The
    // button is then enabled from the start, without a refresh.
    WindowRegistry::registerNamedWindow(QStringLiteral("TfrmSjql"), [](TfrmMain& m) -> QWidget* {
        return new StandIn(m, QStringLiteral("own title"));
    });
    Fixture f;
    QPushButton* clear = f.page->shortcutButton(QStringLiteral("数据清零"));
    QVERIFY(clear->isEnabled());
    clear->click();
    // As with meter reading, the recorded title is the dispatched caption, not "own title".
    QCOMPARE(g_opened, QStringList{"数据清零"});
}

void TestHomePage::helpOpensSteps() {
    Fixture f;
    QString shown;
    // The help dialog is modal, so click() does not return until it closes. A zero timer queued
    // now fires inside that modal loop, reads the page shown, and rejects the dialog so click()
    // can return. shown is captured by reference for the check after it.
    QTimer::singleShot(0, qApp, [&shown] {
        auto* help = qobject_cast<TfrmHelp*>(QApplication::activeModalWidget());
        QVERIFY(help);
        shown = help->currentPageTitle();
        help->reject();
    });
    auto* icon = f.page->findChild<QToolButton*>(QStringLiteral("help"));
    QVERIFY(icon);
    QCOMPARE(icon->toolTip(), QStringLiteral("点击这里,查看帮助"));
    icon->click();
    QCOMPARE(shown, QStringLiteral("操作步骤"));
}

void TestHomePage::calendarShowsChineseDate() {
    Fixture f;
    // The calendar opens on the clock's today.
    QCOMPARE(f.page->calendar()->selectedDate(), QDate(2024, 4, 27));
    f.page->calendar()->setSelectedDate(QDate(2024, 2, 10));
    QCOMPARE(f.page->lunarLabel()->text(), QStringLiteral("农历 甲辰年(龙) 正月初一"));
    // The clock label keeps the clock's day, not the date selected in the calendar.
    QVERIFY(f.page->clockLabel()->text().startsWith(QStringLiteral("2024-04-27")));
    // Every character sits on its own line.
    QCOMPARE(TfrmMain_tp::verticalCaption(), QStringLiteral("打\n印\n收\n费\n单"));
}

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
