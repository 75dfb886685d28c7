/*
 * The monthly meter-reading dialog keeps three views of the shared bills dataset `cdsCb` in step:
 * a grid on the left, an input group bound to the current bill row, and two bar charts of monthly
 * cold-water and electricity usage. All reading logic is delegated to a `MeterReading` built over
 * that same dataset, so grid, binder and reading object share one cursor. The dialog switches
 * between browse and edit layouts with `setEditing`, copies the bill's year and month into the
 * spin boxes, flags abnormal usage as readings are typed, and redraws the charts after moves,
 * saves and deletes. Every button and signal handler runs inside `guarded`.
 */
#include "billing/ui/TfrmOperation.h"

#include "billing/MeterReading.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/ui/DataBinder.h"
#include "data/ui/RecordGrid.h"
#include "masterdata/Picked.h"
#include "masterdata/ui/TfrmSel_fw.h"
#include "services/ExcelExport.h"
#include "services/Prompt.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Returns the configured meter name trimmed, or the fallback when the setting is empty or only
// whitespace; for example "  热表 " gives "热表" and "   " gives the fallback.
QString meterName(const QString& custom, const char16_t* fallback) {
    return custom.trimmed().isEmpty() ? QString::fromUtf16(fallback) : custom.trimmed();
}

// The title set here is what `fillChart` later copies onto each replacement chart, so it must be
// set before the first fill.
QChartView* makeChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 200);
    return view;
}

