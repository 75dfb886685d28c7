/*
 * Tests for ReportEngine: it loads an XML template, binds a ReportTable, lays the data out into
 * pages, and the tests check the memo texts each page ends up with. The normal order is
 * loadFromData, then setData, then prepare, then prepared(). The tests also check formatValue, the
 * error text for each kind of bad template, the prompts and log lines from prepareTemplate, and
 * the page counts of PDF and printer output. Local helpers build templates around band XML, make
 * numbered sample rows, and count the pages in a written PDF.
 */
#include "PromptRecorder.h"
#include "reports/PrintTemplate.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRenderer.h"
#include "reports/ui/ReportPrinting.h"
#include "services/AppPaths.h"

#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Texts of the memos of one page, in order.
QStringList pageTexts(const PreparedReport& r, int page) {
    // Only Memo items are collected, so the lines and frames a band draws never show up in the
    // lists the tests compare.
    QStringList texts;
    for (const PreparedItem& it : r.pages.at(page).items) {
        if (it.kind == ReportObject::Memo)
            texts << it.text;
    }
    return texts;
}

QStringList allTexts(const PreparedReport& r) {
    QStringList texts;
    for (int p = 0; p < r.pageCount(); ++p)
        texts << pageTexts(r, p);
    return texts;
}

QByteArray wrap(const QByteArray& bands, const QByteArray& page = "<page size=\"A4\"/>") {
    return "<?xml version=\"1.0\"?>\n<report version=\"1\" title=\"t\">\n" + page + "\n" + bands +
           "\n</report>\n";
}

// QVERIFY inside this void helper only returns from the helper on failure, so the calling test
// goes on and fails later, when it reads the file.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Returns -1 when the file cannot be opened, which never equals a real page count.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Matches each page object's "/Type /Page" but not the page tree's "/Type /Pages": the
    // lookahead rejects a following 's' or any other word character.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    // Latin-1 maps each byte to one character, so binary streams in the PDF cannot break the
    // decoding before the match.
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// A 100 x 100 mm page with 80 mm of body: 10 mm header, 10 mm footer, 10 mm rows.
const QByteArray kListing = wrap(
    R"(
  <band type="title" height="10"><memo x="0" y="0" w="80" h="10">首行 [name]</memo></band>
  <band type="pageheader" height="10"><memo x="0" y="0" w="80" h="10">表头 [name]</memo></band>
  <band type="master" height="10">
    <memo x="0" y="0" w="40" h="10">[@row] [name]</memo>
    <memo x="40" y="0" w="40" h="10">累计 [@sum(amount)|0.00]</memo>
  </band>
  <band type="summary" height="10">
    <memo x="0" y="0" w="80" h="10">总计 [@sum(amount)|0.00] 共 [@count] 行</memo>
  </band>
  <band type="pagefooter" height="10">
    <memo x="0" y="0" w="80" h="10">本页 [@sum(amount)|0.00] 共 [@count] 行 第 [@page] 页/共 [@pages] 页</memo>
  </band>)",
    R"(<page size="custom" width="100" height="100" left="10" top="10" right="10" bottom="10"/>)");

// Row i is named 房(i+1) with amount 1.5*(i+1), so three rows give 1.5, 3.0 and 4.5. The totals
// test recomputes the same values.
ReportTable amounts(int rows) {
    ReportTable t({"name", "amount"});
    for (int i = 0; i < rows; ++i)
        t.appendRow({QStringLiteral("房%1").arg(i + 1), 1.5 * (i + 1)});
    return t;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void formatValue_data();
    void formatValue();
    void malformedTemplate_data();
    void malformedTemplate();
    void pagesWithPageTotals_data();
    void pagesWithPageTotals();
    void emptyDataset();
    void newPagePerRow();
    void stretchingMemoGrowsItsBand();
    void columnsMatchInAnyCase();
    void namedTextIsPrintedAsGiven();
    void missingOrBrokenFileIsToldAndNothingIsPrepared();
    void missingNamedObjectGoesToTheLog();
    void printsTheChosenPageRange();
};

