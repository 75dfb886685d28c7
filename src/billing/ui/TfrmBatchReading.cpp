/*
 * Lets the operator type a month's current cold-water and electricity readings for every room in
 * one grid and save them together. The dialog loads a BatchReading for the chosen month, and
 * BatchReadingModel presents its rows as columns, with only the two current readings editable.
 * Each accepted edit goes to BatchReading::setReading, and the whole row is then repainted from
 * its typed, refusal, abnormal and computed fields. ReadingDelegate moves the editor down a row on
 * Enter, and every model change refreshes the count line at the top. Saving commits any open
 * editor first, then reloads the grid and lists the refused rooms.
 */
#include "billing/ui/TfrmBatchReading.h"

#include "data/Guarded.h"
#include "data/TDM.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <QApplication>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Meter = BatchReading::Meter;

// Returns the trimmed custom meter name, or the fallback when the setting is empty or only spaces.
QString nameOr(const QString& custom, const char16_t* fallback) {
    return custom.trimmed().isEmpty() ? QString::fromUtf16(fallback) : custom.trimmed();
}

// Formats with two decimals, then strips trailing zeros and a bare dot: 12.50 shows as 12.5,
// 100.00 as 100 and 0 as 0.
QString num(double v) {
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Enter in a reading commits it and opens the same column of the next row.
class ReadingDelegate : public QStyledItemDelegate {
public:
    explicit ReadingDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}

    // A plain right-aligned line edit with no validator; the text is checked in
    // BatchReadingModel::setData instead.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        auto* e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Q_UNUSED(option);
        Q_UNUSED(index);
        return e;
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Commits and closes with NoHint so the view does not move on its own, then opens the
            // editor one row down in the same column. On the last row the sibling is invalid, so
            // editing simply ends. Returning true keeps the base delegate from handling the same
            // Enter again.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = qobject_cast<QWidget*>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                const QModelIndex current = m_view->currentIndex();
                const QModelIndex next = current.sibling(current.row() + 1, current.column());
                if (next.isValid()) {
                    m_view->setCurrentIndex(next);
                    m_view->edit(next);
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QTableView* m_view;
};

} // namespace

BatchReadingModel::BatchReadingModel(BatchReading& batch, QObject* parent)
    : QAbstractTableModel(parent), m_batch(batch) {
    const RuntimeSettings& s = RuntimeSettings::instance();
    // Header captions use the configured meter names when they are set.
    m_cold = nameOr(s.ls, u"冷水");
    m_power = nameOr(s.db, u"电表");
}

// An empty reset is enough because the model keeps no copy of the data: every call reads m_batch
// directly.
void BatchReadingModel::reload() {
    beginResetModel();
    endResetModel();
}

int BatchReadingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_batch.rowCount();
}

int BatchReadingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BatchReadingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Room:
        return QStringLiteral("房号");
    case Tenant:
        return QStringLiteral("客户名称");
    case Type:
        return QStringLiteral("收费类型");
    case ColdPrevious:
        return QString(m_cold + QStringLiteral("前刻度"));
    case Cold:
        return QString(m_cold + QStringLiteral("现刻度"));
    case ColdUsage:
        return QString(m_cold + QStringLiteral("用量"));
    case PowerPrevious:
        return QString(m_power + QStringLiteral("前刻度"));
    case Power:
        return QString(m_power + QStringLiteral("现刻度"));
    case PowerUsage:
        return QString(m_power + QStringLiteral("用量"));
    case Rent:
        return QStringLiteral("租金");
    case Total:
        return QStringLiteral("应收金额");
    case State:
        return QStringLiteral("状态");
    }
    return {};
}

