/*
 * Tests bill printing: custom charge names and the notice line in the bill templates, ticking
 * bills for a batch print, and writing a batch to PDF. The notice is shared state kept by
 * BillPrinting, so every test that sets it clears it again before returning. Bills come from batch
 * readings saved for April through BillingFixture. Printed text is got by filling a template from
 * a dataset opened with the template's SQL.
 */
#include "BillingFixture.h"

#include "billing/BatchReading.h"
#include "billing/BillPrinting.h"
#include "billing/Payment.h"
#include "data/TclassAllClass.h"
#include "reports/DatasetReportData.h"
#include "reports/PrintTemplate.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Readings of every listed room of April; returns the new bill ids.
QList<qint64> readApril(BillingFixture& f, double ls, double df) {
    // Every room the batch lists for April gets the same readings, so one call bills all let rooms
    // at once.
    BatchReading batch;
    batch.Load(f.dm, QStringLiteral("201404"));
    for (int row = 0; row < batch.rowCount(); ++row) {
        batch.setReading(row, BatchReading::Meter::ColdWater, ls);
        batch.setReading(row, BatchReading::Meter::Electricity, df);
    }
    const BatchReading::SaveResult result = batch.Save(f.dm);
    // Without saved bills nothing later can be checked, so the whole run stops.
    if (!result.ok)
        qFatal("batch not saved");
    return result.saved;
}

// The four charge names are set in the fixture's runtime settings, which the bill templates read.
void setCustomNames(BillingFixture& f) {
    RuntimeSettings& s = f.dm.settings();
    s.field0 = QStringLiteral("管理费");
    s.field01 = QStringLiteral("卫生费");
    s.field1 = QStringLiteral("网络费");
    s.field2 = QStringLiteral("停车费");
}

QString printed(BillingFixture& f, const QString& file, const QString& sql) {
    Dataset ds(&f.dm.connection());
    AllClasses().dataType.OpenSql(sql, ds);
    DatasetReportData data(ds);
    const std::optional<PreparedReport> report =
        prepareTemplate(file, data, BillPrinting::BillTexts());
    // An empty string stands for a template that could not be prepared.
    return report ? report->toText() : QString();
}

} // namespace

class TestBillPrint : public QObject {
    Q_OBJECT
private slots:
    void billTemplatesShowCustomNames_data();
    void billTemplatesShowCustomNames();
    void noticeLine_data();
    void noticeLine();
    void batchPrintsTheTickedBillsOfLetRooms();
    void batchPdfHasOnePagePerBill();
};

void TestBillPrint::billTemplatesShowCustomNames_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("paid");
    QTest::newRow("open bill") << "bill.frf" << false;
    // bill3.frf is the receipt, printed from a paid bill.
    QTest::newRow("receipt after payment") << "bill3.frf" << true;
}

void TestBillPrint::billTemplatesShowCustomNames() {
    QFETCH(QString, file);
    QFETCH(bool, paid);
    BillingFixture f;
    setCustomNames(f);
    // The notice is set before printing so the template's notice line can be checked.
    BillPrinting::SetNotice(QStringLiteral("五月起水价调整"));
    const qint64 id = readApril(f, 112, 560).first();
    if (paid) {
        Dataset bills(&f.dm.connection());
        Payment payment(f.dm, bills);
        payment.Query();
        QVERIFY(bills.locate(QStringLiteral("id"), id));
        QVERIFY(payment.StartPayment());
        // Paying the whole 1044 turns the open bill into a paid one for the receipt.
        QVERIFY(payment.Pay(1044));
    }
    const QString text =
        printed(f, file, paid ? BillPrinting::PaidBillSql(id) : BillPrinting::OneBillSql(id));
    // Cleared before the checks so a failing check does not leave the notice set for later tests.
    BillPrinting::SetNotice({});
    QVERIFY(!text.isEmpty());
    for (const char* shown : {"\"管理费：\"", "\"卫生费：\"", "\"网络费：\"", "\"停车费：\"",
                              "\"自来水：\"", "\"电度：\"", "公告：五月起水价调整", "B1#101",
                              "张三", "2014-04-10至2014-05-09", "1,044.00", "壹仟零肆拾肆元整"})
        QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    // The usual names do not appear once custom names are set.
    QVERIFY(!text.contains(QStringLiteral("\"冷水：\"")));
}

