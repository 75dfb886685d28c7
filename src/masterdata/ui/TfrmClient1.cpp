/*
 * Shows a read-only dialog of leases, with the details of the selected one. Four Dataset objects
 * share one connection: the lease dataset feeds the top grid, and the room, tenant and bill
 * datasets are reopened by showLease for the current lease row. Selecting a grid row moves the
 * lease dataset's row. The dataset's currentRowChanged and opened signals both call showLease,
 * which fills every read-only editor registered in m_details and the photo label. The constructor
 * saves RuntimeSettings::previousFormKind, and the destructor writes that value back into
 * formKind.
 */
#include "masterdata/ui/TfrmClient1.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/RuntimeSettings.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Clients.h"
#include "services/ExcelExport.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds one grid column; a numeric format such as "0.00" begins with '0' and so gets right
// alignment, while "date" and the empty format keep the default alignment. An empty format
// argument leaves the column unformatted.
ColumnSpec col(const QString& caption, const QString& field, int width, const QString& format = {},
               bool visible = true) {
    ColumnSpec c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.format = format;
    c.visible = visible;
    if (format.startsWith(QLatin1Char('0')))
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Builds a read-only grid that selects one whole row at a time. The vertical header is hidden but
// still sets every row to 22 pixels high, and each column width comes from the width in the
// model's ColumnSpec.
QTableView* makeGrid(QWidget* parent, DatasetModel* model) {
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < model->columns().size(); ++c)
        grid->setColumnWidth(c, model->columns()[c].width);
    return grid;
}

// Doubles are shown with exactly two decimals, so 1500 becomes "1500.00" and 12.345 becomes
// "12.35". Every other type uses QVariant::toString.
QString shownValue(const QVariant& v) {
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

} // namespace

