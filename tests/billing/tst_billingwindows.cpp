/*
 * Drives the billing windows as a user would and checks what lands in the database, the grids and
 * the prompts. Each test builds a fresh BillingFixture, whose prompt object records message texts
 * and supplies answers to questions. A modal dialog is handled by a zero-delay timer queued before
 * the click that opens it, so the lambda runs inside the dialog's own event loop. The dialog must
 * then be closed from the lambda so that the click returns. Readings of 112 cold water and 560
 * electricity against earlier readings of 100 and 500 give the April bill most tests start from.
 */
#include "BillingFixture.h"
#include "PickerDriver.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "billing/ui/TfrmAbnormalUsage.h"
#include "billing/ui/TfrmBatchReading.h"
#include "billing/ui/TfrmOperation.h"
#include "billing/ui/TfrmSf.h"
#include "billing/ui/TfrmSf_sub.h"
#include "data/ui/AmountEdit.h"
#include "leasing/ui/TfrmEdit_zj.h"
#include "services/AmountText.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Replaces whatever the edit holds with the text, then signals that editing is done, so a handler
// tied to editingFinished runs as it would when focus leaves the field.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    emit edit->editingFinished();
}

// The bill of B1#101 for April 2014 (receivable 1044), read through the batch grid.
void readApril(BillingFixture& f) {
    TfrmBatchReading batch;
    batch.model()->setData(batch.model()->index(0, BatchReadingModel::Cold), QStringLiteral("112"));
    batch.model()->setData(batch.model()->index(0, BatchReadingModel::Power),
                           QStringLiteral("560"));
    batch.save();
    // Saving may leave messages in the prompt log; clearing it lets a test check only the prompts
    // its own steps raise.
    f.prompt.clear();
}

} // namespace

class TestBillingWindows : public QObject {
    Q_OBJECT
private slots:
    void readingWindowSavesABill();
    void roomListChoosesTheRoomToo();
    void paymentDialogTakesTheMoney();
    void paymentDialogStoresTheAmountTyped_data();
    void paymentDialogStoresTheAmountTyped();
    void rentPeriodFromThePaymentWindow();
    void batchGridTypesRowAfterRow();
    void abnormalWindowListsTheJump();
};

void TestBillingWindows::readingWindowSavesABill() {
    BillingFixture f;
    TfrmOperation window;
    window.show();
    window.button(QStringLiteral("新增抄表"))->click();
    PickerDriver picker;
    picker.chooseRoom(f.room);
    QTest::mouseClick(window.roomPickerButton(), Qt::LeftButton);
    // The picker reports its own error text when it never saw or could not answer the room dialog.
    QVERIFY2(picker.answered(), qPrintable(picker.error()));
    // The year and month of the new reading follow the chosen room, here April 2014.
    QCOMPARE(window.yearBox()->value(), 2014);
    QCOMPARE(window.monthBox()->value(), 4);
    type(window.coldWaterEdit(), QStringLiteral("112"));
    type(window.electricityEdit(), QStringLiteral("560"));
    window.button(QStringLiteral("保存"))->click();
    QCOMPARE(f.prompt.texts, QStringList());
    // Usage is the new reading less the previous one: 112−100=12 and 560−500=60.
    QCOMPARE(f.text("select fw_code||':'||lsyl||':'||ydl||':'||ysje from cb"),
             QStringLiteral("B1#101:12.0:60.0:1044.0"));
    QCOMPARE(window.grid()->model()->rowCount(), 1);
    // The charts show the room's months.
    QVERIFY(!window.waterChart()->chart()->series().isEmpty());
}

void TestBillingWindows::roomListChoosesTheRoomToo() {
    BillingFixture f;
    TfrmOperation window;
    window.show();
    window.button(QStringLiteral("新增抄表"))->click();
    // The index must be above 0, which keeps row 0 out of the match.
    const int index = window.roomBox()->findText(QStringLiteral("B1#101"));
    QVERIFY(index > 0);
    window.roomBox()->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand to run the
    // handler a user's choice would.
    emit window.roomBox()->activated(index);
    QCOMPARE(f.dm.cdsCb->value(QStringLiteral("fw_code")).toString(), QStringLiteral("B1#101"));
    // The previous electricity reading of the room, 500, is copied into the new reading as its
    // starting point.
    QCOMPARE(f.dm.cdsCb->fieldByName(QStringLiteral("upydl")).asFloat(), 500.0);
}

