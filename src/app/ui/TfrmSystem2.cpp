/*
 * Edits the program's basic settings in one tabbed dialog that takes its values from two places.
 * The shared settings dataset is bound to controls through a DataBinder, and INI files are read
 * once into plain boxes and checkboxes. Showing the dialog puts the first settings row into edit
 * mode and refreshes the bound controls. An event filter on every control moves focus on Enter and
 * tidies number boxes when they lose focus. confirm gathers the INI values, passes them with the
 * dataset to SystemSettings::save and, on success, accepts and ends the main window without a
 * backup; closing any other way cancels the edit in the destructor.
 */
#include "app/ui/TfrmSystem2.h"

#include "app/SystemSettings.h"
#include "app/ui/TfrmMain.h"
#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/LeaveRules.h"
#include "data/TDM.h"
#include "data/ui/DataBinder.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Refuses typing beyond a number of GBK bytes, the room the names have on printed forms. A
// longer name read from the file can still be shortened.
class GbkLengthValidator : public QValidator {
public:
    // The validator is parented to its own edit, so it is deleted with the box and always measures
    // that box's text.
    GbkLengthValidator(int maxBytes, QLineEdit* edit)
        : QValidator(edit), m_max(maxBytes), m_edit(edit) {}
    // Input within the byte limit is accepted, and so is any input shorter in bytes than the
    // current text, so an over-long name loaded from the file can be trimmed step by step. With a
    // limit of 8 and a stored 10-byte name, deleting down to 9 bytes is accepted, while typing
    // anything that reaches 12 bytes is refused.
    State validate(QString& input, int&) const override {
        const int bytes = SystemSettings::gbkBytes(input);
        return bytes <= m_max || bytes < SystemSettings::gbkBytes(m_edit->text()) ? Acceptable
                                                                                  : Invalid;
    }

private:
    int m_max;
    QLineEdit* m_edit;
};

// Builds the dark-blue explanatory labels used on several pages.
QLabel* note(const QString& text) {
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: #1F4E7A;"));
    return l;
}

// Units for the four rows of each price page, in row order. The first two rows share one unit.
const char* const kUnits[4] = {"（/吨）", "（/吨）", "（/度）", "（/立方）"};

} // namespace

// m_cs is null when there is no data module. The steps below that use it directly check it first,
// and confirm does nothing in that case.
TfrmSystem2::TfrmSystem2(QWidget* parent) : QDialog(parent), m_cs(DM ? DM->cdsCs : nullptr) {
    setWindowTitle(QStringLiteral("基本设置(这里的设置很重要)"));
    if (m_cs && !m_cs->isOpen())
        m_cs->open();
    m_binder = new DataBinder(m_cs, this);

    m_pages = new QTabWidget;
    m_pages->addTab(basicPage(), QStringLiteral("基础信息"));
    // The price pages take four consecutive entries of utilityColumns: 0 to 3 for houses and 4 to
    // 7 for shops. The threshold page uses 8 to 11.
    m_pages->addTab(pricePage(0), QStringLiteral("房屋水电单价"));
    m_pages->addTab(pricePage(4), QStringLiteral("商铺水电单价"));
    // Each balance page binds four checkboxes to its own columns. Their texts come later from
    // buildMeterCaptions.
    m_pages->addTab(
        balancePage({QStringLiteral("rs1"), QStringLiteral("ls1"), QStringLiteral("db1"),
                     QStringLiteral("mq1")},
                    QStringLiteral("说明：此功能用来对应水费盈亏报表的核算，如果每户只有"),
                    QStringLiteral("一个水表则默认冷水表费用的统计核算，方便计算冷水盈亏。")),
        QStringLiteral("水费盈亏对应"));
    m_pages->addTab(
        balancePage({QStringLiteral("rs11"), QStringLiteral("ls11"), QStringLiteral("db11"),
                     QStringLiteral("mq11")},
                    QStringLiteral("说明：此功能用来对应电费盈亏报表的核算，如果每户只有"),
                    QStringLiteral("一个电表则默认电表费用的统计核算，方便计算电费盈亏。")),
        QStringLiteral("电费盈亏对应"));
    m_pages->addTab(thresholdPage(), QStringLiteral("水电异常设置"));
    m_pages->addTab(namesPage(), QStringLiteral("名称参数"));
    m_pages->addTab(otherPage(), QStringLiteral("其他参数"));

    m_dontShow = new QCheckBox(QStringLiteral("登录时不再显示此窗体"));
    m_binder->bind(m_dontShow, QStringLiteral("iszc"));
    m_ok = new QPushButton(QStringLiteral("确定"));
    m_ok->setAutoDefault(true); // Enter on the button saves; Enter in a box moves on
    connect(m_ok, &QPushButton::clicked, this, &TfrmSystem2::confirm);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_dontShow);
    bottom->addStretch();
    bottom->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(bottom);

    // The INI values are read once, into plain boxes.
    const SystemSettings::IniValues ini = SystemSettings::IniValues::read(
        AppPaths::path(AppFile::FieldsIni), AppPaths::path(AppFile::LoginIni));
    // The fee names are read in the order field0, field01, field1, field2 into fee boxes one to
    // four, and confirm writes them back in the same order.
    const QString names[4] = {ini.field0, ini.field01, ini.field1, ini.field2};
    for (int i = 0; i < 4; ++i)
        m_feeNames[i]->setText(names[i]);
    m_meterNames[0]->setText(ini.ls);
    m_meterNames[1]->setText(ini.db);
    // These lookups need otherPage to have inserted all five keys; a missing key would yield a
    // null pointer.
    m_switches.value(QStringLiteral("qxcb"))->setChecked(ini.qxcb);
    m_switches.value(QStringLiteral("fyx_sf"))->setChecked(ini.fyx_sf);
    m_switches.value(QStringLiteral("dy_tf"))->setChecked(ini.dy_tf);
    m_switches.value(QStringLiteral("is_dy_sf"))->setChecked(ini.is_dy_sf);
    m_switches.value(QStringLiteral("auto_backup"))->setChecked(ini.autoBackup);

    // This runs after every page exists, so each line edit, spin box and checkbox, including the
    // 不再显示 box, gets eventFilter's Enter and focus-out handling.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w) ||
            qobject_cast<QCheckBox*>(w))
            watch(w);
    resize(780, 400);
}

