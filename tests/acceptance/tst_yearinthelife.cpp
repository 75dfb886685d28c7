// A year in the life of an office, driven through the program's own windows on a fresh data
// folder: two buildings, room types and twelve rooms; six tenants; check-ins of every payment
// type; twelve months of readings and payments; two check-outs; backup, clearing and restore.
// At fixed points the home counters, the account journal, the twelve-month table and the
// balances are compared with the figures worked out by hand in the tables below.
//
// The steps are the test functions, run in order on one office.

#include "ConnectedHome.h"
#include "PickerDriver.h"
#include "PromptRecorder.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmMain_tp.h"
#include "app/ui/TfrmSjql.h"
#include "app/ui/TfrmSmallForm.h"
#include "app/ui/WindowRegistry.h"
#include "billing/ui/TfrmAbnormalUsage.h"
#include "billing/ui/TfrmBatchReading.h"
#include "billing/ui/TfrmOperation.h"
#include "billing/ui/TfrmSf.h"
#include "billing/ui/TfrmSf1.h"
#include "billing/ui/TfrmSf_sub.h"
#include "billing/ui/TfrmYskbg.h"
#include "data/BrowseModel.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/ui/AmountEdit.h"
#include "leasing/ui/TfrmRz.h"
#include "leasing/ui/TfrmSfTf.h"
#include "leasing/ui/TfrmTf_sub.h"
#include "masterdata/ui/TfrmBaseinfo.h"
#include "masterdata/ui/TfrmClient.h"
#include "masterdata/ui/TfrmFw.h"
#include "reports/ui/ReportGrid.h"
#include "reports/ui/TfrmStat_mx.h"
#include "reports/ui/TfrmStat_mx3_1.h"
#include "services/Clock.h"
#include "services/IdNumber.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Command = EditWindowBase::Command;

QString t(const char* text) {
    return QString::fromUtf8(text);
}

// --- the office, as worked out by hand -------------------------------------------------------

// Every room: cold water 5 a unit, electricity 1 a unit.
struct RoomPlan {
    const char* building;
    const char* number;
    const char* type;
    int rent;
    int fee; // the first fixed fee, monthly
};
const RoomPlan kRooms[] = {
    {"B1", "101", "单间", 1000, 50},    {"B1", "102", "单间", 800, 40},
    {"B1", "103", "单间", 900, 0},      {"B1", "104", "复式", 1500, 80},
    {"B1", "105", "复式", 1500, 80},    {"B1", "106", "一室一厅", 1200, 60},
    {"B2", "201", "一室一厅", 700, 30}, {"B2", "202", "单间", 620, 31},
    {"B2", "203", "一室一厅", 900, 60}, {"B2", "204", "单间", 500, 20},
    {"B2", "205", "单间", 500, 20},     {"B2", "206", "复式", 1300, 70},
};

struct TenantPlan {
    const char* name;
    const char* idFirst17;
    const char* phone;
};
const TenantPlan kTenants[] = {
    {"张一", "11010519851224001", "13900000001"}, {"王二", "11010519790315002", "13900000002"},
    {"李三", "11010519900708003", "13900000003"}, {"赵四", "11010519820101004", "13900000004"},
    {"钱五", "11010519950520005", "13900000005"}, {"孙六", "11010519881111006", "13900000006"},
};

// The check-ins. The window proposes the day before the start as the settlement day, so a
// lease from the 10th settles on the 9th and its first month is a whole one.
//   B1#101 monthly, 01-10, day 9: rent 1000 and fee 50; paid until 02-09.
//   B1#102 quarterly, 01-10: 3 x 800 = 2400, 3 x 40 = 120; paid until 04-09.
//   B1#103 daily, 01-10 to 01-14 at 80 a day: 4 x 80 = 320, deposit 200; paid until 01-14.
//   B2#201 yearly, 01-10: 12 x 700 = 8400, 12 x 30 = 360; paid until 2026-01-09.
//   B2#202 monthly, 01-10, settlement day 0: 22 of 31 days, 620 x 22/31 = 440, 31 x 22/31 =
//          22; paid until the end of January.
//   B2#203 monthly, starting mid-month on 01-16, day 15: 900 and 60, deposit 1000; paid until
//          02-15.
struct LeasePlan {
    const char* room;
    const char* tenant;
    const char* type;
    QDate start;
    int settlementDay; // -1: as the window proposes
    double dailyRent;  // 按天交租 only
    QDate end;         // 按天交租 only
    double deposit;
    // By hand:
    double rent;  // yjfy
    double fee;   // rzds
    double total; // hj
    QDate paidUntil;
};
const LeasePlan kLeases[] = {
    {"B1#101", "张一", "月交租", {2025, 1, 10}, -1, 0, {}, 0, 1000, 50, 1050, {2025, 2, 9}},
    {"B1#102", "王二", "季度交租", {2025, 1, 10}, -1, 0, {}, 0, 2400, 120, 2520, {2025, 4, 9}},
    {"B2#201", "赵四", "年交租", {2025, 1, 10}, -1, 0, {}, 0, 8400, 360, 8760, {2026, 1, 9}},
    {"B2#202", "钱五", "月交租", {2025, 1, 10}, 0, 0, {}, 0, 440, 22, 462, {2025, 1, 31}},
    {"B1#103",
     "李三",
     "按天交租",
     {2025, 1, 10},
     -1,
     80,
     {2025, 1, 14},
     200,
     320,
     0,
     520,
     {2025, 1, 14}},
    {"B2#203", "孙六", "月交租", {2025, 1, 16}, -1, 0, {}, 1000, 900, 60, 1960, {2025, 2, 15}},
};

