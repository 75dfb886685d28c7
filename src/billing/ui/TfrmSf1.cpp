/*
 * Lets the operator correct already-charged bills: a grid over the data module's bill dataset
 * filtered by room and reading month, an info box bound to the current row, and buttons to edit,
 * save, delete, cancel, reprint, change meter readings and change the rent period. A
 * ChargeCorrection owned by the dialog does the dataset work; the widgets call its Query, Edit,
 * Save, Cancel, Delete and edit notifications, then refresh their DataBinder. setEditing switches
 * between browsing and editing. TfrmEdit_sdkd edits the readings over the same dataset and
 * ChargeCorrection, and is opened only after Edit succeeds.
 */
#include "billing/ui/TfrmSf1.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "billing/BillPrinting.h"
#include "billing/ChargeCorrection.h"
#include "billing/ui/BillPrintUi.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/ui/DataBinder.h"
#include "data/ui/RecordGrid.h"
#include "leasing/LeaseRows.h"
#include "services/Clock.h"
#include "services/Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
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

namespace {

// Converts a UTF-8 literal, so the Chinese captions written as plain char strings come out as
// intended.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Same rule as the payment window: the trimmed custom caption if it has text, else the fallback.
QString nameOr(const QString& custom, const char* fallback) {
    return custom.trimmed().isEmpty() ? s(fallback) : custom.trimmed();
}

QDateEdit* dateEdit() {
    auto* d = new QDateEdit;
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Columns taken as meter readings: TfrmEdit_sdkd passes edits of these to ReadingsEdited and
// ignores edits of any other column.
const char* const kReadings[] = {"ls", "upls", "df", "upydl", "rs", "uprs", "mq", "upmqyl"};

// A plain linear search over the eight names; a column is matched exactly, case included.
bool isReading(const QString& column) {
    for (const char* r : kReadings)
        if (column == QLatin1String(r))
            return true;
    return false;
}

} // namespace

TfrmSf1::TfrmSf1(QWidget* parent) : QDialog(parent), m_dm(*DM) {
    setObjectName(s("TfrmSf1"));
    setWindowTitle(s("收费数据纠正"));
    const RuntimeSettings& st = m_dm.settings();
    Dataset* bills = m_dm.cdsCb;
    m_correction = new ChargeCorrection(m_dm, *bills);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const QString ls = nameOr(st.ls, "冷水");
    const QString db = nameOr(st.db, "电表");
    m_model = new DatasetModel(
        bills,
        {{s("抄表月份"), s("thismonth"), 70},
         {s("房号"), s("fw_code"), 80},
         {s("内部编码"), s("fwcode"), 80, Qt::AlignLeft | Qt::AlignVCenter, {}, false},
         {s("联系人"), s("lxr"), 70},
         {s("收租开始日期"), s("cb_update"), 90, Qt::AlignCenter, s("date")},
         {s("收租结束日期"), s("zjyxq"), 90, Qt::AlignCenter, s("date")},
         {s("收费类型"), s("jzlx"), 70},
         {s("租金"), s("fwzj"), 70, right, s("0.00")},
         {s("结算时间"), s("jfdate1"), 60, Qt::AlignCenter},
         {s("联系电话"), s("lxdh"), 100},
         {ls + s("前刻度"), s("upls"), 80, right},
         {ls + s("现刻度"), s("ls"), 80, right},
         {ls + s("费用"), s("lsfy"), 80, right, s("0.00")},
         {db + s("前刻度"), s("upydl"), 80, right},
         {db + s("现刻度"), s("df"), 80, right},
         {db + s("费用"), s("ydfy"), 80, right, s("0.00")},
         {s("应收金额"), s("ysje"), 80, right, s("0.00")},
         {s("实收金额"), s("ssje"), 80, right, s("0.00")},
         {s("有效记录"), s("istrue"), 60, Qt::AlignCenter, s("check")}},
        this);
    // An invalid bill stands out in the second highlight style.
    m_model->setRowStyle([bills](int row) {
        // The column is looked up for each row; without an istrue column every row keeps style 0,
        // otherwise a row whose istrue is 0 gets style 2.
        const int col = bills->fieldIndex(QStringLiteral("istrue"));
        return col >= 0 && bills->valueAt(row, col).toInt() == 0 ? 2 : 0;
    });
    m_grid = makeRecordGrid(m_model);
    // A selection change moves the dataset row only while the dataset is browsing, so an open edit
    // is never switched away from.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [bills](const QModelIndex& index) {
                guarded([&] {
                    if (index.isValid() && bills->state() == Dataset::State::Browse)
                        bills->setRow(index.row());
                });
            });

    m_binder = new DataBinder(bills, this);
    m_info = new QGroupBox(s("收费信息框"));
    auto* info = new QGridLayout(m_info);
    // Every box placed by field is read-only; the editable values live in the fee box below.
    auto field = [&](int row, int col, const QString& caption, const char* column) {
        auto* e = new QLineEdit;
        e->setReadOnly(true);
        m_binder->bind(e, QLatin1String(column));
        info->addWidget(new QLabel(caption), row, col * 2);
        info->addWidget(e, row, col * 2 + 1);
        return e;
    };
    field(0, 0, s("房号："), "fw_code");
    field(0, 1, s("联系人："), "lxr");
    field(0, 2, s("联系电话："), "lxdh");
    field(1, 0, s("结算时间："), "jfdate1");
    field(1, 1, s("抄表月份："), "thismonth");
    field(1, 2, s("实收金额："), "ssje");

    auto* fees = new QGroupBox(s("费用框"));
    auto* feeGrid = new QGridLayout(fees);
    int at = 0;
    // place numbers the cells four per row and is shared by the amount boxes and the date and type
    // editors, so these continue after the last amount; with neither extra charge configured the
    // eight amount boxes fill rows 0 and 1 and 财务收费日期 starts row 2 at grid columns 0 and 1.
    auto place = [&](const QString& caption, QWidget* w) {
        feeGrid->addWidget(new QLabel(caption), at / 4, (at % 4) * 2);
        feeGrid->addWidget(w, at / 4, (at % 4) * 2 + 1);
        ++at;
    };
    // Editable boxes send editingFinished to amountLeft with the reading flag carried along;
    // read-only boxes get no hook.
    auto fee = [&](const QString& caption, const char* column, bool readOnly, bool reading) {
        auto* e = new QLineEdit;
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignRight);
        m_binder->bind(e, QLatin1String(column));
        place(caption, e);
        if (!readOnly)
            connect(e, &QLineEdit::editingFinished, this,
                    [this, e, reading] { amountLeft(e, reading); });
        return e;
    };
    fee(ls + s("用量："), "lsyl", true, false);
    fee(db + s("用量："), "ydl", true, false);
    fee(ls + s("费用："), "lsfy", false, false);
    fee(db + s("费用："), "ydfy", false, false);
    fee(nameOr(st.field0, "电视费") + s("："), "dsf", false, false);
    fee(nameOr(st.field01, "其它费") + s("："), "swf", false, false);
    fee(s("房屋租金："), "fwzj", false, false);
    if (!st.field1.trimmed().isEmpty())
        fee(st.field1.trimmed() + s("："), "field1", false, false);
    if (!st.field2.trimmed().isEmpty())
        fee(st.field2.trimmed() + s("："), "field2", false, false);
    // The receivable follows the charges; the operator may still type over it.
    fee(s("应收金额："), "ysje", false, false)->setObjectName(QStringLiteral("ysje"));
    // The date and type editors have no editingFinished hook, so amountLeft never runs for them.
    auto* paidOn = dateEdit();
    m_binder->bind(paidOn, s("cldate"));
    place(s("财务收费日期："), paidOn);
    auto* until = dateEdit();
    m_binder->bind(until, s("zjyxq"));
    place(s("租金有效期："), until);
    auto* type = new QComboBox;
    type->addItems(
        {s("月交租"), s("双月交租"), s("季度交租"), s("半年交租"), s("年交租"), s("按天交租")});
    m_binder->bind(type, s("jzlx"));
    place(s("收费类型："), type);
    // The fee group spans all six grid columns of row 2, below the two rows of read-only fields.
    info->addWidget(fees, 2, 0, 1, 6);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption);
        // With autoDefault off, Enter in an amount box finishes the edit instead of pressing the
        // focused-default button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [slot] { guarded(slot); });
        buttons->addWidget(b);
        m_buttons << b;
        return b;
    };
    // Kept as lambdas so the 编辑 and 删除 buttons and the grid's context menu run the same action.
    auto edit = [this] {
        if (m_correction->Edit())
            setEditing(true);
    };
    auto remove = [this] {
        m_correction->Delete();
        // The bound boxes are refreshed to whatever row is current after the deletion.
        m_binder->refresh();
    };
    addButton(s("编辑"), edit);
    addButton(s("保存"), [this] {
        if (m_correction->Save())
            setEditing(false);
        // Refreshes whether or not Save succeeded; a failed save leaves the dialog in edit mode.
        m_binder->refresh();
    });
    addButton(s("删除"), remove);
    addButton(s("取消"), [this] {
        m_correction->Cancel();
        setEditing(false);
    });
    addButton(s("补打收费单"), [bills] {
        // Same row check as the payment window: a current row with a nonzero fw_id, else only a
        // message.
        if (bills->isEmpty() || bills->row() < 0 ||
            bills->value(QStringLiteral("fw_id")).toLongLong() == 0) {
            showInfo(s("没有数据打印"));
            return;
        }
        BillPrintUi::PrintQuery(
            s("report\\bill3.frf"),
            BillPrinting::ReprintSql(bills->value(QStringLiteral("id")).toLongLong()),
            BillPrinting::BillTexts());
    });
    addButton(s("修改水电刻度"), [this] { openReadings(); });
    QPushButton* period = addButton(s("修改收租时间段"), [this] { openRentPeriod(); });
    // When TfrmEdit_zj is not registered the button is disabled with the registry's text as
    // tooltip, and setEditing skips it so it stays disabled.
    if (!WindowRegistry::namedWindow(s("TfrmEdit_zj"))) {
        period->setEnabled(false);
        period->setToolTip(WindowRegistry::unavailableText());
    }
    buttons->addStretch();

    auto* search = new QGroupBox(s("快速定位"));
    auto* searchRow = new QHBoxLayout(search);
    m_room = new QLineEdit;
    m_display = new QLineEdit;
    m_display->setVisible(false);
    // The year and month boxes start at today's date as given by Clock.
    const QDate today = Clock::today();
    m_year = new QSpinBox;
    m_year->setRange(1990, 2100);
    m_year->setValue(today.year());
    m_month = new QSpinBox;
    m_month->setRange(1, 12);
    m_month->setValue(today.month());
    m_month->setSpecialValueText({});
    auto* find = new QPushButton(s("查询显示"));
    auto* all = new QPushButton(s("全部数据"));
    searchRow->addWidget(new QLabel(s("房号：")));
    searchRow->addWidget(m_room);
    searchRow->addWidget(m_display);
    searchRow->addWidget(new QLabel(s("抄表月份：")));
    searchRow->addWidget(m_year);
    searchRow->addWidget(m_month);
    searchRow->addWidget(find);
    searchRow->addWidget(all);
    // The search buttons join m_buttons so setEditing disables them while a bill is being edited.
    m_buttons << find << all;
    connect(find, &QPushButton::clicked, this, [this] { guarded([this] { query(); }); });
    connect(all, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // QueryAll ignores the room box and the year and month boxes.
            m_correction->QueryAll();
            m_binder->refresh();
        });
    });

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chosen action runs through guarded; closing the menu without a choice returns nullptr,
    // which matches neither action.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, edit, remove](const QPoint& at) {
                QMenu menu;
                QAction* e = menu.addAction(s("编辑"));
                QAction* d = menu.addAction(s("删除"));
                QAction* chosen = menu.exec(m_grid->viewport()->mapToGlobal(at));
                if (chosen == e)
                    guarded(edit);
                else if (chosen == d)
                    guarded(remove);
            });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_info);
    layout->addLayout(buttons);
    resize(1150, 760);
    // The first query uses today's year and month with an empty room box.
    guarded([this] {
        query();
        setEditing(false);
    });
}

