/*
 * An editor for the notice printed on bills: it opens with the current notice, minus a leading
 * "公告：", and stores whatever the box holds once the dialog finishes.
 */
#include "billing/ui/TfrmPrint_Tz.h"

#include "billing/BillPrinting.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPrint_Tz::TfrmPrint_Tz(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmPrint_Tz"));
    setWindowTitle(QStringLiteral("打印单据通知输入框"));
    m_memo = new QPlainTextEdit(this);
    // The box opens with the notice in force, so confirming keeps it.
    QString current = BillPrinting::notice();
    if (current.startsWith(QStringLiteral("公告：")))
        current = current.mid(3);
    m_memo->setPlainText(current);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_memo);
    layout->addLayout(buttons);
    resize(420, 220);
    connect(ok, &QPushButton::clicked, this, &TfrmPrint_Tz::accept);
    connect(quit, &QPushButton::clicked, this, &TfrmPrint_Tz::reject);
    // `finished` fires on both accept and reject, so 退出 stores the text as well as 确定.
    connect(this, &QDialog::finished, this, [this] { apply(); });
}

void TfrmPrint_Tz::apply() {
    BillPrinting::SetNotice(m_memo->toPlainText());
}
