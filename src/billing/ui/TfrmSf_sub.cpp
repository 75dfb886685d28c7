/*
 * Takes the payment for the current bill: a form bound to the bill dataset shows room, tenant,
 * receivable, rent period and payment date, plus an unbound received-amount box and a live
 * remainder. Confirming checks both amounts, passes the received amount to the caller's Payment
 * through Pay, prints the paid bill when the setting is on and accepts; 返回 rejects, which TfrmSf
 * answers with CancelPayment.
 */
#include "billing/ui/TfrmSf_sub.h"

#include "billing/BillPrinting.h"
#include "billing/Payment.h"
#include "billing/ui/BillPrintUi.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/ui/AmountEdit.h"
#include "data/ui/DataBinder.h"
#include "services/AmountText.h"
#include "services/Prompt.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmSf_sub::TfrmSf_sub(TDM& dm, Payment& payment, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_payment(payment) {
    setWindowTitle(QStringLiteral("财务收费"));
    Dataset* bills = dm.cdsCb;
    m_binder = new DataBinder(bills, this);
    auto* form = new QFormLayout;
    auto* room = new QLineEdit;
    room->setReadOnly(true);
    m_binder->bind(room, QStringLiteral("fw_code"));
    form->addRow(QStringLiteral("房号："), room);
    auto* tenant = new QLineEdit;
    tenant->setReadOnly(true);
    m_binder->bind(tenant, QStringLiteral("lxr"));
    form->addRow(QStringLiteral("联系人："), tenant);
    m_ysje = new AmountEdit;
    m_binder->bind(m_ysje, QStringLiteral("ysje"));
    form->addRow(QStringLiteral("应收金额："), m_ysje);
    m_received = new AmountEdit;
    // The received box starts with whatever text the receivable box holds at this point; it is not
    // bound to a column, so its value reaches the data only through Pay.
    m_received->setText(m_ysje->text());
    form->addRow(QStringLiteral("实收金额："), m_received);
    auto* remainder = new QLabel;
    form->addRow(QStringLiteral("余额："), remainder);
    auto* date = new QDateEdit;
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_binder->bind(date, QStringLiteral("cldate"));
    form->addRow(QStringLiteral("财务收费日期："), date);
    auto* period = new QHBoxLayout;
    auto* from = new QLineEdit;
    auto* to = new QLineEdit;
    from->setReadOnly(true);
    to->setReadOnly(true);
    m_binder->bind(from, QStringLiteral("cb_update"));
    m_binder->bind(to, QStringLiteral("zjyxq"));
    period->addWidget(from);
    period->addWidget(new QLabel(QStringLiteral("到")));
    period->addWidget(to);
    form->addRow(QStringLiteral("收租金："), period);

    // What stays owed (positive) or is paid ahead (negative) after this payment.
    auto showRemainder = [=, this] {
        // Both texts are parsed to cents; e.g. 120.50 owed and 100 received give 2050 cents, shown
        // as "20.50", while 150 received gives "-29.50". If either text does not parse, the label
        // is blank.
        const std::optional<qint64> owed = AmountText::parseCents(m_ysje->text());
        const std::optional<qint64> got = AmountText::parseCents(m_received->text());
        remainder->setText(owed && got ? QString::number(double(*owed - *got) / 100.0, 'f', 2)
                                       : QString());
    };
    connect(m_ysje, &QLineEdit::textChanged, this, showRemainder);
    connect(m_received, &QLineEdit::textChanged, this, showRemainder);
    // Called once so the remainder shows before any text changes.
    showRemainder();

    m_ok = new QPushButton(QStringLiteral("确定"));
    m_return = new QPushButton(QStringLiteral("返回"));
    auto* receipt = new QPushButton(QStringLiteral("收费单"));
    // The receipt button is hidden and has no click handler.
    receipt->setVisible(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    connect(m_return, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(receipt);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_return);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Focus and selection start on the received box, so typing replaces the suggested amount.
    m_received->setFocus();
    m_received->selectAll();
}

void TfrmSf_sub::confirm() {
    // An empty received amount gets its own message before the amount rules run.
    if (m_received->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请输入实收金额!"));
        m_received->setFocus();
        return;
    }
    // Both amounts as their boxes keep them: rounded to cents, no exponents, within range.
    if (!AmountEdit::leaveForSave(m_ok))
        return;
    // The first box whose amount fails its rule gets focus and nothing is paid.
    for (AmountEdit* e : {m_ysje, m_received})
        if (!e->applyRule()) {
            e->setFocus();
            return;
        }
    m_paid = m_payment.Pay(*m_received->amount());
    // Pay returning 0 leaves the dialog open; any other value is kept in m_paid and selects the
    // bill to print.
    if (m_paid == 0)
        return;
    // The paid bill is printed only when the is_dy_sf setting is on; the dialog accepts either
    // way.
    if (RuntimeSettings::isOn(m_dm.settings().is_dy_sf))
        BillPrintUi::PrintQuery(QStringLiteral("report\\bill3.frf"),
                                BillPrinting::PaidBillSql(m_paid), BillPrinting::BillTexts(),
                                false);
    accept();
}
