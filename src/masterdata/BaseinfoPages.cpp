/*
 * Describes every maintenance page of the shared baseinfo table in one static list, and runs the
 * new, edit, save, delete and cancel steps for a page on its dataset. Each BaseinfoPage sets the
 * dataset, input fields, list columns, required fields, amount and print settings; formKind
 * selects a page and kind is passed to Tclass_ctr_Baseinfo and used as the flag in SQL. NewRecord
 * and EditRecord put page-specific defaults or guards in place, and SaveRecord validates, fills
 * derived fields and posts. g_keptPassword carries an operator's stored password from NewRecord or
 * EditRecord to SaveRecord, so one of those must run first. The expense page is reloaded through a
 * date and title filter instead of a plain refresh, and BaseinfoListModel shows type names in
 * place of type ids.
 */
#include "masterdata/BaseinfoPages.h"
#include "services/Clock.h"

#include "data/Dataset.h"
#include "data/Passwords.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Tclass_ctr_Baseinfo.h"
#include "services/AmountInWords.h"
#include "services/AmountText.h"
#include "services/Prompt.h"
#include "services/TextCodec.h"

#include <QRegularExpression>

namespace {

using Input = BaseinfoField::Input;

// Used for numeric columns: money, and the employee age column.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Base column spec; default width 100. The other column helpers start from this and change width,
// alignment or format.
ColumnSpec text(const QString& caption, const QString& field, int width = 100) {
    ColumnSpec c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    return c;
}

// Width 80, right-aligned, with two decimals.
ColumnSpec money(const QString& caption, const QString& field) {
    ColumnSpec c = text(caption, field, 80);
    c.alignment = kRight;
    c.format = QStringLiteral("0.00");
    return c;
}

ColumnSpec date(const QString& caption, const QString& field) {
    ColumnSpec c = text(caption, field, 90);
    c.format = QStringLiteral("date");
    return c;
}

ColumnSpec check(const QString& caption, const QString& field) {
    ColumnSpec c = text(caption, field, 70);
    c.format = QStringLiteral("check");
    return c;
}

// The rights of an operator record: flag column, caption of its box, caption in the list.
struct RightColumn {
    const char* field;
    const char* box;
    const char* column;
};
// Thirteen rights. Each entry gives the operator page one check box and one list column, and
// NewRecord sets each flag to 0 for a new operator. Box and column captions differ only for
// expand17.
const RightColumn kRightColumns[] = {
    {"is_field3", "操作员管理", "操作员管理"},
    {"expand10", "控制台", "控制台"},
    {"expand21", "客户资料", "客户资料"},
    {"isby8", "信息综合查询", "信息综合查询"},
    {"expand11", "数据浏览", "数据浏览"},
    {"expand17", "财务流水帐", "今天情况"},
    {"expand22", "费用纠正", "费用纠正"},
    {"expand25", "房屋信息", "房屋信息"},
    {"is_field1", "每月抄表", "每月抄表"},
    {"isby3", "批量抄表", "批量抄表"},
    {"is_field2", "租户交钱", "租户交钱"},
    {"isby25", "房屋信息强行变更", "房屋信息强行变更"},
    {"is_field4", "快速创建基础数据", "快速创建基础数据"},
};

// The stored password of the operator being edited: the box starts empty, and a blank box
// keeps this.
QVariant g_keptPassword;

// Marks a column as not visible, as for the client column of the customer-event page, which
// ApplyPickedClient fills.
ColumnSpec hidden(ColumnSpec c) {
    c.visible = false;
    return c;
}

BaseinfoField box(const QString& field, const QString& label, Input input = Input::Text) {
    BaseinfoField f;
    f.field = field;
    f.label = label;
    f.input = input;
    return f;
}

// hide marks the box as hidden; the building page uses it for its two choice boxes, which still
// get defaults in NewRecord.
BaseinfoField choice(const QString& field, const QString& label, const QStringList& choices,
                     bool hide = false) {
    BaseinfoField f = box(field, label, Input::Choice);
    f.choices = choices;
    f.hidden = hide;
    return f;
}

BaseinfoField memo() {
    return box(QStringLiteral("expand20"), QStringLiteral("详细说明："), Input::Memo);
}

// One BaseinfoPage is reused and reset with p = {} before each page, so no setting carries over.
// The locals name the generic columns that most pages share; some pages use them for other things,
// such as expand30 as payer on the expense page.
QList<BaseinfoPage> makePages() {
    const QString code = QStringLiteral("code");
    const QString name = QStringLiteral("name");
    const QString office = QStringLiteral("expand30");
    const QString amount = QStringLiteral("expand12");
    const QString entered = QStringLiteral("expand9");
    const QString typeId = QStringLiteral("main_tree");
    QList<BaseinfoPage> pages;

    BaseinfoPage p;
    // formKind is what page() searches for; kind is the flag of the baseinfo rows, and
    // LoadPrintRecord filters on it.
    p.formKind = 4;
    p.kind = 29;
    // A pointer to a TDM member, resolved against the live DM in dataset().
    p.dataset = &TDM::cdsDf;
    p.panelCaption = QStringLiteral("订金输入框");
    p.fields = {box(name, QStringLiteral("定房人：")),
                box(QStringLiteral("expand1"), QStringLiteral("联系电话：")),
                box(code, QStringLiteral("预定房号："), Input::Picked),
                box(office, QStringLiteral("管理处："), Input::Picked),
                box(amount, QStringLiteral("金额："), Input::Amount),
                box(entered, QStringLiteral("登记日期："), Input::Date),
                memo()};
    p.columns = {text(QStringLiteral("管理处"), office),
                 text(QStringLiteral("定房人"), name),
                 text(QStringLiteral("联系电话"), QStringLiteral("expand1")),
                 text(QStringLiteral("预定房号"), code),
                 money(QStringLiteral("金额"), amount),
                 date(QStringLiteral("登记日期"), entered)};
    p.focusField = name;
    p.deleteLabel = QStringLiteral("订房");
    // Pairs of field and caption, checked in this order by SaveRecord.
    p.required = {{name, QStringLiteral("定房人")}, {code, QStringLiteral("房号")}};
    // SaveRecord writes this amount in words into dxze.
    p.amountField = amount;
    p.printCaption = QStringLiteral("打印定金单");
    p.printTemplate = QStringLiteral("Deposit.frf");
    p.note = QStringLiteral("订房金额不纳入财务报表，如缴纳订金不来住，则要在其他收入记录。");
    p.roomPicker = true;
    pages << p;

    p = {};
    p.formKind = 16;
    p.kind = 6;
    p.dataset = &TDM::cdsWx;
    p.panelCaption = QStringLiteral("租金预收输入框");
    p.fields = {box(code, QStringLiteral("房号："), Input::Picked),
                box(office, QStringLiteral("管理处："), Input::Picked),
                box(name, QStringLiteral("预收标题：")),
                box(QStringLiteral("expand1"), QStringLiteral("金额："), Input::Amount),
                box(entered, QStringLiteral("登记日期："), Input::Date),
                memo()};
    p.columns = {text(QStringLiteral("管理处"), office), text(QStringLiteral("房号"), code),
                 text(QStringLiteral("预收标题"), name, 140),
                 money(QStringLiteral("金额"), QStringLiteral("expand1")),
                 date(QStringLiteral("登记日期"), entered)};
    p.focusField = name;
    p.deleteLabel = QStringLiteral("租金预收");
    p.required = {{code, QStringLiteral("房号")}};
    // On this page the amount is kept in expand1, not expand12.
    p.amountField = QStringLiteral("expand1");
    p.printCaption = QStringLiteral("打印租金预收");
    p.printTemplate = QStringLiteral("Other2.frf");
    p.roomPicker = true;
    pages << p;

    p = {};
    p.formKind = 17;
    p.kind = 8;
    p.dataset = &TDM::cdsSbpc;
    p.panelCaption = QStringLiteral("其它收入输入框");
    p.fields = {box(code, QStringLiteral("房号："), Input::Picked),
                box(office, QStringLiteral("楼栋号："), Input::Picked),
                box(QStringLiteral("expand3"), QStringLiteral("客户名称："), Input::Picked),
                box(typeId, QStringLiteral("收入类型："), Input::TypeLookup),
                box(amount, QStringLiteral("金额："), Input::Amount),
                box(entered, QStringLiteral("收费日期："), Input::Date),
                memo()};
    p.columns = {text(QStringLiteral("楼栋号"), office),
                 text(QStringLiteral("房号"), code),
                 text(QStringLiteral("客户名称"), QStringLiteral("expand3")),
                 text(QStringLiteral("收入类型"), QStringLiteral("expand2")),
                 money(QStringLiteral("金额"), amount),
                 date(QStringLiteral("收费日期"), entered),
                 text(QStringLiteral("详细说明"), QStringLiteral("expand20"), 160)};
    p.focusField = amount;
    p.deleteLabel = QStringLiteral("其它收入");
    p.required = {{typeId, QStringLiteral("收入类型")}};
    p.amountField = amount;
    // SaveRecord copies the shown name of the main_tree type into expand2, so the list can show
    // it.
    p.typeNameField = QStringLiteral("expand2");
    p.printCaption = QStringLiteral("打印其他收入");
    p.printTemplate = QStringLiteral("Other.frf");
    p.roomPicker = true;
    pages << p;

    p = {};
    p.formKind = 18;
    p.kind = 10;
    p.dataset = &TDM::cdsKhsj;
    p.panelCaption = QStringLiteral("客户事件输入框");
    p.fields = {box(code, QStringLiteral("事件标题：")),
                box(entered, QStringLiteral("登记日期："), Input::Date), memo()};
    p.columns = {text(QStringLiteral("事件标题"), code, 160),
                 date(QStringLiteral("登记日期"), entered),
                 text(QStringLiteral("详细说明"), QStringLiteral("expand20"), 200),
                 hidden(text(QStringLiteral("客户"), QStringLiteral("expand8")))};
    p.focusField = code;
    p.deleteLabel = QStringLiteral("客户事件");
    p.required = {{code, QStringLiteral("事件标题")}};
    pages << p;

    p = {};
    p.formKind = 35;
    p.kind = 9;
    p.dataset = &TDM::cdsOpr;
    p.panelCaption = QStringLiteral("操作员输入框");
    p.fields = {box(code, QStringLiteral("操作员：")),
                box(QStringLiteral("expand1"), QStringLiteral("密码："), Input::Password)};
    p.columns = {text(QStringLiteral("操作员"), code, 100),
                 text(QStringLiteral("密码"), QStringLiteral("expand1"), 70)};
    // The last column is the password column just added; mask is its format tag.
    p.columns.last().format = QStringLiteral("mask");
    // The rights come after the name and password, so their fields and columns keep the order of
    // kRightColumns.
    for (const RightColumn& r : kRightColumns) {
        p.fields << box(QString::fromUtf8(r.field), QString::fromUtf8(r.box) + QStringLiteral("："),
                        Input::Check);
        p.columns << check(QString::fromUtf8(r.column), QString::fromUtf8(r.field));
    }
    p.focusField = code;
    p.deleteLabel = QStringLiteral("操作员");
    p.required = {{code, QStringLiteral("操作员")}};
    // uniqueKey sends SaveRecord through the duplicate-checking Save, with duplicateLabel as its
    // caption.
    p.uniqueKey = true;
    p.duplicateLabel = QStringLiteral("操作员");
    pages << p;

    p = {};
    p.formKind = 66;
    p.kind = 13;
    p.dataset = &TDM::cdsHx;
    p.panelCaption = QStringLiteral("房屋类型输入框");
    p.fields = {box(code, QStringLiteral("类型名称："))};
    p.columns = {text(QStringLiteral("类型名称"), code, 200)};
    p.focusField = code;
    p.deleteLabel = QStringLiteral("房屋类型");
    p.required = {{code, QStringLiteral("房屋类型")}};
    p.uniqueKey = true;
    p.duplicateLabel = QStringLiteral("房屋类型");
    pages << p;

    p = {};
    p.formKind = 72;
    p.kind = 15;
    p.dataset = &TDM::cdsEmp;
    p.panelCaption = QStringLiteral("员工输入框");
    p.fields = {box(code, QStringLiteral("员工名称：")),
                box(name, QStringLiteral("身份证号："), Input::IdNumber),
                choice(QStringLiteral("expand1"), QStringLiteral("性别："),
                       {QStringLiteral("男"), QStringLiteral("女")}),
                box(QStringLiteral("expand8"), QStringLiteral("年龄："), Input::Integer),
                box(QStringLiteral("expand2"), QStringLiteral("联系电话：")),
                box(amount, QStringLiteral("工资："), Input::Amount),
                box(entered, QStringLiteral("登记日期："), Input::Date),
                memo()};
    p.columns = {text(QStringLiteral("员工名称"), code),
                 text(QStringLiteral("联系电话"), QStringLiteral("expand2")),
                 text(QStringLiteral("身份证号"), name, 150),
                 text(QStringLiteral("性别"), QStringLiteral("expand1"), 50),
                 text(QStringLiteral("年龄"), QStringLiteral("expand8"), 50),
                 money(QStringLiteral("工资"), amount),
                 date(QStringLiteral("登记日期"), entered)};
    // Column 4 is age, a plain text column, right-aligned like the numbers.
    p.columns[4].alignment = kRight;
    p.focusField = code;
    p.deleteLabel = QStringLiteral("员工信息");
    p.required = {{code, QStringLiteral("员工名称")}};
    pages << p;

    p = {};
    p.formKind = 81;
    p.kind = 16;
    p.dataset = &TDM::cdsAdd;
    p.panelCaption = QStringLiteral("房屋楼栋输入框");
    p.fields = {box(QStringLiteral("expand4"), QStringLiteral("楼栋号：")),
                box(code, QStringLiteral("地址：")),
                choice(QStringLiteral("expand18"), QStringLiteral("出租类型："),
                       {QStringLiteral("房屋出租"), QStringLiteral("商铺出租")}, true),
                choice(QStringLiteral("tp1"), QStringLiteral("房屋类型："),
                       {QStringLiteral("住宅"), QStringLiteral("商住楼"), QStringLiteral("商铺"),
                        QStringLiteral("民房"), QStringLiteral("写字楼"), QStringLiteral("厂房"),
                        QStringLiteral("宿舍")},
                       true)};
    p.columns = {text(QStringLiteral("楼栋号"), QStringLiteral("expand4")),
                 text(QStringLiteral("地址"), code, 220),
                 hidden(text(QStringLiteral("出租类型"), QStringLiteral("expand18"))),
                 hidden(text(QStringLiteral("房屋类型"), QStringLiteral("tp1")))};
    p.focusField = QStringLiteral("expand4");
    p.deleteLabel = QStringLiteral("房屋地址");
    // The hidden type and rent choices are still required; NewRecord gives them defaults so a new
    // building passes.
    p.required = {{QStringLiteral("expand4"), QStringLiteral("楼栋号")},
                  {QStringLiteral("tp1"), QStringLiteral("房屋类型")},
                  {QStringLiteral("expand18"), QStringLiteral("出租类型")},
                  {code, QStringLiteral("房屋地址")}};
    p.uniqueKey = true;
    p.duplicateLabel = QStringLiteral("楼栋号");
    pages << p;

    p = {};
    p.formKind = 83;
    p.kind = 22;
    p.dataset = &TDM::cdsWhtype;
    p.panelCaption = QStringLiteral("支出类型输入框");
    p.fields = {box(code, QStringLiteral("类型名称："))};
    p.columns = {text(QStringLiteral("类型名称"), code, 200)};
    p.focusField = code;
    p.deleteLabel = QStringLiteral("支出类型");
    p.required = {{code, QStringLiteral("支出类型")}};
    p.uniqueKey = true;
    p.duplicateLabel = QStringLiteral("支出类型");
    pages << p;

    p = {};
    p.formKind = 84;
    p.kind = 23;
    p.dataset = &TDM::cdsWh;
    p.panelCaption = QStringLiteral("其他支出输入框");
    p.fields = {box(name, QStringLiteral("支出标题：")),
                box(typeId, QStringLiteral("支出类型："), Input::TypeLookup),
                box(amount, QStringLiteral("金额："), Input::Amount),
                box(entered, QStringLiteral("登记日期："), Input::Date),
                box(office, QStringLiteral("付款方：")),
                memo()};
    p.columns = {text(QStringLiteral("支出标题"), name, 160),
                 text(QStringLiteral("支出类型"), typeId), money(QStringLiteral("金额"), amount),
                 text(QStringLiteral("付款方"), office), date(QStringLiteral("登记日期"), entered)};
    p.focusField = name;
    p.deleteLabel = QStringLiteral("支出信息");
    p.required = {{name, QStringLiteral("支出")}, {typeId, QStringLiteral("支出类型")}};
    p.amountField = amount;
    p.typeNameField = QStringLiteral("expand2");
    p.printCaption = QStringLiteral("打印其他支出");
    p.printTemplate = QStringLiteral("Other1.frf");
    // Kind 23 matches the flag=23 in ExpenseFilterSql, so Refresh reloads this page through
    // OpenExpenseFilter.
    p.dateFilter = true;
    pages << p;

    p = {};
    p.formKind = 104;
    p.kind = 28;
    p.dataset = &TDM::cdsZj;
    p.panelCaption = QStringLiteral("资产折旧及摊销输入框");
    p.fields = {box(name, QStringLiteral("折旧摊销名称：")),
                box(amount, QStringLiteral("减少金额："), Input::Amount),
                box(entered, QStringLiteral("登记日期："), Input::Date), memo()};
    p.columns = {text(QStringLiteral("折旧摊销名称"), name, 160),
                 money(QStringLiteral("减少金额"), amount),
                 date(QStringLiteral("登记日期"), entered)};
    p.focusField = name;
    p.deleteLabel = QStringLiteral("折旧及摊销");
    p.required = {{name, QStringLiteral("折旧及摊销")}};
    pages << p;

    return pages;
}

// Built once on first use; page() returns pointers into this list, which stay valid for the life
// of the program.
const QList<BaseinfoPage>& pages() {
    static const QList<BaseinfoPage> all = makePages();
    return all;
}

bool isEditing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

// Doubles use 15 significant digits, e.g. 12.5 gives "12.5"; other values use their own toString.
QString fieldText(const QVariant& v) {
    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

} // namespace

// From the first of today's month through today, with no title; on the 17th this covers the 1st to
// the 17th.
ExpenseFilter ExpenseFilter::thisMonth(const QDate& today) {
    return {QDate(today.year(), today.month(), 1), today, QString()};
}

namespace BaseinfoPages {

// Linear search in table order; an unknown formKind gives nullptr.
const BaseinfoPage* page(int formKind) {
    for (const BaseinfoPage& p : pages())
        if (p.formKind == formKind)
            return &p;
    return nullptr;
}

QList<int> formKinds() {
    QList<int> kinds;
    for (const BaseinfoPage& p : pages())
        kinds << p.formKind;
    return kinds;
}

// nullptr when there is no data module or the page has no dataset member.
Dataset* dataset(const BaseinfoPage& page) {
    return DM && page.dataset ? DM->*page.dataset : nullptr;
}

// Builds SQL text giving the date as year, two-digit month and two-digit day; month 3 becomes
// '0'+'3', i.e. "03", so comparing these strings orders rows by date, and the bounds in
// ExpenseFilterSql are written in the same yyyyMMdd form.
QString DateKeyExpression(const QString& column) {
    const QString m = QStringLiteral("month(%1)").arg(column);
    const QString d = QStringLiteral("day(%1)").arg(column);
    return QStringLiteral("Cstr(year(%1))").arg(column) +
           QStringLiteral("+Cstr(iif(cint(%1)<10,'0'+cstr(%1),cstr(%1)))").arg(m) +
           QStringLiteral("+Cstr(iif(cint(%1)<10,'0'+cstr(%1),cstr(%1)))").arg(d);
}

// Null names compare as '', so an empty title gives like '%%' and lets every row through; both
// date bounds are inclusive.
QString ExpenseFilterSql(const ExpenseFilter& filter) {
    const QString key = DateKeyExpression(QStringLiteral("expand9"));
    return QStringLiteral("select * from baseinfo where flag=23 and iif(isnull(name),'',name) "
                          "like '%") +
           SqlText::likeText(filter.title) + QStringLiteral("%' and ") + key +
           QStringLiteral(" >='") + filter.start.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("' and ") + key + QStringLiteral(" <='") +
           filter.end.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("' order by expand9");
}

// Replaces the SQL of cdsWh before refreshing; a failed refresh writes the dataset's last error to
// the error log and returns false.
bool OpenExpenseFilter(const ExpenseFilter& filter) {
    if (!DM)
        return false;
    DM->cdsWh->setSql(ExpenseFilterSql(filter));
    if (DM->RefreshDataset(*DM->cdsWh))
        return true;
    AllClasses().fileBase.WriteErrorLog(DM->cdsWh->lastError());
    return false;
}

// Widens a filter so that expense id falls inside it: a record dated the 15th under a filter
// ending on the 10th moves the end to the 15th. A title the record's name does not contain is
// cleared. No data module or no such record returns the filter unchanged.
ExpenseFilter ExpenseFilterShowing(const ExpenseFilter& filter, qint64 id) {
    ExpenseFilter wider = filter;
    if (!DM)
        return wider;
    Dataset record(&DM->connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral("select expand9, name from baseinfo where flag=23 and id = ") +
            QString::number(id),
        record);
    if (record.isEmpty())
        return wider;
    // Only the first ten characters are parsed; an unreadable date leaves both bounds as they
    // were.
    const QDate date =
        QDate::fromString(record.fieldByName(QStringLiteral("expand9")).asString().left(10),
                          QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        if (!wider.start.isValid() || date < wider.start)
            wider.start = date;
        if (!wider.end.isValid() || date > wider.end)
            wider.end = date;
    }
    if (!record.fieldByName(QStringLiteral("name")).asString().contains(wider.title))
        wider.title.clear();
    return wider;
}

bool Refresh(const BaseinfoPage& page, const ExpenseFilter& filter) {
    if (page.dateFilter)
        return OpenExpenseFilter(filter);
    Dataset* ds = dataset(page);
    return ds && DM->RefreshDataset(*ds);
}

// Returns the new id, or 0 when the page has no dataset or the guard refuses. After the record is
// made, the switch puts in the defaults of each page.
qint64 NewRecord(const BaseinfoPage& page, RecordEditView* view) {
    Dataset* ds = dataset(page);
    if (!ds)
        return 0;
    // The building number can be typed for a new building only.
    if (page.formKind == 81 && view)
        view->SetFieldEnabled(QStringLiteral("expand4"), true);
    const qint64 id =
        Tclass_ctr_Baseinfo::instance().NewRecord(*ds, page.kind, view, page.focusField);
    if (!id)
        return 0;
    const QString operatorName = DM->settings().operatorName;
    const QDate today = Clock::today();
    switch (page.formKind) {
    case 35:
        // A new operator has no right until one is ticked, and no password until one is typed.
        for (const RightColumn& r : kRightColumns)
            ds->setValue(QString::fromUtf8(r.field), 0);
        // A blank password with an empty kept value means a new operator saved with a blank box
        // gets that empty value.
        ds->setValue(QStringLiteral("expand1"), QString());
        g_keptPassword = QString();
        break;
    case 4:
    case 72:
    case 104:
        // These three pages keep their amount in expand12, starting at 0 and dated today.
        ds->setValue(QStringLiteral("expand12"), 0);
        ds->setValue(QStringLiteral("expand9"), today);
        break;
    case 16:
        ds->setValue(QStringLiteral("expand9"), today);
        // The prepayment amount lives in expand1 and starts as the text "0".
        ds->setValue(QStringLiteral("expand1"), QStringLiteral("0"));
        ds->setValue(QStringLiteral("expand30"), operatorName);
        break;
    case 17:
        // expand1 starts at "0" as on the prepayment page; the amount of this kind is expand12,
        // which starts at 0 like the other ledgers.
        ds->setValue(QStringLiteral("expand9"), today);
        ds->setValue(QStringLiteral("expand1"), QStringLiteral("0"));
        ds->setValue(QStringLiteral("expand12"), 0);
        ds->setValue(QStringLiteral("expand30"), operatorName);
        break;
    case 18:
        ds->setValue(QStringLiteral("expand9"), today);
        break;
    case 81:
        // Defaults are the first entries of the page's two choice lists, so the required check
        // passes.
        ds->setValue(QStringLiteral("expand18"), QStringLiteral("房屋出租"));
        ds->setValue(QStringLiteral("tp1"), QStringLiteral("住宅"));
        break;
    case 84:
        ds->setValue(QStringLiteral("expand12"), 0);
        ds->setValue(QStringLiteral("expand9"), today);
        ds->setValue(QStringLiteral("expand30"), operatorName);
        break;
    default:
        break;
    }
    return id;
}

// Returns false when the page has no dataset or the guard refuses the edit; the page-specific
// steps run only after the record is in edit.
bool EditRecord(const BaseinfoPage& page, RecordEditView* view) {
    Dataset* ds = dataset(page);
    if (!ds)
        return false;
    Tclass_ctr_Baseinfo& guards = Tclass_ctr_Baseinfo::instance();
    if (!guards.Edit(*ds, view, page.focusField))
        return false;
    if (page.formKind == 35) {
        // The stored password is never shown, not even as its hash.
        g_keptPassword = ds->value(QStringLiteral("expand1"));
        ds->setValue(QStringLiteral("expand1"), QString());
    }
    if (page.formKind == 81) {
        // Rooms refer to a building by its number, so a saved number stays as it is.
        guards.setKeyBeforeEdit(ds->value(QStringLiteral("expand4")).toString());
        if (view) {
            view->SetFieldEnabled(QStringLiteral("expand4"), false);
            view->FocusField(QStringLiteral("code"));
        }
    }
    return true;
}

// The operator named "system" is refused before any delete; all other rows go to the guard with
// the page's kind and delete caption.
bool DeleteRecord(const BaseinfoPage& page) {
    Dataset* ds = dataset(page);
    if (ds && page.formKind == 35 && ds->isOpen() && !ds->isEmpty() &&
        ds->value(QStringLiteral("code")).toString() == QLatin1String("system")) {
        showInfo(QStringLiteral("system操作员不能删除,只能修改密码!"));
        return false;
    }
    return ds && Tclass_ctr_Baseinfo::instance().Delete(page.kind, *ds, true, page.deleteLabel);
}

// Order matters: required fields, amounts, building number length, derived type name and amount in
// words, then posting. Any failure returns false and leaves the record in edit.
bool SaveRecord(const BaseinfoPage& page, RecordEditView* view) {
    Dataset* ds = dataset(page);
    if (!ds || !isEditing(*ds))
        return false;

    QStringList texts, labels;
    for (const auto& [field, label] : page.required) {
        // Uses ShownText, so a type id with no matching type gives empty text and fails the
        // requirement.
        texts << ShownText(page, *ds, field);
        labels << label;
    }
    if (!TDM::RequireAll(texts, labels))
        return false;

    // An amount that is not a number would be stored as text and written in words as nothing;
    // an amount is kept rounded to cents, so the list, the receipt and the words agree.
    for (const BaseinfoField& f : page.fields) {
        if (f.input != BaseinfoField::Input::Amount)
            continue;
        const QString typed = fieldText(ds->value(f.field));
        bool ok = false;
        const QString kept = AmountText::leave(typed, &ok);
        if (!ok) {
            if (view)
                view->FocusField(f.field);
            return false;
        }
        // Written back only when rounding changed the text, so an unchanged amount is left as it
        // is.
        if (kept != typed)
            ds->setValue(f.field, kept);
    }

    // Length is counted in GBK bytes: one Chinese character is two bytes and passes, a single
    // ASCII digit is one byte and fails.
    if (page.formKind == 81 &&
        !BuildingNumberLongEnough(ds->value(QStringLiteral("expand4")).toString().trimmed())) {
        showInfo(buildingNumberTooShortText());
        return false;
    }

    // The name is taken from main_tree even on a page that stores a type elsewhere; both pages
    // that set typeNameField use main_tree.
    if (!page.typeNameField.isEmpty())
        ds->setValue(page.typeNameField, ShownText(page, *ds, QStringLiteral("main_tree")));
    // The amount has already passed the Amount check above, since every page with amountField
    // marks that field as Amount.
    if (!page.amountField.isEmpty())
        ds->setValue(QStringLiteral("dxze"),
                     AmountInWords(fieldText(ds->value(page.amountField)).trimmed().toDouble()));

    if (page.uniqueKey) {
        Tclass_ctr_Baseinfo& guards = Tclass_ctr_Baseinfo::instance();
        // The key column is chosen by kind, and its trimmed value goes to Save for the duplicate
        // check.
        const QString key =
            ds->value(Tclass_ctr_Baseinfo::keyField(page.kind)).toString().trimmed();
        // An operator's password is stored hashed; a blank box keeps the stored one.
        QString typedPassword;
        if (page.formKind == 35) {
            typedPassword = fieldText(ds->value(QStringLiteral("expand1")));
            const QString trimmed = typedPassword.trimmed();
            // Only the trimmed text is hashed; a blank box writes back the value EditRecord or
            // NewRecord kept.
            ds->setValue(QStringLiteral("expand1"),
                         trimmed.isEmpty() ? g_keptPassword : QVariant(Passwords::hash(trimmed)));
        }
        const bool saved =
            guards.Save(page.kind, *ds, page.duplicateLabel, guards.keyBeforeEdit(), key, view);
        if (page.formKind == 35 && isEditing(*ds))
            ds->setValue(QStringLiteral("expand1"), typedPassword); // still being typed
        return saved;
    }

    // Non-unique pages post here; a dataset still in edit or insert afterwards counts as not
    // saved.
    DM->MarkPostRefresh(*ds);
    if (isEditing(*ds))
        return false;
    if (view)
        view->ToggleEditControls();
    return true;
}

void CancelRecord(const BaseinfoPage& page, RecordEditView* view) {
    if (Dataset* ds = dataset(page))
        Tclass_ctr_Baseinfo::instance().Cancel(*ds, view);
}

// Every lookup reads the cdsWhtype types and opens them first when closed. A null or empty id, a
// missing id or code column, or no matching row gives an empty string.
QString TypeName(const QVariant& id) {
    if (!DM || id.isNull() || id.toString().isEmpty())
        return {};
    Dataset& types = *DM->cdsWhtype;
    if (!types.isOpen())
        DM->RefreshDataset(types);
    const int idColumn = types.fieldIndex(QStringLiteral("id"));
    const int codeColumn = types.fieldIndex(QStringLiteral("code"));
    if (idColumn < 0 || codeColumn < 0)
        return {};
    const qint64 wanted = id.toLongLong();
    for (int r = 0; r < types.recordCount(); ++r)
        if (types.valueAt(r, idColumn).toLongLong() == wanted)
            return types.valueAt(r, codeColumn).toString();
    return {};
}

// Type-lookup fields show the type name; every other field shows fieldText of its value.
QString ShownText(const BaseinfoPage& page, Dataset& ds, const QString& field) {
    const QVariant v = ds.value(field);
    for (const BaseinfoField& f : page.fields)
        if (f.field == field && f.input == BaseinfoField::Input::TypeLookup)
            return TypeName(v);
    return fieldText(v);
}

bool BuildingNumberLongEnough(const QString& number) {
    return TextCodec::toGbk(number).size() >= 2;
}

QString buildingNumberTooShortText() {
    return QStringLiteral("楼栋号太短，至少2个字节！");
}

// Does nothing unless the record is in edit. Room id, code and office always go in; only the
// other-income page, kind 8, also gets the client name.
void ApplyPickedRoom(const BaseinfoPage& page, Dataset& ds, const PickedRoom& room) {
    if (!isEditing(ds))
        return;
    ds.setValue(QStringLiteral("bm_id"), room.id);
    ds.setValue(QStringLiteral("code"), room.code);
    ds.setValue(QStringLiteral("expand30"), room.office);
    if (page.kind != 8)
        return;
    // Reuses the shared cdsPublic, whose previous contents are replaced by this query.
    Dataset& lease = *DM->cdsPublic;
    AllClasses().dataType.OpenSql(
        QStringLiteral("select * from client_into where istrue=true and fw_code=") +
            SqlText::quoted(room.code),
        lease);
    // Fills expand3 from the active lease of the room; a room with no active lease gets an empty
    // name.
    ds.setValue(QStringLiteral("expand3"),
                lease.isEmpty() ? QString()
                                : lease.fieldByName(QStringLiteral("zkhname")).asString());
}

void ApplyPickedClient(Dataset& ds, qint64 clientId) {
    if (isEditing(ds))
        ds.setValue(QStringLiteral("expand8"), clientId);
}

// Requires a print template, an open dataset on a row and a non-empty id. The record is read again
// from baseinfo by kind and id into printDs; an empty result shows a message and returns false.
bool LoadPrintRecord(const BaseinfoPage& page, Dataset& ds, Dataset& printDs) {
    if (page.printTemplate.isEmpty() || !ds.isOpen() || ds.row() < 0)
        return false;
    const QString id = ds.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return false;
    AllClasses().dataType.OpenSql(QStringLiteral("select * from baseinfo where flag=") +
                                      QString::number(page.kind) + QStringLiteral(" and id = ") +
                                      SqlText::number(id),
                                  printDs);
    if (printDs.isEmpty()) {
        showInfo(QStringLiteral("没有数据打印"));
        return false;
    }
    return true;
}

QString printOperatorMemo() {
    return QStringLiteral("memo_kdr");
}

} // namespace BaseinfoPages

// If a page has several type-lookup fields the last one wins; each shown page has at most one.
BaseinfoListModel::BaseinfoListModel(Dataset* ds, const BaseinfoPage& page, QObject* parent)
    : DatasetModel(ds, page.columns, parent) {
    for (const BaseinfoField& f : page.fields)
        if (f.input == BaseinfoField::Input::TypeLookup)
            m_lookupField = f.field;
}

// For display and edit roles in the lookup column, the stored id is swapped for its type name, so
// editing in the list also shows the name; other roles and columns pass through.
QVariant BaseinfoListModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && !m_lookupField.isEmpty() &&
        (role == Qt::DisplayRole || role == Qt::EditRole) &&
        columns().value(index.column()).field == m_lookupField)
        return BaseinfoPages::TypeName(DatasetModel::data(index, Qt::EditRole));
    return DatasetModel::data(index, role);
}
