#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// One open connection to fw.db. Each instance has its own Qt connection name, so tests and
// tools can hold several.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Creates the file when missing (see DatabaseFile::ensure) and opens it.
    bool open(const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const;
    // Gives the query planner statistics where they are missing or stale (PRAGMA optimize);
    // the program calls it after login and before closing.
    void optimize(bool opening);

    QSqlDatabase database() const;
    QString path() const { return m_path; }
    // The underlying SQLite handle, for user functions and the backup API.
    sqlite3* handle() const;

private:
    QString m_name;
    QString m_path;
};