Qt::ItemFlags BatchReadingModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Cold || index.column() == Power)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant BatchReadingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_batch.rowCount())
        return {};
    const BatchReading::Row& row = m_batch.rows().at(index.row());
    // A typed row is either refused or shown. Untyped rows show their readings but leave usages,
    // rent and total blank.
    const bool refused = row.typed && !row.refusal.isEmpty();
    // Usages and charges mean something once the row's readings are typed.
    const bool shown = row.typed && row.refusal.isEmpty();
    // True when one of the row's abnormal entries names the given usage column; an untyped row is
    // never flagged.
    auto flagged = [&](const char* column) {
        if (!row.typed)
            return false;
        for (const AbnormalUsage& a : row.abnormal)
            if (a.column == QLatin1String(column))
                return true;
        return false;
    };
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case Room:
            return row.roomCode;
        case Tenant:
            return row.client ? row.client->name : QString();
        case Type:
            return row.lease.jzlx;
        case ColdPrevious:
            return num(row.bill.upls);
        case Cold:
            return num(row.bill.ls);
        case ColdUsage:
            return shown ? num(row.computed.lsyl) : QString();
        case PowerPrevious:
            return num(row.bill.upydl);
        case Power:
            return num(row.bill.df);
        case PowerUsage:
            return shown ? num(row.computed.ydl) : QString();
        case Rent:
            return shown ? QString::number(row.computed.fwzj, 'f', 2) : QString();
        case Total:
            return shown ? QString::number(row.computed.ysje, 'f', 2) : QString();
        // Untyped rows only say whether this month's reading is due. Typed rows show the refusal
        // first, otherwise each abnormal meter with its previous usage and difference, and
        // otherwise that they wait to be saved.
        case State:
            if (!row.typed)
                return row.due ? QStringLiteral("本月应抄") : QString();
            if (!row.refusal.isEmpty())
                return QString(QStringLiteral("不能保存：") + row.refusal);
            if (!row.abnormal.isEmpty()) {
                QStringList parts;
                for (const AbnormalUsage& a : row.abnormal)
                    parts << a.meter + QStringLiteral("用量异常(上次") + num(a.previousUsage) +
                                 QStringLiteral("，相差") + num(a.difference) + QStringLiteral(")");
                return parts.join(QStringLiteral("；"));
            }
            return QStringLiteral("待保存");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() >= ColdPrevious && index.column() <= Total
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // The first match wins: grey for a whole refused row, strong red on the flagged meter's
    // reading and usage cells, light red on the rest of an abnormal row, and pale yellow on the
    // editable reading cells of any other row.
    if (role == Qt::BackgroundRole) {
        if (refused)
            return QBrush(QColor(0xe6, 0xe6, 0xe6));
        if ((index.column() == Cold || index.column() == ColdUsage) && flagged("lsyl"))
            return QBrush(QColor(0xff, 0xc8, 0xc8));
        if ((index.column() == Power || index.column() == PowerUsage) && flagged("ydl"))
            return QBrush(QColor(0xff, 0xc8, 0xc8));
        if (row.typed && !row.abnormal.isEmpty())
            return QBrush(QColor(0xff, 0xec, 0xec));
        if (index.column() == Cold || index.column() == Power)
            return QBrush(QColor(0xff, 0xfd, 0xe8));
    }
    // The state text turns dark red only for typed rows that are refused or abnormal.
    if (role == Qt::ForegroundRole && index.column() == State && row.typed &&
        (refused || !row.abnormal.isEmpty()))
        return QBrush(QColor(0xb0, 0x00, 0x20));
    return {};
}

bool BatchReadingModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Checked here as well as by the view, so only EditRole writes to the cold or power reading
    // get through.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString().trimmed();
    // An empty cell records a reading of 0. Non-numeric text such as abc is rejected, and the cell
    // keeps showing its previous value.
    const double v = text.isEmpty() ? 0.0 : text.toDouble();
    if (!text.isEmpty() && !TDM::CheckNumber(text))
        return false;
    guarded([&] {
        // Only the Cold and Power columns pass the flags check, so any column other than Cold is
        // the electricity reading.
        m_batch.setReading(index.row(),
                           index.column() == Cold ? Meter::ColdWater : Meter::Electricity, v);
    });
    // The whole row is repainted because the usages, rent, total, state and colours all follow
    // from the new reading; the signal also refreshes the summary.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

