// Every shipped template, filled with a small sample of the columns its print query gives,
// against the reference listing and picture under tests/data/reports. After an intended
// change run with QUILLORY_UPDATE_REFERENCES=1 to write the references anew, and look at
// the pictures before keeping them. QUILLORY_REPORT_OUTPUT=<folder> keeps the PDFs.
#include "reports/ReportEngine.h"
#include "reports/ReportRenderer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Samples and references are read from, and written to, folders under kData; templates come from
// kTemplates. Both end in a slash, so file names are appended directly.
const QString kData = QStringLiteral(QUILLORY_TEST_DATA "/reports/");
const QString kTemplates = QStringLiteral(QUILLORY_SOURCE_DIR "/report/");

// Only the exact value 1 turns updating on. qEnvironmentVariableIntValue gives 0 for an unset or
// non-numeric variable, so values such as "yes" leave the references untouched.
bool updating() {
    return qEnvironmentVariableIntValue("QUILLORY_UPDATE_REFERENCES") == 1;
}

// A file that cannot be opened gives an empty array instead of an error. A missing reference
// therefore shows up later as a failed comparison against empty text.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample rows and the texts the program puts into the named memos.
bool loadSample(const QString& base, ReportTable* table, QList<QPair<QString, QString>>* texts) {
    const QByteArray json = readFile(kData + QStringLiteral("samples/") + base + ".json");
    QString error;
    // The error text from fromJson is not passed on; the caller only sees false through QVERIFY.
    if (!ReportTable::fromJson(json, table, &error))
        return false;
    // The same bytes are parsed a second time for the "texts" array. Each entry is read as a
    // two-element array of memo name then text. A sample without "texts" adds nothing.
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value("texts").toArray())
        texts->append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
    return true;
}

// Share of pixels that differ clearly between two pictures of the same size.
double differingShare(const QImage& a, const QImage& b) {
    // Both pictures are reduced to 8-bit grey, so one byte per pixel is compared and colour
    // changes count only through their brightness.
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 differing = 0;
    // Width and height come from the first picture only, so the caller must check beforehand that
    // both sizes match.
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int col = 0; col < x.width(); ++col)
            differing += qAbs(int(p[col]) - int(q[col])) > 64;
    }
    // The result is a fraction of all pixels: 30 differing pixels in a 400 by 600 picture give 30
    // / 240000 = 0.000125.
    return double(differing) / (double(x.width()) * x.height());
}

} // namespace

class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    void shippedTemplate_data();
    void shippedTemplate();
};

// Each row gives a template file, the memos that must exist in it, and the page count the prepared
// report must have. The named memos are only checked for presence; the texts put into them come
// from the sample.
void TestReportTemplates::shippedTemplate_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("named"); // memos the program fills for this print
    QTest::addColumn<int>("pages");
    // bill and bill3 share the full list of seven memos, while receipt and Check-out build on the
    // four fee memos.
    const QStringList bill = {"Memo_tz", "Memo_f1", "Memo_f2", "Memo_f3",
                              "Memo_f4", "Memo_ls", "Memo_db"};
    const QStringList fees = {"Memo_f1", "Memo_f2", "Memo_f3", "Memo_f4"};
    QTest::newRow("bill") << "bill.frf" << bill << 2;
    QTest::newRow("bill1") << "bill1.frf" << QStringList{"Memo_tz"} << 1;
    QTest::newRow("bill3") << "bill3.frf" << bill << 1;
    QTest::newRow("Water-elec") << "Water-elec.frf" << QStringList{"Memo_tz"} << 2;
    QTest::newRow("contract") << "contract.frf" << QStringList{"Memofh"} << 2;
    QTest::newRow("receipt") << "receipt.frf" << (fees + QStringList{"dxze1"}) << 1;
    QTest::newRow("Deposit") << "Deposit.frf" << QStringList{"memo_kdr"} << 1;
    QTest::newRow("Other") << "Other.frf" << QStringList{"memo_kdr"} << 1;
    QTest::newRow("Other1") << "Other1.frf" << QStringList{"memo_kdr"} << 1;
    QTest::newRow("Other2") << "Other2.frf" << QStringList{"memo_kdr"} << 1;
    QTest::newRow("day-receipt") << "day-receipt.frf" << QStringList{} << 1;
    QTest::newRow("yajin") << "yajin.frf" << QStringList{"dxze1"} << 1;
    QTest::newRow("contract1") << "contract1.frf" << QStringList{"Memofh"} << 2;
    QTest::newRow("Check-out") << "Check-out.frf" << (fees + QStringList{"Memo_ls", "Memo_db"})
                               << 1;
}

