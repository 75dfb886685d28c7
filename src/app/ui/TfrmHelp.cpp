/*
 * Builds a help dialog with one text browser per entry of a fixed page table, stacked so that one
 * shows at a time. Each browser is filled from an HTML resource and named by its page title.
 * showPage and currentPageTitle depend on the stack order matching pageTitles().
 */
#include "app/ui/TfrmHelp.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

struct HelpPage {
    const char* title;
    const char* file; // under :/help/
};

const HelpPage kPages[] = {
    {"操作步骤", "steps.html"},      {"楼栋", "building.html"},
    {"房屋信息", "rooms.html"},      {"入住登记", "checkin.html"},
    {"每月抄表", "reading.html"},    {"租户交钱", "payment.html"},
    {"退房处理", "checkout.html"},   {"登陆", "login.html"},
    {"房屋顺序", "roomorder.html"},  {"强行变更", "forcedchange.html"},
    {"选择客户", "pickclient.html"}, {"对帐审核", "audit.html"},
    {"错误识别", "errorscan.html"},
};

// A resource that cannot be opened yields an empty note, so its page shows blank instead of
// failing.
QString note(const char* file) {
    QFile f(QStringLiteral(":/help/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

TfrmHelp::TfrmHelp(const QString& pageTitle, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("软件帮助索引"));
    resize(680, 520);
    m_pages = new QStackedWidget;
    for (const HelpPage& page : kPages) {
        auto* browser = new QTextBrowser;
        browser->setObjectName(QString::fromUtf8(page.title));
        browser->setOpenExternalLinks(true);
        browser->setHtml(note(page.file));
        m_pages->addWidget(browser);
    }
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buttons);
    // An empty or unknown title leaves the first page, 操作步骤, showing, because a stacked widget
    // starts on the first widget added.
    showPage(pageTitle);
}

QStringList TfrmHelp::pageTitles() {
    QStringList titles;
    for (const HelpPage& page : kPages)
        titles << QString::fromUtf8(page.title);
    return titles;
}

bool TfrmHelp::showPage(const QString& title) {
    // Positions in pageTitles() equal stack indexes because both come from kPages in the same
    // order; "登陆" is index 7.
    const int index = pageTitles().indexOf(title);
    if (index < 0)
        return false;
    m_pages->setCurrentIndex(index);
    return true;
}

QString TfrmHelp::currentPageTitle() const {
    return m_pages->currentWidget()->objectName();
}

QTextBrowser* TfrmHelp::currentNote() const {
    return qobject_cast<QTextBrowser*>(m_pages->currentWidget());
}
