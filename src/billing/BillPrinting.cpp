/*
 * Builds the SQL, memo texts and selection updates that the bill, receipt and notice prints use,
 * and writes a prepared report to a PDF file. The notice is kept in one function-local static
 * string, so SetNotice changes what notice(), NoticeTexts() and BillTexts() return for the rest of
 * the run. The select list for the selected and paid bill queries is cut from the catalogue's
 * open-bills statement, so those queries return the same columns with their own where clause.
 * Batch selection is the isqdtf flag on the bill table: SelectAll and ClearSelection write it, and
 * SelectedBillsSql reads it.
 */
#include "billing/BillPrinting.h"

#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"
#include "reports/ReportRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

// The static is built on first use, so the notice starts empty and needs no setup before SetNotice
// is called.
QString& noticeText() {
    static QString text;
    return text;
}

// The select list of the bill prints, kept in the catalogue with its statements.
QString billSelectList() {
    const QString all = CatalogSql(22);
    // Keeps everything before the first " from cb a,"; if that text is missing, indexOf gives -1
    // and left(-1) returns the whole statement.
    return all.left(all.indexOf(QStringLiteral(" from cb a,")));
}

QString openBillsFilter(const QString& office, const QString& roomCode) {
    // Nulls become empty strings, so an empty office or room code gives like '%%' and still
    // matches rows where that column is null; both texts are escaped before they go between the
    // wildcards.
    return QStringLiteral(" where isover=false and istrue=true and iif(isnull(glc),'',glc) like "
                          "'%") +
           SqlText::escaped(office) +
           QStringLiteral("%' and iif(isnull(fw_code),'',fw_code) like '%") +
           SqlText::escaped(roomCode) + QStringLiteral("%'");
}

bool exec(Connection& connection, const QString& sql) {
    Dataset ds(&connection);
    // The dataset only carries the connection into ExecSql, and the result is whatever ExecSql
    // reports.
    return AllClasses().dataType.ExecSql(sql, ds);
}

} // namespace

namespace BillPrinting {

QString notice() {
    return noticeText();
}

void SetNotice(const QString& memo) {
    // A memo of only spaces empties the notice; any other memo is kept untrimmed after the prefix.
    noticeText() = memo.trimmed().isEmpty() ? QString() : QStringLiteral("公告：") + memo;
}

ReportTexts NoticeTexts() {
    return {{QStringLiteral("Memo_tz"), notice()}};
}

ReportTexts BillTexts() {
    const RuntimeSettings& s = RuntimeSettings::instance();
    const QString colon = QStringLiteral("：");
    // Falls back to the built-in label when the configured name is blank after trimming, so a
    // field0 of " " prints the default label rather than a blank.
    auto or_ = [](const QString& name, const char16_t* fallback) {
        return name.trimmed().isEmpty() ? QString::fromUtf16(fallback) : name;
    };
    // Memo_f3 and Memo_f4 have no fallback, so an empty setting prints only the colon.
    return {{QStringLiteral("Memo_tz"), notice()},
            {QStringLiteral("Memo_f1"), or_(s.field0, u"电视费") + colon},
            {QStringLiteral("Memo_f2"), or_(s.field01, u"其它费") + colon},
            {QStringLiteral("Memo_f3"), s.field1 + colon},
            {QStringLiteral("Memo_f4"), s.field2 + colon},
            {QStringLiteral("Memo_ls"), or_(s.ls, u"冷水") + colon},
            {QStringLiteral("Memo_db"), or_(s.db, u"电表") + colon}};
}

QString OneBillSql(qint64 billId) {
    return CatalogSql(24, QString::number(billId));
}

QString AllOpenBillsSql() {
    return CatalogSql(22) + QStringLiteral(" order by a.bm_id");
}

QString SelectedBillsSql() {
    return billSelectList() +
           QStringLiteral(" from cb a,client_into b,baseinfo c where a.isqdtf=true and "
                          "b.istrue=true and a.isover=false and a.iscb=true and "
                          "a.fw_id=b.fw_id and c.flag=4 and a.fw_id=c.id order by a.bm_id");
}

QString PaidBillSql(qint64 billId) {
    return billSelectList() +
           QStringLiteral(" from cb a,client_into b,baseinfo c where b.istrue=true and "
                          "a.fw_id=b.fw_id and c.flag=4 and a.fw_id=c.id and a.id = ") +
           QString::number(billId);
}

QString ReprintSql(qint64 billId) {
    return CatalogSql(20, QString::number(billId));
}

QString SelectionListSql(const QString& office, const QString& roomCode) {
    // With no filter the plain statement is used; with one text given, the other text is empty and
    // its like '%%' still matches every row.
    if (office.isEmpty() && roomCode.isEmpty())
        return QStringLiteral("select * from cb where isover=false and istrue=true order by bm_id");
    return QStringLiteral("select * from cb") + openBillsFilter(office, roomCode) +
           QStringLiteral(" order by bm_id");
}

bool ClearSelection(Connection& connection) {
    return exec(connection, QStringLiteral("update cb set isqdtf=false"));
}

bool SelectAll(Connection& connection, bool selected, const QString& office,
               const QString& roomCode) {
    // Only open, valid bills that match the filter are changed; the ticks on every other bill stay
    // as they were.
    return exec(connection, QStringLiteral("update cb set isqdtf=") +
                                (selected ? QStringLiteral("true") : QStringLiteral("false")) +
                                openBillsFilter(office, roomCode));
}

bool WritePdf(const PreparedReport& report, const QString& path,
              const std::function<bool(int, int)>& progress, QString* error) {
    bool stopped = false;
    {
        // The writer and painter live in this inner scope, so the PDF is finished and closed
        // before the file is removed or checked below.
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Quillory"));
        writer.setTitle(report.title.isEmpty() ? report.name : report.title);
        writer.setPageLayout(
            QPageLayout(report.page.pageSize(),
                        report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("无法写入文件：%1").arg(path);
            return false;
        }
        // Dots per millimetre at the writer's resolution, for example 600 / 25.4 ≈ 23.62, passed
        // to paintPage as its scale.
        const qreal k = writer.resolution() / 25.4;
        const int pages = report.pageCount();
        for (int i = 0; i < pages; ++i) {
            // A new page is started only between pages, so N pages give exactly N pages and no
            // blank one at the end.
            if (i > 0)
                writer.newPage();
            ReportRenderer::paintPage(&painter, report, i, k);
            // Progress is reported after each page as (done, total), for example (3, 10); a false
            // return stops the loop and marks the run as cancelled.
            if (progress && !progress(i + 1, pages)) {
                stopped = true;
                break;
            }
        }
        painter.end();
    }
    if (stopped) {
        QFile::remove(path);
        if (error)
            *error = QStringLiteral("已取消");
        return false;
    }
    // A file that exists but is empty also counts as a failed write.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    return true;
}

} // namespace BillPrinting