// m_saved is set only by a confirm whose save succeeded.
TfrmSystem2::~TfrmSystem2() {
    // Closed without "确定": what was typed is dropped, so no later post of the shared settings
    // row saves it by accident.
    if (!m_saved && m_cs && (m_cs->state() == Dataset::State::Edit))
        m_cs->cancel();
}

QWidget* TfrmSystem2::basicPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* company = new QFormLayout;
    m_company = new QLineEdit;
    m_company->setObjectName(QStringLiteral("comp"));
    m_company->setMaxLength(100);
    m_binder->bind(m_company, QStringLiteral("comp"));
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("lxdh"));
    m_phone->setMaxLength(50);
    m_binder->bind(m_phone, QStringLiteral("lxdh"));
    company->addRow(QStringLiteral("公司名称："), m_company);
    company->addRow(QStringLiteral("联系电话："), m_phone);
    v->addLayout(company);

    auto* day = new QHBoxLayout;
    m_settlementDay = new QSpinBox;
    m_settlementDay->setObjectName(QStringLiteral("mrjz"));
    // Range -1 to 28. Following the notes below, -1 means settle on the move-in day, 0 means month
    // end, and 1 to 28 is a day of the month.
    m_settlementDay->setRange(-1, 28);
    m_binder->bind(m_settlementDay, QStringLiteral("mrjz"));
    day->addWidget(new QLabel(QStringLiteral("默认每月结算时间：")));
    day->addWidget(m_settlementDay);
    day->addWidget(new QLabel(QStringLiteral("（号）")));
    auto* money = new QCheckBox(QStringLiteral("金额取整"));
    money->setObjectName(QStringLiteral("ismoney"));
    m_binder->bind(money, QStringLiteral("ismoney"));
    day->addSpacing(24);
    day->addWidget(money);
    day->addStretch();
    v->addLayout(day);
    v->addWidget(note(QStringLiteral("（为-1表示什么时候入住就什么时候结算收费，为零则表示月底")));
    v->addWidget(note(QStringLiteral("结算费用， 输入结算时间范围是0－28号）")));

    auto* group = new QGroupBox(QStringLiteral("房屋信息四项费用名称（最多输入4个中文字）"));
    auto* grid = new QGridLayout(group);
    static const char* const captions[4] = {"费用一名称：", "费用二名称：", "费用三名称：",
                                            "费用四名称："};
    for (int i = 0; i < 4; ++i) {
        m_feeNames[i] = new QLineEdit;
        // Each validator watches its own box, so the rule that lets a value shrink applies to each
        // box separately.
        m_feeNames[i]->setValidator(
            new GbkLengthValidator(SystemSettings::kFeeNameBytes, m_feeNames[i]));
        // The boxes go two per row: fee i sits at row i/2, its label in column (i%2)*2 and its box
        // in the next column. Fee three (i=2) lands in row 1, columns 0 and 1.
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i])), i / 2, (i % 2) * 2);
        grid->addWidget(m_feeNames[i], i / 2, (i % 2) * 2 + 1);
    }
    v->addWidget(group);
    v->addStretch();
    return page;
}

