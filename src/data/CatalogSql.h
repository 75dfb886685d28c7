#pragma once

#include <QString>

// Shared statements by number. Parameters are pasted in safely: texts between the quotes the
// entry has (quotes doubled), ids and numbers only when they are numbers.
// `operatorName` and `now` are pasted into the bill entries 20, 22 and 24.
QString CatalogSql(int number, const QString& p1 = {}, const QString& p2 = {});
QString CatalogSql(int number, const QString& p1, const QString& p2, const QString& operatorName,
                   const QString& now);