// One month's bills. Readings start at 0 at the check-in; cold water grows by 6 units a month
// (30), electricity by 80 (80), except where noted. A bill is rent + fee + cold water +
// electricity + the balance carried from the bill before.
struct BillPlan {
    const char* room;
    int cold;      // reading typed
    int power;     // reading typed
    double due;    // the receivable the payment dialog shows
    double paid;   // what the tenant hands over
    bool replaced; // the cold-water meter was replaced: the new meter reads `cold`, usage 6
    bool single;   // read through the reading window instead of the batch grid
    bool abnormal; // the reading is flagged and the question answered Yes
};
struct MonthPlan {
    int year, month;
    QList<BillPlan> bills;
};

// Monthly B1#101: 1000 + 50 + 30 + 80 = 1160; July uses 180 units (1260), August 130 (1210).
// Quarterly B1#102 every third month: 2400 + 120 + 18 x 5 + 240 = 2850.
// Yearly B2#201 in January 2026: 8400 + 360 + 72 x 5 + 960 = 10080.
// Monthly B2#202 (billed from January: its paid-until date ends January): 620 + 31 + 30 + 80 =
// 761; its cold meter is replaced in June (new meter at 2, 6 units used).
// Monthly B2#203: 900 + 60 + 30 + 80 = 1070; pays 1000 in April, so May shows 1070 + 70 = 1140.
QList<MonthPlan> yearPlan() {
    QList<MonthPlan> plan;
    auto b = [](const char* room, int cold, int power, double due, double paid = -1) {
        return BillPlan{room, cold, power, due, paid < 0 ? due : paid, false, false, false};
    };
    plan.append({2025, 1, {b("B2#202", 6, 80, 761)}});
    for (int m = 2; m <= 12; ++m) {
        MonthPlan p{2025, m, {}};
        const int k1 = m - 1; // months of B1#101 and B2#203 since the check-in
        int power1 = 80 * k1;
        if (m == 7)
            power1 += 100;
        if (m >= 8)
            power1 += 150;
        double due1 = 1160;
        if (m == 7)
            due1 = 1260;
        if (m == 8)
            due1 = 1210;
        BillPlan first = b("B1#101", 6 * k1, power1, due1);
        first.single = m == 3;
        first.abnormal = m == 7;
        p.bills << first;
        if (m % 3 == 1)
            p.bills << b("B1#102", 6 * k1, 80 * k1, 2850);
        BillPlan fifth = b("B2#202", m < 6 ? 6 * m : 2 + 6 * (m - 6), 80 * m, 761);
        fifth.replaced = m == 6;
        fifth.single = m == 6;
        p.bills << fifth;
        if (m <= 8)
            p.bills << b("B2#203", 6 * k1, 80 * k1, m == 5 ? 1140 : 1070, m == 4 ? 1000 : -1);
        plan << p;
    }
    plan.append({2026,
                 1,
                 {b("B1#101", 72, 80 * 12 + 150, 1160), b("B1#102", 72, 960, 2850),
                  b("B2#201", 72, 960, 10080), b("B2#202", 2 + 6 * 7, 80 * 13, 761)}});
    return plan;
}

// --- driving the windows ----------------------------------------------------------------------

// Runs `step` on the modal window of type W as soon as it is up.
template <class W> void whenShown(std::function<void(W*)> step, int triesLeft = 3000) {
    QTimer::singleShot(10, [step, triesLeft] {
        W* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (w && w->isVisible()) {
            step(w);
            // A failed check must not leave the test waiting on open windows.
            if (QTest::currentTestFailed())
                while (QWidget* open = QApplication::activeModalWidget())
                    open->close();
            return;
        }
        QVERIFY2(triesLeft > 0, W::staticMetaObject.className());
        if (triesLeft > 0)
            whenShown<W>(step, triesLeft - 1);
    });
}

// Answers the file dialog that comes up next with `path`, typed into its name box. The dialog
// fills its lists from the disk in the background, which may reset the box; it is answered
// again until it has gone.
void answerFileDialog(const QString& path, int triesLeft = 3000) {
    QTimer::singleShot(10, [path, triesLeft] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            static_cast<QDialog*>(d)->accept();
            if (!d->isVisible())
                return;
        }
        QVERIFY2(triesLeft > 0, "no file dialog answered");
        if (triesLeft > 0)
            answerFileDialog(path, triesLeft - 1);
    });
}

// The line edit placed right of the label `caption` in its grid.
QLineEdit* boxBeside(QWidget* window, const QString& caption) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout());
        if (label->text() != caption || !grid)
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        if (QLayoutItem* item = grid->itemAtPosition(row, column + 1))
            if (auto* box = qobject_cast<QLineEdit*>(item->widget()))
                return box;
    }
    return nullptr;
}