// Draws exactly 12 bars, months 1 to 12, from (month, sum) pairs; a month with no pair gets 0 and
// pairs outside 1..12 are never drawn.
void fillChart(QChartView* view, const QList<QPair<int, double>>& sums, const QColor& color) {
    // A new chart each time, so no axis of the room before stays behind.
    QChart* old = view->chart();
    auto* chart = new QChart;
    chart->setTitle(old->title());
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    view->setChart(chart);
    // `setChart` only releases ownership of the previous chart, so it is deleted here, after the
    // view no longer shows it.
    delete old;
    auto* set = new QBarSet(QStringLiteral("用量"));
    set->setColor(color);
    QStringList months;
    double top = 0;
    for (int m = 1; m <= 12; ++m) {
        double v = 0;
        // If a month appears more than once, the last pair in `sums` wins.
        for (const auto& [month, sum] : sums)
            if (month == m)
                v = sum;
        *set << v;
        top = qMax(top, v);
        months << QString::number(m);
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(months);
    x->setTitleText(QStringLiteral("月"));
    auto* y = new QValueAxis;
    // Leaves 15% headroom above the highest bar, e.g. a top of 200 gives an axis up to 230; when
    // every month is 0 the range is 0 to 10 so the axis is never empty.
    y->setRange(0, top > 0 ? top * 1.15 : 10);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

} // namespace

// `m_dm` is bound to the global `DM` for the dialog's lifetime; its settings supply the custom
// meter names used in headers and labels.
TfrmOperation::TfrmOperation(QWidget* parent) : QDialog(parent), m_dm(*DM) {
    setWindowTitle(QStringLiteral("每月抄表"));
    const RuntimeSettings& s = m_dm.settings();
    const QString cold = meterName(s.ls, u"冷水");
    const QString power = meterName(s.db, u"电表");
    Dataset* bills = m_dm.cdsCb;
    m_reading = new MeterReading(m_dm, *bills);

    // Each entry names a header, a field of the bills dataset and a width, with optional alignment
    // and format; meter headers combine the configured name with 前刻度 or 现刻度.
    m_model = new DatasetModel(
        bills,
        {{QStringLiteral("抄表月份"), QStringLiteral("thismonth"), 70},
         {QStringLiteral("房号"), QStringLiteral("fw_code"), 80},
         {QStringLiteral("收租开始日期"), QStringLiteral("cb_update"), 90, Qt::AlignCenter,
          QStringLiteral("date")},
         {QStringLiteral("收租结束日期"), QStringLiteral("zjyxq"), 90, Qt::AlignCenter,
          QStringLiteral("date")},
         {QStringLiteral("收费类型"), QStringLiteral("jzlx"), 70},
         {QStringLiteral("合同开始日期"), QStringLiteral("zfdate"), 90, Qt::AlignCenter,
          QStringLiteral("date")},
         {QStringLiteral("结算时间"), QStringLiteral("jfdate1"), 60, Qt::AlignCenter},
         {meterName(s.rs, u"热水") + QStringLiteral("前刻度"),
          QStringLiteral("uprs"),
          70,
          Qt::AlignRight | Qt::AlignVCenter,
          {},
          false},
         {meterName(s.rs, u"热水") + QStringLiteral("现刻度"),
          QStringLiteral("rs"),
          70,
          Qt::AlignRight | Qt::AlignVCenter,
          {},
          false},
         {QStringLiteral("房屋租金"), QStringLiteral("fwzj"), 70, Qt::AlignRight | Qt::AlignVCenter,
          QStringLiteral("0.00")},
         {cold + QStringLiteral("前刻度"), QStringLiteral("upls"), 70,
          Qt::AlignRight | Qt::AlignVCenter},
         {cold + QStringLiteral("现刻度"), QStringLiteral("ls"), 70,
          Qt::AlignRight | Qt::AlignVCenter},
         {power + QStringLiteral("前刻度"), QStringLiteral("upydl"), 70,
          Qt::AlignRight | Qt::AlignVCenter},
         {power + QStringLiteral("现刻度"), QStringLiteral("df"), 70,
          Qt::AlignRight | Qt::AlignVCenter},
         {meterName(s.mq, u"煤气") + QStringLiteral("前刻度"),
          QStringLiteral("upmqyl"),
          70,
          Qt::AlignRight | Qt::AlignVCenter,
          {},
          false},
         {meterName(s.mq, u"煤气") + QStringLiteral("现刻度"),
          QStringLiteral("mq"),
          70,
          Qt::AlignRight | Qt::AlignVCenter,
          {},
          false}},
        this);
    m_grid = makeRecordGrid(m_model);
    // The dataset cursor follows the grid only in Browse state, so a bill being edited or inserted
    // stays current; month boxes and charts are refreshed either way.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, bills](const QModelIndex& index) {
                guarded([&] {
                    if (index.isValid() && bills->state() == Dataset::State::Browse)
                        bills->setRow(index.row());
                    showMonth();
                    drawCharts();
                });
            });

    // Input group.
    m_input = new QGroupBox(QStringLiteral("抄表输入框"));
    auto* form = new QFormLayout(m_input);
    // Bound widgets show and write fields of the current bills row; `setEditing` calls `refresh`
    // so they show that row after a mode change.
    m_binder = new DataBinder(bills, this);
    auto* roomRow = new QHBoxLayout;
    m_roomCode = new QLineEdit;
    m_roomCode->setReadOnly(true);
    m_binder->bind(m_roomCode, QStringLiteral("fw_code"));
    m_roomBox = new QComboBox;
    m_roomBox->setMinimumWidth(110);
    m_roomBox->setToolTip(QStringLiteral("已出租的房号"));
    m_pick = new QPushButton(QStringLiteral("选"));
    m_pick->setFixedWidth(32);
    roomRow->addWidget(m_roomCode);
    roomRow->addWidget(m_roomBox);
    roomRow->addWidget(m_pick);
    form->addRow(QStringLiteral("房号："), roomRow);
    auto* type = new QLineEdit;
    type->setReadOnly(true);
    m_binder->bind(type, QStringLiteral("jzlx"));
    form->addRow(QStringLiteral("收费类型："), type);
    auto* start = new QLineEdit;
    start->setReadOnly(true);
    m_binder->bind(start, QStringLiteral("zfdate"));
    form->addRow(QStringLiteral("合同开始日期："), start);
    auto* monthRow = new QHBoxLayout;
    m_year = new QSpinBox;
    m_year->setRange(2000, 2050);
    m_month = new QSpinBox;
    m_month->setRange(1, 12);
    auto* refetch = new QPushButton(QStringLiteral("重取前刻度"));
    monthRow->addWidget(m_year);
    monthRow->addWidget(new QLabel(QStringLiteral("年")));
    monthRow->addWidget(m_month);
    monthRow->addWidget(new QLabel(QStringLiteral("月")));
    monthRow->addWidget(refetch);
    form->addRow(QStringLiteral("抄表月份："), monthRow);

    auto* meters = new QGroupBox(QStringLiteral("抄刻度"));
    auto* grid = new QGridLayout(meters);
    // Builds one grid row for a meter (current, previous, replaced box, usage) and binds each
    // widget to its field. The usage edit stays hidden until the replaced box is ticked, every
    // edit is checked by `readingLeft` when left, and each keystroke in the current reading
    // re-runs the abnormal check.
    auto meterRow = [&](int row, const QString& name, QLineEdit*& cur, QLineEdit*& prev,
                        QCheckBox*& replaced, QLineEdit*& usage, const char* curField,
                        const char* prevField, const char* flagField, const char* usageField) {
        cur = new QLineEdit;
        prev = new QLineEdit;
        usage = new QLineEdit;
        replaced = new QCheckBox(QStringLiteral("换表"));
        m_binder->bind(cur, QLatin1String(curField));
        m_binder->bind(prev, QLatin1String(prevField));
        m_binder->bind(usage, QLatin1String(usageField));
        m_binder->bind(replaced, QLatin1String(flagField));
        grid->addWidget(new QLabel(name + QStringLiteral("现刻度：")), row, 0);
        grid->addWidget(cur, row, 1);
        grid->addWidget(new QLabel(name + QStringLiteral("前刻度")), row, 2);
        grid->addWidget(prev, row, 3);
        grid->addWidget(replaced, row, 4);
        grid->addWidget(usage, row, 5);
        usage->setVisible(false);
        usage->setPlaceholderText(name + QStringLiteral("用量："));
        for (QLineEdit* e : {cur, prev, usage})
            connect(e, &QLineEdit::editingFinished, this, [this, e] { readingLeft(e); });
        connect(replaced, &QCheckBox::toggled, usage, &QWidget::setVisible);
        connect(cur, &QLineEdit::textEdited, this,
                [this] { guarded([this] { checkAbnormal(); }); });
    };
    // Cold water takes row 0 and electricity row 1; the field names passed here are the ones
    // `checkAbnormal` matches (`lsyl`, `ydl`) to highlight `m_ls` and `m_df`.
    meterRow(0, cold, m_ls, m_upls, m_isls, m_lsyl, "ls", "upls", "isls", "lsyl");
    meterRow(1, power, m_df, m_upydl, m_isdb, m_ydl, "df", "upydl", "isdb", "ydl");
    m_abnormal = new QLabel;
    m_abnormal->setStyleSheet(QStringLiteral("color:#b00020;font-weight:bold"));
    m_abnormal->setWordWrap(true);
    // The warning label spans all six columns beneath the two meter rows.
    grid->addWidget(m_abnormal, 2, 0, 1, 6);
    form->addRow(meters);

    m_waterChart = makeChart(cold + QStringLiteral("每月用量"));
    m_powerChart = makeChart(power + QStringLiteral("每月用量"));

    // Buttons and quick search.
    auto* buttons = new QHBoxLayout;
    // Every button lands in `m_buttons`, which `button()` searches by caption and `setEditing`
    // enables by caption, so captions must stay unique and match those checks; the slot always
    // runs inside `guarded`.
    auto addButton = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption);
        connect(b, &QPushButton::clicked, this, [slot] { guarded(slot); });
        buttons->addWidget(b);
        m_buttons << b;
        return b;
    };
    auto exportGrid = [this] { ExcelExport::ExportGridToExcel(*m_model); };
    addButton(QStringLiteral("导出抄表单"), exportGrid);
    addButton(QStringLiteral("新增抄表"), [this] { newReading(); });
    // Edit mode is entered only when `EditBill` reports success.
    auto edit = [this] {
        if (m_reading->EditBill())
            setEditing(true);
    };
    addButton(QStringLiteral("编辑"), edit);
    // Charts are redrawn after every delete, whatever `Delete` does.
    auto remove = [this] {
        m_reading->Delete();
        drawCharts();
    };
    addButton(QStringLiteral("删除"), remove);
    // Only a successful save leaves edit mode and redraws; on failure the input group stays open
    // for correction.
    addButton(QStringLiteral("保存"), [this] {
        if (m_reading->Save()) {
            setEditing(false);
            drawCharts();
        }
    });
    // Cancel always returns to the browse layout.
    addButton(QStringLiteral("取消"), [this] {
        m_reading->Cancel();
        setEditing(false);
    });
    buttons->addStretch();
    auto* search = new QGroupBox(QStringLiteral("快速定位"));
    auto* searchRow = new QHBoxLayout(search);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(QStringLiteral("房号"));
    auto* query = new QPushButton(QStringLiteral("查询显示"));
    auto* all = new QPushButton(QStringLiteral("全部数据"));
    searchRow->addWidget(m_search);
    searchRow->addWidget(query);
    searchRow->addWidget(all);
    // Adding the search buttons to `m_buttons` makes `setEditing` disable them while a bill is
    // being edited.
    m_buttons << query << all;
    connect(query, &QPushButton::clicked, this,
            [this] { guarded([this] { m_reading->Query(m_search->text()); }); });
    connect(all, &QPushButton::clicked, this, [this] {
        guarded([this] {
            m_search->clear();
            m_reading->Query();
        });
    });
    buttons->addWidget(search);

    // Context menu of the grid.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each request and reuses the same edit, delete and export lambdas as the
    // buttons.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("单个抄表"), this,
                       [this] { guarded([this] { newReading(); }); });
        menu.addAction(QStringLiteral("数据编辑"), this, [edit] { guarded(edit); });
        menu.addAction(QStringLiteral("数据删除"), this, [remove] { guarded(remove); });
        menu.addAction(QStringLiteral("导出抄表单"), this, [exportGrid] { guarded(exportGrid); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });

    // Item data is the room id; the blank first item carries 0, which `chooseRoom` ignores.
    connect(m_roomBox, &QComboBox::activated, this, [this](int index) {
        guarded([&] { chooseRoom(m_roomBox->itemData(index).toLongLong()); });
    });
    connect(m_pick, &QPushButton::clicked, this, [this] {
        guarded([this] {
            const PickedRoom room = TfrmSel_fw::pick(this);
            if (room.isValid())
                chooseRoom(room.id);
        });
    });
    // Year and month changes go through `monthChanged`, which ignores the `setValue` calls made by
    // `showMonth`.
    connect(m_year, &QSpinBox::valueChanged, this, [this] { guarded([this] { monthChanged(); }); });
    connect(m_month, &QSpinBox::valueChanged, this,
            [this] { guarded([this] { monthChanged(); }); });
    // After previous readings are fetched again the abnormal check is repeated, since usage
    // depends on them.
    connect(refetch, &QPushButton::clicked, this, [this] {
        guarded([this] {
            m_reading->RefetchPrevious();
            checkAbnormal();
        });
    });

    auto* right = new QVBoxLayout;
    right->addWidget(m_input);
    right->addWidget(m_waterChart, 1);
    right->addWidget(m_powerChart, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(m_grid, 3);
    top->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(1280, 760);

    // Start-up order: room list, all bills, browse layout, then month boxes and charts from
    // whatever row the query leaves current.
    guarded([this] {
        fillRoomList();
        m_reading->Query();
        setEditing(false);
        showMonth();
        drawCharts();
    });
}

