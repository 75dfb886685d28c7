/*
 * Tests the room master-data functions in Rooms against a ConnectedHome database. Each test builds
 * a Fixture, which sets the company name, pins Clock to 2026-04-10 and records prompts. It then
 * seeds rows through Builders or raw SQL, drives Rooms functions on the shared room dataset
 * dm.cdsFw, and checks the stored rows, the prompts and the dataset state. The helpers
 * roomWithReferences, references and replaced let the code-change tests compare every place a room
 * code appears before and after a save. A room has to be located with roomAt and put into edit
 * state with EditRoom before SaveRoom is called on it.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Rooms.h"
#include "services/AmountInWords.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTest>

namespace {

// The whole prompt text SaveRoom is expected to show when the typed code matches a room that
// already exists, whether typed bare or with its building.
const QString kDuplicate = QStringLiteral("房屋信息已经存在,请输入其他房屋信息");

// Per-test state: the database and the exec/scalar helpers come from ConnectedHome, and prompt
// collects each text shown and feeds back the queued answers.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    Fixture() {
        // The name column of a newly saved room is expected to hold exactly this company name.
        dm.settings().comp = QStringLiteral("安居公司");
        // Fixed today for every date rule: with 2026-04-10, a room paid until 2026-05-09 is ahead,
        // while 2026-04-10 or earlier is not; the destructor resets it so later code sees the real
        // clock.
        Clock::setToday(QDate(2026, 4, 10));
    }
    ~Fixture() { Clock::reset(); }
    // Reopens dm.cdsFw with Rooms::allSql on every call, so rows written since the last call are
    // visible; all callers get the same dataset object, and any earlier state on it is replaced.
    Dataset& rooms() {
        Dataset& ds = *dm.cdsFw;
        AllClasses().dataType.OpenSql(Rooms::allSql(), ds);
        return ds;
    }
    // qFatal stops the whole run when the code is absent, because the following steps would
    // otherwise act on whatever row is current.
    Dataset& roomAt(const QString& code) {
        Dataset& ds = rooms();
        if (!ds.locate(QStringLiteral("code"), code))
            qFatal("no room %s", qPrintable(code));
        return ds;
    }
    QString text(const QString& sql) { return scalar(sql).toString(); }
    // Takes a table plus an optional where clause, e.g. "baseinfo where flag=4" runs "select
    // count(*) from baseinfo where flag=4".
    int count(const QString& sql) {
        return scalar(QStringLiteral("select count(*) from ") + sql).toInt();
    }
    // Every place that refers to a room by its code, as "table:code" texts.
    QStringList references() {
        QStringList found;
        // Each query prefixes the code with its source; client rows carry istrue in the prefix, so
        // an active client reads "client1:" and a deleted one "client0:".
        for (const QString& sql :
             {QStringLiteral("select 'income:'||code from baseinfo where flag=8"),
              QStringLiteral("select 'booking:'||code from baseinfo where flag=29"),
              QStringLiteral("select 'prepay:'||code from baseinfo where flag=6"),
              QStringLiteral("select 'lease:'||fw_code from client_into"),
              QStringLiteral("select 'bill:'||fw_code from cb"),
              QStringLiteral("select 'bfy:'||code from bfy"),
              QStringLiteral("select 'checkout:'||fw_code from tf"),
              QStringLiteral(
                  "select 'client'||istrue||':'||zdb from baseinfo where flag=2 order by id")}) {
            QSqlQuery q(dm.connection().database());
            if (!q.exec(sql))
                qFatal("%s", qPrintable(sql));
            while (q.next())
                found << q.value(0).toString();
        }
        // Sorting makes the list independent of row order, so the before and after lists can be
        // compared whole.
        found.sort();
        return found;
    }
    // A room A1#101 with one record of every kind that refers to its code.
    qint64 roomWithReferences() {
        // Besides the lease, income, booking and prepay rows (flags 8, 29, 6), and bill, bfy and
        // check-out rows with the code, an income row holds A1#1011, which only starts with the
        // code, so a code change must match whole codes.
        const qint64 room = Builders::room(
            dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
        const qint64 tenant = Builders::client(dm, {.name = QStringLiteral("王五")});
        Builders::lease(dm, {.room = room, .client = tenant, .start = {2026, 1, 9}});
        const qint64 gone = Builders::client(dm, {.name = QStringLiteral("旧客户")});
        // Turns the second client into a deleted one (istrue=0) whose zdb holds the room code,
        // giving the "client0:" reference that a code change is expected to leave alone.
        exec(QStringLiteral("update baseinfo set istrue=0, zdb='A1#101' where id=%1").arg(gone));
        exec(QStringLiteral("insert into baseinfo(id, flag, code) values (500, 8, 'A1#101'), "
                            "(501, 29, 'A1#101'), (502, 6, 'A1#101'), (503, 8, 'A1#1011')"));
        exec(QStringLiteral("insert into cb(id, fw_id, fw_code) values (600, %1, 'A1#101')")
                 .arg(room));
        exec(QStringLiteral("insert into bfy(id, code) values (700, 'A1#101')"));
        exec(QStringLiteral("insert into tf(id, fw_id, fw_code) values (800, %1, 'A1#101')")
                 .arg(room));
        return room;
    }
};

// Builds the save input in the order building, typed code, room type, previous code; tests pass an
// empty previous code for new rooms and the old code when editing.
Rooms::SaveInput input(const QString& typed, const QString& before = {},
                       const QString& building = QStringLiteral("A1")) {
    return {building, typed, QStringLiteral("单间"), before};
}

// 编辑, a new code typed, 保存.
bool changeCode(Fixture& f, const QString& from, const QString& to) {
    Dataset& ds = f.roomAt(from);
    if (!Rooms::EditRoom(ds, nullptr))
        return false;
    ds.setValue(QStringLiteral("code"), to);
    return Rooms::SaveRoom(ds, input(to, from), nullptr);
}

// Predicts the references after a change of code: an entry ending in ":" plus the old code gets
// the new code, unless it is a prepay or client0 entry. Example: "lease:A1#101" becomes
// "lease:A1#102", while "income:A1#1011" does not end with ":A1#101" and stays.
QStringList replaced(QStringList list, const QString& from, const QString& to) {
    for (QString& s : list)
        if (!s.startsWith(QLatin1String("prepay:")) && !s.startsWith(QLatin1String("client0:")) &&
            s.endsWith(QLatin1Char(':') + from))
            s = s.left(s.size() - from.size()) + to;
    list.sort();
    return list;
}

} // namespace

// Each _data slot supplies rows that QFETCH reads in the test slot of the same name; each test
// slot makes its own Fixture.
class TestRooms : public QObject {
    Q_OBJECT
private slots:
    void newRoomTakesBuildingNumber_data();
    void newRoomTakesBuildingNumber();
    void requiredFields_data();
    void requiredFields();
    void duplicateRefused();
    void codeChangeMovesEveryReference();
    void changeToExistingCodeChangesNothing();
    void failureInTheMiddleChangesNothing();
    void deleteOccupiedRefused();
    void listColours_data();
    void listColours();
    void leaseColumns();
    void clearOrder();
    void buildingView();
    void papers();
    void photoFolder();
};

// A bare number is expected to get the building prefix, a full code to stay as typed and
// surrounding spaces to be trimmed; number is the part after '#', which the save stores in
// expand23.
void TestRooms::newRoomTakesBuildingNumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("number");
    QTest::newRow("number only") << "101"
                                 << "A1#101"
                                 << "101";
    QTest::newRow("with building") << "A1#101"
                                   << "A1#101"
                                   << "101";
    QTest::newRow("spaces around") << " 305 "
                                   << "A1#305"
                                   << "305";
}

void TestRooms::newRoomTakesBuildingNumber() {
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QFETCH(QString, number);
    Fixture f;
    Dataset& ds = f.rooms();
    // The steps run in the order the room form uses: building, then ApplyBuilding, then code and
    // rent, then ApplyRent, then save.
    const qint64 id = Rooms::NewRoom(ds, nullptr);
    QVERIFY(id > 0);
    ds.setValue(QStringLiteral("expand7"), QStringLiteral("A1"));
    Rooms::ApplyBuilding(ds);
    ds.setValue(QStringLiteral("expand8"), 2);
    ds.setValue(QStringLiteral("code"), typed);
    ds.setValue(QStringLiteral("expand5"), QStringLiteral("1200"));
    Rooms::ApplyRent(ds);
    QVERIFY(Rooms::SaveRoom(ds, input(typed), nullptr));
    QCOMPARE(f.prompt.texts, QStringList());
    const QString row = QStringLiteral("select %1 from baseinfo where id=") + QString::number(id);
    // Puts the column name into the row query, e.g. "select code from baseinfo where id=<id>".
    auto value = [&](const char* c) { return f.text(row.arg(QLatin1String(c))); };
    QCOMPARE(value("code"), code);
    QCOMPARE(value("expand23"), number);
    QCOMPARE(value("flag"), QStringLiteral("4"));
    QCOMPARE(value("fwlx"), QStringLiteral("单间"));
    // The expected values below are defaults the save fills in; bm_id is expected to equal the
    // room's own id.
    QCOMPARE(value("bm_id"), QString::number(id));
    QCOMPARE(value("name"), QStringLiteral("安居公司"));
    QCOMPARE(value("expand30"), QStringLiteral("管理处"));
    QCOMPARE(value("expand6"), QStringLiteral("总水表"));
    QCOMPARE(value("zdb"), QStringLiteral("总电表"));
    QCOMPARE(value("expand18"), QStringLiteral("房屋出租"));
    QCOMPARE(value("tp1"), QStringLiteral("住宅"));
    QCOMPARE(value("expand10"), QStringLiteral("0"));
    // ckzj is expected to equal the 1200 typed into expand5 once ApplyRent has run.
    QCOMPARE(value("ckzj").toDouble(), 1200.0);
    QCOMPARE(value("expand19"), QStringLiteral("0"));
    QCOMPARE(value("clientflag"), QStringLiteral("6666666666"));
    // A successful save leaves the dataset in Browse.
    QCOMPARE(ds.state(), Dataset::State::Browse);
}

// Each row leaves one required field blank, and a room code of only spaces counts as blank, so
// each row expects its own single message.
void TestRooms::requiredFields_data() {
    QTest::addColumn<QString>("building");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("building") << ""
                              << "101"
                              << "单间"
                              << "楼栋号不能为空!";
    QTest::newRow("room") << "A1"
                          << "  "
                          << "单间"
                          << "房号不能为空!";
    QTest::newRow("type") << "A1"
                          << "101"
                          << ""
                          << "房屋类型不能为空!";
}

void TestRooms::requiredFields() {
    QFETCH(QString, building);
    QFETCH(QString, typed);
    QFETCH(QString, type);
    QFETCH(QString, message);
    Fixture f;
    Dataset& ds = f.rooms();
    Rooms::NewRoom(ds, nullptr);
    // A refused save keeps the dataset in Insert and writes no room row, so the operator can
    // correct the form and save again.
    QVERIFY(!Rooms::SaveRoom(ds, {building, typed, type, {}}, nullptr));
    QCOMPARE(f.prompt.texts, QStringList{message});
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QCOMPARE(f.count(QStringLiteral("baseinfo where flag=4")), 0);
}

void TestRooms::duplicateRefused() {
    Fixture f;
    Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    // Both spellings must be recognised as the existing A1#101; cancel takes the dataset out of
    // Insert before the next NewRoom.
    for (const QString& typed : {QStringLiteral("101"), QStringLiteral("A1#101")}) {
        f.prompt.clear();
        Dataset& ds = f.rooms();
        Rooms::NewRoom(ds, nullptr);
        QVERIFY(!Rooms::SaveRoom(ds, input(typed), nullptr));
        QCOMPARE(f.prompt.texts, QStringList{kDuplicate});
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.cancel();
    }
    // Only the room made by Builders is stored.
    QCOMPARE(f.count(QStringLiteral("baseinfo where flag=4")), 1);
}

void TestRooms::codeChangeMovesEveryReference() {
    Fixture f;
    const qint64 room = f.roomWithReferences();
    const QStringList before = f.references();
    QVERIFY(before.contains(QStringLiteral("client1:A1#101")));
    QVERIFY(changeCode(f, QStringLiteral("A1#101"), QStringLiteral("A1#102")));
    QCOMPARE(f.prompt.texts, QStringList());
    // expand23 follows the new code, giving "A1#102/102".
    QCOMPARE(
        f.text(QStringLiteral("select code||'/'||expand23 from baseinfo where id=%1").arg(room)),
        QStringLiteral("A1#102/102"));
    // Prepayments, deleted clients and other codes keep what they had.
    const QStringList after = f.references();
    QCOMPARE(after, replaced(before, QStringLiteral("A1#101"), QStringLiteral("A1#102")));
    QVERIFY(after.contains(QStringLiteral("prepay:A1#101")));
    QVERIFY(after.contains(QStringLiteral("client0:A1#101")));
    QVERIFY(after.contains(QStringLiteral("income:A1#1011")));
    // Check-outs are among the references expected to move to the new code.
    QVERIFY(after.contains(QStringLiteral("checkout:A1#102")));
    // Exactly one audit entry with this action is written, keyed on the room id.
    QCOMPARE(
        f.count(QStringLiteral("audit_log where action='房号变更' and record_id='%1'").arg(room)),
        1);

    // Saving again without a change of code touches no reference.
    f.exec(QStringLiteral("insert into tf(id, fw_code) values (801, 'A1#101')"));
    // The check-out row inserted above still has the old code; a save whose code equals the
    // previous code must leave it alone.
    Dataset& ds = f.roomAt(QStringLiteral("A1#102"));
    QVERIFY(Rooms::EditRoom(ds, nullptr));
    ds.setValue(QStringLiteral("expand5"), QStringLiteral("999"));
    QVERIFY(
        Rooms::SaveRoom(ds, input(QStringLiteral("A1#102"), QStringLiteral("A1#102")), nullptr));
    QCOMPARE(f.count(QStringLiteral("tf where fw_code='A1#101'")), 1);
    // The second save adds no audit entry.
    QCOMPARE(f.count(QStringLiteral("audit_log")), 1);
}

void TestRooms::changeToExistingCodeChangesNothing() {
    Fixture f;
    const qint64 room = f.roomWithReferences();
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    const QStringList before = f.references();
    // "102" is typed bare and is expected to resolve to A1#102, which already exists, so the
    // change is refused with the duplicate message.
    QVERIFY(!changeCode(f, QStringLiteral("A1#101"), QStringLiteral("102")));
    QCOMPARE(f.prompt.texts, QStringList{kDuplicate});
    // A refused change leaves the dataset in Edit, while references and the stored code stay as
    // before.
    QCOMPARE(f.dm.cdsFw->state(), Dataset::State::Edit);
    QCOMPARE(f.references(), before);
    QCOMPARE(f.text(QStringLiteral("select code from baseinfo where id=%1").arg(room)),
             QStringLiteral("A1#101"));
}

void TestRooms::failureInTheMiddleChangesNothing() {
    Fixture f;
    const qint64 room = f.roomWithReferences();
    const QStringList before = f.references();
    // The check-outs come after the leases and bills in the order of the updates.
    f.exec(QStringLiteral("create trigger fail_tf before update on tf begin "
                          "select raise(abort, 'disk full'); end"));
    QVERIFY(!changeCode(f, QStringLiteral("A1#101"), QStringLiteral("A1#103")));
    QCOMPARE(f.prompt.texts.size(), 1);
    // The single prompt is expected to contain this phrase, and nothing else about it is checked.
    QVERIFY(f.prompt.texts.first().contains(QStringLiteral("没有改变")));
    QCOMPARE(f.references(), before);
    QCOMPARE(f.text(QStringLiteral("select code from baseinfo where id=%1").arg(room)),
             QStringLiteral("A1#101"));
    QCOMPARE(f.count(QStringLiteral("audit_log")), 0);
    // The operator's change is still on screen, ready to be saved once the fault is gone.
    Dataset& ds = *f.dm.cdsFw;
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QCOMPARE(ds.value(QStringLiteral("code")).toString(), QStringLiteral("A1#103"));
    // With the trigger gone, the same edit is saved with the old code as previous code, and every
    // reference moves as in a clean change.
    f.exec(QStringLiteral("drop trigger fail_tf"));
    QVERIFY(
        Rooms::SaveRoom(ds, input(QStringLiteral("A1#103"), QStringLiteral("A1#101")), nullptr));
    QCOMPARE(f.references(), replaced(before, QStringLiteral("A1#101"), QStringLiteral("A1#103")));
}

void TestRooms::deleteOccupiedRefused() {
    Fixture f;
    const qint64 room = f.roomWithReferences();
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    // A queued answer of true accepts a confirmation if one is asked; the occupied room with
    // references is refused with one message and its row stays.
    f.prompt.answers = {true};
    QVERIFY(!Rooms::DeleteRoom(f.roomAt(QStringLiteral("A1#101"))));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("已经租出,不能删除!")});
    QCOMPARE(f.count(QStringLiteral("baseinfo where id=%1").arg(room)), 1);

    f.prompt.clear();
    f.prompt.answers = {true};
    // For the vacant A1#102 the confirmation is asked and accepted, and the row is deleted.
    QVERIFY(Rooms::DeleteRoom(f.roomAt(QStringLiteral("A1#102"))));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("是否要删除该数据信息")});
    QCOMPARE(f.count(QStringLiteral("baseinfo where code='A1#102'")), 0);
}

void TestRooms::listColours_data() {
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<QDate>("paidUntil");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // An invalid colour in a row means no style at all is expected, i.e. RowStyleAt returns 0.
    const QColor none;
    // With today 2026-04-10, a paid-until date after today gets green, and today or earlier gets
    // the same pink; an unoccupied room without a date gets white and one with a date gets no
    // style.
    QTest::newRow("occupied, paid ahead")
        << true << QDate(2026, 5, 9) << QColor(192, 220, 192) << QColor(128, 0, 0);
    QTest::newRow("occupied, paid until today")
        << true << QDate(2026, 4, 10) << QColor(241, 201, 213) << QColor(128, 0, 0);
    QTest::newRow("occupied, overdue")
        << true << QDate(2026, 1, 31) << QColor(241, 201, 213) << QColor(128, 0, 0);
    QTest::newRow("after check-out")
        << false << QDate() << QColor(255, 255, 255) << QColor(128, 0, 0);
    QTest::newRow("vacant with a date") << false << QDate(2026, 1, 31) << none << none;
}

void TestRooms::listColours() {
    QFETCH(bool, occupied);
    QFETCH(QDate, paidUntil);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    Fixture f;
    Builders::room(f.dm, {.code = QStringLiteral("A1#101"),
                          .building = QStringLiteral("A1"),
                          .occupied = occupied,
                          .paidUntil = paidUntil});
    Dataset& ds = f.rooms();
    // Row 0 is the only room; TDM::rowStyle turns the returned index into its colours.
    const int style = Rooms::RowStyleAt(ds, 0, Clock::today());
    if (!background.isValid()) {
        QCOMPARE(style, 0);
        return;
    }
    QCOMPARE(TDM::rowStyle(style).background, background);
    QCOMPARE(TDM::rowStyle(style).text, text);
}

void TestRooms::leaseColumns() {
    Fixture f;
    const qint64 room = f.roomWithReferences();
    // Keyed by room id; the settlement day "9" is expected to come from the lease start of
    // 2026-01-09.
    const auto leases = Rooms::LoadLeaseLookup();
    QCOMPARE(leases.size(), 1);
    QCOMPARE(leases.value(room).tenant, QStringLiteral("王五"));
    QCOMPARE(leases.value(room).paymentType, QStringLiteral("月交租"));
    QCOMPARE(leases.value(room).settlementDay, QStringLiteral("9"));
}

void TestRooms::clearOrder() {
    Fixture f;
    Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    // Every room (flag=4) is expected to get bm_id 9999, and no other baseinfo row.
    QVERIFY(Rooms::ClearOrder());
    QCOMPARE(f.count(QStringLiteral("baseinfo where flag=4 and bm_id=9999")), 2);
    QCOMPARE(f.count(QStringLiteral("baseinfo where flag<>4 and bm_id=9999")), 0);
}

void TestRooms::buildingView() {
    Fixture f;
    Builders::building(f.dm, {.number = QStringLiteral("B1")});
    const qint64 vacant =
        Builders::room(f.dm, {.code = QStringLiteral("A1#103"), .building = QStringLiteral("A1")});
    const qint64 ok =
        Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    const qint64 late =
        Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    Builders::room(f.dm, {.code = QStringLiteral("B1#201"), .building = QStringLiteral("B1")});
    const qint64 a = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    const qint64 b = Builders::client(f.dm, {.name = QStringLiteral("赵六")});
    Builders::lease(f.dm,
                    {.room = ok, .client = a, .start = {2026, 3, 9}, .paidUntil = {2026, 5, 8}});
    Builders::lease(f.dm,
                    {.room = late, .client = b, .start = {2026, 1, 9}, .paidUntil = {2026, 4, 8}});
    f.exec(QStringLiteral("update baseinfo set yskye=12.5 where id=%1").arg(vacant));

    // The buttons are expected in the order the rooms were made (103, 101, 102), not sorted by
    // number, and only for building A1.
    const QList<Rooms::RoomButton> buttons =
        Rooms::BuildingRooms(QStringLiteral("A1"), Clock::today());
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons[0].id, vacant);
    QCOMPARE(buttons[0].number, QStringLiteral("103"));
    // A vacant room is white, its hint lines hold empty labels, and the balance is shown with two
    // decimals, e.g. 12.5 as "12.50".
    QCOMPARE(buttons[0].colour, Rooms::RoomButton::Colour::White);
    QCOMPARE(buttons[0].hint,
             (QStringList{QStringLiteral("租户名称："), QStringLiteral("入住日期："),
                          QStringLiteral("租金有效："), QStringLiteral("结余金额：12.50 (元)")}));
    // Paid until 2026-05-08, after today 2026-04-10, gives green; the room paid until 2026-04-08
    // gives red.
    QCOMPARE(buttons[1].colour, Rooms::RoomButton::Colour::Green);
    QCOMPARE(buttons[1].hint,
             (QStringList{QStringLiteral("租户名称：王五"), QStringLiteral("入住日期：2026-03-09"),
                          QStringLiteral("租金有效：2026-05-08"),
                          QStringLiteral("结余金额：0.00 (元)")}));
    QCOMPARE(buttons[2].colour, Rooms::RoomButton::Colour::Red);
    QCOMPARE(buttons[2].hint[0], QStringLiteral("租户名称：赵六"));
    // A balance turns an occupied room red as well.
    f.exec(QStringLiteral("update baseinfo set yskye=5 where id=%1").arg(ok));
    QCOMPARE(Rooms::BuildingRooms(QStringLiteral("A1"), Clock::today())[1].colour,
             Rooms::RoomButton::Colour::Red);
    // B1 has one room, so the building filter matches whole buildings.
    QCOMPARE(Rooms::BuildingRooms(QStringLiteral("B1"), Clock::today()).size(), 1);
}

void TestRooms::papers() {
    Fixture f;
    // These settings supply the labels of the four receipt memo fields, each expected with a colon
    // appended.
    f.dm.settings().field0 = QStringLiteral("卫生费");
    f.dm.settings().field01 = QStringLiteral("管理费");
    f.dm.settings().field1 = QStringLiteral("网费");
    f.dm.settings().field2 = QStringLiteral("车位费");
    const qint64 room = Builders::room(
        f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1"), .deposit = 500});
    Builders::room(f.dm, {.code = QStringLiteral("A1#102"), .building = QStringLiteral("A1")});
    Dataset print(&f.dm.connection());

    // A vacant room cannot get a check-in receipt.
    QVERIFY(!Rooms::PreparePaper(Rooms::Paper::CheckInReceipt, f.roomAt(QStringLiteral("A1#102")),
                                 print));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("不能打印")});

    // Occupied, but without an active lease.
    f.exec(QStringLiteral("update baseinfo set expand10=1 where id=%1").arg(room));
    f.prompt.clear();
    QVERIFY(!Rooms::PreparePaper(Rooms::Paper::CheckInReceipt, f.roomAt(QStringLiteral("A1#101")),
                                 print));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("没有数据打印")});
    f.prompt.clear();
    QVERIFY(
        !Rooms::PreparePaper(Rooms::Paper::Contract, f.roomAt(QStringLiteral("A1#101")), print));
    QCOMPARE(f.prompt.texts, QStringList());

    const qint64 tenant = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    Builders::lease(f.dm, {.room = room, .client = tenant, .start = {2026, 4, 1}});
    // The receipt's amount in words is expected to be the lease total less the 500 deposit set on
    // the room.
    const double total = f.scalar(QStringLiteral("select hj from client_into")).toDouble();
    const auto receipt = Rooms::PreparePaper(Rooms::Paper::CheckInReceipt,
                                             f.roomAt(QStringLiteral("A1#101")), print);
    QVERIFY(receipt);
    QCOMPARE(receipt->templateName, QStringLiteral("receipt.frf"));
    QCOMPARE(receipt->texts, (ReportTexts{{QStringLiteral("Memo_f1"), QStringLiteral("卫生费：")},
                                          {QStringLiteral("Memo_f2"), QStringLiteral("管理费：")},
                                          {QStringLiteral("Memo_f3"), QStringLiteral("网费：")},
                                          {QStringLiteral("Memo_f4"), QStringLiteral("车位费：")},
                                          {QStringLiteral("dxze1"), AmountInWords(total - 500)}}));
    // PreparePaper also fills the print dataset, here with the room code and tenant name.
    QCOMPARE(print.value(QStringLiteral("fh")).toString(), QStringLiteral("A1#101"));
    QCOMPARE(print.value(QStringLiteral("name")).toString(), QStringLiteral("王五"));

    const auto deposit =
        Rooms::PreparePaper(Rooms::Paper::DepositForm, f.roomAt(QStringLiteral("A1#101")), print);
    QVERIFY(deposit);
    QCOMPARE(deposit->templateName, QStringLiteral("yajin.frf"));
    QCOMPARE(deposit->texts, (ReportTexts{{QStringLiteral("dxze1"), AmountInWords(500.0)}}));
    // For the deposit form the amount in words goes only into the report texts and is not a field
    // of the print dataset.
    QVERIFY(print.fieldIndex(QStringLiteral("dxze1")) < 0);

    const auto contract =
        Rooms::PreparePaper(Rooms::Paper::Contract, f.roomAt(QStringLiteral("A1#101")), print);
    QVERIFY(contract);
    QCOMPARE(contract->texts, (ReportTexts{{QStringLiteral("Memofh"), QStringLiteral("A1#101")}}));
    QCOMPARE(print.value(QStringLiteral("addr")).toString(), QStringLiteral("一号楼"));
    QCOMPARE(f.prompt.texts, QStringList());
}

void TestRooms::photoFolder() {
    Fixture f;
    // true makes the folder exist, which the check two lines down relies on.
    const QString folder = Rooms::PhotoFolder(QStringLiteral("A1#101"), true);
    QCOMPARE(folder, AppPaths::path(AppFile::ImageDir, QStringLiteral("A1#101")));
    QVERIFY(QDir(folder).exists());
    // A code cannot lead out of the photo folder.
    const QString odd = Rooms::PhotoFolder(QStringLiteral("../x/y"), true);
    QVERIFY(odd.startsWith(AppPaths::path(AppFile::ImageDir)));
    QVERIFY(!odd.mid(AppPaths::path(AppFile::ImageDir).size() + 1).contains(QLatin1Char('/')));

    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder + QStringLiteral("/b.png")));
    QVERIFY(picture.save(folder + QStringLiteral("/a.JPG")));
    QFile note(folder + QStringLiteral("/readme.txt"));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();
    // Only image files are listed, extensions in any case, sorted by name, so a.JPG comes before
    // b.png and readme.txt is skipped; a room without a folder gives an empty list.
    QCOMPARE(Rooms::PhotoFiles(QStringLiteral("A1#101")),
             (QStringList{folder + QStringLiteral("/a.JPG"), folder + QStringLiteral("/b.png")}));
    QCOMPARE(Rooms::PhotoFiles(QStringLiteral("A1#999")), QStringList());
}

QTEST_MAIN(TestRooms)
#include "tst_rooms.moc"
