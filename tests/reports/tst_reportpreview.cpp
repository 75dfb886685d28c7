// The shared preview window and the print entry point. With QUILLORY_SCREENSHOTS=<folder>
// the pictures of the window with a bill and a receipt are also saved there.
#include "PromptRecorder.h"
#include "reports/ui/PrintTemplate.h"
#include "reports/ui/TFrmPreView.h"
#include "services/AppPaths.h"

#include "services/Clock.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Matches the whole tooltip exactly and returns nullptr when no button carries it.
QToolButton* button(TFrmPreView* w, const QString& hint) {
    for (QToolButton* b : w->findChildren<QToolButton*>()) {
        if (b->toolTip() == hint)
            return b;
    }
    return nullptr;
}

// The sample JSON gives both the table, read by ReportTable::fromJson, and a "texts" array of
// [name, text] pairs appended to `texts`. A missing file returns false before anything is added.
bool sample(const QString& base, ReportTable* table, ReportTexts* texts) {
    QFile f(QStringLiteral(QUILLORY_TEST_DATA "/reports/samples/") + base + ".json");
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray json = f.readAll();
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value("texts").toArray())
        texts->append({v.toArray().at(0).toString(), v.toArray().at(1).toString()});
    return ReportTable::fromJson(json, table);
}

// Runs `check` once the modal window is up, then closes it with its own button.
int whileShown(TFrmPreView* w, const std::function<void()>& check) {
    // A zero-delay timer fires only once an event loop runs, which is the modal loop PrintTemplate
    // starts. Passing w as context drops the call if w is destroyed first.
    QTimer::singleShot(0, w, [w, check] {
        check();
        // Closing with the window's own button ends the modal loop, so PrintTemplate can return.
        button(w, QStringLiteral("关闭"))->click();
    });
    return 0;
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonsCarryTheirHints();
    void failedPreparationShowsNoPreview();
    void everyShowStartsAtActualSize();
    void pageKeysTurnPages();
    void exportsPdf();
    void pictureOfTheWindow_data();
    void pictureOfTheWindow();

private:
    // Lives as long as the test object, so every test function shares the home and its templates.
    QTemporaryDir m_home;
};

void TestReportPreview::initTestCase() {
    // The templates shipped inside the program land in the new data folder.
    AppPaths::setHome(m_home.path());
    QString error;
    QVERIFY2(AppPaths::prepareHome(&error), qPrintable(error));
    QVERIFY(QFile::exists(AppPaths::path(AppFile::ReportDir, "bill.frf")));
}

// Every listed button must exist and be visible. 适合宽度 exists but is hidden.
void TestReportPreview::buttonsCarryTheirHints() {
    TFrmPreView w;
    for (const char* hint : {"适合窗口", "实际大小", "第一页", "上一页", "下一页", "最后一页",
                             "打印", "导出PDF", "关闭"}) {
        QToolButton* b = button(&w, QString::fromUtf8(hint));
        QVERIFY2(b && !b->isHidden(), hint);
    }
    QVERIFY(button(&w, "适合宽度"));
    QVERIFY(button(&w, "适合宽度")->isHidden());
    QCOMPARE(button(&w, "导出PDF")->text(), QStringLiteral("导出PDF"));
}

void TestReportPreview::failedPreparationShowsNoPreview() {
    PromptRecorder prompt;
    TFrmPreView w;
    ReportTable data({"fw_code"});
    bool shown = false;
    // The timer would record visibility and close the dialog if it were ever shown. processEvents
    // below lets it run after PrintTemplate returns, so `shown` stays false only if no window ever
    // appeared.
    QTimer::singleShot(0, &w, [&] {
        shown = w.isVisible();
        w.reject();
    });
    QVERIFY(!PrintTemplate("report\\nothere.frf", data, {}, &w));
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QVERIFY(!w.isVisible());
    QCOMPARE(prompt.texts, QStringList{"报表模板文件不存在：" +
                                       AppPaths::path(AppFile::ReportDir, "nothere.frf")});
}

// The first show leaves the window on page 2 and zoomed to fit. The second show, of a different
// template, must start again at page 1 and actual size, so zoom and page are reset on every show.
// Closing with 关闭 leaves the dialog Accepted.
void TestReportPreview::everyShowStartsAtActualSize() {
    ReportTable bills;
    ReportTexts texts;
    QVERIFY(sample("bill", &bills, &texts));
    TFrmPreView w;
    bool checked = false;
    whileShown(&w, [&] {
        QVERIFY(w.isVisible());
        QCOMPARE(w.pageCount(), 2);
        QCOMPARE(w.zoom(), 1.0);
        QVERIFY(button(&w, "实际大小")->isChecked());
        QCOMPARE(w.findChild<QLabel*>("pageLabel")->text(), QStringLiteral("第 1 页 / 共 2 页"));
        QVERIFY(!button(&w, "上一页")->isEnabled());
        button(&w, "下一页")->click();
        QCOMPARE(w.currentPage(), 2);
        QVERIFY(!button(&w, "最后一页")->isEnabled());
        w.resize(700, 480);
        button(&w, "适合窗口")->click(); // leave the window zoomed out
        QVERIFY(w.zoom() < 1.0);
        QCOMPARE(w.zoomMode(), TFrmPreView::FitPage);
        checked = true;
    });
    QVERIFY(PrintTemplate("bill.frf", bills, texts, &w));
    QVERIFY(checked);
    QCOMPARE(w.result(), int(QDialog::Accepted));

    ReportTable receipt;
    ReportTexts receiptTexts;
    QVERIFY(sample("receipt", &receipt, &receiptTexts));
    checked = false;
    whileShown(&w, [&] {
        QCOMPARE(w.report().name, QStringLiteral("receipt.frf"));
        QCOMPARE(w.currentPage(), 1);
        QCOMPARE(w.zoom(), 1.0);
        QCOMPARE(w.zoomMode(), TFrmPreView::ActualSize);
        QVERIFY(button(&w, "实际大小")->isChecked());
        QVERIFY(!button(&w, "适合窗口")->isChecked());
        checked = true;
    });
    // A forward-slash "report/" prefix resolves to the same file as the bare name; report().name
    // keeps only "receipt.frf".
    QVERIFY(PrintTemplate("report/receipt.frf", receipt, receiptTexts, &w));
    QVERIFY(checked);
}

