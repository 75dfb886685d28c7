/*
 * Drives TfrmBaseinfo, an edit window whose page depends on the form kind in the data module's
 * settings, through its buttons, boxes, grid and popup menu as an operator would. Every test
 * builds a Fixture and calls dispatch() before constructing the window. It then shows the window
 * active so focus and keys reach it. The checks cover the button state, through browsing() or
 * editing(), the questions PromptRecorder collected, and the baseinfo rows, through count() or
 * scalar(). Answers to yes/no questions are queued in prompt.answers before the click that asks
 * them.
 */
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "masterdata/ui/TfrmBaseinfo.h"
#include "services/AmountInWords.h"
#include "services/ui/WindowSizes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

using Command = EditWindowBase::Command;
// Operator name set by every Fixture; the expense page fills expand30 with it on 新增.
const QString kOperator = QStringLiteral("张三");

// A connected data module with an operator logged in and the form kind of the page current.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    Fixture() { dm.settings().operatorName = kOperator; }
    // Sets the form kind and caption the window opens with. before is the form kind that
    // destroying the window brings back, as closingCancelsAndRestoresFormKind checks with 84.
    void dispatch(int formKind, const QString& caption, int before = 68) {
        RuntimeSettings& s = dm.settings();
        s.previousFormKind = before;
        s.formKind = formKind;
        s.formCaption = caption;
    }
    // where is appended as raw SQL, so callers quote their own text values.
    int count(const QString& where) {
        return scalar(QStringLiteral("select count(*) from baseinfo where ") + where).toInt();
    }
};