void TestBillingWindows::paymentDialogTakesTheMoney() {
    BillingFixture f;
    {
        TfrmBatchReading batch;
        batch.model()->setData(batch.model()->index(0, BatchReadingModel::Cold),
                               QStringLiteral("112"));
        batch.model()->setData(batch.model()->index(0, BatchReadingModel::Power),
                               QStringLiteral("560"));
        batch.save();
    }
    f.prompt.clear();
    TfrmSf window;
    window.show();
    window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
    // Queued before the 收费 click so it fires inside the payment dialog's modal loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmSf_sub*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The receivable is shown without decimals.
        QCOMPARE(dialog->receivableEdit()->text(), QStringLiteral("1044"));
        type(dialog->receivedEdit(), QStringLiteral("1000"));
        dialog->okButton()->click();
    });
    window.button(QStringLiteral("收费"))->click();
    // Paying 1000 of 1044 closes the bill and carries 1044−1000=44 as the remaining balance.
    QCOMPARE(f.text("select isover||':'||ssje||':'||yskye from cb"),
             QStringLiteral("1:1000.0:44.0"));
    // A paid bill leaves the list of open bills.
    QCOMPARE(window.grid()->model()->rowCount(), 0);
    QCOMPARE(f.text("select zjyxq||':'||yskye from baseinfo where id=" + QString::number(f.room)),
             QStringLiteral("2014-05-09:44.0"));
}

void TestBillingWindows::paymentDialogStoresTheAmountTyped_data() {
    QTest::addColumn<QString>("typed");
    // The stored value has the form isover:ssje:yskye; an empty value means the amount is refused
    // and nothing is stored.
    QTest::addColumn<QString>("stored"); // isover:ssje:yskye of the bill; empty: refused
    QTest::newRow("half a cent rounds up")
        << QStringLiteral("2.675") << QStringLiteral("1:2.68:1041.32");
    QTest::newRow("thousands separator")
        << QStringLiteral("1,000") << QStringLiteral("1:1000.0:44.0");
    QTest::newRow("full-width digits")
        << QStringLiteral("１０５０．５") << QStringLiteral("1:1050.5:-6.5");
    QTest::newRow("exponent refused") << QStringLiteral("1e3") << QString();
    QTest::newRow("a milliard refused") << QStringLiteral("-1000000000") << QString();
}

void TestBillingWindows::paymentDialogStoresTheAmountTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    BillingFixture f;
    readApril(f);
    // ifnull turns an empty amount into '-' so that the whole row still joins into one string and
    // can be compared before and after.
    const QString bill = QStringLiteral("select isover||':'||ifnull(cast(ssje as text),'-')||':'||"
                                        "ifnull(cast(yskye as text),'-') from cb");
    const QString before = f.text(bill);
    TfrmSf window;
    window.show();
    window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmSf_sub*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Key by key, as an input method delivers full-width text.
        AmountEdit* box = dialog->receivedEdit();
        box->setFocus();
        box->selectAll();
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        dialog->okButton()->click();
        // Read after OK, so a refused amount can be checked to still show what was typed.
        shown = dialog->receivedEdit()->text();
        // When the amount is refused the dialog stays open; closing it with the return button lets
        // the 收费 click return.
        if (dialog->isVisible())
            dialog->returnButton()->click();
    });
    window.button(QStringLiteral("收费"))->click();
    if (stored.isEmpty()) {
        // A refused amount raises exactly one prompt, with the not-a-number text, leaves the bill
        // as it was and keeps it in the list.
        QCOMPARE(f.prompt.texts, QStringList{AmountText::notANumberText()});
        QCOMPARE(shown, typed);
        QCOMPARE(f.text(bill), before);
        QCOMPARE(window.grid()->model()->rowCount(), 1);
    } else {
        QCOMPARE(f.prompt.texts, QStringList());
        QCOMPARE(f.text(bill), stored);
    }
}

