/*
 * Builds the room editing window on the shared room dataset through RoomListModel, and adds a
 * second tab with a building tree and colour-coded room buttons. The constructor builds the search
 * bar, input panel and command row in the base's layout, then buildPages moves everything the base
 * laid out into the first tab, so buildPages must run after the other build steps. Every list
 * button goes through openList, which does nothing while editing, reloads the lease lookup and
 * remembers its SQL so it can be rerun after a linked window closes. Linked windows are created by
 * name through WindowRegistry after Picked::room is set from the current row. Their buttons and
 * menu entries are enabled only while browsing and only when a factory is registered.
 */
#include "masterdata/ui/TfrmFw.h"

#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/ui/AmountEdit.h"
#include "masterdata/RoomListModel.h"
#include "masterdata/Tclass_ctr_Baseinfo.h"
#include "masterdata/ui/TfrmFwsx.h"
#include "reports/DatasetReportData.h"
#include "reports/ui/PrintTemplate.h"
#include "services/Clock.h"
#include "services/Prompt.h"
#include "services/QuickSearch.h"
#include "services/ui/TclassFormBase.h"
#include "services/ui/TypeAheadList.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Builds one grid column; any format that starts with '0' right-aligns it.
ColumnSpec col(const QString& caption, const QString& field, int width,
               const QString& format = {}) {
    ColumnSpec c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.format = format;
    if (format.startsWith(QLatin1Char('0')))
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Every button here turns off auto-default, so no button becomes the default button.
QPushButton* makeButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Gives the WindowRegistry name of each linked window. A value outside the enum falls through to
// an empty name, and namedWindow is looked up with that name.
QString TfrmFw::linkedWindowName(Linked linked) {
    switch (linked) {
    case Linked::CheckIn:
        return QStringLiteral("TfrmRz");
    case Linked::CheckOut:
        return QStringLiteral("TfrmTf_sub");
    case Linked::TenantChange:
        return QStringLiteral("TfrmHdh");
    case Linked::NewTenant:
        return QStringLiteral("TfrmHzh");
    case Linked::ForcedChange:
        return QStringLiteral("TfrmYskbg");
    }
    return {};
}

TfrmFw::TfrmFw(QWidget* parent) : EditWindowBase(parent) {
    setObjectName(QStringLiteral("TfrmFw"));
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("房屋信息"));
    // A separate dataset for print jobs, so PreparePaper never moves the shared room dataset.
    m_printDs = new Dataset(&DM->connection(), this);
    m_listModel = new RoomListModel(DM->cdsFw, RuntimeSettings::instance(), this);
    setDataset(DM->cdsFw, m_listModel);
    // The New command and the first entry of the grid menu are both renamed, so the button and the
    // menu show the same caption.
    commandButton(Command::New)->setText(QStringLiteral("新增房间"));
    gridMenu()->actions().first()->setText(QStringLiteral("新增房间"));
    inputPanel()->setTitle(QStringLiteral("信息输入框"));
    buildSearchBar();
    buildPanel();
    buildCommands();
    buildPages();
    // Each change of edit state recomputes the linked buttons; rows and opens reload the photo
    // strip.
    connect(DM->cdsFw, &Dataset::stateChanged, this, [this] { updateLinkedStates(); });
    connect(DM->cdsFw, &Dataset::currentRowChanged, this, [this] { showPhotos(); });
    connect(DM->cdsFw, &Dataset::opened, this, [this] { showPhotos(); });
    guarded([this] {
        m_typeAhead->setEntries(DM->RoomCodeList());
        showAll();
    });
    // Also run once outside guarded, so the enabled states are set even if loading above fails.
    updateLinkedStates();
    resize(1180, 640);
}

TfrmFw::~TfrmFw() {
    // The shared dataset outlives this window; what it says while the base lets go of it must
    // not reach the half-destroyed window.
    if (isEditing())
        dataset()->cancel();
    // Only connections whose receiver or context is this window are dropped; other listeners on
    // the shared dataset stay connected.
    dataset()->disconnect(this);
}

