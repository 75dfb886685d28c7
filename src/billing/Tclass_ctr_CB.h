#pragma once

#include "billing/BillCalc.h"

#include <QString>

class Dataset;

// The bill calculator on the current row of a bill dataset (`cb`, in insert or edit state):
// it reads the room's active lease, the room, the tenant and the previous bill, and fills the
// row through the bill rules. Refusals are shown to the operator. The settings are the
// run-time settings of the data module.
class Tclass_ctr_CB {
public:
    static Tclass_ctr_CB& instance();

    // Results passed between the steps of one bill.
    QString PrevMonth;    // previous-period month found by FillPreviousReadings
    double FlatWater = 0; // flat cold-water amount of the bill; 0 when the meter is used
    bool RentDue = false; // the bill month is a rent month of the lease

    // Previous readings, usages and dates of a new bill for `month` ("yyyymm") of `roomId`
    // with the lease's payment type and settlement day (as text; nothing is done when empty).
    void FillPreviousReadings(Dataset& bill, const QString& month, const QString& roomId,
                              const QString& type, const QString& jfdate);

    // Rent, fees, flat water and tenant of the bill, then ComputeBill. False when a reading
    // is refused or the room has no active lease any more.
    bool BuildBill(Dataset& bill, const QString& roomId, const QString& month);

    // Tenant name, phone and identity number of the bill.
    void FillContact(Dataset& bill, const QString& clientId);

    // Usages, charges and total of the bill's room (its `fw_id`). A lower reading without
    // 换表 is refused with the meter's message; the meters before it keep their values.
    bool ComputeBill(Dataset& bill);

    // Total after the operator changed single amounts (the only total with the late fee).
    void ApplyEditedTotal(Dataset& bill);

    // Dates of the bill when the reading window saves it: settlement day, reading date and
    // the paid-until date it extends the room to. `firstSave` for a bill not saved before.
    void ApplySavedDates(Dataset& bill, bool firstSave);

    // The settings of the bill rules, from the run-time settings.
    static BillSettings CurrentSettings();

    // The bill columns of the current row, and all of them written back.
    static Bill ReadBill(Dataset& bill);
    static void WriteBill(Dataset& bill, const Bill& values);
    // The bill columns as stored (dates as yyyy-mm-dd, flags as 1/0), by column name.
    static QList<QPair<QString, QVariant>> StoredColumns(const Bill& values);
};