// `Cancel` runs before `m_reading` is deleted, so a bill left in edit or insert is not carried
// past the dialog.
TfrmOperation::~TfrmOperation() {
    m_reading->Cancel();
    delete m_reading;
}

// Linear search by exact caption; returns the first match, or null when no button has that text.
QPushButton* TfrmOperation::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Refills the combo from `baseinfo` rows with flag=4 and expand10=true, ordered by bm_id then
// code, after a blank first entry with id 0.
void TfrmOperation::fillRoomList() {
    m_roomBox->clear();
    Dataset ds(&m_dm.connection());
    AllClasses().dataType.OpenSql(
        QStringLiteral(
            "select id,code from baseinfo where flag=4 and expand10=true order by bm_id,code"),
        ds);
    m_roomBox->addItem(QString(), 0);
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.setRow(row);
        m_roomBox->addItem(ds.value(QStringLiteral("code")).toString(),
                           ds.value(QStringLiteral("id")));
    }
}

// Adds a bill, opens the input group, copies its year and month into the spin boxes and puts focus
// on the cold-water current reading.
void TfrmOperation::newReading() {
    m_reading->NewBill();
    setEditing(true);
    showMonth();
    m_ls->setFocus();
}

// Ids of 0 or below, such as the blank combo entry, are ignored; otherwise the room is loaded and
// handed to `MeterReading`, then month, warnings and charts follow the changed row.
void TfrmOperation::chooseRoom(qint64 roomId) {
    if (roomId <= 0)
        return;
    m_reading->ChooseRoom(PickedRoom::load(roomId));
    showMonth();
    checkAbnormal();
    drawCharts();
}

