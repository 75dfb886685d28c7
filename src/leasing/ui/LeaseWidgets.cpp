#include "leasing/ui/LeaseWidgets.h"

#include <QDateEdit>
#include <QLineEdit>

namespace LeaseWidgets {

QDateEdit* dateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QLineEdit* amountEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QLineEdit* shownEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QString caption(const QString& name, const QString& fallback, const QString& suffix) {
    return (name.trimmed().isEmpty() ? fallback : name.trimmed()) + suffix;
}

} // namespace LeaseWidgets

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "services/Prompt.h"
#include "services/ui/TclassFormBase.h"

namespace LeaseWidgets {

PickedClient pickClient(QWidget*) {
    Picked::client() = PickedClient{};
    const WindowFactory picker = WindowRegistry::namedWindow(QStringLiteral("TfrmSel_client"));
    TfrmMain* main = TfrmMain::instance();
    if (!picker || !main) {
        showInfo(QStringLiteral("客户选择窗体尚未提供"));
        return {};
    }
    TclassFormBase::ShowFormModal(picker(*main));
    return Picked::client();
}

} // namespace LeaseWidgets
