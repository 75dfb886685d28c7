#pragma once

#include "billing/BillCalc.h"

#include <QList>
#include <QString>

class Connection;

// Flags a meter whose usage jumps against the usage of the bill the previous readings came
// from. The thresholds are the settings row's rs3, ls3, df3 and mq3; 0 switches a meter's
// check off.
struct UsageThresholds {
    double rs = 0; // hot water
    double ls = 0; // cold water
    double df = 0; // electricity
    double mq = 0; // gas

    // The settings row of the database; all 0 when there is none.
    static UsageThresholds load(Connection& connection);
};

struct AbnormalUsage {
    QString meter;  // custom name of the meter ("冷水", "电表", ...)
    QString column; // usage column of the bill: lsyl, rsyl, ydl or mqyl
    double usage = 0;
    double previousUsage = 0;
    double difference = 0; // absolute
    double threshold = 0;
};

// The meters of `bill` whose usage differs from its previous usage (up_ls1, up_rs1, up_db1,
// up_mq1) by at least the threshold. No meter is checked on a tenant's first bill, nor a
// meter marked replaced (换表).
QList<AbnormalUsage> FindAbnormalUsages(const Bill& bill, const UsageThresholds& thresholds,
                                        const MeterNames& names, bool firstBill);

// The question asked once before such a reading is saved.
QString AbnormalUsageQuestion(const QString& roomCode, const QList<AbnormalUsage>& found);

// A bill of a room for a month whose usage the analysis flags.
struct AbnormalBill {
    qint64 billId = 0;
    QString roomCode;
    QString tenant;
    AbnormalUsage usage;
};

// Every flagged usage of the valid bills of `month` ("yyyymm"), by room order.
QList<AbnormalBill> AbnormalBillsOfMonth(Connection& connection, const QString& month,
                                         const UsageThresholds& thresholds,
                                         const MeterNames& names);