// A format may have up to three sections split by ';': positive, negative, zero. An empty section
// prints nothing. Text that parses as a number or date is formatted like one, any other text
// passes through unchanged, and a null value gives an empty string even with a format.
void TestReportEngine::formatValue_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "0.00"
                          << "";
    QTest::newRow("double plain") << QVariant(1234.5) << ""
                                  << "1234.5";
    QTest::newRow("whole double") << QVariant(1200.0) << ""
                                  << "1200";
    QTest::newRow("integer") << QVariant(qlonglong(201408)) << ""
                             << "201408";
    QTest::newRow("boolean") << QVariant(true) << ""
                             << "是";
    QTest::newRow("date plain") << QVariant(QDate(2014, 8, 1)) << ""
                                << "2014-08-01";
    QTest::newRow("two decimals") << QVariant(1234.5) << "0.00"
                                  << "1234.50";
    QTest::newRow("grouping") << QVariant(1234567.891) << "#,##0.00"
                              << "1,234,567.89";
    // The expected text rounds the half up to 2.68.
    QTest::newRow("half up") << QVariant(2.675) << "0.00"
                             << "2.68";
    QTest::newRow("negative") << QVariant(-20.0) << "0.00"
                              << "-20.00";
    QTest::newRow("negative blank") << QVariant(-1.0) << "0.00;;"
                                    << "";
    QTest::newRow("zero blank") << QVariant(0.0) << "0.00;-0.00;"
                                << "";
    QTest::newRow("zero text") << QVariant(qlonglong(0)) << "0日;;月末"
                               << "月末";
    QTest::newRow("text around") << QVariant(qlonglong(5)) << "0日;;月末"
                                 << "5日";
    QTest::newRow("number in text") << QVariant(QStringLiteral("4500")) << "#,##0.00"
                                    << "4,500.00";
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << "0.00"
                                  << "abc";
    QTest::newRow("date text") << QVariant(QStringLiteral("2014-08-01")) << "yyyy年M月d日"
                               << "2014年8月1日";
    QTest::newRow("date time text")
        << QVariant(QStringLiteral("2014-08-28 10:15:00")) << "yyyy-MM-dd"
        << "2014-08-28";
    QTest::newRow("not a date") << QVariant(QStringLiteral("下月")) << "yyyy-MM-dd"
                                << "下月";
}

void TestReportEngine::formatValue() {
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(ReportEngine::formatValue(value, format), expected);
}

// Each row pairs broken input with a fragment that errorString() must contain, not the whole
// message.
void TestReportEngine::malformedTemplate_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    const QByteArray band = "<band type=\"master\" height=\"10\"/>";
    QTest::newRow("not xml") << QByteArray("<report version=\"1\"><band") << "第 1 行";
    QTest::newRow("empty") << QByteArray() << "文件是空的";
    QTest::newRow("root") << QByteArray("<doc version=\"1\"/>") << "根元素应为 <report>";
    QTest::newRow("no version") << QByteArray("<report>" + band + "</report>")
                                << "<report> 缺少属性 version";
    QTest::newRow("new version") << QByteArray("<report version=\"2\">" + band + "</report>")
                                 << "模板版本 \"2\" 不受支持";
    QTest::newRow("no bands") << wrap("") << "模板没有任何区域";
    QTest::newRow("band type") << wrap("<band type=\"detail\" height=\"5\"/>")
                               << "第 4 行：未知的区域类型 \"detail\"";
    QTest::newRow("two masters") << wrap(band + band) << "区域 \"master\" 出现了两次";
    // 300 mm is more than the usable height of an A4 sheet, so the band can never fit on a page.
    QTest::newRow("band too high")
        << wrap("<band type=\"master\" height=\"300\"/>") << "超过了纸张可用高度";
    QTest::newRow("paper") << wrap(band, "<page size=\"B9\"/>") << "未知的纸张 \"B9\"";
    QTest::newRow("no width")
        << wrap("<band type=\"master\" height=\"10\"><memo x=\"0\" y=\"0\" h=\"5\">a</memo></band>")
        << "<memo> 缺少属性 w";
    QTest::newRow("bad number") << wrap("<band type=\"master\" height=\"10\"><line x1=\"abc\" "
                                        "y1=\"0\" x2=\"1\" y2=\"1\"/></band>")
                                << "属性 x1 应为不小于 0 的数值，而不是 \"abc\"";
    QTest::newRow("misspelt attribute")
        << wrap("<band type=\"master\" height=\"10\"><frame x=\"0\" y=\"0\" w=\"5\" h=\"5\" "
                "colour=\"red\"/></band>")
        << "<frame> 不认识属性 colour";
    QTest::newRow("unknown object") << wrap("<band type=\"master\" height=\"10\"><picture/></band>")
                                    << "不认识的对象 <picture>";
    QTest::newRow("open field") << wrap("<band type=\"master\" height=\"10\"><memo x=\"0\" y=\"0\" "
                                        "w=\"5\" h=\"5\">[name</memo></band>")
                                << "缺少右方括号";
    QTest::newRow("unknown variable") << wrap("<band type=\"master\" height=\"10\"><memo x=\"0\" "
                                              "y=\"0\" w=\"5\" h=\"5\">[@total]</memo></band>")
                                      << "不认识的变量 \"[@total]\"";
    QTest::newRow("unknown format") << wrap("<band type=\"master\" height=\"10\"><memo x=\"0\" "
                                            "y=\"0\" w=\"5\" h=\"5\">[ysje|金额]</memo></band>")
                                    << "的格式不是数字格式";
    // The two names differ only in case and are still rejected, so object names are compared
    // without regard to case.
    QTest::newRow("duplicate name")
        << wrap("<band type=\"master\" height=\"10\">"
                "<memo name=\"Memo_tz\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>"
                "<memo name=\"memo_TZ\" x=\"0\" y=\"5\" w=\"5\" h=\"5\"/></band>")
        << "对象名 \"memo_TZ\" 重复";
}