void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void click(QAbstractButton* b) {
    QVERIFY(b);
    QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types `text` key by key (Chinese characters as an input method delivers them).
void typeText(QWidget* box, const QString& text) {
    box->setFocus(Qt::TabFocusReason);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the text of a box and leaves it with Tab.
void retype(QWidget* box, const QString& text) {
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(box))
        s->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    typeText(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Picks `text` in a drop-down with the keyboard.
void choose(QComboBox* box, const QString& text) {
    box->setFocus();
    const int wanted = box->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(text));
    QTest::keyClick(box, Qt::Key_Home);
    while (box->currentIndex() < wanted)
        QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), text);
}

// Makes the row whose cell in `column` reads `text` current.
bool selectRow(QTableView* grid, int column, const QString& text) {
    QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString() == text) {
            grid->setCurrentIndex(m->index(r, column));
            return true;
        }
    return false;
}

QString idNumber(const char* first17) {
    const QString head = QString::fromLatin1(first17);
    return head + IdCheckChar(head + QLatin1Char('0'));
}

// The business tables: every table of the database but the audit trail, row by row.
QMap<QString, QStringList> businessTables(const QSqlDatabase& db) {
    QMap<QString, QStringList> out;
    QSqlQuery names(db);
    names.exec(QStringLiteral("select name from sqlite_master where type='table' and "
                              "name not like 'sqlite_%' and name<>'audit_log' order by name"));
    while (names.next()) {
        const QString table = names.value(0).toString();
        QSqlQuery rows(db);
        rows.exec(QStringLiteral("select * from \"%1\" order by 1").arg(table));
        QStringList lines;
        while (rows.next()) {
            QStringList cells;
            for (int c = 0; c < rows.record().count(); ++c)
                cells << rows.value(c).toString();
            lines << cells.join(u'|');
        }
        out.insert(table, lines);
    }
    return out;
}

} // namespace

class TestYearInTheLife : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void buildingsAndRoomTypes();
    void twelveRooms();
    void tenants();
    void checkIns();
    void homeCountersAfterTheCheckIns();
    void twelveMonths();
    void correctionsInJanuary();
    void yearFigures();
    void backUpClearRestore();

private:
    void dispatch(int formKind, const QString& caption);
    qint64 idOf(const QString& sql);
    QVariant value(const QString& sql) { return m_office->scalar(sql); }
    void readMonth(const MonthPlan& month);
    void readSingle(const BillPlan& bill, int year, int month);
    void pay(const BillPlan& bill);
    void dailyTenantLeaves();
    void checkOut(const QString& room, int cold, int power, bool payFirst, double refund);
    void compareCounters(int empty, int reminders, int arrears);

    std::unique_ptr<ConnectedHome> m_office;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<TfrmMain> m_main;
    QTemporaryDir m_backups;
};

void TestYearInTheLife::initTestCase() {
    LoadRegionCodes(QStringLiteral(QUILLORY_SOURCE_DIR "/share/regioncode.dat"));
    Clock::setToday(QDate(2025, 1, 6));
    m_office = std::make_unique<ConnectedHome>();
    m_prompt = std::make_unique<PromptRecorder>();
    RuntimeSettings& s = m_office->dm.settings();
    s.operatorName = t("王会计");
    s.comp = t("安居公司");
    s.ls = t("冷水");
    s.db = t("电表");
    s.field0 = t("管理费");
    s.dy_tf.clear();
    WindowRegistry::registerProgramWindows();
    m_main = std::make_unique<TfrmMain>();
    m_main->setLoginOnShow(false);
    m_main->resize(1280, 800);
    m_main->show();
}

void TestYearInTheLife::cleanupTestCase() {
    m_main.reset();
    m_prompt.reset();
    m_office.reset();
    Clock::reset();
}

void TestYearInTheLife::dispatch(int formKind, const QString& caption) {
    RuntimeSettings& s = m_office->dm.settings();
    s.previousFormKind = 68;
    s.formKind = formKind;
    s.formCaption = caption;
}

qint64 TestYearInTheLife::idOf(const QString& sql) {
    return value(sql).toLongLong();
}

void TestYearInTheLife::buildingsAndRoomTypes() {
    dispatch(81, t("房屋楼栋设置"));
    {
        TfrmBaseinfo w;
        showActive(w);
        for (const auto& [number, address] :
             {std::pair{"B1", "东湖路1号"}, std::pair{"B2", "西湖路2号"}}) {
            click(w.commandButton(Command::New));
            typeText(w.control(t("expand4")), t(number));
            typeText(w.control(t("code")), t(address));
            click(w.commandButton(Command::Save));
        }
    }
    dispatch(66, t("房屋类型"));
    {
        TfrmBaseinfo w;
        showActive(w);
        click(w.commandButton(Command::New));
        typeText(w.control(t("code")), t("复式"));
        click(w.commandButton(Command::Save));
    }
    QCOMPARE(m_prompt->texts, QStringList());
    QCOMPARE(value(t("select group_concat(expand4||':'||code, ',') from (select * from baseinfo "
                     "where flag=16 and expand4 like 'B%' order by expand4)"))
                 .toString(),
             t("B1:东湖路1号,B2:西湖路2号"));
    QCOMPARE(value(t("select count(*) from baseinfo where flag=13 and code='复式'")).toInt(), 1);
}

