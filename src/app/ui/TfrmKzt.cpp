/*
 * Builds the console launcher. It has a data-tidy button gated by a rights check, four action
 * buttons, and two progress bars that tidy() drives. tidy() asks first, then locks the window
 * under a wait cursor. It runs DataTidy::run with a callback that moves the bars, then reports
 * success, or logs and shows the error.
 */
#include "app/ui/TfrmKzt.h"

#include "app/DataTidy.h"
#include "app/Rights.h"
#include "app/ui/WindowRegistry.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>

TfrmKzt::TfrmKzt(TfrmMain& main) : LauncherWindow(main, QStringLiteral("控制台")) {
    QPushButton* tidyButton = addButton(QStringLiteral("数据整理"));
    const QString denied = WindowRegistry::deniedWindowText(Rights::dataTidy());
    // A non-empty denied text disables the button and goes into its tool tip.
    tidyButton->setEnabled(denied.isEmpty());
    tidyButton->setToolTip(WindowRegistry::toolTip(tidyButton->text(), denied));
    connect(tidyButton, &QPushButton::clicked, this, &TfrmKzt::tidy);
    addActionButton(QStringLiteral("房屋类型"), QStringLiteral("act_base_hx"));
    addActionButton(QStringLiteral("数据备份"), QStringLiteral("act_databack"));
    addActionButton(QStringLiteral("数据恢复"), QStringLiteral("act_datarestore"));
    addActionButton(QStringLiteral("基本设置"), QStringLiteral("act_start_system"));

    m_overall = new QProgressBar;
    m_overall->setRange(0, DataTidy::kSteps);
    m_overall->setValue(0);
    m_step = new QProgressBar;
    m_step->setValue(0);
    layout()->addWidget(m_overall);
    layout()->addWidget(m_step);
}

void TfrmKzt::tidy() {
    guarded([this] {
        if (!DM || !askYesNo(DataTidy::questionText()))
            return;
        m_overall->setValue(0);
        m_step->setValue(0);
        setEnabled(false);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QString error;
        const bool done =
            DataTidy::run(DM->connection(), &error, [this](int step, int rows, int total) {
                // The overall bar counts finished steps: while step 3 is under way it shows 2, and
                // it shows 3 once rows reaches total. A step with no rows (total 0) shows the step
                // bar full, as 1 of 1.
                m_overall->setValue(rows >= total ? step : step - 1);
                m_step->setRange(0, qMax(total, 1));
                m_step->setValue(total > 0 ? rows : 1);
                // The bars move while the tidy works; the window takes no input meanwhile.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        QGuiApplication::restoreOverrideCursor();
        setEnabled(true);
        if (done) {
            showInfo(DataTidy::doneText());
        } else {
            m_overall->setValue(0);
            m_step->setValue(0);
            // A failure goes to the error log as well as to the operator.
            TclassFileBase().WriteErrorLog(QStringLiteral("数据整理失败：") + error);
            showInfo(QStringLiteral("数据整理失败，数据没有任何改变：") + error);
        }
    });
}