// While editing the input group is enabled and the grid disabled, 保存 and 取消 are the only enabled
// buttons, and every other button is disabled; leaving edit reverses all of this, hides the usage
// edits and clears warnings and highlights.
void TfrmOperation::setEditing(bool editing) {
    m_input->setEnabled(editing);
    m_grid->setEnabled(!editing);
    for (QPushButton* b : std::as_const(m_buttons)) {
        const QString t = b->text();
        if (t == QStringLiteral("保存") || t == QStringLiteral("取消"))
            b->setEnabled(editing);
        else
            b->setEnabled(!editing);
    }
    if (!editing) {
        m_lsyl->setVisible(false);
        m_ydl->setVisible(false);
        m_abnormal->clear();
        m_ls->setStyleSheet({});
        m_df->setStyleSheet({});
    }
    m_binder->refresh();
}

// Copies `cb_year` and `cb_month` of the current bill into the spin boxes; nothing happens when
// the dataset is closed or has no current row, and a value of 0 or non-numeric text (which `toInt`
// turns into 0) leaves its box unchanged. Out-of-range years are clamped by the spin box to
// 2000..2050.
void TfrmOperation::showMonth() {
    Dataset* bills = m_dm.cdsCb;
    if (!bills->isOpen() || bills->row() < 0)
        return;
    // The flag stops `monthChanged` from writing these values back to the bill while they are
    // being shown.
    m_showingMonth = true;
    const int year = bills->value(QStringLiteral("cb_year")).toString().toInt();
    const int month = bills->value(QStringLiteral("cb_month")).toString().toInt();
    if (year > 0)
        m_year->setValue(year);
    if (month > 0)
        m_month->setValue(month);
    m_showingMonth = false;
}