TfrmSf1::~TfrmSf1() {
    // Any open correction is cancelled before the ChargeCorrection is deleted.
    m_correction->Cancel();
    delete m_correction;
}

// Returns the first button whose caption matches exactly, or nullptr.
QPushButton* TfrmSf1::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TfrmSf1::query() {
    // The month is zero-padded to two digits after the year: year 2024 and month 3 give "202403";
    // the room and hidden display texts are passed unchanged.
    m_correction->Query(
        m_room->text(), m_display->text(),
        QStringLiteral("%1%2").arg(m_year->value()).arg(m_month->value(), 2, 10, QLatin1Char('0')));
    m_binder->refresh();
}

void TfrmSf1::setEditing(bool editing) {
    m_info->setEnabled(editing);
    m_grid->setEnabled(!editing);
    for (QPushButton* b : std::as_const(m_buttons)) {
        const QString t = b->text();
        // 保存 and 取消 are enabled only while editing; every other button only while browsing.
        const bool editOnly = t == s("保存") || t == s("取消");
        if (t == s("修改收租时间段") && !WindowRegistry::namedWindow(s("TfrmEdit_zj")))
            continue;
        b->setEnabled(editOnly ? editing : !editing);
    }
    m_binder->refresh();
}

void TfrmSf1::amountLeft(QLineEdit* edit, bool reading) {
    guarded([&] {
        // Ignored unless the info box is enabled and the correction reports an open edit.
        if (!m_info->isEnabled() || !m_correction->editing())
            return;
        if (edit->text().trimmed().isEmpty()) {
            // An empty box becomes "0"; textEdited is emitted by hand because setText emits only
            // textChanged, so listeners for user edits still see the new value.
            edit->setText(QStringLiteral("0"));
            emit edit->textEdited(edit->text());
        } else if (!TDM::CheckNumber(edit->text())) {
            // Text failing TDM::CheckNumber keeps focus in the box and nothing is recalculated.
            edit->setFocus();
            return;
        }
        if (reading)
            m_correction->ReadingsEdited();
        else if (edit->objectName() != QStringLiteral("ysje"))
            m_correction->ChargeEdited();
        m_binder->refresh();
    });
}

