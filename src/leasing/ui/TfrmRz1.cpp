/*
 * Builds the check-in correction window on the shared edit-window base. It has a grid over the
 * correction object's lease dataset with the columns from leaseColumns, a quick-search bar that
 * queries by room code, internal code and tenant name, and an input panel bound field by field.
 * The command handlers forward to the correction object and switch the panel between browsing and
 * editing only on success. Searching is ignored while editing, and the tenant picker works only
 * while editing.
 */
#include "leasing/ui/TfrmRz1.h"

#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/ui/AmountEdit.h"
#include "leasing/ui/LeaseWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace LeaseWidgets;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The column specs in display order. Money columns are 80 wide, right-aligned and formatted 0.00;
// date columns are 90 wide and use the date format.
QList<ColumnSpec> leaseColumns() {
    const RuntimeSettings& rs = DM->settings();
    const auto money = [](const QString& caption, const QString& field) {
        return ColumnSpec{caption, field, 80, Qt::AlignRight | Qt::AlignVCenter, s("0.00")};
    };
    const auto date = [](const char* caption, const char* field) {
        return ColumnSpec{s(caption), s(field), 90, Qt::AlignLeft | Qt::AlignVCenter, s("date")};
    };
    QList<ColumnSpec> c = {
        {s("房号"), s("fw_code"), 80, Qt::AlignLeft | Qt::AlignVCenter, {}},
        {s("内部编码"), s("fwcode"), 80, Qt::AlignLeft | Qt::AlignVCenter, {}, false},
        {s("主要客户"), s("zkhname"), 80, Qt::AlignLeft | Qt::AlignVCenter, {}},
        {s("联系电话"), s("lxdh"), 100, Qt::AlignLeft | Qt::AlignVCenter, {}},
        money(s("每月租金"), s("fwzj")),
        {s("收费类型"), s("jzlx"), 70, Qt::AlignLeft | Qt::AlignVCenter, {}},
        {s("结算时间"), s("jfdate"), 60, Qt::AlignRight | Qt::AlignVCenter, {}},
    };
    // The rent-rise date column is in the model but starts hidden.
    ColumnSpec rise = date("租金递增日期", "zjdzrq");
    rise.visible = false;
    c << rise << date("合同开始日期", "startdate") << date("租金有效期", "zjyxq_zx")
      << date("合同结束日期", "enddate") << date("财务收费日期", "kdrq")
      << money(s("应收金额"), s("ysje")) << money(s("收取押金"), s("sbyj"))
      << money(s("收取租金"), s("yjfy"));
    // Meter readings use the money format. Hot water and gas are hidden, as on the check-in form.
    const QList<std::tuple<QString, QString, bool>> meters = {
        {caption(rs.ls, RuntimeSettings::defaultColdWaterName(), s("初始刻度")), s("ls"), true},
        {caption(rs.rs, s("热水"), s("初始刻度")), s("rs"), false},
        {caption(rs.db, RuntimeSettings::defaultElectricityName(), s("初始刻度")), s("df"), true},
        {caption(rs.mq, s("燃气"), s("初始刻度")), s("mq"), false}};
    for (const auto& [text, field, shown] : meters) {
        ColumnSpec m = money(text, field);
        m.visible = shown;
        c << m;
    }
    c << money(caption(rs.feeName(0), s("电视费"), {}), s("rzds"))
      << money(caption(rs.feeName(-1), s("其它费"), {}), s("rzqt"));
    // All six custom fees get columns, though the panel edits only the first two, field1 and
    // field2.
    for (int i = 1; i <= 6; ++i)
        c << money(caption(rs.feeName(i), s("费用%1").arg(i), {}),
                   QStringLiteral("field%1").arg(i));
    c << ColumnSpec{s("详细说明"), s("memo"), 160, Qt::AlignLeft | Qt::AlignVCenter, {}};
    return c;
}
} // namespace

