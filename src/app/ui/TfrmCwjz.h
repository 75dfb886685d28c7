#pragma once

#include "app/ui/LauncherWindow.h"

// "错误纠正": the three correction windows.
class TfrmCwjz : public LauncherWindow {
    Q_OBJECT
public:
    explicit TfrmCwjz(TfrmMain& main);
};