void TestReportPreview::pageKeysTurnPages() {
    ReportTable rows;
    ReportTexts texts;
    QVERIFY(sample("Water-elec", &rows, &texts));
    // Each pass appends copies of rows 0 to 39. The copies go after them, so every pass copies the
    // same original rows.
    for (int i = 0; i < 3; ++i) { // three times the sample: four pages of A4
        for (int r = 0; r < 40; ++r) {
            QVariantList values;
            for (const QString& c : rows.columns())
                values << rows.value(r, c);
            rows.appendRow(values);
        }
    }
    const auto prepared = prepareTemplate("Water-elec.frf", rows, texts);
    QVERIFY(prepared.has_value());
    TFrmPreView w;
    w.setReport(*prepared);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollArea* view = w.findChild<QScrollArea*>("pageView");
    QCOMPARE(w.pageCount(), 5);
    // Paging keys work on the scroll area, and Home also works on the window itself. Minus changes
    // the zoom by hand, which switches to Custom mode and unchecks 实际大小.
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(w.currentPage(), 2);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(w.currentPage(), 5);
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(w.currentPage(), 4);
    QTest::keyClick(&w, Qt::Key_Home);
    QCOMPARE(w.currentPage(), 1);
    QTest::keyClick(view, Qt::Key_Minus);
    QCOMPARE(w.zoomMode(), TFrmPreView::Custom);
    QVERIFY(!button(&w, "实际大小")->isChecked());
    w.close();
}

void TestReportPreview::exportsPdf() {
    ReportTable bills;
    ReportTexts texts;
    QVERIFY(sample("bill", &bills, &texts));
    const auto prepared = prepareTemplate("bill.frf", bills, texts);
    QVERIFY(prepared.has_value());
    TFrmPreView w;
    w.setReport(*prepared);
    PromptRecorder prompt;
    const QString path = m_home.filePath("export/bill.pdf");
    // The suggested name is the template's base name plus Clock::today() in yyyy-MM-dd form, under
    // the home's export folder.
    QCOMPARE(w.suggestedPdfPath(),
             m_home.filePath("export/bill-" + Clock::today().toString("yyyy-MM-dd") + ".pdf"));
    QVERIFY(w.exportPdfTo(path));
    // The success prompt shows native separators, while the failure prompt below keeps the path as
    // passed.
    QCOMPARE(prompt.texts, QStringList{"已导出PDF文件：" + QDir::toNativeSeparators(path)});
    prompt.clear();
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(pdf.readAll());
    QCOMPARE(content.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")), 2);

    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(!w.exportPdfTo(m_home.filePath("missing/folder/bill.pdf")));
    QCOMPARE(prompt.texts,
             QStringList{"无法写入文件：" + m_home.filePath("missing/folder/bill.pdf")});
}

void TestReportPreview::pictureOfTheWindow_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("bill") << "bill.frf";
    QTest::newRow("receipt") << "receipt.frf";
}

void TestReportPreview::pictureOfTheWindow() {
    QFETCH(QString, file);
    // Removes ".frf" to get the sample's base name, e.g. "bill".
    const QString base = file.chopped(4);
    ReportTable rows;
    ReportTexts texts;
    QVERIFY(sample(base, &rows, &texts));
    const auto prepared = prepareTemplate(file, rows, texts);
    QVERIFY(prepared.has_value());
    TFrmPreView w;
    w.resize(1000, 700);
    w.setReport(*prepared);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage shot = w.grab().toImage();
    w.close();

    // The page is drawn: white paper with dark text in the middle of the grey view.
    const QPoint centre(shot.width() / 2, shot.height() / 2);
    int white = 0;
    int dark = 0;
    // The 400×200 box around the centre holds 80000 pixels: more than half must be near-white
    // paper and over 500 dark text. The 1000×700 window keeps the box inside the shot.
    for (int y = centre.y() - 100; y < centre.y() + 100; ++y) {
        for (int x = centre.x() - 200; x < centre.x() + 200; ++x) {
            const int g = qGray(shot.pixel(x, y));
            white += g > 245;
            dark += g < 100;
        }
    }
    QVERIFY2(white > 40000, qPrintable(QString::number(white)));
    QVERIFY2(dark > 500, qPrintable(QString::number(dark)));

    const QString folder = qEnvironmentVariable("QUILLORY_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(shot.save(folder + "/preview-" + base + ".png"));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