void TestReportTemplates::shippedTemplate() {
    QFETCH(QString, file);
    QFETCH(QStringList, named);
    QFETCH(int, pages);
    // chopped(4) drops ".frf", giving the shared base name for the sample, listing, PDF and
    // picture, e.g. "Water-elec.frf" becomes "Water-elec".
    const QString base = file.chopped(4);

    ReportEngine engine;
    QVERIFY2(engine.loadFromFile(kTemplates + file), qPrintable(engine.errorString()));
    for (const QString& name : named)
        QVERIFY2(engine.reportTemplate().findMemo(name), qPrintable(file + " lacks " + name));

    ReportTable table;
    QList<QPair<QString, QString>> texts;
    QVERIFY(loadSample(base, &table, &texts));
    // The table is attached before the column check and the texts, and all of these come before
    // prepare, which builds the pages from this state.
    engine.setData(&table);
    // The template uses only columns its print query gives.
    QCOMPARE(engine.missingColumns(), QStringList());
    // Each sample text must be accepted by the engine; a failure names the memo.
    for (const auto& [name, text] : texts)
        QVERIFY2(engine.setText(name, text), qPrintable(name));
    // A fixed print time keeps every printed time the same from run to run, so the listing and
    // picture can match the stored references.
    engine.setPrintTime(QDateTime(QDate(2014, 8, 28), QTime(10, 15)));
    QVERIFY(engine.prepare());
    const PreparedReport& report = engine.prepared();
    QCOMPARE(report.pageCount(), pages);

    // The listing: every object's place and final text.
    const QString textPath = kData + base + ".txt";
    const QByteArray listing = report.toText().toUtf8();
    // In update mode the reference is written first and then compared with itself, so the check
    // passes; the new file still has to be looked at by hand.
    if (updating()) {
        QFile out(textPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(listing);
    }
    // Comparing as strings rather than bytes makes a failure show readable text.
    QCOMPARE(QString::fromUtf8(listing), QString::fromUtf8(readFile(textPath)));

    // The PDF: one PDF page per page, on the template's paper.
    QTemporaryDir dir;
    // The PDF goes into a temporary folder that disappears with dir at the end of the test, hence
    // the copy below when a keep folder is given.
    const QString pdfPath = dir.filePath(base + ".pdf");
    QString error;
    QVERIFY2(ReportRenderer::writePdf(report, pdfPath, &error), qPrintable(error));
    const QByteArray pdf = readFile(pdfPath);
    // QUILLORY_REPORT_OUTPUT=<folder> keeps the PDFs for a look.
    const QString keep = qEnvironmentVariable("QUILLORY_REPORT_OUTPUT");
    if (!keep.isEmpty()) {
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(keep + "/" + base + ".pdf");
        QFile::copy(pdfPath, keep + "/" + base + ".pdf");
    }
    QVERIFY(pdf.startsWith("%PDF-"));
    // The lookahead keeps "/Type /Pages", the page tree node, from matching, so only single page
    // objects are counted.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    // fromLatin1 maps each byte to one character, so binary streams inside the PDF cannot break
    // the search.
    QCOMPARE(QString::fromLatin1(pdf).count(pageObject), pages);
    static const QRegularExpression mediaBox(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
    // Only the first MediaBox in the file is checked, and its origin must be 0 0.
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(pdf));
    QVERIFY(box.hasMatch());
    // The paper size is multiplied by 72 / 25.4 to turn millimetres into points; A4 at 210 by 297
    // gives about 595.3 by 841.9. The 1.5 point tolerance allows for rounding in the written
    // numbers.
    const QSizeF paper = report.page.paperSize() * (72 / 25.4);
    QVERIFY(qAbs(box.captured(1).toDouble() - paper.width()) < 1.5);
    QVERIFY(qAbs(box.captured(2).toDouble() - paper.height()) < 1.5);

    // The look of the first page.
    const QImage picture = ReportRenderer::renderPage(report, 0, 50);
    const QString picturePath = kData + base + ".png";
    // As with the listing, in update mode the picture is saved before being read back, so the
    // comparison passes against itself.
    if (updating())
        QVERIFY(picture.save(picturePath));
    const QImage reference(picturePath);
    // The sizes must match before differingShare, which walks the first picture's dimensions over
    // both.
    QCOMPARE(reference.size(), picture.size());
    const double share = differingShare(picture, reference);
    // At most half a percent of the pixels may differ clearly; the message gives the share in
    // percent.
    QVERIFY2(share < 0.005,
             qPrintable(QStringLiteral("%1% of the pixels differ").arg(share * 100)));
}

QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
