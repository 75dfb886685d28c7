/*
 * Runs a bill query into a dataset and hands it to the report templates. PrintQuery goes straight
 * to PrintTemplate. PrintMany first prepares the whole report behind a busy indicator, then lets
 * the operator send the prepared pages to the shared preview, a printer or a PDF file. Both return
 * false when the query is empty; PrintMany also returns false when preparation yields nothing or
 * the operator backs out of any dialog.
 */
#include "billing/ui/BillPrintUi.h"

#include "billing/BillPrinting.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "reports/DatasetReportData.h"
#include "reports/ReportRenderer.h"
#include "reports/ui/PrintTemplate.h"
#include "reports/ui/TFrmPreView.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>

namespace BillPrintUi {

bool PrintQuery(const QString& file, const QString& sql, const ReportTexts& texts,
                bool sayWhenEmpty) {
    Dataset ds(&DM->connection());
    AllClasses().dataType.OpenSql(sql, ds);
    // An empty result never reaches the template; the flag only decides whether the message
    // appears, and the result is false either way.
    if (ds.isEmpty()) {
        if (sayWhenEmpty)
            showInfo(QStringLiteral("没有数据打印"));
        return false;
    }
    DatasetReportData data(ds);
    return PrintTemplate(file, data, texts);
}

bool PrintMany(QWidget* parent, const QString& file, const QString& sql, const ReportTexts& texts) {
    Dataset ds(&DM->connection());
    AllClasses().dataType.OpenSql(sql, ds);
    if (ds.isEmpty()) {
        showInfo(QStringLiteral("没有数据打印"));
        return false;
    }
    // Declared outside the block so the prepared report survives after the busy dialog is
    // destroyed at the block's end.
    std::optional<PreparedReport> report;
    {
        // A range of 0 to 0 makes the dialog an indeterminate busy indicator, and the null cancel
        // text gives it no cancel button. processEvents lets it paint before preparation blocks
        // the event loop.
        QProgressDialog busy(QStringLiteral("正在准备%1张收费单……").arg(ds.recordCount()),
                             QString(), 0, 0, parent);
        busy.setWindowModality(Qt::WindowModal);
        busy.setMinimumDuration(0);
        busy.show();
        QApplication::processEvents();
        DatasetReportData data(ds);
        report = prepareTemplate(file, data, texts);
    }
    if (!report)
        return false;

    QMessageBox ask(parent);
    ask.setWindowTitle(Prompt::caption());
    ask.setText(QStringLiteral("共%1页收费单，请选择输出方式。").arg(report->pageCount()));
    QPushButton* preview = ask.addButton(QStringLiteral("预览"), QMessageBox::AcceptRole);
    QPushButton* printer = ask.addButton(QStringLiteral("打印"), QMessageBox::AcceptRole);
    QPushButton* pdf = ask.addButton(QStringLiteral("PDF文件"), QMessageBox::AcceptRole);
    ask.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Cancel, or closing the box, matches none of the three buttons below and ends in the final
    // false.
    ask.exec();

    if (ask.clickedButton() == preview) {
        TFrmPreView::shared()->showReport(*report);
        return true;
    }
    const int pages = report->pageCount();
    if (ask.clickedButton() == pdf) {
        const QString dir = AppPaths::home() + QStringLiteral("/export");
        QDir().mkpath(dir);
        // The suggested path is in the export folder under the application home, created first so
        // the dialog can open there; an empty path means the operator cancelled.
        const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存收费单"),
                                                          dir + QStringLiteral("/收费单.pdf"),
                                                          QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty())
            return false;
        QProgressDialog progress(QStringLiteral("正在写入收费单……"), QStringLiteral("取消"), 0,
                                 pages, parent);
        progress.setWindowModality(Qt::WindowModal);
        // Page progress appears only if writing takes longer than 300 milliseconds.
        progress.setMinimumDuration(300);
        QString error;
        const bool ok = BillPrinting::WritePdf(
            *report, path,
            [&](int done, int) {
                progress.setValue(done);
                return !progress.wasCanceled();
            },
            &error);
        progress.reset();
        if (!ok && !progress.wasCanceled())
            showInfo(error);
        else if (ok)
            showInfo(QStringLiteral("收费单已保存到：") + QDir::toNativeSeparators(path));
        return ok;
    }
    if (ask.clickedButton() == printer) {
        // Refusing the print dialog returns false before anything is sent to the device.
        QPrinter device(QPrinter::HighResolution);
        QPrintDialog dialog(&device, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QProgressDialog progress(QStringLiteral("正在打印%1页收费单……").arg(pages), QString(), 0, 0,
                                 parent);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.show();
        QApplication::processEvents();
        if (!ReportRenderer::print(*report, &device)) {
            showInfo(QStringLiteral("打印机不能开始打印。"));
            return false;
        }
        return true;
    }
    return false;
}

} // namespace BillPrintUi