TfrmRz1::TfrmRz1(QWidget* parent) : EditWindowBase(parent), m_correction(*DM) {
    setObjectName(s("TfrmRz1"));
    // A title already set by the base is kept; 入住纠正 is only the fallback.
    if (windowTitle().isEmpty())
        setWindowTitle(s("入住纠正"));
    inputPanel()->setTitle(s("信息输入框"));
    // New is hidden: leases are listed, edited and deleted here, but not created.
    commandButton(Command::New)->hide();
    // The pop-up menu of this window: 入住编辑, 删除入住, 入住数据导出.
    const QList<QAction*> items = gridMenu()->actions();
    // The first action is hidden and the next three are renamed. With fewer than four actions, the
    // menu is left as the base made it.
    if (items.size() >= 4) {
        items[0]->setVisible(false);
        items[1]->setText(s("入住编辑"));
        items[2]->setText(s("删除入住"));
        items[3]->setText(s("入住数据导出"));
    }
    // The window and its grid model both work on the correction object's lease dataset.
    setDataset(&m_correction.leases(), new DatasetModel(&m_correction.leases(), leaseColumns()));
    buildSearch();
    buildPanel();
    resize(1100, 620);
    // The first load goes through the same refresh command, with the search boxes still empty.
    runCommand(Command::Refresh);
}

TfrmRz1::~TfrmRz1() = default;

void TfrmRz1::buildSearch() {
    auto* bar = new QGroupBox(s("快速定位"), this);
    tagWithFormKind(bar);
    auto* row = new QHBoxLayout(bar);
    m_roomCode = new QLineEdit(bar);
    m_displayCode = new QLineEdit(bar);
    m_tenant = new QLineEdit(bar);
    row->addWidget(new QLabel(s("房号："), bar));
    row->addWidget(m_roomCode);
    row->addWidget(new QLabel(s("内部编码："), bar));
    row->addWidget(m_displayCode);
    row->addWidget(new QLabel(s("客户名称："), bar));
    row->addWidget(m_tenant);
    const QList<QPair<const char*, void (TfrmRz1::*)()>> commands = {
        {"查询显示", &TfrmRz1::query},
        {"全部数据", &TfrmRz1::all},
        {"查询历史", &TfrmRz1::history}};
    // Each button calls its member through the pointer, inside guarded.
    for (const auto& [text, slot] : commands) {
        auto* b = new QPushButton(s(text), bar);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, slot] { guarded([&] { (this->*slot)(); }); });
        row->addWidget(b);
    }
    row->addStretch();
    aboveGrid()->addWidget(bar);
}