TfrmClient1::TfrmClient1(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmClient1"));
    RuntimeSettings& s = RuntimeSettings::instance();
    // Kept so the destructor can put formKind back to the value that was current before this
    // dialog opened.
    m_kindBefore = s.previousFormKind;
    // An empty formCaption setting falls back to the built-in title.
    setWindowTitle(s.formCaption.isEmpty() ? QStringLiteral("信息综合查询") : s.formCaption);
    const QString money = QStringLiteral("0.00");
    const QString date = QStringLiteral("date");

    auto* root = new QVBoxLayout(this);
    auto* bar = new QGroupBox(QStringLiteral("快速定位"), this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("客户名称："), bar));
    m_name = new QLineEdit(bar);
    row->addWidget(m_name);
    row->addWidget(new QLabel(QStringLiteral("房号："), bar));
    m_roomBox = new QLineEdit(bar);
    row->addWidget(m_roomBox);
    // Each button is connected directly to its member function; those functions do their own
    // guarded wrapping.
    const QList<QPair<QString, void (TfrmClient1::*)()>> buttons = {
        {QStringLiteral("查询显示"), &TfrmClient1::runQuery},
        {QStringLiteral("全部数据"), &TfrmClient1::showAll},
        {QStringLiteral("导出数据"), &TfrmClient1::exportLeases}};
    for (const auto& [caption, slot] : buttons) {
        auto* b = new QPushButton(caption, bar);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
    }
    row->addStretch();
    root->addWidget(bar);

    // All four datasets use the connection from DM and are children of the dialog, so they are
    // deleted with it.
    Connection* connection = &DM->connection();
    m_leases = new Dataset(connection, this);
    m_room = new Dataset(connection, this);
    m_tenant = new Dataset(connection, this);
    m_bills = new Dataset(connection, this);

    // The vertical splitter stacks three parts top to bottom: the lease grid, the row of three
    // detail boxes and the bill grid. It has stretch 1, so it takes the height the search bar does
    // not use.
    auto* split = new QSplitter(Qt::Vertical, this);
    root->addWidget(split, 1);
    auto* leaseBox = new QGroupBox(QStringLiteral("客户入住信息"), split);
    auto* leaseLayout = new QVBoxLayout(leaseBox);
    // The two meter columns take their captions from the s.ls and s.db settings. "fwcode" is built
    // invisible, and "jfdate" has no date format.
    m_leaseModel = new DatasetModel(
        m_leases,
        {col(QStringLiteral("楼栋号"), QStringLiteral("glc"), 70),
         col(QStringLiteral("房号"), QStringLiteral("fw_code"), 80),
         col(QStringLiteral("客户名称"), QStringLiteral("zkhname"), 90),
         col(QStringLiteral("收费类型"), QStringLiteral("jzlx"), 80),
         col(QStringLiteral("结算时间"), QStringLiteral("jfdate"), 60),
         col(QStringLiteral("合同开始日期"), QStringLiteral("startdate"), 90, date),
         col(QStringLiteral("合同结束日期"), QStringLiteral("enddate"), 90, date),
         col(s.ls + QStringLiteral("初始刻度"), QStringLiteral("ls"), 90, money),
         col(s.db + QStringLiteral("初始刻度"), QStringLiteral("df"), 90, money),
         col(QStringLiteral("内部编码"), QStringLiteral("fwcode"), 80, {}, false)},
        this);
    m_leaseGrid = makeGrid(leaseBox, m_leaseModel);
    leaseLayout->addWidget(m_leaseGrid);

    auto* details = new QWidget(split);
    auto* detailRow = new QHBoxLayout(details);
    detailRow->setContentsMargins(0, 0, 0, 0);
    const QString colon = QStringLiteral("：");
    // Each editor is registered under "room." plus its field, for example "room.code", and
    // showLease reads those keys from m_room.
    detailRow->addWidget(detailBox(QStringLiteral("房屋基础信息"), QStringLiteral("room"),
                                   {{QStringLiteral("楼栋号："), QStringLiteral("expand7")},
                                    {QStringLiteral("房号："), QStringLiteral("code")},
                                    {QStringLiteral("房屋类型："), QStringLiteral("fwlx")},
                                    {QStringLiteral("面积："), QStringLiteral("expand1")},
                                    {QStringLiteral("每月租金："), QStringLiteral("expand5")},
                                    {QStringLiteral("租金有效期："), QStringLiteral("zjyxq")},
                                    {s.field0 + colon, QStringLiteral("expand13")},
                                    {s.field01 + colon, QStringLiteral("expand14")},
                                    {s.field1 + colon, QStringLiteral("field1")},
                                    {s.field2 + colon, QStringLiteral("field2")},
                                    {s.ls + QStringLiteral("单价："), QStringLiteral("z2")},
                                    {s.db + QStringLiteral("单价："), QStringLiteral("z3")},
                                    {QStringLiteral("详细说明："), QStringLiteral("expand20")}}));
    // The static_cast relies on detailBox always installing a QFormLayout on the box it returns.
    QWidget* tenant = detailBox(QStringLiteral("客户资料"), QStringLiteral("tenant"),
                                {{QStringLiteral("客户名称："), QStringLiteral("name")},
                                 {QStringLiteral("联系人："), QStringLiteral("expand3")},
                                 {QStringLiteral("身份证号："), QStringLiteral("expand2")},
                                 {QStringLiteral("银行账号："), QStringLiteral("expand19")},
                                 {QStringLiteral("联系电话："), QStringLiteral("expand4")}});
    // The photo label has a fixed size of 120 by 150, and showLease scales each picture to fit
    // into that size.
    m_photo = new QLabel(tenant);
    m_photo->setFixedSize(120, 150);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    static_cast<QFormLayout*>(tenant->layout())->addRow(QStringLiteral("照片："), m_photo);
    detailRow->addWidget(tenant);
    // Keys here start with "lease.". showLease reads any prefix other than room or tenant from
    // m_leases, so "lease.field1" comes from the lease row while "room.field1" comes from m_room.
    detailRow->addWidget(detailBox(QStringLiteral("入住缴费信息"), QStringLiteral("lease"),
                                   {{QStringLiteral("收取押金："), QStringLiteral("sbyj")},
                                    {s.field0 + colon, QStringLiteral("rzds")},
                                    {s.field01 + colon, QStringLiteral("rzqt")},
                                    {s.field1 + colon, QStringLiteral("field1")},
                                    {s.field2 + colon, QStringLiteral("field2")},
                                    {QStringLiteral("入住租金："), QStringLiteral("yjfy")},
                                    {QStringLiteral("应收金额："), QStringLiteral("ysje")},
                                    {QStringLiteral("财务收费日期："), QStringLiteral("kdrq")},
                                    {QStringLiteral("备注："), QStringLiteral("memo")}}));

    auto* billBox = new QGroupBox(QStringLiteral("收费记录"), split);
    auto* billLayout = new QVBoxLayout(billBox);
    m_billModel = new DatasetModel(
        m_bills,
        {col(QStringLiteral("收租开始日期"), QStringLiteral("cb_update"), 90, date),
         col(QStringLiteral("收租结束日期"), QStringLiteral("zjyxq"), 90, date),
         col(QStringLiteral("应收金额"), QStringLiteral("ysje"), 80, money),
         col(s.ls + QStringLiteral("前刻度"), QStringLiteral("upls"), 80, money),
         col(s.ls + QStringLiteral("现刻度"), QStringLiteral("ls"), 80, money),
         col(s.ls + QStringLiteral("用量"), QStringLiteral("lsyl"), 70, money),
         col(s.db + QStringLiteral("前刻度"), QStringLiteral("upydl"), 80, money),
         col(s.db + QStringLiteral("现刻度"), QStringLiteral("df"), 80, money),
         col(s.db + QStringLiteral("用量"), QStringLiteral("ydl"), 70, money),
         col(QStringLiteral("房屋租金"), QStringLiteral("fwzj"), 80, money),
         col(s.ls + QStringLiteral("费用"), QStringLiteral("lsfy"), 70, money),
         col(s.db + QStringLiteral("费用"), QStringLiteral("ydfy"), 70, money),
         col(s.field0, QStringLiteral("dsf"), 70, money),
         col(s.field01, QStringLiteral("swf"), 70, money),
         col(s.field1, QStringLiteral("field1"), 70, money),
         col(s.field2, QStringLiteral("field2"), 70, money),
         col(QStringLiteral("滞纳金"), QStringLiteral("znj"), 70, money),
         col(QStringLiteral("财务收费日期"), QStringLiteral("cldate"), 90, date)},
        this);
    billLayout->addWidget(makeGrid(billBox, m_billModel));

    // Moves the lease dataset to the row the user selects. The comparison skips setRow when the
    // dataset is already on that row, for example after the opened handler has set the grid's
    // current index itself.
    connect(m_leaseGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_leases->row() != current.row())
                    m_leases->setRow(current.row());
            });
    connect(m_leases, &Dataset::currentRowChanged, this, [this] { showLease(); });
    // After each open, the grid highlights the dataset's row, or row 0 when row() is negative.
    // showLease is then called directly, because setting the same index again may not move the
    // dataset or emit currentRowChanged.
    connect(m_leases, &Dataset::opened, this, [this] {
        if (!m_leases->isEmpty())
            m_leaseGrid->setCurrentIndex(m_leaseModel->index(qMax(0, m_leases->row()), 0));
        showLease();
    });
    // Called last, so the first open already reaches the connections above and fills the details.
    showAll();
    resize(1180, 720);
}

