/*
 * Tests LoginCheck::Confirm and LoginCheck::Cancel against a fresh data folder whose data module
 * has not connected yet. Each test builds a Fixture, which resets the operator fields of the
 * shared RuntimeSettings before creating the TDM. Tests then call Confirm through the fixture, so
 * every home-page refresh callback bumps a counter. A PromptRecorder collects the message texts,
 * and each test checks outcome, messages, operator name, refresh count and connection state
 * together. The stored password of the 'system' operator (baseinfo row with flag 9, column
 * expand1) is rewritten before a check where the case needs it.
 */
#include "PromptRecorder.h"
#include "TestHome.h"

#include "app/LoginCheck.h"
#include "data/TDM.h"
#include "services/AppPaths.h"
#include "services/TclassFileBase.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <memory>

// Lets the Outcome enum live in QVariant-based test data, which
// QTest::addColumn<LoginCheck::Outcome> and QFETCH need.
Q_DECLARE_METATYPE(LoginCheck::Outcome)

namespace {

// A fresh data folder and a data module that has not connected yet, as at program start.
struct Fixture {
    TestHome home;
    std::unique_ptr<TDM> dm;
    // Counts calls of the callback handed to Confirm. Rows expect 1 once a connection was made and
    // 0 when Confirm stops before connecting.
    int refreshes = 0;
    // Clears operatorName and operatorId left in the RuntimeSettings singleton by an earlier test
    // before the TDM exists.
    Fixture() {
        RuntimeSettings& s = RuntimeSettings::instance();
        s.operatorName.clear();
        s.operatorId = 0;
        dm = std::make_unique<TDM>();
    }
    LoginCheck::Result confirm(const QString& login, const QString& password) {
        return LoginCheck::Confirm(*dm, login, password, [this] { ++refreshes; });
    }
    // Reads key ip of section login1 in login.ini; the cancel test expects it still empty.
    QString loginIniIp() const {
        return TclassFileBase().ReadIniString(AppPaths::path(AppFile::LoginIni),
                                              QStringLiteral("login1"), QStringLiteral("ip"));
    }
};

} // namespace

class TestLoginCheck : public QObject {
    Q_OBJECT
private slots:
    void passwords_data();
    void passwords();
    void successSetsStatusTexts();
    void operatorWithoutNameUsesLogin();
    void noOperatorRecordsLetAnyoneIn();
    void brokenDatabaseThenRepaired();
    void wrongPasswordKeepsConnection();
    void cancelClosesAndWritesNothing();
};

// A null QVariant in "stored" means SQL null. The rows show the rules: login and password are
// trimmed ("  system " with " abc  " is accepted). Comparison is case-sensitive. A null stored
// password accepts only empty input. An unknown name, or one holding a quote, gives WrongPassword.
// An empty or blank login gives EmptyOperator with no refresh.
void TestLoginCheck::passwords_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<LoginCheck::Outcome>("outcome");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<int>("refreshes");

    using O = LoginCheck::Outcome;
    const QString admin = QStringLiteral("系统管理员");
    const QStringList none;
    const QStringList wrong{QStringLiteral("密码错误!")};
    const QStringList empty{QStringLiteral("请选择登录用户!")};
    QTest::newRow("null stored, nothing typed") << QVariant() << "system"
                                                << "" << O::Accepted << none << admin << 1;
    QTest::newRow("empty stored, nothing typed") << QVariant(QString()) << "system"
                                                 << "" << O::Accepted << none << admin << 1;
    QTest::newRow("right password") << QVariant(QStringLiteral("abc")) << "system"
                                    << "abc" << O::Accepted << none << admin << 1;
    QTest::newRow("spaces around both") << QVariant(QStringLiteral("abc")) << "  system "
                                        << " abc  " << O::Accepted << none << admin << 1;
    QTest::newRow("wrong password") << QVariant(QStringLiteral("abc")) << "system"
                                    << "abd" << O::WrongPassword << wrong << QString() << 1;
    QTest::newRow("null stored, something typed")
        << QVariant() << "system"
        << "x" << O::WrongPassword << wrong << QString() << 1;
    QTest::newRow("password of another case")
        << QVariant(QStringLiteral("abc")) << "system"
        << "ABC" << O::WrongPassword << wrong << QString() << 1;
    QTest::newRow("unknown operator") << QVariant() << "nobody"
                                      << "" << O::WrongPassword << wrong << QString() << 1;
    QTest::newRow("quote in the name") << QVariant() << "o'brien"
                                       << "" << O::WrongPassword << wrong << QString() << 1;
    QTest::newRow("empty operator") << QVariant() << ""
                                    << "" << O::EmptyOperator << empty << QString() << 0;
    QTest::newRow("blank operator") << QVariant() << "   "
                                    << "abc" << O::EmptyOperator << empty << QString() << 0;
}

