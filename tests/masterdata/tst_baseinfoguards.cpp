/*
 * Tests the guards of the base-info editor pages: form-kind lookup, new-record defaults, duplicate
 * and required-field checks, delete confirmation, amount and ID-number boxes, the expense filters,
 * picking a room, cancel, printing and the list model. Each case builds a Fixture over a fresh
 * data folder, refreshes a page through BaseinfoPages, and drives NewRecord, EditRecord,
 * SaveRecord, CancelRecord or DeleteRecord against that page's Dataset. A RecordingView stands in
 * for the window, and a PromptRecorder captures each message shown and answers confirmations from
 * a preset list. Results are checked both on the Dataset state and by raw SQL over the baseinfo
 * table, where each page stores its rows under its own flag value (page.kind).
 */
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/LeaveRules.h"
#include "data/TDM.h"
#include "masterdata/BaseinfoPages.h"
#include "masterdata/Tclass_ctr_Baseinfo.h"
#include "reports/DatasetReportData.h"
#include "reports/PrintTemplate.h"
#include "services/AmountInWords.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>

namespace {

// Logged-in operator name; pages copy it into expand30 as a default and into the printed report,
// so tests compare against this constant.
const QString kOperator = QStringLiteral("张三");

// A connected data module over a fresh data folder, with an operator logged in.
struct Fixture : ConnectedHome {
    // Records every prompt text and supplies queued yes/no answers; tests that expect no message
    // check that texts stays empty.
    PromptRecorder prompt;
    // Set before any page is refreshed or a record is created, so operator defaults see this name.
    Fixture() { dm.settings().operatorName = kOperator; }
    // Counts baseinfo rows matching a raw SQL condition pasted after "where"; callers quote their
    // own string values, so a key containing a quote would break the query.
    int count(const QString& where) {
        return scalar(QStringLiteral("select count(*) from baseinfo where ") + where).toInt();
    }
};

// Stands in for the window: counts the switches and notes what it was asked to focus.
class RecordingView : public RecordEditView {
public:
    // Holds a reference only, so the Dataset must outlive the view.
    explicit RecordingView(Dataset& ds) : m_ds(ds) {}
    // Called by the pages each time edit mode switches; the test reads the count to check that
    // each switch happens exactly once per step.
    void ToggleEditControls() override {
        ++toggles;
        // Reads the dataset state at the moment of the call, so editing reflects the state the
        // page has just entered rather than the state before it.
        editing = m_ds.state() == Dataset::State::Edit || m_ds.state() == Dataset::State::Insert;
    }
    // Appends rather than replaces, so a test can check that only one focus request was made.
    void FocusField(const QString& field) override { focused << field; }
    void SetFieldEnabled(const QString& field, bool enabled) override {
        // Only fields the page touches get an entry; callers use a default with value() to read
        // fields never set.
        fieldEnabled[field] = enabled;
    }
    int toggles = 0;
    bool editing = false;
    QStringList focused;
    QHash<QString, bool> fieldEnabled;

private:
    Dataset& m_ds;
};

// Aborts the whole test run, not just the case, when a form kind has no page, because every later
// step would dereference it.
const BaseinfoPage& pageOf(int formKind) {
    const BaseinfoPage* p = BaseinfoPages::page(formKind);
    if (!p)
        qFatal("no page for form kind %d", formKind);
    return *p;
}

// Resolves the Dataset the page edits; the pointer is not checked and is assumed non-null for
// every kind in formKinds().
Dataset& datasetOf(int formKind) {
    return *BaseinfoPages::dataset(pageOf(formKind));
}

// Opens the page, puts its record `key` (in `field`) current.
Dataset& openAt(int formKind, const QString& field, const QString& key) {
    // Refresh comes first because locate searches only the rows the refresh loaded.
    BaseinfoPages::Refresh(pageOf(formKind));
    Dataset& ds = datasetOf(formKind);
    // A missing fixture row aborts the run, since the following steps all assume the cursor is on
    // that record.
    if (!ds.locate(field, key))
        qFatal("no record %s", qPrintable(key));
    return ds;
}

// Writes each field through Dataset::setValue in the map's key order, so the whole map is applied
// before a save.
void setValues(Dataset& ds, const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.setValue(it.key(), it.value());
}

QString today() {
    // Same yyyy-MM-dd text the pages store in expand9, so default dates compare as strings.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Each slot builds its own Fixture, so no case sees rows inserted or deleted by another.
class TestBaseinfoGuards : public QObject {
    Q_OBJECT

private slots:
    void everyPageOfTheEditor();
    void newRecordTakesNextIdAndKind();
    void newRecordDefaults_data();
    void newRecordDefaults();
    void duplicateOnInsert_data();
    void duplicateOnInsert();
    void uniqueKeySaved_data();
    void uniqueKeySaved();
    void editKeepsOrChangesName_data();
    void editKeepsOrChangesName();
    void buildingNumberStaysOnEdit();
    void roomTypeInUse();
    void expenseTypeInUse_data();
    void expenseTypeInUse();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void buildingNumberLength_data();
    void buildingNumberLength();
    void requiredFields_data();
    void requiredFields();
    void savedAmountInWords_data();
    void savedAmountInWords();
    void amountMustBeNumber();
    void expenseFilterOpensOnThisMonth();
    void expenseFilterByTitle();
    void leaveAmountBox_data();
    void leaveAmountBox();
    void leaveIdNumberBox_data();
    void leaveIdNumberBox();
    void pickedRoomFillsRecord();
    void cancelDropsNewAndRestoresEdited();
    void printLoadsSavedRecordOnly();
    void listShowsTypeName();
};

void TestBaseinfoGuards::everyPageOfTheEditor() {
    // The list is compared in order, so adding a page or reordering the registry changes this
    // expectation; kind 8 has no page and page() returns null for it.
    QCOMPARE(BaseinfoPages::formKinds(), (QList<int>{4, 16, 17, 18, 35, 66, 72, 81, 83, 84, 104}));
    QVERIFY(!BaseinfoPages::page(8));
    Fixture f;
    // Each form kind must map to its own data-module dataset, compared by pointer identity, not by
    // content.
    const QList<QPair<int, Dataset*>> expected = {
        {4, f.dm.cdsDf},      {16, f.dm.cdsWx}, {17, f.dm.cdsSbpc}, {18, f.dm.cdsKhsj},
        {35, f.dm.cdsOpr},    {66, f.dm.cdsHx}, {72, f.dm.cdsEmp},  {81, f.dm.cdsAdd},
        {83, f.dm.cdsWhtype}, {84, f.dm.cdsWh}, {104, f.dm.cdsZj}};
    for (const auto& [kind, ds] : expected)
        QCOMPARE(BaseinfoPages::dataset(pageOf(kind)), ds);
}

void TestBaseinfoGuards::newRecordTakesNextIdAndKind() {
    Fixture f;
    Dataset& ds = datasetOf(66);
    BaseinfoPages::Refresh(pageOf(66));
    RecordingView view(ds);
    // NewRecord returns the id it reserved; it must equal the current highest id in maxvalue for
    // baseinfo, so the counter is advanced before the row is posted.
    const qint64 id = BaseinfoPages::NewRecord(pageOf(66), &view);
    QCOMPARE(id, f.scalar(QStringLiteral("select max(id) from maxvalue where tablename='baseinfo'"))
                     .toLongLong());
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QCOMPARE(ds.value(QStringLiteral("id")).toLongLong(), id);
    // Form kind 66 stores its rows with flag 13; the page kind and the form kind are different
    // numbers.
    QCOMPARE(ds.value(QStringLiteral("flag")).toInt(), 13);
    QCOMPARE(view.toggles, 1);
    QVERIFY(view.editing);
    // Focus goes to code on this page; other pages choose their own field, as newRecordDefaults
    // shows.
    QCOMPARE(view.focused, QStringList{QStringLiteral("code")});
    // A second 新增 while one is pending does not post the first unchecked.
    QCOMPARE(BaseinfoPages::NewRecord(pageOf(66), &view), 0);
    // Still six flag-13 rows, the fixture's room types, so neither NewRecord posted anything to
    // the table.
    QCOMPARE(f.count(QStringLiteral("flag=13")), 6);
}

void TestBaseinfoGuards::newRecordDefaults_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QVariantMap>("expected");
    // Taken once when the rows are built; the expected dates are today's as text.
    const QString now = today();
    // Each row gives the form kind, the field that should get focus, and the field values the new
    // record must already hold before anything is typed.
    QTest::newRow("booking") << 4 << "name" << QVariantMap{{"expand12", "0"}, {"expand9", now}};
    QTest::newRow("prepayment") << 16 << "name"
                                << QVariantMap{
                                       {"expand9", now}, {"expand1", "0"}, {"expand30", kOperator}};
    QTest::newRow("other income") << 17 << "expand12"
                                  << QVariantMap{{"expand9", now},
                                                 {"expand1", "0"},
                                                 {"expand12", "0"},
                                                 {"expand30", kOperator}};
    QTest::newRow("client event") << 18 << "code" << QVariantMap{{"expand9", now}};
    QTest::newRow("employee") << 72 << "code" << QVariantMap{{"expand12", "0"}, {"expand9", now}};
    // The building page sets no date; its defaults are its two type fields.
    QTest::newRow("building") << 81 << "expand4"
                              << QVariantMap{{"expand18", QStringLiteral("房屋出租")},
                                             {"tp1", QStringLiteral("住宅")}};
    QTest::newRow("expense") << 84 << "name"
                             << QVariantMap{
                                    {"expand12", "0"}, {"expand9", now}, {"expand30", kOperator}};
    QTest::newRow("depreciation") << 104 << "name"
                                  << QVariantMap{{"expand12", "0"}, {"expand9", now}};
}

// Checks only the listed fields and the flag, so fields not named in a row are free to hold
// anything.
void TestBaseinfoGuards::newRecordDefaults() {
    QFETCH(int, formKind);
    QFETCH(QString, focus);
    QFETCH(QVariantMap, expected);
    Fixture f;
    const BaseinfoPage& page = pageOf(formKind);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(formKind);
    RecordingView view(ds);
    // A positive id means the page entered insert mode; 0 is what NewRecord returns when it
    // refuses.
    QVERIFY(BaseinfoPages::NewRecord(page, &view) > 0);
    QCOMPARE(ds.value(QStringLiteral("flag")).toInt(), page.kind);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(ds.value(it.key()).toString(), it.value().toString());
    QCOMPARE(view.focused, QStringList{focus});
}

void TestBaseinfoGuards::duplicateOnInsert_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("message");
    // The room type compared here already exists in the fixture, so saving it must be refused.
    QTest::newRow("room type") << 66 << QVariantMap{{"code", QStringLiteral("单间")}}
                               << QStringLiteral("房屋类型已经存在,请输入其他房屋类型");
    // Blanks around the name are trimmed before the duplicate check, so padding does not make a
    // different key.
    QTest::newRow("room type with blanks") << 66 << QVariantMap{{"code", QStringLiteral(" 单间 ")}}
                                           << QStringLiteral("房屋类型已经存在,请输入其他房屋类型");
    QTest::newRow("expense type") << 83 << QVariantMap{{"code", QStringLiteral("水费")}}
                                  << QStringLiteral("支出类型已经存在,请输入其他支出类型");
    // Buildings are told apart by their number, not their address.
    QTest::newRow("building") << 81
                              << QVariantMap{{"expand4", "A1"}, {"code", QStringLiteral("二号楼")}}
                              << QStringLiteral("楼栋号已经存在,请输入其他楼栋号");
}

