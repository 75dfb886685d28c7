/*
 * Computes a room's monthly bill on a plain Bill value. FillPreviousReadings seeds the previous
 * and current readings from the last bill or from the check-in readings. BuildBill adds rent,
 * fees, flat water and contact, then calls ComputeBill, which derives each meter's usage and
 * charge in a fixed order and totals them. RecomputeCorrectedBill reruns ComputeBill on a copy at
 * the bill's own prices for a corrected paid bill. ApplySavedBillDates sets the settlement,
 * reading and paid-until dates from the stored year and month.
 */
#include "billing/BillCalc.h"

#include <cmath>

namespace {

// An empty custom name falls back to the built-in meter name.
QString nameOr(const QString& custom, const char16_t* fallback) {
    return custom.isEmpty() ? QString::fromUtf16(fallback) : custom;
}

// Cold water uses the unbracketed form; the other meters put the meter name in parentheses.
QString lowerReadingMessage(const QString& meter, bool bracketed) {
    const QString tail = QStringLiteral("本月刻度不能小于上月或初始刻度,请核对!");
    if (!bracketed)
        return meter + QStringLiteral("刻度") + tail;
    return QStringLiteral("(") + meter + QStringLiteral("刻度)") + tail;
}

// Whole number nearest to x, ties to even.
double roundHalfEven(double x) {
    // Rounds to the nearest whole number, with a fraction of exactly .5 going to the even
    // neighbour: 2.5 gives 2, 3.5 gives 4 and 2.6 gives 3.
    double result = std::floor(x);
    const double fraction = x - result;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(result, 2.0) != 0))
        result += 1;
    return result;
}

// Sums the six custom fees plus dsf and swf; rent, meter charges and the balance are added
// separately.
double feeSum(const Bill& bill) {
    return bill.field1 + bill.field2 + bill.field3 + bill.field4 + bill.field5 + bill.field6 +
           bill.dsf + bill.swf;
}

BillOutcome refused(const QString& message) {
    BillOutcome outcome;
    outcome.ok = false;
    outcome.message = message;
    return outcome;
}

} // namespace

void SetSurchargeFromTexts(BillSettings& settings, const QString& md1, const QString& md2,
                           const QString& md3) {
    // Truncates toward zero, so "7.9" gives 7 and "-2.5" gives -2; text that is not a number gives
    // 0.
    auto whole = [](const QString& text) {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok ? static_cast<int>(std::trunc(value)) : 0;
    };
    const QString on = md3.trimmed();
    // The on flag compares the trimmed text, so " true " also counts as on.
    settings.md3 =
        on.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || on == QLatin1String("1");
    settings.md1 = whole(md1);
    settings.md2 = whole(md2);
}

QString NoLeaseMessage() {
    return QStringLiteral("该房间还未出租,不能进行抄表处理!");
}

QString FillPreviousReadings(Bill& bill, const QString& month, int jfdate, const QString& type,
                             const std::optional<PreviousBill>& previous, const BillLease& lease,
                             const BillRoom& room) {
    const QString prevMonth = PreviousPeriodMonth(month, type);

    PreviousBill from;
    if (previous) {
        from = *previous;
    } else {
        // First bill after check-in: continue from the readings taken at check-in.
        from.ls = lease.ls;
        from.rs = lease.rs;
        from.df = lease.df;
        from.mq = lease.mq;
        from.cbdatetime = lease.cs_cb_date;
    }

    // With no previous bill, `from` keeps its zero usages and the check-in date, so up_ls1 and the
    // other previous usages start at 0.
    bill.up_cbdatetime = from.cbdatetime;
    bill.up_yskye = room.yskye;
    bill.upthismonth = prevMonth.toInt();
    bill.upls = from.ls;
    bill.uprs = from.rs;
    bill.upydl = from.df;
    bill.upmqyl = from.mq;
    // The operator types the new readings over the previous ones.
    bill.ls = from.ls;
    bill.rs = from.rs;
    bill.df = from.df;
    bill.mq = from.mq;
    bill.up_ls1 = from.lsyl;
    bill.up_rs1 = from.rsyl;
    bill.up_db1 = from.ydl;
    bill.up_mq1 = from.mqyl;

    // The period dates depend only on the month, settlement day and billing type.
    const PeriodDates period = BillPeriodDates(month, jfdate, type);
    bill.cb_update = period.cb_update;
    bill.cb_thisdate = period.cb_thisdate;
    return prevMonth;
}

void FillContact(Bill& bill, const std::optional<BillClient>& client) {
    bill.lxr = client ? client->name : QString();
    bill.lxdh = client ? client->expand4 : QString();
    bill.sfzh = client ? client->expand2 : QString();
}

