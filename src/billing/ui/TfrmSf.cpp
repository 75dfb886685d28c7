/*
 * Shows the open bills of the data module's bill dataset in a grid, lets the operator adjust one
 * bill's charges, takes its payment and prints bills. A Payment object owned by the dialog does
 * all dataset work: Query fills the list, Edit, SaveEdit and CancelEdit wrap a charge edit, and
 * StartPayment and CancelPayment bracket the TfrmSf_sub payment dialog. The grid, a DataBinder and
 * the info box all follow the dataset's current row. setEditing switches between browsing (grid
 * and most buttons on) and editing (info box, 保存 and 取消 on), and is called after every action that
 * ends an edit.
 */
#include "billing/ui/TfrmSf.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "billing/BillPrinting.h"
#include "billing/Payment.h"
#include "billing/ui/BillPrintUi.h"
#include "billing/ui/TfrmPl_dysfd.h"
#include "billing/ui/TfrmSf_sub.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/ui/AmountEdit.h"
#include "data/ui/DataBinder.h"
#include "data/ui/RecordGrid.h"
#include "services/ExcelExport.h"
#include "services/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Uses the trimmed custom caption when it has any text, otherwise the fallback; e.g. "  A " gives
// "A", while "" or "   " gives the fallback.
QString nameOr(const QString& custom, const char16_t* fallback) {
    return custom.trimmed().isEmpty() ? QString::fromUtf16(fallback) : custom.trimmed();
}

} // namespace

