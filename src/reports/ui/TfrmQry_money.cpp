/*
 * Payments browse over a month range, with a toolbar action to reprint the focused bill. The base
 * form supplies the period keys and filters. The reprint reads the bill again by its row id, and
 * prints only when that read returns rows.
 */
#include "reports/ui/TfrmQry_money.h"

#include "billing/BillPrinting.h"
#include "billing/ui/BillPrintUi.h"
#include "billing/ui/TfrmPrint_Tz.h"
#include "data/BrowseModel.h"
#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/RuntimeSettings.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "services/Prompt.h"

#include <QAction>
#include <QToolBar>

TfrmQry_money::TfrmQry_money(QWidget* parent)
    : TfrmBase_Qry(BrowseQueries::Kind::Payments, Period::Months, true, parent) {
    setObjectName(QStringLiteral("TfrmQry_money"));
    QAction* again = toolBar()->addAction(QStringLiteral("补收费单"));
    again->setObjectName(QStringLiteral("reprint"));
    connect(again, &QAction::triggered, this, [this] { guarded([this] { reprint(); }); });
}

QString TfrmQry_money::statement() const {
    return BrowseQueries::PaymentsSql(startKey(), endKey(), roomText(), internalCodeText());
}

void TfrmQry_money::reprint() {
    const int row = currentRow();
    // With no focused row (currentRow below 0), or an fw_id of 0 or non-numeric, room ends as 0,
    // and nothing prints.
    const qint64 room = row < 0 ? 0 : model()->value(row, QStringLiteral("fw_id")).toLongLong();
    if (room == 0) {
        showInfo(QStringLiteral("没有数据打印"));
        return;
    }
    const QString sql =
        BillPrinting::ReprintSql(model()->value(row, QStringLiteral("id")).toLongLong());
    Dataset bill(&DM->connection());
    // The bill is read here only to check that the statement yields rows. The printer gets the
    // same sql text and runs it again.
    AllClasses().dataType.OpenSql(sql, bill);
    if (bill.isEmpty()) {
        showInfo(QStringLiteral("没有数据打印"));
        return;
    }
    if (RuntimeSettings::isOn(RuntimeSettings::instance().is_dy_tz)) {
        // The notice dialog is modal, so the receipt prints only after it is closed.
        TfrmPrint_Tz notice(this);
        notice.exec();
    }
    BillPrintUi::PrintQuery(QStringLiteral("report\\bill3.frf"), sql, BillPrinting::BillTexts());
}
