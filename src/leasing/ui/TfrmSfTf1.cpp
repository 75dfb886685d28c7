/*
 * Provides the correction window for stored check-outs and its dialog for meter readings.
 * TfrmSfTf1 shows DM->cdsTf in a grid with the columns from listColumns(), filters it by room
 * code, and routes edit, save, cancel and delete to CheckOutCorrection. Amount boxes get the base
 * window's amount leave rule. The readings dialog TfrmEdit_sdkd1 works on the same dataset row:
 * CheckOutCorrection::EditReadings must succeed before the dialog opens, SaveReadings must succeed
 * before it accepts, and closing it any other way cancels the edit.
 */
#include "leasing/ui/TfrmSfTf1.h"

#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/ui/DataBinder.h"
#include "leasing/CheckOut.h"
#include "leasing/CheckOutCorrection.h"
#include "reports/DatasetReportData.h"
#include "reports/ui/PrintTemplate.h"
#include "services/Prompt.h"
#include "services/ui/TclassFormBase.h"

#include <QAction>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each column is given as caption, field, width, alignment, format and visibility. Money columns
// are right-aligned with format "0.00", readings are right-aligned with no format, and the two
// dates use "date". The captions of configurable fees and meters come from RuntimeSettings.
QList<ColumnSpec> listColumns() {
    const RuntimeSettings& rs = RuntimeSettings::instance();
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    auto money = [&](const QString& caption, const char* field, bool visible = true) {
        return ColumnSpec{caption, QLatin1String(field),   80,
                          right,   QStringLiteral("0.00"), visible};
    };
    auto reading = [&](const QString& caption, const char* field) {
        return ColumnSpec{caption, QLatin1String(field), 80, right, QString(), true};
    };
    return {{QStringLiteral("房号"), QStringLiteral("fw_code"), 80},
            {QStringLiteral("联系人"), QStringLiteral("lxr"), 80},
            {QStringLiteral("收费类型"), QStringLiteral("jzlx"), 80},
            money(QStringLiteral("每月租金"), "fwzj"),
            money(QStringLiteral("财务退还金额"), "tfje"),
            {QStringLiteral("退房日期"), QStringLiteral("tfdate"), 90,
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("date")},
            money(QStringLiteral("应退押金"), "yj"),
            money(QStringLiteral("应收租金"), "thfz"),
            money(rs.field0, "dsf"),
            money(rs.field01, "swf"),
            money(rs.field1, "field1"),
            money(rs.field2, "field2"),
            money(rs.field3, "field3", false),
            money(rs.field4, "field4", false),
            money(rs.field5, "field5", false),
            money(rs.field6, "field6", false),
            money(rs.rs + QStringLiteral("费用"), "rsfy", false),
            money(rs.mq + QStringLiteral("费用"), "mqfy", false),
            {QStringLiteral("收费日期"), QStringLiteral("cldate"), 90,
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("date"), false},
            reading(rs.ls + QStringLiteral("前刻度"), "upls"),
            reading(rs.ls + QStringLiteral("现刻度"), "lskd"),
            money(rs.ls + QStringLiteral("费用"), "lsfy"),
            reading(rs.db + QStringLiteral("前刻度"), "upydl"),
            reading(rs.db + QStringLiteral("现刻度"), "dbkd"),
            money(rs.db + QStringLiteral("费用"), "ydfy")};
}

} // namespace