TfrmSf::TfrmSf(QWidget* parent) : QDialog(parent), m_dm(*DM) {
    setWindowTitle(QStringLiteral("租户交钱"));
    const RuntimeSettings& s = m_dm.settings();
    Dataset* bills = m_dm.cdsCb;
    // The dialog owns this Payment; the destructor cancels any open edit on it and deletes it.
    m_payment = new Payment(m_dm, *bills);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // The money columns carry a "0.00" format and the two rent-period columns a "date" format, so
    // the grid shows them formatted rather than as raw values.
    m_model = new DatasetModel(
        bills,
        {{QStringLiteral("抄表月份"), QStringLiteral("thismonth"), 70},
         {QStringLiteral("房号"), QStringLiteral("fw_code"), 80},
         {QStringLiteral("联系人"), QStringLiteral("lxr"), 70},
         {QStringLiteral("收租开始日期"), QStringLiteral("cb_update"), 90, Qt::AlignCenter,
          QStringLiteral("date")},
         {QStringLiteral("收租结束日期"), QStringLiteral("zjyxq"), 90, Qt::AlignCenter,
          QStringLiteral("date")},
         {QStringLiteral("收费类型"), QStringLiteral("jzlx"), 70},
         {QStringLiteral("租金"), QStringLiteral("fwzj"), 70, right, QStringLiteral("0.00")},
         {QStringLiteral("应收金额"), QStringLiteral("ysje"), 80, right, QStringLiteral("0.00")},
         {QStringLiteral("结算时间（号）"), QStringLiteral("jfdate1"), 90, Qt::AlignCenter},
         {QStringLiteral("联系电话"), QStringLiteral("lxdh"), 100}},
        this);
    // The rent period is drawn in the first highlight style.
    m_grid = makeRecordGrid(m_model);
    // A selection change moves the dataset's current row only while the dataset is browsing, so a
    // record being edited or paid is never switched away from by the grid.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [bills](const QModelIndex& index) {
                guarded([&] {
                    if (index.isValid() && bills->state() == Dataset::State::Browse)
                        bills->setRow(index.row());
                });
            });

    // The binder shows the current row's columns in the bound widgets; refresh() is called after
    // each change so they pick up values Payment has updated.
    m_binder = new DataBinder(bills, this);
    m_info = new QGroupBox(QStringLiteral("收费信息框"));
    auto* info = new QGridLayout(m_info);
    // Places a label and its editor as a pair: pair column col uses grid columns col*2 and
    // col*2+1, so three pairs fill a six-column row; e.g. col 2 uses grid columns 4 and 5.
    auto field = [&](int row, int col, const QString& caption, const char* column, bool readOnly) {
        auto* e = new QLineEdit;
        e->setReadOnly(readOnly);
        m_binder->bind(e, QLatin1String(column));
        info->addWidget(new QLabel(caption), row, col * 2);
        info->addWidget(e, row, col * 2 + 1);
        return e;
    };
    field(0, 0, QStringLiteral("房号："), "fw_code", true);
    field(0, 1, QStringLiteral("联系人："), "lxr", true);
    field(0, 2, QStringLiteral("联系电话："), "lxdh", true);
    field(1, 0, QStringLiteral("结算时间："), "jfdate1", true);
    field(1, 1, QStringLiteral("抄表月份："), "thismonth", true);
    // The receivable is shown read-only through an AmountEdit in the third pair of row 1.
    auto* due = new AmountEdit;
    due->setReadOnly(true);
    m_binder->bind(due, QStringLiteral("ysje"));
    info->addWidget(new QLabel(QStringLiteral("应收金额：")), 1, 4);
    info->addWidget(due, 1, 5);
    auto* type = new QComboBox;
    type->addItems({QStringLiteral("月交租"), QStringLiteral("双月交租"),
                    QStringLiteral("季度交租"), QStringLiteral("半年交租"),
                    QStringLiteral("年交租"), QStringLiteral("按天交租")});
    m_binder->bind(type, QStringLiteral("jzlx"));
    info->addWidget(new QLabel(QStringLiteral("收费类型：")), 2, 0);
    info->addWidget(type, 2, 1);
    // This box sits in the second pair of row 2, right of the charge-type combo in the first pair.
    field(2, 1, QStringLiteral("租金有效期："), "zjyxq", true);

    auto* fees = new QGroupBox(QStringLiteral("费用框"));
    auto* feeGrid = new QGridLayout(fees);
    int at = 0;
    // Usages are meter figures; the charges are money and take the amount box's rule.
    auto fee = [&](const QString& caption, const char* column, bool readOnly) {
        // Read-only usage boxes are plain line edits; editable charges are AmountEdits, and only
        // those are wired to chargeLeft below.
        QLineEdit* e = readOnly ? new QLineEdit : new AmountEdit;
        e->setReadOnly(readOnly);
        m_binder->bind(e, QLatin1String(column));
        // at counts boxes in placement order, three per row; e.g. the fifth box (at 4) goes to row
        // 1, grid columns 2 and 3.
        feeGrid->addWidget(new QLabel(caption), at / 3, (at % 3) * 2);
        feeGrid->addWidget(e, at / 3, (at % 3) * 2 + 1);
        ++at;
        if (auto* amount = qobject_cast<AmountEdit*>(e))
            connect(amount, &QLineEdit::editingFinished, this,
                    [this, amount] { chargeLeft(amount); });
        return e;
    };
    fee(nameOr(s.ls, u"冷水") + QStringLiteral("用量："), "lsyl", true);
    fee(nameOr(s.db, u"电表") + QStringLiteral("用量："), "ydl", true);
    fee(nameOr(s.ls, u"冷水") + QStringLiteral("费用："), "lsfy", false);
    fee(nameOr(s.db, u"电表") + QStringLiteral("费用："), "ydfy", false);
    fee(nameOr(s.field0, u"电视费") + QStringLiteral("："), "dsf", false);
    fee(nameOr(s.field01, u"其它费") + QStringLiteral("："), "swf", false);
    fee(QStringLiteral("租金："), "fwzj", false);
    // The two extra charge columns get a box only when a caption is configured for them; with an
    // empty caption the column has no box here.
    if (!s.field1.trimmed().isEmpty())
        fee(s.field1.trimmed() + QStringLiteral("："), "field1", false);
    if (!s.field2.trimmed().isEmpty())
        fee(s.field2.trimmed() + QStringLiteral("："), "field2", false);
    // The fee group spans all six grid columns of row 3, below the three rows of pairs.
    info->addWidget(fees, 3, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    // Every button runs its action through guarded and is recorded in m_buttons, which button()
    // searches by caption and setEditing enables or disables.
    auto addButton = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption);
        connect(b, &QPushButton::clicked, this, [slot] { guarded(slot); });
        buttons->addWidget(b);
        m_buttons << b;
        return b;
    };
    addButton(QStringLiteral("批量收费单"), [this] {
        TfrmPl_dysfd batch(this);
        batch.exec();
        // Once the batch dialog closes the list is read again with the current search texts.
        m_payment->Query(m_search->text(), m_searchDisplay->text());
    });
    addButton(QStringLiteral("单个收费单"), [this, bills] {
        // Printing needs a current row whose fw_id is not zero; otherwise only a message is shown.
        if (bills->isEmpty() || bills->row() < 0 ||
            bills->value(QStringLiteral("fw_id")).toLongLong() == 0) {
            showInfo(QStringLiteral("没有数据打印"));
            return;
        }
        BillPrintUi::PrintQuery(
            QStringLiteral("report\\bill.frf"),
            BillPrinting::OneBillSql(bills->value(QStringLiteral("id")).toLongLong()),
            BillPrinting::BillTexts());
    });
    addButton(QStringLiteral("收费"), [this] { takePayment(); });
    addButton(QStringLiteral("编辑"), [this] {
        if (m_payment->Edit())
            setEditing(true);
    });
    addButton(QStringLiteral("保存"), [this] {
        // leaveForSave runs first with the save button itself; if it returns false nothing is
        // saved and the form stays in edit mode.
        if (!AmountEdit::leaveForSave(button(QStringLiteral("保存"))))
            return;
        // When SaveEdit fails the dialog stays in edit mode so the operator can correct the values
        // or cancel.
        if (m_payment->SaveEdit())
            setEditing(false);
    });
    addButton(QStringLiteral("取消"), [this] {
        // Cancel always returns to browsing, whatever CancelEdit reports.
        m_payment->CancelEdit();
        setEditing(false);
    });
    addButton(QStringLiteral("导出"), [this] { ExcelExport::ExportGridToExcel(*m_model); });
    QPushButton* period = addButton(QStringLiteral("修改收租时间段"), [this, bills] {
        const WindowFactory factory = WindowRegistry::namedWindow(QStringLiteral("TfrmEdit_zj"));
        TfrmMain* main = nullptr;
        // Walks up the parent chain for the main window and falls back to TfrmMain::instance()
        // when the dialog is not nested inside one.
        for (QWidget* w = parentWidget(); w && !main; w = w->parentWidget())
            main = qobject_cast<TfrmMain*>(w);
        if (!main)
            main = TfrmMain::instance();
        // Without a registered factory or a main window the click does nothing.
        if (!factory || !main)
            return;
        // The dialog corrects the current bill; the list is read again and stays on it.
        const QVariant bill = bills->row() >= 0 ? bills->value(QStringLiteral("id")) : QVariant();
        if (QWidget* w = factory(*main)) {
            if (auto* d = qobject_cast<QDialog*>(w))
                d->exec();
            // The window is deleted as soon as exec returns; a widget that is not a QDialog is
            // created and deleted without being shown.
            delete w;
            m_payment->Query(m_search->text(), m_searchDisplay->text());
            // When no row was current before, the list stays wherever Query leaves it.
            if (bill.isValid())
                bills->locate(QStringLiteral("id"), bill);
            setEditing(false);
        }
    });
    // When TfrmEdit_zj is not registered the button is disabled with the registry's reason as
    // tooltip; setEditing skips it, so it is never enabled again.
    if (!WindowRegistry::namedWindow(QStringLiteral("TfrmEdit_zj"))) {
        period->setEnabled(false);
        period->setToolTip(WindowRegistry::disabledWindowReason(QStringLiteral("TfrmEdit_zj")));
    }
    // The three further bill prints stay out of sight.
    auto printOne = [this, bills](const QString& file, const ReportTexts& texts) {
        if (bills->isEmpty() || bills->row() < 0 ||
            bills->value(QStringLiteral("fw_id")).toLongLong() == 0) {
            showInfo(QStringLiteral("没有数据打印"));
            return;
        }
        BillPrintUi::PrintQuery(
            file, BillPrinting::OneBillSql(bills->value(QStringLiteral("id")).toLongLong()), texts);
    };
    // The hidden buttons are still in m_buttons, so button() finds them and setEditing toggles
    // their enabled state even though they are never shown.
    addButton(QStringLiteral("单个收费单1"), [printOne] {
        printOne(QStringLiteral("report\\bill1.frf"), BillPrinting::NoticeTexts());
    })->setVisible(false);
    addButton(QStringLiteral("单个水电单"), [printOne] {
        printOne(QStringLiteral("report\\Water-elec.frf"), BillPrinting::NoticeTexts());
    })->setVisible(false);
    // Prints every open bill through PrintMany with this dialog as parent, so it needs no current
    // row.
    addButton(QStringLiteral("水电单"), [this] {
        BillPrintUi::PrintMany(this, QStringLiteral("report\\Water-elec.frf"),
                               BillPrinting::AllOpenBillsSql(), BillPrinting::NoticeTexts());
    })->setVisible(false);
    buttons->addStretch();
    auto* search = new QGroupBox(QStringLiteral("快速定位"));
    auto* searchRow = new QHBoxLayout(search);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("房号"));
    m_searchDisplay = new QLineEdit;
    // The display box is hidden, yet its text goes to every filtered Query along with the room
    // code.
    m_searchDisplay->setVisible(false);
    auto* query = new QPushButton(QStringLiteral("查询显示"));
    auto* all = new QPushButton(QStringLiteral("全部数据"));
    searchRow->addWidget(new QLabel(QStringLiteral("房号：")));
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_searchDisplay);
    searchRow->addWidget(query);
    searchRow->addWidget(all);
    // The search buttons join m_buttons so setEditing disables them while a bill is being edited.
    m_buttons << query << all;
    connect(query, &QPushButton::clicked, this, [this] {
        guarded([this] { m_payment->Query(m_search->text(), m_searchDisplay->text()); });
    });
    connect(all, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // Both boxes are cleared before the unfiltered Query, so later re-queries that pass
            // their texts stay unfiltered too.
            m_search->clear();
            m_searchDisplay->clear();
            m_payment->Query();
        });
    });
    buttons->addWidget(search);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_info);
    layout->addLayout(buttons);
    resize(1100, 720);
    // The first load and the switch to browsing run through guarded like the button actions.
    guarded([this] {
        m_payment->Query();
        setEditing(false);
    });
}