// Fails the test when the button is disabled, rather than sending a click the button would ignore.
void click(EditWindowBase& w, Command command) {
    QPushButton* b = w.commandButton(command);
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

QLineEdit* lineEdit(EditWindowBase& w, const QString& field) {
    // Null when the field's control is not a QLineEdit, as with the date, combo and memo boxes.
    return qobject_cast<QLineEdit*>(w.control(field));
}

// Types `text` into `box` key by key (Chinese characters too, as an input method delivers them).
void typeText(QWidget* box, const QString& text) {
    // Each character is sent as text with Qt::Key_unknown, so characters with no key code are
    // inserted too. An empty text sends nothing.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the text of a box as the operator does.
void retype(QLineEdit* box, const QString& text) {
    // Focus and select-all first, so the typed text replaces the old value instead of being
    // appended to it.
    box->setFocus();
    box->selectAll();
    // Delete is needed for an empty text, because typeText would send nothing and leave the
    // selection standing.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        typeText(box, text);
}

// Makes the grid's row of `text` in `column` current, as a click does.
void selectRow(EditWindowBase& w, int column, const QString& text) {
    DatasetModel* model = w.gridModel();
    // Only the first row whose display text matches is chosen; if none matches, the test fails
    // naming the text searched for.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->data(model->index(r, column), Qt::DisplayRole).toString() == text) {
            w.grid()->setCurrentIndex(model->index(r, column));
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row ") + text));
}

bool browsing(EditWindowBase& w) {
    // Browse state: every command except Save and Cancel is usable, the grid and the first menu
    // item are on, and the input panel is off.
    return w.commandButton(Command::New)->isEnabled() &&
           w.commandButton(Command::Edit)->isEnabled() &&
           w.commandButton(Command::Delete)->isEnabled() &&
           w.commandButton(Command::Export)->isEnabled() &&
           w.commandButton(Command::Refresh)->isEnabled() && w.grid()->isEnabled() &&
           !w.inputPanel()->isEnabled() && !w.commandButton(Command::Save)->isEnabled() &&
           !w.commandButton(Command::Cancel)->isEnabled() &&
           w.gridMenu()->actions().first()->isEnabled();
}

bool editing(EditWindowBase& w) {
    // The opposite of browsing(), except that Refresh is not checked here.
    return !w.commandButton(Command::New)->isEnabled() &&
           !w.commandButton(Command::Edit)->isEnabled() &&
           !w.commandButton(Command::Delete)->isEnabled() &&
           !w.commandButton(Command::Export)->isEnabled() && !w.grid()->isEnabled() &&
           w.inputPanel()->isEnabled() && w.commandButton(Command::Save)->isEnabled() &&
           w.commandButton(Command::Cancel)->isEnabled() &&
           !w.gridMenu()->actions().first()->isEnabled();
}

void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    // Activation is awaited because focus checks and key clicks only reach an active window.
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void saveScreenshot(QWidget& w, const QString& name) {
    // Screenshots are written only when QUILLORY_SCREENSHOTS names a directory, which is created
    // if missing; otherwise nothing is saved.
    const QString dir = qEnvironmentVariable("QUILLORY_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name));
}

} // namespace

class TestFrmBaseinfo : public QObject {
    Q_OBJECT
private slots:
    void roomTypePage();
    void roomTypeInUseAndDuplicate();
    void expensePage();
    void expenseFilterBar();
    void enterMovesToNextBox();
    void amountBoxLeftEmptyOrWrong();
    void escapeWhileEditingAsks_data();
    void escapeWhileEditingAsks();
    void savedExpenseOutsideTheFilterStaysInTheList();
    void listFitsTheWindow();
    void popupMenuRunsCommands();
    void pagesWithReceiptAndPicker_data();
    void pagesWithReceiptAndPicker();
    void buildingNumberLockedOnEdit();
    void formKindWithoutPage();
    void closingCancelsAndRestoresFormKind();
    void openedByDispatcher();
    void operatorPasswordNeverShown();
};

void TestFrmBaseinfo::roomTypePage() {
    Fixture f;
    // Form kind 66 opens the room-type page, whose list starts with six rows.
    f.dispatch(66, QStringLiteral("房屋类型"));
    TfrmBaseinfo w;
    showActive(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("房屋类型"));
    QCOMPARE(w.inputPanel()->title(), QStringLiteral("房屋类型输入框"));
    QCOMPARE(w.gridModel()->rowCount(), 6);
    // This page hides Refresh and has no print button, so printButton() is null.
    QVERIFY(!w.commandButton(Command::Refresh)->isVisible());
    QVERIFY(!w.printButton());
    QVERIFY(browsing(w));

    // 新增 and 保存
    click(w, Command::New);
    QVERIFY(editing(w));
    QVERIFY(w.control(QStringLiteral("code"))->hasFocus());
    typeText(lineEdit(w, QStringLiteral("code")), QStringLiteral("复式"));
    click(w, Command::Save);
    QVERIFY(f.prompt.texts.isEmpty());
    QVERIFY(browsing(w));
    // A new room type is stored with flag 13 and the fixed clientflag shown in the query.
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='复式' and clientflag='6666666666'")), 1);
    QCOMPARE(w.gridModel()->rowCount(), 7);

    // 编辑 and 保存
    selectRow(w, 0, QStringLiteral("复式"));
    click(w, Command::Edit);
    QVERIFY(editing(w));
    // Editing renames the row in place: the old code is gone and no second row appears.
    retype(lineEdit(w, QStringLiteral("code")), QStringLiteral("复式楼"));
    click(w, Command::Save);
    QVERIFY(f.prompt.texts.isEmpty());
    QVERIFY(browsing(w));
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='复式楼'")), 1);
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='复式'")), 0);

    // 编辑 and 取消
    selectRow(w, 0, QStringLiteral("公寓"));
    click(w, Command::Edit);
    retype(lineEdit(w, QStringLiteral("code")), QStringLiteral("别墅"));
    click(w, Command::Cancel);
    QVERIFY(browsing(w));
    // Cancel puts the saved value back in the box and writes nothing.
    QCOMPARE(lineEdit(w, QStringLiteral("code"))->text(), QStringLiteral("公寓"));
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='别墅'")), 0);

    // 新增 and 取消
    click(w, Command::New);
    typeText(lineEdit(w, QStringLiteral("code")), QStringLiteral("别墅"));
    click(w, Command::Cancel);
    QVERIFY(browsing(w));
    QCOMPARE(w.gridModel()->rowCount(), 7);
    QCOMPARE(f.count(QStringLiteral("flag=13")), 7);

    // 删除, first answered No, then Yes
    selectRow(w, 0, QStringLiteral("复式楼"));
    // The first question is answered No and the row stays; the second is answered Yes and the row
    // goes.
    f.prompt.answers = {false};
    click(w, Command::Delete);
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='复式楼'")), 1);
    f.prompt.answers = {true};
    click(w, Command::Delete);
    // texts was never cleared in this test, so it holds both questions.
    QCOMPARE(f.prompt.texts, QStringList(2, QStringLiteral("是否要删除该房屋类型")));
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='复式楼'")), 0);
    QCOMPARE(w.gridModel()->rowCount(), 6);
    QVERIFY(browsing(w));
    saveScreenshot(w, QStringLiteral("baseinfo-roomtype.png"));
}

void TestFrmBaseinfo::roomTypeInUseAndDuplicate() {
    Fixture f;
    // A flag 4 row whose expand8 holds 2 puts room type id 2 in use. The check after the delete
    // shows that this is the 单间 row.
    f.exec(QStringLiteral(
        "insert into baseinfo(id, flag, code, expand8) values (100, 4, 'A1#101', 2)"));
    f.dispatch(66, QStringLiteral("房屋类型"));
    TfrmBaseinfo w;
    showActive(w);
    selectRow(w, 0, QStringLiteral("单间"));
    f.prompt.answers = {true};
    click(w, Command::Delete);
    // Only the refusal is shown: the in-use check comes before the delete question, so the queued
    // Yes is never asked for.
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("房屋类型已经使用,不能进行删除!")});
    QCOMPARE(f.count(QStringLiteral("id=2")), 1);

    f.prompt.clear();
    click(w, Command::New);
    typeText(lineEdit(w, QStringLiteral("code")), QStringLiteral("公寓"));
    click(w, Command::Save);
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("房屋类型已经存在,请输入其他房屋类型")});
    // A duplicate is refused while the window stays in edit state with the typed text kept, so the
    // operator can change it.
    QVERIFY(editing(w));
    QCOMPARE(lineEdit(w, QStringLiteral("code"))->text(), QStringLiteral("公寓"));
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='公寓'")), 1);
    f.prompt.clear();
    retype(lineEdit(w, QStringLiteral("code")), QString());
    click(w, Command::Save);
    // Once the code is cleared, the empty-field message replaces the duplicate one.
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("房屋类型不能为空!")});
    click(w, Command::Cancel);
    QVERIFY(browsing(w));
}