void TestBaseinfoGuards::duplicateOnInsert() {
    QFETCH(int, formKind);
    QFETCH(QVariantMap, values);
    QFETCH(QString, message);
    Fixture f;
    const BaseinfoPage& page = pageOf(formKind);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(formKind);
    // Rows under this page's flag before the attempt; a refused save must leave the count
    // unchanged.
    const int before = f.count(QStringLiteral("flag=%1").arg(page.kind));
    RecordingView view(ds);
    BaseinfoPages::NewRecord(page, &view);
    setValues(ds, values);
    // A refused save returns false, shows exactly one message, and leaves the record in Insert
    // with the view still editing, so the user can correct it.
    QVERIFY(!BaseinfoPages::SaveRecord(page, &view));
    QCOMPARE(f.prompt.texts, QStringList{message});
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QVERIFY(view.editing);
    QCOMPARE(f.count(QStringLiteral("flag=%1").arg(page.kind)), before);
}

void TestBaseinfoGuards::uniqueKeySaved_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("storedKey");
    // Each row gives the typed values, the field holding the unique key and the value expected in
    // the table after saving.
    QTest::newRow("room type") << 66 << QVariantMap{{"code", QStringLiteral("复式")}} << "code"
                               << QStringLiteral("复式");
    // The stored key is the trimmed text, so the check and the stored value agree.
    QTest::newRow("room type trimmed") << 66 << QVariantMap{{"code", QStringLiteral(" 复式 ")}}
                                       << "code" << QStringLiteral("复式");
    QTest::newRow("expense type") << 83 << QVariantMap{{"code", QStringLiteral("保洁费")}} << "code"
                                  << QStringLiteral("保洁费");
    // The address of another building may be the new number: only numbers count.
    QTest::newRow("building") << 81
                              << QVariantMap{{"expand4", QStringLiteral("一号楼")},
                                             {"code", QStringLiteral("南路3号")}}
                              << "expand4" << QStringLiteral("一号楼");
}