void TestBillPrint::noticeLine_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("notice");
    QTest::newRow("text") << "明天停水"
                          << "公告：明天停水";
    QTest::newRow("spaces only") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBillPrint::noticeLine() {
    QFETCH(QString, memo);
    // An earlier notice is set first to show that each new memo replaces it.
    BillPrinting::SetNotice(QStringLiteral("旧通知"));
    BillPrinting::SetNotice(memo);
    QTEST(BillPrinting::notice(), "notice");
    // The first bill text passed to the templates carries the notice line.
    QTEST(BillPrinting::BillTexts().first().second, "notice");
    BillPrinting::SetNotice({});
}

void TestBillPrint::batchPrintsTheTickedBillsOfLetRooms() {
    BillingFixture f;
    const qint64 second =
        Builders::room(f.dm, {.code = "B1#102", .rent = 700, .z2 = 3.5, .z3 = 1.2});
    const qint64 tenant = Builders::client(f.dm, {.name = "李四"});
    Builders::lease(
        f.dm,
        {.room = second, .client = tenant, .start = QDate(2014, 3, 20), .ls = 100, .df = 500});
    const qint64 third = Builders::room(f.dm, {.code = "B1#103", .rent = 600});
    const qint64 other = Builders::client(f.dm, {.name = "王五"});
    Builders::lease(f.dm, {.room = third, .client = other, .start = QDate(2014, 3, 20)});
    readApril(f, 112, 560);
    // B1#103's tenant leaves; its open bill stays but has no active lease.
    f.exec("update client_into set istrue=0 where fw_id=" + QString::number(third));

    // With true, every open bill of a room with an active lease is ticked, so B1#103 is left out.
    QVERIFY(BillPrinting::SelectAll(f.dm.connection(), true));
    auto codes = [&] {
        Dataset ds(&f.dm.connection());
        AllClasses().dataType.OpenSql(BillPrinting::SelectedBillsSql(), ds);
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.valueAt(row, ds.fieldIndex(QStringLiteral("fw_code"))).toString();
        return out;
    };
    QCOMPARE(codes(), (QStringList{"B1#101", "B1#102"}));
    // With false and the filter 102, the matching bill is unticked and the rest stay ticked.
    QVERIFY(BillPrinting::SelectAll(f.dm.connection(), false, {}, QStringLiteral("102")));
    QCOMPARE(codes(), QStringList{"B1#101"});
    QVERIFY(BillPrinting::ClearSelection(f.dm.connection()));
    QCOMPARE(codes(), QStringList());
}

void TestBillPrint::batchPdfHasOnePagePerBill() {
    BillingFixture f;
    for (const char* code : {"B1#102", "B1#103"}) {
        const qint64 r = Builders::room(f.dm, {.code = code, .rent = 700});
        Builders::lease(f.dm, {.room = r,
                               .client = Builders::client(f.dm, {.name = "李四"}),
                               .start = QDate(2014, 3, 20)});
    }
    readApril(f, 112, 560);
    QVERIFY(BillPrinting::SelectAll(f.dm.connection(), true));
    Dataset ds(&f.dm.connection());
    AllClasses().dataType.OpenSql(BillPrinting::SelectedBillsSql(), ds);
    DatasetReportData data(ds);
    const std::optional<PreparedReport> report =
        prepareTemplate(QStringLiteral("bill.frf"), data, BillPrinting::BillTexts());
    QVERIFY(report);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bills.pdf"));
    QList<int> done;
    // Each progress call gives the current page and the page count, packed as page*10+pages.
    QVERIFY(BillPrinting::WritePdf(*report, path, [&](int page, int pages) {
        done << page * 10 + pages;
        return true;
    }));
    // 13, 23, 33 are pages 1, 2 and 3 of 3, one per bill.
    QCOMPARE(done, (QList<int>{13, 23, 33}));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The lookahead skips /Pages and longer names, so only single page objects are counted.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    QCOMPARE(QString::fromLatin1(pdf.readAll()).count(pageObject), 3);

    // Stopping part way leaves no half-written file.
    QVERIFY(!BillPrinting::WritePdf(*report, path, [](int page, int) { return page < 2; }));
    // The file from the first write existed, so its absence shows the stopped write removed it.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestBillPrint)
#include "tst_billprint.moc"
