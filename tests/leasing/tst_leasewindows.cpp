/*
 * Drives the leasing windows through real widgets against rows built fresh by Fixture for each
 * test, then checks both what the windows show and what the database holds afterwards. Each test
 * makes a Fixture (settings, one let room, one vacant room, a fixed today), opens one window with
 * showActive so typed keys reach it, and feeds input through retype, picker drivers or direct
 * calls. Messages shown to the operator are collected in f.prompt, so a refusal is checked by its
 * message text and by rows left unwritten. Fixture's destructor resets the clock and the picked
 * room, which outlive the test and would otherwise leak into the next one.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PickerDriver.h"
#include "PromptRecorder.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/TclassAllClass.h"
#include "leasing/ui/TenantDialog.h"
#include "leasing/ui/TfrmEdit_zj.h"
#include "leasing/ui/TfrmRz.h"
#include "leasing/ui/TfrmRz1.h"
#include "masterdata/Picked.h"
#include "masterdata/ui/TfrmFw.h"
#include "services/AmountText.h"
#include "services/Clock.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Converts UTF-8 literals, such as the captions, names and message texts below, to QString so they
// compare exactly with widget and column text.
QString t(const char* text) {
    return QString::fromUtf8(text);
}
// Parses yyyy-mm-dd only; a malformed literal gives an invalid QDate, so a comparison against it
// fails instead of throwing.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}

// Room B1#101 (rent 900) let to 张三 since 2014-03-10; room B1#102 vacant; today 2014-04-01.
struct Fixture : ConnectedHome {
    // Holds every message text shown during the test; tests compare the whole list, so one extra
    // or missing message fails them.
    PromptRecorder prompt;
    // Row ids filled by the constructor; they stay 0 only until then and are used to build the
    // checking queries.
    qint64 room = 0, vacant = 0, tenant = 0, lease = 0;
    // Today is fixed before any window reads the clock. The building comes first, and the lease is
    // built last because it needs both the room id and the client id.
    Fixture() {
        Clock::setToday(d("2014-04-01"));
        dm.settings().operatorName = t("王会计");
        // Tests that open a different kind of window overwrite formKind and formCaption before
        // creating it, as the room list test does.
        dm.settings().formKind = 26;
        dm.settings().formCaption = t("入住纠正");
        Builders::building(dm);
        room = Builders::room(dm, {.code = t("B1#101"), .rent = 900});
        // The vacant room's rent 700 and deposit 300 give the check-in window's opening total of
        // 1000.
        vacant = Builders::room(dm, {.code = t("B1#102"), .rent = 700, .deposit = 300});
        tenant = Builders::client(dm, {.name = t("张三")});
        lease = Builders::lease(dm, {.room = room, .client = tenant, .start = d("2014-03-10")});
    }
    // Picked::room() keeps its value between tests, so a test that loads a room would otherwise
    // hand it to the next window.
    ~Fixture() {
        Clock::reset();
        Picked::room() = PickedRoom{};
    }
    // A NULL result becomes an empty string, which the refused-deposit rows compare against.
    QString value(const QString& sql) { return scalar(sql).toString(); }
};

// Key clicks and focus-out handlers need the window to be the active one; a QVERIFY failure here
// returns from this helper only, not from the calling test.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Replaces the text of a box as the operator does, then leaves it with Tab.
void retype(QWidget* box, const QString& text) {
    box->setFocus();
    // Line edits get selectAll first; Ctrl+A then Delete clears other editors as well, so the new
    // text replaces the old instead of being appended to it.
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    // Each character is sent as a key event carrying its text, so validators and change handlers
    // see typing rather than setText; an empty text only clears the box.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Tab moves focus away, which runs the box's leave handler, the recalculation the tests check.
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

class TestLeaseWindows : public QObject {
    Q_OBJECT
private slots:
    void checkInThroughPickersShowsRoomGreen();
    void checkInWindowRecalculatesOnLeaving();
    void checkInWindowRefusesWithoutTenant();
    void checkInStoresAmountsAsTheBoxKeepsThem_data();
    void checkInStoresAmountsAsTheBoxKeepsThem();
    void correctionWindowEditsLease();
    void changeOfTenantDialog();
    void rentPeriodDialog();
};

// Opens check-in from the room list, picks a different room and a new client inside the modal
// window, saves, and expects the lease on the picked room and the list row coloured.
void TestLeaseWindows::checkInThroughPickersShowsRoomGreen() {
    Fixture f;
    const qint64 third = Builders::room(f.dm, {.code = t("B1#103"), .rent = 650});
    const qint64 newcomer = Builders::client(f.dm, {.name = t("李四")});
    TfrmMain main;
    main.setLoginOnShow(false);
    // The room list's check-in button finds its window through this registry, so the factory must
    // exist before the click and is removed at the end.
    WindowRegistry::registerNamedWindow(t("TfrmRz"),
                                        [](TfrmMain& m) -> QWidget* { return new TfrmRz(&m); });
    f.dm.settings().formKind = 14;
    f.dm.settings().formCaption = t("房屋信息");
    TfrmFw rooms;
    showActive(rooms);
    // Scans the list's dataset for the row whose code matches; -1 when absent, which would give an
    // invalid index.
    const auto rowOf = [&](const QString& code) {
        Dataset& ds = *rooms.dataset();
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, ds.fieldIndex(t("code"))).toString() == code)
                return r;
        return -1;
    };
    // Selects the vacant room so the check-in window starts with it, before another room is picked
    // inside.
    rooms.grid()->setCurrentIndex(rooms.gridModel()->index(rowOf(t("B1#102")), 1));

    // In the check-in window: another room through the room picker, the tenant through the
    // client picker, then 确定 (no prints).
    PickerDriver roomPicker, clientPicker;
    bool saved = false;
    // The click below opens the window modally and blocks, so this zero-delay timer runs inside
    // that window's event loop and drives it; without a modal window it does nothing and the
    // checks below fail.
    QTimer::singleShot(0, this, [&] {
        auto* w = qobject_cast<TfrmRz*>(QApplication::activeModalWidget());
        if (!w)
            return;
        // Each driver is told its answer before the button that opens its picker, because the
        // picker blocks until answered.
        roomPicker.chooseRoom(third);
        w->pickRoomButton()->click();
        clientPicker.chooseClient(newcomer);
        QTest::mouseClick(w->pickTenantButton(), Qt::LeftButton);
        // save() is called directly, skipping the prints that clicking OK would offer.
        saved = w->save();
    });
    // Returns only after the modal window closes.
    QTest::mouseClick(rooms.linkedButton(TfrmFw::Linked::CheckIn), Qt::LeftButton);
    QVERIFY2(roomPicker.answered(), qPrintable(roomPicker.error()));
    QVERIFY2(clientPicker.answered(), qPrintable(clientPicker.error()));
    QVERIFY2(saved, qPrintable(f.prompt.texts.join(u'\n')));

    QCOMPARE(
        f.value(
            QStringLiteral("select kh_id from client_into where istrue=1 and fw_id=%1").arg(third)),
        QString::number(newcomer));
    // The vacant room keeps expand10 at 0, the same check the refused saves make, because the
    // picked room replaced the grid's selection.
    QCOMPARE(f.value(QStringLiteral("select expand10 from baseinfo where id=%1").arg(f.vacant)),
             t("0"));
    // Background the test expects on the row of a room that is let.
    const QColor green(192, 220, 192);
    const auto background = [&](const QString& code) {
        return rooms.gridModel()
            ->index(rowOf(code), 0)
            .data(Qt::BackgroundRole)
            .value<QBrush>()
            .color();
    };
    QCOMPARE(background(t("B1#103")), green);
    QVERIFY(background(t("B1#102")) != green);
    WindowRegistry::unregisterNamedWindow(t("TfrmRz"));
}

// Opens check-in on the vacant room and checks that each box recalculates when it is left, not
// while typing.
void TestLeaseWindows::checkInWindowRecalculatesOnLeaving() {
    Fixture f;
    Picked::room() = PickedRoom::load(f.vacant);
    TfrmRz w;
    showActive(w);
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("fw_code")))->text(), t("B1#102"));
    // Opening total: rent 700 plus deposit 300.
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("ysje")))->text(), t("1000"));

    // Quarterly: the paid-until date moves when the type is left.
    auto* type = qobject_cast<QComboBox*>(w.control(t("jzlx")));
    type->setFocus();
    type->setCurrentText(t("季度交租"));
    QTest::keyClick(type, Qt::Key_Tab);
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("zjyxq_zx")))->text(), t("2014-06-30"));
    // Quarterly rent is three months of 700.
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("yjfy")))->text(), t("2100"));

    // A new rent is charged when its box is left.
    retype(w.control(t("fwzj")), t("800"));
    // Three months of the new rent 800 = 2400, and the total 2400 + deposit 300 = 2700.
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("yjfy")))->text(), t("2400"));
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("ysje")))->text(), t("2700"));
    // A deposit typed by hand only changes the total; a word is refused.
    retype(w.control(t("sbyj")), t("500"));
    // Only the total moves: 2400 + 500 = 2900.
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("ysje")))->text(), t("2900"));
    retype(w.control(t("sbyj")), t("五百"));
    // Only the word deposit raised a message; every earlier retype passed without one.
    QCOMPARE(f.prompt.texts, QStringList{t("输入不正确,请输入数值型!")});

    // Daily rent: rent per day, no settlement day.
    type->setFocus();
    type->setCurrentText(t("按天交租"));
    QTest::keyClick(type, Qt::Key_Tab);
    QCOMPARE(w.rentLabel()->text(), t("每天租金:"));
    // Daily rent has no settlement day, so that box is disabled and the end date falls back to
    // today, 2014-04-01.
    QVERIFY(!w.control(t("jfdate"))->isEnabled());
    QCOMPARE(qobject_cast<QDateEdit*>(w.control(t("enddate")))->date(), d("2014-04-01"));
}

// Saving with no tenant must show one message, keep the window open, and write neither a lease nor
// the room's expand10.
void TestLeaseWindows::checkInWindowRefusesWithoutTenant() {
    Fixture f;
    Picked::room() = PickedRoom::load(f.vacant);
    TfrmRz w;
    showActive(w);
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QCOMPARE(f.prompt.texts, QStringList{t("客户名称不能为空!")});
    QVERIFY(w.isVisible());
    // Only the fixture's own lease exists.
    QCOMPARE(f.value(t("select count(*) from client_into")), t("1"));
    QCOMPARE(f.value(QStringLiteral("select expand10 from baseinfo where id=%1").arg(f.vacant)),
             t("0"));
}

// Each row types a deposit and saves; the stored column is the database's text of the saved
// number, or empty when the save is refused.
void TestLeaseWindows::checkInStoresAmountsAsTheBoxKeepsThem_data() {
    QTest::addColumn<QString>("typed");
    // Tab out of the box and click 确定, or 确定 by the keyboard while still typing.
    QTest::addColumn<bool>("leaveFirst");
    QTest::addColumn<QString>("stored"); // the lease's deposit as stored; empty: refused
    QTest::newRow("half a cent rounds up") << t("2.675") << true << t("2.68");
    QTest::newRow("rounded when saved while typing") << t("2.675") << false << t("2.68");
    QTest::newRow("thousands separator") << t("1,250.5") << true << t("1250.5");
    // Full-width digits are accepted; 300 comes back from the database as "300.0".
    QTest::newRow("full-width digits") << t("３００") << false << t("300.0");
    QTest::newRow("exponent refused") << t("1e3") << true << QString();
    QTest::newRow("exponent refused while typing") << t("1e3") << false << QString();
    // A milliard counts as not a number, like the exponent rows.
    QTest::newRow("a milliard refused") << t("1000000000") << true << QString();
}

void TestLeaseWindows::checkInStoresAmountsAsTheBoxKeepsThem() {
    QFETCH(QString, typed);
    QFETCH(bool, leaveFirst);
    QFETCH(QString, stored);
    Fixture f;
    const qint64 newcomer = Builders::client(f.dm, {.name = t("李四")});
    Picked::room() = PickedRoom::load(f.vacant);
    TfrmRz w;
    showActive(w);
    // The tenant is set directly, skipping the client picker, so only the deposit decides whether
    // the save passes.
    w.checkIn().PickTenant(PickedClient::load(newcomer));
    QWidget* deposit = w.control(t("sbyj"));
    // QAbstractButton::click() emits clicked without moving focus, so in the second branch the box
    // is never left and only the save's own check sees the typing.
    if (leaveFirst) {
        retype(deposit, typed);
    } else {
        deposit->setFocus();
        qobject_cast<QLineEdit*>(deposit)->selectAll();
        QTest::keyClick(deposit, Qt::Key_Delete);
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, deposit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    if (leaveFirst)
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    else
        w.saveButton()->click();

    // Looks the lease up by room; with no lease written the result is NULL, which value() turns
    // into an empty string.
    const QString lease =
        QStringLiteral("select cast(sbyj as text) from client_into where fw_id=%1").arg(f.vacant);
    if (stored.isEmpty()) {
        // Told when the box is left and again by the save; nothing written, the typing kept
        // for correcting.
        QCOMPARE(f.prompt.texts, QStringList(leaveFirst ? 2 : 1, AmountText::notANumberText()));
        QVERIFY(w.isVisible());
        QCOMPARE(qobject_cast<QLineEdit*>(deposit)->text(), typed);
        QCOMPARE(f.value(lease), QString());
        QCOMPARE(f.value(QStringLiteral("select expand10 from baseinfo where id=%1").arg(f.vacant)),
                 t("0"));
    } else {
        QVERIFY2(!f.prompt.texts.contains(AmountText::notANumberText()),
                 qPrintable(f.prompt.texts.join(u'\n')));
        QVERIFY(!w.isVisible());
        QCOMPARE(f.value(lease), stored);
    }
}

// Edits the fixture's lease in the correction window and checks that the edit reaches both the
// lease row and the two baseinfo rows.
void TestLeaseWindows::correctionWindowEditsLease() {
    Fixture f;
    TfrmRz1 w;
    showActive(w);
    QCOMPARE(w.gridModel()->rowCount(), 1);
    // Edit unlocks the input panel; Save locks it again, which the test checks after saving.
    QTest::mouseClick(w.commandButton(EditWindowBase::Command::Edit), Qt::LeftButton);
    QVERIFY(w.inputPanel()->isEnabled());
    auto* start = qobject_cast<QDateEdit*>(w.control(t("startdate")));
    start->setDate(d("2014-03-12"));
    // An emptied amount box is expected to show 0 after it is left, and 0 is stored.
    retype(w.control(t("yjfy")), QString());
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(t("yjfy")))->text(), t("0"));
    QTest::mouseClick(w.commandButton(EditWindowBase::Command::Save), Qt::LeftButton);
    QVERIFY(f.prompt.texts.isEmpty());
    QVERIFY(!w.inputPanel()->isEnabled());
    // The new start date is expected in the tenant's baseinfo row under zjyxq.
    QCOMPARE(f.value(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(f.tenant)),
             t("2014-03-12"));
    QCOMPARE(f.scalar(QStringLiteral("select yjfy from client_into where id=%1").arg(f.lease))
                 .toDouble(),
             0.0);
    // The room's baseinfo row is expected to show a paid-until date of 2014-04-09.
    QCOMPARE(f.value(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(f.room)),
             t("2014-04-09"));

    // Filtered to a room without leases, the list is empty.
    w.filterRoom(t("B1#102"));
    QCOMPARE(w.gridModel()->rowCount(), 0);
}

// Replaces the tenant of the let room through the dialog, typing name, identity number and phone,
// and checks the lease and the new client row.
void TestLeaseWindows::changeOfTenantDialog() {
    Fixture f;
    Picked::room() = PickedRoom::load(f.room);
    TfrmHzh w;
    showActive(w);
    retype(w.control(t("name")), t("李四"));
    // Leaving the identity number box is expected to fill the gender combo box before saving.
    retype(w.control(t("expand2")), t("110101199003070011"));
    QCOMPARE(qobject_cast<QComboBox*>(w.control(t("expand1")))->currentText(), t("男"));
    retype(w.control(t("expand4")), t("13900000009"));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QVERIFY(f.prompt.texts.isEmpty());
    QVERIFY(!w.isVisible());
    QCOMPARE(f.value(QStringLiteral("select zkhname from client_into where id=%1").arg(f.lease)),
             t("李四"));
    QCOMPARE(f.value(QStringLiteral("select lxdh from client_into where id=%1").arg(f.lease)),
             t("13900000009"));
    // The new client row is found by flag 2 and name, and its expand9 is expected to hold the
    // birth date taken from the identity number.
    QCOMPARE(f.value(t("select expand9 from baseinfo where flag=2 and name='李四'")),
             t("1990-03-07"));
}

// Edits a rent period row: an end before the start is refused with a message; a valid range is
// saved with the bill month recomputed.
void TestLeaseWindows::rentPeriodDialog() {
    Fixture f;
    f.home.exec(QStringLiteral("insert into cb(id,fw_id,thismonth,cb_year,cb_month,cb_update,"
                               "zjyxq,isover,istrue) values (7,%1,201404,'2014','04',"
                               "'2014-04-10','2014-05-09',0,1)")
                    .arg(f.room));
    // Loads row 7 into dm.cdsCb, the dataset the dialog edits; the row must be inserted first or
    // the dataset opens empty.
    AllClasses().dataType.OpenSql(t("select * from cb where id=7"), *f.dm.cdsCb);
    {
        // The dialog is destroyed at the end of this block, before the stored row is read.
        TfrmEdit_zj w;
        showActive(w);
        QCOMPARE(w.startEdit()->date(), d("2014-04-10"));
        w.endEdit()->setDate(d("2014-04-01"));
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        // The refusal leaves the dialog open so the dates can be corrected.
        QCOMPARE(f.prompt.texts, QStringList{t("收租结束日期不能小于收租开始日期！")});
        QVERIFY(w.isVisible());
        w.startEdit()->setDate(d("2014-03-01"));
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }
    // A start on the 1st counts for the month before, so 1 March gives 201402, and cb_thisdate
    // takes the end date.
    QCOMPARE(f.value(t("select thismonth from cb where id=7")), t("201402"));
    QCOMPARE(f.value(t("select cb_thisdate from cb where id=7")), t("2014-04-01"));
}

QTEST_MAIN(TestLeaseWindows)
#include "tst_leasewindows.moc"
