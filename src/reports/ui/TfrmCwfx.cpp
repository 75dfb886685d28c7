/*
 * Builds the error-scan dialog. It has four stacked panels, each a group box with a read-only grid
 * over its own Dataset and a command column of fixed width. scan() runs ErrorScan::run with a
 * progress callback, then openGrids loads each panel's query in Panel order. Moving the grid
 * cursor calls showCurrent, which copies the focused row into the panel's room label and its
 * editor or bill labels. Panels 1 to 3 use edit, save and cancel through setEditing, which finds
 * its buttons by caption text. Panel 4 corrects a bill in window 112 or deletes it.
 */
#include "reports/ui/TfrmCwfx.h"

#include "app/ui/TfrmHelp.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "reports/ui/ReportWindows.h"
#include "reports/ui/TfrmStat_mx.h"
#include "services/Prompt.h"
#include "services/ui/TclassFormBase.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Captions are read as UTF-8 and field names as Latin-1. Only the "0.00" format right-aligns a
// column; every other format keeps the default alignment.
ColumnSpec column(const char* caption, const char* field, int width,
                  const QString& format = QString()) {
    ColumnSpec c;
    c.caption = s(caption);
    c.field = QString::fromLatin1(field);
    c.width = width;
    c.format = format;
    if (format == QLatin1String("0.00"))
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

const QString kMoney = QStringLiteral("0.00");
const QString kDate = QStringLiteral("date");

} // namespace