// A failed load must leave nothing to prepare: prepare() fails too and no pages are left over.
void TestReportEngine::malformedTemplate() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    ReportEngine engine;
    QVERIFY(!engine.loadFromData(xml, QStringLiteral("x.frf")));
    QVERIFY2(engine.errorString().contains(message), qPrintable(engine.errorString()));
    QVERIFY(!engine.prepare());
    QCOMPARE(engine.prepared().pageCount(), 0);
}

// With 6 rows a page after the first, 50 rows fill pages of 5, 6×7 and 3, so the summary fits
// beside the last 3 rows on page 9. With 11 rows, pages of 5 and 6 are full, so the summary goes
// to a third page with no rows.
void TestReportEngine::pagesWithPageTotals_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("summary fits on the last page") << 50;
    QTest::newRow("summary needs a page of its own") << 11;
}

void TestReportEngine::pagesWithPageTotals() {
    QFETCH(int, rows);
    const ReportTable data = amounts(rows);
    ReportEngine engine;
    QVERIFY2(engine.loadFromData(kListing, "list.frf"), qPrintable(engine.errorString()));
    engine.setData(&data);
    QVERIFY(engine.prepare());
    const PreparedReport& r = engine.prepared();

    // Body 80 mm less header and footer: 6 rows a page, the title taking one on page 1.
    QList<QList<int>> expectedRows;
    int row = 0;
    // Page 1 holds 5 rows because the title takes one 10 mm slot; every later page holds 6.
    for (int capacity = 5; row < rows; capacity = 6) {
        QList<int> page;
        for (int i = 0; i < capacity && row < rows; ++i)
            page << row++;
        expectedRows << page;
    }
    // The summary needs one free row slot: fewer than 5 rows on a single page, or fewer than 6 on
    // a later last page.
    const bool summaryFits =
        expectedRows.size() == 1 ? expectedRows.last().size() < 5 : expectedRows.last().size() < 6;
    const int pages = int(expectedRows.size()) + (summaryFits ? 0 : 1);
    QCOMPARE(r.pageCount(), pages);

    // The master band's @sum runs across all pages and the summary shows the same grand total. The
    // footer's @sum and @count restart on each page, so pageSum and onPage.size() model them.
    double running = 0;
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = pageTexts(r, p);
        const QList<int> onPage = p < expectedRows.size() ? expectedRows.at(p) : QList<int>();
        double pageSum = 0;
        QStringList expected;
        if (p == 0)
            expected << QStringLiteral("首行 房1");
        // On a page with only the summary, the header field still shows the last data row printed.
        // For 11 rows, page 3's header reads 表头 房11.
        const int shown = onPage.isEmpty() ? expectedRows.last().last() : onPage.first();
        expected << QStringLiteral("表头 房%1").arg(shown + 1);
        for (int i : onPage) {
            running += 1.5 * (i + 1);
            pageSum += 1.5 * (i + 1);
            expected << QStringLiteral("%1 房%1").arg(i + 1)
                     << QStringLiteral("累计 %1").arg(running, 0, 'f', 2);
        }
        if (p == pages - 1)
            expected << QStringLiteral("总计 %1 共 %2 行").arg(running, 0, 'f', 2).arg(rows);
        expected << QStringLiteral("本页 %1 共 %2 行 第 %3 页/共 %4 页")
                        .arg(pageSum, 0, 'f', 2)
                        .arg(onPage.size())
                        .arg(p + 1)
                        .arg(pages);
        // The lists are compared in order: title, header, each row's two memos, summary, footer.
        QCOMPARE(texts, expected);
    }
    // The footer sits at the bottom of every page, whatever the rows above it.
    for (const PreparedPage& page : r.pages)
        QCOMPARE(page.items.last().rect.top(), 80.0);
}

