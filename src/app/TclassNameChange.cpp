/*
 * Maps main-window action names to a form kind and a status caption through one fixed table. Each
 * lookup walks the table in order and compares the whole name, so the first matching row wins.
 * FormKind and Caption both use that walk and fall back to 0 and an empty text. The registry holds
 * no state: instance() only gives callers one object to call through, and rows() copies the table
 * for code that lists every row.
 */
#include "app/TclassNameChange.h"

namespace {

// Rows with an empty caption or hasAction false still resolve to their form kind. An empty caption
// makes Caption() return the empty text, the same as an unknown name does. The kinds skip numbers
// (9 is followed by 13), so a kind is not an index into this table.
const TclassNameChange::Row kRows[] = {
    {"act_client_fh", 1, "信息综合查询", true},
    {"act_stat_mx", 2, "对帐审核", true},
    {"act_cbsf", 3, "抄表收费合并", true},
    {"act_df", 4, "订房", true},
    {"act_start_system", 5, "基本设置", true},
    {"act_qtfy", 6, "其他费用统计", true},
    {"act_sdyc", 7, "水电异常分析", true},
    {"act_tyj", 8, "中途退押金", true},
    {"act_plcb", 9, "批量抄表", true},
    {"act_client_lr", 13, "客户资料", true},
    {"act_client_fw", 14, "房屋信息", true},
    {"act_other_wx", 16, "租金预收", true},
    {"act_other_sbpc", 17, "其它收入", true},
    {"act_other_khsj", 18, "客户事件", true},
    {"act_zxyj", 19, "装修押金", true},
    {"act_help_about", 22, "供应商", true},
    {"act_email", 23, "", false},
    {"act_help", 24, "", false},
    {"act_client_into", 26, "客户入住纠正", true},
    {"act_sf_cb", 27, "每月抄表", true},
    {"act_sf", 28, "租户交钱", true},
    {"act_opr_edit", 35, "操作员", true},
    {"act_change_pwd", 40, "更改密码", true},
    {"act_close", 41, "退出", true},
    {"act_databack", 42, "数据备份", true},
    {"act_datarestore", 43, "数据恢复", true},
    {"act_qry_cb", 52, "抄表数据浏览", true},
    {"act_qry_money", 53, "收费浏览", true},
    {"act_base_hx", 66, "房屋类型", true},
    {"act_base_maintp", 68, "主页...", true},
    {"act_stat_yb", 74, "经营月报表", false},
    {"act_stat_day", 75, "每天经营情况", false},
    {"act_base_add", 81, "房屋楼栋设置", true},
    {"act_other_whtype", 83, "支出类型", true},
    {"act_other_wh", 84, "支出", true},
    {"act_sftf", 87, "退房信息纠正", true},
    {"act_qry_tf", 90, "退房浏览", true},
    {"act_wy_fwgs", 100, "服务公司", true},
    {"act_yl_wcb", 103, "当月未抄表房号分析", false},
    {"act_zc", 104, "折旧及摊销", true},
    {"act_fy", 105, "", false},
    {"act_xjll", 106, "", false},
    {"act_kzt", 109, "控制台", true},
    {"act_qry1", 110, "数据浏览", true},
    {"act_cwjz", 111, "错误纠正", true},
    {"act_sf1", 112, "收费数据纠正", true},
    {"act_qry_rz", 113, "客户入住浏览", true},
    {"act_yb", 115, "月收费报表", true},
    {"act_sd", 116, "收费统计表", true},
    {"act_sfykbb", 117, "总水表合计", true},
    {"act_zdb", 118, "总电表合计", true},
    {"act_qry_day", 119, "日收费报表", true},
    {"act_sq_gg", 160, "公告", true},
    {"act_base_gzqk", 176, "工作请示", true},
    {"act_base_gzqksp", 177, "工作审批", true},
    {"act_hmd", 179, "联盟军", true},
    {"act_wtr", 190, "委托人", true},
    {"act_aq", 191, "安全检查", true},
    {"act_gzzb", 192, "工作周报", true},
    {"act_gzzb1", 193, "工作周报查看", true},
    {"act_ldrwxd", 196, "领导任务下达", true},
    {"act_ygckrw", 197, "员工查看任务", true},
    {"act_gzlxd", 199, "工作联系单", true},
    {"act_khyd", 204, "客户异动", true},
    {"act_dx", 300, "短信群发收费通知", true},
};

} // namespace

TclassNameChange& TclassNameChange::instance() {
    // A function-local static, built on the first call; C++ makes that first construction
    // thread-safe.
    static TclassNameChange registry;
    return registry;
}

const TclassNameChange::Row* TclassNameChange::find(const QString& actionName) const {
    for (const Row& row : kRows) {
        // The row names are plain ASCII read as Latin-1, so this is an exact, case-sensitive
        // match: "ACT_DF" finds nothing.
        if (actionName == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

int TclassNameChange::FormKind(const QString& actionName) const {
    const Row* row = find(actionName);
    return row ? row->formKind : 0;
}

QString TclassNameChange::Caption(const QString& actionName) const {
    const Row* row = find(actionName);
    // Captions are stored as UTF-8 bytes, so they are decoded with fromUtf8, unlike the ASCII
    // names.
    return row ? QString::fromUtf8(row->caption) : QString();
}

QList<TclassNameChange::Row> TclassNameChange::rows() {
    return QList<Row>(std::begin(kRows), std::end(kRows));
}
