/*
 * GUI tests of the room check-out flow: a readings window, then a settlement sheet, then the
 * correction window that edits or deletes the stored check-out record. Each test builds a Fixture
 * with one let room, one paid meter bill and fixed fee and meter settings, then calls into the
 * program's windows through WindowRegistry factories. Modal windows block inside their own event
 * loop, so the steps to run inside them are queued with whenShown before the call that opens them.
 * After the windows close, the test checks the database tables and prompts that the flow left
 * behind. PromptRecorder collects the message texts and supplies the yes/no answers.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "leasing/ui/TfrmSfTf.h"
#include "leasing/ui/TfrmSfTf1.h"
#include "leasing/ui/TfrmTf_sub.h"
#include "masterdata/ui/TfrmFw.h"
#include "reports/ui/TFrmPreView.h"
#include "services/AmountInWords.h"
#include "services/Clock.h"
#include "services/ui/TclassFormBase.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Turns a UTF-8 literal into a QString so the non-ASCII captions and setting names compare
// exactly.
QString t(const char* text) {
    return QString::fromUtf8(text);
}

// Runs `step` on the modal window of type W as soon as it is up.
template <class W> void whenShown(std::function<void(W*)> step, int triesLeft = 300) {
    // Polls every 10 ms for up to 300 tries (about three seconds) until the active modal widget is
    // a visible W. It must be queued before the call that opens the window, because that call
    // blocks in a modal loop and the timer fires inside it. Calls can nest: a step may queue the
    // next window's step before it clicks the button that opens that window.
    QTimer::singleShot(10, [step, triesLeft] {
        W* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (w && w->isVisible()) {
            step(w);
            // A failed check must not leave the test waiting on open windows.
            if (QTest::currentTestFailed())
                while (QWidget* open = QApplication::activeModalWidget())
                    open->close();
            // A matched window ends the polling, so each queued step runs at most once.
            return;
        }
        // QVERIFY2 only returns from this lambda, so the recursion below is guarded separately.
        // Once the tries run out, the test fails and no further polling is scheduled.
        QVERIFY2(triesLeft > 0, "window not shown");
        if (triesLeft > 0)
            whenShown<W>(step, triesLeft - 1);
    });
}

// Types `text` into `box` as the operator does and leaves it for the next box.
void type(QWidget* window, QLineEdit* box, const QString& text) {
    // The window must really be active. Otherwise the focus change and the Tab key never reach the
    // box, and edit-finished handlers such as the recalculation of tfje would not run.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    box->setFocus(Qt::TabFocusReason);
    // Selecting first makes the typed text replace the current value rather than append to it.
    box->selectAll();
    QTest::keyClicks(box, text);
    // Tab leaves the box, which is what fires the window's handlers. The check below catches a box
    // that kept focus, for example one that refused the value.
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(!box->hasFocus());
}

// The payment window as far as the check-out sees it: it shows one room and lets the bill
// be paid.
QString g_paymentTitle;
// Written by PaymentStandIn so a test can check, after the dialog has closed, which title it
// showed and which room it was given.
QString g_paymentRoom;
// Replaces the window registered under 28 in unpaidBillGoesToPaymentFirst. It records what the
// check-out passes to it and closes itself at once, so the sheet's modal flow continues.
class PaymentStandIn : public QDialog {
    Q_OBJECT
public:
    explicit PaymentStandIn(TfrmMain& main) : QDialog(&main) {}
    // Q_INVOKABLE makes the setter reachable through the meta-object, so a caller that only knows
    // the window as a QWidget can still hand it the room code.
    Q_INVOKABLE void setRoomCode(const QString& code) { g_paymentRoom = code; }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        g_paymentTitle = windowTitle();
        // Queued, so accept runs after the show has finished and the dialog's modal loop has
        // started; accepting from inside showEvent could happen before exec begins waiting.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
};

// With QUILLORY_SCREENSHOTS=<folder> the windows are written there as pictures.
void saveScreenshot(QWidget* w, const QString& name) {
    // Screenshots are off unless the variable names a folder. The folder is created if it is
    // missing, and a file with the same name is overwritten.
    const QString dir = qEnvironmentVariable("QUILLORY_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name));
}

// Fixture for every check-out test. ConnectedHome supplies dm, exec and scalar; the constructor
// fixes the settings, sets today to 2014-09-30, and builds room B1#101, its tenant, a lease from
// 2014-03-10 and one paid bill read on 2014-04-09.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    TfrmMain main;
    // Database ids filled in by the constructor and used in the later SQL checks.
    qint64 room = 0;
    qint64 client = 0;
    qint64 lease = 0;

    Fixture() {
        RuntimeSettings& s = dm.settings();
        s.operatorName = t("管理员");
        s.ls = t("冷水");
        s.db = t("电表");
        s.field0 = t("管理费");
        s.field01 = t("卫生费");
        s.field1 = t("网络费");
        s.field2 = t("停车费");
        // Empty dy_tf means no print preview after confirming; sheetPrintedAtOnce sets it to "1".
        s.dy_tf.clear();
        Clock::setToday(QDate(2014, 9, 30));
        // Keeps the main window from asking for a login when it appears during a test.
        main.setLoginOnShow(false);
        WindowRegistry::registerProgramWindows();

        Builders::building(dm);
        // The rates feed the sheet's figures: deposit 500, fees 30, 20 and 10, water at 3.5 per
        // unit and electricity at 1.2 per unit.
        room = Builders::room(dm, {.code = "B1#101",
                                   .rent = 900,
                                   .deposit = 500,
                                   .fee1 = 30,
                                   .fee2 = 20,
                                   .field1 = 10,
                                   .z2 = 3.5,
                                   .z3 = 1.2});
        client = Builders::client(dm);
        lease = Builders::lease(
            dm,
            {.room = room, .client = client, .start = QDate(2014, 3, 10), .ls = 100, .df = 500});
        // This paid bill holds the previous readings (water 120, electricity 600) that
        // startCheckOut expects the readings window to show.
        bill(QDate(2014, 4, 9), 120, 600, true);
        // The check-out windows work on the picked room, so it must be set before any of them
        // opens.
        Picked::room() = PickedRoom::load(room);
    }
    ~Fixture() {
        WindowRegistry::unregisterWindow(28);
        Clock::reset();
    }

    void bill(const QDate& read, double ls, double df, bool paid) {
        // Every bill carries yskye 5, which the sheet subtracts as a balance. isover records
        // whether the bill has been paid; an unpaid one blocks the check-out.
        exec(QStringLiteral("insert into cb (id, fw_id, lxr, cbdatetime, ls, df, rs, mq, yskye, "
                            "istrue, isover) values (%1, %2, '张三', '%3', %4, %5, 0, 0, 5, 1, %6)")
                 .arg(dm.NextId(QStringLiteral("cb")))
                 .arg(room)
                 .arg(read.toString(Qt::ISODate))
                 .arg(ls)
                 .arg(df)
                 .arg(paid ? 1 : 0));
    }

    // Opens the check-out as the rooms window does and types the final readings.
    void startCheckOut(const QString& water, const QString& electricity,
                       const QString& lastRead = QStringLiteral("2014-04-09"),
                       const QString& previousWater = QStringLiteral("120")) {
        // Takes the same factory the rooms window uses, then checks that the readings window
        // opened on the latest bill: its date and its previous water reading.
        const WindowFactory factory = WindowRegistry::namedWindow(QStringLiteral("TfrmTf_sub"));
        QVERIFY(factory);
        auto* readings = qobject_cast<TfrmTf_sub*>(factory(main));
        QVERIFY(readings);
        QCOMPARE(readings->windowTitle(), t("退房水电刻度录入"));
        QCOMPARE(readings->roomLabel()->text(), QStringLiteral("B1#101"));
        QCOMPARE(readings->dateLabel()->text(), lastRead);
        QCOMPARE(readings->previousBox(TfrmTf_sub::ColdWater)->text(), previousWater);
        QVERIFY(readings->previousBox(TfrmTf_sub::Gas)->isHidden());
        readings->currentBox(TfrmTf_sub::ColdWater)->setText(water);
        readings->currentBox(TfrmTf_sub::Electricity)->setText(electricity);
        // The OK click is queued with a zero delay so that it runs inside the modal loop that
        // ShowFormModal starts below. The sheet that opens next is handled by whatever whenShown
        // step the test queued before calling here.
        QTimer::singleShot(0, readings->okButton(), &QPushButton::click);
        TclassFormBase::ShowFormModal(readings);
    }
};

} // namespace

class TestCheckOutWindows : public QObject {
    Q_OBJECT

private slots:
    void twoStepCheckOut();
    void fromTheRoomsWindow();
    void unpaidBillGoesToPaymentFirst();
    void sheetClosedWithoutConfirmWritesNothing();
    void sheetPrintedAtOnce();
    void correctionWindow();
};

// Water 130-120 = 10 units at 3.5 gives 35, electricity 650-600 = 50 units at 1.2 gives ydfy 60.
// Typing 300 into thfz lowers tfje from 340 to 40. Confirming stores the record and leaves the
// room (expand10) and the lease (istrue) at 0.
void TestCheckOutWindows::twoStepCheckOut() {
    Fixture f;
    whenShown<TfrmSfTf>([&](TfrmSfTf* sheet) {
        QCOMPARE(sheet->windowTitle(), t("退房处理"));
        QCOMPARE(sheet->box(QStringLiteral("fw_code"))->text(), QStringLiteral("B1#101"));
        QCOMPARE(sheet->box(QStringLiteral("lxr"))->text(), t("张三"));
        QCOMPARE(sheet->box(QStringLiteral("lsyl1"))->text(), QStringLiteral("10"));
        QCOMPARE(sheet->box(QStringLiteral("ydfy"))->text(), QStringLiteral("60"));
        // 500 - 5 balance - 35 - 60 - 30 - 20 - 10
        QCOMPARE(sheet->box(QStringLiteral("tfje"))->text(), QStringLiteral("340"));
        type(sheet, sheet->box(QStringLiteral("thfz")), QStringLiteral("300"));
        QCOMPARE(sheet->box(QStringLiteral("tfje"))->text(), QStringLiteral("40"));
        sheet->okButton()->click();
    });
    f.startCheckOut(QStringLiteral("130"), QStringLiteral("650"));

    // Any prompt means the flow stopped somewhere, and its text is shown in the failure message.
    QVERIFY2(f.prompt.texts.isEmpty(), qPrintable(f.prompt.texts.join(QLatin1Char('\n'))));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("select tfje from tf")).toDouble(), 40.0);
    QCOMPARE(f.scalar(QStringLiteral("select thfz from tf")).toDouble(), 300.0);
    QCOMPARE(f.scalar(QStringLiteral("select dbkd from tf")).toDouble(), 650.0);
    QCOMPARE(
        f.scalar(QStringLiteral("select expand10 from baseinfo where id=%1").arg(f.room)).toInt(),
        0);
    QCOMPARE(
        f.scalar(QStringLiteral("select istrue from client_into where id=%1").arg(f.lease)).toInt(),
        0);
    // The tf dataset must be back in Browse after the save; a dataset left in Edit or Insert would
    // make the next check-out fail.
    QCOMPARE(f.dm.cdsTf->state(), Dataset::State::Browse);
}

void TestCheckOutWindows::fromTheRoomsWindow() {
    Fixture f;
    // formKind is set before the factory builds the rooms window, so the window opens in the rooms
    // mode for kind 14.
    f.dm.settings().formKind = 14;
    const WindowFactory factory = WindowRegistry::windowFor(14);
    QVERIFY(factory);
    auto* rooms = qobject_cast<TfrmFw*>(factory(f.main));
    QVERIFY(rooms);
    rooms->show();
    rooms->showAll();
    // The check-out button acts on the current row of cdsFw, so the room must be located first.
    QVERIFY(f.dm.cdsFw->locate(QStringLiteral("id"), f.room));
    QPushButton* button = rooms->linkedButton(TfrmFw::Linked::CheckOut);
    QVERIFY(button && button->isEnabled());

    whenShown<TfrmTf_sub>([&](TfrmTf_sub* readings) {
        QCOMPARE(readings->roomLabel()->text(), QStringLiteral("B1#101"));
        readings->currentBox(TfrmTf_sub::ColdWater)->setText(QStringLiteral("126"));
        readings->currentBox(TfrmTf_sub::Electricity)->setText(QStringLiteral("610"));
        // Queued before OK is clicked, so the step is waiting when the sheet opens inside the
        // readings window's flow.
        whenShown<TfrmSfTf>([](TfrmSfTf* sheet) { sheet->okButton()->click(); });
        readings->okButton()->click();
    });
    // Blocks until the readings window and the sheet have both closed.
    button->click();
    QCOMPARE(f.scalar(QStringLiteral("select lskd from tf")).toDouble(), 126.0);
    QCOMPARE(
        f.scalar(QStringLiteral("select expand10 from baseinfo where id=%1").arg(f.room)).toInt(),
        0);
    // Back in the rooms window, on the same room, now vacant.
    QCOMPARE(f.dm.cdsFw->value(QStringLiteral("id")).toLongLong(), f.room);
    QCOMPARE(f.dm.cdsFw->value(QStringLiteral("expand10")).toInt(), 0);
    delete rooms;
}

void TestCheckOutWindows::unpaidBillGoesToPaymentFirst() {
    Fixture f;
    // A later unpaid bill becomes the latest reading, so the readings window must show 2014-05-09
    // and water 125. The startCheckOut call below passes those values.
    f.bill(QDate(2014, 5, 9), 125, 620, false);
    WindowRegistry::registerWindow(
        28, [](TfrmMain& main) -> QWidget* { return new PaymentStandIn(main); });
    g_paymentTitle.clear();
    g_paymentRoom.clear();
    whenShown<TfrmSfTf>([&](TfrmSfTf* sheet) {
        // The first confirm is refused because of the unpaid bill. It shows the prompt, opens the
        // payment window for the room, and keeps the sheet open without writing tf.
        sheet->okButton()->click();
        QCOMPARE(f.prompt.texts,
                 QStringList{t("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!")});
        QCOMPARE(g_paymentTitle, t("租户交钱"));
        QCOMPARE(g_paymentRoom, QStringLiteral("B1#101"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 0);
        QVERIFY(sheet->isVisible());
        // Paid meanwhile; the operator confirms again.
        f.exec(QStringLiteral("update cb set isover=1"));
        // With the bill marked paid, the same sheet's confirm goes through.
        sheet->okButton()->click();
    });
    f.startCheckOut(QStringLiteral("130"), QStringLiteral("650"), QStringLiteral("2014-05-09"),
                    QStringLiteral("125"));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 1);
    // After a successful check-out no bill of the room is left with istrue=1.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from cb where istrue=1")).toInt(), 0);
}

void TestCheckOutWindows::sheetClosedWithoutConfirmWritesNothing() {
    Fixture f;
    // Rejecting the sheet must undo everything: no tf row, the lease still current, and cdsTf out
    // of its edit state.
    whenShown<TfrmSfTf>([](TfrmSfTf* sheet) { sheet->reject(); });
    f.startCheckOut(QStringLiteral("130"), QStringLiteral("650"));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 0);
    QCOMPARE(
        f.scalar(QStringLiteral("select istrue from client_into where id=%1").arg(f.lease)).toInt(),
        1);
    QCOMPARE(f.dm.cdsTf->state(), Dataset::State::Browse);
}

void TestCheckOutWindows::sheetPrintedAtOnce() {
    Fixture f;
    // With dy_tf "1", confirming the sheet opens the preview of the stored record. The preview
    // step is queued inside the sheet step, before the OK click that leads to it.
    f.dm.settings().dy_tf = QStringLiteral("1");
    QString listing;
    whenShown<TfrmSfTf>([&](TfrmSfTf* sheet) {
        type(sheet, sheet->box(QStringLiteral("thfz")), QStringLiteral("300"));
        sheet->resize(sheet->sizeHint());
        saveScreenshot(sheet, QStringLiteral("checkout-settlement.png"));
        whenShown<TFrmPreView>([&](TFrmPreView* preview) {
            listing = preview->report().toText();
            preview->resize(1000, 720);
            preview->fitPage();
            saveScreenshot(preview, QStringLiteral("preview-checkout.png"));
            preview->accept();
        });
        sheet->okButton()->click();
    });
    f.startCheckOut(QStringLiteral("130"), QStringLiteral("650"));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 1);
    // The sheet of the stored record, with the office's own fee and meter names.
    QVERIFY2(listing.contains(QStringLiteral("B1#101")), qPrintable(listing));
    // 340 - 300 gives the 40 handed back; the sheet prints that amount in words.
    QVERIFY(listing.contains(AmountInWords(40.0)));
    // The captions come from the fixture's fee and meter settings, each followed by a full-width
    // colon.
    QVERIFY(listing.contains(t("管理费：")));
    QVERIFY(listing.contains(t("冷水：")));
}

// Stores a check-out with thfz 300 and tfje 40, then opens the correction window (kind 87) on it
// and walks through editing, readings correction, deletion and the commands that remain once the
// record is gone.
void TestCheckOutWindows::correctionWindow() {
    Fixture f;
    whenShown<TfrmSfTf>([](TfrmSfTf* sheet) {
        type(sheet, sheet->box(QStringLiteral("thfz")), QStringLiteral("300"));
        sheet->okButton()->click();
    });
    f.startCheckOut(QStringLiteral("130"), QStringLiteral("650"));
    const qint64 tfId = f.scalar(QStringLiteral("select id from tf")).toLongLong();

    RuntimeSettings& s = f.dm.settings();
    s.formKind = 87;
    const WindowFactory factory = WindowRegistry::windowFor(87);
    QVERIFY(factory);
    auto* w = qobject_cast<TfrmSfTf1*>(factory(f.main));
    QVERIFY(w);
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The room filter is matched on "101" but not on "202" for code B1#101, and the grid shows
    // only that one tf record.
    QCOMPARE(w->gridModel()->rowCount(), 1);
    QStringList menu;
    for (QAction* a : w->gridMenu()->actions())
        if (a->isVisible())
            menu << a->text();
    // Only visible actions count, so hidden menu entries do not break the comparison.
    QCOMPARE(menu, (QStringList{t("退房编辑"), t("数据导出")}));
    QVERIFY(w->commandButton(EditWindowBase::Command::New)->isHidden());
    w->roomFilter()->setText(QStringLiteral("202"));
    w->queryButton()->click();
    QCOMPARE(w->gridModel()->rowCount(), 0);
    w->roomFilter()->setText(QStringLiteral("101"));
    w->queryButton()->click();
    QCOMPARE(w->gridModel()->rowCount(), 1);

    // The rent due goes down; the amount handed back stays until typed.
    w->runCommand(EditWindowBase::Command::Edit);
    QVERIFY(w->inputPanel()->isEnabled());
    auto* rent = qobject_cast<QLineEdit*>(w->control(QStringLiteral("thfz")));
    auto* amount = qobject_cast<QLineEdit*>(w->control(QStringLiteral("tfje")));
    // Unlike on the sheet, changing thfz here leaves tfje at its stored 40 rather than recomputing
    // it.
    type(w, rent, QStringLiteral("200"));
    QCOMPARE(amount->text(), QStringLiteral("40"));
    w->runCommand(EditWindowBase::Command::Save);
    QVERIFY(!w->inputPanel()->isEnabled());
    QCOMPARE(f.scalar(QStringLiteral("select thfz from tf")).toDouble(), 200.0);
    QCOMPARE(f.scalar(QStringLiteral("select tfje from tf")).toDouble(), 40.0);
    w->resize(1180, 560);
    saveScreenshot(w, QStringLiteral("checkout-correction.png"));

    w->runCommand(EditWindowBase::Command::Edit);
    type(w, amount, QStringLiteral("140"));
    w->runCommand(EditWindowBase::Command::Save);
    // Saving a typed tfje of 140 also stores dxze as AmountInWords(140.0). Both saves above are
    // audited under the same tf id, giving the count of 2.
    QCOMPARE(f.scalar(QStringLiteral("select dxze from tf")).toString(), AmountInWords(140.0));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from audit_log where action='退房信息纠正' "
                                     "and record_id='%1'")
                          .arg(tfId))
                 .toInt(),
             2);

    // Readings only: usage and charge keep their stored values.
    whenShown<TfrmEdit_sdkd1>([](TfrmEdit_sdkd1* d) {
        QCOMPARE(d->box(QStringLiteral("dbkd"))->text(), QStringLiteral("650"));
        type(d, d->box(QStringLiteral("dbkd")), QStringLiteral("655"));
        d->okButton()->click();
    });
    // The readings dialog changes dbkd alone: 655 is stored while ydl1 stays at 50 (650-600) and
    // ydfy at 60.
    w->readingsButton()->click();
    QCOMPARE(f.scalar(QStringLiteral("select dbkd from tf")).toDouble(), 655.0);
    QCOMPARE(f.scalar(QStringLiteral("select ydl1 from tf")).toDouble(), 50.0);
    QCOMPARE(f.scalar(QStringLiteral("select ydfy from tf")).toDouble(), 60.0);

    // Deleting the record undoes nothing else.
    f.prompt.clear();
    // The queued yes answers the delete question. The room and the lease stay as the check-out
    // left them, both 0.
    f.prompt.answers = {true};
    w->runCommand(EditWindowBase::Command::Delete);
    QCOMPARE(f.prompt.texts, QStringList{t("是否要删除该退房信息")});
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from tf")).toInt(), 0);
    QCOMPARE(w->gridModel()->rowCount(), 0);
    QCOMPARE(
        f.scalar(QStringLiteral("select expand10 from baseinfo where id=%1").arg(f.room)).toInt(),
        0);
    QCOMPARE(
        f.scalar(QStringLiteral("select istrue from client_into where id=%1").arg(f.lease)).toInt(),
        0);

    f.prompt.clear();
    // With the grid empty, Edit and reprint each report that there is nothing to work on, in that
    // order.
    w->runCommand(EditWindowBase::Command::Edit);
    w->reprintButton()->click();
    QCOMPARE(f.prompt.texts, (QStringList{t("没有可编辑的数据!"), t("没有数据打印")}));
    w->close();
    delete w;
}

QTEST_MAIN(TestCheckOutWindows)
#include "tst_checkoutwindows.moc"