void TestFrmBaseinfo::expensePage() {
    Fixture f;
    const QDate today = QDate::currentDate();
    // One expense is dated today and one on the last day of the previous month, found as the day
    // before the first of this month.
    f.exec(QStringLiteral("insert into baseinfo(id, flag, name, main_tree, expand2, expand12, "
                          "expand9, expand30) values (200, 23, '物业费', 15, '物业管理费', 300, "
                          "'%1', '李会计'), (201, 23, '上月电费', 12, '电费', 80, '%2', '李会计')")
               .arg(today.toString(QStringLiteral("yyyy-MM-dd")),
                    QDate(today.year(), today.month(), 1)
                        .addDays(-1)
                        .toString(QStringLiteral("yyyy-MM-dd"))));
    f.dispatch(84, QStringLiteral("支出"));
    TfrmBaseinfo w;
    showActive(w);
    QCOMPARE(w.inputPanel()->title(), QStringLiteral("其他支出输入框"));
    QCOMPARE(w.printButton()->text(), QStringLiteral("打印其他支出"));
    QVERIFY(w.printButton()->isVisible());
    QCOMPARE(w.gridModel()->rowCount(), 1); // this month only
    // Column 1 shows expand2, the expense type text.
    QCOMPARE(w.gridModel()->data(w.gridModel()->index(0, 1), Qt::DisplayRole).toString(),
             QStringLiteral("物业管理费"));

    // 新增 and 保存
    click(w, Command::New);
    QVERIFY(editing(w));
    QVERIFY(w.control(QStringLiteral("name"))->hasFocus());
    // 新增 prefills the operator name and today's date.
    QCOMPARE(lineEdit(w, QStringLiteral("expand30"))->text(), kOperator);
    QCOMPARE(qobject_cast<QDateEdit*>(w.control(QStringLiteral("expand9")))->date(), today);
    typeText(lineEdit(w, QStringLiteral("name")), QStringLiteral("修水管"));
    auto* type = qobject_cast<QComboBox*>(w.control(QStringLiteral("main_tree")));
    // The type is picked by its text. The save stores both its number in main_tree and its text in
    // expand2, checked below as 11 and 水费.
    type->setCurrentIndex(type->findText(QStringLiteral("水费")));
    retype(lineEdit(w, QStringLiteral("expand12")), QStringLiteral("1234.5"));
    typeText(qobject_cast<QPlainTextEdit*>(w.control(QStringLiteral("expand20"))),
             QStringLiteral("三楼"));
    // Unsaved, the receipt has nothing to print.
    QTest::mouseClick(w.printButton(), Qt::LeftButton);
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("没有数据打印")});
    f.prompt.clear();
    click(w, Command::Save);
    QVERIFY(f.prompt.texts.isEmpty());
    QVERIFY(browsing(w));
    const QString saved = QStringLiteral("flag=23 and name='修水管'");
    QCOMPARE(f.count(saved), 1);
    const QString where = QStringLiteral(" from baseinfo where ") + saved;
    QCOMPARE(f.scalar(QStringLiteral("select main_tree") + where).toInt(), 11);
    QCOMPARE(f.scalar(QStringLiteral("select expand2") + where).toString(), QStringLiteral("水费"));
    QCOMPARE(f.scalar(QStringLiteral("select expand12") + where).toDouble(), 1234.5);
    // dxze holds the stored amount in words, as AmountInWords writes it.
    QCOMPARE(f.scalar(QStringLiteral("select dxze") + where).toString(), AmountInWords(1234.5));
    QCOMPARE(f.scalar(QStringLiteral("select expand30") + where).toString(), kOperator);
    QCOMPARE(f.scalar(QStringLiteral("select expand9") + where).toString(),
             today.toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(f.scalar(QStringLiteral("select expand20") + where).toString(),
             QStringLiteral("三楼"));
    // The new expense is dated today, so it joins this month's list.
    QCOMPARE(w.gridModel()->rowCount(), 2);

    // 编辑 and 保存
    selectRow(w, 0, QStringLiteral("修水管"));
    click(w, Command::Edit);
    QVERIFY(w.control(QStringLiteral("name"))->hasFocus());
    // Changing the type updates expand2, and changing the amount recomputes dxze for 99.
    type->setCurrentIndex(type->findText(QStringLiteral("维修费")));
    retype(lineEdit(w, QStringLiteral("expand12")), QStringLiteral("99"));
    click(w, Command::Save);
    QVERIFY(f.prompt.texts.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("select expand2") + where).toString(),
             QStringLiteral("维修费"));
    QCOMPARE(f.scalar(QStringLiteral("select dxze") + where).toString(), AmountInWords(99.0));

    // 编辑 and 取消
    click(w, Command::Edit);
    retype(lineEdit(w, QStringLiteral("name")), QStringLiteral("换灯泡"));
    click(w, Command::Cancel);
    // Cancel restores the saved name in the box, and the table keeps the saved row.
    QCOMPARE(lineEdit(w, QStringLiteral("name"))->text(), QStringLiteral("修水管"));
    QCOMPARE(f.count(saved), 1);

    // 新增 without a type
    click(w, Command::New);
    typeText(lineEdit(w, QStringLiteral("name")), QStringLiteral("打印纸"));
    click(w, Command::Save);
    // Exactly one message is expected, because texts was cleared before the earlier save and
    // nothing was asked since.
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("支出类型不能为空!")});
    QVERIFY(editing(w));
    click(w, Command::Cancel);
    QCOMPARE(f.count(QStringLiteral("name='打印纸'")), 0);
    saveScreenshot(w, QStringLiteral("baseinfo-expense.png"));

    // 删除
    f.prompt.clear();
    selectRow(w, 0, QStringLiteral("修水管"));
    f.prompt.answers = {true};
    click(w, Command::Delete);
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("是否要删除该支出信息")});
    // Only the chosen expense is deleted; seeded row 200 remains.
    QCOMPARE(f.count(saved), 0);
    QCOMPARE(f.count(QStringLiteral("id=200")), 1);
    QCOMPARE(w.gridModel()->rowCount(), 1);
}

