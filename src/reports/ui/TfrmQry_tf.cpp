/*
 * Check-outs browse whose statement uses only the two dates of its day range, without room or code
 * filters.
 */
#include "reports/ui/TfrmQry_tf.h"

#include <QDateEdit>

TfrmQry_tf::TfrmQry_tf(QWidget* parent)
    : TfrmBase_Qry(BrowseQueries::Kind::CheckOuts, Period::Days, false, parent) {
    setObjectName(QStringLiteral("TfrmQry_tf"));
}

QString TfrmQry_tf::statement() const {
    return BrowseQueries::CheckOutsSql(startDate()->date(), endDate()->date());
}