// Writes back the form kind saved at construction, whatever kind was set while the dialog was
// open.
TfrmClient1::~TfrmClient1() {
    RuntimeSettings::instance().formKind = m_kindBefore;
}

// Adds one read-only line edit per label and field pair and stores it in m_details under
// "prefix.field". The same field can therefore appear in two boxes, as "field1" does. A repeated
// field inside one prefix would replace the earlier editor in the hash.
QWidget* TfrmClient1::detailBox(const QString& title, const QString& prefix,
                                const QList<QPair<QString, QString>>& fields) {
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    for (const auto& [label, field] : fields) {
        auto* e = new QLineEdit(box);
        e->setReadOnly(true);
        form->addRow(label, e);
        m_details.insert(prefix + QLatin1Char('.') + field, e);
    }
    return box;
}

// An unknown key yields an empty string instead of failing.
QString TfrmClient1::shown(const QString& key) const {
    const QLineEdit* e = m_details.value(key);
    return e ? e->text() : QString();
}

void TfrmClient1::showAll() {
    guarded([this] { AllClasses().dataType.OpenSql(Clients::leasesAllSql(), *m_leases); });
}

// The room text is passed first and the name second, the reverse of the order in the search bar.
void TfrmClient1::runQuery() {
    guarded([this] {
        AllClasses().dataType.OpenSql(
            Clients::leasesSearchSql(m_roomBox->text().trimmed(), m_name->text().trimmed()),
            *m_leases);
    });
}