void TestYearInTheLife::twelveRooms() {
    dispatch(14, t("房屋信息"));
    TfrmFw w;
    showActive(w);
    for (const RoomPlan& r : kRooms) {
        click(w.commandButton(Command::New));
        choose(w.buildingBox(), t(r.building));
        typeText(w.codeBox(), t(r.number));
        choose(w.roomTypeBox(), t(r.type));
        retype(w.control(t("expand5")), QString::number(r.rent));
        retype(w.control(t("expand13")), QString::number(r.fee));
        retype(w.control(t("z2")), t("5"));
        retype(w.control(t("z3")), t("1"));
        click(w.commandButton(Command::Save));
        QVERIFY2(m_prompt->texts.isEmpty(), qPrintable(m_prompt->texts.join(u'\n')));
    }
    QCOMPARE(w.gridModel()->rowCount(), 12);
    QCOMPARE(value(t("select count(*) from baseinfo where flag=4 and cast(z2 as real)=5 and "
                     "cast(z3 as real)=1 and ifnull(expand10,0)=0"))
                 .toInt(),
             12);
    QCOMPARE(value(t("select expand5||'/'||expand13||'/'||fwlx from baseinfo where flag=4 and "
                     "code='B2#202'"))
                 .toString(),
             t("620/31/单间"));
}

void TestYearInTheLife::tenants() {
    dispatch(13, t("客户资料"));
    TfrmClient w;
    showActive(w);
    bool first = true;
    for (const TenantPlan& p : kTenants) {
        click(w.commandButton(Command::New));
        typeText(w.control(t("name")), t(p.name));
        if (first) {
            // A number with letters in it is refused as the box is left.
            typeText(w.control(t("expand2")), t("1101051985ABC"));
            QTest::keyClick(w.control(t("expand2")), Qt::Key_Tab);
            QCOMPARE(m_prompt->texts, QStringList{t("输入不正确,请输入数值型!")});
            m_prompt->clear();
            first = false;
        }
        retype(w.control(t("expand2")), idNumber(p.idFirst17));
        typeText(w.control(t("expand4")), t(p.phone));
        click(w.commandButton(Command::Save));
        QVERIFY2(m_prompt->texts.isEmpty(), qPrintable(m_prompt->texts.join(u'\n')));
    }
    QCOMPARE(value(t("select count(*) from baseinfo where flag=2 and istrue=1")).toInt(), 6);
    // The number typed last is the one kept, with the birth date read from it.
    QCOMPARE(value(t("select expand2||'/'||expand9 from baseinfo where flag=2 and name='张一'"))
                 .toString(),
             idNumber("11010519851224001") + t("/1985-12-24"));
}

void TestYearInTheLife::checkIns() {
    dispatch(14, t("房屋信息"));
    TfrmFw rooms(m_main.get());
    showActive(rooms);
    for (const LeasePlan& l : kLeases) {
        Clock::setToday(l.start);
        const qint64 tenant =
            idOf(t("select id from baseinfo where flag=2 and name='%1'").arg(t(l.tenant)));
        QVERIFY(selectRow(rooms.grid(), 1, t(l.room)));
        PickerDriver clientPicker;
        bool saved = false;
        whenShown<TfrmRz>([&](TfrmRz* w) {
            clientPicker.chooseClient(tenant);
            QTest::mouseClick(w->pickTenantButton(), Qt::LeftButton);
            // Back in the check-in window once the picker is gone.
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            auto* type = qobject_cast<QComboBox*>(w->control(t("jzlx")));
            type->setFocus();
            type->setCurrentText(t(l.type));
            QTest::keyClick(type, Qt::Key_Tab);
            if (l.settlementDay >= 0)
                retype(w->control(t("jfdate")), QString::number(l.settlementDay));
            if (l.end.isValid()) {
                auto* end = qobject_cast<QDateEdit*>(w->control(t("enddate")));
                end->setFocus();
                end->setDate(l.end);
                QTest::keyClick(end, Qt::Key_Tab);
                retype(w->control(t("fwzj")), QString::number(l.dailyRent));
            }
            if (l.deposit > 0)
                retype(w->control(t("sbyj")), QString::number(l.deposit));
            // 确定; the questions about printing are answered No.
            QTest::mouseClick(w->saveButton(), Qt::LeftButton);
            saved = !w->isVisible();
            if (w->isVisible())
                w->close();
        });
        click(rooms.linkedButton(TfrmFw::Linked::CheckIn));
        QVERIFY2(clientPicker.answered(), qPrintable(clientPicker.error()));
        QVERIFY2(saved, qPrintable(m_prompt->texts.join(u'\n')));
        QCOMPARE(m_prompt->texts,
                 (QStringList{t("入住登记已保存。是否打印入住合同?"), t("是否打印入住收据?")}));
        m_prompt->clear();

        const QString lease = t("select %1 from client_into where istrue=1 and fw_code='%2'");
        QCOMPARE(value(lease.arg(t("zkhname"), t(l.room))).toString(), t(l.tenant));
        QCOMPARE(value(lease.arg(t("jzlx"), t(l.room))).toString(), t(l.type));
        QCOMPARE(value(lease.arg(t("yjfy"), t(l.room))).toDouble(), l.rent);
        QCOMPARE(value(lease.arg(t("rzds"), t(l.room))).toDouble(), l.fee);
        QCOMPARE(value(lease.arg(t("hj"), t(l.room))).toDouble(), l.total);
        QCOMPARE(value(lease.arg(t("zjyxq_zx"), t(l.room))).toDate(), l.paidUntil);
        QCOMPARE(value(t("select zjyxq from baseinfo where flag=4 and code='%1'").arg(t(l.room)))
                     .toDate(),
                 l.paidUntil);
        if (QByteArray(l.room) == "B1#103")
            dailyTenantLeaves(); // before the mid-month tenant arrives
    }
    QCOMPARE(value(t("select count(*) from baseinfo where flag=4 and expand10=1")).toInt(), 5);
}