void TestFrmBaseinfo::expenseFilterBar() {
    Fixture f;
    const QDate today = QDate::currentDate();
    const QDate lastMonth = QDate(today.year(), today.month(), 1).addDays(-1);
    f.exec(QStringLiteral("insert into baseinfo(id, flag, name, expand9) values "
                          "(200, 23, '物业费', '%1'), (201, 23, '上月电费', '%2')")
               .arg(today.toString(QStringLiteral("yyyy-MM-dd")),
                    lastMonth.toString(QStringLiteral("yyyy-MM-dd"))));
    f.dispatch(84, QStringLiteral("支出"));
    TfrmBaseinfo w;
    showActive(w);
    // The period opens as the first of this month through today.
    QCOMPARE(w.filterStart()->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(w.filterEnd()->date(), today);
    // Starting three days before the last day of the previous month takes in the older row.
    w.filterStart()->setDate(lastMonth.addDays(-3));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(w.gridModel()->rowCount(), 2);
    // The title filter works together with the period: only 上月电费 contains 电, and it becomes the
    // current record.
    typeText(w.filterTitle(), QStringLiteral("电"));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(w.gridModel()->rowCount(), 1);
    QCOMPARE(w.dataset()->value(QStringLiteral("id")).toInt(), 201);
    // While a record is typed the filter bar is off with the grid.
    click(w, Command::New);
    QVERIFY(!w.queryButton()->isEnabled());
    click(w, Command::Cancel);
    QVERIFY(w.queryButton()->isEnabled());
}

void TestFrmBaseinfo::enterMovesToNextBox() {
    Fixture f;
    f.dispatch(84, QStringLiteral("支出"));
    TfrmBaseinfo w;
    showActive(w);
    click(w, Command::New);
    QWidget* title = w.control(QStringLiteral("name"));
    QVERIFY(title->hasFocus());
    // Return in a line box moves to the next box, and keypad Enter does the same on the combo box.
    QTest::keyClick(title, Qt::Key_Return);
    QVERIFY(w.control(QStringLiteral("main_tree"))->hasFocus());
    QTest::keyClick(w.control(QStringLiteral("main_tree")), Qt::Key_Enter);
    QVERIFY(w.control(QStringLiteral("expand12"))->hasFocus());
    // A memo box keeps Enter as a line break.
    auto* memo = qobject_cast<QPlainTextEdit*>(w.control(QStringLiteral("expand20")));
    memo->setFocus();
    typeText(memo, QStringLiteral("一"));
    QTest::keyClick(memo, Qt::Key_Return);
    typeText(memo, QStringLiteral("二"));
    QVERIFY(memo->hasFocus());
    // The memo's text reaches the dataset during editing, with the line break kept as a newline.
    QCOMPARE(w.dataset()->value(QStringLiteral("expand20")).toString(), QStringLiteral("一\n二"));
    click(w, Command::Cancel);
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestFrmBaseinfo::amountBoxLeftEmptyOrWrong() {
    Fixture f;
    f.dispatch(84, QStringLiteral("支出"));
    TfrmBaseinfo w;
    showActive(w);
    click(w, Command::New);
    QLineEdit* amount = lineEdit(w, QStringLiteral("expand12"));
    // An amount box left empty becomes 0 in both the box and the dataset, with no message.
    retype(amount, QString());
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(amount->text(), QStringLiteral("0"));
    QCOMPARE(w.dataset()->value(QStringLiteral("expand12")).toString(), QStringLiteral("0"));
    QVERIFY(f.prompt.texts.isEmpty());
    // Text that is not a number raises a message and stays in the box as typed, yet focus still
    // moves on.
    retype(amount, QStringLiteral("12元"));
    QTest::keyClick(amount, Qt::Key_Tab);
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("输入不正确,请输入数值型!")});
    QCOMPARE(amount->text(), QStringLiteral("12元"));
    QVERIFY(!amount->hasFocus());
    f.prompt.clear();

    // Grouped full-width digits are read and kept rounded to cents.
    retype(amount, QStringLiteral("１，２３４.５６７"));
    QTest::keyClick(amount, Qt::Key_Tab);
    QVERIFY(f.prompt.texts.isEmpty());
    QCOMPARE(amount->text(), QStringLiteral("1234.57"));
    QCOMPARE(w.dataset()->value(QStringLiteral("expand12")).toString(), QStringLiteral("1234.57"));

    // Saved straight from the box: what is stored, listed and written in words agree.
    typeText(lineEdit(w, QStringLiteral("name")), QStringLiteral("灯泡"));
    auto* type = qobject_cast<QComboBox*>(w.control(QStringLiteral("main_tree")));
    type->setCurrentIndex(type->findText(QStringLiteral("水费")));
    // Typed without leaving the box, so the value is read at save. 2.675 is stored as 2.68, and
    // dxze is written for 2.68 as well.
    retype(amount, QStringLiteral("2.675"));
    click(w, Command::Save);
    QVERIFY(f.prompt.texts.isEmpty());
    const QString where = QStringLiteral(" from baseinfo where flag=23 and name='灯泡'");
    QCOMPARE(f.scalar(QStringLiteral("select expand12") + where).toString(),
             QStringLiteral("2.68"));
    QCOMPARE(f.scalar(QStringLiteral("select dxze") + where).toString(), AmountInWords(2.68));
    selectRow(w, 0, QStringLiteral("灯泡"));
    QCOMPARE(amount->text(), QStringLiteral("2.68"));

    // An exponent is no amount, and 保存 refuses it.
    click(w, Command::Edit);
    // Exponent notation is refused at save with the same message as other non-numbers, and the
    // window stays in edit state.
    retype(amount, QStringLiteral("1e3"));
    click(w, Command::Save);
    QCOMPARE(f.prompt.texts.last(), QStringLiteral("输入不正确,请输入数值型!"));
    QVERIFY(editing(w));
    click(w, Command::Cancel);
    QCOMPARE(f.scalar(QStringLiteral("select expand12") + where).toString(),
             QStringLiteral("2.68"));
}