TfrmSfTf1::TfrmSfTf1(QWidget* parent) : EditWindowBase(parent) {
    setObjectName(QStringLiteral("TfrmSfTf1"));
    setWindowTitle(QStringLiteral("退房信息纠正"));
    const RuntimeSettings& rs = RuntimeSettings::instance();
    // Stored check-outs are only corrected here, so the New command is hidden.
    commandButton(Command::New)->hide();
    // The list's pop-up menu offers editing and export only.
    const QList<QAction*> menu = gridMenu()->actions();
    // The first action is both hidden and disabled, so neither the menu nor its shortcut can reach
    // it. The third is only hidden.
    menu.value(0)->setVisible(false);
    menu.value(0)->setEnabled(false);
    menu.value(1)->setText(QStringLiteral("退房编辑"));
    menu.value(2)->setVisible(false);
    menu.value(3)->setText(QStringLiteral("数据导出"));
    // This is the same DM->cdsTf that the check-out sheet reopens for its new record.
    setDataset(DM->cdsTf, new DatasetModel(DM->cdsTf, listColumns()));

    m_reprint = new QPushButton(QStringLiteral("补打退房单"), this);
    m_reprint->setAutoDefault(false);
    connect(m_reprint, &QPushButton::clicked, this, [this] { guarded([this] { reprint(); }); });
    // The extra buttons go in just before the last widget of the command bar.
    commandBar()->insertWidget(commandBar()->count() - 1, m_reprint);
    // Always enabled: the readings dialog brings its own edit state.
    m_readings = new QPushButton(QStringLiteral("修改水电刻度"), this);
    m_readings->setAutoDefault(false);
    connect(m_readings, &QPushButton::clicked, this,
            [this] { guarded([this] { editReadings(); }); });
    commandBar()->insertWidget(commandBar()->count() - 1, m_readings);

    auto* search = new QGroupBox(QStringLiteral("快速定位"), this);
    tagWithFormKind(search);
    auto* row = new QHBoxLayout(search);
    row->setContentsMargins(6, 4, 6, 4);
    m_room = new QLineEdit(search);
    m_query = new QPushButton(QStringLiteral("查询显示"), search);
    m_all = new QPushButton(QStringLiteral("全部数据"), search);
    m_query->setAutoDefault(false);
    m_all->setAutoDefault(false);
    row->addWidget(new QLabel(QStringLiteral("房号："), search));
    row->addWidget(m_room);
    row->addWidget(m_query);
    row->addWidget(m_all);
    row->addStretch();
    connect(m_query, &QPushButton::clicked, this, [this] { guarded([this] { runQuery(); }); });
    connect(m_all, &QPushButton::clicked, this, [this] { guarded([this] { showAll(); }); });
    // Enter in the room box clicks "查询显示".
    connect(m_room, &QLineEdit::returnPressed, m_query, &QPushButton::click);
    aboveGrid()->addWidget(search);

    inputPanel()->setTitle(QStringLiteral("信息输入框"));
    auto* panel = new QVBoxLayout(inputPanel());
    auto* head = new QFormLayout;
    for (const auto& [caption, field] :
         {std::pair{"房号：", "fw_code"}, std::pair{"联系人：", "lxr"},
          std::pair{"收费类型：", "jzlx"}, std::pair{"每月房租：", "fwzj"}}) {
        // The head boxes are read-only and take no focus, so they only show the selected
        // check-out.
        auto* box = new QLineEdit(inputPanel());
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        bindField(box, QLatin1String(field));
        head->addRow(QString::fromUtf8(caption), box);
    }
    panel->addLayout(head);

    auto* fees = new QGroupBox(QStringLiteral("费用框"), inputPanel());
    auto* feeForm = new QFormLayout(fees);
    const QList<std::pair<QString, QString>> feeBoxes = {
        {QStringLiteral("应退押金："), QStringLiteral("yj")},
        {QStringLiteral("应收房租："), QStringLiteral("thfz")},
        {rs.field0 + QStringLiteral("："), QStringLiteral("dsf")},
        {rs.field01 + QStringLiteral("："), QStringLiteral("swf")},
        {rs.field1 + QStringLiteral("："), QStringLiteral("field1")},
        {rs.field2 + QStringLiteral("："), QStringLiteral("field2")},
        {rs.ls + QStringLiteral("费用："), QStringLiteral("lsfy")},
        {rs.db + QStringLiteral("费用："), QStringLiteral("ydfy")}};
    // Each fee box is built by amountBox(), so all of them share the amount leave rule.
    for (const auto& [caption, field] : feeBoxes)
        feeForm->addRow(caption, amountBox(field));
    panel->addWidget(fees);

    auto* money = new QGroupBox(QStringLiteral("费用信息"), inputPanel());
    auto* moneyForm = new QFormLayout(money);
    moneyForm->addRow(QStringLiteral("财务退还金额："), amountBox(QStringLiteral("tfje")));
    auto* date = new QDateEdit(money);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    // The date is bound without a leave rule.
    bindField(date, QStringLiteral("tfdate"));
    moneyForm->addRow(QStringLiteral("退房日期："), date);
    panel->addWidget(money);
    panel->addStretch();

    // The first refresh reaches runQuery() through onRefresh(), with the room box still empty.
    runCommand(Command::Refresh);
}