// Writes the boxes back as decimal text only while the bill is in Edit or Insert and `showMonth`
// is not running, then lets `MeterReading` react to the new month.
void TfrmOperation::monthChanged() {
    Dataset* bills = m_dm.cdsCb;
    if (m_showingMonth ||
        (bills->state() != Dataset::State::Edit && bills->state() != Dataset::State::Insert))
        return;
    bills->setValue(QStringLiteral("cb_year"), QString::number(m_year->value()));
    bills->setValue(QStringLiteral("cb_month"), QString::number(m_month->value()));
    m_reading->RoomOrMonthChanged();
    checkAbnormal();
}

// Runs only while the input group is enabled. An empty edit becomes "0" and `textEdited` is
// emitted so listeners react as if it were typed; non-numeric text keeps focus in the edit and
// skips the abnormal check.
void TfrmOperation::readingLeft(QLineEdit* edit) {
    guarded([&] {
        if (!m_input->isEnabled())
            return;
        const QString text = edit->text().trimmed();
        if (text.isEmpty()) {
            edit->setText(QStringLiteral("0"));
            emit edit->textEdited(edit->text());
        } else if (!TDM::CheckNumber(text)) {
            edit->setFocus();
            return;
        }
        checkAbnormal();
    });
}

// Writes one line per entry of `TypedAbnormal` and highlights the cold-water current reading when
// an entry is on `lsyl` and the electricity one when an entry is on `ydl`; an empty list clears
// the label and both highlights.
void TfrmOperation::checkAbnormal() {
    const QList<AbnormalUsage> found = m_reading->TypedAbnormal();
    QString text;
    bool water = false, power = false;
    for (const AbnormalUsage& a : found) {
        text += a.meter + QStringLiteral("用量异常：本月") + QString::number(a.usage) +
                QStringLiteral("，上次") + QString::number(a.previousUsage) +
                QStringLiteral("，相差") + QString::number(a.difference) + QLatin1Char('\n');
        water |= a.column == QStringLiteral("lsyl");
        power |= a.column == QStringLiteral("ydl");
    }
    m_abnormal->setText(text.trimmed());
    const QString mark = QStringLiteral("background:#ffd7d7");
    m_ls->setStyleSheet(water ? mark : QString());
    m_df->setStyleSheet(power ? mark : QString());
}

