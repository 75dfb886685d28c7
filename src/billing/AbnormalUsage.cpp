/*
 * Checks each meter of a bill for a usage that jumps against the usage its previous readings came
 * from, using thresholds read from the settings table cs. The kMeters table ties every meter to
 * its bill fields, threshold, custom name and column through pointers to members, so one loop
 * handles all four meters. FindAbnormalUsages judges a single bill, and AbnormalUsageQuestion
 * turns its result into the question asked before saving. AbnormalBillsOfMonth loads every valid
 * bill of a month, decides from a count of earlier bills whether each is a first bill, and passes
 * each one through the same check.
 */
#include "billing/AbnormalUsage.h"

#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"

#include <QLocale>

#include <cmath>

namespace {

// Whitespace-only custom names count as empty and fall back to the built-in name; other names are
// returned trimmed.
QString nameOr(const QString& custom, const char16_t* fallback) {
    return custom.trimmed().isEmpty() ? QString::fromUtf16(fallback) : custom.trimmed();
}

// Twelve significant digits with 'g' print 12.5 as "12.5" without trailing zeros, and hide binary
// noise such as 0.30000000000000004, which shows as "0.3".
QString number(double v) {
    return QString::number(v, 'g', 12);
}

struct Meter {
    double Bill::*usage;
    double Bill::*previous;
    bool Bill::*replaced;
    double UsageThresholds::*threshold;
    QString MeterNames::*name;
    const char16_t* fallback;
    const char* column;
};

// The order of these entries sets the order of the flagged meters in the list and in the question:
// cold water, hot water, electricity, gas. Electricity uses the threshold df and the name db.
const Meter kMeters[] = {
    {&Bill::lsyl, &Bill::up_ls1, &Bill::isls, &UsageThresholds::ls, &MeterNames::ls, u"冷水",
     "lsyl"},
    {&Bill::rsyl, &Bill::up_rs1, &Bill::isrs, &UsageThresholds::rs, &MeterNames::rs, u"热水",
     "rsyl"},
    {&Bill::ydl, &Bill::up_db1, &Bill::isdb, &UsageThresholds::df, &MeterNames::db, u"电表", "ydl"},
    {&Bill::mqyl, &Bill::up_mq1, &Bill::ismq, &UsageThresholds::mq, &MeterNames::mq, u"煤气",
     "mqyl"},
};

} // namespace

UsageThresholds UsageThresholds::load(Connection& connection) {
    UsageThresholds t;
    Dataset ds(&connection);
    AllClasses().dataType.OpenSql(QStringLiteral("select rs3,ls3,df3,mq3 from cs"), ds);
    // Without a settings row every threshold stays 0, which switches off all four checks.
    if (ds.isEmpty())
        return t;
    t.rs = ds.fieldByName(QStringLiteral("rs3")).asFloat();
    t.ls = ds.fieldByName(QStringLiteral("ls3")).asFloat();
    t.df = ds.fieldByName(QStringLiteral("df3")).asFloat();
    t.mq = ds.fieldByName(QStringLiteral("mq3")).asFloat();
    return t;
}

QList<AbnormalUsage> FindAbnormalUsages(const Bill& bill, const UsageThresholds& thresholds,
                                        const MeterNames& names, bool firstBill) {
    QList<AbnormalUsage> found;
    if (firstBill)
        return found;
    for (const Meter& m : kMeters) {
        const double threshold = thresholds.*m.threshold;
        // A threshold of 0 or below skips the meter, and so does a meter marked replaced on this
        // bill.
        if (threshold <= 0 || bill.*m.replaced)
            continue;
        // The absolute value flags a drop as well as a rise: a usage of 10 against a previous 30
        // gives 20.
        const double difference = std::fabs(bill.*m.usage - bill.*m.previous);
        // Usages are typed with a few decimals at most; compare at that precision so that a
        // difference equal to the threshold is not missed by a binary remainder.
        if (std::round(difference * 1e6) < std::round(threshold * 1e6))
            continue;
        // Reached only when the difference, rounded at a millionth, is at least the threshold. A
        // difference of 0.2999999999999998 against a threshold of 0.3 rounds to 300000 on both
        // sides, so the meter is flagged.
        found.append({nameOr(names.*m.name, m.fallback), QString::fromLatin1(m.column),
                      bill.*m.usage, bill.*m.previous, difference, threshold});
    }
    return found;
}