void TestBaseinfoGuards::uniqueKeySaved() {
    QFETCH(int, formKind);
    QFETCH(QVariantMap, values);
    QFETCH(QString, keyField);
    QFETCH(QString, storedKey);
    Fixture f;
    const BaseinfoPage& page = pageOf(formKind);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(formKind);
    RecordingView view(ds);
    // The reserved id is kept to find the posted row by id and flag afterward.
    const qint64 id = BaseinfoPages::NewRecord(page, &view);
    setValues(ds, values);
    QVERIFY(BaseinfoPages::SaveRecord(page, &view));
    QVERIFY(f.prompt.texts.isEmpty());
    QCOMPARE(ds.state(), Dataset::State::Browse);
    // Two switches: one from NewRecord into editing and one from SaveRecord back to browsing.
    QCOMPARE(view.toggles, 2);
    QVERIFY(!view.editing);
    QCOMPARE(f.scalar(QStringLiteral("select %1 from baseinfo where id=%2 and flag=%3")
                          .arg(keyField)
                          .arg(id)
                          .arg(page.kind))
                 .toString(),
             storedKey);
    // Every saved row gets this fixed clientflag value, which the check reads back by id.
    QCOMPARE(
        f.scalar(QStringLiteral("select clientflag from baseinfo where id=%1").arg(id)).toString(),
        QStringLiteral("6666666666"));
}

void TestBaseinfoGuards::editKeepsOrChangesName_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("label");
    // Each row gives an existing name, another existing name of the same page and the label used
    // in the duplicate message.
    QTest::newRow("room type") << 66 << QStringLiteral("单间") << QStringLiteral("公寓")
                               << QStringLiteral("房屋类型");
    QTest::newRow("expense type") << 83 << QStringLiteral("水费") << QStringLiteral("电费")
                                  << QStringLiteral("支出类型");
}

