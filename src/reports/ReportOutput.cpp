/*
 * Reads query rows into a Table and writes them as tab-separated text or as an .xlsx workbook.
 * read() runs the SQL through AccessSql and keeps only the requested fields in the requested
 * order; text() and write() serialise that Table, write() choosing the format by file extension.
 */
#include "reports/ReportOutput.h"

#include "data/AccessSql.h"
#include "data/Connection.h"
#include "data/JetFunctions.h"
#include "reports/ReportSql.h"
#include "services/ExcelExport.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

namespace ReportOutput {

Table read(Connection& connection, const QString& sql, const QStringList& fields,
           const QStringList& captions) {
    Table t{fields, captions, {}};
    QSqlQuery q(connection.database());
    // Rows are read once in order, so a forward-only query is enough.
    q.setForwardOnly(true);
    QString error;
    // A failed exec is handed to ReportSql::fail with the SQL, the query and the message.
    if (!AccessSql::exec(q, sql, &error))
        ReportSql::fail(sql, q, error);
    QList<int> at;
    // Positions are resolved once from the record; a field the query lacks gets -1 and is null in
    // every row.
    for (const QString& f : fields)
        at << q.record().indexOf(f);
    while (q.next()) {
        QVariantList row;
        for (int i : at)
            row << (i >= 0 ? q.value(i) : QVariant());
        t.rows << row;
    }
    return t;
}

namespace {
// Doubles go through Jet::numberText; in other values tab, newline and carriage return become
// escapes so each row stays one line with the right number of columns.
QString cell(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Jet::numberText(v.toDouble());
    QString s = v.toString();
    s.replace(u'\t', QLatin1String("\\t"));
    s.replace(u'\n', QLatin1String("\\n"));
    s.replace(u'\r', QLatin1String("\\r"));
    return s;
}
} // namespace

QString text(const Table& table) {
    // The text header uses field names, while the workbook header uses captions.
    QString out = table.fields.join(u'\t') + u'\n';
    for (const QVariantList& row : table.rows) {
        QStringList line;
        for (const QVariant& v : row)
            line << cell(v);
        out += line.join(u'\t') + u'\n';
    }
    return out;
}

bool write(const Table& table, const QString& path, QString* error) {
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        QStandardItemModel model(int(table.rows.size()), int(table.fields.size()));
        model.setHorizontalHeaderLabels(table.captions);
        for (int r = 0; r < table.rows.size(); ++r)
            for (int c = 0; c < table.fields.size(); ++c) {
                // QList::value gives an invalid QVariant past the end of a short row, leaving that
                // cell empty.
                QVariant v = table.rows[r].value(c);
                // Integers the database hands back as 64-bit numbers are numbers in the workbook.
                if (v.typeId() == QMetaType::LongLong)
                    v = double(v.toLongLong());
                model.setData(model.index(r, c), v, Qt::EditRole);
            }
        return ExcelExport::writeWorkbook(model, path, error);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    // Written as UTF-8 without a byte-order mark.
    f.write(text(table).toUtf8());
    return true;
}

} // namespace ReportOutput
