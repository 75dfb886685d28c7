// The operator page of the dictionary editor: passwords never shown and stored hashed, rights
// ticked per operator, "system" kept.
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/LoginCheck.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "masterdata/BaseinfoPages.h"

#include <QTest>

namespace {

// Every test goes through this one page descriptor, so the fixture helpers and the tests all
// address the same page.
const BaseinfoPage& operators() {
    return *BaseinfoPages::page(35);
}

struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    // Reference to the dataset that the page functions edit. Tests read and set fields on it
    // directly, so its current record is whatever NewRecord, EditRecord or locate last left.
    Dataset& ds = *dm.cdsOpr;
    // Refreshes the page before any test runs, so that locate can find rows that already exist,
    // such as system.
    Fixture() { BaseinfoPages::Refresh(operators()); }
    QString stored(const QString& code) {
        // The code is pasted into the SQL as is, so a caller with a quote in the code must double
        // it, as the first test does with o''brien. The result is the stored expand1, which holds
        // the hash rather than the typed password.
        return scalar(QStringLiteral("select expand1 from baseinfo where flag=9 and code='%1'")
                          .arg(code))
            .toString();
    }
    bool logsIn(const QString& code, const QString& password) {
        // True only when the outcome is Accepted; any other outcome counts as a failed login.
        return LoginCheck::Confirm(dm, code, password, {}).outcome == LoginCheck::Outcome::Accepted;
    }
    // A QVERIFY inside this void helper only returns from the helper, so a failure here is
    // recorded but the calling test keeps running.
    void addOperator(const QString& code, const QString& password) {
        QVERIFY(BaseinfoPages::NewRecord(operators(), nullptr));
        ds.setValue(QStringLiteral("code"), code);
        ds.setValue(QStringLiteral("expand1"), password);
        ds.setValue(QStringLiteral("is_field1"), true);
        QVERIFY(BaseinfoPages::SaveRecord(operators(), nullptr));
    }
};

} // namespace

class TestOperatorPage : public QObject {
    Q_OBJECT
private slots:
    void newOperatorHasNoRightAndAHashedPassword() {
        Fixture f;
        QVERIFY(BaseinfoPages::NewRecord(operators(), nullptr));
        // A fresh record must have every listed right unticked. QVERIFY2 reports the name of any
        // field that is set.
        for (const char* right : {"is_field3", "expand10", "expand21", "expand11", "expand17",
                                  "expand22", "expand25", "is_field1", "is_field2", "is_field4"})
            QVERIFY2(!f.ds.value(QString::fromLatin1(right)).toBool(), right);
        f.ds.setValue(QStringLiteral("code"), QStringLiteral("o'brien"));
        // The password has leading and trailing spaces and both kinds of quote. The login checks
        // below show that the spaces are dropped while the quotes are kept.
        f.ds.setValue(QStringLiteral("expand1"), QStringLiteral(" 'pw\" "));
        QVERIFY(BaseinfoPages::SaveRecord(operators(), nullptr));
        // Expects an Argon2id encoded hash in place of the typed text.
        QVERIFY(f.stored(QStringLiteral("o''brien")).startsWith(QLatin1String("$argon2id$")));
        QVERIFY(f.logsIn(QStringLiteral("o'brien"), QStringLiteral("'pw\"")));
        QVERIFY(!f.logsIn(QStringLiteral("o'brien"), QStringLiteral("pw")));
    }

    void editingShowsNoPasswordAndBlankKeepsIt() {
        Fixture f;
        f.addOperator(QStringLiteral("li"), QStringLiteral("first"));
        const QString hash = f.stored(QStringLiteral("li"));
        QVERIFY(f.ds.locate(QStringLiteral("code"), QStringLiteral("li")));
        QVERIFY(BaseinfoPages::EditRecord(operators(), nullptr));
        // Editing must blank the password field rather than show the stored hash.
        QCOMPARE(f.ds.value(QStringLiteral("expand1")).toString(), QString());
        f.ds.setValue(QStringLiteral("is_field2"), true);
        QVERIFY(BaseinfoPages::SaveRecord(operators(), nullptr));
        // Saving with the field still blank leaves the stored hash exactly the same, so the old
        // password still logs in.
        QCOMPARE(f.stored(QStringLiteral("li")), hash);
        QVERIFY(f.logsIn(QStringLiteral("li"), QStringLiteral("first")));

        QVERIFY(f.ds.locate(QStringLiteral("code"), QStringLiteral("li")));
        QVERIFY(BaseinfoPages::EditRecord(operators(), nullptr));
        f.ds.setValue(QStringLiteral("expand1"), QStringLiteral("second"));
        QVERIFY(BaseinfoPages::SaveRecord(operators(), nullptr));
        QVERIFY(f.logsIn(QStringLiteral("li"), QStringLiteral("second")));
        // A new password replaces the old one rather than being accepted alongside it.
        QVERIFY(!f.logsIn(QStringLiteral("li"), QStringLiteral("first")));
    }

    void duplicateNameKeepsWhatWasTyped() {
        Fixture f;
        f.addOperator(QStringLiteral("li"), QStringLiteral("pw"));
        QVERIFY(BaseinfoPages::NewRecord(operators(), nullptr));
        f.ds.setValue(QStringLiteral("code"), QStringLiteral("li"));
        f.ds.setValue(QStringLiteral("expand1"), QStringLiteral("typed"));
        // The second save is refused with the duplicate-operator prompt. The record stays in the
        // dataset with what was typed, and the table still holds one row for li.
        QVERIFY(!BaseinfoPages::SaveRecord(operators(), nullptr));
        QCOMPARE(f.prompt.texts.last(), QStringLiteral("操作员已经存在,请输入其他操作员"));
        QCOMPARE(f.ds.value(QStringLiteral("expand1")).toString(), QStringLiteral("typed"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from baseinfo where code='li'")).toInt(),
                 1);
    }

    void systemCannotBeDeleted() {
        Fixture f;
        QVERIFY(f.ds.locate(QStringLiteral("code"), QStringLiteral("system")));
        // Deleting the located system row must fail with its own prompt and leave the row in
        // place.
        QVERIFY(!BaseinfoPages::DeleteRecord(operators()));
        QCOMPARE(f.prompt.texts.last(), QStringLiteral("system操作员不能删除,只能修改密码!"));
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from baseinfo where code='system'")).toInt(),
            1);
    }

    void theListMasksPasswords() {
        Fixture f;
        f.addOperator(QStringLiteral("li"), QStringLiteral("secret"));
        BaseinfoListModel model(&f.ds, operators());
        int column = -1;
        // Finds the password column by its caption; if several captions matched, the last one
        // would be used.
        for (int c = 0; c < model.columns().size(); ++c)
            if (model.columns()[c].caption == QStringLiteral("密码"))
                column = c;
        QVERIFY(column >= 0);
        QVERIFY(f.ds.locate(QStringLiteral("code"), QStringLiteral("li")));
        const QString shown =
            model.data(model.index(f.ds.row(), column), Qt::DisplayRole).toString();
        // The display role shows asterisks, never the stored value.
        QCOMPARE(shown, QStringLiteral("******"));
    }
};

QTEST_MAIN(TestOperatorPage)
#include "tst_operatorpage.moc"
