/*
 * Fills the correction launcher with three buttons, each running a main-window correction action
 * by name.
 */
#include "app/ui/TfrmCwjz.h"

TfrmCwjz::TfrmCwjz(TfrmMain& main) : LauncherWindow(main, QStringLiteral("错误纠正")) {
    addActionButton(QStringLiteral("入住纠正"), QStringLiteral("act_client_into"));
    addActionButton(QStringLiteral("退房纠正"), QStringLiteral("act_sftf"));
    addActionButton(QStringLiteral("收费纠正"), QStringLiteral("act_sf1"));
}
