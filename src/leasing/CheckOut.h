#pragma once

#include "masterdata/Picked.h"
#include "reports/PrintTemplate.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Dataset;
class TDM;

// Checking a tenant out of a room: the final readings with their usages and charges, the
// settlement sheet (table `tf`) and its confirmation, which ends the lease, frees the room and
// retires its bills in one transaction.

// One value per meter, in the order of the columns: hot water, cold water, electricity, gas.
struct MeterValues {
    double rs = 0;
    double ls = 0;
    double df = 0;
    double mq = 0;
};

// What the readings step hands to the settlement sheet.
struct CheckOutReadings {
    MeterValues previous;
    MeterValues final;
    MeterValues usage;
    MeterValues charge;
    double balance = 0; // carried by the tenant; positive = owed
};

// What the meter charges of a check-out depend on.
struct CheckOutMeterTerms {
    QString rentalType;       // the room's `expand18`; only "房屋出租" charges the meters
    MeterValues prices;       // the room's `z1`..`z4`
    bool sharedWater = false; // the room's `expand11`
    double flatWater = 0;     // room `expand12` x lease `jznum`
    QString jzlx;             // payment type of the lease
};

// Usages and charges of the final readings. A room let as anything but "房屋出租" charges no
// meter; a shared-cold-water room charges its flat amount for the payment cycle instead of
// the cold-water meter.
CheckOutReadings ChargesOfReadings(const MeterValues& previous, const MeterValues& current,
                                   double balance, const CheckOutMeterTerms& terms);

// The figures of the settlement sheet that the amount handed back depends on.
struct SettlementFigures {
    double yj = 0;    // deposit to hand back
    double thfz = 0;  // rent still due
    double yskye = 0; // balance carried by the tenant; negative is a credit
    double rsfy = 0, lsfy = 0, ydfy = 0, mqfy = 0;
    double dsf = 0, swf = 0;
    double field[6] = {0, 0, 0, 0, 0, 0};
};

// The amount handed back (`tfje`): the deposit less everything still owed; negative when the
// tenant owes more than the deposit.
double SettlementAmount(const SettlementFigures& figures, bool ismoney);

// One check-out of the room the rooms window picked.
class CheckOut {
public:
    CheckOut(TDM& dm, const PickedRoom& room);

    // The readings dialog opens: the room's active lease, and the previous readings and
    // balance from the tenant's newest bill of the room (the check-in readings for a daily
    // lease or before the first bill).
    void Load();

    const PickedRoom& room() const { return m_room; }
    bool hasLease() const { return m_hasLease; }
    QString tenantName() const { return m_tenantName; }
    qint64 tenantId() const { return m_tenantId; }
    QString paymentType() const { return m_terms.jzlx; }
    QDate leaseStart() const { return m_leaseStart; }
    // The date of the readings the dialog shows as previous.
    QDate lastReadingDate() const { return m_lastReadingDate; }
    // The readings the dialog shows at first (previous and current boxes alike).
    const MeterValues& startReadings() const { return m_startReadings; }
    double balance() const { return m_balance; }
    const CheckOutMeterTerms& meterTerms() const { return m_terms; }

    // "确定" of the readings dialog: usages and charges with the room's unit prices.
    void ApplyReadings(const MeterValues& previous, const MeterValues& current);
    const CheckOutReadings& readings() const { return m_readings; }

    // The settlement sheet opens: fills the appended row of `tf` (dataset over `tf`, in
    // insert state) from the room, the lease, the tenant and the readings, and settles it.
    void FillRecord(Dataset& tf);

    // The settlement rule on the sheet's current row: `tfje` from the other amounts.
    static void Settle(Dataset& tf);
    // The operator leaves the box of `field`: an empty box becomes 0; a box that is no number
    // is told and nothing is recomputed (false); any other box but `tfje` settles again.
    static bool LeaveBox(Dataset& tf, const QString& field);
    // The amount boxes of the sheet that the settlement rule watches.
    static QStringList amountFields();

    // True (and the operator told) when the room has bills not paid yet; check-out waits.
    bool HasUnpaidBills() const;

    enum class Outcome { Done, UnpaidBills, Refused, Failed };
    // "确定" of the sheet: with no unpaid bills, writes the check-out record, ends the room's
    // lease, frees and clears the room, makes the tenant inactive when no other lease is left,
    // removes the room's kind-14 entries and retires the room's bills, with an audit row, all
    // in one transaction. On a failure nothing is changed and the operator is told.
    Outcome Confirm(Dataset& tf);

    static QString unpaidBillsText();
    static QString failedText();

private:
    TDM& m_dm;
    PickedRoom m_room;
    bool m_hasLease = false;
    QString m_tenantName;
    qint64 m_tenantId = 0;
    QDate m_leaseStart;
    QDate m_lastReadingDate;
    MeterValues m_startReadings;
    double m_balance = 0;
    CheckOutMeterTerms m_terms;
    CheckOutReadings m_readings;
};

// The printed check-out sheet.
namespace CheckOutSheet {
QString templateName(); // "report\Check-out.frf"
// The named texts: fee names and meter names followed by "：".
ReportTexts texts();
// Opens the check-out record `id` into `print`; false (and "没有数据打印" told) when there is
// none to print.
bool LoadPrintRecord(Dataset& print, const QString& id);
// The setting "1" prints the sheet as soon as a check-out is confirmed.
bool printsAtOnce();
} // namespace CheckOutSheet
