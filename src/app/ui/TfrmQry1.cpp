/*
 * Fills the launcher window titled 数据浏览 with four buttons, each tied to the name of the action
 * that opens one browse window.
 */
#include "app/ui/TfrmQry1.h"

TfrmQry1::TfrmQry1(TfrmMain& main) : LauncherWindow(main, QStringLiteral("数据浏览")) {
    addActionButton(QStringLiteral("抄表浏览"), QStringLiteral("act_qry_cb"));
    addActionButton(QStringLiteral("客户入住浏览"), QStringLiteral("act_qry_rz"));
    addActionButton(QStringLiteral("收费浏览"), QStringLiteral("act_qry_money"));
    addActionButton(QStringLiteral("退房浏览"), QStringLiteral("act_qry_tf"));
}