void TfrmFw::buildPages() {
    // The list page takes what the editing window laid out; the building view is the second.
    auto* root = qobject_cast<QVBoxLayout*>(layout());
    auto* listPage = new QWidget;
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(4, 4, 4, 4);
    // Each stretch is read before takeAt removes the item. A nested layout must lose its parent
    // before another layout can adopt it. A widget is re-added and its old layout item deleted,
    // and spacers are simply deleted. Afterwards the tab widget is the only item in the root
    // layout.
    while (root->count() > 0) {
        const int stretch = root->stretch(0);
        QLayoutItem* item = root->takeAt(0);
        if (QLayout* l = item->layout()) {
            l->setParent(nullptr);
            listLayout->addLayout(l, stretch);
        } else if (QWidget* w = item->widget()) {
            listLayout->addWidget(w, stretch);
            delete item;
        } else {
            delete item;
        }
    }
    m_pages = new QTabWidget(this);
    m_pages->addTab(listPage, QStringLiteral("列表"));
    auto* graph = new QWidget;
    buildGraphPage(graph);
    m_pages->addTab(graph, QStringLiteral("图形"));
    root->addWidget(m_pages);
    // Returning to the list tab reloads the list. Any other tab opens the buildings SQL into the
    // shared cdsPublic dataset and rebuilds the tree from its "expand4" values.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            guarded([this] { showAll(); });
        else
            guarded([this] {
                AllClasses().dataType.OpenSql(Rooms::buildingsSql(), *DM->cdsPublic);
                TclassFormBase::FillTree(m_tree, *DM->cdsPublic, 100, QStringLiteral("expand4"));
            });
    });
}

void TfrmFw::buildSearchBar() {
    auto* bar = new QGroupBox(QStringLiteral("快速定位"), this);
    tagWithFormKind(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("房号："), bar));
    m_search = new QLineEdit(bar);
    m_search->setMinimumWidth(140);
    row->addWidget(m_search);
    const QList<QPair<QString, void (TfrmFw::*)()>> buttons = {
        {QStringLiteral("查询显示"), &TfrmFw::runQuery},
        {QStringLiteral("闲置房"), &TfrmFw::showVacant},
        {QStringLiteral("已住房"), &TfrmFw::showOccupied},
        {QStringLiteral("全部数据"), &TfrmFw::showAll}};
    // Each button captures its member-function pointer and calls it inside guarded. m_listButtons
    // keys the buttons by caption.
    for (const auto& [caption, slot] : buttons) {
        QPushButton* b = makeButton(caption, bar);
        connect(b, &QPushButton::clicked, this,
                [this, s = slot] { guarded([this, s] { (this->*s)(); }); });
        row->addWidget(b);
        m_listButtons.insert(caption, b);
    }
    row->addStretch();
    aboveGrid()->addWidget(bar);
    // The room type-ahead matches substrings, unlike the client window's initials filter.
    m_typeAhead = new TypeAheadList(m_search, &QuickSearch::FilterBySubstring);
}

