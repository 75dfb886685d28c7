#pragma once

#include <QDate>
#include <QList>
#include <QString>

struct RuntimeSettings;

// The four browse lists (readings and bills, paid bills, check-ins, check-outs): their
// statements over a period and a room filter, their columns and what their footers add up.
namespace BrowseQueries {

enum class Kind { Readings, Payments, CheckIns, CheckOuts };

enum class Footer { None, Count, Sum };

struct Column {
    QString caption;
    QString field;
    bool visible = true;
    bool money = false; // shown with two decimals
    bool flag = false;  // a yes/no column, shown as a check box
    Footer footer = Footer::None;
    QString footerCaption; // before the figure, as "抄表数："
};

// The window caption of each list.
QString Title(Kind kind);

// Year and month as the bills' month key yyyymm.
QString MonthKey(int year, int month);
// Empty when the month range may be queried, else the message to show.
QString MonthRangeError(int startKey, int endKey);
// The day of a date column as yyyymmdd text, the form the date ranges compare.
QString Ymd(const QString& column);

// Month range lists take start and end keys; date range lists take days. `room` and
// `internalCode` match any value containing them (blank matches all, null read as empty).
QString ReadingsSql(int startKey, int endKey, const QString& room,
                    const QString& internalCode = {});
QString PaymentsSql(int startKey, int endKey, const QString& room,
                    const QString& internalCode = {});
QString CheckInsSql(const QDate& from, const QDate& to, const QString& room,
                    const QString& internalCode = {});
QString CheckOutsSql(const QDate& from, const QDate& to);

// The columns of a list; meter and fee captions take the office's own names.
QList<Column> Columns(Kind kind, const RuntimeSettings& names);

} // namespace BrowseQueries
