/*
 * Builds the client register editing window on the shared client dataset: a grid model from column
 * specs, a quick-search bar above the grid and an input panel whose editors are bound to dataset
 * fields. The search and all-data buttons reopen that dataset through OpenSql with SQL from
 * Clients, and both do nothing while a record is being edited. Each overridden command runs its
 * Clients or Tclass_ctr_Baseinfo call inside guarded. The type-ahead name list is reloaded after a
 * save or delete reports success. An event filter on the identity-number editor calls
 * Clients::ApplyIdNumber when focus leaves it during editing.
 */
#include "masterdata/ui/TfrmClient.h"

#include "data/DatasetModel.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Clients.h"
#include "masterdata/Tclass_ctr_Baseinfo.h"
#include "services/QuickSearch.h"
#include "services/ui/TypeAheadList.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Builds one grid column; the two fields "expand9" and "expand15" get the "date" format, so
// col(caption, "expand15", 84) carries format "date" while "expand2" keeps an empty format. The
// check is startsWith, so any field beginning with "expand15" is formatted as a date too.
ColumnSpec col(const QString& caption, const QString& field, int width, bool visible = true) {
    ColumnSpec c;
    c.caption = caption;
    c.field = field;
    c.width = width;
    c.visible = visible;
    if (field.startsWith(QLatin1String("expand15")) || field == QLatin1String("expand9"))
        c.format = QStringLiteral("date");
    return c;
}

} // namespace

TfrmClient::TfrmClient(QWidget* parent) : EditWindowBase(parent) {
    setObjectName(QStringLiteral("TfrmClient"));
    // The default title is used only when the title is still empty after EditWindowBase's
    // constructor has run.
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("客户资料"));
    // The last three columns are built with visible false, so their fields stay in the model
    // without being shown as grid columns.
    setDataset(
        DM->cdsClient,
        new DatasetModel(DM->cdsClient,
                         {col(QStringLiteral("客户名称"), QStringLiteral("name"), 90),
                          col(QStringLiteral("身份证号"), QStringLiteral("expand2"), 150),
                          col(QStringLiteral("性别"), QStringLiteral("expand1"), 40),
                          col(QStringLiteral("籍贯"), QStringLiteral("expand5"), 130),
                          col(QStringLiteral("联系电话"), QStringLiteral("expand4"), 100),
                          col(QStringLiteral("出生日期"), QStringLiteral("expand9"), 84),
                          col(QStringLiteral("登记时间"), QStringLiteral("expand15"), 84),
                          col(QStringLiteral("详细说明"), QStringLiteral("expand20"), 140),
                          col(QStringLiteral("房号"), QStringLiteral("zdb"), 80, false),
                          col(QStringLiteral("工作单位"), QStringLiteral("expand3"), 80, false),
                          col(QStringLiteral("银行帐号"), QStringLiteral("expand19"), 80, false)}));
    inputPanel()->setTitle(QStringLiteral("客户资料输入框"));

    // The search bar goes into the base's area above the grid, tagged like the window's other
    // form-kind widgets.
    auto* bar = new QGroupBox(QStringLiteral("快速定位"), this);
    tagWithFormKind(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("客户名称："), bar));
    m_searchName = new QLineEdit(bar);
    row->addWidget(m_searchName);
    row->addWidget(new QLabel(QStringLiteral("身份证号："), bar));
    m_searchNumber = new QLineEdit(bar);
    m_searchNumber->setMinimumWidth(160);
    row->addWidget(m_searchNumber);
    auto* query = new QPushButton(QStringLiteral("查询显示"), bar);
    auto* all = new QPushButton(QStringLiteral("全部数据"), bar);
    query->setAutoDefault(false);
    all->setAutoDefault(false);
    row->addWidget(query);
    row->addWidget(all);
    row->addStretch();
    aboveGrid()->addWidget(bar);
    connect(query, &QPushButton::clicked, this, &TfrmClient::runQuery);
    connect(all, &QPushButton::clicked, this, &TfrmClient::showAll);
    // The type-ahead list attaches to the name search box and filters by initials; its entries
    // stay empty until the guarded block at the end of the constructor fills them.
    m_typeAhead = new TypeAheadList(m_searchName, &QuickSearch::FilterByInitials);

    QWidget* panel = inputPanel();
    auto* form = new QFormLayout(panel);
    form->setLabelAlignment(Qt::AlignRight);
    // Creates a line edit on the input panel, adds it as a form row and binds it to the field; it
    // returns the editor so callers can keep it or add a placeholder.
    auto line = [this, form, panel](const QString& label, const QString& field) {
        auto* e = new QLineEdit(panel);
        form->addRow(label, e);
        bindField(e, field);
        return e;
    };
    line(QStringLiteral("客户名称："), QStringLiteral("name"));
    m_idNumber = line(QStringLiteral("身份证号："), QStringLiteral("expand2"));
    // The identity-number editor gets both the base's IdNumber leave rule and this window's own
    // event filter, which applies the number to the record.
    setLeaveRule(m_idNumber, LeaveRule::IdNumber);
    m_idNumber->installEventFilter(this);
    // The sex choice is a two-item combo bound to "expand1"; it is filled before bindField is
    // called.
    auto* sex = new QComboBox(panel);
    sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    form->addRow(QStringLiteral("性别："), sex);
    bindField(sex, QStringLiteral("expand1"));
    line(QStringLiteral("籍贯："), QStringLiteral("expand5"));
    line(QStringLiteral("出生日期："), QStringLiteral("expand9"))
        ->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    line(QStringLiteral("联系电话："), QStringLiteral("expand4"));
    line(QStringLiteral("登记时间："), QStringLiteral("expand15"))
        ->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    auto* memo = new QPlainTextEdit(panel);
    // Tab leaves the memo for the next control instead of typing a tab character into it.
    memo->setTabChangesFocus(true);
    form->addRow(QStringLiteral("详细说明："), memo);
    bindField(memo, QStringLiteral("expand20"));

    // Names are loaded before the first showAll, so the type-ahead is ready once the grid shows
    // data.
    guarded([this] {
        m_typeAhead->setEntries(DM->ActiveClientNames());
        showAll();
    });
    resize(1080, 560);
}