void TfrmFw::buildPanel() {
    const RuntimeSettings& s = RuntimeSettings::instance();
    // The panel stacks the field form, the monthly fees box and the memo. The form is added to the
    // outer layout before any AmountEdit is created, so f->parentWidget() already returns the
    // panel.
    auto* outer = new QVBoxLayout(inputPanel());
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    outer->addLayout(form);
    QWidget* panel = inputPanel();

    m_building = new QComboBox(panel);
    m_roomType = new QComboBox(panel);
    // Filled before binding: a drop-down that changes its items while bound would write into
    // the shared room dataset.
    guarded([this] { fillLookups(); });
    form->addRow(QStringLiteral("楼栋号："), m_building);
    bindField(m_building, QStringLiteral("expand7"));
    // activated fires only on a user's choice, so programmatic changes from binding or fillLookups
    // do not call ApplyBuilding.
    connect(m_building, &QComboBox::activated, this,
            [this] { guarded([this] { Rooms::ApplyBuilding(*dataset()); }); });
    m_code = new QLineEdit(panel);
    form->addRow(QStringLiteral("房号："), m_code);
    bindField(m_code, QStringLiteral("code"));
    form->addRow(QStringLiteral("房屋类型："), m_roomType);
    bindField(m_roomType, QStringLiteral("expand8"));

    auto amount = [this](QFormLayout* f, const QString& label, const QString& field) {
        auto* e = new AmountEdit(f->parentWidget());
        f->addRow(label, e);
        bindField(e, field);
        return e;
    };
    amount(form, QStringLiteral("面积："), QStringLiteral("expand1"));
    amount(form, QStringLiteral("房屋押金："), QStringLiteral("expand4"));
    m_rent = amount(form, QStringLiteral("每月租金："), QStringLiteral("expand5"));
    // Watched by this window's eventFilter, which calls ApplyRent when focus leaves during
    // editing.
    m_rent->installEventFilter(this);

    auto* fees = new QGroupBox(QStringLiteral("每月费用框"), panel);
    auto* feeForm = new QFormLayout(fees);
    feeForm->setLabelAlignment(Qt::AlignRight);
    const QString colon = QStringLiteral("：");
    // The fee labels come from RuntimeSettings, so their captions follow the configuration.
    amount(feeForm, s.field0 + colon, QStringLiteral("expand13"));
    amount(feeForm, s.field01 + colon, QStringLiteral("expand14"));
    amount(feeForm, s.field1 + colon, QStringLiteral("field1"));
    amount(feeForm, s.field2 + colon, QStringLiteral("field2"));
    amount(feeForm, s.ls + QStringLiteral("单价："), QStringLiteral("z2"));
    amount(feeForm, s.db + QStringLiteral("单价："), QStringLiteral("z3"));
    outer->addWidget(fees);

    auto* memo = new QPlainTextEdit(panel);
    memo->setTabChangesFocus(true);
    memo->setMaximumHeight(70);
    outer->addWidget(new QLabel(QStringLiteral("设备及其它详细说明："), panel));
    outer->addWidget(memo);
    bindField(memo, QStringLiteral("expand20"));

    // The room's photos, so the operator need not open the folder to see them.
    m_photoList = new QListWidget(this);
    // The strip stays hidden until showPhotos finds at least one readable image. Double-clicking
    // opens the full path stored in Qt::UserRole with the desktop's default viewer.
    m_photoList->setViewMode(QListView::IconMode);
    m_photoList->setIconSize(QSize(96, 72));
    m_photoList->setResizeMode(QListView::Adjust);
    m_photoList->setMovement(QListView::Static);
    m_photoList->setFixedHeight(104);
    m_photoList->hide();
    m_photoList->setToolTip(QStringLiteral("本房号图片（双击打开）"));
    connect(m_photoList, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(item->data(Qt::UserRole).toString()));
    });
    belowGrid()->addWidget(m_photoList);
}

