/*
 * Edits the start and end of the rent period on the current bill. RentPeriodCorrection's Begin
 * prepares the bill dataset and decides readiness, the two date boxes are bound to that bill, and
 * 确定 calls Confirm before accepting. When Begin fails, the dialog says there is no charge record
 * to change and closes right after it shows.
 */
#include "leasing/ui/TfrmEdit_zj.h"

#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/ui/DataBinder.h"
#include "leasing/ui/LeaseWidgets.h"
#include "services/Prompt.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmEdit_zj::TfrmEdit_zj(QWidget* parent) : QDialog(parent), m_period(*DM) {
    setObjectName(s("TfrmEdit_zj"));
    setWindowTitle(s("修改收租时间段"));
    // Begin runs before the window is built. Its result only gates confirm and the closing message
    // in showEvent.
    m_ready = m_period.Begin();
    auto* binder = new DataBinder(&m_period.bill(), this);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    root->addLayout(form);
    m_start = LeaseWidgets::dateEdit(this);
    m_end = LeaseWidgets::dateEdit(this);
    binder->bind(m_start, s("cb_update"));
    binder->bind(m_end, s("zjyxq"));
    form->addRow(s("收租开始日期："), m_start);
    form->addRow(s("收租结束日期："), m_end);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(s("确定"), this);
    auto* quit = new QPushButton(s("退出"), this);
    m_ok->setAutoDefault(false);
    quit->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_ok);
    buttons->addWidget(quit);
    root->addLayout(buttons);
}

bool TfrmEdit_zj::confirm() {
    // A failed Confirm keeps the dialog open, so the dates can be changed and confirmed again.
    if (!m_ready || !m_period.Confirm())
        return false;
    accept();
    return true;
}

void TfrmEdit_zj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_ready) {
        showInfo(s("没有可修改的收费记录!"));
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}