void TestBaseinfoGuards::editKeepsOrChangesName() {
    QFETCH(int, formKind);
    QFETCH(QString, name);
    QFETCH(QString, other);
    QFETCH(QString, label);
    Fixture f;
    const BaseinfoPage& page = pageOf(formKind);
    Dataset& ds = openAt(formKind, QStringLiteral("code"), name);
    const qint64 id = ds.value(QStringLiteral("id")).toLongLong();
    RecordingView view(ds);

    // Keeping one's own name is no duplicate.
    QVERIFY(BaseinfoPages::EditRecord(page, &view));
    // EditRecord remembers the key as it was before editing; the duplicate check skips a match
    // equal to this key, so saving unchanged is allowed.
    QCOMPARE(Tclass_ctr_Baseinfo::instance().keyBeforeEdit(), name);
    QVERIFY(BaseinfoPages::SaveRecord(page, &view));
    QVERIFY(f.prompt.texts.isEmpty());

    // Another record's name is.
    QVERIFY(BaseinfoPages::EditRecord(page, &view));
    ds.setValue(QStringLiteral("code"), other);
    QVERIFY(!BaseinfoPages::SaveRecord(page, &view));
    // The message is built as label, fixed text, label; both pages follow this pattern.
    QCOMPARE(f.prompt.texts, QStringList{label + QStringLiteral("已经存在,请输入其他") + label});
    // A refused save during edit keeps Edit state and the typed value, and posts nothing.
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QCOMPARE(ds.value(QStringLiteral("code")).toString(), other);

    // A new name is saved.
    ds.setValue(QStringLiteral("code"), QString(name + QStringLiteral("甲")));
    QVERIFY(BaseinfoPages::SaveRecord(page, &view));
    QCOMPARE(f.scalar(QStringLiteral("select code from baseinfo where id=%1").arg(id)).toString(),
             name + QStringLiteral("甲"));
    // The other record still has its name exactly once, so the refused change did not overwrite
    // anything.
    QCOMPARE(f.count(QStringLiteral("code='%1'").arg(other)), 1);
    // Edit, save, edit, save: four switches; the refused save in between toggled nothing.
    QCOMPARE(view.toggles, 4);
    QVERIFY(!view.editing);
}

void TestBaseinfoGuards::buildingNumberStaysOnEdit() {
    Fixture f;
    const BaseinfoPage& page = pageOf(81);
    Dataset& ds = openAt(81, QStringLiteral("expand4"), QStringLiteral("A1"));
    RecordingView view(ds);
    QVERIFY(BaseinfoPages::EditRecord(page, &view));
    // EditRecord disables the building number field; the default of true makes a missing entry
    // fail the check.
    QCOMPARE(view.fieldEnabled.value(QStringLiteral("expand4"), true), false);
    // For buildings the remembered key is the number in expand4, not the code.
    QCOMPARE(Tclass_ctr_Baseinfo::instance().keyBeforeEdit(), QStringLiteral("A1"));
    ds.setValue(QStringLiteral("code"), QStringLiteral("东湖路8号"));
    QVERIFY(BaseinfoPages::SaveRecord(page, &view));
    QVERIFY(f.prompt.texts.isEmpty());
    // Building rows are stored with flag 16; the address change landed on the row with number A1.
    QCOMPARE(f.scalar(QStringLiteral("select code from baseinfo where flag=16 and expand4='A1'"))
                 .toString(),
             QStringLiteral("东湖路8号"));
    // A new building may have its number typed again.
    BaseinfoPages::NewRecord(page, &view);
    QCOMPARE(view.fieldEnabled.value(QStringLiteral("expand4")), true);
}

void TestBaseinfoGuards::roomTypeInUse() {
    Fixture f;
    // Adds a flag-4 row whose expand8 is 2, the id of the room type deleted below, so that type
    // counts as in use.
    f.exec(QStringLiteral(
        "insert into baseinfo(id, flag, code, expand8) values (100, 4, 'A1#101', 2)"));
    Dataset& ds = openAt(66, QStringLiteral("code"), QStringLiteral("单间"));
    // The confirmation is answered yes, so the refusal must come from the in-use check, not from
    // the user.
    f.prompt.answers = {true};
    QVERIFY(!BaseinfoPages::DeleteRecord(pageOf(66)));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("房屋类型已经使用,不能进行删除!")});
    QCOMPARE(f.count(QStringLiteral("id=2")), 1);
    // The dataset still holds the six fixture room types; nothing was removed locally either.
    QCOMPARE(ds.recordCount(), 6);
}

void TestBaseinfoGuards::expenseTypeInUse_data() {
    QTest::addColumn<int>("flag");
    // Expense rows (flag 23) and flag-8 rows both count as use of an expense type.
    QTest::newRow("by an expense") << 23;
    QTest::newRow("by other income") << 8;
}

void TestBaseinfoGuards::expenseTypeInUse() {
    QFETCH(int, flag);
    Fixture f;
    // The using row points at type id 18 through main_tree and also carries the type's code in
    // expand2.
    f.exec(QStringLiteral("insert into baseinfo(id, flag, name, main_tree, expand2) values "
                          "(100, %1, '年度税', 18, '税费')")
               .arg(flag));
    Dataset& ds = openAt(83, QStringLiteral("code"), QStringLiteral("税费"));
    const int before = ds.recordCount();
    f.prompt.answers = {true};
    QVERIFY(!BaseinfoPages::DeleteRecord(pageOf(83)));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("支出类型已经使用,不能进行删除!")});
    // The expense type is stored with flag 22 and id 18; it is still there after the refused
    // delete.
    QCOMPARE(f.count(QStringLiteral("id=18 and flag=22")), 1);
    QCOMPARE(ds.recordCount(), before);
}

void TestBaseinfoGuards::deleteAsksFirst_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("question");
    // Each row gives the page, the key field and value of a fixture record free to delete, and the
    // confirmation question expected.
    QTest::newRow("unused room type")
        << 66 << "code" << QStringLiteral("公寓") << QStringLiteral("是否要删除该房屋类型");
    QTest::newRow("expense type") << 83 << "code" << QStringLiteral("税费")
                                  << QStringLiteral("是否要删除该支出类型");
    QTest::newRow("building") << 81 << "expand4" << QStringLiteral("A1")
                              << QStringLiteral("是否要删除该房屋地址");
    QTest::newRow("employee") << 72 << "code" << QStringLiteral("管理员")
                              << QStringLiteral("是否要删除该员工信息");
}

