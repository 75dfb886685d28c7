#include "app/ui/TfrmKzt.h"

#include "app/ui/WindowRegistry.h"

#include <QGridLayout>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>

TfrmKzt::TfrmKzt(TfrmMain& main) : LauncherWindow(main, QStringLiteral("控制台")) {
    // The data tidy runs inside this window with the two progress bars below; its button is
    // connected here once the tidy exists.
    QPushButton* tidy = addButton(QStringLiteral("数据整理"));
    tidy->setEnabled(false);
    tidy->setToolTip(QStringLiteral("数据整理（") + WindowRegistry::unavailableText() +
                     QStringLiteral("）"));
    addActionButton(QStringLiteral("房屋类型"), QStringLiteral("act_base_hx"));
    addActionButton(QStringLiteral("数据备份"), QStringLiteral("act_databack"));
    addActionButton(QStringLiteral("数据恢复"), QStringLiteral("act_datarestore"));
    addActionButton(QStringLiteral("基本设置"), QStringLiteral("act_start_system"));

    m_overall = new QProgressBar;
    m_overall->setRange(0, 5);
    m_overall->setValue(0);
    m_step = new QProgressBar;
    m_step->setValue(0);
    layout()->addWidget(m_overall);
    layout()->addWidget(m_step);
}