void TfrmSf1::openReadings() {
    // The readings dialog needs an open edit; if Edit fails nothing opens.
    if (!m_correction->Edit())
        return;
    TfrmEdit_sdkd dialog(*m_correction, this);
    // Any result other than Accepted cancels the edit, since the dialog accepts only after a
    // successful Save.
    if (dialog.exec() != QDialog::Accepted)
        m_correction->Cancel();
    setEditing(false);
}

void TfrmSf1::openRentPeriod() {
    Dataset* bills = m_dm.cdsCb;
    // Needs a current row; otherwise the correction's message is shown and no window opens.
    if (bills->isEmpty() || bills->row() < 0) {
        showInfo(ChargeCorrection::noBillToEditMessage());
        return;
    }
    const WindowFactory factory = WindowRegistry::namedWindow(s("TfrmEdit_zj"));
    // Unlike the payment window, only TfrmMain::instance() is used as the main window.
    TfrmMain* main = TfrmMain::instance();
    if (!factory || !main)
        return;
    // The id is taken before the window opens because the refresh below rereads the rows.
    const qint64 id = bills->value(QStringLiteral("id")).toLongLong();
    if (QWidget* w = factory(*main)) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->exec();
        delete w;
    }
    // If the dataset is not browsing when the window closes, its pending change is cancelled
    // before refresh rereads the rows; the bill is then located again by id. This runs even when
    // the factory returned no window.
    if (bills->state() != Dataset::State::Browse)
        bills->cancel();
    bills->refresh();
    bills->locate(QStringLiteral("id"), id);
    m_binder->refresh();
}

