/*
 * Points the program's home at a temporary folder, prepares it as a first start does and opens its
 * database; scalar and exec run raw SQL there and abort the run on any failure.
 */
#include "TestHome.h"

#include "services/AppPaths.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

TestHome::TestHome() {
    AppPaths::setHome(m_dir.path());
    QString error;
    if (!AppPaths::prepareHome(&error) || !m_connection.open(dbPath(), &error))
        qFatal("test data folder: %s", qPrintable(error));
}

QString TestHome::dbPath() const {
    return AppPaths::path(AppFile::Database);
}

QVariant TestHome::scalar(const QString& sql) {
    QSqlQuery q(m_connection.database());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    // A query that returns no rows gives a null QVariant instead of failing.
    return q.next() ? q.value(0) : QVariant();
}

void TestHome::exec(const QString& sql) {
    QSqlQuery q(m_connection.database());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}
