/*
 * Runs the check-in form. CheckIn starts a new lease for the room picked in the rooms window, and
 * every box is bound to that lease through a DataBinder. Leaving a box, by focus or by Enter,
 * dispatches by field name to one of CheckIn's rules for terms, payment type, amounts or meter
 * readings. Writes to the co-tenant ids and the occupant count are mirrored into the hidden
 * co-tenant group. Saving first takes the text still being typed, then stores the lease and offers
 * the contract and the receipt, both printed from queries on stored data. Closing unsaved cancels
 * the insert.
 */
#include "leasing/ui/TfrmRz.h"

#include "app/ui/TfrmHelp.h"
#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/ui/AmountEdit.h"
#include "data/ui/DataBinder.h"
#include "leasing/RentCycle.h"
#include "leasing/ui/LeaseWidgets.h"
#include "masterdata/ui/TfrmSel_fw.h"
#include "reports/DatasetReportData.h"
#include "reports/ui/PrintTemplate.h"
#include "services/AmountInWords.h"
#include "services/Prompt.h"
#include "services/ui/TclassFormBase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace LeaseWidgets;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Selects which CheckIn rule runs when a bound box is left; None leaves the value as typed.
enum class Rule { None, Terms, Type, Amount, Reading };

// The tests run in order, so a field listed in both readingFields and amountFields gets the
// reading rule.
Rule ruleOf(const QString& field) {
    if (field == u"startdate" || field == u"enddate" || field == u"jfdate" || field == u"fwzj" ||
        field == u"cs_cb_date")
        return Rule::Terms;
    if (field == u"jzlx")
        return Rule::Type;
    if (CheckIn::readingFields().contains(field))
        return Rule::Reading;
    if (CheckIn::amountFields().contains(field))
        return Rule::Amount;
    return Rule::None;
}
} // namespace

TfrmRz::TfrmRz(QWidget* parent) : QDialog(parent), m_checkIn(*DM) {
    setObjectName(s("TfrmRz"));
    setWindowTitle(s("客户入住登记"));
    // guarded falls back to false when start fails. The window is still built, and showEvent
    // closes it.
    m_ready = guarded<bool>([&] { return m_checkIn.start(Picked::room()); }, false);
    m_binder = new DataBinder(&m_checkIn.lease(), this);
    build();
    // The rent label and the settlement day start from the lease's payment type. Only a type equal
    // to PaymentType::daily() gives the daily form.
    showPaymentType(m_checkIn.lease().value(s("jzlx")).toString() == PaymentType::daily());
    showOccupants();
    // Rules write the lease directly, so the co-tenant names and enabled rows follow any change to
    // a field starting with kh_id, or to jznum, whatever makes it.
    connect(&m_checkIn.lease(), &Dataset::valueChanged, this, [this](int, int column) {
        const QString name = m_checkIn.lease().fieldNames().value(column);
        if (name.startsWith(u"kh_id"))
            showCoTenantNames();
        if (name == u"jznum")
            showOccupants();
    });
    if (QWidget* type = control(s("jzlx")))
        type->setFocus();
}

TfrmRz::~TfrmRz() = default;

// Only controls bound here get the event filter and an entry in m_fieldOf, which is what gives
// them Enter handling and leave rules. The memo is bound apart from this.
void TfrmRz::bind(QWidget* control, const QString& field) {
    m_controls.insert(field, control);
    m_fieldOf.insert(control, field);
    m_binder->bind(control, field);
    control->installEventFilter(this);
}