TfrmCwfx::TfrmCwfx(QWidget* parent) : QDialog(parent) {
    setWindowTitle(s("系统错误智能识别窗口"));
    resize(1100, 860);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_help = new QToolButton(this);
    m_help->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
    m_help->setIconSize(QSize(22, 22));
    m_help->setAutoRaise(true);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setToolTip(s("点击这里,查看帮助"));
    m_scan = new QPushButton(s("开始全面扫描"), this);
    m_scan->setStyleSheet(QStringLiteral("font-weight: bold"));
    top->addWidget(m_help);
    top->addWidget(m_scan);
    top->addStretch();
    layout->addLayout(top);

    // Panel 1: rent validity dates.
    {
        QList<ColumnSpec> cols{column("房号", "code", 90),
                               column("客户名称", "khname", 100),
                               column("收费类型", "jzlx", 80),
                               column("结算时间", "jfdate", 70),
                               column("结余", "yskye", 70, kMoney),
                               column("现在租金有效期", "zjyxq", 110, kDate),
                               column("正常租金有效期", "www_date", 110, kDate)};
        // The balance column (yskye) is marked not visible.
        cols[4].visible = false;
        // makePanel stores the parts in m_panels and appends the box to the dialog's layout, so
        // the panels stack in call order. The editor is attached afterwards.
        PanelParts& p = makePanel(PaidUntilPanel, s("扫描租金有效期是否有效："), cols);
        m_paidUntil = new QDateEdit(this);
        m_paidUntil->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_paidUntil->setCalendarPopup(true);
        p.editor = m_paidUntil;
    }
    // Panel 2: building numbers.
    {
        PanelParts& p = makePanel(BuildingPanel, s("扫描房屋信息没楼栋号的数据："),
                                  {column("楼栋号", "expand7", 90), column("房号", "code", 90),
                                   column("客户名称", "khname", 110)});
        m_building = new QComboBox(this);
        m_building->setMinimumWidth(110);
        // The building list is read once, at construction, from the first column of buildingsSql.
        // With no DM or a failed open the combo stays empty, and findText in showCurrent then
        // returns -1.
        if (DM) {
            Dataset buildings(&DM->connection());
            buildings.setSql(ErrorScan::buildingsSql());
            if (buildings.open())
                for (int r = 0; r < buildings.recordCount(); ++r)
                    m_building->addItem(buildings.valueAt(r, 0).toString());
        }
        p.editor = m_building;
    }
    // Panel 3: payment types.
    {
        PanelParts& p = makePanel(
            PaymentTypePanel, s("扫描收费类型是否正确有效："),
            {column("房号", "fw_code", 90), column("主要客户", "zkhname", 100),
             column("每月租金", "fwzj", 80, kMoney), column("收费类型", "jzlx", 90),
             column("入住押金", "sbyj", 80, kMoney), column("入住租金", "yjfy", 80, kMoney)});
        m_paymentType = new QComboBox(this);
        m_paymentType->addItems(ErrorScan::paymentTypes());
        m_paymentType->setStyleSheet(QStringLiteral("color: red"));
        p.editor = m_paymentType;
    }
    // Panel 4: unpaid bills older than the room's rent validity month.
    {
        PanelParts& p = makePanel(
            StaleBillPanel,
            s("扫描抄表结算信息是否无效(比如房屋信息租金有效期都12月，抄表月份10月的还在，"
              "怎么可能)："),
            {column("房号", "fw_code", 90), column("客户名称", "lxr", 100),
             column("抄表月份", "thismonth", 80), column("现租金有效期", "fwzjyxq", 100, kDate),
             column("收费类型", "jzlx", 80), column("房屋租金", "fwzj", 80, kMoney),
             column("应收金额", "ysje", 80, kMoney)});
        // Panel 4 has no editor. Its room label doubles as m_billRoom, and the amount and month
        // labels take the editor's place.
        m_billRoom = p.room;
        m_billAmount = new QLabel(this);
        m_billMonth = new QLabel(this);
    }

    // The command column beside each grid.
    for (int i = 0; i < 4; ++i) {
        const Panel panel = Panel(i);
        PanelParts& p = m_panels[i];
        auto* commands = new QVBoxLayout;
        auto* roomRow = new QHBoxLayout;
        roomRow->addWidget(new QLabel(s("房号："), this));
        roomRow->addWidget(p.room, 1);
        commands->addLayout(roomRow);
        auto addRow = [&](const char* label, QWidget* w) {
            auto* row = new QHBoxLayout;
            row->addWidget(new QLabel(s(label), this));
            row->addWidget(w, 1);
            commands->addLayout(row);
        };
        // Each click runs the slot inside guarded. The button is recorded in p.buttons, where
        // button() and setEditing find it by caption.
        auto addButton = [&](const char* caption, auto slot) {
            auto* b = new QPushButton(s(caption), this);
            connect(b, &QPushButton::clicked, this, [this, slot] { guarded([&] { slot(); }); });
            p.buttons << b;
            return b;
        };
        if (panel == StaleBillPanel) {
            addRow("应收金额：", m_billAmount);
            addRow("抄表月份：", m_billMonth);
            auto* row = new QHBoxLayout;
            QPushButton* editButton = addButton("编辑", [this] { editBill(); });
            // Availability of window 112 changes only the tooltip; the button stays enabled, and
            // editBill reports the refusal.
            if (!ReportWindows::available(112))
                editButton->setToolTip(WindowRegistry::unavailableText());
            row->addWidget(editButton);
            row->addWidget(addButton("删除", [this] { deleteBill(); }));
            commands->addLayout(row);
        } else {
            addRow(panel == PaidUntilPanel  ? "租金有效期："
                   : panel == BuildingPanel ? "楼栋号："
                                            : "收费类型：",
                   p.editor);
            // The editor stays disabled until 编辑 is pressed.
            p.editor->setEnabled(false);
            auto* row = new QHBoxLayout;
            row->addWidget(addButton("编辑", [this, panel] { edit(panel); }));
            row->addWidget(addButton("保存", [this, panel] { save(panel); }));
            row->addWidget(addButton("取消", [this, panel] { cancel(panel); }));
            commands->addLayout(row);
            if (panel == PaidUntilPanel) {
                // setEditing does not touch this caption, so 查看情况 stays enabled in edit mode too.
                QPushButton* view = addButton("查看情况", [this] { viewRoom(); });
                commands->addWidget(view);
            }
            // The datasets are not open yet, so showCurrent leaves the room label blank here; this
            // call mainly sets the buttons' initial enabled state.
            setEditing(panel, false);
        }
        commands->addStretch();
        // One width for every command column, so the grids line up.
        auto* side = new QWidget(p.box);
        side->setFixedWidth(270);
        commands->setContentsMargins(0, 0, 0, 0);
        side->setLayout(commands);
        static_cast<QHBoxLayout*>(p.box->layout())->addWidget(side);
    }

    m_progress = new QProgressBar(this);
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    connect(m_scan, &QPushButton::clicked, this, [this] { scan(); });
    // Opens the help window modally.
    connect(m_help, &QToolButton::clicked, this,
            [this] { TclassFormBase::ShowFormModal(new TfrmHelp(s("错误识别"), this)); });
}

TfrmCwfx::~TfrmCwfx() = default;

// Returns a reference into the fixed std::array, which stays valid. The Dataset gets a null
// connection when DM is absent. The cast of this->layout() relies on the constructor having
// already set the QVBoxLayout.
TfrmCwfx::PanelParts& TfrmCwfx::makePanel(Panel panel, const QString& title,
                                          const QList<ColumnSpec>& columns) {
    PanelParts& p = m_panels[panel];
    p.box = new QGroupBox(title, this);
    auto* body = new QHBoxLayout(p.box);
    p.ds = new Dataset(DM ? &DM->connection() : nullptr, this);
    p.model = new DatasetModel(p.ds, columns, this);
    p.grid = new QTableView(p.box);
    p.grid->setModel(p.model);
    p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.grid->verticalHeader()->setDefaultSectionSize(22);
    p.grid->verticalHeader()->hide();
    const QList<ColumnSpec>& shown = p.model->columns();
    for (int c = 0; c < shown.size(); ++c)
        p.grid->setColumnWidth(c, shown[c].width);
    body->addWidget(p.grid, 1);
    p.room = new QLabel(p.box);
    p.room->setMinimumWidth(90);
    connect(p.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, panel] { showCurrent(panel); });
    static_cast<QVBoxLayout*>(this->layout())->addWidget(p.box, 1);
    return p;
}