void TestFrmBaseinfo::escapeWhileEditingAsks_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("saved");
    // Columns: the answer to the save question, the code typed, whether the window closes, and how
    // many 别墅 rows end up stored.
    QTest::newRow("yes saves") << true << QStringLiteral("别墅") << true << 1;
    QTest::newRow("no throws away") << false << QStringLiteral("别墅") << true << 0;
    // With an empty code, Yes makes the save fail: the window stays open and shows the empty-field
    // message after the question.
    QTest::newRow("yes but refused stays open") << true << QString() << false << 0;
}

void TestFrmBaseinfo::escapeWhileEditingAsks() {
    QFETCH(bool, save);
    QFETCH(QString, typed);
    QFETCH(bool, closes);
    QFETCH(int, saved);
    Fixture f;
    f.dispatch(66, QStringLiteral("房屋类型"));
    TfrmBaseinfo w;
    showActive(w);
    click(w, Command::New);
    typeText(lineEdit(w, QStringLiteral("code")), typed);
    f.prompt.answers = {save};
    QTest::keyClick(lineEdit(w, QStringLiteral("code")), Qt::Key_Escape);
    // Escape while editing asks the save question first, whatever the answer turns out to be.
    QCOMPARE(f.prompt.texts.value(0), EditWindowBase::askToSaveText());
    QCOMPARE(w.isVisible(), !closes);
    QCOMPARE(f.count(QStringLiteral("flag=13 and code='别墅'")), saved);
    if (!closes) {
        QCOMPARE(f.prompt.texts.value(1), QStringLiteral("房屋类型不能为空!"));
        QVERIFY(editing(w));
        click(w, Command::Cancel);
    }
    // Browsing, Escape closes without a question.
    f.prompt.clear();
    // The window may already be hidden, so it is shown and activated again before Escape.
    showActive(w);
    QTest::keyClick(w.grid(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestFrmBaseinfo::savedExpenseOutsideTheFilterStaysInTheList() {
    Fixture f;
    const QDate today = Clock::today();
    // Ten days before the first of this month always falls in the previous month, outside the
    // period the page opens with.
    const QDate lastMonth = QDate(today.year(), today.month(), 1).addDays(-10);
    f.dispatch(84, QStringLiteral("支出"));
    TfrmBaseinfo w;
    showActive(w);
    click(w, Command::New);
    typeText(lineEdit(w, QStringLiteral("name")), QStringLiteral("上月水管"));
    auto* type = qobject_cast<QComboBox*>(w.control(QStringLiteral("main_tree")));
    type->setCurrentIndex(type->findText(QStringLiteral("水费")));
    qobject_cast<QDateEdit*>(w.control(QStringLiteral("expand9")))->setDate(lastMonth);
    click(w, Command::Save);
    QVERIFY(f.prompt.texts.isEmpty());
    QVERIFY(browsing(w));
    QCOMPARE(f.count(QStringLiteral("flag=23 and name='上月水管'")), 1);
    // The period grew to hold it, and it is the current row.
    QCOMPARE(w.filterStart()->date(), lastMonth);
    QCOMPARE(w.filterEnd()->date(), today);
    QCOMPARE(w.dataset()->value(QStringLiteral("name")).toString(), QStringLiteral("上月水管"));
    // Grid row and dataset row agree, so the saved record is both current and visible.
    QCOMPARE(w.grid()->currentIndex().row(), w.dataset()->row());
}

void TestFrmBaseinfo::listFitsTheWindow() {
    Fixture f;
    f.dispatch(84, QStringLiteral("支出"));
    TfrmBaseinfo w;
    int columns = 0;
    // Column widths are summed before the window is shown, as the page laid out the grid.
    for (int c = 0; c < w.gridModel()->columnCount(); ++c)
        columns += w.grid()->columnWidth(c);
    // The preferred width leaves room for the whole list beside the input panel.
    QVERIFY(w.sizeHint().width() > columns + w.inputPanel()->sizeHint().width());
    WindowSizes::restore(&w); // as the dispatcher opens it
    showActive(w);
    // The whole list shows, unless the screen is too small for it.
    const int screen = w.screen()->availableGeometry().width();
    QVERIFY(w.grid()->viewport()->width() >= columns || w.width() == screen);
    // The restored width is the preferred width, capped at the screen's available width.
    QCOMPARE(w.width(), qMin(w.sizeHint().width(), screen));
}

void TestFrmBaseinfo::popupMenuRunsCommands() {
    Fixture f;
    // Form kind 83 is the expense-type page, whose rows are stored with flag 22.
    f.dispatch(83, QStringLiteral("支出类型"));
    TfrmBaseinfo w;
    showActive(w);
    const QList<QAction*> items = w.gridMenu()->actions();
    QCOMPARE(items.size(), 4);
    // The first three items carry Ctrl+A, Ctrl+E and Ctrl+D; the fourth exports and is checked by
    // its text.
    QCOMPARE(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(items[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(items[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(items[3]->text(), QStringLiteral("用Excel导出数据"));
    // Ctrl+A on the grid starts a new record; the items follow 新增.
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(editing(w));
    // Every menu item is off while editing and on again after the save.
    for (QAction* a : items)
        QVERIFY(!a->isEnabled());
    typeText(lineEdit(w, QStringLiteral("code")), QStringLiteral("保洁费"));
    click(w, Command::Save);
    QCOMPARE(f.count(QStringLiteral("flag=22 and code='保洁费'")), 1);
    for (QAction* a : items)
        QVERIFY(a->isEnabled());
    selectRow(w, 0, QStringLiteral("保洁费"));
    f.prompt.answers = {true};
    // Triggering the third item asks the delete question and removes the current row.
    items[2]->trigger();
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("是否要删除该支出类型")});
    QCOMPARE(f.count(QStringLiteral("flag=22 and code='保洁费'")), 0);
}

void TestFrmBaseinfo::pagesWithReceiptAndPicker_data() {
    // For each form kind: the input panel title, the print button text (empty when there is none),
    // and whether a room picker button exists.
    QTest::addColumn<int>("formKind");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("print");
    QTest::addColumn<bool>("picker");
    QTest::newRow("booking") << 4 << "订金输入框"
                             << "打印定金单" << true;
    QTest::newRow("prepayment") << 16 << "租金预收输入框"
                                << "打印租金预收" << true;
    QTest::newRow("other income") << 17 << "其它收入输入框"
                                  << "打印其他收入" << true;
    QTest::newRow("client event") << 18 << "客户事件输入框"
                                  << "" << false;
    QTest::newRow("employee") << 72 << "员工输入框"
                              << "" << false;
    QTest::newRow("building") << 81 << "房屋楼栋输入框"
                              << "" << false;
    QTest::newRow("depreciation") << 104 << "资产折旧及摊销输入框"
                                  << "" << false;
}

void TestFrmBaseinfo::pagesWithReceiptAndPicker() {
    QFETCH(int, formKind);
    QFETCH(QString, panel);
    QFETCH(QString, print);
    QFETCH(bool, picker);
    Fixture f;
    // The caption is left empty, so the panel title and buttons are shown to follow from the form
    // kind alone.
    f.dispatch(formKind, QString());
    TfrmBaseinfo w;
    showActive(w);
    QCOMPARE(w.inputPanel()->title(), panel);
    QCOMPARE(w.printButton() ? w.printButton()->text() : QString(), print);
    QCOMPARE(bool(w.roomPickerButton()), picker);
    if (picker) {
        // The room box is filled by the picker only; the picker opens while editing.
        QVERIFY(!w.roomPickerButton()->isEnabled());
        click(w, Command::New);
        QVERIFY(w.roomPickerButton()->isEnabled());
        // The code box is read-only, so the room can come only from the picker.
        QVERIFY(lineEdit(w, QStringLiteral("code"))->isReadOnly());
        click(w, Command::Cancel);
    }
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestFrmBaseinfo::buildingNumberLockedOnEdit() {
    Fixture f;
    f.dispatch(81, QStringLiteral("房屋楼栋设置"));
    TfrmBaseinfo w;
    showActive(w);
    QLineEdit* number = lineEdit(w, QStringLiteral("expand4"));
    selectRow(w, 0, QStringLiteral("A1"));
    click(w, Command::Edit);
    QVERIFY(number->isReadOnly());
    // It looks like a box that takes no typing.
    QCOMPARE(number->palette().color(QPalette::Base), number->palette().color(QPalette::Window));
    retype(lineEdit(w, QStringLiteral("code")), QStringLiteral("东湖路8号"));
    click(w, Command::Save);
    // The building number stays A1 while the code changes.
    QCOMPARE(f.count(QStringLiteral("flag=16 and expand4='A1' and code='东湖路8号'")), 1);
    click(w, Command::New);
    QVERIFY(!number->isReadOnly());
    QCOMPARE(number->palette().color(QPalette::Base),
             QApplication::palette(number).color(QPalette::Base));
    typeText(number, QStringLiteral("B"));
    typeText(lineEdit(w, QStringLiteral("code")), QStringLiteral("西路1号"));
    click(w, Command::Save);
    // A one-character number is refused, and the record stays in edit with "B" kept, so typing "2"
    // next makes "B2".
    QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("楼栋号太短，至少2个字节！")});
    typeText(number, QStringLiteral("2"));
    click(w, Command::Save);
    QCOMPARE(
        f.count(QStringLiteral("flag=16 and expand4='B2' and expand18='房屋出租' and tp1='住宅'")),
        1);
}

void TestFrmBaseinfo::formKindWithoutPage() {
    Fixture f;
    // Form kind 8 has no page, so the window has neither page nor dataset.
    f.dispatch(8, QStringLiteral("中途退押金"));
    TfrmBaseinfo w;
    showActive(w);
    QVERIFY(!w.page());
    QVERIFY(!w.dataset());
    for (Command c : {Command::New, Command::Edit, Command::Delete, Command::Save, Command::Cancel,
                      Command::Refresh})
        w.runCommand(c);
    // Every command runs without a page and without any message, and 新增 stays enabled.
    QVERIFY(w.commandButton(Command::New)->isEnabled());
    QVERIFY(f.prompt.texts.isEmpty());
}

void TestFrmBaseinfo::closingCancelsAndRestoresFormKind() {
    Fixture f;
    f.dispatch(66, QStringLiteral("房屋类型"), 84);
    {
        // The window lives in its own block, so its destructor runs before the form kind is
        // checked at the end.
        TfrmBaseinfo w;
        showActive(w);
        click(w, Command::New);
        typeText(lineEdit(w, QStringLiteral("code")), QStringLiteral("复式"));
        // Rejecting while editing cancels the half-typed record in the shared dataset cdsHx.
        w.reject();
        // The shared dataset does not keep the half-typed record for other windows.
        QCOMPARE(f.dm.cdsHx->state(), Dataset::State::Browse);
        QCOMPARE(f.dm.cdsHx->recordCount(), 6);
        // The form kind stays 66 while the window exists and returns to 84 only once it is
        // destroyed.
        QCOMPARE(f.dm.settings().formKind, 66);
    }
    QCOMPARE(f.dm.settings().formKind, 84);
    QCOMPARE(f.count(QStringLiteral("code='复式'")), 0);
}

void TestFrmBaseinfo::openedByDispatcher() {
    Fixture f;
    // Form kind 0 is what must come back after the dispatcher's window closes.
    f.dm.settings().formKind = 0;
    WindowRegistry::registerProgramWindows();
    TfrmMain main;
    // The login step is switched off, so showing the main window opens nothing else.
    main.setLoginOnShow(false);
    main.show();
    QString title, panel;
    int rows = -1;
    // runAction opens the window modally and blocks. This zero-delay timer runs inside that modal
    // loop, records what the window shows, and rejects the window so runAction returns.
    QTimer::singleShot(0, qApp, [&] {
        auto* w = qobject_cast<TfrmBaseinfo*>(QApplication::activeModalWidget());
        // If no such window is active, the lambda stops here, rows stays -1, and the checks below
        // fail.
        QVERIFY(w);
        title = w->windowTitle();
        panel = w->inputPanel()->title();
        rows = w->gridModel()->rowCount();
        w->reject();
    });
    // act_other_whtype opens the expense-type page with its nine seeded rows.
    main.runAction(QStringLiteral("act_other_whtype"));
    QCOMPARE(title, QStringLiteral("支出类型"));
    QCOMPARE(panel, QStringLiteral("支出类型输入框"));
    QCOMPARE(rows, 9);
    QCOMPARE(f.dm.settings().formKind, 0);
    main.hide();
    // The window kinds are removed again, so they do not stay registered for the other tests.
    for (int kind : {4, 8, 16, 17, 18, 66, 72, 81, 83, 84, 104, 22, 109, 110, 111})
        WindowRegistry::unregisterWindow(kind);
}

void TestFrmBaseinfo::operatorPasswordNeverShown() {
    Fixture f;
    // An operator row whose expand1 holds plain text.
    f.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand1) values(60, 9, '会计', "
                          "'plain-old')"));
    f.dispatch(35, QStringLiteral("操作员管理"));
    TfrmBaseinfo w;
    showActive(w);
    QLineEdit* password = lineEdit(w, QStringLiteral("expand1"));
    QVERIFY(password);
    // Neither the inserted operator nor the system operator has its stored value shown in the box.
    for (const QString& code : {QStringLiteral("会计"), QStringLiteral("system")}) {
        selectRow(w, 0, code);
        QCOMPARE(password->text(), QString());
    }
    // Typed while editing, saved as a hash; the box is empty again once saved.
    selectRow(w, 0, QStringLiteral("会计"));
    click(w, Command::Edit);
    retype(password, QStringLiteral("n3w"));
    QCOMPARE(password->text(), QStringLiteral("n3w"));
    click(w, Command::Save);
    // The stored value is an Argon2id hash in the usual $argon2id$ encoded form, not the typed
    // text.
    QVERIFY(f.scalar(QStringLiteral("select expand1 from baseinfo where id=60"))
                .toString()
                .startsWith(QLatin1String("$argon2id$")));
    QCOMPARE(password->text(), QString());
}

QTEST_MAIN(TestFrmBaseinfo)
#include "tst_frmbaseinfo.moc"
