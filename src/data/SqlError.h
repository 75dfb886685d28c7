#pragma once

#include <QString>
#include <stdexcept>

// A statement that failed to open. The message is the statement itself, as the operator and
// the daily log see it; `reason` says why.
class SqlError : public std::runtime_error {
public:
    SqlError(const QString& statement, const QString& reason)
        : std::runtime_error(statement.toStdString()), m_statement(statement), m_reason(reason) {}
    QString statement() const { return m_statement; }
    QString reason() const { return m_reason; }

private:
    QString m_statement;
    QString m_reason;
};
