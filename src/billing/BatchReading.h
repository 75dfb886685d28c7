#pragma once

#include "billing/AbnormalUsage.h"
#include "billing/BillCalc.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

class TDM;

// Reading every let room of a month in one grid: the rooms not yet read that month, their
// previous readings, the current readings as typed, usages and charges computed by the same
// bill rules as a single reading, and one save that writes all bills together.
class BatchReading {
public:
    enum class Meter { ColdWater, Electricity, HotWater, Gas };

    struct Row {
        qint64 roomId = 0;
        QString roomCode;    // fw_code
        QString displayCode; // fwcode
        QString office;      // glc
        QString waterMeter;  // zsb
        QString electricMeter;
        QDate leaseStart;
        bool due = false;       // the room's paid-until date lies in the month
        bool firstBill = false; // no earlier bill of this tenant: no usage check
        BillLease lease;
        BillRoom room;
        std::optional<BillClient> client;
        Bill bill;          // previous readings filled; current readings as typed
        bool typed = false; // the operator entered a reading in this row
        // Computed from the typed readings.
        Bill computed;
        QString refusal; // why this row cannot be saved; empty when it can
        QList<AbnormalUsage> abnormal;
    };

    struct SaveResult {
        bool ok = false;     // false: nothing was written
        QList<qint64> saved; // new bill ids
        QList<int> refused;  // rows not saved (see their refusal)
    };

    // The rooms of `month` ("yyyymm"): every occupied room with an active lease and no valid
    // bill of that month, the rooms whose paid-until date lies in the month first (as the
    // reading reminder lists them), then by room order.
    void Load(TDM& dm, const QString& month);

    const QString& month() const { return m_month; }
    const QVector<Row>& rows() const { return m_rows; }
    int rowCount() const { return m_rows.size(); }

    double reading(int row, Meter meter) const;
    double previousReading(int row, Meter meter) const;
    // A typed current reading; computes the row again.
    void setReading(int row, Meter meter, double value);
    // Meter replaced (换表) with the usage typed directly.
    void setReplaced(int row, Meter meter, bool replaced, double usage);

    // Rows the operator typed that would be refused or are abnormal.
    QList<int> abnormalRows() const;

    // Writes a bill for every typed row that the reading rules accept, all in one
    // transaction with one audit row; refused rows keep their reason and are not saved.
    // When an abnormal usage is among them the operator is asked once. Saved rows leave
    // the grid.
    SaveResult Save(TDM& dm);

private:
    void compute(Row& row) const;
    QString m_month;
    BillSettings m_settings;
    UsageThresholds m_thresholds;
    QVector<Row> m_rows;
};