// Returns the first button whose text equals caption exactly, or nullptr.
QPushButton* TfrmCwfx::button(Panel p, const QString& caption) const {
    for (QPushButton* b : m_panels[p].buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Gives -1 for a closed or empty dataset and row 0 when the grid has no current index, so commands
// act on the first row even with nothing selected.
int TfrmCwfx::currentRow(Panel p) const {
    const PanelParts& parts = m_panels[p];
    if (!parts.ds->isOpen() || parts.ds->isEmpty())
        return -1;
    const QModelIndex i = parts.grid->currentIndex();
    return i.isValid() ? i.row() : 0;
}

// Returns an invalid QVariant when there is no row.
QVariant TfrmCwfx::currentValue(Panel p, const QString& field) const {
    const int row = currentRow(p);
    const Dataset* ds = m_panels[p].ds;
    return row < 0 ? QVariant() : ds->valueAt(row, ds->fieldIndex(field));
}

// Skipped in edit mode so a cursor move cannot overwrite the value being edited. Panels 1 and 2
// take the room from code; panels 3 and 4 take it from fw_code.
void TfrmCwfx::showCurrent(Panel p) {
    PanelParts& parts = m_panels[p];
    if (parts.editing)
        return;
    const char* roomField = p == PaidUntilPanel || p == BuildingPanel ? "code" : "fw_code";
    parts.room->setText(currentValue(p, QLatin1String(roomField)).toString());
    switch (p) {
    case PaidUntilPanel:
        // Only the first ten characters are parsed, so a stored "YYYY-MM-DD hh:mm:ss" keeps its
        // date part.
        m_paidUntil->setDate(QDate::fromString(
            currentValue(p, QStringLiteral("zjyxq")).toString().left(10), Qt::ISODate));
        break;
    case BuildingPanel:
        // A value missing from the list gives index -1, which clears the combo's selection.
        m_building->setCurrentIndex(
            m_building->findText(currentValue(p, QStringLiteral("expand7")).toString()));
        break;
    case PaymentTypePanel:
        m_paymentType->setCurrentIndex(
            m_paymentType->findText(currentValue(p, QStringLiteral("jzlx")).toString()));
        break;
    case StaleBillPanel: {
        const QVariant amount = currentValue(p, QStringLiteral("ysje"));
        // A null amount shows blank; otherwise two decimals, so 12.5 shows "12.50".
        m_billAmount->setText(amount.isNull() ? QString()
                                              : QString::number(amount.toDouble(), 'f', 2));
        m_billMonth->setText(currentValue(p, QStringLiteral("thismonth")).toString());
        break;
    }
    }
}

// The grid is disabled while editing so the focused row cannot change under the editor. Leaving
// edit mode calls showCurrent, which puts the stored value back and discards anything unsaved;
// that is all cancel needs.
void TfrmCwfx::setEditing(Panel p, bool editing) {
    PanelParts& parts = m_panels[p];
    parts.editing = editing;
    if (parts.editor)
        parts.editor->setEnabled(editing);
    parts.grid->setEnabled(!editing);
    for (QPushButton* b : parts.buttons) {
        const QString t = b->text();
        if (t == s("保存") || t == s("取消"))
            b->setEnabled(editing);
        else if (t == s("编辑"))
            b->setEnabled(!editing);
    }
    if (!editing)
        showCurrent(p);
}

bool TfrmCwfx::isEditing(Panel p) const {
    return m_panels[p].editing;
}

// sql[i] follows Panel order. The first open failure shows its message and stops; that panel is
// left closed and later panels keep what they had. Each non-empty panel focuses row 0.
void TfrmCwfx::openGrids() {
    const QString sql[] = {ErrorScan::paidUntilSql(), ErrorScan::buildingSql(),
                           ErrorScan::paymentTypeSql(), ErrorScan::staleBillsSql()};
    for (int i = 0; i < 4; ++i) {
        Dataset* ds = m_panels[i].ds;
        ds->close();
        ds->setSql(sql[i]);
        QString error;
        if (!ds->open(&error)) {
            showInfo(error);
            return;
        }
        if (!ds->isEmpty())
            m_panels[i].grid->setCurrentIndex(m_panels[i].model->index(0, 0));
        showCurrent(Panel(i));
    }
}

// The row is remembered before refresh and clamped afterwards. For example, row 5 with 3 records
// left becomes row 2. A failed refresh shows the error and leaves the grid as it was.
void TfrmCwfx::reopen(Panel p) {
    PanelParts& parts = m_panels[p];
    const int row = currentRow(p);
    QString error;
    if (!parts.ds->refresh(&error)) {
        showInfo(error);
        return;
    }
    if (!parts.ds->isEmpty())
        parts.grid->setCurrentIndex(
            parts.model->index(qBound(0, row, parts.ds->recordCount() - 1), 0));
    showCurrent(p);
}

bool TfrmCwfx::scan() {
    // m_scanning refuses a second scan while one runs; processEvents in the callback still
    // delivers non-input events during the scan.
    if (m_scanning || !DM)
        return false;
    m_scanning = true;
    m_scan->setEnabled(false);
    // Edit mode is left first so showCurrent is not blocked when the grids reload.
    for (int i = 0; i < 4; ++i)
        if (m_panels[i].editing)
            setEditing(Panel(i), false);
    bool done = false;
    guarded([&] {
        m_progress->setValue(0);
        m_findings = ErrorScan::run(DM->connection(), [this](int step, int total) {
            m_progress->setMaximum(total);
            m_progress->setValue(step);
            // Repaint; the scan button stays off until the scan is over.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        openGrids();
        done = true;
    });
    // The flag and the button are restored whether or not guarded caught anything.
    m_scanning = false;
    m_scan->setEnabled(true);
    if (done)
        showInfo(s("扫描完毕！"));
    return done;
}

void TfrmCwfx::edit(Panel p) {
    // Needs a focused row, which currentRow also gives as row 0 when nothing is selected.
    if (currentRow(p) < 0) {
        showInfo(ErrorScan::nothingToEdit());
        return;
    }
    setEditing(p, true);
}

bool TfrmCwfx::save(Panel p) {
    if (!m_panels[p].editing || !DM)
        return false;
    // The id comes from the row's id field; toLongLong gives 0 for a null value.
    const qint64 id = currentValue(p, QStringLiteral("id")).toLongLong();
    bool saved = false;
    switch (p) {
    case PaidUntilPanel:
        saved = ErrorScan::setPaidUntil(DM->connection(), id, m_paidUntil->date());
        break;
    case BuildingPanel:
        saved = ErrorScan::setBuilding(DM->connection(), id, m_building->currentText());
        break;
    case PaymentTypePanel:
        saved = ErrorScan::setPaymentType(DM->connection(), id, m_paymentType->currentText());
        break;
    // Panel 4 saves nothing here, so save returns false and nothing changes.
    case StaleBillPanel:
        break;
    }
    if (!saved)
        return false; // the row stays in edit
    // Cleared before reopen so its showCurrent is not skipped; setEditing then restores the editor
    // and the buttons.
    m_panels[p].editing = false;
    reopen(p);
    setEditing(p, false);
    return true;
}

void TfrmCwfx::cancel(Panel p) {
    setEditing(p, false);
}

void TfrmCwfx::viewRoom() {
    if (currentRow(PaidUntilPanel) < 0) {
        showInfo(ErrorScan::nothingToView());
        return;
    }
    // A non-empty text means the journal window is refused.
    const QString denied = WindowRegistry::deniedText(2);
    if (!denied.isEmpty()) {
        showInfo(denied);
        return;
    }
    TfrmStat_mx::openForRoom(currentValue(PaidUntilPanel, QStringLiteral("code")).toString(),
                             currentValue(PaidUntilPanel, QStringLiteral("khname")).toString(),
                             this);
}

void TfrmCwfx::editBill() {
    if (currentRow(StaleBillPanel) < 0) {
        showInfo(ErrorScan::nothingToEdit());
        return;
    }
    // Window 112 is opened for the bill's room; false means it could not be shown.
    if (!ReportWindows::openForRoom(
            112, currentValue(StaleBillPanel, QStringLiteral("fw_code")).toString(), this)) {
        showInfo(WindowRegistry::unavailableText());
        return;
    }
    reopen(StaleBillPanel); // the correction may have changed or removed the bill
}

bool TfrmCwfx::deleteBill() {
    if (!DM)
        return false;
    // With no row, id stays empty and deleteStaleBill still receives it; the grid is reopened only
    // when there was an id.
    std::optional<qint64> id;
    if (currentRow(StaleBillPanel) >= 0)
        id = currentValue(StaleBillPanel, QStringLiteral("id")).toLongLong();
    const bool deleted = ErrorScan::deleteStaleBill(DM->connection(), id);
    if (id)
        reopen(StaleBillPanel);
    return deleted;
}