TfrmSfTf1::~TfrmSfTf1() = default;

QLineEdit* TfrmSfTf1::amountBox(const QString& field) {
    auto* box = new QLineEdit(inputPanel());
    box->setAlignment(Qt::AlignRight);
    bindField(box, field);
    // The base window applies LeaveRule::Amount when this box is left.
    setLeaveRule(box, LeaveRule::Amount);
    return box;
}

void TfrmSfTf1::runQuery() {
    // The list is not reloaded while a record is being edited.
    if (isEditing())
        return;
    // The room text is trimmed first, so " A12 " is searched as "A12".
    AllClasses().dataType.OpenSql(CheckOutCorrection::searchSql(m_room->text().trimmed()),
                                  *dataset());
}

void TfrmSfTf1::showAll() {
    if (isEditing())
        return;
    AllClasses().dataType.OpenSql(CheckOutCorrection::allSql(), *dataset());
}

void TfrmSfTf1::onRefresh() {
    // Refresh reruns the room query, so the current filter is kept and the view does not switch to
    // all data.
    guarded([this] { runQuery(); });
}

void TfrmSfTf1::onEdit() {
    // The edit controls switch only when CheckOutCorrection::Edit accepts the current record.
    // Typing then starts at the deposit.
    if (CheckOutCorrection::Edit(*dataset())) {
        ToggleEditControls();
        FocusField(QStringLiteral("yj"));
    }
}

void TfrmSfTf1::onSave() {
    // A box being typed in counts as left.
    if (QWidget* w = focusWidget())
        w->clearFocus();
    // If Save throws, guarded returns false and the window stays in edit mode with the typed
    // values.
    if (guarded<bool>([this] { return CheckOutCorrection::Save(*DM, *dataset()); }, false))
        ToggleEditControls();
}

void TfrmSfTf1::onCancel() {
    // The dataset is cancelled before the controls switch back, so the bound boxes show the stored
    // values.
    dataset()->cancel();
    ToggleEditControls();
}

void TfrmSfTf1::onDelete() {
    // Deletion leaves the edit controls as they are.
    guarded([this] { CheckOutCorrection::Delete(*DM, *dataset()); });
}

void TfrmSfTf1::reprint() {
    Dataset* ds = dataset();
    // The id stays empty when the list is closed or empty, or when the current row has no fw_id.
    // Whether anything prints then depends on LoadPrintRecord.
    const QString id =
        ds->isOpen() && !ds->isEmpty() && !ds->value(QStringLiteral("fw_id")).isNull()
            ? ds->value(QStringLiteral("id")).toString()
            : QString();
    Dataset printDs(&DM->connection());
    if (CheckOutSheet::LoadPrintRecord(printDs, id))
        PrintTemplate(CheckOutSheet::templateName(), DatasetReportData(printDs),
                      CheckOutSheet::texts());
}

void TfrmSfTf1::editReadings() {
    // The readings cannot be edited while the amounts are being edited.
    if (isEditing())
        return;
    if (!CheckOutCorrection::EditReadings(*dataset()))
        return;
    // The dialog edits the list's current row directly, so saved readings show in the grid without
    // a reload.
    TclassFormBase::ShowFormModal(new TfrmEdit_sdkd1(dataset(), this));
}

