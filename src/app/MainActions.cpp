/*
 * Holds the main window's actions and its class-named windows as constant tables, and hands them
 * out as lists in table order. The group macros give every entry the same literal title that
 * MenuGroups returns, so an entry's group always equals one of those titles.
 */
#include "app/MainActions.h"

namespace {

#define DAILY "日常业务"
#define QUERIES "查询与报表"
#define MASTER "基础资料"
#define SYSTEM "系统维护"
#define HELP "帮助"

// Order matters: each menu lists its actions in this order, so moving an entry moves it within its
// menu. An empty shortcut string means no key.
const MainAction kActions[] = {
    {"act_base_maintp", "主页...", "", DAILY},
    {"act_sf_cb", "每月抄表", "F2", DAILY},
    {"act_sf", "租户交钱", "Ctrl+M", DAILY},
    {"act_client_fw", "房屋信息", "Ctrl+F", DAILY},
    {"act_client_lr", "客户资料", "", DAILY},
    {"act_df", "订房登记", "", DAILY},
    {"act_client_into", "入住纠正", "Ctrl+R", DAILY},
    {"act_sf1", "收费纠正", "", DAILY},
    {"act_sftf", "退房纠正", "", DAILY},
    {"act_other_wh", "其他支出", "", DAILY},
    {"act_other_wx", "租金预收", "", DAILY},
    {"act_other_sbpc", "其他收入", "", DAILY},
    {"act_other_khsj", "客户事件", "", DAILY},
    {"act_zc", "资产折旧及摊销", "", DAILY},

    {"act_client_fh", "信息综合查询", "", QUERIES},
    {"act_stat_mx", "对帐审核", "", QUERIES},
    {"act_qry_cb", "抄表浏览", "", QUERIES},
    {"act_qry_money", "收费浏览", "", QUERIES},
    {"act_qry_tf", "退房浏览", "", QUERIES},
    {"act_qry_rz", "客户入住浏览", "", QUERIES},
    {"act_qry1", "数据浏览", "", QUERIES},

    {"act_base_add", "房屋楼栋", "", MASTER},
    {"act_base_hx", "房屋类型", "", MASTER},
    {"act_other_whtype", "支出类型", "", MASTER},

    {"act_kzt", "基础设置", "", SYSTEM},
    {"act_start_system", "基本设置", "", SYSTEM},
    {"act_opr_edit", "操作员管理", "", SYSTEM},
    {"act_change_pwd", "更改密码", "", SYSTEM},
    {"act_databack", "数据备份", "Ctrl+B", SYSTEM},
    {"act_datarestore", "数据恢复", "", SYSTEM},
    {"act_cwjz", "错误纠正", "", SYSTEM},
    {"act_close", "退出", "", SYSTEM},

    {"act_help_about", "供 应 商", "", HELP},
};

// TfrmStat_mx3_1 and TfrmAuditLog are also named in the Rights table, so an operator may be
// refused them; no right names TfrmHelp.
const NamedWindowAction kNamed[] = {
    {"TfrmStat_mx3_1", "应收已收表", QUERIES},
    {"TfrmAuditLog", "操作日志", QUERIES},
    {"TfrmHelp", "帮助索引", HELP},
};

} // namespace

QList<MainAction> MainActions() {
    return QList<MainAction>(std::begin(kActions), std::end(kActions));
}

QList<NamedWindowAction> NamedWindowActions() {
    return QList<NamedWindowAction>(std::begin(kNamed), std::end(kNamed));
}

// Built from the same macros as the entries above, so renaming a group's macro renames its menu
// and all of its entries together.
QStringList MenuGroups() {
    return {QStringLiteral(DAILY), QStringLiteral(QUERIES), QStringLiteral(MASTER),
            QStringLiteral(SYSTEM), QStringLiteral(HELP)};
}