void TfrmFw::buildCommands() {
    auto* row = new QHBoxLayout;
    m_order = makeButton(QStringLiteral("房屋顺序调整"), this);
    connect(m_order, &QPushButton::clicked, this, &TfrmFw::openRoomOrder);
    row->addWidget(m_order);
    tagWithFormKind(m_order);

    // Linked buttons are stored by their enum value, so updateLinkedStates can look up each
    // window's name. ForcedChange gets both a button here and a menu action.
    auto linkedButton = [this, row](Linked linked, const QString& caption) {
        QPushButton* b = makeButton(caption, this);
        connect(b, &QPushButton::clicked, this, [this, linked] { openLinked(linked); });
        row->addWidget(b);
        m_linkedButtons.insert(linked, b);
    };
    linkedButton(Linked::CheckIn, QStringLiteral("入住登记"));
    linkedButton(Linked::CheckOut, QStringLiteral("退房处理"));

    // Each paper button prints through printPaper. The buttons are keyed by the integer value of
    // their Paper and tagged with the form kind.
    auto paper = [this, row](Rooms::Paper p, const QString& caption) {
        QPushButton* b = makeButton(caption, this);
        connect(b, &QPushButton::clicked, this, [this, p] { printPaper(p); });
        row->addWidget(b);
        m_paperButtons.insert(int(p), b);
        tagWithFormKind(b);
    };
    paper(Rooms::Paper::CheckInReceipt, QStringLiteral("入住收据"));
    paper(Rooms::Paper::DayReceipt, QStringLiteral("按天收据"));
    paper(Rooms::Paper::DepositForm, QStringLiteral("押金单"));
    paper(Rooms::Paper::Contract, QStringLiteral("合同1"));

    m_photos = makeButton(QStringLiteral("查看本房号图片"), this);
    connect(m_photos, &QPushButton::clicked, this, &TfrmFw::openPhotoFolder);
    row->addWidget(m_photos);
    linkedButton(Linked::ForcedChange, QStringLiteral("强行变更"));
    QPushButton* help = makeButton(QStringLiteral("帮助"), this);
    // Help opens modally with this window as parent.
    connect(help, &QPushButton::clicked, this, [this] {
        TclassFormBase::ShowFormModal(new TfrmHelp(QStringLiteral("房屋信息"), this));
    });
    row->addWidget(help);
    row->addStretch();
    belowGrid()->addLayout(row);

    // The list's pop-up menu: the tenant windows, the forced change and the export.
    QMenu* menu = gridMenu();
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    auto linkedAction = [this, menu](Linked linked, const QString& caption) {
        QAction* a = new QAction(caption, menu);
        connect(a, &QAction::triggered, this, [this, linked] { openLinked(linked); });
        m_linkedActions.insert(linked, a);
        return a;
    };
    QAction* exportAction = menu->actions().last();
    menu->insertAction(exportAction,
                       linkedAction(Linked::TenantChange, QStringLiteral("修改租户资料")));
    menu->insertAction(exportAction,
                       linkedAction(Linked::NewTenant, QStringLiteral("更换新的租户")));
    menu->insertAction(exportAction,
                       linkedAction(Linked::ForcedChange, QStringLiteral("房屋信息强行变更")));
    // The menu takes the state of 新增房间 after each command; the linked entries also need
    // their window to exist.
    connect(menu, &QMenu::aboutToShow, this, [this] { updateLinkedStates(); });
}

// The note text comes from Rooms::colourNote. Selecting a tree item rebuilds the room grid for
// that item's text; a null current item, as when the tree is cleared, is ignored.
void TfrmFw::buildGraphPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* note = new QLabel(Rooms::colourNote(), page);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #800000;"));
    layout->addWidget(note);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    m_tree = new QTreeWidget(page);
    m_tree->setHeaderLabel(QStringLiteral("楼栋号"));
    m_tree->setRootIsDecorated(false);
    m_tree->setMaximumWidth(180);
    body->addWidget(m_tree);
    m_roomArea = new QScrollArea(page);
    m_roomArea->setWidgetResizable(true);
    body->addWidget(m_roomArea, 1);
    m_status = new QLabel(page);
    layout->addWidget(m_status);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            guarded([this, item] { showBuilding(item->text(0)); });
    });
}

// With building "3" and room "305" clicked, the text is the building caption, then "3", then four
// spaces and "305". Before any room is clicked, only the building part is shown.
QString TfrmFw::statusText() const {
    QString text = QStringLiteral("当前楼栋：") + m_building_shown;
    if (!m_roomClicked.isEmpty())
        text += QStringLiteral("    ") + m_roomClicked;
    return text;
}

