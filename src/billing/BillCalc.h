#pragma once

#include "leasing/RentCycle.h"

#include <QDate>
#include <QString>

#include <optional>

// The monthly bill of one room: previous readings, usages, charges, rent, fees and total.
// The functions work on a plain copy of the bill's columns; the caller reads the lease, the
// room, the tenant and the previous bill, and copies the filled columns back into the row.

// Custom meter names from fields.ini (keys rs, ls, db, mq). Messages fall back to the usual
// names when a key is empty.
struct MeterNames {
    QString rs;
    QString ls;
    QString db;
    QString mq;
};

// The run-time settings the bill reads.
struct BillSettings {
    bool ismoney = false; // round amounts to whole numbers
    bool iscb = false;    // meters read every month: flat water is one month's amount
    QString fyx_sf;       // "1": fixed and custom fees on every bill
    bool md3 = false;     // electricity surcharge on
    int md1 = 0;          // surcharge step in units; 0 or less means no surcharge
    int md2 = 0;          // extra units per step
    MeterNames names;
};

// Fills the surcharge values from the settings texts: `md3` is on when it reads "True" (any
// case) or "1"; `md1` and `md2` are whole numbers, 0 when the text holds no number.
void SetSurchargeFromTexts(BillSettings& settings, const QString& md1, const QString& md2,
                           const QString& md3);

// The columns of a bill (`cb`) that the computation reads and writes.
struct Bill {
    qint64 kh_id = 0;
    int bm_id = 0;
    QString jzlx;
    int jfdate = 0;
    int jfdate1 = 0;
    QString cb_year;  // four digits
    QString cb_month; // two digits
    int thismonth = 0;
    int upthismonth = 0;
    int mans = 0;
    QString lxr;
    QString lxdh;
    QString sfzh;

    QDate up_cbdatetime;
    QDate cbdatetime;
    QDate cb_update;
    QDate cb_thisdate;
    QDate zjyxq;

    // Cold water; `isls` is the meter-replaced flag (换表).
    double ls = 0, upls = 0, lsyl = 0, lsfy = 0, sfprice = 0, up_ls1 = 0;
    bool isls = false;
    // Hot water.
    double rs = 0, uprs = 0, rsyl = 0, rsfy = 0, rsprice = 0, up_rs1 = 0;
    bool isrs = false;
    // Electricity; `zjdf` are the surcharge units.
    double df = 0, upydl = 0, ydl = 0, ydfy = 0, dfprice = 0, zjdf = 0, up_db1 = 0;
    bool isdb = false;
    // Gas.
    double mq = 0, upmqyl = 0, mqyl = 0, mqfy = 0, mqprice = 0, up_mq1 = 0;
    bool ismq = false;

    double fwzj = 0;
    double dsf = 0;
    double swf = 0;
    double field1 = 0, field2 = 0, field3 = 0, field4 = 0, field5 = 0, field6 = 0;
    double dsf1 = 0;
    double swf1 = 0;
    double znj = 0;
    double up_yskye = 0;
    double zj = 0;
    double ysje = 0;
    double ssje = 0;
};

// The active lease of the room.
struct BillLease {
    qint64 kh_id = 0;
    QString jzlx;
    int jfdate = 0;
    int jznum = 0; // occupants
    // The tenant is not charged for that meter.
    bool isls = false;
    bool isrs = false;
    bool isdf = false;
    bool ismq = false;
    // Readings and their date at check-in.
    double ls = 0, rs = 0, df = 0, mq = 0;
    QDate cs_cb_date;
};

// The room of the lease.
struct BillRoom {
    int bm_id = 0;
    QDate zjyxq;           // paid-until date
    double yskye = 0;      // balance carried into the next bill
    double expand5 = 0;    // monthly rent
    RoomFees fees;         // fixed and custom monthly fees
    bool expand11 = false; // cold water shared, charged per occupant
    double expand12 = 0;   // shared cold water per occupant
    double z1 = 0;         // hot-water price
    double z2 = 0;         // cold-water price
    double z3 = 0;         // electricity price
    double z4 = 0;         // gas price
};

// The tenant (client record).
struct BillClient {
    QString name;
    QString expand4; // phone
    QString expand2; // identity number
};

// The bill a new bill continues from.
struct PreviousBill {
    double ls = 0, rs = 0, df = 0, mq = 0;
    double lsyl = 0, rsyl = 0, ydl = 0, mqyl = 0;
    QDate cbdatetime;
};

struct BillOutcome {
    bool ok = true;
    QString message; // the refusal shown to the operator
    bool rentDue = false;
    double flatWater = 0;
};

// Text shown when the room has no active lease (or its room record is gone).
QString NoLeaseMessage();

// Previous readings, usages and dates of a new bill for `month` ("yyyymm"). `previous` is the
// newest valid bill of the previous-period month, else of the month before, else none (the
// check-in readings are used). Returns the previous-period month written to `upthismonth`.
QString FillPreviousReadings(Bill& bill, const QString& month, int jfdate, const QString& type,
                             const std::optional<PreviousBill>& previous, const BillLease& lease,
                             const BillRoom& room);

// Tenant name, phone and identity number; empty when the client record is gone.
void FillContact(Bill& bill, const std::optional<BillClient>& client);

// Rent, fees, flat water and contact of the bill for `month`, then ComputeBill. Refused
// without touching the bill when the lease or its room has disappeared.
BillOutcome BuildBill(Bill& bill, const QString& month, const std::optional<BillLease>& lease,
                      const std::optional<BillRoom>& room, const std::optional<BillClient>& client,
                      const BillSettings& settings);

// Usages, charges and total. A lower reading without 换表 is refused with the meter's message;
// the meters before it keep what was written.
BillOutcome ComputeBill(Bill& bill, const BillLease& lease, const BillRoom& room, double flatWater,
                        const BillSettings& settings);

// Extra electricity units for a usage: `md2` for every started `md1` units beyond the first
// `md1`.
double SurchargeUnits(double ydl, const BillSettings& settings);

// Total after the operator edited single amounts; the only total that adds the late fee.
// Sets `zj`, `ysje` and `ssje`.
void ApplyEditedTotal(Bill& bill, bool ismoney);

// A paid bill whose readings were corrected: usages, charges and total again by the rules of
// ComputeBill and ApplyEditedTotal, at the bill's own prices and with the balance it carried
// in (the room's may have moved on since). The money received `ssje` stays as it was. A
// refused reading leaves the bill untouched.
BillOutcome RecomputeCorrectedBill(Bill& bill, const BillLease& lease, const BillSettings& settings);

// Dates of the bill on saving it from the reading window (settlement day, reading date,
// paid-until date).
// `rentDue` is what BuildBill reported for the bill.
void ApplySavedBillDates(Bill& bill, bool firstSave, const QDate& roomPaidUntil, bool rentDue);
