#pragma once

#include "app/ui/LauncherWindow.h"

class QProgressBar;

// "控制台": data tidy, room types, backup, restore and the basic settings.
class TfrmKzt : public LauncherWindow {
    Q_OBJECT
public:
    explicit TfrmKzt(TfrmMain& main);

    QProgressBar* overallProgress() const { return m_overall; }
    QProgressBar* stepProgress() const { return m_step; }

public slots:
    // "数据整理", after the operator's Yes; the bars follow it.
    void tidy();

private:
    QProgressBar* m_overall;
    QProgressBar* m_step;
};
