#pragma once

#include <QString>

class Dataset;

// Running statements on a dataset: open with a new statement, test for rows, execute.
class TclassDataType {
public:
    // Closes the dataset, gives it `sql` and opens it. A failure is written to the daily log
    // and thrown as SqlError whose message is the statement; the dataset stays closed.
    void OpenSql(const QString& sql, Dataset& ds) const;
    // OpenSql, then true when there is at least one row.
    bool HasRows(const QString& sql, Dataset& ds) const;
    // Executes `sql` as a command; false on failure, which is not shown to the operator but
    // kept in the daily log for support.
    bool ExecSql(const QString& sql, Dataset& ds) const;
};
