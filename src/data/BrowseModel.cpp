/*
 * Pages through a query's rows on demand for a grid. open translates the Access-dialect text to
 * SQLite, learns the column names from a LIMIT 0 run and the row count from count(*), then rebuild
 * maps the visible column specs onto those names. valueAt turns a row number into a page number
 * and an offset. page reads a missing page with LIMIT/OFFSET and keeps at most m_cachedPages of
 * them, dropping the least recently used as listed in m_recent. Totals come from wrapping the
 * statement in a SELECT of SQLite total() calls, and cell text and styles come from DatasetModel
 * helpers.
 */
#include "data/BrowseModel.h"

#include "data/AccessSql.h"
#include "data/Connection.h"
#include "data/TDM.h"

#include <QBrush>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

BrowseModel::BrowseModel(Connection* connection, QList<ColumnSpec> columns, QObject* parent)
    : QAbstractTableModel(parent), m_connection(connection), m_all(std::move(columns)) {}

void BrowseModel::setPageSize(int rows) {
    // A size below one would make row / m_pageSize in valueAt divide by zero, so it is clamped to
    // at least 1.
    m_pageSize = qMax(1, rows);
}

void BrowseModel::setCachedPages(int pages) {
    // With 0 the eviction loop in page() would keep taking from an empty m_recent; at 1 it empties
    // the list and then keeps just the page it read.
    m_cachedPages = qMax(1, pages);
}

bool BrowseModel::open(const QString& accessSql, QString* error) {
    // Every exit, through fail or the normal end, calls endResetModel, so the reset pair always
    // stays balanced.
    beginResetModel();
    m_open = false;
    m_count = 0;
    m_fields.clear();
    m_pages.clear();
    m_recent.clear();
    // refresh also goes through here, so it restarts this count too.
    m_rowsRead = 0;
    m_sql = accessSql;
    m_translated.clear();
    // On failure m_open stays false, so rowCount is 0. rebuild still runs on the now empty field
    // list, so given specs stay visible with field index -1.
    const auto fail = [&](const QString& why) {
        m_lastError = why;
        if (error)
            *error = why;
        rebuild();
        endResetModel();
        return false;
    };
    if (!m_connection || !m_connection->isOpen())
        return fail(accessSql + QStringLiteral("\n数据库没有连接"));
    const AccessSql::Translation t = AccessSql::translate(accessSql);
    if (!t.ok)
        return fail(AccessSql::failure(accessSql, t.error));
    if (!t.isSelect)
        return fail(AccessSql::failure(accessSql, QStringLiteral("不是查询语句")));
    // The statement is pasted into subqueries such as SELECT * FROM (...), where a semicolon is a
    // syntax error: "select * from cb;;" becomes "select * from cb".
    m_translated = t.sql.trimmed();
    while (m_translated.endsWith(QLatin1Char(';')))
        m_translated.chop(1);

    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    // The columns, without reading a row.
    if (!q.exec(QStringLiteral("SELECT * FROM (") + m_translated + QStringLiteral(") LIMIT 0")))
        return fail(AccessSql::failure(accessSql, q.lastError().text()));
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        m_fields << rec.fieldName(c);
    // The same query object is reused; this exec replaces the LIMIT 0 result, whose field names
    // were already copied.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM (") + m_translated + QLatin1Char(')')) ||
        !q.next())
        return fail(AccessSql::failure(accessSql, q.lastError().text()));
    m_count = q.value(0).toInt();
    m_open = true;
    m_lastError.clear();
    rebuild();
    endResetModel();
    return true;
}

bool BrowseModel::refresh(QString* error) {
    return open(m_sql, error);
}

void BrowseModel::close() {
    beginResetModel();
    m_open = false;
    m_count = 0;
    m_fields.clear();
    m_pages.clear();
    m_recent.clear();
    rebuild();
    endResetModel();
}