void TestBaseinfoGuards::deleteAsksFirst() {
    QFETCH(int, formKind);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, question);
    Fixture f;
    // Condition used before and after to prove the row stays on a no and goes on a yes.
    const QString where = QStringLiteral("%1='%2'").arg(field, key);
    openAt(formKind, field, key);
    // Answering no: DeleteRecord returns false after asking once and removes nothing.
    f.prompt.answers = {false};
    QVERIFY(!BaseinfoPages::DeleteRecord(pageOf(formKind)));
    QCOMPARE(f.prompt.texts, QStringList{question});
    QCOMPARE(f.count(where), 1);
    // Clears recorded texts so the second attempt's question can be compared alone; the answers
    // are then refilled.
    f.prompt.clear();
    f.prompt.answers = {true};
    // Answering yes deletes the row from the table; the same question is asked again first.
    QVERIFY(BaseinfoPages::DeleteRecord(pageOf(formKind)));
    QCOMPARE(f.prompt.texts, QStringList{question});
    QCOMPARE(f.count(where), 0);
}

void TestBaseinfoGuards::buildingNumberLength_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("accepted");
    // One ASCII letter is too short, even with blanks, since trimming comes before the length
    // check.
    QTest::newRow("one ASCII character") << QStringLiteral("B") << false;
    QTest::newRow("one ASCII character with blanks") << QStringLiteral(" C ") << false;
    // A single Chinese character passes the same minimum that one ASCII letter fails, so the check
    // does not count characters.
    QTest::newRow("one Chinese character") << QStringLiteral("东") << true;
    QTest::newRow("two ASCII characters") << QStringLiteral("B2") << true;
}

void TestBaseinfoGuards::buildingNumberLength() {
    QFETCH(QString, number);
    QFETCH(bool, accepted);
    Fixture f;
    const BaseinfoPage& page = pageOf(81);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(81);
    RecordingView view(ds);
    BaseinfoPages::NewRecord(page, &view);
    setValues(ds, {{"expand4", number}, {"code", QStringLiteral("东湖路8号")}});
    // Too short a number fails the save with one fixed message; an accepted one is stored trimmed
    // under flag 16.
    QCOMPARE(BaseinfoPages::SaveRecord(page, &view), accepted);
    QCOMPARE(f.prompt.texts,
             accepted ? QStringList{} : QStringList{QStringLiteral("楼栋号太短，至少2个字节！")});
    QCOMPARE(f.count(QStringLiteral("flag=16 and expand4='%1'").arg(number.trimmed())),
             accepted ? 1 : 0);
}

void TestBaseinfoGuards::requiredFields_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("message");
    // Each row leaves one required field empty and names the one message expected; a save reports
    // only the first failure it finds.
    QTest::newRow("booking without booker")
        << 4 << QVariantMap{{"code", "A1#101"}} << QStringLiteral("定房人不能为空!");
    QTest::newRow("booking without room")
        << 4 << QVariantMap{{"name", QStringLiteral("李四")}} << QStringLiteral("房号不能为空!");
    QTest::newRow("prepayment without room")
        << 16 << QVariantMap{{"name", QStringLiteral("五月房租")}}
        << QStringLiteral("房号不能为空!");
    QTest::newRow("income without type")
        << 17 << QVariantMap{} << QStringLiteral("收入类型不能为空!");
    // A main_tree that points at no income type counts as empty, so the type must resolve to an
    // existing record.
    QTest::newRow("income with unknown type")
        << 17 << QVariantMap{{"main_tree", 999}} << QStringLiteral("收入类型不能为空!");
    QTest::newRow("event without title")
        << 18 << QVariantMap{} << QStringLiteral("事件标题不能为空!");
    QTest::newRow("room type of blanks")
        << 66 << QVariantMap{{"code", "   "}} << QStringLiteral("房屋类型不能为空!");
    QTest::newRow("employee without name")
        << 72 << QVariantMap{{"name", "110105194912310021"}} << QStringLiteral("员工名称不能为空!");
    QTest::newRow("building without number")
        << 81 << QVariantMap{{"code", QStringLiteral("东湖路8号")}}
        << QStringLiteral("楼栋号不能为空!");
    // tp1 and expand18 have defaults on a new building; they are blanked here to reach their own
    // checks.
    QTest::newRow("building without type")
        << 81 << QVariantMap{{"expand4", "B3"}, {"code", "x"}, {"tp1", ""}}
        << QStringLiteral("房屋类型不能为空!");
    QTest::newRow("building without rental type")
        << 81 << QVariantMap{{"expand4", "B3"}, {"code", "x"}, {"expand18", ""}}
        << QStringLiteral("出租类型不能为空!");
    // With number set and the type fields left at their defaults, the address is the field still
    // missing.
    QTest::newRow("building without address")
        << 81 << QVariantMap{{"expand4", "B3"}} << QStringLiteral("房屋地址不能为空!");
    QTest::newRow("expense type") << 83 << QVariantMap{} << QStringLiteral("支出类型不能为空!");
    // Expense type 11 exists, so only the missing title is reported.
    QTest::newRow("expense without title")
        << 84 << QVariantMap{{"main_tree", 11}} << QStringLiteral("支出不能为空!");
    QTest::newRow("expense without type") << 84 << QVariantMap{{"name", QStringLiteral("修水管")}}
                                          << QStringLiteral("支出类型不能为空!");
    QTest::newRow("depreciation") << 104 << QVariantMap{{"expand12", "50"}}
                                  << QStringLiteral("折旧及摊销不能为空!");
}