void TfrmFw::showBuilding(const QString& building) {
    // The buttons of the building shown before go with their container.
    m_roomButtons.clear();
    m_roomGrid = new QWidget;
    auto* grid = new QGridLayout(m_roomGrid);
    grid->setSpacing(6);
    const QList<Rooms::RoomButton> rooms = Rooms::BuildingRooms(building, Clock::today());
    // Room i goes to grid row i / 8 and column i % 8. With 19 rooms the last one is at row 2,
    // column 2. The stretch on row 19 / 8 + 1 = 3 and on column 8 keeps the buttons packed at the
    // top left.
    const int perRow = 8;
    for (int i = 0; i < rooms.size(); ++i) {
        const Rooms::RoomButton& r = rooms[i];
        auto* b = new QToolButton(m_roomGrid);
        b->setText(r.number);
        b->setToolTip(r.hint.join(QLatin1Char('\n')));
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(84, 48);
        b->setProperty("roomId", r.id);
        // Green and Red get their own colours and every other state stays white. The chosen colour
        // is also stored as the "colour" property on the button.
        QString colour = QStringLiteral("#ffffff");
        if (r.colour == Rooms::RoomButton::Colour::Green)
            colour = QStringLiteral("#c0dcc0");
        else if (r.colour == Rooms::RoomButton::Colour::Red)
            colour = QStringLiteral("#ff0000");
        b->setProperty("colour", colour);
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #808080; "
                                        "font-weight: bold; }")
                             .arg(colour));
        // A click only records the room number and updates the status line; it does not move the
        // room dataset.
        connect(b, &QToolButton::clicked, this, [this, number = r.number] {
            m_roomClicked = number;
            m_status->setText(statusText());
        });
        grid->addWidget(b, i / perRow, i % perRow);
        m_roomButtons << b;
    }
    grid->setRowStretch(rooms.size() / perRow + 1, 1);
    grid->setColumnStretch(perRow, 1);
    m_roomArea->setWidget(m_roomGrid); // deletes the previous container and its buttons
    m_building_shown = building;
    m_roomClicked.clear();
    m_status->setText(statusText());
}

// Each lookup dataset is refreshed only when it is closed. Buildings use their "expand4" value as
// both text and data, and room types show "code" with "id" as data. setCurrentIndex(-1) leaves
// both combos with nothing selected.
void TfrmFw::fillLookups() {
    m_building->clear();
    Dataset& buildings = *DM->cdsAdd;
    if (!buildings.isOpen())
        DM->RefreshDataset(buildings);
    const int number = buildings.fieldIndex(QStringLiteral("expand4"));
    for (int r = 0; r < buildings.recordCount(); ++r) {
        const QString n = buildings.valueAt(r, number).toString();
        m_building->addItem(n, n);
    }
    m_building->setCurrentIndex(-1);
    m_roomType->clear();
    Dataset& types = *DM->cdsHx;
    if (!types.isOpen())
        DM->RefreshDataset(types);
    const int id = types.fieldIndex(QStringLiteral("id"));
    const int code = types.fieldIndex(QStringLiteral("code"));
    for (int r = 0; r < types.recordCount(); ++r)
        m_roomType->addItem(types.valueAt(r, code).toString(), types.valueAt(r, id).toLongLong());
    m_roomType->setCurrentIndex(-1);
}

// Does nothing while editing. The lease lookup is reloaded before the room SQL opens, so the model
// already has it when the rows arrive. The SQL is saved so openLinked can rerun the same list.
void TfrmFw::openList(const QString& sql) {
    if (isEditing())
        return;
    reloadLeases();
    m_lastSql = sql;
    AllClasses().dataType.OpenSql(sql, *dataset());
}

void TfrmFw::reloadLeases() {
    m_listModel->setLeases(Rooms::LoadLeaseLookup());
}

void TfrmFw::showAll() {
    openList(Rooms::allSql());
}

void TfrmFw::showVacant() {
    openList(Rooms::vacantSql());
}

void TfrmFw::showOccupied() {
    openList(Rooms::occupiedSql());
}

void TfrmFw::runQuery() {
    openList(Rooms::searchSql(m_search->text().trimmed()));
}

// Only a positive id is located; openLinked passes 0 when no room was current.
void TfrmFw::relocate(qint64 roomId) {
    if (roomId > 0)
        dataset()->locate(QStringLiteral("id"), roomId);
}

bool TfrmFw::haveCurrentRoom() const {
    Dataset* ds = dataset();
    return ds && ds->isOpen() && !ds->isEmpty() && ds->row() >= 0;
}

