#pragma once

#include <QString>

class QSqlQuery;

// Every statement of the program is written in the Access (Jet) dialect. This layer parses such
// a statement and writes the SQLite statement that gives the same result on our database, with
// the Jet functions of installJetFunctions() standing in for Jet's own.
namespace AccessSql {

struct Translation {
    bool ok = false;
    QString sql;   // the SQLite statement
    QString error; // why the statement could not be translated
    bool isSelect = false;
};

// Translates one statement. Results are kept per statement text, so a statement run in a loop is
// parsed once. Safe to call from several threads.
Translation translate(const QString& accessSql);
// The same without the cache.
Translation translateUncached(const QString& accessSql);

// Translates, prepares and runs one statement on the query's database. On failure nothing has
// run and `error` names the statement and the reason.
bool exec(QSqlQuery& query, const QString& accessSql, QString* error = nullptr);

// The text of a failure: the statement, then the reason.
QString failure(const QString& accessSql, const QString& reason);

} // namespace AccessSql
