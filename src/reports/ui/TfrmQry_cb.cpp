/*
 * Readings browse over a month range: the base form supplies the period keys and the room and code
 * filters, and this class turns them into the readings statement and picks each row's style.
 */
#include "reports/ui/TfrmQry_cb.h"

#include "data/BrowseModel.h"
#include "data/Dataset.h"

#include <QLineEdit>

TfrmQry_cb::TfrmQry_cb(QWidget* parent)
    : TfrmBase_Qry(BrowseQueries::Kind::Readings, Period::Months, true, parent) {
    setObjectName(QStringLiteral("TfrmQry_cb"));
    // A paid bill is drawn in the second highlight style.
    model()->setRowStyle([m = model()](int row) {
        // Any nonzero isover value gives style 2; a zero, null or non-numeric value gives style 0.
        const QVariant paid = m->value(row, QStringLiteral("isover"));
        return paid.toInt() != 0 ? 2 : 0;
    });
}

QString TfrmQry_cb::statement() const {
    return BrowseQueries::ReadingsSql(startKey(), endKey(), roomText(), internalCodeText());
}
