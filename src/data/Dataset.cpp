/*
 * Dataset is an in-memory, cursor-style result of one SQL statement on a Connection. load() runs
 * the query once and copies every row into m_rows; the cursor m_row, the eof flag and the state
 * (Inactive, Browse, Edit, Insert) then drive navigation and editing. Edits go into m_buffer, a
 * copy of the current row, while m_changed marks the columns touched; valueAt reads the buffer for
 * the current row, so unsaved edits are visible. post() writes the buffer to the single table from
 * updateTable(), addressed by id, and only then copies it into m_rows, while signals let views
 * follow moves, inserts and removals. Field pairs the dataset with a column and always reads the
 * current row.
 */
#include "data/Dataset.h"

#include "data/SqlError.h"

#include "data/AccessSql.h"
#include "data/Connection.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// ---- Field --------------------------------------------------------------------------------

bool Dataset::Field::isNull() const {
    return value().isNull();
}

// A field without a column (an unknown name) or a dataset without a current row yields a null
// QVariant, so each conversion below falls back to its empty or zero result.
QVariant Dataset::Field::value() const {
    if (m_column < 0 || m_ds->m_row < 0)
        return {};
    return m_ds->valueAt(m_ds->m_row, m_column);
}

// Doubles are formatted with 15 significant digits, so 0.1 prints as 0.1 instead of a long binary
// expansion.
QString Dataset::Field::asString() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int Dataset::Field::asInteger() const {
    return int(asLargeInt());
}

qint64 Dataset::Field::asLargeInt() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qint64(v.toString().trimmed().toDouble());
}

double Dataset::Field::asFloat() const {
    const QVariant v = value();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// Text is true when it reads "true" in any case or parses as a non-zero number, so "yes" and
// "false" are false. Other types are compared as numbers, so null is false.
bool Dataset::Field::asBoolean() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || (s.toDouble() != 0.0);
    }
    return v.toDouble() != 0.0;
}

