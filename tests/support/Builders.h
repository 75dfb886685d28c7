#pragma once

#include <QDate>
#include <QString>

#include <optional>

class TDM;

// Records for tests, written through the data module as the windows write them (ids from
// NextId, posts through MarkAndPost). Each builder returns the new record's id.
//
//   const qint64 b = Builders::building(dm, {.number = "B1"});
//   const qint64 r = Builders::room(dm, {.code = "B1#101", .rent = 900, .z2 = 3.5});
//   const qint64 c = Builders::client(dm, {.name = "张三"});
//   const qint64 l = Builders::lease(dm, {.room = r, .client = c, .start = {2014, 3, 10}});
namespace Builders {

// A building (baseinfo kind 16). The seed database already holds building "A1".
struct BuildingParams {
    QString number = QStringLiteral("B1");      // expand4, the room codes' prefix
    QString address = QStringLiteral("二号楼"); // code
    QString rentalType = QStringLiteral("房屋出租");
};
qint64 building(TDM& dm, const BuildingParams& p = {});

// A room (baseinfo kind 4) of building `building`.
struct RoomParams {
    QString code = QStringLiteral("B1#101");
    QString building = QStringLiteral("B1"); // expand7
    double rent = 900;                       // expand5, monthly rent
    double deposit = 0;                      // expand4
    double fee1 = 0;                         // expand13, first fixed monthly fee
    double fee2 = 0;                         // expand14, second fixed monthly fee
    double field1 = 0, field2 = 0, field3 = 0, field4 = 0, field5 = 0, field6 = 0;
    double z1 = 0;             // hot-water price
    double z2 = 0;             // cold-water price
    double z3 = 0;             // electricity price
    double z4 = 0;             // gas price
    bool sharedWater = false;  // expand11: cold water at a flat amount per occupant
    double waterPerPerson = 0; // expand12
    bool occupied = false;     // expand10; lease() sets it
    QDate paidUntil{};         // zjyxq; lease() sets it
    double balance = 0;        // yskye; lease() resets it as the check-in does
    qint64 roomType = 2;       // expand8, a room type of the seed rows ("单间")
};
qint64 room(TDM& dm, const RoomParams& p = {});

// A client (baseinfo kind 2), active.
struct ClientParams {
    QString name = QStringLiteral("张三");
    QString phone = QStringLiteral("13800000000");           // expand4
    QString idNumber = QStringLiteral("110101199003070011"); // expand2
};
qint64 client(TDM& dm, const ClientParams& p = {});

// An active lease (`client_into`) of `room` for `client`, saved as the check-in saves it:
// first-period amounts and paid-until date by the rent-cycle rules, the room occupied with
// the lease's rent and paid-until date and the lease's balance (0), the client linked to
// the room.
struct LeaseParams {
    qint64 room = 0;
    qint64 client = 0;
    QString type = QStringLiteral("月交租"); // jzlx
    int settlementDay = 9;                   // jfdate, 0 for month end
    QDate start{};                           // startdate, also the date of the readings
    QDate end{};                             // enddate; by default a year less a day
    std::optional<double> rent{};            // fwzj; by default the room's rent
    std::optional<double> deposit{};         // sbyj; by default the room's deposit
    int occupants = 1;                       // jznum
    double ls = 0, rs = 0, df = 0, mq = 0;   // readings at check-in
    bool waterNotCharged = false;            // isls
    QDate paidUntil{};                       // overrides the computed zjyxq and zjyxq_zx
};
qint64 lease(TDM& dm, const LeaseParams& p);

} // namespace Builders
