#pragma once

#include "app/ui/LauncherWindow.h"

// "数据浏览": the four browse windows.
class TfrmQry1 : public LauncherWindow {
    Q_OBJECT
public:
    explicit TfrmQry1(TfrmMain& main);
};