TfrmEdit_sdkd::TfrmEdit_sdkd(ChargeCorrection& correction, QWidget* parent)
    : QDialog(parent), m_correction(correction) {
    setObjectName(s("TfrmEdit_sdkd"));
    setWindowTitle(s("修改水电刻度"));
    Dataset* bills = DM->cdsCb;
    const RuntimeSettings& st = DM->settings();
    m_binder = new DataBinder(bills, this);
    auto* root = new QVBoxLayout(this);
    auto* who = new QFormLayout;
    // Room and contact are shown read-only only to identify the bill.
    for (const auto& [caption, column] : {std::pair{"房号：", "fw_code"}, {"联系人：", "lxr"}}) {
        auto* e = new QLineEdit;
        e->setReadOnly(true);
        m_binder->bind(e, s(column));
        who->addRow(s(caption), e);
    }
    root->addLayout(who);
    auto* box = new QGroupBox(s("抄刻度"));
    auto* grid = new QGridLayout(box);
    const QString ls = nameOr(st.ls, "冷水");
    const QString db = nameOr(st.db, "电表");
    struct Item {
        QString caption;
        const char* column;
        bool readOnly;
    };
    // Two rows of three boxes: current reading, previous reading and usage; the usage boxes are
    // read-only.
    const QList<QList<Item>> rows = {{{ls + s("现刻度："), "ls", false},
                                      {s("前刻度："), "upls", false},
                                      {ls + s("用量："), "lsyl", true}},
                                     {{db + s("现刻度："), "df", false},
                                      {s("前刻度："), "upydl", false},
                                      {db + s("用量："), "ydl", true}}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const Item& it = rows[r][c];
            auto* e = new QLineEdit;
            e->setReadOnly(it.readOnly);
            e->setAlignment(Qt::AlignRight);
            m_binder->bind(e, s(it.column));
            // Each box is stored with its column so edit() can find it.
            m_edits.append({s(it.column), e});
            grid->addWidget(new QLabel(it.caption), r, c * 2);
            grid->addWidget(e, r, c * 2 + 1);
            // Only the editable reading boxes are hooked to left.
            if (!it.readOnly) {
                const QString column = s(it.column);
                connect(e, &QLineEdit::editingFinished, this,
                        [this, e, column] { left(e, column); });
            }
        }
    root->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(s("确定"));
    // With autoDefault off, Enter in a reading box finishes the edit instead of pressing 确定.
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    buttons->addWidget(ok);
    root->addLayout(buttons);
}