void TestLoginCheck::passwords() {
    QFETCH(QVariant, stored);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(LoginCheck::Outcome, outcome);
    QFETCH(QStringList, messages);
    QFETCH(QString, operatorName);
    QFETCH(int, refreshes);

    Fixture f;
    // A null value writes SQL null; any other value is spliced into the statement by arg().
    if (stored.isNull())
        f.home.exec(
            QStringLiteral("update baseinfo set expand1=null where flag=9 and code='system'"));
    else
        f.home.exec(
            QStringLiteral("update baseinfo set expand1='%1' where flag=9 and code='system'")
                .arg(stored.toString()));
    PromptRecorder prompt;
    const LoginCheck::Result r = f.confirm(login, password);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(prompt.texts, messages);
    QCOMPARE(f.dm->settings().operatorName, operatorName);
    // Status texts are produced only on Accepted in these rows.
    QCOMPARE(r.setsStatus, outcome == LoginCheck::Outcome::Accepted);
    // The home page refreshes after connecting and before the password is checked.
    QCOMPARE(f.refreshes, refreshes);
    // The connection is open exactly when the refresh ran, so an EmptyOperator row leaves it
    // closed.
    QCOMPARE(f.dm->connection().isOpen(), refreshes == 1);
}

void TestLoginCheck::successSetsStatusTexts() {
    Fixture f;
    f.home.exec(QStringLiteral("update baseinfo set expand1='pw' where flag=9 and code='system'"));
    PromptRecorder prompt;
    // Both bounds are widened by a second, so the time parsed to whole seconds falls inside them
    // even across a second boundary.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const LoginCheck::Result r = f.confirm(QStringLiteral("system"), QStringLiteral("pw"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(prompt.texts.isEmpty());
    QVERIFY(r.setsStatus);
    QCOMPARE(r.statusForm, QStringLiteral("当前窗体:"));
    QCOMPARE(r.statusOperator, QStringLiteral("操作员：系统管理员"));
    const QString prefix = QStringLiteral("登录日期：");
    QVERIFY(r.statusTime.startsWith(prefix));
    const QDateTime shown = QDateTime::fromString(r.statusTime.mid(prefix.size()),
                                                  QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(shown.isValid(), qPrintable(r.statusTime));
    QVERIFY(shown >= before && shown <= after);
    QCOMPARE(f.dm->settings().operatorId, 1);
}

// A flag-9 row whose name is null: the operator name falls back to the trimmed login, " clerk "
// giving "clerk".
void TestLoginCheck::operatorWithoutNameUsesLogin() {
    Fixture f;
    f.home.exec(QStringLiteral("insert into baseinfo(id,flag,code,name,expand1,istrue) "
                               "values(500,9,'clerk',null,'1',1)"));
    PromptRecorder prompt;
    const LoginCheck::Result r = f.confirm(QStringLiteral(" clerk "), QStringLiteral("1"));
    QCOMPARE(r.outcome, LoginCheck::Outcome::Accepted);
    QCOMPARE(f.dm->settings().operatorName, QStringLiteral("clerk"));
    QCOMPARE(r.statusOperator, QStringLiteral("操作员：clerk"));
}

// With no flag-9 rows any login is accepted. The stale "left over" name is cleared, no status
// texts are set, yet the refresh still ran.
void TestLoginCheck::noOperatorRecordsLetAnyoneIn() {
    Fixture f;
    f.home.exec(QStringLiteral("delete from baseinfo where flag=9"));
    f.dm->settings().operatorName = QStringLiteral("left over");
    PromptRecorder prompt;
    const LoginCheck::Result r = f.confirm(QStringLiteral("anyone"), QStringLiteral("whatever"));
    QCOMPARE(r.outcome, LoginCheck::Outcome::Accepted);
    QVERIFY(prompt.texts.isEmpty());
    QVERIFY(!r.setsStatus); // the status panels keep their first texts
    QVERIFY(f.dm->settings().operatorName.isEmpty());
    QCOMPARE(f.refreshes, 1);
}

// The TestHome connection is closed before the file is overwritten with plain text, so the next
// open meets a file that is not a database.
void TestLoginCheck::brokenDatabaseThenRepaired() {
    Fixture f;
    f.home.connection().close();
    {
        QFile db(f.home.dbPath());
        QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        db.write("this is not a database file at all");
    }
    PromptRecorder prompt;
    LoginCheck::Result r = f.confirm(QStringLiteral("system"), QString());
    QCOMPARE(r.outcome, LoginCheck::Outcome::NoConnection);
    // the message names the file and the reason
    QCOMPARE(prompt.texts.size(), 1);
    QVERIFY(prompt.texts[0].startsWith(QStringLiteral("连接不上数据库!\n")));
    QVERIFY2(prompt.texts[0].contains(f.home.dbPath()), qPrintable(prompt.texts[0]));
    QVERIFY2(prompt.texts[0].contains(QStringLiteral("不是数据库文件")), qPrintable(prompt.texts[0]));
    QCOMPARE(f.refreshes, 0);
    QVERIFY(f.dm->settings().operatorName.isEmpty());

    // The dialog stays; once the file is out of the way the next press gets in.
    QVERIFY(QFile::remove(f.home.dbPath()));
    prompt.clear();
    r = f.confirm(QStringLiteral("system"), QString());
    QCOMPARE(r.outcome, LoginCheck::Outcome::Accepted);
    QVERIFY(prompt.texts.isEmpty());
    QCOMPARE(f.refreshes, 1);
}

// A wrong password leaves the connection and cdsCs open. The second try reuses them and is
// accepted. Each try refreshes once (2 in all), and only the first try prompts.
void TestLoginCheck::wrongPasswordKeepsConnection() {
    Fixture f;
    f.home.exec(QStringLiteral("update baseinfo set expand1='pw' where flag=9"));
    PromptRecorder prompt;
    QCOMPARE(f.confirm(QStringLiteral("system"), QStringLiteral("no")).outcome,
             LoginCheck::Outcome::WrongPassword);
    QVERIFY(f.dm->connection().isOpen());
    QVERIFY(f.dm->cdsCs->isOpen());
    QCOMPARE(f.confirm(QStringLiteral("system"), QStringLiteral("pw")).outcome,
             LoginCheck::Outcome::Accepted);
    QCOMPARE(prompt.texts, QStringList{QStringLiteral("密码错误!")});
    QCOMPARE(f.refreshes, 2);
}

void TestLoginCheck::cancelClosesAndWritesNothing() {
    Fixture f;
    PromptRecorder prompt;
    // Bytes of login.ini before Cancel, or empty when the file does not exist; Cancel must leave
    // them unchanged.
    const QByteArray before = [&] {
        QFile ini(AppPaths::path(AppFile::LoginIni));
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }();
    LoginCheck::Cancel(*f.dm);
    QVERIFY(!f.dm->connection().isOpen());
    QVERIFY(f.loginIniIp().isEmpty());
    QFile ini(AppPaths::path(AppFile::LoginIni));
    const QByteArray after = ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    QCOMPARE(after, before);

    // After a failed try the database was open; cancelling closes it again.
    f.home.exec(QStringLiteral("update baseinfo set expand1='pw' where flag=9"));
    f.confirm(QStringLiteral("system"), QStringLiteral("no"));
    QVERIFY(f.dm->connection().isOpen());
    LoginCheck::Cancel(*f.dm);
    QVERIFY(!f.dm->connection().isOpen());
    QVERIFY(!f.dm->cdsCs->isOpen());
    QVERIFY(!f.dm->cdsOpr->isOpen());
}

QTEST_GUILESS_MAIN(TestLoginCheck)
#include "tst_logincheck.moc"
