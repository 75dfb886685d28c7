/*
 * Check-ins browse over a day range, filtered by room and code text. The range starts as the
 * current month so far.
 */
#include "reports/ui/TfrmQry_rz.h"

#include "services/Clock.h"

#include <QDateEdit>
#include <QLabel>

TfrmQry_rz::TfrmQry_rz(QWidget* parent)
    : TfrmBase_Qry(BrowseQueries::Kind::CheckIns, Period::Days, true, parent) {
    setObjectName(QStringLiteral("TfrmQry_rz"));
    endLabel()->setText(QStringLiteral("收费结束日期："));
}

void TfrmQry_rz::presetPeriod() {
    // Example: on the 17th of a month, the range runs from the 1st to the 17th of that month.
    const QDate today = Clock::today();
    startDate()->setDate(QDate(today.year(), today.month(), 1));
    endDate()->setDate(today);
}

QString TfrmQry_rz::statement() const {
    return BrowseQueries::CheckInsSql(startDate()->date(), endDate()->date(), roomText(),
                                      internalCodeText());
}
