#include "data/Connection.h"

#include "data/DatabaseFile.h"
#include "data/JetFunctions.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {
QAtomicInt g_counter;
}

Connection::Connection()
    : m_name(QStringLiteral("quillory-%1").arg(g_counter.fetchAndAddRelaxed(1))) {}

Connection::~Connection() {
    close();
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::open(const QString& path, QString* error) {
    close();
    if (DatabaseFile::ensure(path, error) == DatabaseFile::Status::Failed)
        return false;
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = QStringLiteral("数据库文件 %1 打不开：%2").arg(path, db.lastError().text());
        return false;
    }
    // Every statement is translated from the Access dialect and calls these functions.
    if (!installJetFunctions(handle())) {
        if (error)
            *error = QStringLiteral("数据库文件 %1 打不开：无法注册 Jet 函数").arg(path);
        db.close();
        return false;
    }
    // A large page cache keeps the bills of a big office in memory between the home page, the
    // browse windows and the reports (negative: kibibytes).
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    pragma.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    m_path = path;
    return true;
}

void Connection::optimize(bool opening) {
    if (!isOpen())
        return;
    QSqlQuery q(database());
    // Statistics for the query planner: on opening only for tables that never had any, with a
    // bounded sample so that it stays fast; on closing for the tables the session used.
    q.exec(QStringLiteral("PRAGMA analysis_limit=1000"));
    q.exec(opening ? QStringLiteral("PRAGMA optimize=0x10002") : QStringLiteral("PRAGMA optimize"));
}

void Connection::close() {
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    m_path.clear();
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_name, false);
}

sqlite3* Connection::handle() const {
    if (!isOpen())
        return nullptr;
    const QVariant v = database().driver()->handle();
    if (qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}