BillOutcome BuildBill(Bill& bill, const QString& month, const std::optional<BillLease>& lease,
                      const std::optional<BillRoom>& room, const std::optional<BillClient>& client,
                      const BillSettings& settings) {
    // The lease may have been ended, or the room deleted, since the room was chosen.
    if (!lease || !room)
        return refused(NoLeaseMessage());

    const QString& type = lease->jzlx;
    bill.bm_id = room->bm_id;
    bill.kh_id = lease->kh_id;
    bill.jfdate = lease->jfdate;
    // The days of the month, such as 30 for a thirty-day month, not the lease's jfdate.
    bill.jfdate1 = DaysInMonthKey(month); // the save puts the settlement day here
    bill.mans = lease->jznum;

    // rentDue from here decides, through FeeForCycle, whether this cycle's fees are charged, and
    // it is passed on to ApplySavedBillDates.
    const MonthRent rent = RentForMonth(type, month, room->zjyxq, room->expand5);
    bill.fwzj = rent.rent;

    auto fee = [&](double v) { return FeeForCycle(type, v, rent.rentDue, settings.fyx_sf); };
    bill.dsf = fee(room->fees.expand13);
    bill.swf = fee(room->fees.expand14);
    bill.field1 = fee(room->fees.field1);
    bill.field2 = fee(room->fees.field2);
    bill.field3 = fee(room->fees.field3);
    bill.field4 = fee(room->fees.field4);
    bill.field5 = fee(room->fees.field5);
    bill.field6 = fee(room->fees.field6);
    // dsf1 and swf1 keep copies of the cycle's charges.
    bill.dsf1 = bill.dsf;
    bill.swf1 = bill.swf;

    // The shared per-occupant amount is occupants times expand12, e.g. 3 × 10 = 30, before
    // FlatWaterFee applies its rules.
    const double flatWater = FlatWaterFee(room->expand11, lease->isls, type,
                                          lease->jznum * room->expand12, settings.iscb);
    FillContact(bill, client);

    // A refusal from ComputeBill is returned with rentDue and flatWater still filled.
    BillOutcome outcome = ComputeBill(bill, *lease, *room, flatWater, settings);
    outcome.rentDue = rent.rentDue;
    outcome.flatWater = flatWater;
    return outcome;
}

double SurchargeUnits(double ydl, const BillSettings& settings) {
    // No surcharge unless it is switched on with a positive step.
    if (!settings.md3 || settings.md1 <= 0)
        return 0;
    // Example with md1 = 100 and md2 = 10: usage 250 gives 249 / 100 = 2 steps and 2 × 10 + 10 =
    // 30 units; usage 101 gives 1 step and 20 units; usage 100 gives 0 steps.
    const auto steps = static_cast<long long>(roundHalfEven(ydl - 1)) / settings.md1;
    const long long units = steps * settings.md2 + settings.md2;
    // Zero steps leave units equal to md2, which is reported as 0, so usages up to md1 carry no
    // surcharge.
    return units == settings.md2 ? 0 : static_cast<double>(units);
}

BillOutcome ComputeBill(Bill& bill, const BillLease& lease, const BillRoom& room, double flatWater,
                        const BillSettings& settings) {
    BillOutcome outcome;
    outcome.flatWater = flatWater;

    // Cold water. A flat shared amount replaces the meter.
    if (lease.isls) {
        // A meter the tenant is not charged for has all its values zeroed, including the readings.
        bill.upls = bill.lsyl = bill.ls = bill.lsfy = 0;
    } else {
        const double d = bill.ls - bill.upls;
        // A flat amount sets usage to 0 and skips the lower-reading check.
        if (flatWater != 0) {
            bill.lsyl = 0;
        } else if (!bill.isls) {
            if (d < 0)
                return refused(lowerReadingMessage(nameOr(settings.names.ls, u"冷水"), false));
            bill.lsyl = d;
        } // a replaced meter keeps the usage typed by the operator
        // sfprice is set only when metered, so a flat-water bill keeps sfprice 0;
        // RecomputeCorrectedBill uses that to detect flat water.
        if (flatWater != 0) {
            bill.lsfy = flatWater;
        } else {
            bill.sfprice = room.z2;
            bill.lsfy = bill.lsyl * room.z2;
        }
    }

    // Hot water.
    if (lease.isrs) {
        // Hot water, electricity and gas follow the same pattern: an uncharged meter is zeroed, a
        // replaced meter keeps its typed usage, and otherwise a reading below the previous one is
        // refused.
        bill.uprs = bill.rsyl = bill.rs = bill.rsfy = 0;
    } else {
        if (!bill.isrs) {
            const double d = bill.rs - bill.uprs;
            if (d < 0)
                return refused(lowerReadingMessage(nameOr(settings.names.rs, u"热水"), true));
            bill.rsyl = d;
        }
        bill.rsprice = room.z1;
        bill.rsfy = bill.rsyl * room.z1;
    }

    // Electricity, with the surcharge units.
    if (lease.isdf) {
        bill.upydl = bill.ydl = bill.df = bill.ydfy = 0;
    } else {
        if (!bill.isdb) {
            const double d = bill.df - bill.upydl;
            if (d < 0)
                return refused(lowerReadingMessage(nameOr(settings.names.db, u"电表"), true));
            bill.ydl = d;
        }
        // The surcharge units come from the usage after any replaced-meter usage is applied.
        bill.zjdf = SurchargeUnits(bill.ydl, settings);
        bill.dfprice = room.z3;
        // Surcharge units are billed at the same price: usage 250 with 30 extra units at 0.5 gives
        // 140.
        bill.ydfy = (bill.ydl + bill.zjdf) * room.z3;
    }

    // Gas.
    if (lease.ismq) {
        bill.upmqyl = bill.mqyl = bill.mq = bill.mqfy = 0;
    } else {
        if (!bill.ismq) {
            const double d = bill.mq - bill.upmqyl;
            if (d < 0)
                return refused(lowerReadingMessage(nameOr(settings.names.mq, u"煤气"), true));
            bill.mqyl = d;
        }
        bill.mqprice = room.z4;
        bill.mqfy = bill.mqyl * room.z4;
    }

    bill.up_yskye = room.yskye;
    // The late fee znj is left out here. For example, rent 1000 + cold water 30 + electricity 120
    // + fees 50 + balance -20 gives 1180 before rounding. Amount due and amount paid are both
    // reset to the total.
    bill.zj = RoundAmount(bill.fwzj + bill.lsfy + bill.rsfy + bill.ydfy + feeSum(bill) + bill.mqfy +
                              bill.up_yskye,
                          settings.ismoney);
    bill.ysje = bill.zj;
    bill.ssje = bill.zj;
    return outcome;
}