void TestBillingWindows::rentPeriodFromThePaymentWindow() {
    BillingFixture f;
    readApril(f);
    // The program's windows are registered and a main window is made parent of the payment window
    // before the period button is used.
    WindowRegistry::registerProgramWindows();
    TfrmMain main;
    main.setLoginOnShow(false);
    TfrmSf window(&main);
    window.show();
    window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
    QPushButton* period = window.button(QStringLiteral("修改收租时间段"));
    // The period button needs a selected bill to be enabled.
    QVERIFY(period->isEnabled());
    // Set inside the lambda so the test can tell afterwards that the edit dialog really appeared;
    // a failed check inside the lambda leaves only the lambda.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmEdit_zj*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        opened = true;
        // The period shown runs from the bill's start, 10 April, to 9 May.
        QCOMPARE(dialog->startEdit()->date(), QDate(2014, 4, 10));
        QCOMPARE(dialog->endEdit()->date(), QDate(2014, 5, 9));
        dialog->endEdit()->setDate(QDate(2014, 5, 20));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // If OK does not close the dialog, rejecting it lets the mouse click return.
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(period, Qt::LeftButton);
    QVERIFY(opened);
    QCOMPARE(f.prompt.texts, QStringList());
    // Only the end of the period changes; the start stays 10 April.
    QCOMPARE(f.text("select cb_update||':'||zjyxq from cb"),
             QStringLiteral("2014-04-10:2014-05-20"));
    // The list is read again: the bill is still open and shows its new end.
    QCOMPARE(window.grid()->model()->rowCount(), 1);
    // Column 4 of the payment grid shows the period's end.
    QCOMPARE(window.grid()->model()->index(0, 4).data().toString(), QStringLiteral("2014-05-20"));
    QVERIFY(window.button(QStringLiteral("收费"))->isEnabled());
}

void TestBillingWindows::batchGridTypesRowAfterRow() {
    BillingFixture f;
    // A second let room whose lease starts with readings of 50 cold water and 70 electricity.
    const qint64 r = Builders::room(f.dm, {.code = "B1#102", .rent = 800});
    Builders::lease(f.dm, {.room = r,
                           .client = Builders::client(f.dm, {.name = "李四"}),
                           .start = QDate(2014, 3, 20),
                           .ls = 50,
                           .df = 70});
    TfrmBatchReading window;
    window.show();
    QCOMPARE(window.model()->rowCount(), 2);
    // Enter takes the reading and opens the next row's.
    window.grid()->setCurrentIndex(window.model()->index(0, BatchReadingModel::Cold));
    window.grid()->edit(window.grid()->currentIndex());
    // The grid's cell editor is a child line edit that exists only while the cell is being edited.
    auto* editor = window.grid()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("110"));
    QTest::keyClick(editor, Qt::Key_Return);
    // After Return the current cell has moved to the next row.
    QCOMPARE(window.grid()->currentIndex().row(), 1);
    QCOMPARE(window.model()->index(0, BatchReadingModel::ColdUsage).data().toString(),
             QStringLiteral("10"));
    window.model()->setData(window.model()->index(1, BatchReadingModel::Cold),
                            QStringLiteral("40")); // lower
    QVERIFY(window.model()
                ->index(1, BatchReadingModel::State)
                .data()
                .toString()
                .startsWith(QStringLiteral("不能保存")));
    window.saveButton()->click();
    // Only the valid row is saved; the refused row is named in the last prompt and stays in the
    // grid.
    QCOMPARE(f.text("select group_concat(fw_code) from cb"), QStringLiteral("B1#101"));
    QVERIFY(f.prompt.texts.last().contains(QStringLiteral("B1#102")));
    QCOMPARE(window.model()->rowCount(), 1);
}

void TestBillingWindows::abnormalWindowListsTheJump() {
    BillingFixture f;
    // The cs setting df3 is set to 30 before any reading is taken.
    f.exec("update cs set df3=30");
    for (const char* reading : {"560", "650"}) {
        TfrmBatchReading batch;
        if (QByteArray(reading) == "650")
            batch.monthBox()->setValue(5);
        batch.load();
        batch.model()->setData(batch.model()->index(0, BatchReadingModel::Power),
                               QString::fromLatin1(reading));
        // Each save asks a question; it is answered yes so the save goes ahead.
        f.prompt.answers = {true};
        batch.save();
    }
    TfrmAbnormalUsage window;
    window.monthBox()->setValue(5);
    window.query();
    QCOMPARE(window.model()->rowCount(), 1);
    QStringList cells;
    for (int c = 0; c < window.model()->columnCount(); ++c)
        cells << window.model()->index(0, c).data().toString();
    // Room, tenant, meter, then May's 90 units after April's 60, a rise of 90−60=30, followed by
    // 30.
    QCOMPARE(cells, (QStringList{"B1#101", "张三", "电度", "90", "60", "30", "30"}));
}

QTEST_MAIN(TestBillingWindows)
#include "tst_billingwindows.moc"
