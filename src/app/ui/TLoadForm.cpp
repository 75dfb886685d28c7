/*
 * Lays out the login dialog and runs its three buttons through guarded(). confirm() passes the
 * operator name and password to LoginCheck::Confirm along with a refresh step. Only an accepted
 * login closes the dialog; it first copies the status texts and the empty-password flag into the
 * main window. Every other outcome keeps the dialog open and puts the focus on the field to
 * correct. reject() records the cancel so callers can tell it apart.
 */
#include "app/ui/TLoadForm.h"
#include "data/Guarded.h"

#include "app/LoginCheck.h"
#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmMain.h"
#include "data/TDM.h"
#include "services/ui/TclassFormBase.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TLoadForm::TLoadForm(TfrmMain* main, QWidget* parent)
    : QDialog(parent ? parent : main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_main(main) {
    setWindowTitle(QStringLiteral("系统登陆"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* picture = new QLabel;
    picture->setPixmap(QIcon(QStringLiteral(":/icons/login.svg")).pixmap(72, 72));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_operator = new QLineEdit(LoginCheck::presetOperator());
    m_operator->setObjectName(QStringLiteral("operatorEdit"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_operator->setMinimumWidth(180);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员："), m_operator);
    form->addRow(QStringLiteral("密码："), m_password);

    m_help = new QToolButton;
    m_help->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
    m_help->setIconSize(QSize(22, 22));
    m_help->setAutoRaise(true);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setToolTip(QStringLiteral("点击这里,查看帮助"));

    m_ok = new QPushButton(QStringLiteral("确定"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addSpacing(8);
    right->addLayout(buttons);

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(18, 18, 18, 14);
    top->setSpacing(16);
    top->addWidget(picture);
    top->addLayout(right);

    connect(m_ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { guarded([this] { reject(); }); });
    connect(m_help, &QToolButton::clicked, this, [this] { guarded([this] { showHelp(); }); });

    // The password is emptied when no operator is preset. The focus goes to the password field
    // either way.
    if (m_operator->text().isEmpty())
        m_password->clear();
    m_password->setFocus();
}

void TLoadForm::confirm() {
    // Without a data module there is nothing to check, and the dialog stays open.
    if (!DM)
        return;
    TfrmMain* main = m_main;
    const LoginCheck::Result r =
        LoginCheck::Confirm(*DM, m_operator->text(), m_password->text(), [main] {
            if (main)
                main->RefreshHomeCounters();
            else
                DM->RunStartupRepairs();
        });
    switch (r.outcome) {
    case LoginCheck::Outcome::Accepted:
        // Status texts are set only when the result asks for it and a main window exists.
        if (r.setsStatus && main) {
            main->setStatusPanel(0, r.statusForm);
            main->setStatusPanel(1, r.statusOperator);
            main->setStatusPanel(2, r.statusTime);
        }
        if (main)
            main->setEmptyPasswordLogin(r.emptyPassword);
        accept();
        break;
    case LoginCheck::Outcome::EmptyOperator:
        m_operator->setFocus();
        break;
    case LoginCheck::Outcome::WrongPassword:
        m_password->setFocus();
        m_password->selectAll();
        break;
    // No connection leaves the dialog open with the focus unchanged.
    case LoginCheck::Outcome::NoConnection:
        break;
    }
}

void TLoadForm::reject() {
    // Set before closing, so loginCancelled() is already true when exec() returns.
    m_cancelled = true;
    QDialog::reject();
}

void TLoadForm::showHelp() {
    // Opens the help window modally on its "登陆" page.
    TclassFormBase::ShowFormModal(new TfrmHelp(QStringLiteral("登陆"), this));
}
