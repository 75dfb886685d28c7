/*
 * Runs SQL through a caller's dataset: each call closes it and sets the new statement first; a
 * failure is written to the error log with the statement, then thrown by OpenSql or returned as
 * false by ExecSql.
 */
#include "data/TclassDataType.h"

#include "data/Dataset.h"
#include "data/SqlError.h"
#include "services/TclassFileBase.h"

void TclassDataType::OpenSql(const QString& sql, Dataset& ds) const {
    ds.close();
    ds.setSql(sql);
    QString error;
    if (!ds.open(&error)) {
        TclassFileBase().WriteErrorLog(sql);
        throw SqlError(sql, error);
    }
}

bool TclassDataType::HasRows(const QString& sql, Dataset& ds) const {
    OpenSql(sql, ds);
    return !ds.isEmpty();
}

bool TclassDataType::ExecSql(const QString& sql, Dataset& ds) const {
    ds.close();
    ds.setSql(sql);
    QString error;
    if (ds.execute(&error) < 0) {
        TclassFileBase().WriteErrorLog(sql);
        return false;
    }
    return true;
}