void TfrmRz1::buildPanel() {
    const RuntimeSettings& rs = DM->settings();
    // The form is installed on inputPanel(), so every box below lives in the panel and is tied to
    // its field by bindField.
    auto* form = new QFormLayout(inputPanel());
    form->setLabelAlignment(Qt::AlignRight);
    QWidget* panel = inputPanel();

    QLineEdit* room = shownEdit(panel);
    bindField(room, s("fw_code"));
    form->addRow(s("房号："), room);
    auto* tenantRow = new QWidget(panel);
    auto* tenantLine = new QHBoxLayout(tenantRow);
    tenantLine->setContentsMargins(0, 0, 0, 0);
    QLineEdit* tenant = shownEdit(tenantRow);
    bindField(tenant, s("zkhname"));
    auto* pick = new QPushButton(s("选"), tenantRow);
    pick->setFixedWidth(32);
    pick->setAutoDefault(false);
    connect(pick, &QPushButton::clicked, this, [this] { guarded([this] { pickTenant(); }); });
    tenantLine->addWidget(tenant, 1);
    tenantLine->addWidget(pick);
    form->addRow(s("主要客户："), tenantRow);

    auto* dayRow = new QWidget(panel);
    auto* dayLine = new QHBoxLayout(dayRow);
    dayLine->setContentsMargins(0, 0, 0, 0);
    auto* day = new QSpinBox(dayRow);
    day->setRange(0, 28);
    bindField(day, s("jfdate"));
    dayLine->addWidget(day);
    dayLine->addWidget(new QLabel(s("（号）"), dayRow));
    auto* monthEnd = new QLabel(s("<0表月底结算>"), dayRow);
    monthEnd->setTextFormat(Qt::PlainText);
    dayLine->addWidget(monthEnd);
    form->addRow(s("结算时间："), dayRow);
    QDateEdit* start = dateEdit(panel);
    bindField(start, s("startdate"));
    form->addRow(s("合同开始日期："), start);
    QDateEdit* end = dateEdit(panel);
    bindField(end, s("enddate"));
    form->addRow(s("合同结束日期："), end);
    auto* type = new QComboBox(panel);
    // Not editable, so only these five labels can be chosen.
    type->addItems({s("月交租"), s("双月交租"), s("季度交租"), s("半年交租"), s("年交租")});
    bindField(type, s("jzlx"));
    form->addRow(s("收费类型："), type);
    QDateEdit* paidUntil = dateEdit(panel);
    bindField(paidUntil, s("zjyxq_zx"));
    form->addRow(s("入住时租金有效期："), paidUntil);

    auto* fees = new QGroupBox(s("费用框"), panel);
    auto* feeForm = new QFormLayout(fees);
    AmountEdit* due = amountEdit(fees);
    // Shown but never focused, so the due amount cannot be typed here.
    due->setReadOnly(true);
    due->setFocusPolicy(Qt::NoFocus);
    bindField(due, s("ysje"));
    feeForm->addRow(s("应收金额："), due);
    const QList<QPair<QString, QString>> amounts = {
        {s("收取租金："), s("yjfy")},
        {s("每月租金："), s("fwzj")},
        {s("收取押金："), s("sbyj")},
        {caption(rs.feeName(0), s("电视费"), s("：")), s("rzds")},
        {caption(rs.feeName(-1), s("其它费"), s("：")), s("rzqt")},
        {caption(rs.feeName(1), s("费用1"), s("：")), s("field1")},
        {caption(rs.feeName(2), s("费用2"), s("：")), s("field2")}};
    for (const auto& [text, field] : amounts) {
        AmountEdit* box = amountEdit(fees);
        bindField(box, field);
        feeForm->addRow(text, box);
    }
    QDateEdit* finance = dateEdit(fees);
    bindField(finance, s("kdrq"));
    feeForm->addRow(s("财务收费日期："), finance);
    auto* memo = new QPlainTextEdit(fees);
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(44);
    bindField(memo, s("memo"));
    feeForm->addRow(s("详细说明："), memo);
    auto* active = new QCheckBox(s("有效"), fees);
    bindField(active, s("istrue"));
    feeForm->addRow(QString(), active);
    form->addRow(fees);

    auto* meters = new QGroupBox(s("刻度初始化"), panel);
    auto* meterForm = new QFormLayout(meters);
    for (const auto& [text, field] : QList<QPair<QString, QString>>{
             {caption(rs.ls, RuntimeSettings::defaultColdWaterName(), s("刻度：")), s("ls")},
             {caption(rs.db, RuntimeSettings::defaultElectricityName(), s("刻度：")), s("df")}}) {
        QLineEdit* box = readingEdit(meters);
        bindField(box, field);
        // Readings get the base's Amount leave rule, unlike the plain reading boxes of the
        // check-in form.
        setLeaveRule(box, LeaveRule::Amount);
        meterForm->addRow(text, box);
    }
    form->addRow(meters);
}

// Fills the room box and queries with it and whatever the other two boxes hold. A failure is
// caught by guarded.
void TfrmRz1::filterRoom(const QString& roomCode) {
    m_roomCode->setText(roomCode);
    guarded([this] { query(); });
}

// Ignored while a lease is being edited, so a search never reopens the dataset under an open edit.
void TfrmRz1::query() {
    if (!isEditing())
        m_correction.Query(m_roomCode->text(), m_displayCode->text(), m_tenant->text());
}

void TfrmRz1::history() {
    if (!isEditing())
        m_correction.History(m_roomCode->text(), m_displayCode->text(), m_tenant->text());
}

void TfrmRz1::all() {
    if (!isEditing())
        m_correction.All();
}

// Only while editing: outside editing, a pick is dropped before the picker opens.
void TfrmRz1::pickTenant() {
    if (isEditing())
        m_correction.PickTenant(pickClient(this));
}

void TfrmRz1::onEdit() {
    // The panel switches to editing only when BeginEdit succeeds. A failure, returned or caught by
    // guarded, stays in browsing.
    if (guarded<bool>([this] { return m_correction.BeginEdit(); }, false))
        ToggleEditControls();
}

void TfrmRz1::onDelete() {
    guarded([this] { m_correction.Delete(); });
}

void TfrmRz1::onSave() {
    // Take what is being typed, as leaving its box would.
    if (!AmountEdit::leaveForSave(commandButton(Command::Save)))
        return;
    // The panel toggles back only after a successful Save. A failed save stays in editing with the
    // typed values.
    if (guarded<bool>([this] { return m_correction.Save(); }, false))
        ToggleEditControls();
}

// Cancel is not guarded, and the panel always returns to browsing afterwards.
void TfrmRz1::onCancel() {
    m_correction.Cancel();
    ToggleEditControls();
}

// Refresh reruns the current search with the boxes as they are, not the full list.
void TfrmRz1::onRefresh() {
    guarded([this] { query(); });
}