// Text is read from its first ten characters as yyyy-MM-dd, so date-time text with a time part
// still gives its date; anything else gives an invalid QDate.
QDate Dataset::Field::asDate() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Writes through the dataset at the current row, which starts an edit when browsing (see
// setValueAt); a field without a column ignores the write.
void Dataset::Field::setValue(const QVariant& v) {
    if (m_column >= 0)
        m_ds->setValueAt(m_ds->m_row, m_column, v);
}

QString Dataset::Field::name() const {
    return m_column >= 0 ? m_ds->m_columns.at(m_column) : QString();
}

// ---- Dataset ------------------------------------------------------------------------------

Dataset::Dataset(Connection* connection, QObject* parent)
    : QObject(parent), m_connection(connection) {}

// Changing the statement closes an open dataset, dropping its rows and any unsaved edit; the new
// query runs only at the next open().
void Dataset::setSql(const QString& sql) {
    if (isOpen())
        close();
    m_sql = sql;
}

// An explicitly set update table wins. Otherwise the table comes from a simple single-table select
// whose table name is followed by the end or by where, order or group. A join or a comma-separated
// from list does not match, and the empty result makes the dataset read-only (see checkWritable).
// For example, "select id, name from cs where id>3" gives cs.
QString Dataset::updateTable() const {
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    // "select <list> from <table> [where|order|group ...]" over a single table
    static const QRegularExpression single(
        QStringLiteral("^\\s*select\\s+(?:top\\s+\\d+\\s+)?[\\w\\s,.*()]*?\\s+from\\s+(\\w+)\\s*(?:"
                       "$|where\\b|order\\b|group\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = single.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Every failure is kept in m_lastError and is also copied into the caller's optional string.
void Dataset::fail(QString* error, const QString& text) {
    m_lastError = text;
    if (error)
        *error = text;
}

bool Dataset::load(QString* error) {
    if (!m_connection || !m_connection->isOpen()) {
        fail(error, m_sql + QStringLiteral("\n数据库没有连接"));
        return false;
    }
    QSqlQuery q(m_connection->database());
    // Forward-only is enough because each row is read once, in order, into m_rows.
    q.setForwardOnly(true);
    QString why;
    if (!AccessSql::exec(q, m_sql, &why)) {
        fail(error, why);
        return false;
    }
    const QSqlRecord rec = q.record();
    m_columns.clear();
    for (int c = 0; c < rec.count(); ++c)
        m_columns << rec.fieldName(c);
    m_rows.clear();
    const int n = rec.count();
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            row[c] = q.value(c);
        m_rows.append(std::move(row));
    }
    // A statement can fail on a later row (a type mismatch in one record, say).
    if (q.lastError().isValid()) {
        // The rows read so far are dropped, so a failed load never leaves a truncated result.
        m_rows.clear();
        fail(error, AccessSql::failure(m_sql, q.lastError().text()));
        return false;
    }
    return true;
}

// Always reruns the query. The cursor lands on the first row, or on -1 with eof set when the
// result is empty. m_lastError is cleared only on success.
bool Dataset::open(QString* error) {
    if (isOpen())
        close();
    if (!load(error))
        return false;
    m_lastError.clear();
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit opened();
    emit currentRowChanged(m_row);
    return true;
}

// Discards the rows and any pending edit without saving; closing an inactive dataset does nothing
// and emits nothing.
void Dataset::close() {
    if (m_state == State::Inactive)
        return;
    m_rows.clear();
    m_columns.clear();
    m_buffer.clear();
    m_changed.clear();
    m_row = -1;
    m_eof = true;
    setState(State::Inactive);
    emit closed();
}

// Any unsaved edit is lost, because open() closes first. The current row's id is remembered and
// located again after reopening. When that id is gone, the cursor goes to the old index clamped to
// the new row count: from index 7 of 8 rows, a reopened 7-row result puts it on index 6. Without
// an id column the cursor stays on the first row.
bool Dataset::refresh(QString* error) {
    QVariant id;
    const int idCol = fieldIndex(QStringLiteral("id"));
    if (isOpen() && idCol >= 0 && m_row >= 0)
        id = m_rows[m_row][idCol];
    const int oldRow = m_row;
    if (!open(error))
        return false;
    if (!id.isNull() && !locate(QStringLiteral("id"), id) && oldRow >= 0)
        setRow(qMin(oldRow, recordCount() - 1));
    return true;
}

// For statements that return no rows. The dataset is closed first, and the result is the
// affected-row count, or -1 on failure.
int Dataset::execute(QString* error) {
    if (isOpen())
        close();
    if (!m_connection || !m_connection->isOpen()) {
        fail(error, m_sql + QStringLiteral("\n数据库没有连接"));
        return -1;
    }
    QSqlQuery q(m_connection->database());
    QString why;
    if (!AccessSql::exec(q, m_sql, &why)) {
        fail(error, why);
        return -1;
    }
    return q.numRowsAffected();
}

void Dataset::setState(State s) {
    // Signals only on a real change, so repeated calls with the same state stay silent.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

bool Dataset::setRow(int row) {
    // An out-of-range request fails and leaves the cursor where it was; only a row past the end
    // also sets eof.
    if (m_rows.isEmpty() || row < 0 || row >= m_rows.size()) {
        if (row >= m_rows.size())
            m_eof = true;
        return false;
    }
    // Leaving a row that is being edited or inserted posts it first, and a failed post keeps the
    // cursor on that row. Asking for the same row keeps the edit open.
    if (m_state == State::Edit || m_state == State::Insert) {
        if (row == m_row)
            return true;
        if (!post())
            return false;
    }
    m_eof = false;
    if (m_row != row) {
        m_row = row;
        emit currentRowChanged(row);
    }
    return true;
}

bool Dataset::next() {
    // eof becomes true on an attempt to move past the last row, not on arriving at it.
    if (m_row + 1 >= m_rows.size()) {
        m_eof = true;
        return false;
    }
    return setRow(m_row + 1);
}

bool Dataset::prior() {
    return m_row > 0 && setRow(m_row - 1);
}

// The lookup ignores case, and with duplicate column names the first one wins.
int Dataset::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown name only logs a warning; the returned Field has column -1, reads as null and ignores
// writes.
Dataset::Field Dataset::fieldByName(const QString& name) {
    const int c = fieldIndex(name);
    if (c < 0)
        qWarning("Dataset: no field %s in %s", qPrintable(name), qPrintable(m_sql));
    return Field(this, c);
}

QVariant Dataset::value(const QString& name) const {
    const int c = fieldIndex(name);
    return c < 0 || m_row < 0 ? QVariant() : valueAt(m_row, c);
}

void Dataset::setValue(const QString& name, const QVariant& value) {
    const int c = fieldIndex(name);
    if (c < 0) {
        qWarning("Dataset: no field %s in %s", qPrintable(name), qPrintable(m_sql));
        return;
    }
    setValueAt(m_row, c, value);
}

QVariant Dataset::valueAt(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    // For the current row an open edit buffer takes precedence over the stored row.
    if (row == m_row && !m_buffer.isEmpty())
        return m_buffer[column];
    return m_rows[row][column];
}

// A write to another row first moves there, posting any open edit, and a write while browsing
// starts an edit. When no edit could start the buffer stays empty and the write is dropped.
void Dataset::setValueAt(int row, int column, const QVariant& value) {
    if (row < 0 || column < 0 || column >= m_columns.size())
        return;
    if (row != m_row && !setRow(row))
        return;
    if (m_state == State::Browse)
        edit();
    if (m_buffer.isEmpty())
        return;
    const QVariant v = storageValue(value);
    // Comparing after storageValue means an equivalent value, such as true over a stored 1, is no
    // change. The separate nullness test keeps a value turning null, or null turning into a value,
    // from being taken as unchanged.
    if (m_buffer[column] == v && m_buffer[column].isNull() == v.isNull())
        return;
    m_buffer[column] = v;
    m_changed[column] = true;
    emit valueChanged(m_row, column);
}

// Dates become yyyy-MM-dd text, and date-times become the same text plus HH:mm:ss unless the time
// is exactly midnight; invalid ones become null. Booleans become 1 or 0, and the smaller integer
// types become qint64. This gives setValueAt's change test and locate's comparison one
// representation per kind of value.
QVariant Dataset::storageValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")))
                                    : QVariant();
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return {};
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        return v.toLongLong();
    default:
        return v;
    }
}

bool Dataset::checkWritable(QString* error) {
    if (updateTable().isEmpty()) {
        fail(error, QStringLiteral("该查询是只读的，不能修改：") + m_sql);
        return false;
    }
    return true;
}

void Dataset::edit() {
    // Only from Browse with a current row: the buffer starts as a copy of the stored row, with no
    // column marked changed.
    if (m_state != State::Browse || m_row < 0)
        return;
    m_buffer = m_rows[m_row];
    m_changed = QVector<bool>(m_columns.size(), false);
    setState(State::Edit);
}

QVariantMap Dataset::columnDefaults(const QString& table) const {
    QVariantMap defaults;
    if (!m_connection || table.isEmpty())
        return defaults;
    QSqlQuery q(m_connection->database());
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        return defaults;
    while (q.next()) {
        const QString name = q.value(1).toString();
        const QVariant d = q.value(4);
        if (d.isNull())
            continue;
        QString text = d.toString();
        if (text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')) &&
            text.size() >= 2) {
            defaults[name.toLower()] =
                text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            continue;
        }
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        defaults[name.toLower()] = ok ? QVariant(n) : QVariant(text.toDouble());
    }
    return defaults;
}

void Dataset::append() {
    if (!isOpen())
        return;
    // An open edit is posted first, and the append stops if that fails.
    if (m_state == State::Edit || m_state == State::Insert)
        if (!post())
            return;
    const QVariantMap defaults = columnDefaults(updateTable());
    QVector<QVariant> row(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        row[c] = defaults.value(m_columns[c].toLower());
    // The row is added at the end of m_rows immediately and becomes current in Insert state;
    // cancel() takes it out again.
    const int at = m_rows.size();
    emit aboutToInsertRow(at);
    m_rows.append(row);
    m_row = at;
    m_eof = false;
    m_buffer = row;
    m_changed = QVector<bool>(m_columns.size(), false);
    // Non-null defaults are marked changed so that they count as the row's entered values.
    for (int c = 0; c < m_columns.size(); ++c)
        m_changed[c] = !row[c].isNull();
    emit rowInserted(at);
    setState(State::Insert);
    emit currentRowChanged(at);
}

void Dataset::insert() {
    // Identical to append(): new rows always go at the end.
    append();
}

bool Dataset::isModified() const {
    for (bool c : m_changed)
        if (c)
            return true;
    return false;
}

bool Dataset::post(QString* error) {
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    if (!checkWritable(error))
        return false;
    const QString table = updateTable();
    QSqlQuery q(m_connection->database());
    const int idCol = fieldIndex(QStringLiteral("id"));

    if (m_state == State::Insert) {
        // Only a null id is filled by m_idProvider for the table. An SqlError from the provider
        // aborts the post, and the row stays in Insert state.
        if (idCol >= 0 && m_buffer[idCol].isNull() && m_idProvider) {
            // Without an id nothing is written; the row stays in the editor.
            try {
                m_buffer[idCol] = m_idProvider(table);
            } catch (const SqlError& e) {
                fail(error, e.statement() + QLatin1Char('\n') + e.reason());
                return false;
            }
            m_changed[idCol] = true;
        }
        QStringList cols, marks;
        QVariantList values;
        // Only non-null columns are inserted, so columns left null get the table's own defaults;
        // when every column is null, DEFAULT VALUES is used.
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_buffer[c].isNull())
                continue;
            cols << QLatin1Char('"') + m_columns[c] + QLatin1Char('"');
            marks << QStringLiteral("?");
            values << m_buffer[c];
        }
        const QString sql =
            cols.isEmpty()
                ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table)
                : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                      .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            fail(error, m_sql + QLatin1Char('\n') + q.lastError().text());
            return false;
        }
        // Without an id provider the key comes from the driver's lastInsertId, so m_rows gets the
        // id the database assigned.
        if (idCol >= 0 && m_buffer[idCol].isNull())
            m_buffer[idCol] = q.lastInsertId();
    } else {
        // Rows are addressed only by their stored id, so an update needs one.
        if (idCol < 0 || m_rows[m_row][idCol].isNull()) {
            fail(error, QStringLiteral("记录没有 id，不能保存：") + m_sql);
            return false;
        }
        QStringList sets, checks;
        QVariantList setValues, checkValues;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (!m_changed[c])
                continue;
            const QString col = QLatin1Char('"') + m_columns[c] + QLatin1Char('"');
            sets << col + QStringLiteral("=?");
            setValues << m_buffer[c];
            // Only write when the stored value is still the one this row was read with, so a
            // change made meanwhile by another window is not silently overwritten.
            checks << col + QStringLiteral(" IS ?");
            checkValues << m_rows[m_row][c];
        }
        // When no column changed, no statement runs and the edit simply ends.
        if (!sets.isEmpty()) {
            q.prepare(
                QStringLiteral("UPDATE \"%1\" SET %2 WHERE id=? AND %3")
                    .arg(table, sets.join(QLatin1Char(',')), checks.join(QStringLiteral(" AND "))));
            for (const QVariant& v : setValues)
                q.addBindValue(v);
            // Bind order follows the placeholders: new values, then the id, then the values as
            // read. IS instead of = lets a null read value match a null stored one.
            q.addBindValue(m_rows[m_row][idCol]);
            for (const QVariant& v : checkValues)
                q.addBindValue(v);
            if (!q.exec()) {
                fail(error, m_sql + QLatin1Char('\n') + q.lastError().text());
                return false;
            }
            // Zero affected rows means the id is gone or a checked column no longer holds the
            // value that was read; the edit stays open.
            if (q.numRowsAffected() == 0) {
                fail(error,
                     QStringLiteral("该记录已被其他窗口或其他用户修改或删除，请刷新后重新编辑!"));
                return false;
            }
        }
    }
    // The buffer reaches m_rows only after the database accepted the write, so a failure leaves
    // both the stored row and the pending edit as they were.
    m_rows[m_row] = m_buffer;
    m_buffer.clear();
    m_changed.clear();
    setState(State::Browse);
    return true;
}

