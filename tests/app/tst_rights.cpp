// Who may open what: operators' passwords and rights as the login and the windows see them.
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/LoginCheck.h"
#include "app/Rights.h"

#include <QTest>

namespace {

// An operator with the given rights ticked; the password is stored as older data kept it.
void addOperator(ConnectedHome& h, const QString& code, const QString& password,
                 const QStringList& rights) {
    // Each right is written as a column name set to 'True', so every entry must be an existing
    // baseinfo column.
    QString columns, values;
    for (const QString& r : rights) {
        columns += QStringLiteral(", ") + r;
        values += QStringLiteral(", 'True'");
    }
    QString quoted = code;
    // Single quotes are doubled so that codes and passwords such as o'brien stay inside their SQL
    // string literals.
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    QString pw = password;
    pw.replace(QLatin1String("'"), QLatin1String("''"));
    // The new id is one past the largest, flag 9 marks an operator row, and the password is
    // written unhashed into expand1.
    h.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand1%1) values((select "
                          "max(id)+1 from baseinfo), 9, '%2', '%3'%4)")
               .arg(columns, quoted, pw, values));
}

// All operator rows are joined as id|code|expand1 separated by ';', so comparing two calls shows
// any change to them, password column included.
QString operatorRows(ConnectedHome& h) {
    return h
        .scalar(QStringLiteral("select group_concat(id || '|' || code || '|' || "
                               "ifnull(expand1,''), ';') from baseinfo where flag=9"))
        .toString();
}

} // namespace

class TestRights : public QObject {
    Q_OBJECT
private slots:
    // The rights session is process-wide, so a restricted login would otherwise carry over into
    // the next test function.
    void cleanup() { Rights::Session::current().grantAll(); }

    void windowsFollowTheOperatorsRights_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opens");
        // Only is_field2 is ticked in these rows: it opens kind 28 but not 27 or 42, while kind 27
        // needs is_field1.
        const QStringList charging{QStringLiteral("is_field2")};
        QTest::newRow("no 每月抄表: no reading window") << "li" << charging << 27 << false;
        QTest::newRow("租户交钱 opens charging") << "li" << charging << 28 << true;
        QTest::newRow("每月抄表 opens reading")
            << "li" << QStringList{QStringLiteral("is_field1")} << 27 << true;
        QTest::newRow("控制台 guards the backup") << "li" << charging << 42 << false;
        // Kind 22 opens even with no rights ticked.
        QTest::newRow("a window no right names is open") << "li" << QStringList() << 22 << true;
        QTest::newRow("system has every right") << "system" << QStringList() << 27 << true;
    }
    void windowsFollowTheOperatorsRights() {
        QFETCH(QString, login);
        QFETCH(QStringList, rights);
        QFETCH(int, kind);
        QFETCH(bool, opens);
        ConnectedHome h;
        PromptRecorder prompt;
        // system gets no inserted row and logs in with an empty password, yet it may open every
        // kind.
        if (login != QLatin1String("system"))
            addOperator(h, login, QStringLiteral("pw"), rights);
        const QString password =
            login == QLatin1String("system") ? QString() : QStringLiteral("pw");
        QCOMPARE(LoginCheck::Confirm(h.dm, login, password, {}).outcome,
                 LoginCheck::Outcome::Accepted);
        QCOMPARE(Rights::Session::current().mayOpenKind(kind), opens);
    }

    void theStoredPasswordIsAHashThatLogsIn_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "li"
                               << "s3cret";
        QTest::newRow("quotes in both") << "o'brien"
                                        << "it's \"x\"' or '1'='1";
        QTest::newRow("chinese") << "王五"
                                 << "密码123";
    }
    void theStoredPasswordIsAHashThatLogsIn() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        ConnectedHome h;
        PromptRecorder prompt;
        addOperator(h, login, QStringLiteral("old"), {});
        // The old password "old" is given as the current one, and 0 is the expected return from a
        // successful change.
        QCOMPARE(h.dm.SetOperatorPassword(login, password, QStringLiteral("old")), 0);
        const QString before = operatorRows(h);
        // The new password must not appear in plain text anywhere among the stored operator rows.
        QVERIFY(!before.contains(password));

        // A near miss, a password shaped like SQL injection, and a login with a trailing quote
        // must all be refused.
        QCOMPARE(LoginCheck::Confirm(h.dm, login, password + QStringLiteral("x"), {}).outcome,
                 LoginCheck::Outcome::WrongPassword);
        QCOMPARE(LoginCheck::Confirm(h.dm, login, QStringLiteral("' or '1'='1"), {}).outcome,
                 LoginCheck::Outcome::WrongPassword);
        QCOMPARE(LoginCheck::Confirm(h.dm, login + QStringLiteral("'"), password, {}).outcome,
                 LoginCheck::Outcome::WrongPassword);
        // Failed attempts must leave the stored rows exactly as they were.
        QCOMPARE(operatorRows(h), before);

        const LoginCheck::Result r = LoginCheck::Confirm(h.dm, login, password, {});
        QCOMPARE(r.outcome, LoginCheck::Outcome::Accepted);
        QVERIFY(!r.emptyPassword);
        // A successful login must not rewrite the stored hash either.
        QCOMPARE(operatorRows(h), before);
    }

    void anEmptyPasswordIsNoticed() {
        ConnectedHome h;
        PromptRecorder prompt;
        // The default-constructed password is empty, and system is still accepted but reported
        // through emptyPassword.
        const LoginCheck::Result r = LoginCheck::Confirm(h.dm, QStringLiteral("system"), {}, {});
        QCOMPARE(r.outcome, LoginCheck::Outcome::Accepted);
        QVERIFY(r.emptyPassword);
    }
};

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