// Exports only the lease grid's model; the bill grid is not included.
void TfrmClient1::exportLeases() {
    guarded([this] { ExcelExport::ExportGridToExcel(*m_leaseModel); });
}

// With no current lease, every detail query receives "0" as its id and an empty tenant name. The
// three detail datasets are therefore reopened on every change, even when nothing is selected.
void TfrmClient1::showLease() {
    guarded([this] {
        const bool have = m_leases->isOpen() && !m_leases->isEmpty() && m_leases->row() >= 0;
        const QString roomId =
            have ? m_leases->value(QStringLiteral("fw_id")).toString() : QString();
        const QString clientId =
            have ? m_leases->value(QStringLiteral("kh_id")).toString() : QString();
        const QString tenantName =
            have ? m_leases->value(QStringLiteral("zkhname")).toString() : QString();
        TclassDataType& sql = AllClasses().dataType;
        sql.OpenSql(Clients::leaseRoomSql(have ? roomId : QStringLiteral("0")), *m_room);
        sql.OpenSql(Clients::leaseTenantSql(have ? clientId : QStringLiteral("0")), *m_tenant);
        sql.OpenSql(Clients::leaseBillsSql(have ? roomId : QStringLiteral("0"), tenantName),
                    *m_bills);
        // The prefix is the text before the first dot and the field is everything after it. An
        // editor shows an empty string when its dataset is closed, empty or has no current row.
        for (auto it = m_details.cbegin(); it != m_details.cend(); ++it) {
            const QString prefix = it.key().section(QLatin1Char('.'), 0, 0);
            const QString field = it.key().section(QLatin1Char('.'), 1);
            Dataset* ds = prefix == QLatin1String("room")     ? m_room
                          : prefix == QLatin1String("tenant") ? m_tenant
                                                              : m_leases;
            QString text;
            if (ds->isOpen() && !ds->isEmpty() && ds->row() >= 0) {
                text = shownValue(ds->value(field));
                // These two values are cut to their first ten characters, so a 19-character
                // date-and-time text keeps only its date part.
                if (field == QLatin1String("zjyxq") || field == QLatin1String("kdrq"))
                    text = text.left(10);
            }
            it.value()->setText(text);
        }
        // The picture is read from the tenant's "tp2" bytes. An empty tenant dataset or bytes that
        // do not decode leave the pixmap null, and the label then shows its no-photo text.
        QPixmap picture;
        if (!m_tenant->isEmpty())
            picture.loadFromData(m_tenant->value(QStringLiteral("tp2")).toByteArray());
        if (picture.isNull()) {
            // The old pixmap is cleared before the text is set, so no picture from the previous
            // tenant remains.
            m_photo->setPixmap({});
            m_photo->setText(QStringLiteral("无照片"));
        } else {
            m_photo->setPixmap(
                picture.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    });
}