// Buttons show the registry's reason as their tooltip, even when it is empty. Menu actions fall
// back to their own text. The photo-folder button depends only on browsing.
void TfrmFw::updateLinkedStates() {
    const bool browsing = !isEditing();
    for (auto it = m_linkedButtons.cbegin(); it != m_linkedButtons.cend(); ++it) {
        const bool exists = bool(WindowRegistry::namedWindow(linkedWindowName(it.key())));
        it.value()->setEnabled(exists && browsing);
        it.value()->setToolTip(WindowRegistry::disabledWindowReason(linkedWindowName(it.key())));
    }
    for (auto it = m_linkedActions.cbegin(); it != m_linkedActions.cend(); ++it) {
        const bool exists = bool(WindowRegistry::namedWindow(linkedWindowName(it.key())));
        it.value()->setEnabled(exists && browsing);
        const QString reason = WindowRegistry::disabledWindowReason(linkedWindowName(it.key()));
        it.value()->setToolTip(reason.isEmpty() ? it.value()->text() : reason);
    }
    m_photos->setEnabled(browsing);
}

// Returns without a message when editing, when no factory is registered or when there is no main
// window. A room counts as occupied when its "expand10" value is nonzero.
void TfrmFw::openLinked(Linked linked) {
    guarded([this, linked] {
        if (isEditing())
            return;
        const WindowFactory factory = WindowRegistry::namedWindow(linkedWindowName(linked));
        TfrmMain* main = TfrmMain::instance();
        if (!factory || !main)
            return;
        Dataset& ds = *dataset();
        const bool have = haveCurrentRoom();
        const QString code = have ? ds.value(QStringLiteral("code")).toString() : QString();
        const bool occupied = have && ds.value(QStringLiteral("expand10")).toDouble() != 0;
        const qint64 roomId = have ? ds.value(QStringLiteral("id")).toLongLong() : 0;
        // Check-in needs a selected vacant room and check-out needs a selected occupied one; each
        // shows a message and stops otherwise. The other three cases stop without a message when
        // no room is selected.
        switch (linked) {
        case Linked::CheckIn:
            if (!have) {
                showInfo(QStringLiteral("请选择数据信息!"));
                return;
            }
            if (occupied) {
                showInfo(code + QStringLiteral("已出租,请核对!"));
                return;
            }
            break;
        case Linked::CheckOut:
            if (!have) {
                showInfo(QStringLiteral("请选择!"));
                return;
            }
            if (!occupied) {
                showInfo(code + QStringLiteral("还没出租，请核对!"));
                return;
            }
            break;
        case Linked::TenantChange: {
            if (!have)
                return;
            // The tenant of the room's active lease, in the shared client dataset, editing.
            Dataset& lease = *DM->cdsPublic;
            // The room code is quoted through SqlText::quoted before it is joined into the SQL. An
            // empty result means no active lease, and nothing is opened.
            AllClasses().dataType.OpenSql(
                QStringLiteral("select id,kh_id,fw_code,zkhname,lxdh,sfzh from client_into where "
                               "istrue=true and fw_code=") +
                    SqlText::quoted(code),
                lease);
            if (lease.isEmpty()) {
                showInfo(code + QStringLiteral("还没出租，请核对!"));
                return;
            }
            // The tenant's id comes from the lease row and passes through SqlText::number. The
            // client record is put into edit mode only when one is found.
            AllClasses().dataType.OpenSql(
                QStringLiteral("select * from baseinfo where flag=2 and istrue=true and id=") +
                    SqlText::number(lease.value(QStringLiteral("kh_id")).toString()),
                *DM->cdsClient);
            if (!DM->cdsClient->isEmpty())
                DM->cdsClient->edit();
            break;
        }
        case Linked::NewTenant:
            if (!have)
                return;
            // Opens the client dataset with id 0, leaving it ready for the new tenant window.
            AllClasses().dataType.OpenSql(
                QStringLiteral("select * from baseinfo where flag=2 and istrue=true and id=0"),
                *DM->cdsClient);
            break;
        case Linked::ForcedChange:
            if (!have)
                return;
            break;
        }
        // The selected room is published through Picked::room before the factory builds the
        // window.
        Picked::room() = Rooms::pickedFromCurrent(ds);
        if (QWidget* window = factory(*main))
            TclassFormBase::ShowFormModal(window);

        // What the other window changed shows here at once.
        const bool rerunSameList = linked != Linked::CheckIn;
        if (rerunSameList && !m_lastSql.isEmpty())
            openList(m_lastSql);
        else
            showAll();
        if (linked != Linked::ForcedChange)
            relocate(roomId);
    });
}

