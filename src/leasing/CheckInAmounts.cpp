/*
 * Bridges the lease row of client_into and the rent-cycle calculations. The lease's terms and the
 * room's fee columns from baseinfo are gathered into plain values and passed to the computing
 * overloads with the ismoney rounding setting. The results are then written back.
 * CalcCheckInAmounts fills the first-period amounts, SetCheckInPaidUntil fills the paid-until
 * date, and RecalcCheckInTotal fills only hj and ysje from amounts already on the row.
 */
#include "leasing/CheckInAmounts.h"

#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"
#include "leasing/RentCycle.h"

namespace {

// Room fee columns hold text; an empty or unreadable text charges nothing.
double amountOf(const Dataset& ds, const QString& column) {
    bool ok = false;
    const double v = ds.value(column).toString().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

RoomFees roomFees(Dataset& lease) {
    Dataset room(lease.connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral("select  * from baseinfo where flag=4 and id=") +
            SqlText::number(lease.value(QStringLiteral("fw_id")).toString()),
        room);
    RoomFees fees;
    if (room.isEmpty())
        return fees; // a room deleted meanwhile charges no fees
    // Only these eight room columns feed the calculation, each counting 0 when its text is
    // unreadable.
    fees.expand13 = amountOf(room, QStringLiteral("expand13"));
    fees.expand14 = amountOf(room, QStringLiteral("expand14"));
    fees.field1 = amountOf(room, QStringLiteral("field1"));
    fees.field2 = amountOf(room, QStringLiteral("field2"));
    fees.field3 = amountOf(room, QStringLiteral("field3"));
    fees.field4 = amountOf(room, QStringLiteral("field4"));
    fees.field5 = amountOf(room, QStringLiteral("field5"));
    fees.field6 = amountOf(room, QStringLiteral("field6"));
    return fees;
}

// Reads the amounts as they now stand on the row, hand edits included, for RecalcCheckInTotal.
CheckInAmounts amountsOf(Dataset& lease) {
    CheckInAmounts a;
    a.yjfy = lease.fieldByName(QStringLiteral("yjfy")).asFloat();
    a.rzds = lease.fieldByName(QStringLiteral("rzds")).asFloat();
    a.rzqt = lease.fieldByName(QStringLiteral("rzqt")).asFloat();
    a.field1 = lease.fieldByName(QStringLiteral("field1")).asFloat();
    a.field2 = lease.fieldByName(QStringLiteral("field2")).asFloat();
    a.field3 = lease.fieldByName(QStringLiteral("field3")).asFloat();
    a.field4 = lease.fieldByName(QStringLiteral("field4")).asFloat();
    a.field5 = lease.fieldByName(QStringLiteral("field5")).asFloat();
    a.field6 = lease.fieldByName(QStringLiteral("field6")).asFloat();
    return a;
}

} // namespace

bool CalcCheckInAmounts(const QString& type, Dataset& lease, double fwzj) {
    // The terms come from the row, but the type and rent are passed in, so a caller can compute
    // for a type or rent not yet written.
    CheckInTerms terms;
    terms.jzlx = type;
    terms.fwzj = fwzj;
    terms.startdate = lease.fieldByName(QStringLiteral("startdate")).asDate();
    terms.enddate = lease.fieldByName(QStringLiteral("enddate")).asDate();
    terms.jfdate = lease.fieldByName(QStringLiteral("jfdate")).asInteger();
    terms.sbyj = lease.fieldByName(QStringLiteral("sbyj")).asFloat();
    terms.rzfzts = lease.fieldByName(QStringLiteral("rzfzts")).asInteger();

    const auto out =
        CalcCheckInAmounts(terms, roomFees(lease), RuntimeSettings::instance().ismoney);
    // With no result nothing is written, and the row keeps its previous amounts.
    if (!out)
        return false;
    // rzds, rzqt, field1..field6 and yjfy are overwritten, so amounts typed by hand before a term
    // box is left are replaced.
    lease.setValue(QStringLiteral("rzds"), out->rzds);
    lease.setValue(QStringLiteral("rzqt"), out->rzqt);
    lease.setValue(QStringLiteral("field1"), out->field1);
    lease.setValue(QStringLiteral("field2"), out->field2);
    lease.setValue(QStringLiteral("field3"), out->field3);
    lease.setValue(QStringLiteral("field4"), out->field4);
    lease.setValue(QStringLiteral("field5"), out->field5);
    lease.setValue(QStringLiteral("field6"), out->field6);
    lease.setValue(QStringLiteral("yjfy"), out->yjfy);
    lease.setValue(QStringLiteral("rzfzts"), out->rzfzts);
    lease.setValue(QStringLiteral("hj"), out->hj);
    lease.setValue(QStringLiteral("ysje"), out->ysje);
    return true;
}

bool CalcCheckInAmounts(Dataset& lease) {
    return CalcCheckInAmounts(lease.fieldByName(QStringLiteral("jzlx")).asString(), lease,
                              lease.fieldByName(QStringLiteral("fwzj")).asFloat());
}

bool SetCheckInPaidUntil(Dataset& lease) {
    const QDate paidUntil =
        CheckInPaidUntil(lease.fieldByName(QStringLiteral("jzlx")).asString(),
                         lease.fieldByName(QStringLiteral("jfdate")).asInteger(),
                         lease.fieldByName(QStringLiteral("startdate")).asDate(),
                         lease.fieldByName(QStringLiteral("enddate")).asDate());
    // An invalid date means the type has no rule; both columns keep their values.
    if (!paidUntil.isValid())
        return false;
    // zjyxq and zjyxq_zx get the same date here; CheckIn::PaymentTypeLeft later changes only
    // zjyxq_zx.
    lease.setValue(QStringLiteral("zjyxq"), paidUntil);
    lease.setValue(QStringLiteral("zjyxq_zx"), paidUntil);
    return true;
}

void RecalcCheckInTotal(Dataset& lease) {
    // sbyj is passed apart from the other amounts, and ysje is set to the same value as hj.
    const double hj =
        CheckInTotal(amountsOf(lease), lease.fieldByName(QStringLiteral("sbyj")).asFloat(),
                     RuntimeSettings::instance().ismoney);
    lease.setValue(QStringLiteral("hj"), hj);
    lease.setValue(QStringLiteral("ysje"), hj);
}
