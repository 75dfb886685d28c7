#include "app/MainActions.h"

namespace {

const MainAction kActions[] = {
    {"act_kzt", "基础设置", ""},
    {"act_client_into", "入住纠正", "Ctrl+R"},
    {"act_sf1", "收费纠正", ""},
    {"act_sftf", "退房纠正", ""},
    {"act_other_wh", "其他支出", ""},
    {"act_stat_mx", "对帐审核", ""},
    {"act_help_about", "供 应 商", ""},
    {"act_close", "退出", ""},
    {"act_base_hx", "房屋类型", ""},
    {"act_databack", "数据备份", "Ctrl+B"},
    {"act_datarestore", "数据恢复", ""},
    {"act_start_system", "基本设置", ""},
    {"act_client_lr", "客户资料", ""},
    {"act_base_add", "房屋楼栋", ""},
    {"act_sf", "租户交钱", "Ctrl+M"},
    {"act_sf_cb", "每月抄表", "F2"},
    {"act_client_fw", "房屋信息", "Ctrl+F"},
    {"act_client_fh", "信息综合查询", ""},
    {"act_base_maintp", "主页...", ""},
    {"act_qry_cb", "抄表浏览", ""},
    {"act_qry_money", "收费浏览", ""},
    {"act_qry_tf", "退房浏览", ""},
    {"act_qry_rz", "客户入住浏览", ""},
    {"act_qry1", "数据浏览", ""},
    {"act_cwjz", "错误纠正", ""},
    {"act_opr_edit", "操作员管理", ""},
    {"act_change_pwd", "更改密码", ""},
    {"act_other_wx", "租金预收", ""},
    {"act_other_sbpc", "其他收入", ""},
    {"act_other_khsj", "客户事件", ""},
    {"act_other_whtype", "支出类型", ""},
    {"act_zc", "资产折旧及摊销", ""},
    {"act_df", "订房登记", ""},
};

} // namespace

QList<MainAction> MainActions() {
    return QList<MainAction>(std::begin(kActions), std::end(kActions));
}