void TestYearInTheLife::checkOut(const QString& room, int cold, int power, bool payFirst,
                                 double refund) {
    dispatch(14, t("房屋信息"));
    TfrmFw rooms(m_main.get());
    showActive(rooms);
    QVERIFY(selectRow(rooms.grid(), 1, room));
    bool confirmed = false;
    whenShown<TfrmTf_sub>([&](TfrmTf_sub* readings) {
        QCOMPARE(readings->roomLabel()->text(), room);
        readings->currentBox(TfrmTf_sub::ColdWater)->setText(QString::number(cold));
        readings->currentBox(TfrmTf_sub::Electricity)->setText(QString::number(power));
        whenShown<TfrmSfTf>([&](TfrmSfTf* sheet) {
            if (payFirst) {
                // The bill still open is paid in the payment window the sheet opens.
                whenShown<TfrmSf>([&](TfrmSf* payment) {
                    QCOMPARE(payment->grid()->model()->rowCount(), 1);
                    payment->grid()->setCurrentIndex(payment->grid()->model()->index(0, 0));
                    whenShown<TfrmSf_sub>([&](TfrmSf_sub* dialog) {
                        QCOMPARE(dialog->receivableEdit()->text(), t("1070"));
                        dialog->receivedEdit()->setFocus();
                        dialog->receivedEdit()->selectAll();
                        QTest::keyClicks(dialog->receivedEdit(), t("1070"));
                        dialog->okButton()->click();
                    });
                    payment->button(t("收费"))->click();
                    payment->close();
                });
                sheet->okButton()->click();
                QCOMPARE(m_prompt->texts,
                         QStringList{t("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,"
                                       "再进行退房!")});
                QVERIFY(sheet->isVisible());
                m_prompt->clear();
            }
            QCOMPARE(sheet->box(t("tfje"))->text(), QString::number(refund));
            sheet->okButton()->click();
            confirmed = !sheet->isVisible();
        });
        readings->okButton()->click();
    });
    click(rooms.linkedButton(TfrmFw::Linked::CheckOut));
    QVERIFY2(confirmed, qPrintable(m_prompt->texts.join(u'\n')));
    QVERIFY2(m_prompt->texts.isEmpty(), qPrintable(m_prompt->texts.join(u'\n')));
    QCOMPARE(value(t("select tfje from tf where fw_code='%1'").arg(room)).toDouble(), refund);
    QCOMPARE(value(t("select count(*) from client_into where istrue=1 and fw_code='%1'").arg(room))
                 .toInt(),
             0);
    QCOMPARE(
        value(t("select ifnull(expand10,0) from baseinfo where flag=4 and code='%1'").arg(room))
            .toInt(),
        0);
}

// On the day the daily lease ends: 2 units of water (10) and 15 of electricity (15) are taken
// from the deposit of 200: 175 handed back.
void TestYearInTheLife::dailyTenantLeaves() {
    Clock::setToday(QDate(2025, 1, 14));
    checkOut(t("B1#103"), 2, 15, false, 175);
}

void TestYearInTheLife::compareCounters(int empty, int reminders, int arrears) {
    m_main->RefreshHomeCounters();
    auto* page = qobject_cast<TfrmMain_tp*>(m_main->homePage());
    QVERIFY(page);
    QCOMPARE(page->counterLabel(TfrmMain_tp::EmptyPage)->text(), t("空房数：%1").arg(empty));
    QCOMPARE(page->counterLabel(TfrmMain_tp::ReminderPage)->text(),
             t("抄表提醒：%1").arg(reminders));
    QCOMPARE(page->counterLabel(TfrmMain_tp::ArrearsPage)->text(), t("欠费房数：%1").arg(arrears));
}

// 2025-01-27: seven of twelve rooms empty (the daily tenant has left); B2#202 is due for its
// reading (settlement day 0 is the 31st, within five days; paid until January); nobody is
// in arrears.
void TestYearInTheLife::homeCountersAfterTheCheckIns() {
    Clock::setToday(QDate(2025, 1, 27));
    compareCounters(7, 1, 0);
}

