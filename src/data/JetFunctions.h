#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

struct sqlite3;

// Registers the Jet functions and operators that translated statements call (see AccessSql):
// jet_add (+), jet_sub (-), jet_concat (&), jet_cmp, jet_div (/), jet_intdiv (\), jet_mod,
// jet_pow (^), jet_cstr, jet_cint, jet_clng, jet_cdbl, jet_cdate, jet_year, jet_month, jet_day,
// jet_hour, jet_minute, jet_second, jet_datediff, jet_dateadd, jet_now, jet_date, jet_mid,
// jet_left, jet_right, jet_val, jet_int, jet_fix, jet_round.
// Returns false when SQLite refuses one of them.
bool installJetFunctions(sqlite3* db);

// Dates live in the database as 'yyyy-mm-dd' texts, or 'yyyy-mm-dd hh:mm:ss' when the time
// is not midnight. These helpers are shared by the functions and the translator.
namespace Jet {

// Reads a date as Jet accepts it in literals and conversions: yyyy-m-d, yyyy/m/d or m/d/yyyy,
// optionally followed by h:mm[:ss] [AM|PM].
bool parseDate(QStringView text, QDateTime* out);
// True when `text` is exactly in one of the two stored forms.
bool isStoredDate(QStringView text);
// The stored form of a date.
QString storedDate(const QDateTime& value);
// How Jet writes a date as text: "yyyy-mm-dd", plus " H:mm:ss" when the time is not midnight.
QString dateText(const QDateTime& value);
// How Jet writes a number as text: its shortest form with up to 15 significant digits (900, not
// 900.0).
QString numberText(double value);
// Rounds exact halves to the even neighbour, as Jet's CInt and CLng do.
double roundHalfEven(double value);

} // namespace Jet