// An empty table still gives one page. Fields print as empty text, which leaves the trailing space
// after 首行 and 表头, and the totals print as 0.00 and 0.
void TestReportEngine::emptyDataset() {
    const ReportTable empty({"name", "amount"});
    ReportEngine engine;
    QVERIFY(engine.loadFromData(kListing, "list.frf"));
    engine.setData(&empty);
    QVERIFY(engine.prepare());
    const PreparedReport& r = engine.prepared();
    QCOMPARE(r.pageCount(), 1);
    QCOMPARE(pageTexts(r, 0), (QStringList{"首行 ", "表头 ", "总计 0.00 共 0 行",
                                           "本页 0.00 共 0 行 第 1 页/共 1 页"}));
}

// newpage="true" starts a page before each row after the first, so three rows give three pages.
// Each page already shows the final @pages of 3.
void TestReportEngine::newPagePerRow() {
    ReportTable data({"fw_code"});
    for (const char* code : {"A1#101", "A1#102", "A1#103"})
        data.appendRow({QString::fromUtf8(code)});
    ReportEngine engine;
    QVERIFY(engine.loadFromData(
        wrap("<band type=\"master\" height=\"20\" newpage=\"true\">"
             "<memo x=\"0\" y=\"0\" w=\"50\" h=\"10\">[fw_code] [@page]/[@pages]</memo></band>")));
    engine.setData(&data);
    QVERIFY(engine.prepare());
    QCOMPARE(engine.prepared().pageCount(), 3);
    QCOMPARE(allTexts(engine.prepared()), (QStringList{"A1#101 1/3", "A1#102 2/3", "A1#103 3/3"}));
}

void TestReportEngine::stretchingMemoGrowsItsBand() {
    ReportTable data({"memo"});
    data.appendRow({QStringLiteral("短")});
    data.appendRow({QStringLiteral("第一行\n第二行\n第三行\n第四行\n第五行")});
    ReportEngine engine;
    QVERIFY(engine.loadFromData(
        wrap("<band type=\"master\" height=\"8\">"
             "<memo x=\"0\" y=\"0\" w=\"50\" h=\"6\" stretch=\"true\" valign=\"top\">[memo]</memo>"
             "<line x1=\"0\" y1=\"0\" x2=\"50\" y2=\"0\"/></band>")));
    engine.setData(&data);
    QVERIFY(engine.prepare());
    // Items come in band order, a memo then its line for each row: indexes 0 and 1 are the short
    // row, 2 and 3 are the five-line row.
    const QList<PreparedItem>& items = engine.prepared().pages.at(0).items;
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0).rect.height(), 6.0); // one line fits the memo as drawn
    const qreal grown = items.at(2).rect.height();
    QVERIFY2(grown > 15, qPrintable(QString::number(grown))); // five lines of 10 pt
    // The next band starts below the grown memo, not 8 mm down.
    QCOMPARE(items.at(3).line.y1(), items.at(1).line.y1() + 8);
    QCOMPARE(engine.prepared().pages.at(0).items.size(), 4);
}

// fw_code and YSJE match the columns FW_CODE and Ysje regardless of case. lxr has no column:
// setData reports it through missingColumns(), and it prints as empty, which leaves the trailing
// space in the expected text.
void TestReportEngine::columnsMatchInAnyCase() {
    ReportTable data({"FW_CODE", "Ysje"});
    data.appendRow({QStringLiteral("B2#301"), 1598.9});
    ReportEngine engine;
    QVERIFY(engine.loadFromData(
        wrap("<band type=\"master\" height=\"10\"><memo x=\"0\" y=\"0\" "
             "w=\"80\" h=\"10\">[fw_code]：[YSJE|#,##0.00] [lxr]</memo></band>")));
    engine.setData(&data);
    QCOMPARE(engine.missingColumns(), QStringList{"lxr"});
    QVERIFY(engine.prepare());
    QCOMPARE(allTexts(engine.prepared()), QStringList{"B2#301：1,598.90 "});
}

// setText finds memo_TZ although the memo is named Memo_tz. Its text replaces the [lxr] field and
// is not parsed, so the brackets in [停水] print as they are. An unknown name returns false.
void TestReportEngine::namedTextIsPrintedAsGiven() {
    ReportTable data({"lxr"});
    data.appendRow({QStringLiteral("张伟")});
    ReportEngine engine;
    QVERIFY(engine.loadFromData(
        wrap("<band type=\"master\" height=\"10\">"
             "<memo name=\"Memo_tz\" x=\"0\" y=\"0\" w=\"80\" h=\"5\">[lxr]</memo>"
             "<memo name=\"Memo_f1\" x=\"0\" y=\"5\" w=\"80\" h=\"5\">费用一：</memo></band>")));
    engine.setData(&data);
    QVERIFY(engine.setText(QStringLiteral("memo_TZ"), QStringLiteral("公告：[停水] 通知")));
    QVERIFY(!engine.setText(QStringLiteral("Memo_f9"), QStringLiteral("x")));
    QVERIFY(engine.prepare());
    QCOMPARE(allTexts(engine.prepared()), (QStringList{"公告：[停水] 通知", "费用一："}));
}

