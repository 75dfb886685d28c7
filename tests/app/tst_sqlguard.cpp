#include "PromptRecorder.h"
#include "TestHome.h"

#include "app/ui/QuilloryApplication.h"
#include "data/SqlError.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"

#include <QPushButton>
#include <QTest>

// A statement that fails inside a button's handler is shown and the program goes on.
class TestSqlGuard : public QObject {
    Q_OBJECT
private slots:
    void failingStatementInHandler();
};

void TestSqlGuard::failingStatementInHandler() {
    TestHome home;
    TDM dm;
    QVERIFY(dm.ConnectDatabase(QString()));
    PromptRecorder prompt;
    const QString statement = QStringLiteral("select nothing from no_such_table");
    int after = 0;
    QPushButton button(QStringLiteral("查询"));
    const QMetaObject::Connection failing = QObject::connect(&button, &QPushButton::clicked, [&] {
        AllClasses().dataType.OpenSql(statement, *dm.cdsPublic);
        ++after; // not reached
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(prompt.texts, QStringList{statement});
    QCOMPARE(after, 0);

    // The program carries on: the next click is handled as usual.
    QObject::disconnect(failing);
    QObject::connect(&button, &QPushButton::clicked, [&] { ++after; });
    prompt.clear();
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(prompt.texts.isEmpty());
    QCOMPARE(after, 1);
    QVERIFY(dm.connection().isOpen());
}

int main(int argc, char** argv) {
    QuilloryApplication app(argc, argv);
    TestSqlGuard test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sqlguard.moc"
