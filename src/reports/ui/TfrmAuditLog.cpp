#include "reports/ui/TfrmAuditLog.h"

#include "data/Guarded.h"
#include "data/TDM.h"
#include "reports/AuditLog.h"
#include "services/Clock.h"
#include "services/ExcelExport.h"
#include "services/Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
QDateEdit* dateEdit(const QDate& date) {
    auto* d = new QDateEdit(date);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}
} // namespace

TfrmAuditLog::TfrmAuditLog(QWidget* parent) : QDialog(parent) {
    setObjectName(s("TfrmAuditLog"));
    setWindowTitle(s("操作日志"));
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({s("时间"), s("操作员"), s("操作"), s("房号"),
                                        s("数据表"), s("记录号"), s("修改内容（原值 → 新值）")});
    m_grid = new QTableView;
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidth(c, QList<int>{140, 80, 100, 80, 80, 60}.at(c));

    auto* tools = new QToolBar;
    QAction* exportAction = tools->addAction(s("导出数据"));
    const QDate today = Clock::today();
    m_from = dateEdit(QDate(today.year(), today.month(), 1));
    m_to = dateEdit(today);
    m_operator = new QComboBox;
    m_room = new QLineEdit;
    auto* find = new QPushButton(s("查询显示"));
    find->setAutoDefault(false);
    auto* box = new QGroupBox(s("查询条件"));
    auto* filters = new QHBoxLayout(box);
    filters->addWidget(new QLabel(s("开始日期：")));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(s("结束日期：")));
    filters->addWidget(m_to);
    filters->addWidget(new QLabel(s("操作员：")));
    filters->addWidget(m_operator);
    filters->addWidget(new QLabel(s("房号：")));
    filters->addWidget(m_room);
    filters->addWidget(find);
    filters->addStretch();
    m_footer = new QLabel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(box);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    resize(1100, 620);

    connect(find, &QPushButton::clicked, this, [this] { guarded([this] { query(); }); });
    connect(m_room, &QLineEdit::returnPressed, this, [this] { guarded([this] { query(); }); });
    connect(exportAction, &QAction::triggered, this,
            [this] { guarded([this] { ExcelExport::ExportGridToExcel(*m_model); }); });
    guarded([this] {
        m_operator->addItem(s("（全部）"), QString());
        for (const QString& name : AuditLog::Operators(DM->connection()))
            m_operator->addItem(name, name);
        query();
    });
}

void TfrmAuditLog::query() {
    if (m_from->date() > m_to->date()) {
        showInfo(s("开始日期不能大于结束日期!"));
        return;
    }
    const QList<AuditLog::Row> rows = AuditLog::Rows(
        DM->connection(),
        {m_from->date(), m_to->date(), m_operator->currentData().toString(), m_room->text()});
    m_model->removeRows(0, m_model->rowCount());
    for (const AuditLog::Row& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& text :
             {r.at, r.operatorName, r.action, r.room, r.table, r.recordId, r.changes}) {
            auto* item = new QStandardItem(text);
            item->setToolTip(text);
            items << item;
        }
        m_model->appendRow(items);
    }
    m_footer->setText(s("记录数：") + QString::number(rows.size()));
}