void TestYearInTheLife::readSingle(const BillPlan& bill, int year, int month) {
    dispatch(27, t("抄表收费"));
    TfrmOperation w;
    showActive(w);
    click(w.button(t("新增抄表")));
    PickerDriver picker;
    picker.chooseRoom(
        idOf(t("select id from baseinfo where flag=4 and code='%1'").arg(t(bill.room))));
    QTest::mouseClick(w.roomPickerButton(), Qt::LeftButton);
    QVERIFY2(picker.answered(), qPrintable(picker.error()));
    QCOMPARE(w.yearBox()->value(), year);
    QCOMPARE(w.monthBox()->value(), month);
    if (bill.replaced) {
        // The first 换表 box is the cold-water meter's; its usage is typed directly.
        QCheckBox* replaced = nullptr;
        for (QCheckBox* box : w.findChildren<QCheckBox*>())
            if (box->text() == t("换表") && !replaced)
                replaced = box;
        QVERIFY(replaced);
        replaced->click();
        QLineEdit* usage = nullptr;
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            if (e->placeholderText() == t("冷水用量："))
                usage = e;
        QVERIFY(usage && usage->isVisible());
        usage->setFocus();
        usage->selectAll();
        QTest::keyClicks(usage, t("6"));
        emit usage->editingFinished();
    }
    for (const auto& [edit, reading] :
         {std::pair{w.coldWaterEdit(), bill.cold}, std::pair{w.electricityEdit(), bill.power}}) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(reading));
        emit edit->editingFinished();
    }
    click(w.button(t("保存")));
    QVERIFY2(m_prompt->texts.isEmpty(), qPrintable(m_prompt->texts.join(u'\n')));
}

void TestYearInTheLife::readMonth(const MonthPlan& month) {
    dispatch(9, t("批量抄表"));
    TfrmBatchReading batch;
    showActive(batch);
    batch.yearBox()->setValue(month.year);
    batch.monthBox()->setValue(month.month);
    click(batch.loadButton());
    bool typed = false;
    for (const BillPlan& bill : month.bills) {
        if (bill.single)
            continue;
        bool found = false;
        for (int r = 0; r < batch.model()->rowCount(); ++r) {
            if (batch.model()->index(r, BatchReadingModel::Room).data().toString() != t(bill.room))
                continue;
            QVERIFY(batch.model()->setData(batch.model()->index(r, BatchReadingModel::Cold),
                                           QString::number(bill.cold)));
            QVERIFY(batch.model()->setData(batch.model()->index(r, BatchReadingModel::Power),
                                           QString::number(bill.power)));
            const double total =
                batch.model()->index(r, BatchReadingModel::Total).data().toDouble();
            if (total != bill.due) {
                QStringList cells;
                for (int c = 0; c < batch.model()->columnCount(); ++c)
                    cells << batch.model()->index(r, c).data().toString();
                qWarning("%d-%02d: %s", month.year, month.month, qPrintable(cells.join(u' ')));
            }
            QCOMPARE(total, bill.due);
            found = true;
            typed = true;
            if (bill.abnormal)
                m_prompt->answers << true;
        }
        if (!found) {
            QStringList listed;
            for (int r = 0; r < batch.model()->rowCount(); ++r)
                listed << batch.model()->index(r, BatchReadingModel::Room).data().toString();
            QFAIL(qPrintable(t("%1 not listed for %2-%3 (%4)")
                                 .arg(t(bill.room))
                                 .arg(month.year)
                                 .arg(month.month)
                                 .arg(listed.join(u','))));
        }
    }
    if (typed) {
        click(batch.saveButton());
        for (const QString& text : m_prompt->texts)
            QVERIFY2(!text.contains(t("不能")), qPrintable(text));
        for (const BillPlan& bill : month.bills)
            if (bill.abnormal)
                QCOMPARE(
                    m_prompt->texts,
                    (QStringList{t("以下1个房号的用量异常：%1\n是否确定保存?").arg(t(bill.room)),
                                 t("已保存%1个房号的抄表记录。").arg(month.bills.size())}));
    }
    m_prompt->clear();
}

void TestYearInTheLife::pay(const BillPlan& bill) {
    dispatch(28, t("租户交钱"));
    TfrmSf window;
    showActive(window);
    window.setRoomCode(t(bill.room));
    QCOMPARE(window.grid()->model()->rowCount(), 1);
    window.grid()->setCurrentIndex(window.grid()->model()->index(0, 0));
    QString shown;
    whenShown<TfrmSf_sub>([&](TfrmSf_sub* dialog) {
        shown = dialog->receivableEdit()->text();
        AmountEdit* box = dialog->receivedEdit();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(bill.paid));
        dialog->okButton()->click();
        if (dialog->isVisible())
            dialog->returnButton()->click();
    });
    click(window.button(t("收费")));
    QCOMPARE(shown, QString::number(bill.due));
    QVERIFY2(m_prompt->texts.isEmpty(), qPrintable(m_prompt->texts.join(u'\n')));
    QCOMPARE(window.grid()->model()->rowCount(), 0);
}

