/*
 * Drives the error-scan window against a small seeded office database. Each test builds an Office
 * fixture, shows a TfrmCwfx and scans it, then checks the window's panels, grids and labels and
 * the prompt texts the recorder captured. The tests cover the guard against a second scan, the
 * edit, save and cancel cycle that writes straight to baseinfo, bill deletion, the journal and
 * charge-correction windows the panels open, and whether the window is registered under the user's
 * right. State outside the window is shared between tests: Clock's today, the registry slot 112,
 * the current rights session and g_opened; the fixture destructor and cleanup put them back.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/Rights.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "masterdata/Picked.h"
#include "reports/ui/TfrmCwfx.h"
#include "reports/ui/TfrmStat_mx.h"
#include "services/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

QString t(const char* text) {
    return QString::fromUtf8(text);
}

// B1#101 let to 张三 (paid until 2024-04-09 by the room, 2024-03-09 by the paid bill), with an
// unpaid bill of 202402, a lease typed "二月交租", and B1#102 let in building Z9 that does not
// exist.
struct Office : ConnectedHome {
    // Collects the text of every prompt shown while the fixture lives and supplies scripted
    // answers to yes/no prompts; tests clear it between phases so comparisons only see the later
    // messages.
    PromptRecorder prompt;
    // staleBill is the id of the bill inserted with isover=0, which the stale-bill panel is
    // expected to list.
    qint64 room = 0, staleBill = 0;
    Office() {
        // Today is pinned so the paid-until checks and the journal's one-year range are fixed; the
        // destructor resets it.
        Clock::setToday(QDate(2024, 4, 20));
        Builders::building(dm, {.number = "B1"});
        room = Builders::room(dm, {.code = "B1#101"});
        const qint64 other = Builders::room(dm, {.code = "B1#102"});
        Builders::lease(dm, {.room = room,
                             .client = Builders::client(dm, {.name = "张三"}),
                             .type = "月交租",
                             .settlementDay = 9,
                             .start = QDate(2024, 3, 10)});
        Builders::lease(dm, {.room = other,
                             .client = Builders::client(dm, {.name = "李四"}),
                             .settlementDay = 9,
                             .start = QDate(2024, 3, 10)});
        // Direct SQL turns the builders' rows into the cases the scan looks for: a building code
        // with no building on the second room, and a payment type the type box has no item for on
        // the first lease.
        exec(t("update baseinfo set expand7='Z9' where code='B1#102'"));
        exec(t("update client_into set jzlx='二月交租' where fw_code='B1#101'"));
        // Bill 801 is settled and its zjyxq is the one shown in the last paid-until column; bill
        // 802 is unsettled and appears in the stale-bill panel.
        exec(t("insert into cb (id,fw_id,fw_code,lxr,thismonth,zjyxq,isover,istrue,fwzj,ysje) "
               "values (801,%1,'B1#101','张三',202402,'2024-03-09',1,1,900,900),"
               "(802,%1,'B1#101','张三',202401,'2024-02-09',0,1,900,900)")
                 .arg(room));
        staleBill = 802;
    }
    ~Office() { Clock::reset(); }
};

// Returns the display text of each column of one row, so a whole row can be compared as one list.
QStringList cells(QTableView* grid, int row) {
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->index(row, c).data().toString();
    return out;
}

// Windows opened by kind, noted by title; they close themselves.
QStringList g_opened;
// Stands in for a registered program window: on show it records its title and the room picked at
// that moment, then accepts itself, so a modal exec returns without user input.
class StandIn : public QDialog {
public:
    StandIn(QWidget* parent, const QString& title) : QDialog(parent) { setWindowTitle(title); }

protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        g_opened << windowTitle() + u' ' + Picked::room().code;
        // Queued, so accept runs once control is back in the event loop after the show has
        // finished.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
};

} // namespace

class TestErrorScanWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WindowRegistry::registerProgramWindows(); }
    void cleanup() {
        g_opened.clear();
        WindowRegistry::unregisterWindow(112);
        Rights::Session::current().grantAll();
    }

    void scanFillsThePanels() {
        Office o;
        TfrmCwfx w;
        w.show();
        QCOMPARE(w.windowTitle(), t("系统错误智能识别窗口"));
        for (auto p : {TfrmCwfx::PaidUntilPanel, TfrmCwfx::StaleBillPanel})
            QCOMPARE(w.grid(p)->model()->rowCount(), 0);
        QTest::mouseClick(w.scanButton(), Qt::LeftButton);
        QCOMPARE(o.prompt.texts, QStringList{t("扫描完毕！")});
        QCOMPARE(w.progress()->value(), w.progress()->maximum());
        // The row holds room, client, payment type, settlement day, the room's paid-until and the
        // settled bill's paid-until; the two dates differ, which is the case the scan reports.
        QCOMPARE(
            cells(w.grid(TfrmCwfx::PaidUntilPanel), 0),
            (QStringList{"B1#101", t("张三"), t("二月交租"), "9", "2024-04-09", "2024-03-09"}));
        QCOMPARE(cells(w.grid(TfrmCwfx::BuildingPanel), 0),
                 (QStringList{"Z9", "B1#102", t("李四")}));
        QCOMPARE(w.grid(TfrmCwfx::PaymentTypePanel)->model()->rowCount(), 1);
        // Only the first four columns are checked; the fourth matches the room's paid-until rather
        // than the bill's own.
        QCOMPARE(cells(w.grid(TfrmCwfx::StaleBillPanel), 0).mid(0, 4),
                 (QStringList{"B1#101", t("张三"), "202401", "2024-04-09"}));
        // The labels show the stale bill's room, its amount with two decimals, and its billing
        // month.
        QCOMPARE(w.billRoomLabel()->text(), QStringLiteral("B1#101"));
        QCOMPARE(w.billAmountLabel()->text(), QStringLiteral("900.00"));
        QCOMPARE(w.billMonthLabel()->text(), QStringLiteral("202401"));
        QCOMPARE(w.paymentTypeBox()->currentText(), QString()); // an unknown type is no item
    }

    void noSecondScanWhileOneRuns() {
        Office o;
        TfrmCwfx w;
        w.show();
        bool second = true, buttonOn = true, checked = false;
        // The timer fires while scan is still processing events, so the lambda sees the window
        // mid-scan and tries a nested scan.
        QTimer::singleShot(0, &w, [&] {
            checked = w.isScanning();
            buttonOn = w.scanButton()->isEnabled();
            second = w.scan();
        });
        // The outer scan returns true; the nested one returned false and added no second
        // completion prompt.
        QVERIFY(w.scan());
        QVERIFY(checked);
        QVERIFY(!buttonOn);
        QVERIFY(!second);
        QCOMPARE(o.prompt.texts, QStringList{t("扫描完毕！")}); // one scan, one message
        QVERIFY(w.scanButton()->isEnabled());
    }

    void editSaveAndCancel() {
        Office o;
        TfrmCwfx w;
        w.show();
        QPushButton* edit = w.button(TfrmCwfx::PaidUntilPanel, t("编辑"));
        QPushButton* save = w.button(TfrmCwfx::PaidUntilPanel, t("保存"));
        QPushButton* cancel = w.button(TfrmCwfx::PaidUntilPanel, t("取消"));
        // Edit on an empty grid only prompts and does not enter edit mode.
        edit->click();
        QCOMPARE(o.prompt.texts, QStringList{t("没有数据可以编辑！")});
        QVERIFY(!w.isEditing(TfrmCwfx::PaidUntilPanel));
        w.scan();

        // Editing locks the grid and enables the date editor, save and cancel, so the selected row
        // cannot change under an unsaved edit.
        edit->click();
        QVERIFY(w.paidUntilEdit()->isEnabled());
        QVERIFY(!w.grid(TfrmCwfx::PaidUntilPanel)->isEnabled());
        QVERIFY(save->isEnabled() && cancel->isEnabled() && !edit->isEnabled());
        w.paidUntilEdit()->setDate(QDate(2024, 6, 1));
        // Cancel puts the grid's value back into the editor and writes nothing to the database.
        cancel->click();
        QCOMPARE(w.paidUntilEdit()->date(), QDate(2024, 4, 9));
        QCOMPARE(o.scalar("select zjyxq from baseinfo where code='B1#101'").toString(),
                 QStringLiteral("2024-04-09"));

        edit->click();
        w.paidUntilEdit()->setDate(QDate(2024, 3, 9));
        // Save writes the edited date to baseinfo.zjyxq, leaves edit mode and refreshes the grid
        // row.
        save->click();
        QCOMPARE(o.scalar("select zjyxq from baseinfo where code='B1#101'").toString(),
                 QStringLiteral("2024-03-09"));
        QVERIFY(!w.paidUntilEdit()->isEnabled());
        QVERIFY(w.grid(TfrmCwfx::PaidUntilPanel)->isEnabled());
        QCOMPARE(cells(w.grid(TfrmCwfx::PaidUntilPanel), 0).at(4), QStringLiteral("2024-03-09"));

        // The building panel writes the chosen building.
        w.button(TfrmCwfx::BuildingPanel, t("编辑"))->click();
        w.buildingBox()->setCurrentText(QStringLiteral("B1"));
        w.button(TfrmCwfx::BuildingPanel, t("保存"))->click();
        // Both expand7 and expand30 receive the chosen building, so the concatenation reads it
        // twice.
        QCOMPARE(
            o.scalar("select expand7 || expand30 from baseinfo where code='B1#102'").toString(),
            QStringLiteral("B1B1"));
    }

    void deleteFromTheLastPanel() {
        Office o;
        TfrmCwfx w;
        w.show();
        w.scan();
        o.prompt.clear();
        // The single true answer confirms the deletion prompt; the second delete finds the grid
        // empty and prompts without asking.
        o.prompt.answers = {true};
        w.button(TfrmCwfx::StaleBillPanel, t("删除"))->click();
        QCOMPARE(o.scalar("select count(*) from cb where id=802").toInt(), 0);
        QCOMPARE(w.grid(TfrmCwfx::StaleBillPanel)->model()->rowCount(), 0);
        w.button(TfrmCwfx::StaleBillPanel, t("删除"))->click();
        QCOMPARE(o.prompt.texts, (QStringList{t("是否要删除?"), t("没有数据可以删除！")}));
    }

    void viewOpensTheJournal() {
        Office o;
        TfrmCwfx w;
        w.show();
        w.button(TfrmCwfx::PaidUntilPanel, t("查看情况"))->click();
        QCOMPARE(o.prompt.texts, QStringList{t("没有数据可以查看！")});
        w.scan();
        QString shown;
        // The journal is modal, so its fields are read from a timer that fires inside its exec,
        // and reject lets the click return.
        QTimer::singleShot(0, qApp, [&shown] {
            auto* journal = qobject_cast<TfrmStat_mx*>(QApplication::activeModalWidget());
            // If no journal is active, shown stays empty and the comparison below fails instead of
            // the test hanging.
            if (!journal)
                return;
            shown = journal->roomBox()->text() + u' ' + journal->nameBox()->text() + u' ' +
                    journal->startBox()->date().toString(Qt::ISODate) + u' ' +
                    journal->endBox()->date().toString(Qt::ISODate);
            journal->reject();
        });
        w.button(TfrmCwfx::PaidUntilPanel, t("查看情况"))->click();
        // The journal covers the room and client of the selected row, from one year before the
        // pinned today up to today.
        QCOMPARE(shown, t("B1#101 张三 2023-04-20 2024-04-20"));
    }

    void editOfABillOpensTheChargeCorrection() {
        Office o;
        TfrmMain main;
        main.setLoginOnShow(false);
        TfrmCwfx w(&main);
        w.show();
        w.scan();
        o.prompt.clear();
        // With slot 112 empty, the edit falls back to the unavailable prompt.
        WindowRegistry::unregisterWindow(112);
        w.button(TfrmCwfx::StaleBillPanel, t("编辑"))->click();
        QCOMPARE(o.prompt.texts, QStringList{WindowRegistry::unavailableText()});
        WindowRegistry::registerWindow(
            112, [](TfrmMain& m) -> QWidget* { return new StandIn(&m, t("收费数据纠正")); });
        w.button(TfrmCwfx::StaleBillPanel, t("编辑"))->click();
        // The note carries the room picked before the window opened, which shows the bill's room
        // was selected first.
        QCOMPARE(g_opened, QStringList{t("收费数据纠正 B1#101")});
    }

    void openedFromTheHomePageUnderItsRight_data() {
        QTest::addColumn<bool>("right");
        QTest::newRow("with 费用纠正") << true;
        QTest::newRow("without") << false;
    }
    void openedFromTheHomePageUnderItsRight() {
        QFETCH(bool, right);
        Office o;
        // A flag-9 row with id 950 is loaded as the session user; expand22 decides whether the
        // user holds the right.
        o.exec(QStringLiteral("insert into baseinfo (id,flag,code,expand22) values (950,9,'li',%1)")
                   .arg(right ? 1 : 0));
        Rights::Session::current().load(o.dm.connection(), 950);
        WindowRegistry::registerProgramWindows();
        const WindowFactory f = WindowRegistry::namedWindow(QStringLiteral("TfrmCwfx"));
        // Without the right, the named factory is empty and a denial text is given instead.
        QCOMPARE(bool(f), right);
        QCOMPARE(WindowRegistry::deniedWindowText(QStringLiteral("TfrmCwfx")).isEmpty(), right);
        if (right) {
            TfrmMain main;
            main.setLoginOnShow(false);
            // The window is parented to main; the unique_ptr is declared after main, so it deletes
            // the window first.
            std::unique_ptr<QWidget> w(f(main));
            QVERIFY(qobject_cast<TfrmCwfx*>(w.get()));
        }
    }
};

QTEST_MAIN(TestErrorScanWindow)
#include "tst_errorscanwindow.moc"