void TestBaseinfoGuards::requiredFields() {
    QFETCH(int, formKind);
    QFETCH(QVariantMap, values);
    QFETCH(QString, message);
    Fixture f;
    const BaseinfoPage& page = pageOf(formKind);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(formKind);
    // Used to prove a refused save posted no row under the page's flag.
    const int before = f.count(QStringLiteral("flag=%1").arg(page.kind));
    RecordingView view(ds);
    BaseinfoPages::NewRecord(page, &view);
    setValues(ds, values);
    QVERIFY(!BaseinfoPages::SaveRecord(page, &view));
    QCOMPARE(f.prompt.texts, QStringList{message});
    QCOMPARE(ds.state(), Dataset::State::Insert);
    QVERIFY(view.editing);
    QCOMPARE(f.count(QStringLiteral("flag=%1").arg(page.kind)), before);
}

void TestBaseinfoGuards::savedAmountInWords_data() {
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("amountField");
    // The page fills expand2 from the chosen type's name on save; pages without a type give an
    // empty string here and the check is skipped.
    QTest::addColumn<QString>("typeName"); // expected expand2, empty when the page has no type
    QTest::newRow("expense") << 84
                             << QVariantMap{{"name", QStringLiteral("修水管")},
                                            {"main_tree", 11},
                                            {"expand12", "1234.5"}}
                             << "expand12" << QStringLiteral("水费");
    // Income type 19 is expected to resolve to the name given in the last column.
    QTest::newRow("other income") << 17 << QVariantMap{{"main_tree", 19}, {"expand12", "66.6"}}
                                  << "expand12" << QStringLiteral("其他费用");
    QTest::newRow("booking") << 4
                             << QVariantMap{{"name", QStringLiteral("李四")},
                                            {"code", "A1#101"},
                                            {"expand12", "800"}}
                             << "expand12" << QString();
    // The prepayment page keeps its amount in expand1 instead of expand12.
    QTest::newRow("prepayment") << 16 << QVariantMap{{"code", "A1#101"}, {"expand1", "1500.25"}}
                                << "expand1" << QString();
}

void TestBaseinfoGuards::savedAmountInWords() {
    QFETCH(int, formKind);
    QFETCH(QVariantMap, values);
    QFETCH(QString, amountField);
    QFETCH(QString, typeName);
    Fixture f;
    const BaseinfoPage& page = pageOf(formKind);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(formKind);
    RecordingView view(ds);
    const qint64 id = BaseinfoPages::NewRecord(page, &view);
    setValues(ds, values);
    QVERIFY(BaseinfoPages::SaveRecord(page, &view));
    QVERIFY(f.prompt.texts.isEmpty());
    // The typed amount text, passed as is to AmountInWords so the stored words match exactly.
    const QString amount = values.value(amountField).toString();
    const QString words =
        f.scalar(QStringLiteral("select dxze from baseinfo where id=%1").arg(id)).toString();
    QVERIFY(!words.isEmpty());
    // On save the page writes the amount in words into dxze; an empty result would pass a naive
    // comparison, hence the check above.
    QCOMPARE(words, AmountInWords(amount));
    QCOMPARE(
        f.scalar(QStringLiteral("select %1 from baseinfo where id=%2").arg(amountField).arg(id))
            .toDouble(),
        amount.toDouble());
    if (!typeName.isEmpty())
        QCOMPARE(
            f.scalar(QStringLiteral("select expand2 from baseinfo where id=%1").arg(id)).toString(),
            typeName);
    QCOMPARE(
        f.scalar(QStringLiteral("select clientflag from baseinfo where id=%1").arg(id)).toString(),
        QStringLiteral("6666666666"));
    // Changing the amount writes the words anew.
    QVERIFY(BaseinfoPages::EditRecord(page, &view));
    ds.setValue(amountField, QStringLiteral("20"));
    QVERIFY(BaseinfoPages::SaveRecord(page, &view));
    // Editing the amount to 20 and saving rewrites dxze, so the words never lag behind the number.
    QCOMPARE(f.scalar(QStringLiteral("select dxze from baseinfo where id=%1").arg(id)).toString(),
             AmountInWords(20.0));
}

void TestBaseinfoGuards::amountMustBeNumber() {
    Fixture f;
    const BaseinfoPage& page = pageOf(84);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(84);
    RecordingView view(ds);
    const qint64 id = BaseinfoPages::NewRecord(page, &view);
    setValues(ds, {{"name", QStringLiteral("修水管")}, {"main_tree", 11}, {"expand12", "12a"}});
    // A non-numeric amount stops the save with a message and posts no row with the reserved id.
    QVERIFY(!BaseinfoPages::SaveRecord(page, &view));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("输入不正确,请输入数值型!")});
    QCOMPARE(f.count(QStringLiteral("id=%1").arg(id)), 0);
    // An emptied amount is saved as 0.
    f.prompt.clear();
    ds.setValue(QStringLiteral("expand12"), QString());
    QVERIFY(BaseinfoPages::SaveRecord(page, &view));
    // An emptied amount is stored as 0 and its words are those for 0.
    QCOMPARE(
        f.scalar(QStringLiteral("select expand12 from baseinfo where id=%1").arg(id)).toDouble(),
        0.0);
    QCOMPARE(f.scalar(QStringLiteral("select dxze from baseinfo where id=%1").arg(id)).toString(),
             AmountInWords(0.0));
}

