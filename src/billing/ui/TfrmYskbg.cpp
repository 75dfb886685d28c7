/*
 * Lists the occupied rooms returned by ForcedChange::OccupiedRoomsSql in a grid, shows the current
 * row in a side panel, and writes a corrected paid-until date and payment type through
 * ForcedChange::Save. A row change in the grid moves m_rooms, and m_rooms' own row-change signal
 * refills the panel. While m_editing is set, that path is cut at both ends so the values being
 * typed stay in place. Buttons are created through one helper that records them in m_buttons,
 * where button() and setEditing find them by caption. The constructor fills the room filter from
 * Picked::room() and runs the first query.
 */
#include "billing/ui/TfrmYskbg.h"

#include "app/ui/TfrmHelp.h"
#include "billing/ForcedChange.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/ui/RecordGrid.h"
#include "masterdata/Picked.h"
#include "services/Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Every caption, title and field name goes through here so the non-ASCII literals are read as
// UTF-8.
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

TfrmYskbg::TfrmYskbg(QWidget* parent) : QDialog(parent) {
    setObjectName(s("TfrmYskbg"));
    setWindowTitle(s("房屋信息强行变更"));
    // The dataset is parented to the dialog, so it lives exactly as long as the window.
    m_rooms = new Dataset(&DM->connection(), this);
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Each entry gives a caption, a field of m_rooms and a width, and some also give an alignment
    // and a format text; only these seven fields appear in the grid.
    m_model = new DatasetModel(m_rooms,
                               {{s("房号"), s("code"), 90},
                                {s("客户名称"), s("zkhname"), 100},
                                {s("合同开始日期"), s("startdate"), 95, Qt::AlignCenter, s("date")},
                                {s("收费类型"), s("jzlx"), 80},
                                {s("合同结束日期"), s("enddate"), 95, Qt::AlignCenter, s("date")},
                                {s("租金有效期"), s("zjyxq"), 95, Qt::AlignCenter, s("date")},
                                {s("房屋租金"), s("expand5"), 80, right, s("0.00")}},
                               this);
    m_grid = makeRecordGrid(m_model);
    // The grid's current row drives the dataset's row. It is ignored while editing so the row
    // being edited stays current; the grid is also disabled then.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                guarded([&] {
                    if (index.isValid() && !m_editing)
                        m_rooms->setRow(index.row());
                });
            });
    // showCurrent returns at once while editing, so a refresh of m_rooms cannot overwrite the
    // values being typed.
    connect(m_rooms, &Dataset::currentRowChanged, this, [this] { showCurrent(); });

    m_editBox = new QGroupBox(s("房屋信息编辑框"));
    auto* form = new QFormLayout(m_editBox);
    m_roomCode = new QLineEdit;
    // The room is chosen in the grid, not typed, so its code is shown read-only.
    m_roomCode->setReadOnly(true);
    m_paidUntil = new QDateEdit;
    m_paidUntil->setDisplayFormat(s("yyyy-MM-dd"));
    m_paidUntil->setCalendarPopup(true);
    m_type = new QComboBox;
    form->addRow(s("房号："), m_roomCode);
    form->addRow(s("租金有效期："), m_paidUntil);
    form->addRow(s("收费类型："), m_type);

    m_searchBox = new QGroupBox(s("快速定位"));
    auto* search = new QHBoxLayout(m_searchBox);
    m_code = new QLineEdit;
    m_display = new QLineEdit;
    // The hidden field is still passed to the query as its second filter, and showAll clears it
    // along with the room code.
    m_display->setVisible(false);
    search->addWidget(new QLabel(s("房号：")));
    search->addWidget(m_code);
    search->addWidget(m_display);

    auto* buttons = new QHBoxLayout;
    // Creates a button that runs its slot inside guarded and records it in m_buttons. Auto-default
    // is turned off so pressing Enter in the dialog does not fire one of these buttons.
    auto add = [&](QBoxLayout* into, const QString& caption, auto slot) {
        auto* b = new QPushButton(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [slot] { guarded(slot); });
        into->addWidget(b);
        m_buttons << b;
        return b;
    };
    add(search, s("查询显示"), [this] { query(); });
    add(search, s("全部数据"), [this] { showAll(); });
    add(buttons, s("编辑"), [this] { startEdit(); });
    add(buttons, s("保存"), [this] { save(); });
    add(buttons, s("取消"), [this] { cancel(); });
    // The help button is not added to m_buttons, so setEditing never disables it.
    auto* help = new QPushButton(s("点击这里,查看帮助"));
    help->setFlat(true);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] {
        TfrmHelp window(s("强行变更"), this);
        window.exec();
    });
    buttons->addStretch();
    buttons->addWidget(help);

    auto* side = new QVBoxLayout;
    side->addWidget(m_editBox);
    side->addWidget(m_searchBox);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(side);
    auto* root = new QVBoxLayout(this);
    root->addLayout(body, 1);
    root->addLayout(buttons);
    resize(1000, 560);

    // The filter is filled before the first query, so the dialog opens showing only the picked
    // room.
    m_code->setText(Picked::room().code);
    // setEditing(false) puts the buttons into the browse state, enabling the edit and query
    // buttons and disabling save and cancel.
    guarded([this] {
        query();
        setEditing(false);
    });
}