void TfrmFw::printPaper(Rooms::Paper paper) {
    guarded([this, paper] {
        if (isEditing())
            return;
        // Printing happens only when PreparePaper returns a job. The report reads m_printDs, which
        // PreparePaper has filled.
        if (const auto job = Rooms::PreparePaper(paper, *dataset(), *m_printDs))
            PrintTemplate(job->templateName, DatasetReportData(*m_printDs), job->texts);
    });
}

// Shows a message and stops when no room is current; otherwise it opens the folder path that
// Rooms::PhotoFolder returns for the room's code.
void TfrmFw::openPhotoFolder() {
    guarded([this] {
        if (!haveCurrentRoom()) {
            showInfo(QStringLiteral("没有房号信息，请先增加房号！"));
            return;
        }
        const QString folder =
            Rooms::PhotoFolder(dataset()->value(QStringLiteral("code")).toString(), true);
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
}

void TfrmFw::showPhotos() {
    // The strip is emptied and hidden first, so a room without images or a row being inserted
    // shows nothing.
    m_photoList->clear();
    m_photoList->hide();
    if (!haveCurrentRoom() || dataset()->state() == Dataset::State::Insert)
        return;
    const QStringList files =
        Rooms::PhotoFiles(dataset()->value(QStringLiteral("code")).toString());
    // At most 24 files are read. Each is decoded straight to thumbnail size with its stored
    // orientation applied, so 4000 by 3000 becomes 96 by 72 and 3000 by 4000 becomes 54 by 72.
    // Files that fail to decode are skipped.
    for (const QString& file : files.mid(0, 24)) {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(QSize(96, 72), Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)),
                                         QFileInfo(file).fileName(), m_photoList);
        item->setData(Qt::UserRole, file);
    }
    m_photoList->setVisible(m_photoList->count() > 0);
}

// Does nothing while editing; after the order dialog closes the list is reloaded so it shows the
// new order.
void TfrmFw::openRoomOrder() {
    guarded([this] {
        if (isEditing())
            return;
        TclassFormBase::ShowFormModal(new TfrmFwsx(this));
        showAll();
    });
}

void TfrmFw::onNew() {
    guarded([this] {
        // An empty previous code goes to SaveRoom with the new record; onEdit fills it when
        // EditRoom succeeds.
        m_codeBefore.clear();
        Rooms::NewRoom(*dataset(), this);
    });
}

void TfrmFw::onEdit() {
    guarded([this] {
        if (Rooms::EditRoom(*dataset(), this))
            m_codeBefore = dataset()->value(QStringLiteral("code")).toString();
    });
}

void TfrmFw::onDelete() {
    guarded([this] {
        if (Rooms::DeleteRoom(*dataset()))
            m_typeAhead->setEntries(DM->RoomCodeList());
    });
}

void TfrmFw::onSave() {
    // Take what is being typed, as leaving its box would.
    if (!AmountEdit::leaveForSave(commandButton(Command::Save)))
        return;
    guarded([this] {
        // The current texts of the combos and code editor are passed together with the code from
        // before editing.
        const Rooms::SaveInput input{m_building->currentText(), m_code->text(),
                                     m_roomType->currentText(), m_codeBefore};
        // After a successful save the room code list and the photo strip are reloaded.
        if (Rooms::SaveRoom(*dataset(), input, this)) {
            m_typeAhead->setEntries(DM->RoomCodeList());
            showPhotos();
        }
    });
}

void TfrmFw::onCancel() {
    guarded([this] { Tclass_ctr_Baseinfo::instance().Cancel(*dataset(), this); });
}

void TfrmFw::onRefresh() {
    guarded([this] { showAll(); });
}

// The base filter's result is returned unchanged. Focus lost to another window or to a popup is
// ignored, so ApplyRent runs only when focus moves within the window during editing.
bool TfrmFw::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = EditWindowBase::eventFilter(watched, event);
    if (watched == m_rent && event->type() == QEvent::FocusOut && isEditing()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded([this] { Rooms::ApplyRent(*dataset()); });
    }
    return handled;
}