void Dataset::cancel() {
    // Removes the unsaved row and moves the cursor to the same index clamped to the last row, or
    // to -1 when no rows remain.
    if (m_state == State::Insert) {
        const int at = m_row;
        emit aboutToRemoveRow(at);
        m_rows.removeAt(at);
        m_buffer.clear();
        m_changed.clear();
        m_row = qMin(at, int(m_rows.size()) - 1);
        m_eof = m_rows.isEmpty();
        emit rowRemoved(at);
        setState(State::Browse);
        emit currentRowChanged(m_row);
        return;
    }
    if (m_state == State::Edit) {
        m_buffer.clear();
        m_changed.clear();
        setState(State::Browse);
        // Every column is announced as changed so views repaint the stored values that replace the
        // discarded edits.
        for (int c = 0; c < m_columns.size(); ++c)
            emit valueChanged(m_row, c);
    }
}

bool Dataset::remove(QString* error) {
    // A row still being inserted was never written, so removing it only cancels it; an open edit
    // is discarded before the delete.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_row < 0)
        return false;
    if (!checkWritable(error))
        return false;
    const int idCol = fieldIndex(QStringLiteral("id"));
    if (idCol < 0) {
        fail(error, QStringLiteral("记录没有 id，不能删除：") + m_sql);
        return false;
    }
    QSqlQuery q(m_connection->database());
    q.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE id=?").arg(updateTable()));
    q.addBindValue(m_rows[m_row][idCol]);
    if (!q.exec()) {
        fail(error, m_sql + QLatin1Char('\n') + q.lastError().text());
        return false;
    }
    // The row leaves m_rows only after the DELETE succeeded, and the cursor then moves as in
    // cancel().
    const int at = m_row;
    emit aboutToRemoveRow(at);
    m_rows.removeAt(at);
    m_row = qMin(at, int(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    emit rowRemoved(at);
    emit currentRowChanged(m_row);
    return true;
}

bool Dataset::locate(const QString& name, const QVariant& value) {
    const int c = fieldIndex(name);
    if (c < 0)
        return false;
    // The wanted value is normalised like a written value. A match is either equal QVariants or
    // equal text ignoring case, so 5 finds "5" and "ABC" finds "abc"; null matches only null. The
    // first matching row wins, and moving there can post an open edit, so a failed post makes
    // locate return false.
    const QVariant wanted = storageValue(value);
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant& v = m_rows[r][c];
        const bool same =
            (v.isNull() && wanted.isNull()) ||
            (!v.isNull() && !wanted.isNull() &&
             (v == wanted || v.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0));
        if (same)
            return setRow(r);
    }
    return false;
}