void TestYearInTheLife::twelveMonths() {
    // The office flags an electricity usage that moves by 100 units or more.
    m_office->exec(t("update cs set df3=100"));
    for (const MonthPlan& month : yearPlan()) {
        Clock::setToday(month.year == 2025 && month.month == 1 ? QDate(2025, 1, 28)
                                                               : QDate(month.year, month.month, 9));
        for (const BillPlan& bill : month.bills)
            if (bill.single)
                readSingle(bill, month.year, month.month);
        readMonth(month);
        if (QTest::currentTestFailed())
            return;
        for (const BillPlan& bill : month.bills) {
            if (month.year == 2025 && month.month == 8 && QByteArray(bill.room) == "B2#203")
                continue; // paid from the check-out
            pay(bill);
            if (QTest::currentTestFailed()) {
                qWarning("%d-%02d %s", month.year, month.month, bill.room);
                return;
            }
        }
        if (month.year == 2025 && month.month == 4) {
            // The part not paid is carried by the room into the next bill.
            QCOMPARE(
                value(t("select yskye from baseinfo where flag=4 and code='B2#203'")).toDouble(),
                70.0);
        }
        if (month.year == 2025 && month.month == 7) {
            // July's jump of electricity in B1#101 is listed by the analysis.
            TfrmAbnormalUsage w;
            w.yearBox()->setValue(2025);
            w.monthBox()->setValue(7);
            showActive(w);
            QPushButton* find = nullptr;
            for (QPushButton* button : w.findChildren<QPushButton*>())
                if (button->text() == t("查询显示"))
                    find = button;
            click(find);
            QCOMPARE(w.model()->rowCount(), 1);
            QStringList cells;
            for (int c = 0; c < w.model()->columnCount(); ++c)
                cells << w.model()->index(0, c).data().toString();
            QCOMPARE(cells, (QStringList{t("B1#101"), t("张一"), t("电表"), t("180"), t("80"),
                                         t("100"), t("100")}));
        }
        if (month.year == 2025 && month.month == 8) {
            // B2#203 leaves with its August bill unpaid: the check-out sends the operator to
            // the payment first. The deposit of 1000 less the fixed fee of 60 is handed back.
            checkOut(t("B2#203"), 42, 560, true, 940);
            if (QTest::currentTestFailed())
                return;
        }
    }
    QCOMPARE(value(t("select count(*) from cb where isover=0")).toInt(), 0);
}

// January 2026: the office takes 60 off B2#201's yearly fee (360 becomes 300) after the bill
// was paid: the bill now asks 10020 of the 10080 received, and the room carries a credit of 60
// into its next bill. The same room's paid-until date is forced from 2027-01-09 to the end of
// 2026 (the forced change moves the room's date; the lease keeps its type).
void TestYearInTheLife::correctionsInJanuary() {
    Clock::setToday(QDate(2026, 1, 20));
    const QString bill = t("select %1 from cb where fw_code='B2#201' and thismonth=202601");
    const QString room = t("select %1 from baseinfo where flag=4 and code='B2#201'");
    dispatch(112, t("收费数据纠正"));
    {
        TfrmSf1 w(m_main.get());
        showActive(w);
        w.yearBox()->setValue(2026);
        w.monthBox()->setValue(1);
        w.roomFilter()->setText(t("B2#201"));
        click(w.button(t("查询显示")));
        QCOMPARE(w.grid()->model()->rowCount(), 1);
        w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
        click(w.button(t("编辑")));
        QLineEdit* fee = boxBeside(&w, t("管理费："));
        QVERIFY(fee);
        QCOMPARE(fee->text().toDouble(), 360.0);
        fee->setFocus();
        fee->selectAll();
        QTest::keyClicks(fee, t("300"));
        emit fee->editingFinished();
        QCOMPARE(boxBeside(&w, t("应收金额："))->text().toDouble(), 10020.0);
        click(w.button(t("保存")));
        QVERIFY2(m_prompt->texts.isEmpty(), qPrintable(m_prompt->texts.join(u'\n')));
    }
    QCOMPARE(value(bill.arg(t("dsf"))).toDouble(), 300.0);
    QCOMPARE(value(bill.arg(t("ysje"))).toDouble(), 10020.0);
    QCOMPARE(value(bill.arg(t("ssje"))).toDouble(), 10080.0);
    QCOMPARE(value(bill.arg(t("yskye"))).toDouble(), -60.0);
    QCOMPARE(value(room.arg(t("yskye"))).toDouble(), -60.0);

    // The forced change, from the rooms window for the room chosen there.
    QCOMPARE(value(room.arg(t("zjyxq"))).toDate(), QDate(2027, 1, 9));
    dispatch(14, t("房屋信息"));
    TfrmFw rooms(m_main.get());
    showActive(rooms);
    QVERIFY(selectRow(rooms.grid(), 1, t("B2#201")));
    bool saved = false;
    whenShown<TfrmYskbg>([&](TfrmYskbg* w) {
        QCOMPARE(w->roomFilter()->text(), t("B2#201"));
        QCOMPARE(w->typeBox()->currentText(), t("年交租"));
        click(w->button(t("编辑")));
        w->paidUntilEdit()->setDate(QDate(2026, 12, 31));
        click(w->button(t("保存")));
        saved = w->button(t("编辑"))->isEnabled();
        w->close();
    });
    click(rooms.linkedButton(TfrmFw::Linked::ForcedChange));
    QVERIFY2(saved, qPrintable(m_prompt->texts.join(u'\n')));
    QVERIFY2(m_prompt->texts.isEmpty(), qPrintable(m_prompt->texts.join(u'\n')));
    QCOMPARE(value(room.arg(t("zjyxq"))).toDate(), QDate(2026, 12, 31));
    QCOMPARE(
        value(t("select jzlx from client_into where istrue=1 and fw_code='B2#201'")).toString(),
        t("年交租"));
}