// Skipped while a record is being edited, so the record under edit is not swapped out by a reopen;
// both search texts are trimmed before being passed to the SQL builder.
void TfrmClient::runQuery() {
    if (isEditing())
        return;
    guarded([this] {
        AllClasses().dataType.OpenSql(Clients::registerSearchSql(m_searchName->text().trimmed(),
                                                                 m_searchNumber->text().trimmed()),
                                      *dataset());
    });
}

void TfrmClient::showAll() {
    if (isEditing())
        return;
    guarded([this] { AllClasses().dataType.OpenSql(Clients::registerAllSql(), *dataset()); });
}

void TfrmClient::onNew() {
    guarded([this] { Clients::NewClient(*dataset(), this); });
}

void TfrmClient::onEdit() {
    guarded([this] { Clients::EditClient(*dataset(), this); });
}

// The name list is rebuilt only when DeleteClient returns true; a refused or failed delete leaves
// it unchanged.
void TfrmClient::onDelete() {
    guarded([this] {
        if (Clients::DeleteClient(*dataset()))
            m_typeAhead->setEntries(DM->ActiveClientNames());
    });
}

void TfrmClient::onSave() {
    guarded([this] {
        if (Clients::SaveClient(*dataset(), this))
            m_typeAhead->setEntries(DM->ActiveClientNames());
    });
}

void TfrmClient::onCancel() {
    guarded([this] { Tclass_ctr_Baseinfo::instance().Cancel(*dataset(), this); });
}

void TfrmClient::onRefresh() {
    showAll();
}

// The base filter always runs first and its result is returned unchanged, so this override only
// adds a side effect. Focus lost to another window or to a popup is ignored; ApplyIdNumber runs
// only when focus moves within the window, for example by tabbing from the identity number to the
// sex combo, and only while editing.
bool TfrmClient::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = EditWindowBase::eventFilter(watched, event);
    if (watched == m_idNumber && event->type() == QEvent::FocusOut && isEditing()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded([this] { Clients::ApplyIdNumber(*dataset(), m_idNumber->text()); });
    }
    return handled;
}
