#pragma once

#include "data/Connection.h"

#include <QTemporaryDir>
#include <QVariant>

// A fresh data folder with a database made by the same code as a user's first start.
class TestHome {
public:
    TestHome();
    QString path() const { return m_dir.path(); }
    Connection& connection() { return m_connection; }
    QString dbPath() const;

    // First column of the first row of `sql` run directly on SQLite.
    QVariant scalar(const QString& sql);
    // Runs `sql` directly on SQLite; fails the test when it fails.
    void exec(const QString& sql);

private:
    QTemporaryDir m_dir;
    Connection m_connection;
};
