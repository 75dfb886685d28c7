/*
 * Tests the TfrmSf1 correction window and its TfrmEdit_sdkd readings dialog against fixture bills.
 * The window opens on 2014/4 listing that month's paid bills, and its buttons switch to all data
 * or filter by room. The dialog recomputes while typing and writes the bill only on confirm.
 */
#include "BillingFixture.h"

#include "billing/ChargeCorrection.h"
#include "billing/MeterReading.h"
#include "billing/Payment.h"
#include "billing/ui/TfrmSf1.h"
#include "masterdata/Picked.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

// Reads and pays one 2014 bill. A second Dataset is used for Payment so that its Query lists the
// bill just saved. A received amount of 0 still goes through StartPayment and Pay.
qint64 paidBill(BillingFixture& f, int month, double ls, double df, double received) {
    Dataset bills(&f.dm.connection());
    MeterReading reading(f.dm, bills);
    reading.Query();
    reading.NewBill();
    reading.ChooseRoom(PickedRoom::load(f.room));
    bills.setValue(QStringLiteral("cb_year"), QStringLiteral("2014"));
    bills.setValue(QStringLiteral("cb_month"), QString::number(month));
    reading.RoomOrMonthChanged();
    bills.setValue(QStringLiteral("ls"), ls);
    bills.setValue(QStringLiteral("df"), df);
    if (!reading.Save())
        qFatal("reading not saved");
    const qint64 id = bills.value(QStringLiteral("id")).toLongLong();
    Dataset open(&f.dm.connection());
    Payment payment(f.dm, open);
    payment.Query();
    if (!open.locate(QStringLiteral("id"), id) || !payment.StartPayment() || !payment.Pay(received))
        qFatal("not paid");
    return id;
}

// Selecting the old text first makes the typed text replace it. keyClicks does not make QLineEdit
// emit editingFinished, which needs Return or a focus change, so the signal is emitted by hand.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    emit edit->editingFinished();
}

} // namespace

class TestCorrectionWindow : public QObject {
    Q_OBJECT
private slots:
    void opensOnThisMonthAndShowsAll();
    void readingsDialogRecomputesBeforeSaving();
};

// March was paid with 0 received yet is still listed under all data, giving two rows. The filter
// "B2" matches no room, and Edit on the empty grid only prompts: Edit stays enabled and Save stays
// disabled.
void TestCorrectionWindow::opensOnThisMonthAndShowsAll() {
    BillingFixture f;
    paidBill(f, 3, 105, 520, 0);
    const qint64 april = paidBill(f, 4, 112, 560, 1044);
    TfrmSf1 w;
    QCOMPARE(w.yearBox()->value(), 2014);
    QCOMPARE(w.monthBox()->value(), 4);
    QCOMPARE(w.grid()->model()->rowCount(), 1);
    QCOMPARE(f.dm.cdsCb->value("id").toLongLong(), april);
    w.button(QStringLiteral("全部数据"))->click();
    QCOMPARE(w.grid()->model()->rowCount(), 2);
    w.roomFilter()->setText(QStringLiteral("B2"));
    w.button(QStringLiteral("查询显示"))->click();
    QCOMPARE(w.grid()->model()->rowCount(), 0);
    w.button(QStringLiteral("编辑"))->click();
    QCOMPARE(f.prompt.texts.last(), QStringLiteral("没有可编辑的数据!"));
    QVERIFY(w.button(QStringLiteral("编辑"))->isEnabled());
    QVERIFY(!w.button(QStringLiteral("保存"))->isEnabled());
}

// After typing, the dialog shows lsyl 22 while the stored ls is still 112. After confirm, water is
// 22 × 3.5 = 77, the receivable is 1079 and the remainder is 1079 − 1044 = 35.
void TestCorrectionWindow::readingsDialogRecomputesBeforeSaving() {
    BillingFixture f;
    const qint64 id = paidBill(f, 4, 112, 560, 1044);
    TfrmSf1 w;
    QVERIFY(w.correction().Edit());
    TfrmEdit_sdkd dialog(w.correction(), &w);
    dialog.show();
    type(dialog.edit(QStringLiteral("ls")), QStringLiteral("122"));
    QCOMPARE(dialog.edit(QStringLiteral("lsyl"))->text().toDouble(), 22.0);
    // Nothing is stored before "确定".
    QCOMPARE(f.number("select ls from cb where id=" + QString::number(id)), 112.0);
    QVERIFY(dialog.confirm());
    const QString bill = " from cb where id=" + QString::number(id);
    QCOMPARE(f.number("select lsyl" + bill), 22.0);
    QCOMPARE(f.number("select lsfy" + bill), 77.0);
    QCOMPARE(f.number("select ysje" + bill), 1079.0);
    QCOMPARE(f.number("select ssje" + bill), 1044.0);
    QCOMPARE(f.number("select yskye" + bill), 35.0);
}

QTEST_MAIN(TestCorrectionWindow)
#include "tst_correctionwindow.moc"
