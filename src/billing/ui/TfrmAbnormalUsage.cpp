/*
 * Shows, for a chosen reading month, the bills whose meter usage differs from the previous bill's
 * by at least the configured threshold, in a read-only grid that can be exported. The constructor
 * builds the grid and a year and month picker defaulted to today's month, then runs the query
 * once. The query button reruns it, and the export button writes the model's current contents.
 */
#include "billing/ui/TfrmAbnormalUsage.h"

#include "billing/AbnormalUsage.h"
#include "billing/Tclass_ctr_CB.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "services/Clock.h"
#include "services/ExcelExport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmAbnormalUsage::TfrmAbnormalUsage(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("水电异常分析"));
    // Seven columns, matching the header labels: each result row gets three text items and four
    // numeric items in query.
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("房号"), QStringLiteral("客户名称"),
                                        QStringLiteral("表"), QStringLiteral("本月用量"),
                                        QStringLiteral("上次用量"), QStringLiteral("相差"),
                                        QStringLiteral("异常设置")});
    m_grid = new QTableView;
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    const QDate today = Clock::today();
    m_year = new QSpinBox;
    m_year->setRange(2000, 2050);
    m_year->setValue(today.year());
    m_month = new QSpinBox;
    m_month->setRange(1, 12);
    m_month->setValue(today.month());
    auto* find = new QPushButton(QStringLiteral("查询显示"));
    auto* exportButton = new QPushButton(QStringLiteral("导出"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("抄表月份：")));
    top->addWidget(m_year);
    top->addWidget(new QLabel(QStringLiteral("年")));
    top->addWidget(m_month);
    top->addWidget(new QLabel(QStringLiteral("月")));
    top->addWidget(find);
    top->addStretch();
    top->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(new QLabel(QStringLiteral(
        "异常：本月用量与上次用量相差大于等于系统设置中的“水电异常设置”（零为不检查）。"
        "入住后的第一张抄表单和换表的表不检查。")));
    resize(820, 560);
    connect(find, &QPushButton::clicked, this, [this] { guarded([this] { query(); }); });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { guarded([this] { ExcelExport::ExportGridToExcel(*m_model); }); });
    guarded([this] { query(); });
}

void TfrmAbnormalUsage::query() {
    // The reading month as six-digit yyyymm text, with the month zero-padded so that March becomes
    // 03.
    const QString month =
        QStringLiteral("%1%2").arg(m_year->value()).arg(m_month->value(), 2, 10, QLatin1Char('0'));
    Connection& connection = DM->connection();
    // Thresholds are reloaded on every query, so a changed setting takes effect on the next press
    // without reopening the window.
    const QList<AbnormalBill> found =
        AbnormalBillsOfMonth(connection, month, UsageThresholds::load(connection),
                             Tclass_ctr_CB::CurrentSettings().names);
    // Earlier results are cleared first, so a month with no abnormal bills leaves an empty grid.
    m_model->removeRows(0, m_model->rowCount());
    for (const AbnormalBill& b : found) {
        QList<QStandardItem*> row;
        row << new QStandardItem(b.roomCode) << new QStandardItem(b.tenant)
            << new QStandardItem(b.usage.meter);
        // The four numbers fill the usage, previous usage, difference and threshold columns in
        // that order. They are stored as numeric display data rather than preformatted text, and
        // right-aligned.
        for (double v :
             {b.usage.usage, b.usage.previousUsage, b.usage.difference, b.usage.threshold}) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row << item;
        }
        m_model->appendRow(row);
    }
}
