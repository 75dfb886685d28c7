#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// A realistic letting office appended to a database the program made: buildings, rooms,
// tenants, leases of every payment type and settlement day, monthly bills with readings,
// charges and payments (some unpaid, some paid in part), check-outs, expenses, other income
// and booking deposits. The same seed and today give the same office.
//
//   OfficeGenerator::Params p;
//   p.rooms = 200;
//   p.months = 24;
//   p.today = QDate(2026, 6, 15);
//   OfficeGenerator::generate(home.dbPath(), p, &summary, &error);
//
// Everything is written in one transaction through prepared statements; the secondary indexes
// of the filled tables are dropped for the load and built again afterwards. Ids continue after
// the highest id of each table and of its counter, and every id handed out gets its counter
// row, so the program's own ids never collide with generated ones.
namespace OfficeGenerator {

struct Params {
    int rooms = 100;
    int months = 12; // bills of the months that end with today's month
    quint64 seed = 1;
    QDate today{};       // invalid: Clock::today()
    bool analyze = true; // ANALYZE after the load
};

struct Summary {
    qint64 buildings = 0;
    qint64 rooms = 0;
    qint64 occupiedRooms = 0;
    qint64 clients = 0;
    qint64 leases = 0;
    qint64 activeLeases = 0;
    qint64 bills = 0;
    qint64 unpaidBills = 0;
    qint64 partlyPaidBills = 0;
    qint64 checkOuts = 0;
    qint64 expenses = 0;
    qint64 otherIncome = 0;
    qint64 bookings = 0;
    double seconds = 0; // generation and load, indexes and ANALYZE included
};

// Appends an office to the existing database file `dbPath`. On failure nothing is written and
// `error` says why.
bool generate(const QString& dbPath, const Params& params, Summary* summary = nullptr,
              QString* error = nullptr);

// A benchmark's "--rooms N --months M [--runs K]" read into `params` (and `runs`).
void readArguments(const QStringList& args, Params* params, int* runs = nullptr);

// Makes the program's data folder `home` as a first start does, with its database, and fills
// the database with an office. Returns the database's path, or empty with `error` set.
QString generateHome(const QString& home, const Params& params, Summary* summary = nullptr,
                     QString* error = nullptr);

} // namespace OfficeGenerator