void TestBaseinfoGuards::expenseFilterOpensOnThisMonth() {
    Fixture f;
    const QDate now = QDate::currentDate();
    // First day of the current month, the lower bound of the filter the expense page opens with.
    const QDate first(now.year(), now.month(), 1);
    const QList<QPair<QString, QDate>> entries = {{QStringLiteral("今天"), now},
                                                  {QStringLiteral("本月一日"), first},
                                                  {QStringLiteral("上月末"), first.addDays(-1)},
                                                  {QStringLiteral("明天"), now.addDays(1)},
                                                  {QStringLiteral("去年今天"), now.addYears(-1)}};
    // Ids from 200 on, well past the fixture rows, so inserts do not clash.
    int id = 200;
    for (const auto& [title, date] : entries)
        f.exec(QStringLiteral("insert into baseinfo(id, flag, name, expand9) values "
                              "(%1, 23, '%2', '%3')")
                   .arg(id++)
                   .arg(title, date.toString(QStringLiteral("yyyy-MM-dd"))));
    // A flag-23 row with no date; it is not in the expected list, so an undated row is left out by
    // the date filter.
    f.exec(QStringLiteral("insert into baseinfo(id, flag, name) values (300, 23, '无日期')"));

    QVERIFY(BaseinfoPages::Refresh(pageOf(84)));
    Dataset& ds = datasetOf(84);
    QStringList shown;
    for (int r = 0; r < ds.recordCount(); ++r)
        shown << ds.valueAt(r, ds.fieldIndex(QStringLiteral("name"))).toString();
    QStringList expected;
    // Expected titles are those dated from the first of the month to today, both ends included; on
    // the 15th of a month, the entries for today and the 1st show and last month's end, tomorrow
    // and last year do not.
    for (const auto& [title, date] : entries)
        if (date >= first && date <= now)
            expected << title;
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    // On the first of a month today and the 1st are the same day, so both still appear and the
    // sorted lists still match.
    QVERIFY(!shown.contains(QStringLiteral("上月末")));
    QVERIFY(!shown.contains(QStringLiteral("明天")));
    QVERIFY(!shown.contains(QStringLiteral("去年今天")));
}

void TestBaseinfoGuards::expenseFilterByTitle() {
    Fixture f;
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The second title holds a doubled quote in SQL, so the stored title contains one apostrophe;
    // the third row has a null title.
    f.exec(
        QStringLiteral("insert into baseinfo(id, flag, name, expand9) values (200, 23, "
                       "'修水管', '%1'), (201, 23, 'O''Brien 保洁', '%1'), (202, 23, null, '%1')")
            .arg(date));
    const ExpenseFilter month = ExpenseFilter::thisMonth();
    // The third filter part matches titles containing the text, within the given date range.
    QVERIFY(BaseinfoPages::OpenExpenseFilter({month.start, month.end, QStringLiteral("水管")}));
    Dataset& ds = datasetOf(84);
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.value(QStringLiteral("id")).toInt(), 200);
    // A title filter with an apostrophe must still match its one row and raise no message.
    QVERIFY(BaseinfoPages::OpenExpenseFilter({month.start, month.end, QStringLiteral("O'Brien")}));
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.value(QStringLiteral("id")).toInt(), 201);
    // No title filter: a record without a title is shown too.
    QVERIFY(BaseinfoPages::OpenExpenseFilter(month));
    QCOMPARE(ds.recordCount(), 3);
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestBaseinfoGuards::leaveAmountBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("told");
    // Empty or blank input becomes 0 with ok true and no message.
    QTest::newRow("empty") << ""
                           << "0" << false;
    QTest::newRow("blanks") << "  "
                            << "0" << false;
    QTest::newRow("number") << "12.5"
                            << "12.5" << false;
    // Text that is not a number is kept as typed so the user can fix it, ok is false and one
    // message is shown.
    QTest::newRow("text") << "12a"
                          << "12a" << true;
}

void TestBaseinfoGuards::leaveAmountBox() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, told);
    // A local recorder, since these box checks need no database.
    PromptRecorder prompt;
    bool ok = false;
    QCOMPARE(LeaveRules::LeaveAmountBox(typed, &ok), kept);
    QCOMPARE(ok, !told);
    QCOMPARE(prompt.texts,
             told ? QStringList{QStringLiteral("输入不正确,请输入数值型!")} : QStringList{});
}

void TestBaseinfoGuards::leaveIdNumberBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("told");
    QTest::newRow("digits") << "110105194912310021" << false;
    // A trailing X passes; only other letters draw the message.
    QTest::newRow("check character X") << "11010519491231002X" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "1101ab" << true;
}

void TestBaseinfoGuards::leaveIdNumberBox() {
    QFETCH(QString, typed);
    QFETCH(bool, told);
    PromptRecorder prompt;
    // The box never changes the text; it only prompts when the check fails.
    QCOMPARE(LeaveRules::LeaveIdNumberBox(typed), typed);
    QCOMPARE(prompt.texts,
             told ? QStringList{QStringLiteral("输入不正确,请输入数值型!")} : QStringList{});
}

