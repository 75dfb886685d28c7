/*
 * Checks that exporting a grid twice writes book1.xlsx and then book2.xlsx to the export folder.
 * The first file must still exist afterwards, each file must be handed to the desktop in turn, and
 * no prompt text may be recorded. FileCatcher replaces the desktop's handler for file URLs, so
 * opening an exported file only records its URL and launches nothing.
 */
#include "PromptRecorder.h"
#include "TestHome.h"

#include "services/AppPaths.h"
#include "services/ExcelExport.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <QTest>
#include <QUrl>

// Receives the files handed to the desktop.
class FileCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Called by QDesktopServices through the slot name "open" given at registration; URLs are
    // appended in call order, which the final comparison relies on.
    void open(const QUrl& url) { urls << url; }
};

class TestExcelExport : public QObject {
    Q_OBJECT

private slots:
    void exportKeepsEarlierFiles();
};

void TestExcelExport::exportKeepsEarlierFiles() {
    TestHome home;
    PromptRecorder prompt;
    FileCatcher desktop;
    // Registered before any export so that every file URL the export opens lands in desktop.urls.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("金额")});
    model.setData(model.index(0, 0), 12.5);

    const QString first = AppPaths::path(AppFile::ExportDir, QStringLiteral("book1.xlsx"));
    const QString second = AppPaths::path(AppFile::ExportDir, QStringLiteral("book2.xlsx"));
    QString written;
    // The second export is expected to pick the next free name rather than reuse book1.xlsx.
    QVERIFY(ExcelExport::ExportGridToExcel(model, &written));
    QCOMPARE(written, first);
    QVERIFY(ExcelExport::ExportGridToExcel(model, &written));
    QCOMPARE(written, second);
    QCOMPARE(desktop.urls, (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    QVERIFY(QFile::exists(first));
    QVERIFY(prompt.texts.isEmpty());
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
