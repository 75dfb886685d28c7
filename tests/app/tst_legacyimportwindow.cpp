// The "导入旧数据" window: its place in the 系统维护 menu, the right that opens it, and one
// import through it, declined and confirmed.
#include "ConnectedHome.h"
#include "Jet4Writer.h"
#include "PromptRecorder.h"

#include "app/Rights.h"
#include "app/ui/TfrmLegacyImport.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An old program's fw.mdb: the tables of a new database of ours, with a room and a bill.
QString writeOldFile(const QTemporaryDir& dir) {
    TestHome source;
    source.exec("insert into baseinfo (id, flag, code, expand10) values (23, 4, 'B1#101', 1)");
    source.exec("insert into cb (id, fw_id, fw_code, ysje, isover) values (5, 23, 'B1#101', "
                "320.5, 1)");
    source.connection().close();
    const QString mdb = dir.filePath("fw.mdb");
    QString error;
    if (!Jet4Writer::writeFromDatabase(source.dbPath(), mdb, &error))
        qWarning() << error;
    return mdb;
}

} // namespace

class TestLegacyImportWindow : public QObject {
    Q_OBJECT
private slots:
    void sitsInTheMaintenanceMenuAboveExit() {
        ConnectedHome h;
        WindowRegistry::registerProgramWindows();
        TfrmMain main;
        QStringList texts;
        for (QAction* a : main.menu(QStringLiteral("系统维护"))->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts.mid(texts.size() - 3), (QStringList{"导入旧数据", "-", "退出"}));
        // Only an operator with the right of the control panel may open it.
        const Rights::Right* right = Rights::forWindow(QStringLiteral("TfrmLegacyImport"));
        QVERIFY(right);
        QCOMPARE(right->caption, QStringLiteral("控制台"));
    }

    void declinedThenConfirmed() {
        QTemporaryDir dir;
        const QString mdb = writeOldFile(dir);
        ConnectedHome h;
        h.exec("insert into baseinfo (id, flag, code) values (600, 4, 'NOW#1')");
        PromptRecorder prompts;
        TfrmLegacyImport w;
        w.show();

        QTest::mouseClick(w.importButton(), Qt::LeftButton);
        QCOMPARE(prompts.texts, QStringList{"请选择旧数据库文件!"});

        prompts.clear();
        w.fileEdit()->setText(mdb);
        prompts.answers = {false};
        // 23 records (our 22 starting ones and the room), a bill, the settings row and the
        // four counters.
        QTest::mouseClick(w.importButton(), Qt::LeftButton);
        QCOMPARE(prompts.texts, (QStringList{"新数据库已检查无误，共导入 29 行。\n"
                                             "确定要用导入的数据代替当前数据吗？",
                                             "已取消导入，当前数据没有改变。"}));
        QVERIFY(w.reportView()->toPlainText().contains(QStringLiteral("导入文件：fw.mdb")));
        QCOMPARE(h.scalar("select code from baseinfo where id=600"), QVariant("NOW#1"));

        prompts.clear();
        prompts.answers = {true};
        QTest::mouseClick(w.importButton(), Qt::LeftButton);
        QCOMPARE(prompts.texts.value(1),
                 QStringLiteral("导入完毕!原数据库已保留在 BackUp 文件夹中。\n"
                                "程序将关闭，请重新启动，用旧程序的操作员登录。"));
        QCOMPARE(w.progress()->value(), 100);
        QCOMPARE(w.stepLabel()->text(), QStringLiteral("导入完毕"));
        const QString report = w.reportView()->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("原数据库已保留为：")), qPrintable(report));
        // The data folder now holds the old file's data, checked through a new connection.
        Connection c;
        QVERIFY(c.open(h.home.dbPath()));
        QSqlQuery q(c.database());
        QVERIFY(q.exec("select (select count(*) from baseinfo where id=600), "
                       "(select ysje from cb where id=5)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toDouble(), 320.5);
    }

    void refusedFileChangesNothing() {
        QTemporaryDir dir;
        QFile junk(dir.filePath("junk.mdb"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(5000, 'x'));
        junk.close();
        ConnectedHome h;
        PromptRecorder prompts;
        TfrmLegacyImport w;
        w.fileEdit()->setText(junk.fileName());
        QTest::mouseClick(w.importButton(), Qt::LeftButton);
        QCOMPARE(prompts.texts,
                 QStringList{"导入失败!\njunk.mdb 不能导入：不是 Access (Jet) 数据库文件"});
        QVERIFY(h.dm.connection().isOpen());
        QCOMPARE(w.stepLabel()->text(), QStringLiteral("没有导入"));
    }
};

QTEST_MAIN(TestLegacyImportWindow)
#include "tst_legacyimportwindow.moc"