TfrmSf::~TfrmSf() {
    // Any edit still open is cancelled before the Payment it belongs to is deleted.
    m_payment->CancelEdit();
    delete m_payment;
}

// Returns the first button whose caption matches exactly, or nullptr; a caption shared by two
// buttons finds only the first added.
QPushButton* TfrmSf::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TfrmSf::setEditing(bool editing) {
    m_info->setEnabled(editing);
    m_grid->setEnabled(!editing);
    for (QPushButton* b : std::as_const(m_buttons)) {
        const QString t = b->text();
        // 保存 and 取消 are enabled only while editing; every other button only while browsing.
        const bool editOnly = t == QStringLiteral("保存") || t == QStringLiteral("取消");
        if (t == QStringLiteral("修改收租时间段") &&
            !WindowRegistry::namedWindow(QStringLiteral("TfrmEdit_zj")))
            continue;
        b->setEnabled(editOnly ? editing : !editing);
    }
    // Refreshing here makes the bound boxes show the row as it stands after the switch.
    m_binder->refresh();
}

void TfrmSf::chargeLeft(AmountEdit* edit) {
    guarded([&] {
        // Calls made while the info box is disabled, that is while browsing, do nothing.
        if (!m_info->isEnabled())
            return;
        // The box's rule: empty is 0, an amount is kept rounded to cents, anything else is told.
        if (!edit->applyRule()) {
            // Focus returns to the rejected box and Payment is not told about the change.
            edit->setFocus();
            return;
        }
        // Only an amount that passed the box's rule reaches Payment; the binder then shows any
        // values Payment updated.
        m_payment->ChargeEdited();
        m_binder->refresh();
    });
}

void TfrmSf::takePayment() {
    if (!m_payment->StartPayment())
        return;
    // The payment dialog works on the same TDM and Payment; any result other than Accepted rolls
    // the payment back through CancelPayment.
    TfrmSf_sub dialog(m_dm, *m_payment, this);
    if (dialog.exec() != QDialog::Accepted)
        m_payment->CancelPayment();
    // Returns to browsing whether the payment was taken or cancelled.
    setEditing(false);
}

void TfrmSf::setRoomCode(const QString& code) {
    // The hidden display box keeps whatever text it had and goes into the filtered query with the
    // new room code.
    m_search->setText(code);
    guarded([this] { m_payment->Query(m_search->text(), m_searchDisplay->text()); });
}