QString AbnormalUsageQuestion(const QString& roomCode, const QList<AbnormalUsage>& found) {
    QString text = roomCode + QStringLiteral("的用量异常：\n");
    for (const AbnormalUsage& a : found)
        text += a.meter + QStringLiteral("本月用量") + number(a.usage) +
                QStringLiteral("，上次用量") + number(a.previousUsage) + QStringLiteral("，相差") +
                number(a.difference) + QStringLiteral("（异常设置：") + number(a.threshold) +
                QStringLiteral("）\n");
    return text + QStringLiteral("是否确定保存?");
}

QList<AbnormalBill> AbnormalBillsOfMonth(Connection& connection, const QString& month,
                                         const UsageThresholds& thresholds,
                                         const MeterNames& names) {
    QList<AbnormalBill> out;
    // A bill without an earlier valid bill of the same tenant in the room is the first one
    // after check-in: its previous usages are no usages.
    Dataset ds(&connection);
    // earlier counts the valid bills of the same room (fw_id) and tenant (kh_id) from months
    // before this bill's month; rows are ordered by bm_id, then room code.
    AllClasses().dataType.OpenSql(
        QStringLiteral("select a.id,a.fw_code,a.lxr,a.lsyl,a.up_ls1,a.isls,a.rsyl,a.up_rs1,"
                       "a.isrs,a.ydl,a.up_db1,a.isdb,a.mqyl,a.up_mq1,a.ismq,"
                       "(select count(*) from cb p where p.fw_id=a.fw_id and p.kh_id=a.kh_id "
                       "and p.istrue=true and p.thismonth<a.thismonth) as earlier "
                       "from cb a where a.istrue=true and a.thismonth=") +
            SqlText::number(month) + QStringLiteral(" order by a.bm_id,a.fw_code"),
        ds);
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.setRow(row);
        Bill bill;
        bill.lsyl = ds.fieldByName(QStringLiteral("lsyl")).asFloat();
        bill.up_ls1 = ds.fieldByName(QStringLiteral("up_ls1")).asFloat();
        bill.isls = ds.fieldByName(QStringLiteral("isls")).asBoolean();
        bill.rsyl = ds.fieldByName(QStringLiteral("rsyl")).asFloat();
        bill.up_rs1 = ds.fieldByName(QStringLiteral("up_rs1")).asFloat();
        bill.isrs = ds.fieldByName(QStringLiteral("isrs")).asBoolean();
        bill.ydl = ds.fieldByName(QStringLiteral("ydl")).asFloat();
        bill.up_db1 = ds.fieldByName(QStringLiteral("up_db1")).asFloat();
        bill.isdb = ds.fieldByName(QStringLiteral("isdb")).asBoolean();
        bill.mqyl = ds.fieldByName(QStringLiteral("mqyl")).asFloat();
        bill.up_mq1 = ds.fieldByName(QStringLiteral("up_mq1")).asFloat();
        bill.ismq = ds.fieldByName(QStringLiteral("ismq")).asBoolean();
        // No earlier bill means this is the tenant's first bill in the room, so FindAbnormalUsages
        // returns nothing for it.
        const bool first = ds.fieldByName(QStringLiteral("earlier")).asInteger() == 0;
        // One entry is added per flagged meter, so a bill with two flagged meters appears twice,
        // both times with its id, room code and tenant.
        for (const AbnormalUsage& a : FindAbnormalUsages(bill, thresholds, names, first))
            out.append({ds.fieldByName(QStringLiteral("id")).asLargeInt(),
                        ds.fieldByName(QStringLiteral("fw_code")).asString(),
                        ds.fieldByName(QStringLiteral("lxr")).asString(), a});
    }
    return out;
}