// This is a linear search for an exact caption. The first match wins, and nullptr comes back when
// no button has that caption.
QPushButton* TfrmYskbg::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Both filters are trimmed before they reach the SQL builder. When the result is non-empty, the
// first row becomes current and is selected. showCurrent runs in every case, so an empty result
// clears the panel.
void TfrmYskbg::query() {
    AllClasses().dataType.OpenSql(
        ForcedChange::OccupiedRoomsSql(m_code->text().trimmed(), m_display->text().trimmed()),
        *m_rooms);
    if (!m_rooms->isEmpty()) {
        m_rooms->first();
        m_grid->selectRow(0);
    }
    showCurrent();
}

void TfrmYskbg::showAll() {
    m_code->clear();
    m_display->clear();
    query();
}

// The panel shows the current room and its lease's type, so saving never writes the type of
// another room's lease.
void TfrmYskbg::showCurrent() {
    if (m_editing)
        return;
    // With no open dataset, no rows or no current row, the panel shows an empty code and no type.
    const bool have = m_rooms->isOpen() && !m_rooms->isEmpty() && m_rooms->row() >= 0;
    m_roomCode->setText(have ? m_rooms->value(s("code")).toString() : QString());
    const QDate date = have ? m_rooms->fieldByName(s("zjyxq")).asDate() : QDate();
    // When the row has no valid date, the fixed fallback date is shown instead; saving without
    // changing it writes that date.
    m_paidUntil->setDate(date.isValid() ? date : QDate(2000, 1, 1));
    // The list is rebuilt for each row, so an extra type added for one room does not remain for
    // the next.
    m_type->clear();
    m_type->addItems(ForcedChange::PaymentTypes());
    const QString type = have ? m_rooms->value(s("jzlx")).toString() : QString();
    // A type the list lacks (按天交租, 四月交租, ...) stays as it is unless changed.
    if (!type.isEmpty() && m_type->findText(type) < 0)
        m_type->addItem(type);
    // With an empty type, the combo box stays on the first item of PaymentTypes, since adding
    // items to an empty combo box makes item 0 current.
    if (!type.isEmpty())
        m_type->setCurrentText(type);
}

// The panel is refilled before editing is turned on, because showCurrent does nothing once
// m_editing is set.
bool TfrmYskbg::startEdit() {
    if (m_rooms->isEmpty() || m_rooms->row() < 0) {
        showInfo(s("没有需要编辑的房屋信息！"));
        return false;
    }
    showCurrent();
    setEditing(true);
    return true;
}

// Save does nothing unless edit mode is active. On failure, edit mode is kept so the user can
// correct the values, and the reason from ForcedChange::Save is appended to the message.
bool TfrmYskbg::save() {
    if (!m_editing)
        return false;
    const qint64 id = m_rooms->value(s("id")).toLongLong();
    QString why;
    if (!ForcedChange::Save(DM->connection(), id, m_paidUntil->date(), m_type->currentText(),
                            &why)) {
        showInfo(s("强行变更没有保存,数据没有任何改变:\n") + why);
        return false;
    }
    // Editing is ended before the refresh so the row changes caused by refresh and locate reach
    // showCurrent instead of being skipped.
    setEditing(false);
    m_rooms->refresh();
    m_rooms->locate(s("id"), id);
    // Selecting the row again re-syncs the re-enabled grid with the row that locate found by id.
    m_grid->selectRow(m_rooms->row());
    showCurrent();
    return true;
}

// Leaving edit mode first lets showCurrent overwrite the panel with the stored values, which
// discards the edits.
void TfrmYskbg::cancel() {
    setEditing(false);
    showCurrent();
}

// The buttons captioned 保存 and 取消 are enabled only while editing, and every other recorded button
// only while not editing. The grid is disabled during editing so the current row cannot change
// under the panel.
void TfrmYskbg::setEditing(bool editing) {
    m_editing = editing;
    m_editBox->setEnabled(editing);
    m_grid->setEnabled(!editing);
    for (QPushButton* b : std::as_const(m_buttons)) {
        const bool editOnly = b->text() == s("保存") || b->text() == s("取消");
        b->setEnabled(editOnly ? editing : !editing);
    }
}