void ApplyEditedTotal(Bill& bill, bool ismoney) {
    // The same sum as ComputeBill plus znj.
    bill.zj = RoundAmount(bill.fwzj + bill.lsfy + bill.rsfy + bill.ydfy + bill.znj + feeSum(bill) +
                              bill.mqfy + bill.up_yskye,
                          ismoney);
    bill.ysje = bill.zj;
    bill.ssje = bill.zj;
}

BillOutcome RecomputeCorrectedBill(Bill& bill, const BillLease& lease,
                                   const BillSettings& settings) {
    // Prices and the carried balance are taken from the bill itself, so later changes to the room
    // do not affect the correction.
    BillRoom room;
    room.z1 = bill.rsprice;
    room.z2 = bill.sfprice;
    room.z3 = bill.dfprice;
    room.z4 = bill.mqprice;
    room.yskye = bill.up_yskye;
    // Shared water was charged as a flat amount without a price; it stays that amount.
    const double flatWater = !lease.isls && bill.sfprice == 0 && bill.lsfy != 0 ? bill.lsfy : 0;
    // Working on a copy means a refused reading returns before `bill` is assigned.
    Bill values = bill;
    const BillOutcome outcome = ComputeBill(values, lease, room, flatWater, settings);
    if (!outcome.ok)
        return outcome;
    ApplyEditedTotal(values, settings.ismoney);
    // The amount received is restored after ApplyEditedTotal reset it to the new total.
    values.ssje = bill.ssje;
    bill = values;
    return outcome;
}

void ApplySavedBillDates(Bill& bill, bool firstSave, const QDate& roomPaidUntil, bool rentDue) {
    // Year and month are parsed from cb_year and cb_month, so both must hold digits.
    SavedBillInput in;
    in.jzlx = bill.jzlx;
    in.jfdate = bill.jfdate;
    in.year = bill.cb_year.toInt();
    in.month = bill.cb_month.toInt();
    in.firstSave = firstSave;
    in.cb_update = bill.cb_update;
    in.up_cbdatetime = bill.up_cbdatetime;
    in.cb_thisdate = bill.cb_thisdate;
    in.jfdate1 = bill.jfdate1;
    in.roomPaidUntil = roomPaidUntil;
    in.rentDue = rentDue;

    const SavedBillDates out = PaidUntilOfSavedBill(in);
    bill.cb_update = out.cb_update;
    bill.up_cbdatetime = out.up_cbdatetime;
    bill.cb_thisdate = out.cb_thisdate;
    bill.jfdate1 = out.jfdate1;
    bill.cbdatetime = out.cbdatetime;
    // The month is rewritten with two digits: "3" becomes "03".
    bill.cb_month = QStringLiteral("%1").arg(in.month, 2, 10, QLatin1Char('0'));
    // thismonth is year × 100 + month; month 3 of a year Y gives Y03 as a six-digit key.
    bill.thismonth = in.year * 100 + in.month;
    bill.zjyxq = out.zjyxq;
}