void TfrmRz::build() {
    const RuntimeSettings& rs = DM->settings();
    auto* root = new QVBoxLayout(this);

    // Header: room, tenant, contract terms.
    auto* head = new QGridLayout;
    root->addLayout(head);
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    QLineEdit* room = shownEdit(this);
    bind(room, s("fw_code"));
    auto* roomRow = new QHBoxLayout;
    roomRow->addWidget(room, 1);
    // Hidden: the rooms window chooses the room; kept for opening the window without one.
    m_pickRoom = new QPushButton(s("选"), this);
    m_pickRoom->setObjectName(s("btnPickRoom"));
    m_pickRoom->setAutoDefault(false);
    m_pickRoom->setFixedWidth(32);
    m_pickRoom->hide();
    connect(m_pickRoom, &QPushButton::clicked, this, [this] { guarded([this] { pickRoom(); }); });
    roomRow->addWidget(m_pickRoom);
    head->addWidget(label(s("房号：")), 0, 0);
    head->addLayout(roomRow, 0, 1);

    auto* tenantRow = new QHBoxLayout;
    QLineEdit* tenant = shownEdit(this);
    bind(tenant, s("zkhname"));
    m_pickTenant = new QPushButton(s("选"), this);
    m_pickTenant->setObjectName(s("btnPickTenant"));
    m_pickTenant->setAutoDefault(false);
    m_pickTenant->setFixedWidth(32);
    connect(m_pickTenant, &QPushButton::clicked, this,
            [this] { guarded([this] { pickTenant(); }); });
    tenantRow->addWidget(tenant, 1);
    tenantRow->addWidget(m_pickTenant);
    head->addWidget(label(s("主要客户：")), 0, 2);
    head->addLayout(tenantRow, 0, 3);

    QDateEdit* start = dateEdit(this);
    QDateEdit* end = dateEdit(this);
    bind(start, s("startdate"));
    bind(end, s("enddate"));
    head->addWidget(label(s("合同开始日期：")), 1, 0);
    head->addWidget(start, 1, 1);
    head->addWidget(label(s("合同结束日期：")), 1, 2);
    head->addWidget(end, 1, 3);

    auto* dayRow = new QHBoxLayout;
    m_jfdate = new QSpinBox(this);
    // A range of 0 to 28: per the note beside it, 0 means settling at month end, and day 28 exists
    // in every month.
    m_jfdate->setRange(0, 28);
    bind(m_jfdate, s("jfdate"));
    dayRow->addWidget(m_jfdate);
    dayRow->addWidget(new QLabel(s("（号）"), this));
    auto* monthEnd = new QLabel(s("<0表月底结算>"), this);
    monthEnd->setTextFormat(Qt::PlainText);
    dayRow->addWidget(monthEnd);
    dayRow->addStretch();
    head->addWidget(label(s("每月结算时间：")), 2, 0);
    head->addLayout(dayRow, 2, 1);
    m_rentLabel = label(s("每月租金:"));
    AmountEdit* rent = amountEdit(this);
    bind(rent, s("fwzj"));
    head->addWidget(m_rentLabel, 2, 2);
    head->addWidget(rent, 2, 3);

    auto* type = new QComboBox(this);
    // The box is editable, so a type outside the five listed can be typed. Choosing from the list
    // runs the type rule at once through activated, without waiting for focus to leave.
    type->setEditable(true);
    type->addItems({PaymentType::monthly(), PaymentType::bimonthly(), PaymentType::quarterly(),
                    PaymentType::halfYearly(), PaymentType::yearly()});
    bind(type, s("jzlx"));
    connect(type, &QComboBox::activated, this, [this, type] { leave(type); });
    head->addWidget(label(s("收费类型：")), 3, 0);
    head->addWidget(type, 3, 1);
    QLineEdit* paidUntil = shownEdit(this);
    bind(paidUntil, s("zjyxq_zx"));
    head->addWidget(label(s("租金有效期：")), 3, 2);
    head->addWidget(paidUntil, 3, 3);

    auto* notes = new QHBoxLayout;
    for (const char* text :
         {"这里如果改变每月租金信息", "，点保存后，房屋信息里的", "房屋租金信息也跟着变化。"}) {
        auto* l = new QLabel(s(text), this);
        l->setStyleSheet(s("color: #a00000;"));
        notes->addWidget(l);
    }
    notes->setSpacing(0);
    notes->addStretch();
    root->addLayout(notes);
    auto* note = new QLabel(s("注：【租金有效期】即目前租户租金到什么时候有效！"), this);
    note->setStyleSheet(s("color: #a00000;"));
    root->addWidget(note);

    // 缴费信息
    auto* pay = new QGroupBox(s("缴费信息"), this);
    auto* payGrid = new QGridLayout(pay);
    int row = 0, col = 0;
    // Lays out caption and box pairs over three columns; col goes 0, 2, 4 and then wraps. The due
    // amount, rent and deposit fill row 0; the next three fill row 1; the last two pairs sit in
    // row 2.
    auto addPay = [&](const QString& caption, QWidget* box) {
        payGrid->addWidget(label(caption), row, col);
        payGrid->addWidget(box, row, col + 1);
        col += 2;
        if (col == 6) {
            col = 0;
            ++row;
        }
    };
    AmountEdit* due = amountEdit(pay);
    // Read-only and never focused, so no FocusOut can run a rule for ysje.
    due->setReadOnly(true);
    due->setFocusPolicy(Qt::NoFocus);
    bind(due, s("ysje"));
    addPay(s("入住应收金额："), due);
    const QList<QPair<QString, QString>> amounts = {
        {s("收取租金："), s("yjfy")},
        {s("收取押金："), s("sbyj")},
        {caption(rs.feeName(0), s("电视费"), s("：")), s("rzds")},
        {caption(rs.feeName(-1), s("其它费"), s("：")), s("rzqt")},
        {caption(rs.feeName(1), s("费用1"), s("：")), s("field1")},
        {caption(rs.feeName(2), s("费用2"), s("：")), s("field2")}};
    for (const auto& [text, field] : amounts) {
        AmountEdit* box = amountEdit(pay);
        bind(box, field);
        addPay(text, box);
    }
    QDateEdit* financeDate = dateEdit(pay);
    bind(financeDate, s("kdrq"));
    addPay(s("财务收费日期："), financeDate);
    auto* memo = new QPlainTextEdit(pay);
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(48);
    m_controls.insert(s("memo"), memo);
    m_binder->bind(memo, s("memo"));
    // With the eight pairs, row ends at 2 with only two pairs placed. The memo goes on row 3,
    // after its label, spanning five columns.
    payGrid->addWidget(label(s("详细说明：")), row + 1, 0);
    payGrid->addWidget(memo, row + 1, 1, 1, 5);
    root->addWidget(pay);

    // 刻度初始化: hot water and gas are kept but not shown.
    auto* meters = new QGroupBox(s("刻度初始化"), this);
    auto* meterRow = new QHBoxLayout(meters);
    // Every reading box is built and bound even when hidden, so hot water and gas still pass
    // through the binder and leave. The flag only sets visibility.
    const QList<std::tuple<QString, QString, bool>> readings = {
        {caption(rs.ls, RuntimeSettings::defaultColdWaterName(), s("刻度：")), s("ls"), true},
        {caption(rs.db, RuntimeSettings::defaultElectricityName(), s("刻度：")), s("df"), true},
        {caption(rs.rs, s("热水"), s("刻度：")), s("rs"), false},
        {caption(rs.mq, s("燃气"), s("刻度：")), s("mq"), false}};
    for (const auto& [text, field, shown] : readings) {
        auto* l = new QLabel(text, meters);
        QLineEdit* box = readingEdit(meters);
        bind(box, field);
        meterRow->addWidget(l);
        meterRow->addWidget(box);
        l->setVisible(shown);
        box->setVisible(shown);
    }
    meterRow->addStretch();
    root->addWidget(meters);

    // 其他租房客户: co-tenants, kept on the lease but not shown.
    auto* others = new QGroupBox(s("其他租房客户"), this);
    others->setObjectName(s("grpOthers"));
    auto* otherGrid = new QGridLayout(others);
    // The arrays are indexed n-1, while n (1..5) is the co-tenant number passed to CheckIn and
    // used in the kh_id field names.
    for (int n = 1; n <= 5; ++n) {
        m_coTenant[n - 1] = shownEdit(others);
        m_pickCoTenant[n - 1] = new QPushButton(s("选"), others);
        m_pickCoTenant[n - 1]->setAutoDefault(false);
        connect(m_pickCoTenant[n - 1], &QPushButton::clicked, this,
                [this, n] { guarded([&] { pickCoTenant(n); }); });
        otherGrid->addWidget(new QLabel(s("客户%1：").arg(n), others), n - 1, 0);
        otherGrid->addWidget(m_coTenant[n - 1], n - 1, 1);
        otherGrid->addWidget(m_pickCoTenant[n - 1], n - 1, 2);
    }
    auto* occupants = new QSpinBox(others);
    // Six is one more than the five co-tenant rows. CoTenantEnabled decides which rows a given
    // count opens.
    occupants->setRange(1, 6);
    bind(occupants, s("jznum"));
    otherGrid->addWidget(new QLabel(s("居住人数："), others), 5, 0);
    otherGrid->addWidget(occupants, 5, 1);
    others->hide();
    root->addWidget(others);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(s("点击这里,查看帮助"), this);
    help->setFlat(true);
    help->setAutoDefault(false);
    help->setCursor(Qt::PointingHandCursor);
    help->setStyleSheet(s("color: #0000c0; text-decoration: underline;"));
    connect(help, &QPushButton::clicked, this,
            [this] { TclassFormBase::ShowFormModal(new TfrmHelp(s("入住登记"), this)); });
    buttons->addWidget(help);
    buttons->addStretch();
    // Printing follows the save: the papers need the stored lease.
    auto* contract = new QPushButton(s("合同"), this);
    auto* receipt = new QPushButton(s("收据"), this);
    for (QPushButton* b : {contract, receipt}) {
        b->setAutoDefault(false);
        b->hide();
        buttons->addWidget(b);
    }
    connect(contract, &QPushButton::clicked, this,
            [this] { guarded([this] { printContract(); }); });
    connect(receipt, &QPushButton::clicked, this, [this] { guarded([this] { printReceipt(); }); });
    m_save = new QPushButton(s("确定"), this);
    m_save->setObjectName(s("btnSave"));
    m_save->setAutoDefault(false);
    m_save->setMinimumWidth(90);
    connect(m_save, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    buttons->addWidget(m_save);
    root->addLayout(buttons);
}

bool TfrmRz::eventFilter(QObject* watched, QEvent* event) {
    // Only bound controls are handled. Enter without modifiers moves to the next box and is
    // swallowed.
    if (event->type() == QEvent::KeyPress && m_fieldOf.contains(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    // m_saving blocks this while save's leaveForSave moves focus, because save runs the rule for
    // the typed box itself once afterwards.
    if (event->type() == QEvent::FocusOut && m_fieldOf.contains(watched) && !m_saving) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only when the operator leaves the box, not when a message or a popup comes up.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // An amount box keeps its amount first (rounded to cents); a text that is no
            // amount is told by the box itself, and nothing is recalculated from it.
            auto* amount = qobject_cast<AmountEdit*>(watched);
            // A read-only amount box skips the amount check and goes straight to leave.
            if (amount && !amount->isReadOnly() && !(amount->amount() && amount->applyRule()))
                return QDialog::eventFilter(watched, event);
            guarded([&] { leave(static_cast<QWidget*>(watched)); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmRz::leave(QWidget* control) {
    // Rules run only on a lease being inserted. After a save or a cancel, leaving a box changes
    // nothing.
    if (!m_ready || m_checkIn.lease().state() != Dataset::State::Insert)
        return;
    const QString field = m_fieldOf.value(control);
    switch (ruleOf(field)) {
    case Rule::Terms:
        m_checkIn.TermsLeft();
        break;
    case Rule::Type:
        // The returned flag is passed on as daily: it relabels the rent and turns the settlement
        // day off or on.
        showPaymentType(m_checkIn.PaymentTypeLeft());
        break;
    case Rule::Amount:
        m_checkIn.AmountLeft(field);
        break;
    case Rule::Reading:
        m_checkIn.ReadingLeft(field);
        break;
    case Rule::None:
        break;
    }
}

void TfrmRz::showPaymentType(bool daily) {
    m_rentLabel->setText(daily ? s("每天租金:") : s("每月租金:"));
    m_jfdate->setEnabled(!daily);
}

void TfrmRz::showOccupants() {
    // Reads jznum from the lease, not from the spin box, so it also reflects values written by the
    // rules.
    const int occupants = m_checkIn.lease().fieldByName(s("jznum")).asInteger();
    for (int n = 1; n <= 5; ++n) {
        const bool on = CheckIn::CoTenantEnabled(n, occupants);
        m_coTenant[n - 1]->setEnabled(on);
        m_pickCoTenant[n - 1]->setEnabled(on);
    }
    showCoTenantNames();
}

void TfrmRz::showCoTenantNames() {
    for (int n = 1; n <= 5; ++n) {
        const qint64 id = m_checkIn.lease().fieldByName(s("kh_id%1").arg(n)).asLargeInt();
        // An id of zero or less shows an empty name. Otherwise the client is loaded by id on each
        // refresh to get its name.
        m_coTenant[n - 1]->setText(id > 0 ? PickedClient::load(id).name : QString());
    }
}

void TfrmRz::pickRoom() {
    const PickedRoom room = TfrmSel_fw::pick(this);
    if (!room.isValid())
        return;
    // The new start replaces the lease, so readiness follows it, and the form goes back to the
    // non-daily labels.
    m_ready = m_checkIn.start(room);
    showPaymentType(false);
    showOccupants();
}

void TfrmRz::pickTenant() {
    m_checkIn.PickTenant(pickClient(this));
}

void TfrmRz::pickCoTenant(int n) {
    m_checkIn.PickCoTenant(n, pickClient(this));
}

bool TfrmRz::save() {
    if (!m_ready)
        return false;
    // Take what is being typed as if the box were left.
    QWidget* typing = focusWidget();
    m_saving = true;
    const bool typed = AmountEdit::leaveForSave(m_save);
    m_saving = false;
    // When leaveForSave returns false the save stops, and the lease stays in insert state for
    // correcting.
    if (!typed)
        return false;
    if (typing && m_fieldOf.contains(typing))
        leave(typing);
    if (!m_checkIn.Save())
        return false;
    // Printing comes only after Save succeeds, since the papers are read from the stored lease.
    // Each paper is asked for separately, and the dialog accepts whatever the answers.
    if (askYesNo(s("入住登记已保存。是否打印入住合同?")))
        printContract();
    if (askYesNo(s("是否打印入住收据?")))
        printReceipt();
    accept();
    return true;
}

void TfrmRz::printContract() {
    const qint64 room = m_checkIn.room().id;
    // Without a room id there is nothing to query, and nothing is said.
    if (room <= 0)
        return;
    Dataset print(&DM->connection());
    // The query fills a local dataset on the data module's connection. An empty result prints
    // nothing and tells the operator.
    AllClasses().dataType.OpenSql(CheckIn::ContractSql(room), print);
    if (print.isEmpty()) {
        showInfo(s("没有数据打印"));
        return;
    }
    // The template's Memofh is given the room code.
    PrintTemplate(s("report\\contract.frf"), DatasetReportData(print),
                  {{s("Memofh"), m_checkIn.room().code}});
}

void TfrmRz::printReceipt() {
    const qint64 room = m_checkIn.room().id;
    if (room <= 0)
        return;
    Dataset print(&DM->connection());
    AllClasses().dataType.OpenSql(CheckIn::ReceiptSql(room), print);
    if (print.isEmpty()) {
        showInfo(s("没有数据打印"));
        return;
    }
    const RuntimeSettings& rs = DM->settings();
    // The four fee captions are the settings' names as set, without the fallback captions the form
    // uses. dxze1 is replaced by its amount in words, through AmountInWords.
    PrintTemplate(s("report\\receipt.frf"), DatasetReportData(print),
                  {{s("Memo_f1"), rs.feeName(0) + s("：")},
                   {s("Memo_f2"), rs.feeName(-1) + s("：")},
                   {s("Memo_f3"), rs.feeName(1) + s("：")},
                   {s("Memo_f4"), rs.feeName(2) + s("：")},
                   {s("dxze1"), AmountInWords(print.fieldByName(s("dxze1")).asFloat())}});
}

void TfrmRz::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A zero-timer close when start failed, run after the window has shown.
    if (!m_ready)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void TfrmRz::done(int result) {
    // A lease left unsaved is dropped, so nothing of it reaches the shared dataset's readers.
    if (m_checkIn.lease().state() == Dataset::State::Insert)
        m_checkIn.lease().cancel();
    QDialog::done(result);
}