void BrowseModel::setColumns(QList<ColumnSpec> columns) {
    beginResetModel();
    m_all = std::move(columns);
    rebuild();
    endResetModel();
}

void BrowseModel::rebuild() {
    m_visible.clear();
    m_fieldIndex.clear();
    if (m_all.isEmpty()) {
        // With no specs given, each field becomes a visible column captioned by its own name, in
        // statement order.
        for (const QString& f : std::as_const(m_fields)) {
            ColumnSpec column;
            column.caption = f;
            column.field = f;
            m_visible << column;
            m_fieldIndex << fieldIndex(f);
        }
        return;
    }
    // Hidden specs are dropped. A spec whose field the statement lacks gets index -1, and valueAt
    // returns an empty value for it.
    for (const ColumnSpec& column : std::as_const(m_all)) {
        if (!column.visible)
            continue;
        m_visible << column;
        m_fieldIndex << fieldIndex(column.field);
    }
}

// A linear, case-insensitive search: "FWZJ" finds "fwzj". When names differ only by case, the
// first one wins.
int BrowseModel::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString BrowseModel::pageSql() const {
    // A statement that ends in its own LIMIT is read through a subquery; the others get the
    // page's bounds appended, so their ORDER BY orders the pages.
    static const QRegularExpression limit(QStringLiteral("\\blimit\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // A "limit" anywhere, even inside a quoted text, only sends the statement through the
    // subquery, which still reads correctly. "select * from cb order by id" becomes "select * from
    // cb order by id LIMIT ? OFFSET ?".
    if (m_translated.contains(limit))
        return QStringLiteral("SELECT * FROM (") + m_translated +
               QStringLiteral(") LIMIT ? OFFSET ?");
    return m_translated + QStringLiteral(" LIMIT ? OFFSET ?");
}

const BrowseModel::Page* BrowseModel::page(int number) const {
    // A held page is moved to the end of m_recent, marking it most recently used.
    auto it = m_pages.constFind(number);
    if (it != m_pages.constEnd()) {
        m_recent.removeOne(number);
        m_recent.append(number);
        return &it.value();
    }
    // A page that is not held and cannot be read gives null, which valueAt turns into an empty
    // value.
    if (!m_open || !m_connection || !m_connection->isOpen())
        return nullptr;
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    Page rows;
    if (q.prepare(pageSql())) {
        q.addBindValue(m_pageSize);
        // The offset is computed in 64 bits: page 3 of 256-row pages binds OFFSET 768.
        q.addBindValue(qint64(number) * m_pageSize);
        if (q.exec()) {
            const int n = m_fields.size();
            rows.reserve(m_pageSize);
            while (q.next()) {
                QVector<QVariant> row(n);
                for (int c = 0; c < n; ++c)
                    row[c] = q.value(c);
                rows.append(std::move(row));
            }
        }
    }
    // A failed prepare, exec or row read all end here. The page is not cached and readFailed is
    // emitted, so the next access tries the read again.
    if (q.lastError().isValid()) {
        m_lastError = AccessSql::failure(m_sql, q.lastError().text());
        emit readFailed(m_lastError);
        return nullptr;
    }
    m_rowsRead += rows.size();
    // Pages are evicted from the front of m_recent until there is room: with 16 allowed and 16
    // held, the oldest is dropped before the new one goes in.
    while (m_recent.size() >= m_cachedPages)
        m_pages.remove(m_recent.takeFirst());
    m_recent.append(number);
    // The pointer goes into m_pages, where a later insert or removal can move it, so callers use
    // it before the next page() call.
    return &*m_pages.insert(number, std::move(rows));
}

QVariant BrowseModel::valueAt(int row, int field) const {
    if (row < 0 || row >= m_count || field < 0 || field >= m_fields.size())
        return {};
    // With 256-row pages, row 600 is page 2, offset 88.
    const Page* p = page(row / m_pageSize);
    const int at = row % m_pageSize;
    // A page can be shorter than m_pageSize when rows were deleted after the count taken at open;
    // those rows read as empty.
    if (!p || at >= p->size())
        return {};
    return p->at(at).at(field);
}

double BrowseModel::total(const QString& field, QString* error) const {
    const int f = fieldIndex(field);
    if (!m_open || f < 0) {
        if (error)
            *error = QStringLiteral("没有这一列：") + field;
        return 0;
    }
    QSqlQuery q(m_connection->database());
    QString column = m_fields[f];
    // The field name is quoted as an SQLite identifier with inner quotes doubled, so a"b becomes
    // "a""b". SQLite's total() gives 0.0 over no rows.
    column.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (!q.exec(QStringLiteral("SELECT total(\"") + column + QStringLiteral("\") FROM (") +
                m_translated + QLatin1Char(')')) ||
        !q.next()) {
        if (error)
            *error = AccessSql::failure(m_sql, q.lastError().text());
        return 0;
    }
    return q.value(0).toDouble();
}

QList<double> BrowseModel::totals(const QStringList& fields, QString* error) const {
    // Preset to zero, so a field the statement lacks, and every field when the query fails, reads
    // as 0.
    QList<double> out(fields.size(), 0.0);
    QStringList sums;
    QList<int> asked; // positions of `fields` that the statement has
    for (int i = 0; i < fields.size(); ++i) {
        const int f = fieldIndex(fields[i]);
        if (f < 0)
            continue;
        QString column = m_fields[f];
        column.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        sums << QStringLiteral("total(\"") + column + QStringLiteral("\")");
        asked << i;
    }
    // When the model is not open or no asked field exists, zeros are returned with no query run
    // and `error` untouched.
    if (!m_open || sums.isEmpty())
        return out;
    QSqlQuery q(m_connection->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + sums.join(QLatin1Char(',')) +
                QStringLiteral(" FROM (") + m_translated + QLatin1Char(')')) ||
        !q.next()) {
        if (error)
            *error = AccessSql::failure(m_sql, q.lastError().text());
        return out;
    }
    // asked maps the k-th result column back to its place in `fields`: for {"x","fwzj","je"} with
    // only the last two present, asked is {1,2}.
    for (int k = 0; k < asked.size(); ++k)
        out[asked[k]] = q.value(k).toDouble();
    return out;
}

int BrowseModel::rowsHeld() const {
    int n = 0;
    for (const Page& p : std::as_const(m_pages))
        n += p.size();
    return n;
}

int BrowseModel::rowCount(const QModelIndex& parent) const {
    // This is the count taken at open; no row is read until a cell is asked for.
    return parent.isValid() ? 0 : m_count;
}

int BrowseModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_visible.size();
}

QString BrowseModel::displayText(int row, int column) const {
    if (column < 0 || column >= m_visible.size())
        return {};
    // m_fieldIndex runs parallel to m_visible, since rebuild fills both together.
    return DatasetModel::formatted(valueAt(row, m_fieldIndex[column]), m_visible[column].format);
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_visible.size())
        return {};
    const int row = index.row(), col = index.column();
    // The row style chooser is called only for the background and foreground roles, and only when
    // one is set; otherwise the style is 0.
    const bool styled = role == Qt::BackgroundRole || role == Qt::ForegroundRole;
    // The value and the text are passed as lambdas, so the database is read only if cellData calls
    // them.
    return DatasetModel::cellData(
        role, m_visible[col], [&] { return valueAt(row, m_fieldIndex[col]); },
        [&] { return displayText(row, col); }, styled && m_rowStyle ? m_rowStyle(row) : 0);
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_visible.size())
        return m_visible[section].caption;
    // The width comes from the column spec; the height is fixed at 22.
    if (orientation == Qt::Horizontal && role == Qt::SizeHintRole && section < m_visible.size())
        return QSize(m_visible[section].width, 22);
    return {};
}
