/*
 * Tests the client register rules in Clients against a connected data module: creating, saving,
 * editing, deleting and searching clients, and filling sex, birth date and native place from an
 * identity number. Each test builds its own Fixture and opens the register into the shared client
 * dataset through clients(). It then calls a Clients function with a RecordingView or with no
 * view. Finally it checks the dataset state, the questions PromptRecorder collected and the stored
 * baseinfo columns, read back by SQL. The pinned date and the company name set by the Fixture are
 * what the saved stamps and the company column are compared with.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/RecordEditView.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "masterdata/Clients.h"
#include "services/Clock.h"
#include "services/IdNumber.h"

#include <QTest>

namespace {

// Pins the clock to 2026-04-10 so date columns written on save can be compared exactly. The
// destructor puts the clock back so later tests see the real date.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    Fixture() {
        dm.settings().comp = QStringLiteral("安居公司");
        Clock::setToday(QDate(2026, 4, 10));
    }
    ~Fixture() { Clock::reset(); }
    // Reopens the shared client dataset with the register query on each call, so it shows rows
    // that Builders or exec wrote since the last call.
    Dataset& clients() {
        Dataset& ds = *dm.cdsClient;
        AllClasses().dataType.OpenSql(Clients::registerAllSql(), ds);
        return ds;
    }
    QString text(const QString& sql) { return scalar(sql).toString(); }
};

// Remembers what the rules asked of the window.
class RecordingView : public RecordEditView {
public:
    void ToggleEditControls() override {}
    void FocusField(const QString& field) override { focused = field; }
    // Keeps the last state per field. A field never touched reads as false through QHash::value,
    // so a check for true proves a rule enabled it.
    void SetFieldEnabled(const QString& field, bool enabled) override {
        this->enabled[field] = enabled;
    }
    QString focused;
    QHash<QString, bool> enabled;
};

// Appends to seventeen characters the check character IdCheckChar computes for them. Rows meant to
// be valid then pass the check-character test, and the others fail only for the reason their row
// names.
QString withCheck(const QString& first17) {
    return first17 + IdCheckChar(first17 + QLatin1Char('0'));
}

} // namespace

class TestClients : public QObject {
    Q_OBJECT
private slots:
    // Loads the region codes once for the whole test case; RegionName in identityNumberFillsFields
    // depends on them.
    void initTestCase() {
        LoadRegionCodes(QStringLiteral(QUILLORY_SOURCE_DIR "/share/regioncode.dat"));
    }
    void newClientSaved();
    void requiredFields_data();
    void requiredFields();
    void editWithRoomKeepsName();
    void deleteKeepsRecord();
    void identityNumberFillsFields_data();
    void identityNumberFillsFields();
    void searches();
};

void TestClients::newClientSaved() {
    Fixture f;
    Dataset& ds = f.clients();
    RecordingView view;
    const qint64 id = Clients::NewClient(ds, &view);
    QVERIFY(id > 0);
    QCOMPARE(view.focused, QStringLiteral("name"));
    ds.setValue(QStringLiteral("name"), QStringLiteral("王五"));
    ds.setValue(QStringLiteral("expand2"), QStringLiteral("110101199003070011"));
    // The spaces at both ends are typed deliberately: the save trims them but keeps the inner one,
    // so "  139 0000 " is stored as "139 0000".
    ds.setValue(QStringLiteral("expand4"), QStringLiteral("  139 0000 "));
    QVERIFY(Clients::SaveClient(ds, &view));
    QCOMPARE(f.prompt.texts, QStringList());
    const QString row = QStringLiteral("select %1 from baseinfo where id=") + QString::number(id);
    auto value = [&](const char* c) { return f.text(row.arg(QLatin1String(c))); };
    QCOMPARE(value("flag"), QStringLiteral("2"));
    // code takes the new record's id as text; flag, istrue and expand8 take the fixed values
    // checked around it.
    QCOMPARE(value("code"), QString::number(id));
    QCOMPARE(value("istrue"), QStringLiteral("1"));
    QCOMPARE(value("expand8"), QStringLiteral("1"));
    QCOMPARE(value("expand7"), QStringLiteral("安居公司"));
    QCOMPARE(value("expand15").left(10), QStringLiteral("2026-04-10"));
    QCOMPARE(value("expand4"), QStringLiteral("139 0000"));
    QCOMPARE(ds.state(), Dataset::State::Browse);
}

void TestClients::requiredFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    // The name row holds a single blank, so a name of only spaces counts as missing. Each row
    // leaves exactly one field empty and expects exactly its message.
    QTest::newRow("name") << " "
                          << "110101199003070011"
                          << "客户名称不能为空!";
    QTest::newRow("number") << "王五"
                            << ""
                            << "身份证号不能为空!";
}

void TestClients::requiredFields() {
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, message);
    Fixture f;
    Dataset& ds = f.clients();
    Clients::NewClient(ds, nullptr);
    ds.setValue(QStringLiteral("name"), name);
    ds.setValue(QStringLiteral("expand2"), number);
    // A refused save keeps the record in insert state for correction and writes no row with flag
    // 2.
    QVERIFY(!Clients::SaveClient(ds, nullptr));
    QCOMPARE(f.prompt.texts, QStringList{message});
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where flag=2")).toInt(), 0);
}

void TestClients::editWithRoomKeepsName() {
    Fixture f;
    const qint64 room =
        Builders::room(f.dm, {.code = QStringLiteral("A1#101"), .building = QStringLiteral("A1")});
    const qint64 tenant = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    Builders::lease(f.dm, {.room = room, .client = tenant, .start = {2026, 1, 9}});
    Builders::client(f.dm, {.name = QStringLiteral("赵六")});
    Dataset& ds = f.clients();
    RecordingView view;
    QVERIFY(ds.locate(QStringLiteral("name"), QStringLiteral("王五")));
    // For a client with a lease, EditClient disables the name field and puts the cursor on expand2
    // instead.
    QVERIFY(Clients::EditClient(ds, &view));
    QCOMPARE(view.enabled.value(QStringLiteral("name")), false);
    QCOMPARE(view.focused, QStringLiteral("expand2"));
    ds.cancel();
    QVERIFY(ds.locate(QStringLiteral("name"), QStringLiteral("赵六")));
    QVERIFY(Clients::EditClient(ds, &view));
    // The same view is reused, so this true must come from the second EditClient call.
    QCOMPARE(view.enabled.value(QStringLiteral("name")), true);
    ds.setValue(QStringLiteral("name"), QStringLiteral("赵七"));
    QVERIFY(Clients::SaveClient(ds, &view));
    QCOMPARE(f.text(QStringLiteral("select count(*) from baseinfo where name='赵七'")),
             QStringLiteral("1"));
}

void TestClients::deleteKeepsRecord() {
    Fixture f;
    const qint64 id = Builders::client(f.dm, {.name = QStringLiteral("王五")});
    Dataset& ds = f.clients();
    // PromptRecorder answers questions in order from answers. The first delete is answered No and
    // must change nothing.
    f.prompt.answers = {false};
    QVERIFY(!Clients::DeleteClient(ds));
    QCOMPARE(f.text(QStringLiteral("select istrue from baseinfo where id=%1").arg(id)),
             QStringLiteral("1"));
    f.prompt.answers = {true};
    QVERIFY(Clients::DeleteClient(ds));
    // texts keeps every question asked since the Fixture was built, so both delete attempts
    // appear.
    QCOMPARE(f.prompt.texts, QStringList(2, QStringLiteral("是否要删除该客户资料!")));
    // The row is kept: istrue drops to 0 and expand16 gets the pinned date, read back here as
    // "0/2026-04-10".
    QCOMPARE(
        f.text(QStringLiteral("select istrue||'/'||substr(expand16,1,10) from baseinfo where id=%1")
                   .arg(id)),
        QStringLiteral("0/2026-04-10"));
    QVERIFY(ds.isEmpty());
    QVERIFY(!f.dm.ActiveClientNames().contains(QStringLiteral("王五")));
}

void TestClients::identityNumberFillsFields_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<bool>("regionKnown");
    // The first two rows differ in the seventeenth character, odd for 男 and even for 女. Characters
    // 7 to 14 give the birth date, so 19900307 becomes 1990-03-07.
    QTest::newRow("man, 18 digits") << withCheck(QStringLiteral("11010119900307001")) << "男"
                                    << "1990-03-07" << true;
    QTest::newRow("woman, 18 digits") << withCheck(QStringLiteral("11010519851224002")) << "女"
                                      << "1985-12-24" << true;
    // The fifteen-character form has a two-digit year, which this row expects as 1985, and no
    // check character.
    QTest::newRow("15 digits") << "110101850203031"
                               << "男"
                               << "1985-02-03" << true;
    QString wrong = withCheck(QStringLiteral("11010119900307001"));
    // Whatever the correct check character is, this makes it differ: '0' becomes '1', and anything
    // else, 'X' included, becomes '0'.
    wrong[17] = wrong[17] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("wrong check character") << wrong << ""
                                           << "" << false;
    // 19900230 names February 30, so the number is refused although its check character is right.
    QTest::newRow("no such day") << withCheck(QStringLiteral("11010119900230001")) << ""
                                 << "" << false;
    QTest::newRow("letters") << "11010119900307abcd"
                             << ""
                             << "" << false;
}

void TestClients::identityNumberFillsFields() {
    QFETCH(QString, number);
    QFETCH(QString, sex);
    QFETCH(QString, birth);
    QFETCH(bool, regionKnown);
    Fixture f;
    Dataset& ds = f.clients();
    Clients::NewClient(ds, nullptr);
    // Preset values show whether ApplyIdNumber wrote the fields; an invalid number must leave all
    // three as they were.
    ds.setValue(QStringLiteral("expand1"), QStringLiteral("女"));
    ds.setValue(QStringLiteral("expand5"), QStringLiteral("原籍"));
    ds.setValue(QStringLiteral("expand9"), QStringLiteral("2000-01-01"));
    const bool valid = !sex.isEmpty();
    QCOMPARE(Clients::ApplyIdNumber(ds, number), valid);
    QCOMPARE(ds.value(QStringLiteral("expand1")).toString(), valid ? sex : QStringLiteral("女"));
    QCOMPARE(ds.value(QStringLiteral("expand9")).toString(),
             valid ? birth : QStringLiteral("2000-01-01"));
    const QString place = ds.value(QStringLiteral("expand5")).toString();
    if (valid && regionKnown) {
        QCOMPARE(place, RegionName(number.left(6)));
        QVERIFY(place.contains(QStringLiteral("北京")));
    } else {
        QCOMPARE(place, QStringLiteral("原籍"));
    }
    // A refused number is reported only through the return value, never by a message.
    QCOMPARE(f.prompt.texts, QStringList());
}

void TestClients::searches() {
    Fixture f;
    Builders::client(
        f.dm, {.name = QStringLiteral("张三"), .idNumber = QStringLiteral("110101199003070011")});
    Builders::client(f.dm, {.name = QStringLiteral("O'Brien"),
                            .idNumber = QStringLiteral("220101199003070011")});
    const qint64 gone = Builders::client(f.dm, {.name = QStringLiteral("张四")});
    // Marked inactive directly in the table, so the searches below must leave it out by
    // themselves.
    f.exec(QStringLiteral("update baseinfo set istrue=0 where id=%1").arg(gone));
    Dataset ds(&f.dm.connection());
    auto names = [&](const QString& sql) {
        AllClasses().dataType.OpenSql(sql, ds);
        QStringList list;
        for (int r = 0; r < ds.recordCount(); ++r)
            list << ds.valueAt(r, ds.fieldIndex(QStringLiteral("name"))).toString();
        return list;
    };
    QCOMPARE(names(Clients::registerAllSql()),
             (QStringList{QStringLiteral("张三"), QStringLiteral("O'Brien")}));
    QCOMPARE(names(Clients::registerSearchSql(QStringLiteral("张"), {})),
             QStringList{QStringLiteral("张三")});
    QCOMPARE(names(Clients::registerSearchSql({}, QStringLiteral("2201"))),
             QStringList{QStringLiteral("O'Brien")});
    QCOMPARE(names(Clients::registerSearchSql(QStringLiteral("O'B"), QStringLiteral("2201"))),
             QStringList{QStringLiteral("O'Brien")});
    // A lone quote is searched for as an ordinary character: the query still runs and finds the
    // one name containing it.
    QCOMPARE(names(Clients::pickerSearchSql(QStringLiteral("'"))),
             QStringList{QStringLiteral("O'Brien")});
}

QTEST_MAIN(TestClients)
#include "tst_clients.moc"
