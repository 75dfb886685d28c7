/*
 * The bill-printing selection dialog lists bills from `BillPrinting::SelectionListSql`, filtered
 * by office and room text, with the tick state held in the `isqdtf` field of table `cb`. Ticks are
 * written to the database at once, one row at a time by `toggle` or in bulk by `SelectAll`
 * followed by a new query. Printing takes its bills from `SelectedBillsSql`, so it prints what is
 * ticked in the database rather than what the grid shows. Each opening clears every tick before
 * the first query.
 */
#include "billing/ui/TfrmPl_dysfd.h"

#include "billing/BillPrinting.h"
#include "billing/ui/BillPrintUi.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmPl_dysfd::TfrmPl_dysfd(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("批量选择要打印收费单"));
    m_bills = new Dataset(&DM->connection(), this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    m_model = new DatasetModel(
        m_bills,
        {{QStringLiteral("抄表月份"), QStringLiteral("thismonth"), 70},
         {QStringLiteral("管理处"),
          QStringLiteral("glc"),
          80,
          Qt::AlignLeft | Qt::AlignVCenter,
          {},
          false},
         {QStringLiteral("房号"), QStringLiteral("fw_code"), 80},
         {QStringLiteral("内部编码"),
          QStringLiteral("fwcode"),
          80,
          Qt::AlignLeft | Qt::AlignVCenter,
          {},
          false},
         {QStringLiteral("联系人"), QStringLiteral("lxr"), 80},
         {QStringLiteral("银行帐号"), QStringLiteral("kh_id"), 80},
         {QStringLiteral("应收金额"), QStringLiteral("ysje"), 80, right, QStringLiteral("0.00")},
         {QStringLiteral("收费类型"), QStringLiteral("jzlx"), 70},
         {QStringLiteral("结算时间"), QStringLiteral("jfdate1"), 60, Qt::AlignCenter},
         {QStringLiteral("选择打印"), QStringLiteral("isqdtf"), 60, Qt::AlignCenter,
          QStringLiteral("check")}},
        this);
    // Ticked rows get style 2 and all others 0; the field is looked up by name on each call, so a
    // result without `isqdtf` gives 0.
    m_model->setRowStyle([this](int row) {
        const int c = m_bills->fieldIndex(QStringLiteral("isqdtf"));
        return c >= 0 && m_bills->valueAt(row, c).toInt() != 0 ? 2 : 0;
    });
    m_grid = new QTableView;
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, m_model->columns().at(c).width);
    // Only clicks in the 选择打印 column toggle a bill; clicks elsewhere just select.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (m_model->columns().at(index.column()).field == QStringLiteral("isqdtf"))
            guarded([&] { toggle(index.row()); });
    });

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption);
        connect(b, &QPushButton::clicked, this, [slot] { guarded(slot); });
        buttons->addWidget(b);
        m_buttons << b;
        return b;
    };
    addButton(QStringLiteral("确定打印"), [this] {
        BillPrintUi::PrintMany(this, QStringLiteral("report\\bill.frf"),
                               BillPrinting::SelectedBillsSql(), BillPrinting::BillTexts());
    });
    // Bulk ticking uses the current filter text, then the list is reloaded so the grid shows the
    // new ticks.
    addButton(QStringLiteral("选择全部"), [this] {
        BillPrinting::SelectAll(DM->connection(), true, m_office->text().trimmed(),
                                m_room->text().trimmed());
        query();
    });
    addButton(QStringLiteral("选择取消"), [this] {
        BillPrinting::SelectAll(DM->connection(), false, m_office->text().trimmed(),
                                m_room->text().trimmed());
        query();
    });
    buttons->addStretch();
    auto* search = new QGroupBox(QStringLiteral("快速定位"));
    auto* row = new QHBoxLayout(search);
    m_office = new QLineEdit;
    m_room = new QLineEdit;
    row->addWidget(new QLabel(QStringLiteral("管理处：")));
    row->addWidget(m_office);
    row->addWidget(new QLabel(QStringLiteral("房号：")));
    row->addWidget(m_room);
    auto* find = new QPushButton(QStringLiteral("查询显示"));
    auto* all = new QPushButton(QStringLiteral("全部数据"));
    row->addWidget(find);
    row->addWidget(all);
    m_buttons << find << all;
    connect(find, &QPushButton::clicked, this, [this] { guarded([this] { query(); }); });
    connect(all, &QPushButton::clicked, this, [this] {
        guarded([this] {
            m_office->clear();
            m_room->clear();
            query();
        });
    });
    buttons->addWidget(search);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 600);
    // Clearing comes before the first query so the list opens with no bill ticked.
    guarded([this] {
        // Every opening starts with no bill ticked.
        BillPrinting::ClearSelection(DM->connection());
        query();
    });
}

TfrmPl_dysfd::~TfrmPl_dysfd() = default;

QPushButton* TfrmPl_dysfd::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Reloads the bills with the trimmed filter text; empty fields are passed through as they are.
void TfrmPl_dysfd::query() {
    AllClasses().dataType.OpenSql(
        BillPrinting::SelectionListSql(m_office->text().trimmed(), m_room->text().trimmed()),
        *m_bills);
}

// Ignores rows out of range and results lacking `isqdtf` or `id`. The new state is the opposite of
// the stored one, e.g. a stored 0 writes true and then sets 1. The database is updated first; the
// in-memory value changes only when `ExecSql` succeeds, and `dataChanged` over the whole row
// repaints its style.
void TfrmPl_dysfd::toggle(int row) {
    const int c = m_bills->fieldIndex(QStringLiteral("isqdtf"));
    const int idc = m_bills->fieldIndex(QStringLiteral("id"));
    if (row < 0 || row >= m_bills->recordCount() || c < 0 || idc < 0)
        return;
    const bool ticked = m_bills->valueAt(row, c).toInt() == 0;
    Dataset ds(&DM->connection());
    if (!AllClasses().dataType.ExecSql(
            QStringLiteral("update cb set isqdtf=") +
                (ticked ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(" where id=") +
                SqlText::number(m_bills->valueAt(row, idc).toString()),
            ds))
        return;
    m_bills->setValueAt(row, c, ticked ? 1 : 0);
    emit m_model->dataChanged(m_model->index(row, 0),
                              m_model->index(row, m_model->columnCount() - 1));
}
