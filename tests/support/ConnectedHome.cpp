/*
 * Connects the test data module to the local host when constructed and runs raw SQL on that
 * connection, aborting the test on any failure.
 */
#include "ConnectedHome.h"

#include <QSqlError>
#include <QSqlQuery>

ConnectedHome::ConnectedHome() {
    QString error;
    if (!dm.ConnectDatabase(QStringLiteral("127.0.0.1"), &error))
        qFatal("%s", qPrintable(error));
}

void ConnectedHome::exec(const QString& sql) {
    QSqlQuery q(dm.connection().database());
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}
