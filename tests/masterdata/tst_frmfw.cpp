/*
 * Exercises the rooms window TfrmFw and the order window TfrmFwsx end to end. It covers adding,
 * editing and renaming rooms, refused saves, list colours and lease columns, search and list
 * filters, the building page, photos, and the commands that open other windows through
 * WindowRegistry. Each test starts with a Fixture that fills the runtime settings and pins the
 * date. It then seeds rooms, clients and leases with Builders and reads results back with count()
 * and scalar(). StandIn registers a named window factory whose dialog records what the rooms
 * window put into Picked::room() and DM->cdsClient, runs an optional action, and accepts itself.
 * cleanup() unregisters the five linked window names after each test.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "masterdata/Picked.h"
#include "masterdata/Rooms.h"
#include "masterdata/ui/TfrmFw.h"
#include "masterdata/ui/TfrmFwsx.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/ui/TypeAheadList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

using Command = EditWindowBase::Command;
using Linked = TfrmFw::Linked;

// The settings are filled before any window is built. formCaption is the text the rooms window is
// expected to take as its title.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    Fixture() {
        RuntimeSettings& s = dm.settings();
        s.operatorName = QStringLiteral("张三");
        s.comp = QStringLiteral("安居公司");
        s.formKind = 14;
        s.previousFormKind = 68;
        s.formCaption = QStringLiteral("房屋信息");
        Clock::setToday(QDate(2026, 4, 10));
    }
    ~Fixture() { Clock::reset(); }
    // Prefixes 'select count(*) from ', so callers pass the table name followed by its where
    // clause.
    int count(const QString& sql) {
        return scalar(QStringLiteral("select count(*) from ") + sql).toInt();
    }
};

void click(QAbstractButton* b) {
    QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QTest::mouseClick(b, Qt::LeftButton);
}

void typeText(QWidget* box, const QString& text) {
    box->setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// selectAll first, so the typed text replaces any value already in the box instead of being
// appended.
void retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    typeText(box, text);
}

// Picks `text` in a drop-down with the keyboard, as the operator does.
void choose(QComboBox* box, const QString& text) {
    box->setFocus();
    // findText gives -1 for an unknown entry; QVERIFY2 then fails and leaves the helper before any
    // key is sent.
    const int wanted = box->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text));
    // Home puts the box at index 0. Down then steps one item per key, so each change goes through
    // the box's own key handling. The loop stops at wanted, because the index only grows.
    QTest::keyClick(box, Qt::Key_Home);
    while (box->currentIndex() < wanted)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// qobject_cast gives null when the control is not a QLineEdit.
QLineEdit* box(EditWindowBase& w, const char* field) {
    return qobject_cast<QLineEdit*>(w.control(QLatin1String(field)));
}

// Column 1 of the rooms grid holds the room code. -1 means the code is not listed.
int rowOf(EditWindowBase& w, const QString& code) {
    DatasetModel* m = w.gridModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, 1), Qt::DisplayRole).toString() == code)
            return r;
    return -1;
}

void selectRoom(EditWindowBase& w, const QString& code) {
    const int r = rowOf(w, code);
    QVERIFY2(r >= 0, qPrintable(code));
    // Setting the current index makes that room the record the window works on for the commands
    // that follow.
    w.grid()->setCurrentIndex(w.gridModel()->index(r, 1));
}

QStringList codes(EditWindowBase& w) {
    QStringList list;
    for (int r = 0; r < w.gridModel()->rowCount(); ++r)
        list << w.gridModel()->data(w.gridModel()->index(r, 1), Qt::DisplayRole).toString();
    return list;
}

// Receives the addresses handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL passed to open(), in call order.
    QList<QUrl> urls;
public slots:
    // The slot name 'open' is the one given to QDesktopServices::setUrlHandler, which calls it
    // instead of the system handler.
    void open(const QUrl& url) { urls << url; }
};

// A window of other work, registered in place of the real one: notes what the rooms window
// handed it, lets `act` change the database as that window would, and closes.
struct StandIn {
    PickedRoom room;
    QString clientState;
    QString clientName;
    // Counts the times the dialog ran, so a test can prove a command did not open the window
    // (still 0).
    int opened = 0;
    // Optional; runs inside the dialog before it accepts, so its changes are in the database when
    // the rooms window resumes.
    std::function<void()> act;
    void registerAs(const QString& name) {
        // The factory and its timer lambda capture this. The StandIn must therefore outlive every
        // window the registry opens with it, which is why cleanup() unregisters the names after
        // each test.
        WindowRegistry::registerNamedWindow(name, [this](TfrmMain& main) -> QWidget* {
            auto* d = new QDialog(&main);
            // A zero-delay timer defers the recording to the event loop, after the registry has
            // the dialog. accept() then closes the dialog from there.
            QTimer::singleShot(0, d, [this, d] {
                ++opened;
                room = Picked::room();
                // The dataset state is turned into text through QVariant so the tests can compare
                // it with "Edit".
                clientState = QVariant::fromValue(DM->cdsClient->state()).toString();
                // An empty client dataset gives an empty name, which the new-tenant check expects.
                clientName = DM->cdsClient->isEmpty()
                                 ? QString()
                                 : DM->cdsClient->value(QStringLiteral("name")).toString();
                if (act)
                    act();
                d->accept();
            });
            return d;
        });
    }
};

} // namespace

class TestFrmFw : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, whether it passed or not.
    void cleanup() {
        for (Linked l : {Linked::CheckIn, Linked::CheckOut, Linked::TenantChange, Linked::NewTenant,
                         Linked::ForcedChange})
            WindowRegistry::unregisterNamedWindow(TfrmFw::linkedWindowName(l));
    }
    void addEditAndChangeCode();
    void refusedSaveKeepsEditing();
    void listColoursAndLeases();
    void searchAndLists();
    void linkedWindowsMissing();
    void checkInAndOutThroughRegistry();
    void tenantWindows();
    void buildingView();
    void photos();
    void roomOrder();
};

void TestFrmFw::addEditAndChangeCode() {
    Fixture f;
    // A room that exists before the window opens, so the grid starts with one row.
    const qint64 other =
        Builders::room(f.dm, {.code = QStringLiteral("A1#201"), .building = QStringLiteral("A1")});
    TfrmFw w;
    showActive(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("房屋信息"));
    QCOMPARE(w.commandButton(Command::New)->text(), QStringLiteral("新增房间"));
    QCOMPARE(w.pages()->tabText(0), QStringLiteral("列表"));
    QCOMPARE(w.pages()->tabText(1), QStringLiteral("图形"));
    QCOMPARE(codes(w), QStringList{QStringLiteral("A1#201")});

    // New enables the input panel and is expected to put focus in the code box.
    click(w.commandButton(Command::New));
    QVERIFY(w.inputPanel()->isEnabled());
    QVERIFY(w.codeBox()->hasFocus());
    // Building A1 and code 101 together must give the room code 'A1#101', with expand23 keeping
    // '101'.
    choose(w.buildingBox(), QStringLiteral("A1"));
    typeText(w.codeBox(), QStringLiteral("101"));
    choose(w.roomTypeBox(), QStringLiteral("一室一厅"));
    retype(box(w, "expand5"), QStringLiteral("1500"));
    retype(box(w, "expand13"), QStringLiteral("20"));
    box(w, "expand4")->setFocus();
    click(w.commandButton(Command::Save));
    QCOMPARE(f.prompt.texts, QStringList());
    QVERIFY(!w.inputPanel()->isEnabled());
    // Besides the typed values, the save is expected to set expand8=3 and copy expand5 into ckzj
    // (1500). It also writes fixed texts into expand18 and tp1.
    QCOMPARE(f.count(QStringLiteral(
                 "baseinfo where flag=4 and code='A1#101' and expand23='101' "
                 "and fwlx='一室一厅' and expand8=3 and expand5='1500' and "
                 "ckzj=1500 and expand13='20' and expand18='房屋出租' and tp1='住宅'")),
             1);
    // The new room is appended after the existing one.
    QCOMPARE(codes(w), (QStringList{QStringLiteral("A1#201"), QStringLiteral("A1#101")}));

    // A check-out of the room refers to it by code; a new code moves it along.
    const qint64 id =
        f.scalar(QStringLiteral("select id from baseinfo where code='A1#101'")).toLongLong();
    // A check-out row that refers to the room only by its code, fw_code.
    f.exec(QStringLiteral("insert into tf(id, fw_id, fw_code) values (800, %1, 'A1#101')").arg(id));
    selectRoom(w, QStringLiteral("A1#101"));
    click(w.commandButton(Command::Edit));
    // Retyping 102 makes the code 'A1#102'. The next checks expect the room row and the tf row to
    // carry the new code.
    retype(w.codeBox(), QStringLiteral("102"));
    click(w.commandButton(Command::Save));
    QCOMPARE(f.prompt.texts, QStringList());
    QCOMPARE(
        f.count(
            QStringLiteral("baseinfo where id=%1 and code='A1#102' and expand23='102'").arg(id)),
        1);
    QCOMPARE(f.count(QStringLiteral("tf where fw_code='A1#102'")), 1);
    QVERIFY(codes(w).contains(QStringLiteral("A1#102")));
    Q_UNUSED(other);
}

void TestFrmFw::refusedSaveKeepsEditing() {
    Fixture f;
    Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    TfrmFw w;
    showActive(w);
    click(w.commandButton(Command::New));
    typeText(w.codeBox(), QStringLiteral("101"));
    // No building was chosen, so the save is refused with the building message first.
    click(w.commandButton(Command::Save));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("楼栋号不能为空!")});
    choose(w.buildingBox(), QStringLiteral("A1"));
    choose(w.roomTypeBox(), QStringLiteral("单间"));
    f.prompt.clear();
    click(w.commandButton(Command::Save));
    // A1 with 101 repeats the existing room code, so the duplicate refusal comes up and the panel
    // stays open for editing.
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("房屋信息已经存在,请输入其他房屋信息")});
    QVERIFY(w.inputPanel()->isEnabled());
    QVERIFY(w.commandButton(Command::Save)->isEnabled());
    // Cancel discards the new room; the table still has one room.
    click(w.commandButton(Command::Cancel));
    QCOMPARE(f.count(QStringLiteral("baseinfo where flag=4")), 1);

    // 删除 of an occupied room is refused.
    f.exec(QStringLiteral("update baseinfo set expand10=1 where flag=4"));
    // Reloading the full list lets the grid pick up the changed row before Delete is clicked.
    click(w.listButton(QStringLiteral("全部数据")));
    f.prompt.clear();
    click(w.commandButton(Command::Delete));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("已经租出,不能删除!")});
    QCOMPARE(f.count(QStringLiteral("baseinfo where flag=4")), 1);
}

void TestFrmFw::listColoursAndLeases() {
    Fixture f;
    // The setting becomes the header of column 10.
    f.dm.settings().field0 = QStringLiteral("卫生费");
    const qint64 ok =
        Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    const qint64 late =
        Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("A1#103"), .building = QStringLiteral("A1")});
    const qint64 a = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    const qint64 b = Builders::client(f.dm, {.name = QStringLiteral("赵六")});
    // This lease is paid until 2026-05-08, past the pinned today. The second lease is quarterly
    // with settlement day 0 and is paid only up to today.
    Builders::lease(f.dm,
                    {.room = ok, .client = a, .start = {2026, 3, 9}, .paidUntil = {2026, 5, 8}});
    Builders::lease(f.dm, {.room = late,
                           .client = b,
                           .type = QStringLiteral("季度交租"),
                           .settlementDay = 0,
                           .start = {2026, 1, 9},
                           .paidUntil = {2026, 4, 10}});
    TfrmFw w;
    showActive(w);
    DatasetModel* m = w.gridModel();
    QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("客户名称"));
    QCOMPARE(m->headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("卫生费"));
    // With an unknown code, rowOf gives -1 and the index is invalid; every code used here exists.
    auto cell = [&](const QString& code, int column, int role = Qt::DisplayRole) {
        return m->data(m->index(rowOf(w, code), column), role);
    };
    QCOMPARE(cell(QStringLiteral("A1#101"), 2).toString(), QStringLiteral("王五"));
    QCOMPARE(cell(QStringLiteral("A1#102"), 2).toString(), QStringLiteral("赵六"));
    QCOMPARE(cell(QStringLiteral("A1#102"), 4).toString(), QStringLiteral("季度交租"));
    // A settlement day of 0 shows as "0", not as an empty cell.
    QCOMPARE(cell(QStringLiteral("A1#102"), 6).toString(), QStringLiteral("0"));
    // The room without a lease has an empty client cell.
    QCOMPARE(cell(QStringLiteral("A1#103"), 2).toString(), QString());
    auto background = [&](const QString& code) {
        return cell(code, 0, Qt::BackgroundRole).value<QBrush>().color();
    };
    // The three rooms give three backgrounds: paid past today, paid only to today, and no lease.
    // The unleased room also gets a dark red foreground.
    QCOMPARE(background(QStringLiteral("A1#101")), QColor(192, 220, 192));
    QCOMPARE(background(QStringLiteral("A1#102")), QColor(241, 201, 213));
    QCOMPARE(background(QStringLiteral("A1#103")), QColor(255, 255, 255));
    QCOMPARE(cell(QStringLiteral("A1#103"), 0, Qt::ForegroundRole).value<QBrush>().color(),
             QColor(128, 0, 0));
}

void TestFrmFw::searchAndLists() {
    Fixture f;
    Builders::building(f.dm, {.number = QStringLiteral("B1")});
    for (const char* code : {"A1#101", "A1#102", "B1#210", "B1#300"})
        Builders::room(f.dm,
                       {.code = QLatin1String(code), .building = QLatin1String(code).left(2)});
    // Marks B1#300 as occupied for the 已住房 list below.
    f.exec(QStringLiteral("update baseinfo set expand10=1 where code='B1#300'"));
    TfrmFw w;
    showActive(w);
    // '10' occurs in three codes but not in 'B1#300'; the list is expected in code order.
    typeText(w.searchBox(), QStringLiteral("10"));
    QListWidget* list = w.typeAhead();
    QVERIFY(list->isVisible());
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, (QStringList{QStringLiteral("A1#101"), QStringLiteral("A1#102"),
                                 QStringLiteral("B1#210")}));
    // Clicking the third entry copies its text into the search box and hides the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    QCOMPARE(w.searchBox()->text(), QStringLiteral("B1#210"));
    QVERIFY(!list->isVisible());
    // 查询显示 filters by the search text, leaving one room.
    click(w.listButton(QStringLiteral("查询显示")));
    QCOMPARE(codes(w), QStringList{QStringLiteral("B1#210")});
    click(w.listButton(QStringLiteral("已住房")));
    QCOMPARE(codes(w), QStringList{QStringLiteral("B1#300")});
    // 闲置房 shows the three rooms with expand10 not set; 全部数据 shows all four.
    click(w.listButton(QStringLiteral("闲置房")));
    QCOMPARE(codes(w).size(), 3);
    click(w.listButton(QStringLiteral("全部数据")));
    QCOMPARE(codes(w).size(), 4);
    // While a room is edited the list stays as it is.
    click(w.commandButton(Command::Edit));
    QVERIFY(!w.listButton(QStringLiteral("全部数据"))->isEnabled());
    click(w.commandButton(Command::Cancel));
}

void TestFrmFw::linkedWindowsMissing() {
    Fixture f;
    Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    TfrmFw w;
    showActive(w);
    // With nothing registered, each linked button stays visible but disabled, with the registry's
    // unavailable text as its tooltip.
    for (Linked l : {Linked::CheckIn, Linked::CheckOut, Linked::ForcedChange}) {
        QPushButton* b = w.linkedButton(l);
        QVERIFY(b->isVisible());
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->toolTip(), WindowRegistry::unavailableText());
    }
    // ForcedChange is reachable both as a button and as a grid-menu action, so it is checked in
    // both places.
    for (Linked l : {Linked::TenantChange, Linked::NewTenant, Linked::ForcedChange}) {
        QAction* a = w.linkedAction(l);
        QVERIFY(w.gridMenu()->actions().contains(a));
        // The window sets the action states when the menu is about to show, so the signal is
        // emitted by hand here instead of opening the menu.
        emit w.gridMenu()->aboutToShow();
        QVERIFY(!a->isEnabled());
        QCOMPARE(a->toolTip(), WindowRegistry::unavailableText());
    }
    // Once the window exists the command is there, in the list's menu too.
    StandIn checkIn;
    // Only check-in and tenant correction are registered. A fresh window is built after this, and
    // it must enable just those two.
    checkIn.registerAs(QStringLiteral("TfrmRz"));
    StandIn tenant;
    tenant.registerAs(QStringLiteral("TfrmHdh"));
    TfrmFw again;
    showActive(again);
    // A second rooms window leaves the shared rooms as they were.
    QCOMPARE(again.dataset()->state(), Dataset::State::Browse);
    QVERIFY(again.linkedButton(Linked::CheckIn)->isEnabled());
    // Check-out stays disabled because its window name was not registered.
    QVERIFY(!again.linkedButton(Linked::CheckOut)->isEnabled());
    emit again.gridMenu()->aboutToShow();
    QVERIFY(again.linkedAction(Linked::TenantChange)->isEnabled());
    QVERIFY(!again.linkedAction(Linked::NewTenant)->isEnabled());
}

void TestFrmFw::checkInAndOutThroughRegistry() {
    Fixture f;
    // The registry factories take a TfrmMain as the dialog's parent, so one must exist. Its login
    // on show is turned off so no login step runs when it is shown.
    TfrmMain main;
    main.setLoginOnShow(false);
    const qint64 room =
        Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    // The office text is expected to reach the check-in window through Picked::room().office.
    f.exec(QStringLiteral("update baseinfo set expand30='一号管理处' where id=%1").arg(room));
    const qint64 tenant = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    StandIn checkIn;
    // Adds a lease during the dialog, as a check-in would, so the list must show the tenant once
    // the dialog closes.
    checkIn.act = [&] {
        Builders::lease(f.dm, {.room = room, .client = tenant, .start = {2026, 4, 10}});
    };
    checkIn.registerAs(QStringLiteral("TfrmRz"));
    StandIn checkOut;
    // Ends every lease and clears expand10 and zjyxq for the room, as a check-out would.
    checkOut.act = [&] {
        f.exec(QStringLiteral("update client_into set istrue=0"));
        f.exec(QStringLiteral("update baseinfo set expand10=0, zjyxq=null where id=%1").arg(room));
    };
    checkOut.registerAs(QStringLiteral("TfrmTf_sub"));
    TfrmFw w;
    showActive(w);

    selectRoom(w, QStringLiteral("A1#102"));
    // Checking out an unrented room is refused with its code in the message, and the window is
    // never opened.
    click(w.linkedButton(Linked::CheckOut));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("A1#102还没出租，请核对!")});
    QCOMPARE(checkOut.opened, 0);

    selectRoom(w, QStringLiteral("A1#101"));
    click(w.linkedButton(Linked::CheckIn));
    QCOMPARE(checkIn.opened, 1);
    QCOMPARE(checkIn.room.id, room);
    QCOMPARE(checkIn.room.code, QStringLiteral("A1#101"));
    QCOMPARE(checkIn.room.office, QStringLiteral("一号管理处"));
    // The list shows the new lease at once.
    const int row = rowOf(w, QStringLiteral("A1#101"));
    QCOMPARE(w.gridModel()->data(w.gridModel()->index(row, 2), Qt::DisplayRole).toString(),
             QStringLiteral("王五"));
    // After the refresh, the current record is still the room that was checked in.
    QCOMPARE(w.dataset()->value(QStringLiteral("code")).toString(), QStringLiteral("A1#101"));

    f.prompt.clear();
    click(w.linkedButton(Linked::CheckIn));
    // The room is now rented, so a second check-in is refused and the dialog count stays at 1.
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("A1#101已出租,请核对!")});
    QCOMPARE(checkIn.opened, 1);

    click(w.linkedButton(Linked::CheckOut));
    QCOMPARE(checkOut.opened, 1);
    QCOMPARE(checkOut.room.id, room);
    // After check-out the current record still points at the room, and its client cell is empty
    // again.
    QCOMPARE(w.dataset()->value(QStringLiteral("id")).toLongLong(), room);
    QCOMPARE(
        w.gridModel()
            ->data(w.gridModel()->index(rowOf(w, QStringLiteral("A1#101")), 2), Qt::DisplayRole)
            .toString(),
        QString());
}

void TestFrmFw::tenantWindows() {
    Fixture f;
    TfrmMain main;
    main.setLoginOnShow(false);
    const qint64 room =
        Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    const qint64 tenant = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    Builders::lease(f.dm, {.room = room, .client = tenant, .start = {2026, 4, 1}});
    StandIn correction;
    correction.registerAs(QStringLiteral("TfrmHdh"));
    StandIn newTenant;
    newTenant.registerAs(QStringLiteral("TfrmHzh"));
    StandIn forced;
    forced.registerAs(QStringLiteral("TfrmYskbg"));
    TfrmFw w;
    showActive(w);
    selectRoom(w, QStringLiteral("A1#101"));
    // Emitted first so the actions' enabled states are set before they are triggered.
    emit w.gridMenu()->aboutToShow();
    w.linkedAction(Linked::TenantChange)->trigger();
    QCOMPARE(correction.opened, 1);
    QCOMPARE(correction.room.id, room);
    QCOMPARE(correction.clientName, QStringLiteral("王五"));
    // Tenant correction gets the room's tenant in the shared client dataset, already in Edit
    // state. A new tenant gets an empty client dataset.
    QCOMPARE(correction.clientState, QStringLiteral("Edit"));
    w.linkedAction(Linked::NewTenant)->trigger();
    QCOMPARE(newTenant.opened, 1);
    QCOMPARE(newTenant.room.code, QStringLiteral("A1#101"));
    QCOMPARE(newTenant.clientName, QString());
    click(w.linkedButton(Linked::ForcedChange));
    QCOMPARE(forced.opened, 1);
    QCOMPARE(forced.room.code, QStringLiteral("A1#101"));
    QCOMPARE(f.prompt.texts, QStringList());
    // DM is shared across tests, so the client edit opened for the correction window is cancelled
    // here.
    DM->cdsClient->cancel();
}

void TestFrmFw::buildingView() {
    Fixture f;
    Builders::building(f.dm, {.number = QStringLiteral("B1")});
    const qint64 room =
        Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("B1#201"), .building = QStringLiteral("B1")});
    const qint64 tenant = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    Builders::lease(
        f.dm, {.room = room, .client = tenant, .start = {2026, 3, 9}, .paidUntil = {2026, 5, 8}});
    TfrmFw w;
    showActive(w);
    // Page 1 is the 图形 tab, which holds the building tree and room buttons.
    w.pages()->setCurrentIndex(1);
    QTreeWidget* tree = w.buildingTree();
    // One tree item per building, A1 and B1.
    QCOMPARE(tree->topLevelItemCount(), 2);
    tree->setCurrentItem(tree->topLevelItem(0));
    QCOMPARE(w.statusText(), QStringLiteral("当前楼栋：A1"));
    QList<QToolButton*> buttons = w.roomButtons();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0]->text(), QStringLiteral("101"));
    // '#c0dcc0' is the same colour as the list's QColor(192, 220, 192): 0xc0=192, 0xdc=220. The
    // unleased room gets '#ffffff', white.
    QCOMPARE(buttons[0]->property("colour").toString(), QStringLiteral("#c0dcc0"));
    QVERIFY(
        buttons[0]->toolTip().startsWith(QStringLiteral("租户名称：王五\n入住日期：2026-03-09")));
    QCOMPARE(buttons[1]->property("colour").toString(), QStringLiteral("#ffffff"));
    QCOMPARE(buttons[0]->cursor().shape(), Qt::PointingHandCursor);
    // Clicking a room button puts that room into the status text.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QVERIFY(w.statusText().endsWith(QStringLiteral("102")));
    // Switching to B1 rebuilds the buttons, showing only its one room.
    tree->setCurrentItem(tree->topLevelItem(1));
    QCOMPARE(w.roomButtons().size(), 1);
    QCOMPARE(w.roomButtons()[0]->text(), QStringLiteral("201"));
    // Back on the list every room shows again.
    f.exec(QStringLiteral("update baseinfo set expand10=1 where code='A1#102'"));
    // Back on the list page all three rooms show, even after A1#102 was marked occupied.
    w.pages()->setCurrentIndex(0);
    QCOMPARE(codes(w).size(), 3);
}

void TestFrmFw::photos() {
    Fixture f;
    TfrmFw empty;
    showActive(empty);
    // A window with no rooms refuses the photo command with a prompt.
    click(empty.photoButton());
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("没有房号信息，请先增加房号！")});
    empty.close();

    Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    // QImage::save fails when the folder is missing, so the verify below also proves that
    // PhotoFolder gave an existing folder.
    const QString folder = Rooms::PhotoFolder(QStringLiteral("A1#102"), true);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(folder + QStringLiteral("/door.png")));
    TfrmFw w;
    showActive(w);
    selectRoom(w, QStringLiteral("A1#101"));
    // A room without a folder lists no photos. The other room lists its one file by name, with an
    // icon made from the picture.
    QCOMPARE(w.photoList()->count(), 0);
    selectRoom(w, QStringLiteral("A1#102"));
    QCOMPARE(w.photoList()->count(), 1);
    QCOMPARE(w.photoList()->item(0)->text(), QStringLiteral("door.png"));
    QVERIFY(!w.photoList()->item(0)->icon().isNull());

    // 查看本房号图片 opens the room's folder, made when missing.
    UrlCatcher catcher;
    // File URLs go to the catcher so no file manager opens. The handler is unset right after so it
    // does not outlive the catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    selectRoom(w, QStringLiteral("A1#101"));
    click(w.photoButton());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The room's folder did not exist before the click; the command must both create it and hand
    // its file URL to the desktop.
    const QString made = AppPaths::path(AppFile::ImageDir, QStringLiteral("A1#101"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(made)});
    QVERIFY(QDir(made).exists());
}

void TestFrmFw::roomOrder() {
    Fixture f;
    const qint64 a =
        Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    TfrmFwsx order;
    showActive(order);
    QCOMPARE(order.windowTitle(), QStringLiteral("房屋信息显示的顺序调整窗体"));
    DatasetModel* m = order.gridModel();
    QCOMPARE(m->rowCount(), 2);
    // Only column 2, the order number, is editable.
    QVERIFY(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    // Non-numeric text is rejected by setData; '50' is accepted and saved into bm_id.
    QVERIFY(!m->setData(m->index(0, 2), QStringLiteral("第一"), Qt::EditRole));
    QVERIFY(m->setData(m->index(0, 2), QStringLiteral("50"), Qt::EditRole));
    click(order.saveButton());
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("新序号保存成功！")});
    QCOMPARE(f.scalar(QStringLiteral("select bm_id from baseinfo where id=%1").arg(a)).toInt(), 50);

    f.prompt.clear();
    // Refusing the confirmation leaves every bm_id as it was. The second, accepted attempt sets
    // both rooms to 9999 and adds the success prompt.
    f.prompt.answers = {false};
    click(order.clearButton());
    QCOMPARE(f.count(QStringLiteral("baseinfo where bm_id=9999")), 0);
    f.prompt.answers = {true};
    click(order.clearButton());
    QCOMPARE(f.prompt.texts, (QStringList{QStringLiteral("确定要清除所有的顺序序号吗？"),
                                          QStringLiteral("确定要清除所有的顺序序号吗？"),
                                          QStringLiteral("序号清除成功！")}));
    QCOMPARE(f.count(QStringLiteral("baseinfo where flag=4 and bm_id=9999")), 2);
    // The grid reloads after clearing, so the first row shows the new 9999.
    QCOMPARE(m->data(m->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("9999"));
}

// Creates the QApplication and runs each private slot, with cleanup() after each one.
QTEST_MAIN(TestFrmFw)
#include "tst_frmfw.moc"