// Linear search by column name; nullptr for a column with no box.
QLineEdit* TfrmEdit_sdkd::edit(const QString& column) const {
    for (const auto& [name, e] : m_edits)
        if (name == column)
            return e;
    return nullptr;
}

void TfrmEdit_sdkd::left(QLineEdit* edit, const QString& column) {
    guarded([&] {
        // Ignored unless the correction has an open edit and the column is one of kReadings.
        if (!m_correction.editing() || !isReading(column))
            return;
        if (edit->text().trimmed().isEmpty()) {
            // An empty box becomes "0" and textEdited is emitted by hand, since setText alone does
            // not emit it.
            edit->setText(QStringLiteral("0"));
            emit edit->textEdited(edit->text());
        } else if (!TDM::CheckNumber(edit->text())) {
            // Text failing TDM::CheckNumber keeps focus in the box and ReadingsEdited is not
            // called.
            edit->setFocus();
            return;
        }
        m_correction.ReadingsEdited();
        m_binder->refresh();
    });
}

bool TfrmEdit_sdkd::confirm() {
    // When Save fails the dialog stays open with the edit still pending, and false is returned.
    if (!m_correction.Save())
        return false;
    // Accepting only after a successful Save lets openReadings skip its Cancel.
    accept();
    return true;
}