TfrmEdit_sdkd1::TfrmEdit_sdkd1(Dataset* tf, QWidget* parent) : QDialog(parent), m_ds(tf) {
    setObjectName(QStringLiteral("TfrmEdit_sdkd1"));
    setWindowTitle(QStringLiteral("修改退房的水电刻度"));
    const RuntimeSettings& rs = RuntimeSettings::instance();
    // The binder is parented to the dialog, so it goes away when the dialog does.
    auto* binder = new DataBinder(tf, this);
    auto* root = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("房号："), this));
    // The room code and contact are plain labels fixed at opening, not bound boxes.
    head->addWidget(new QLabel(tf->value(QStringLiteral("fw_code")).toString(), this));
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("联系人："), this));
    head->addWidget(new QLabel(tf->value(QStringLiteral("lxr")).toString(), this));
    head->addStretch();
    root->addLayout(head);

    auto* meters = new QHBoxLayout;
    // Each meter group lists its fields as previous reading, current reading, then usage. The
    // captions below follow the same order.
    const QList<std::pair<QString, QStringList>> groups = {
        {rs.ls, {QStringLiteral("upls"), QStringLiteral("lskd"), QStringLiteral("lsyl1")}},
        {rs.db, {QStringLiteral("upydl"), QStringLiteral("dbkd"), QStringLiteral("ydl1")}}};
    for (const auto& [name, fields] : groups) {
        auto* group = new QGroupBox(name, this);
        auto* form = new QFormLayout(group);
        const QString captions[3] = {QStringLiteral("前刻度："), name + QStringLiteral("现刻度："),
                                     name + QStringLiteral("用量：")};
        for (int i = 0; i < 3; ++i) {
            auto* box = new QLineEdit(group);
            box->setAlignment(Qt::AlignRight);
            // Every reading box gets Enter-to-next and a LeaveBox when focus leaves it.
            box->installEventFilter(this);
            binder->bind(box, fields[i]);
            m_boxes.insert(fields[i], box);
            m_fieldOf.insert(box, fields[i]);
            form->addRow(captions[i], box);
        }
        meters->addWidget(group);
    }
    root->addLayout(meters);
    auto* note = new QLabel(QStringLiteral("备注：这里只修改水电刻度和用量，不改变金额。"), this);
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    root->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    buttons->addWidget(m_ok);
    root->addLayout(buttons);
    // All boxes are bound before this single refresh loads their values.
    binder->refresh();
}

QLineEdit* TfrmEdit_sdkd1::box(const QString& field) const {
    return m_boxes.value(field);
}

void TfrmEdit_sdkd1::confirm() {
    // A box still being typed in is passed to LeaveBox first. If LeaveBox rejects it, nothing is
    // saved and focus stays put.
    if (QWidget* w = focusWidget(); w && m_fieldOf.contains(w))
        if (!CheckOutCorrection::LeaveBox(*m_ds, m_fieldOf.value(w)))
            return;
    // The dialog accepts only when SaveReadings succeeds. Otherwise it stays open with the typed
    // readings.
    if (CheckOutCorrection::SaveReadings(*DM, *m_ds))
        accept();
}

void TfrmEdit_sdkd1::done(int result) {
    // Closed without "确定": the record goes back to what is stored.
    if (m_ds->state() == Dataset::State::Edit)
        m_ds->cancel();
    QDialog::done(result);
}

bool TfrmEdit_sdkd1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && m_fieldOf.contains(watched)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost because another window became active or a popup opened does not count as
        // leaving a box. LeaveBox runs only while the row is in Edit state, and its result is
        // ignored here.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            m_ds->state() == Dataset::State::Edit)
            guarded([&] { CheckOutCorrection::LeaveBox(*m_ds, m_fieldOf.value(watched)); });
    }
    return QDialog::eventFilter(watched, event);
}
