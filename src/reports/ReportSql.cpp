/*
 * Builds SQL text fragments for the report queries: month and day keys cut from 'yyyy-mm-dd' text
 * columns, quoted literals, LIKE patterns, and a failure helper that logs the statement and then
 * throws.
 */
#include "reports/ReportSql.h"

#include "data/SqlError.h"
#include "services/TclassFileBase.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace ReportSql {

namespace {
// substr is applied over nullif, so an empty date becomes null and every key built from it is null
// too.
QString part(const QString& column, int from, int length) {
    return QStringLiteral("substr(nullif(%1,''),%2,%3)")
        .arg(column, QString::number(from), QString::number(length));
}
} // namespace

// For '2024-03-15', '2024'||'03' is cast to 202403.
QString monthKey(const QString& column) {
    return QStringLiteral("CAST(%1||%2 AS INTEGER)").arg(part(column, 1, 4), part(column, 6, 2));
}

QString dayKey(const QString& column) {
    return QStringLiteral("(%1||%2||%3)")
        .arg(part(column, 1, 4), part(column, 6, 2), part(column, 9, 2));
}

// For '2024-03-15' this gives 2024*12+3 = 24291, so subtracting two indexes gives the number of
// months between them.
QString monthIndex(const QString& column) {
    return QStringLiteral("(CAST(%1 AS INTEGER)*12+CAST(%2 AS INTEGER))")
        .arg(part(column, 1, 4), part(column, 6, 2));
}

QString quoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The range is half-open and compared as text: '202412' gives >= '2024-12-01' and < '2025-01-01',
// so a date with a time after it still falls inside.
QString inMonth(const QString& column, const QString& yyyymm) {
    const QDate first(yyyymm.left(4).toInt(), yyyymm.mid(4, 2).toInt(), 1);
    return QStringLiteral("(%1>=%2 AND %1<%3)")
        .arg(column, quoted(first.toString(QStringLiteral("yyyy-MM-dd"))),
             quoted(first.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"))));
}

QString containsPattern(const QString& text) {
    QString t = text;
    // The backslash is doubled first so that the escapes added for % and _ are not doubled again;
    // '5%' becomes '%5\%%'.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('%'), QLatin1String("\\%"));
    t.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return quoted(QLatin1Char('%') + t + QLatin1Char('%'));
}

void fail(const QString& sql, const QSqlQuery& query, const QString& reason) {
    TclassFileBase().WriteErrorLog(sql);
    throw SqlError(sql, reason.isEmpty() ? query.lastError().text() : reason);
}

} // namespace ReportSql