// The year's figures, by hand from the tables above (payments of January 2026 fall outside).
//   Check-ins: rent 1000 + 2400 + 320 + 8400 + 440 + 900 = 13460; fee 50 + 120 + 0 + 360 + 22 +
//     60 = 612; deposits 200 + 1000; received 15272.
//   Bills of 2025: B1#101 11 bills (9 x 1160 + 1260 + 1210 = 12910), B1#102 3 x 2850 = 8550,
//     B2#202 12 x 761 = 9132, B2#203 7 bills receivable 6 x 1070 + 1140 = 7560. Rent 11000 +
//     7200 + 7440 + 6300 = 31940; fee 550 + 360 + 372 + 420 = 1702; water 330 + 270 + 360 +
//     210 = 1170; electricity 9 x 80 + 180 + 130 + 3 x 240 + 12 x 80 + 7 x 80 = 3270.
//   Check-outs: handed back 175 + 940; deposits -200 - 1000; water 10; electricity 15; fee 60.
//   应收金额 15272 + 12910 + 8550 + 9132 + 7560 - 175 - 940 = 52309.
void TestYearInTheLife::yearFigures() {
    Clock::setToday(QDate(2026, 2, 12));
    // Empty: 7 + B2#203. Arrears: B1#101 was paid until 2026-02-09.
    compareCounters(8, 0, 1);

    TfrmStat_mx journal;
    journal.startBox()->setDate(QDate(2025, 1, 1));
    journal.endBox()->setDate(QDate(2025, 12, 31));
    showActive(journal);
    click(journal.queryButton());
    const QStringList expected{t("52309.00"), t("45400.00"), t("0.00"),
                               t("1180.00"),  t("3285.00"),  t("2374.00")};
    QStringList footers;
    for (int c = 4; c <= 9; ++c)
        footers << journal.grid()->footerText(c);
    QCOMPARE(footers, expected);

    // The twelve-month table of December 2025: B1#101 and B2#202 paid their December bills
    // (1160 and 761); nothing is unpaid.
    TfrmStat_mx3_1 table;
    table.yearBox()->setValue(2025);
    table.monthBox()->setValue(12);
    showActive(table);
    click(table.dueButton());
    DatasetModel* m = table.model();
    int paidColumn = -1, unpaidColumn = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->columns()[c].field == QLatin1String("bysf"))
            paidColumn = c;
        if (m->columns()[c].field == QLatin1String("byws"))
            unpaidColumn = c;
    }
    QVERIFY(paidColumn >= 0 && unpaidColumn >= 0);
    QCOMPARE(table.grid()->footerText(0), t("房间数：12"));
    QCOMPARE(table.grid()->footerText(paidColumn), t("1921.00"));
    QCOMPARE(table.grid()->footerText(unpaidColumn), t("0.00"));

    // Balances: only the credit of B2#201 is carried; B2#202's cold meter is the new one.
    QCOMPARE(value(t("select group_concat(code||':'||yskye) from baseinfo where flag=4 and "
                     "ifnull(yskye,0)<>0"))
                 .toString(),
             t("B2#201:-60.0"));
    QCOMPARE(value(t("select ls from cb where fw_code='B2#202' order by thismonth desc limit 1"))
                 .toDouble(),
             44.0);
}

void TestYearInTheLife::backUpClearRestore() {
    const QString target = m_backups.filePath(t("年终.jbk"));
    const QMap<QString, QStringList> before = businessTables(m_office->dm.connection().database());
    qsizetype planned = 0;
    for (const MonthPlan& month : yearPlan())
        planned += month.bills.size();
    QCOMPARE(before.value(t("cb")).size(), planned);

    dispatch(42, t("数据备份"));
    {
        TfrmSmallForm w;
        showActive(w);
        answerFileDialog(target);
        click(w.okButton());
    }
    QCOMPARE(m_prompt->texts, QStringList{t("数据备份成功!")});
    m_prompt->clear();
    QVERIFY(QFileInfo::exists(target));

    // Cleared through the home page's dialog: every room, tenant, lease and bill is gone.
    {
        TfrmSjql w;
        showActive(w);
        m_prompt->answers = {true};
        click(w.okButton());
    }
    QCOMPARE(m_prompt->texts, (QStringList{t("确定要清零吗?"), t("数据清零完毕!")}));
    m_prompt->clear();
    QCOMPARE(value(t("select count(*) from baseinfo where flag in (2,4)")).toInt(), 0);
    QCOMPARE(value(t("select count(*) from cb")).toInt(), 0);

    dispatch(43, t("数据恢复"));
    {
        TfrmSmallForm w;
        showActive(w);
        m_prompt->answers = {true};
        answerFileDialog(target);
        click(w.okButton());
    }
    QCOMPARE(m_prompt->texts, (QStringList{t("确定要恢复吗?"), t("数据恢复完毕!")}));
    m_prompt->clear();

    QString reconnect;
    if (!m_office->dm.connection().isOpen())
        QVERIFY2(m_office->dm.ConnectDatabase(QString(), &reconnect), qPrintable(reconnect));
    const QMap<QString, QStringList> after = businessTables(m_office->dm.connection().database());
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

QTEST_MAIN(TestYearInTheLife)
#include "tst_yearinthelife.moc"