void TestBaseinfoGuards::pickedRoomFillsRecord() {
    Fixture f;
    // Two tenancy rows for the same room; only the one with istrue 1 is the current tenant.
    f.exec(QStringLiteral("insert into client_into(id, fw_code, zkhname, istrue) values "
                          "(1, 'A1#101', '旧租户', 0), (2, 'A1#101', '王五', 1)"));
    // Picked room with id 77, its code and the office name stored on the record.
    const PickedRoom room{77, QStringLiteral("A1#101"), QStringLiteral("一号楼")};

    BaseinfoPages::Refresh(pageOf(17));
    Dataset& income = datasetOf(17);
    // Pages accept a null view, so records can be created and saved without a window.
    BaseinfoPages::NewRecord(pageOf(17), nullptr);
    BaseinfoPages::ApplyPickedRoom(pageOf(17), income, room);
    QCOMPARE(income.value(QStringLiteral("bm_id")).toLongLong(), 77);
    QCOMPARE(income.value(QStringLiteral("code")).toString(), room.code);
    QCOMPARE(income.value(QStringLiteral("expand30")).toString(), room.office);
    // On the income page the current tenant's name fills expand3; the old tenant with istrue 0 is
    // ignored.
    QCOMPARE(income.value(QStringLiteral("expand3")).toString(), QStringLiteral("王五"));

    BaseinfoPages::Refresh(pageOf(16));
    Dataset& prepay = datasetOf(16);
    BaseinfoPages::NewRecord(pageOf(16), nullptr);
    BaseinfoPages::ApplyPickedRoom(pageOf(16), prepay, room);
    QCOMPARE(prepay.value(QStringLiteral("code")).toString(), room.code);
    // The prepayment page fills the room but leaves expand3 untouched.
    QVERIFY(prepay.value(QStringLiteral("expand3")).isNull());
    // The picked room satisfies the required room of the page.
    QVERIFY(BaseinfoPages::SaveRecord(pageOf(16), nullptr));
    // Prepayment rows use flag 6; the picked room's id went into bm_id.
    QCOMPARE(f.count(QStringLiteral("flag=6 and code='A1#101' and bm_id=77")), 1);
}

void TestBaseinfoGuards::cancelDropsNewAndRestoresEdited() {
    Fixture f;
    const BaseinfoPage& page = pageOf(66);
    Dataset& ds = openAt(66, QStringLiteral("code"), QStringLiteral("单间"));
    RecordingView view(ds);
    // Cancel on a new record removes it from the dataset, returns to Browse and leaves six rows.
    BaseinfoPages::NewRecord(page, &view);
    ds.setValue(QStringLiteral("code"), QStringLiteral("复式"));
    BaseinfoPages::CancelRecord(page, &view);
    QCOMPARE(ds.state(), Dataset::State::Browse);
    QCOMPARE(ds.recordCount(), 6);
    QCOMPARE(view.toggles, 2);
    QVERIFY(!view.editing);

    // After a cancel the cursor may have moved, so the room type is located again before editing.
    QVERIFY(ds.locate(QStringLiteral("code"), QStringLiteral("单间")));
    BaseinfoPages::EditRecord(page, &view);
    ds.setValue(QStringLiteral("code"), QStringLiteral("复式"));
    BaseinfoPages::CancelRecord(page, &view);
    // Cancel during edit restores the field's old value and writes nothing to the table.
    QCOMPARE(ds.value(QStringLiteral("code")).toString(), QStringLiteral("单间"));
    QCOMPARE(f.count(QStringLiteral("code='复式'")), 0);
    // Each new/cancel and edit/cancel pair switches edit mode twice, four in all.
    QCOMPARE(view.toggles, 4);
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestBaseinfoGuards::printLoadsSavedRecordOnly() {
    Fixture f;
    const BaseinfoPage& page = pageOf(84);
    BaseinfoPages::Refresh(page);
    Dataset& ds = datasetOf(84);
    // Separate dataset on the same connection; LoadPrintRecord reads the saved row into it.
    Dataset printDs(&f.dm.connection());
    BaseinfoPages::NewRecord(page, nullptr);
    setValues(ds, {{"name", QStringLiteral("修水管")}, {"main_tree", 11}, {"expand12", "1234.5"}});
    // Not saved yet: nothing to print.
    QVERIFY(!BaseinfoPages::LoadPrintRecord(page, ds, printDs));
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("没有数据打印")});
    f.prompt.clear();

    QVERIFY(BaseinfoPages::SaveRecord(page, nullptr));
    QVERIFY(BaseinfoPages::LoadPrintRecord(page, ds, printDs));
    // After saving, exactly one row, the current record, is loaded for printing.
    QCOMPARE(printDs.recordCount(), 1);
    // The operator name is passed as the template's memo value, so it must appear in the rendered
    // text.
    const std::optional<PreparedReport> report =
        prepareTemplate(page.printTemplate, DatasetReportData(printDs),
                        {{BaseinfoPages::printOperatorMemo(), kOperator}});
    QVERIFY(report);
    const QString text = report->toText();
    QVERIFY2(text.contains(kOperator), qPrintable(text));
    // The printed text carries the stored words for the amount alongside the title.
    QVERIFY(text.contains(AmountInWords(1234.5)));
    QVERIFY(text.contains(QStringLiteral("修水管")));
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestBaseinfoGuards::listShowsTypeName() {
    Fixture f;
    // main_tree 12 refers to an existing expense type whose name the list must show.
    f.exec(QStringLiteral("insert into baseinfo(id, flag, name, main_tree, expand9) values "
                          "(200, 23, '修水管', 12, '%1')")
               .arg(today()));
    BaseinfoPages::Refresh(pageOf(84));
    BaseinfoListModel model(&datasetOf(84), pageOf(84));
    // Column 1 is headed with the type label and shows the type's name looked up from main_tree,
    // not the stored number.
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("支出类型"));
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("电费"));
    // Column 0 shows the expense title.
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("修水管"));
}

// Runs without a GUI application, since RecordingView replaces every window.
QTEST_GUILESS_MAIN(TestBaseinfoGuards)
#include "tst_baseinfoguards.moc"