// The box is registered in m_utility under its column, which is how eventFilter knows to run the
// number rule on focus-out. Its object name is the column, which leaveNumberBox uses to write a
// corrected value back.
QLineEdit* TfrmSystem2::numberBox(const QString& column) {
    auto* e = new QLineEdit;
    e->setObjectName(column);
    e->setMaximumWidth(120);
    m_binder->bind(e, column);
    m_utility.insert(column, e);
    return e;
}

// The captions start empty and are filled by buildMeterCaptions each time the dialog is shown.
QWidget* TfrmSystem2::pricePage(int firstColumn) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const QStringList& u = SystemSettings::utilityColumns();
    for (int i = 0; i < 4; ++i) {
        // firstColumn 0 gives columns 0 to 3, and firstColumn 4 gives columns 4 to 7.
        const QString column = u[firstColumn + i];
        auto* caption = new QLabel;
        m_utilityCaptions.insert(column, caption);
        grid->addWidget(caption, i, 0, Qt::AlignRight);
        grid->addWidget(numberBox(column), i, 1);
        // Row i uses kUnits[i] on both price pages, so rows line up with the same four meters.
        grid->addWidget(new QLabel(QString::fromUtf8(kUnits[i])), i, 2);
    }
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* TfrmSystem2::balancePage(const QStringList& columns, const QString& note1,
                                  const QString& note2) {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    for (const QString& column : columns) {
        auto* box = new QCheckBox;
        box->setObjectName(column);
        m_binder->bind(box, column);
        m_balance.insert(column, box);
        row->addWidget(box);
    }
    row->addStretch();
    v->addLayout(row);
    v->addSpacing(12);
    v->addWidget(note(note1));
    v->addWidget(note(note2));
    v->addStretch();
    return page;
}

QWidget* TfrmSystem2::thresholdPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const QStringList& u = SystemSettings::utilityColumns();
    for (int i = 0; i < 4; ++i) {
        // Columns 8 to 11 hold one threshold per meter, in the same meter order as the price
        // columns.
        const QString column = u[8 + i];
        auto* caption = new QLabel;
        m_utilityCaptions.insert(column, caption);
        grid->addWidget(caption, i, 0, Qt::AlignRight);
        grid->addWidget(numberBox(column), i, 1);
        grid->addWidget(new QLabel(QStringLiteral("为异常(零为不设置异常)")), i, 2);
    }
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* TfrmSystem2::namesPage() {
    // The meter names are shown for reference only: they name columns of every grid and form
    // and are kept as fields.ini has them.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("房屋信息水电表名称（最多输入2个中文字）"));
    auto* form = new QFormLayout(group);
    for (int i = 0; i < 2; ++i) {
        m_meterNames[i] = new QLineEdit;
        m_meterNames[i]->setReadOnly(true);
        m_meterNames[i]->setValidator(
            new GbkLengthValidator(SystemSettings::kMeterNameBytes, m_meterNames[i]));
        form->addRow(i == 0 ? QStringLiteral("表一名称：") : QStringLiteral("表二名称："),
                     m_meterNames[i]);
    }
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget* TfrmSystem2::otherPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // Each key serves as the checkbox's object name and its m_switches key. Each also matches an
    // IniValues field that the constructor reads and confirm writes.
    static const struct {
        const char* key;
        const char* caption;
    } switches[] = {
        {"qxcb", "水电费每月都必需收取（不打勾则水电跟租金一样，按月、季度或年收取）。"},
        {"fyx_sf", "管理费、卫生费等费用项每月都收。"},
        {"dy_tf", "退房功能点确定马上打印退房单（不勾则退房单到错误纠正的退房纠正补打）。"},
        {"is_dy_sf", "租户交钱功能点收费按钮后马上打印收费单。"},
        {"auto_backup", "退出系统时自动备份数据（每天一份，保存在 BackUp 文件夹，保留最近30份）。"},
    };
    for (const auto& s : switches) {
        auto* box = new QCheckBox(QString::fromUtf8(s.caption));
        box->setObjectName(QLatin1String(s.key));
        m_switches.insert(QLatin1String(s.key), box);
        v->addWidget(box);
    }
    v->addStretch();
    return page;
}