TfrmBatchReading::TfrmBatchReading(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("批量抄表"));
    m_model = new BatchReadingModel(m_batch, this);
    m_grid = new QTableView;
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ReadingDelegate(m_grid));
    // Any key press starts editing, so the operator can type a reading straight into the selected
    // cell.
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // One width per column in column order, with the state column widest for its messages.
    const int widths[] = {80, 80, 70, 80, 80, 70, 80, 80, 70, 70, 80, 200};
    for (int c = 0; c < BatchReadingModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);

    const QDate today = Clock::today();
    m_year = new QSpinBox;
    m_year->setRange(2000, 2050);
    m_year->setValue(today.year());
    m_month = new QSpinBox;
    m_month->setRange(1, 12);
    m_month->setValue(today.month());
    m_load = new QPushButton(QStringLiteral("读取房号"));
    m_save = new QPushButton(QStringLiteral("保存"));
    auto* close = new QPushButton(QStringLiteral("退出"));
    m_summary = new QLabel;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("抄表月份：")));
    top->addWidget(m_year);
    top->addWidget(new QLabel(QStringLiteral("年")));
    top->addWidget(m_month);
    top->addWidget(new QLabel(QStringLiteral("月")));
    top->addWidget(m_load);
    top->addStretch();
    top->addWidget(m_summary);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(
        QStringLiteral("输入现刻度后按回车到下一行；红色为用量异常，灰色为不能保存的房号。")));
    bottom->addStretch();
    bottom->addWidget(m_save);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1180, 680);

    connect(m_load, &QPushButton::clicked, this, [this] { guarded([this] { load(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Every model change, including each edit, recounts the summary.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { updateSummary(); });
    // The current month is loaded as soon as the dialog opens.
    guarded([this] { load(); });
}

void TfrmBatchReading::load() {
    // Six-digit yyyymm month text with the month zero-padded.
    const QString month =
        QStringLiteral("%1%2").arg(m_year->value()).arg(m_month->value(), 2, 10, QLatin1Char('0'));
    m_batch.Load(*DM, month);
    // The reset makes the view reread the row count and every row from m_batch.
    m_model->reload();
    updateSummary();
    // The cursor starts on the first room's cold reading; with no rooms the index is invalid and
    // nothing is selected.
    const QModelIndex first = m_model->index(0, BatchReadingModel::Cold);
    if (first.isValid())
        m_grid->setCurrentIndex(first);
}

void TfrmBatchReading::save() {
    // The reading still being typed counts.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        editor && m_grid->isAncestorOf(editor))
        emit m_grid->itemDelegate()->commitData(editor);
    // Save works from m_batch's rows, not the grid, so without the commit above a reading left in
    // an open editor would be missed. The grid is reloaded and recounted whatever the result.
    const BatchReading::SaveResult result = m_batch.Save(*DM);
    m_model->reload();
    updateSummary();
    // A failed save ends here without the summary message.
    if (!result.ok)
        return;
    QString text = QStringLiteral("已保存%1个房号的抄表记录。").arg(result.saved.size());
    if (!result.refused.isEmpty()) {
        text +=
            QStringLiteral("\n以下%1个房号不能保存，原因见“状态”列：").arg(result.refused.size());
        QStringList rooms;
        // The refused entries are row indices into m_batch.rows(), whose refusal text gives each
        // room's reason.
        for (int row : result.refused)
            rooms << m_batch.rows().at(row).roomCode + QStringLiteral("（") +
                         m_batch.rows().at(row).refusal + QStringLiteral("）");
        text += QLatin1Char('\n') + rooms.join(QLatin1Char('\n'));
    }
    showInfo(text);
}

void TfrmBatchReading::updateSummary() {
    // Untyped rows count only toward the room total, and a typed row counted as refused is never
    // also counted as abnormal.
    int typed = 0, refused = 0, abnormal = 0;
    for (const BatchReading::Row& row : m_batch.rows()) {
        if (!row.typed)
            continue;
        ++typed;
        if (!row.refusal.isEmpty())
            ++refused;
        else if (!row.abnormal.isEmpty())
            ++abnormal;
    }
    m_summary->setText(QStringLiteral("房间数：%1　已输入：%2　异常：%3　不能保存：%4")
                           .arg(m_batch.rowCount())
                           .arg(typed)
                           .arg(abnormal)
                           .arg(refused));
}
