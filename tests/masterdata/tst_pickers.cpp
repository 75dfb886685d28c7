/*
 * Drives the room picker, the client picker and the client quick-add through their widgets and
 * static pick calls, then checks what they hand back and what ends up in the baseinfo table. Each
 * test builds a fresh Fixture with three rooms: A1#101 and A1#102 in building A1, and B1#210 in
 * B1. Only A1#102 gets office, internal-code and paid-until values, so a picked A1#102 shows that
 * those fields were passed through. Before a static pick runs, a PickerDriver is told what to
 * choose or to cancel, and answered and error then report whether it got to act. Picks also write
 * to the shared Picked::room and Picked::client slots, which tests clear or preload first.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PickerDriver.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "masterdata/Clients.h"
#include "masterdata/Picked.h"
#include "masterdata/ui/TfrmBaseinfo.h"
#include "masterdata/ui/TfrmSel_client.h"
#include "masterdata/ui/TfrmSel_fw.h"
#include "services/AppPaths.h"
#include "services/Clock.h"
#include "services/IdNumber.h"
#include "services/ui/TypeAheadList.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    qint64 a101 = 0, a102 = 0, b210 = 0;
    Fixture() {
        // The company set here is what the quick-add test later expects to find in expand7.
        dm.settings().operatorName = QStringLiteral("张三");
        dm.settings().comp = QStringLiteral("安居公司");
        Builders::building(dm, {.number = QStringLiteral("B1")});
        a101 = Builders::room(dm,
                              {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
        a102 = Builders::room(dm,
                              {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
        b210 = Builders::room(dm,
                              {.code = QStringLiteral("B1#210"), .building = QStringLiteral("B1")});
        // Only A1#102 gets these values, so the room-picker and page tests can tell that its
        // fields came from the picked row.
        exec(QStringLiteral("update baseinfo set expand30='一号管理处', dxze='N-102', "
                            "zjyxq='2026-05-31' where id=") +
             QString::number(a102));
    }
};

// Item texts of a list widget, from top to bottom.
QStringList shown(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Display texts of one column over every row of a model, in row order.
QStringList column(DatasetModel* model, int column) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->data(model->index(r, column), Qt::DisplayRole).toString();
    return texts;
}

// Each character is sent as its own key event carrying text, so the widget's key handling and any
// type-ahead run as they would for real typing. Text goes in at the cursor, so a second call
// extends what the first one typed.
void typeText(QWidget* box, const QString& text) {
    box->setFocus();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A valid 18-digit number of a man born on 1990-03-07 in 东城区 of Beijing.
QString manIdNumber() {
    // IdCheckChar is given the 17 digits with a '0' appended, and its result becomes the 18th
    // character, so the number passes the check-character test.
    const QString first17 = QStringLiteral("11010119900307001");
    return first17 + IdCheckChar(first17 + QLatin1Char('0'));
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Loaded once before all tests; RegionName in the quick-add test depends on it.
        LoadRegionCodes(QStringLiteral(QUILLORY_SOURCE_DIR "/share/regioncode.dat"));
    }
    void roomPickerHandsBackTheRoom();
    void roomPickerBackLeavesNothing();
    void roomPickerSearch();
    void baseinfoPagesTakeThePickedRoom_data();
    void baseinfoPagesTakeThePickedRoom();
    void clientPickerChooses();
    void quickAddWithoutNameStaysPending();
    void quickAddThroughThePicker();
};

void TestPickers::roomPickerHandsBackTheRoom() {
    Fixture f;
    Picked::room() = {};
    PickerDriver driver;
    // The choice is set up before pick is called, because it is made while pick runs.
    driver.chooseRoom(f.a102);
    const PickedRoom room = TfrmSel_fw::pick(nullptr);
    QVERIFY2(driver.answered(), qPrintable(driver.error()));
    QCOMPARE(room.id, f.a102);
    QCOMPARE(room.code, QStringLiteral("A1#102"));
    QCOMPARE(room.office, QStringLiteral("一号管理处"));
    QCOMPARE(room.waterMeter, QStringLiteral("总水表"));
    QCOMPARE(room.electricMeter, QStringLiteral("总电表"));
    QCOMPARE(room.internalCode, QStringLiteral("N-102"));
    QCOMPARE(room.paidUntil, QStringLiteral("2026-05-31"));
    // pick also stores the room in the shared Picked::room slot.
    QCOMPARE(Picked::room().id, f.a102);
}

void TestPickers::roomPickerBackLeavesNothing() {
    Fixture f;
    // Preloading a valid room shows that cancelling clears the slot rather than merely leaving it
    // as it was.
    Picked::room() = PickedRoom::load(f.a101);
    QVERIFY(Picked::room().isValid());
    PickerDriver driver;
    driver.cancelRoom();
    const PickedRoom room = TfrmSel_fw::pick(nullptr);
    QVERIFY2(driver.answered(), qPrintable(driver.error()));
    QVERIFY(!room.isValid());
    QVERIFY(!Picked::room().isValid());
}

void TestPickers::roomPickerSearch() {
    Fixture f;
    TfrmSel_fw picker;
    picker.show();
    // Column 1 of the grid holds room codes; with no filter, all three rooms are listed.
    QCOMPARE(column(picker.gridModel(), 1),
             (QStringList{QStringLiteral("A1#101"), QStringLiteral("A1#102"),
                          QStringLiteral("B1#210")}));
    // Type-ahead matches anywhere in the code: "10" hits A1#101 and A1#102, and also B1#210
    // through its "210".
    typeText(picker.roomBox(), QStringLiteral("10"));
    QVERIFY(picker.typeAhead()->isVisible());
    QCOMPARE(shown(picker.typeAhead()),
             (QStringList{QStringLiteral("A1#101"), QStringLiteral("A1#102"),
                          QStringLiteral("B1#210")}));
    // The box now reads "102", which only A1#102 contains.
    typeText(picker.roomBox(), QStringLiteral("2"));
    QCOMPARE(shown(picker.typeAhead()), QStringList{QStringLiteral("A1#102")});
    QListWidgetItem* line = picker.typeAhead()->item(0);
    // Clicking a suggestion copies it into the box and hides the list. The grid changes only when
    // the query button is pressed.
    QTest::mouseClick(picker.typeAhead()->viewport(), Qt::LeftButton, {},
                      picker.typeAhead()->visualItemRect(line).center());
    QCOMPARE(picker.roomBox()->text(), QStringLiteral("A1#102"));
    QVERIFY(!picker.typeAhead()->isVisible());
    QTest::mouseClick(picker.queryButton(), Qt::LeftButton);
    QCOMPARE(column(picker.gridModel(), 1), QStringList{QStringLiteral("A1#102")});

    // An empty box lists every code.
    picker.roomBox()->selectAll();
    QTest::keyClick(picker.roomBox(), Qt::Key_Delete);
    QCOMPARE(shown(picker.typeAhead()).size(), 3);
    // Querying with the emptied box brings the grid back to all three rooms.
    QTest::mouseClick(picker.queryButton(), Qt::LeftButton);
    QCOMPARE(picker.gridModel()->rowCount(), 3);
}

void TestPickers::baseinfoPagesTakeThePickedRoom_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("firstBox");
    // Each row gives the form kind set before the page opens, the flag the saved row must carry,
    // and the name of a box to type into first; an empty name skips the typing.
    QTest::newRow("booking deposit") << 4 << 29 << "name";
    QTest::newRow("rent prepayment") << 16 << 6 << "name";
    QTest::newRow("other income") << 17 << 8 << "";
}

void TestPickers::baseinfoPagesTakeThePickedRoom() {
    QFETCH(int, formKind);
    QFETCH(int, kind);
    QFETCH(QString, firstBox);
    Fixture f;
    RuntimeSettings& s = f.dm.settings();
    s.formKind = formKind;
    s.previousFormKind = 68;
    TfrmBaseinfo w;
    w.show();
    // The picker button is checked only after New has started a fresh record.
    QTest::mouseClick(w.commandButton(EditWindowBase::Command::New), Qt::LeftButton);
    QVERIFY(w.roomPickerButton()->isEnabled());
    if (!firstBox.isEmpty())
        typeText(w.control(firstBox), QStringLiteral("李四"));
    // Only the kind-8 row fills the main_tree combo; the test requires at least one entry and
    // takes the first.
    if (kind == 8) {
        auto* type = qobject_cast<QComboBox*>(w.control(QStringLiteral("main_tree")));
        QVERIFY(type->count() > 0);
        type->setCurrentIndex(0);
    }
    PickerDriver driver;
    driver.chooseRoom(f.a102);
    // The button runs the room picker, which the driver answers with A1#102; the code box must
    // then show that room's code.
    QTest::mouseClick(w.roomPickerButton(), Qt::LeftButton);
    QVERIFY2(driver.answered(), qPrintable(driver.error()));
    QCOMPARE(qobject_cast<QLineEdit*>(w.control(QStringLiteral("code")))->text(),
             QStringLiteral("A1#102"));
    QTest::mouseClick(w.commandButton(EditWindowBase::Command::Save), Qt::LeftButton);
    // Save must raise no prompt at all. Exactly one row must match the chosen flag, the room code,
    // its office and a bm_id equal to the room's id.
    QCOMPARE(f.prompt.texts, QStringList());
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where flag=%1 and "
                                     "code='A1#102' and expand30='一号管理处' and bm_id=%2")
                          .arg(kind)
                          .arg(f.a102))
                 .toInt(),
             1);
}

void TestPickers::clientPickerChooses() {
    Fixture f;
    const qint64 zhang = Builders::client(f.dm, {.name = QStringLiteral("张三")});
    const qint64 li = Builders::client(f.dm, {.name = QStringLiteral("李四"),
                                              .phone = QStringLiteral("139"),
                                              .idNumber = QStringLiteral("110101199001010022")});
    // Links the second client to room A1#101 through expand8; the picker shows this room in column
    // 0.
    f.exec(QStringLiteral("update baseinfo set expand8=%1 where id=%2").arg(f.a101).arg(li));
    f.exec(
        QStringLiteral("insert into baseinfo(id, flag, name, istrue) values (900, 2, '王五', 0)"));
    Picked::client() = {};
    {
        // This scoped picker is destroyed before the driver-run pick below opens its own.
        TfrmSel_client picker;
        picker.show();
        // Deleted clients are not offered; the room column names the lease's room.
        QCOMPARE(column(picker.gridModel(), 1),
                 (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
        QCOMPARE(column(picker.gridModel(), 0), (QStringList{QString(), QStringLiteral("A1#101")}));
        // The type-ahead offers the second client for "ls" even though the name holds no such
        // letters. The query button filters on the name text itself, so it finds nothing until the
        // box holds part of the name.
        typeText(picker.nameBox(), QStringLiteral("ls"));
        QCOMPARE(shown(picker.typeAhead()), QStringList{QStringLiteral("李四")});
        QTest::mouseClick(picker.queryButton(), Qt::LeftButton);
        QCOMPARE(column(picker.gridModel(), 1), QStringList());
        picker.nameBox()->setText(QStringLiteral("李"));
        QTest::mouseClick(picker.queryButton(), Qt::LeftButton);
        QCOMPARE(column(picker.gridModel(), 1), QStringList{QStringLiteral("李四")});
    }
    PickerDriver driver;
    driver.chooseClient(li);
    // pick returns the client's name, phone and ID number, and also stores the client in
    // Picked::client.
    const PickedClient chosen = TfrmSel_client::pick(nullptr);
    QVERIFY2(driver.answered(), qPrintable(driver.error()));
    QCOMPARE(chosen.id, li);
    QCOMPARE(chosen.name, QStringLiteral("李四"));
    QCOMPARE(chosen.phone, QStringLiteral("139"));
    QCOMPARE(chosen.idNumber, QStringLiteral("110101199001010022"));
    QCOMPARE(Picked::client().id, li);
    Q_UNUSED(zhang);

    // The same driver is reused here; cancelling returns an invalid client and clears the shared
    // slot.
    driver.cancelClient();
    QVERIFY(!TfrmSel_client::pick(nullptr).isValid());
    QVERIFY(!Picked::client().isValid());
}

void TestPickers::quickAddWithoutNameStaysPending() {
    Fixture f;
    Dataset ds(&f.dm.connection());
    ds.setSql(Clients::pickerAllSql());
    QVERIFY(ds.open());
    // QuickAddNew hands out an id at once, but no row with that id exists until a save succeeds.
    const qint64 id = Clients::QuickAddNew(ds);
    QVERIFY(id > 0);
    ds.setValue(QStringLiteral("expand2"), manIdNumber());
    PickedClient picked;
    // Without a name the save fails with a single prompt. The dataset stays in Insert with the ID
    // number still typed, and picked is left invalid.
    QVERIFY(!Clients::QuickAddSave(ds, &picked));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("客户名称必须输入")});
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QCOMPARE(ds.value(QStringLiteral("expand2")).toString(), manIdNumber());
    QVERIFY(!picked.isValid());
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where id=%1").arg(id)).toInt(),
             0);

    ds.setValue(QStringLiteral("name"), QStringLiteral("赵六"));
    // Once a name is set, the same pending record saves under the id reserved earlier. The row
    // gets flag 2, istrue 1, expand8 1, and a code equal to its id, since code='%1' reuses the id
    // argument.
    QVERIFY(Clients::QuickAddSave(ds, &picked));
    QCOMPARE(picked.id, id);
    QCOMPARE(picked.name, QStringLiteral("赵六"));
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where id=%1 and flag=2 and "
                                     "istrue=1 and code='%1' and expand8=1")
                          .arg(id))
                 .toInt(),
             1);
}

void TestPickers::quickAddThroughThePicker() {
    Fixture f;
    // Fixes today's date so that the expand15 check has a known value.
    Clock::setToday(QDate(2026, 3, 15));
    PickerDriver driver;
    // The driver fills in the name and ID number in the picker's quick-add and accepts.
    driver.addClient(QStringLiteral("赵六"), manIdNumber());
    const PickedClient chosen = TfrmSel_client::pick(nullptr);
    QVERIFY2(driver.answered(), qPrintable(driver.error()));
    QVERIFY(chosen.isValid());
    QCOMPARE(chosen.name, QStringLiteral("赵六"));
    QCOMPARE(chosen.idNumber, manIdNumber());
    const QString row =
        QStringLiteral("select %2 from baseinfo where id=") + QString::number(chosen.id);
    auto value = [&](const char* column) {
        return f.scalar(row.arg(QLatin1String(column))).toString();
    };
    QCOMPARE(value("flag"), QStringLiteral("2"));
    QCOMPARE(value("name"), QStringLiteral("赵六"));
    // Gender, birth date and region all come from the ID number. The region is the name RegionName
    // gives for its first six digits.
    QCOMPARE(value("expand1"), QStringLiteral("男"));
    QCOMPARE(value("expand9"), QStringLiteral("1990-03-07"));
    QCOMPARE(value("expand5"), RegionName(QStringLiteral("110101")));
    // Guards against both sides of the region comparison being empty when the lookup finds
    // nothing.
    QVERIFY(!value("expand5").isEmpty());
    // Only the date part is compared, so any time stored after it does not matter.
    QCOMPARE(value("expand15").left(10), QStringLiteral("2026-03-15"));
    // Matches the company set in the Fixture.
    QCOMPARE(value("expand7"), QStringLiteral("安居公司"));
    QCOMPARE(value("istrue"), QStringLiteral("1"));
    // Restores the real clock so that later tests are not pinned to this date.
    Clock::reset();
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
