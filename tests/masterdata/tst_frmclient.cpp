/*
 * Drives the client register window TfrmClient and the combined lookup window TfrmClient1 through
 * real key and mouse events, against a database seeded by Builders. Each test checks both the
 * widgets and the rows read back with SQL. Each test first builds a Fixture, which fills the
 * runtime settings and pins Clock's date to 2026-04-10, so saved dates can be compared as literal
 * text. The recorder in the Fixture holds the prompt texts the tests compare, and answers queued
 * before a confirming command. The helpers click only enabled buttons, type one key event per
 * character, and read a model column as display text.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "masterdata/ui/TfrmClient.h"
#include "masterdata/ui/TfrmClient1.h"
#include "services/Clock.h"
#include "services/IdNumber.h"
#include "services/ui/TypeAheadList.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using Command = EditWindowBase::Command;

// ConnectedHome supplies dm, scalar() and exec(). The form kind differs per test (13 for the
// register, 1 for the combined view), so it is a constructor argument. Each test builds the
// Fixture before its window.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    explicit Fixture(int formKind) {
        RuntimeSettings& s = dm.settings();
        s.operatorName = QStringLiteral("张三");
        s.comp = QStringLiteral("安居公司");
        s.formKind = formKind;
        s.previousFormKind = 68;
        s.formCaption.clear();
        s.ls = QStringLiteral("冷水");
        s.db = QStringLiteral("电");
        // Pinning today lets the checks compare the first ten characters of expand15 and expand16
        // with '2026-04-10'.
        Clock::setToday(QDate(2026, 4, 10));
    }
    // Resets the clock so the pinned date does not carry into later tests run in the same process.
    ~Fixture() { Clock::reset(); }
};

// QVERIFY2 returns from this helper when it fails, so a disabled button fails the test with the
// button's text in the message, and the click is skipped.
void click(QAbstractButton* b) {
    QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Each character goes out as its own key click, with Qt::Key_unknown and the character as text.
// The widget therefore sees typed input, not a setText, and that is what fires the type-ahead and
// the on-leave handling. Focus is set first so the box owns the events.
void typeText(QWidget* box, const QString& text) {
    box->setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Uses DisplayRole, so formatted values such as '1400.00' are what the tests compare.
QStringList column(DatasetModel* m, int c) {
    QStringList texts;
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->data(m->index(r, c), Qt::DisplayRole).toString();
    return texts;
}

// Focus checks such as hasFocus() only hold in an active window, so this waits for activation
// before the test goes on.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TestFrmClient : public QObject {
    Q_OBJECT
private slots:
    // Loaded once before all tests; RegionName in the native-place check reads these codes.
    void initTestCase() {
        LoadRegionCodes(QStringLiteral(QUILLORY_SOURCE_DIR "/share/regioncode.dat"));
    }
    void registerAddsEditsDeletes();
    void registerSearch();
    void combinedView();
};

void TestFrmClient::registerAddsEditsDeletes() {
    Fixture f(13);
    // One existing client, so the grid starts with exactly one row.
    Builders::client(f.dm, {.name = QStringLiteral("李四")});
    TfrmClient w;
    showActive(w);
    QCOMPARE(w.inputPanel()->title(), QStringLiteral("客户资料输入框"));
    QCOMPARE(column(w.gridModel(), 0), QStringList{QStringLiteral("李四")});

    // New is expected to move focus to the name box, which the next line checks.
    click(w.commandButton(Command::New));
    QVERIFY(w.control(QStringLiteral("name"))->hasFocus());
    typeText(w.control(QStringLiteral("name")), QStringLiteral("赵六"));
    const QString first17 = QStringLiteral("11010519851224002");
    // IdCheckChar gets the 17 digits padded to 18 characters with '0', and its result becomes the
    // last character, so the number passes the check whatever the rule. The checks below expect
    // 1985-12-24 from this number as the birth date, and 110105 as the region.
    const QString number = first17 + IdCheckChar(first17 + QLatin1Char('0'));
    typeText(w.control(QStringLiteral("expand2")), number);
    // Leaving the number fills sex, birth date and native place.
    QTest::keyClick(w.control(QStringLiteral("expand2")), Qt::Key_Tab);
    QCOMPARE(qobject_cast<QComboBox*>(w.control(QStringLiteral("expand1")))->currentText(),
             QStringLiteral("女"));
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(QStringLiteral("expand9")))->text(),
             QStringLiteral("1985-12-24"));
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(QStringLiteral("expand5")))->text(),
             RegionName(QStringLiteral("110105")));
    // The spaces are there on purpose: the SQL below expects expand4 stored as '13900000000',
    // trimmed.
    typeText(w.control(QStringLiteral("expand4")), QStringLiteral(" 13900000000 "));
    click(w.commandButton(Command::Save));
    QCOMPARE(f.prompt.texts, QStringList());
    // Besides the typed fields, the save must set code to the text of the new id and stamp
    // expand15 with today. flag=2, istrue=1 and expand8=1 are the values this register is expected
    // to write. Exactly one such row must exist.
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where flag=2 and istrue=1 and "
                                     "name='赵六' and expand1='女' and expand9='1985-12-24' and "
                                     "expand4='13900000000' and code=cast(id as text) and "
                                     "expand8=1 and substr(expand15,1,10)='2026-04-10'"))
                 .toInt(),
             1);
    // The new client is appended after the existing one.
    QCOMPARE(column(w.gridModel(), 0),
             (QStringList{QStringLiteral("李四"), QStringLiteral("赵六")}));

    // 删除 keeps the record, out of the list.
    w.grid()->setCurrentIndex(w.gridModel()->index(1, 0));
    // Queued before the click, because the confirmation is asked while Delete runs; true lets the
    // delete go ahead.
    f.prompt.answers = {true};
    click(w.commandButton(Command::Delete));
    QCOMPARE(column(w.gridModel(), 0), QStringList{QStringLiteral("李四")});
    // istrue drops to 0 and expand16 gets today's date, so the row stays in the table but leaves
    // the grid.
    QCOMPARE(f.scalar(QStringLiteral("select istrue||'/'||substr(expand16,1,10) from baseinfo "
                                     "where name='赵六'"))
                 .toString(),
             QStringLiteral("0/2026-04-10"));

    // A refused save keeps the client being edited.
    click(w.commandButton(Command::New));
    // Only a name is typed; the ID number stays empty, which the save refuses.
    typeText(w.control(QStringLiteral("name")), QStringLiteral("钱七"));
    // Cleared so that only the refusal text is compared.
    f.prompt.clear();
    click(w.commandButton(Command::Save));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("身份证号不能为空!")});
    // Save still enabled shows the window is still editing after the refusal. Cancel then ends the
    // edit before the window is destroyed.
    QVERIFY(w.commandButton(Command::Save)->isEnabled());
    click(w.commandButton(Command::Cancel));
}

void TestFrmClient::registerSearch() {
    Fixture f(13);
    // Two of the three clients have ID numbers; the second one has none.
    Builders::client(
        f.dm, {.name = QStringLiteral("张三"), .idNumber = QStringLiteral("110101199003070011")});
    Builders::client(f.dm, {.name = QStringLiteral("张小三")});
    Builders::client(
        f.dm, {.name = QStringLiteral("李四"), .idNumber = QStringLiteral("220101199003070011")});
    TfrmClient w;
    showActive(w);
    // 'zs' must list only the first client, not the second one, which shares its surname.
    typeText(w.searchName(), QStringLiteral("zs"));
    TypeAheadList* list = w.typeAhead();
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("张三"));
    w.searchName()->clear();
    // With '?' the list grows to two entries, both clients of that surname, so '?' is not matched
    // literally.
    typeText(w.searchName(), QStringLiteral("Z?"));
    QCOMPARE(list->count(), 2);
    w.searchName()->clear();
    // The name box was cleared first, so only the number filter applies. '2201' matches only the
    // third client's number.
    typeText(w.searchNumber(), QStringLiteral("2201"));
    w.runQuery();
    QCOMPARE(column(w.gridModel(), 0), QStringList{QStringLiteral("李四")});
    // showAll drops the filter and brings back all three clients.
    w.showAll();
    QCOMPARE(w.gridModel()->rowCount(), 3);
}

void TestFrmClient::combinedView() {
    Fixture f(1);
    // Two rooms in one building. The first has rent 1300 and gets a lease with deposit 800, which
    // shown() must render as '800.00'.
    const qint64 room = Builders::room(
        f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1"), .rent = 1300});
    const qint64 other =
        Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    const qint64 tenant =
        Builders::client(f.dm, {.name = QStringLiteral("王五"), .phone = QStringLiteral("137")});
    const qint64 second = Builders::client(f.dm, {.name = QStringLiteral("赵六")});
    Builders::lease(f.dm, {.room = room, .client = tenant, .start = {2026, 1, 9}, .deposit = 800});
    Builders::lease(f.dm, {.room = other, .client = second, .start = {2026, 2, 1}});
    // Four bill rows for the first room. 900 and 901 belong to the current tenant and are live.
    // 902 has another contact name, and 903 has istrue=0. Only 900 and 901 should appear, newest
    // first.
    f.exec(QStringLiteral(
               "insert into cb(id, fw_id, fw_code, lxr, istrue, cb_update, zjyxq, ysje) values "
               "(900, %1, 'A1#101', '王五', 1, '2026-02-09', '2026-03-08', 1350), "
               "(901, %1, 'A1#101', '王五', 1, '2026-03-09', '2026-04-08', 1400), "
               "(902, %1, 'A1#101', '前租户', 1, '2025-03-09', '2025-04-08', 1), "
               "(903, %1, 'A1#101', '王五', 0, '2026-01-09', '2026-02-08', 2)")
               .arg(room));
    TfrmClient1 w;
    showActive(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("信息综合查询"));
    // Column 1 of the lease grid holds the room code, and column 2 the client name (used by the
    // queries below).
    QCOMPARE(column(w.leaseModel(), 1),
             (QStringList{QStringLiteral("A1#101"), QStringLiteral("A1#102")}));
    // The header text is the s.ls setting from the Fixture followed by 初始刻度, so it follows that
    // setting.
    QCOMPARE(w.leaseModel()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("冷水初始刻度"));
    // shown() reads what the window displays for a table.field key; the first lease row is current
    // when the window opens.
    QCOMPARE(w.shown(QStringLiteral("room.code")), QStringLiteral("A1#101"));
    QCOMPARE(w.shown(QStringLiteral("room.expand5")), QStringLiteral("1300"));
    QCOMPARE(w.shown(QStringLiteral("tenant.name")), QStringLiteral("王五"));
    QCOMPARE(w.shown(QStringLiteral("tenant.expand4")), QStringLiteral("137"));
    QCOMPARE(w.shown(QStringLiteral("lease.sbyj")), QStringLiteral("800.00"));
    // Only this tenant's bills of this room, newest first.
    QCOMPARE(column(w.billModel(), 0),
             (QStringList{QStringLiteral("2026-03-09"), QStringLiteral("2026-02-09")}));
    QCOMPARE(column(w.billModel(), 2),
             (QStringList{QStringLiteral("1400.00"), QStringLiteral("1350.00")}));
    QCOMPARE(w.photo()->text(), QStringLiteral("无照片"));

    // Making the second lease current switches the tenant panel to that client, who has no bills.
    w.leaseGrid()->setCurrentIndex(w.leaseModel()->index(1, 0));
    QCOMPARE(w.shown(QStringLiteral("tenant.name")), QStringLiteral("赵六"));
    QCOMPARE(w.billModel()->rowCount(), 0);

    // The name filter alone keeps only the second tenant's lease.
    typeText(w.nameBox(), QStringLiteral("赵"));
    w.runQuery();
    QCOMPARE(column(w.leaseModel(), 2), QStringList{QStringLiteral("赵六")});
    w.nameBox()->clear();
    // The name box was cleared first, so only the room filter is in play. '101' matches only
    // A1#101.
    typeText(w.roomBox(), QStringLiteral("101"));
    w.runQuery();
    QCOMPARE(column(w.leaseModel(), 2), QStringList{QStringLiteral("王五")});
    // After the query, the remaining lease is current and its room is shown.
    QCOMPARE(w.shown(QStringLiteral("room.code")), QStringLiteral("A1#101"));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestFrmClient)
#include "tst_frmclient.moc"