// With no open row, or no room code or year, both lists stay empty and the charts show twelve zero
// bars.
void TfrmOperation::drawCharts() {
    Dataset* bills = m_dm.cdsCb;
    QList<QPair<int, double>> water, power;
    if (bills->isOpen() && bills->row() >= 0) {
        const QString code = bills->value(QStringLiteral("fw_code")).toString();
        const QString year = bills->value(QStringLiteral("cb_year")).toString();
        if (!code.isEmpty() && !year.isEmpty()) {
            Dataset scratch(&m_dm.connection());
            // In Browse the charts cover the bill's tenant up to the bill's month, with a null
            // tenant passed as an empty string; while editing or inserting they cover the whole
            // year of the room.
            if (bills->state() == Dataset::State::Browse) {
                // A listed bill: that tenant's months up to the bill's month.
                const QString tenant = bills->value(QStringLiteral("lxr")).toString();
                const int month = bills->value(QStringLiteral("cb_month")).toString().toInt();
                water = MeterReading::MonthlyUsage(scratch, QStringLiteral("lsyl"), year, code,
                                                   tenant.isNull() ? QStringLiteral("") : tenant,
                                                   month);
                power = MeterReading::MonthlyUsage(scratch, QStringLiteral("ydl"), year, code,
                                                   tenant.isNull() ? QStringLiteral("") : tenant,
                                                   month);
            } else {
                water = MeterReading::MonthlyUsage(scratch, QStringLiteral("lsyl"), year, code);
                power = MeterReading::MonthlyUsage(scratch, QStringLiteral("ydl"), year, code);
            }
        }
    }
    fillChart(m_waterChart, water, QColor(0x2b, 0x7b, 0xb9));
    fillChart(m_powerChart, power, QColor(0xe0, 0x8a, 0x1e));
}
