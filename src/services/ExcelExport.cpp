/*
 * Turns a Qt item model into an .xlsx file with libxlsxwriter and opens it on the desktop.
 * writeWorkbook puts the horizontal header captions in bold in row 0, then writes one sheet row
 * per model row. Each cell's kind comes from its edit-role value: integer and double types become
 * numbers, dates, date-times and date-shaped strings become formatted dates, and everything else
 * becomes the display text. ExportGridToExcel finds the first free bookN.xlsx in the export
 * folder, writes the workbook there and hands the file to the desktop.
 */
#include "services/ExcelExport.h"

#include "services/AppPaths.h"
#include "services/Prompt.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <xlsxwriter.h>

namespace {

// Accepts QDate, QDateTime and strings shaped yyyy-MM-dd with an optional H:mm:ss time. Any other
// type, or a string that names no real day, is not a date.
bool asDate(const QVariant& v, QDateTime* out) {
    if (v.typeId() == QMetaType::QDate) {
        *out = v.toDate().startOfDay();
        return out->isValid();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        *out = v.toDateTime();
        return out->isValid();
    }
    if (v.typeId() != QMetaType::QString)
        return false;
    static const QRegularExpression re(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{1,2}:\\d{2}:\\d{2})?$"));
    const QString s = v.toString();
    if (!re.match(s).hasMatch())
        return false;
    *out = s.size() > 10 ? QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd H:mm:ss"))
                         : QDate::fromString(s, QStringLiteral("yyyy-MM-dd")).startOfDay();
    return out->isValid();
}

} // namespace

namespace ExcelExport {

bool writeWorkbook(const QAbstractItemModel& model, const QString& path, QString* error) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法创建文件 %1").arg(path);
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd h:mm:ss");

    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c) {
        const QByteArray caption =
            model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toUtf8();
        worksheet_write_string(ws, 0, lxw_col_t(c), caption.constData(), bold);
        // Width comes from the caption's UTF-8 byte count, with a minimum of 10: a caption of 12
        // bytes gives 14.4.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMax(10.0, caption.size() * 1.2),
                             nullptr);
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant value = model.data(index, Qt::EditRole);
            const QVariant shown = model.data(index, Qt::DisplayRole);
            const auto row = lxw_row_t(r + 1);
            const auto col = lxw_col_t(c);
            QDateTime dt;
            // Cells with neither a value nor shown text are left blank instead of being written as
            // empty strings.
            if (value.isNull() && shown.toString().isEmpty())
                continue;
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
                value.typeId() == QMetaType::Int) {
                worksheet_write_number(ws, row, col, value.toDouble(), nullptr);
            } else if (asDate(value, &dt)) {
                lxw_datetime x{dt.date().year(), dt.date().month(),  dt.date().day(),
                               dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                // A time of exactly midnight is shown as a plain date, so a date-time at 00:00:00
                // is displayed without its time.
                worksheet_write_datetime(ws, row, col, &x,
                                         dt.time() == QTime(0, 0) ? dateFormat : dateTimeFormat);
            } else {
                // Falls back to the edit value when the model gives no display value.
                const QByteArray text = (shown.isValid() ? shown : value).toString().toUtf8();
                worksheet_write_string(ws, row, col, text.constData(), nullptr);
            }
        }
    }
    // The file is only written here, so write errors show up at close and not cell by cell.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("写入文件 %1 失败：%2")
                         .arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

QString NextExportPath() {
    // book1.xlsx, then book2.xlsx, ...: an earlier export may still be open or wanted.
    const QDir dir(AppPaths::path(AppFile::ExportDir));
    // Counts up with no upper limit until it finds a free name.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("book%1.xlsx").arg(n);
        if (!dir.exists(name))
            return dir.filePath(name);
    }
}

bool ExportGridToExcel(const QAbstractItemModel& model, QString* writtenTo) {
    QDir().mkpath(AppPaths::path(AppFile::ExportDir));
    const QString path = NextExportPath();
    QString error;
    if (!writeWorkbook(model, path, &error)) {
        showInfo(error);
        return false;
    }
    if (writtenTo)
        *writtenTo = path;
    // A workbook that was written but cannot be opened still returns false, and the message gives
    // its path.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        showInfo(QStringLiteral("未发现安装了 Excel !\n文件已保存在：") +
                 QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace ExcelExport
