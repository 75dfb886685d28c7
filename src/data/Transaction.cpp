/*
 * Gives a group of SQLite statements all-or-nothing behaviour on one connection: outside a
 * transaction it begins one, inside one it opens a numbered savepoint, and commit or rollback ends
 * whichever was opened; the destructor rolls back anything still active.
 */
#include "data/Transaction.h"

#include "data/Connection.h"

#include <QByteArray>
#include <sqlite3.h>

namespace {
// Savepoint depth on this thread; the first nested Transaction takes q1, one inside that q2, and
// so on.
thread_local int t_savepoints = 0;
}

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    sqlite3* db = connection.handle();
    if (!db)
        return;
    // Autocommit off means the connection already has a transaction open.
    m_nested = sqlite3_get_autocommit(db) == 0;
    if (m_nested) {
        m_level = ++t_savepoints;
        m_active = run(QByteArray("SAVEPOINT q" + QByteArray::number(m_level)).constData());
    } else {
        // IMMEDIATE takes the write lock at once, so a read-then-write (such as handing out an
        // id) cannot interleave with another program's.
        m_active = run("BEGIN IMMEDIATE");
    }
}

Transaction::~Transaction() {
    if (m_active)
        rollback();
    if (m_nested && m_level == t_savepoints)
        --t_savepoints;
}

bool Transaction::run(const char* sql) {
    sqlite3* db = m_connection.handle();
    return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Transaction::commit() {
    if (!m_active)
        return false;
    const bool ok = m_nested
                        ? run(QByteArray("RELEASE q" + QByteArray::number(m_level)).constData())
                        : run("COMMIT");
    if (!ok) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback() {
    if (!m_active)
        return;
    if (m_nested) {
        const QByteArray name = "q" + QByteArray::number(m_level);
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then drops it.
        run(QByteArray("ROLLBACK TO " + name).constData());
        run(QByteArray("RELEASE " + name).constData());
    } else {
        run("ROLLBACK");
    }
    m_active = false;
}