// Reads the meter names fresh from fields.ini and captions every price label, threshold label and
// balance checkbox, so it needs at least four names. Column i uses name i%4: column 5, the second
// shop price, gets names[1] plus 单价：, and column 9 gets names[1] plus 前后月用量差大于等于：.
void TfrmSystem2::buildMeterCaptions() {
    const QStringList names = SystemSettings::meterNames(AppPaths::path(AppFile::FieldsIni));
    const QStringList& u = SystemSettings::utilityColumns();
    for (int i = 0; i < 12; ++i) {
        const QString& name = names[i % 4];
        // value gives null for a column without a label, and the if skips it.
        if (QLabel* l = m_utilityCaptions.value(u[i]))
            l->setText(i < 8 ? name + QStringLiteral("单价：")
                             : name + QStringLiteral("前后月用量差大于等于："));
    }
    static const char* const water[4] = {"rs1", "ls1", "db1", "mq1"};
    static const char* const power[4] = {"rs11", "ls11", "db11", "mq11"};
    for (int i = 0; i < 4; ++i) {
        // The first three captions end in 费用+ and the fourth in 费用, so the row of four boxes reads
        // as one chain joined by plus signs.
        const QString caption =
            names[i] + (i < 3 ? QStringLiteral("费用+") : QStringLiteral("费用"));
        m_balance.value(QLatin1String(water[i]))->setText(caption);
        m_balance.value(QLatin1String(power[i]))->setText(caption);
    }
}

// Each show goes back to the first tab and rebuilds the captions from the file. When a settings
// row exists, it also puts the first row into edit mode and reloads the bound controls.
void TfrmSystem2::showEvent(QShowEvent* event) {
    m_pages->setCurrentIndex(0);
    buildMeterCaptions();
    // With an empty or closed dataset the controls keep what they were built with, and the row is
    // not put into edit mode.
    if (m_cs && m_cs->isOpen() && !m_cs->isEmpty()) {
        m_cs->first();
        m_cs->edit();
        m_binder->refresh();
    }
    QDialog::showEvent(event);
}

void TfrmSystem2::watch(QWidget* control) {
    control->installEventFilter(this);
}

// The text goes through LeaveRules::LeaveNumberBox. Only when the result differs is the kept text
// shown and written into the settings column named by the box.
void TfrmSystem2::leaveNumberBox(QLineEdit* box) {
    bool ok = false;
    const QString kept = LeaveRules::LeaveNumberBox(box->text(), &ok);
    if (kept != box->text()) {
        box->setText(kept);
        if (m_cs)
            m_cs->setValue(box->objectName(), kept);
    }
}

bool TfrmSystem2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only the number boxes registered by numberBox get the rule on losing focus. It runs
        // inside guarded, like the dialog's other handlers.
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && m_utility.contains(e->objectName()))
            guarded([&] { leaveNumberBox(e); });
    } else if (event->type() == QEvent::KeyPress) {
        // Enter moves on to the next control, as Tab does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSystem2::confirm() {
    guarded([this] {
        if (!m_cs || !DM)
            return;
        // The box being typed in is left first, so its rule runs before the save reads it.
        m_ok->setFocus();
        // This covers only the INI half, taken from the plain boxes; the bound columns travel in
        // m_cs. SystemSettings::save receives both, plus the two INI paths.
        SystemSettings::IniValues ini;
        ini.field0 = m_feeNames[0]->text();
        ini.field01 = m_feeNames[1]->text();
        ini.field1 = m_feeNames[2]->text();
        ini.field2 = m_feeNames[3]->text();
        ini.ls = m_meterNames[0]->text();
        ini.db = m_meterNames[1]->text();
        ini.qxcb = m_switches.value(QStringLiteral("qxcb"))->isChecked();
        ini.fyx_sf = m_switches.value(QStringLiteral("fyx_sf"))->isChecked();
        ini.dy_tf = m_switches.value(QStringLiteral("dy_tf"))->isChecked();
        ini.is_dy_sf = m_switches.value(QStringLiteral("is_dy_sf"))->isChecked();
        ini.autoBackup = m_switches.value(QStringLiteral("auto_backup"))->isChecked();
        // After a failed save m_saved stays false, and the dialog stays open, so the destructor
        // still cancels any pending edit when it closes.
        if (!SystemSettings::save(DM->connection(), *m_cs, ini, AppPaths::path(AppFile::FieldsIni),
                                  AppPaths::path(AppFile::LoginIni)))
            return;
        // This is set before accept, so the destructor does not cancel what was just saved.
        m_saved = true;
        showInfo(SystemSettings::savedText());
        accept();
        // After a successful save the main window is asked to end without its exit backup.
        if (TfrmMain* main = TfrmMain::instance())
            main->endWithoutBackup();
    });
}