void TestReportEngine::missingOrBrokenFileIsToldAndNothingIsPrepared() {
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    QVERIFY(QDir(home.path()).mkpath("report"));
    writeFile(home.filePath("report/broken.frf"),
              "<report version=\"1\">\n<page size=\"A4\"/>\n<band type=\"body\" "
              "height=\"5\"/>\n</report>");
    const ReportTable data({"a"});
    PromptRecorder prompt;

    QVERIFY(!prepareTemplate(QStringLiteral("report\\bill.frf"), data).has_value());
    QVERIFY(!prepareTemplate(QStringLiteral("broken.frf"), data).has_value());
    QCOMPARE(
        prompt.texts,
        (QStringList{
            "报表模板文件不存在：" + QDir::toNativeSeparators(home.filePath("report/bill.frf")),
            "报表模板文件格式错误：" +
                QDir::toNativeSeparators(home.filePath("report/broken.frf")) +
                "\n第 3 行：未知的区域类型 \"body\"（可用 title、pageheader、master、summary、"
                "pagefooter）"}));
}

// Names given to prepareTemplate that the template lacks are not prompted. Each one adds a
// CRLF-terminated line to that day's log, in the order the names were given, while Memo_tz, which
// exists, gets its text.
void TestReportEngine::missingNamedObjectGoesToTheLog() {
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    QVERIFY(QDir(home.path()).mkpath("report"));
    writeFile(home.filePath("report/bill1.frf"),
              wrap("<band type=\"master\" height=\"10\">"
                   "<memo name=\"Memo_tz\" x=\"0\" y=\"0\" w=\"80\" h=\"5\"/>"
                   "<memo x=\"0\" y=\"5\" w=\"80\" h=\"5\">[fw_code]</memo></band>"));
    ReportTable data({"fw_code"});
    data.appendRow({QStringLiteral("A1#101")});
    PromptRecorder prompt;

    const auto prepared = prepareTemplate(
        QStringLiteral("bill1.frf"), data,
        {{"Memo_tz", "公告：明日停电"}, {"Memo_f1", "管理费："}, {"Memo_db", "电表："}});
    QVERIFY(prepared.has_value());
    QCOMPARE(allTexts(*prepared), (QStringList{"公告：明日停电", "A1#101"}));
    QCOMPARE(prompt.texts, QStringList()); // not a reason to bother the operator

    QFile log(
        AppPaths::path(AppFile::LogDir, QDate::currentDate().toString("yyyy-MM-dd") + "Log.Txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()),
             QStringLiteral(
                 "报表模板 bill1.frf 中没有名为 Memo_f1 的文本对象，文字\"管理费：\"未能打印\r\n"
                 "报表模板 bill1.frf 中没有名为 Memo_db 的文本对象，文字\"电表：\"未能打印\r\n"));
}

// 50 rows of the listing make 9 pages, as traced for pagesWithPageTotals. A printer range of 2 to
// 4 writes only 3 of them, while writePdf always writes all 9.
void TestReportEngine::printsTheChosenPageRange() {
    const ReportTable data = amounts(50);
    ReportEngine engine;
    QVERIFY(engine.loadFromData(kListing, "list.frf"));
    engine.setData(&data);
    QVERIFY(engine.prepare());
    QCOMPARE(engine.prepared().pageCount(), 9);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("range.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 4);
    QVERIFY(ReportPrinting::print(engine.prepared(), &printer));
    QCOMPARE(pdfPages(dir.filePath("range.pdf")), 3);

    QString error;
    QVERIFY(ReportRenderer::writePdf(engine.prepared(), dir.filePath("all.pdf"), &error));
    QCOMPARE(pdfPages(dir.filePath("all.pdf")), 9);
    // The warning is declared as expected so it does not show in the test output; the test fails
    // if it never comes.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(
        !ReportRenderer::writePdf(engine.prepared(), dir.filePath("no/such/dir/x.pdf"), &error));
    // Unlike the prompt texts, this error keeps the path exactly as passed in.
    QCOMPARE(error, "无法写入文件：" + dir.filePath("no/such/dir/x.pdf"));
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
