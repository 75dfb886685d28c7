/*
 * Each standard button is created on a fresh QMessageBox and its text is inspected after the Qt
 * translation is installed. The width check widens a box, shows it and then measures it against
 * its own title.
 */
#include "app/ui/QuilloryApplication.h"
#include "services/ui/MessageBoxPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

// Qt's own texts (standard buttons, file and print dialogs) in Chinese, and message boxes wide
// enough for their title.
class TestQtTexts : public QObject {
    Q_OBJECT

private slots:
    void standardButtonsInChinese_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("english");
        QTest::newRow("OK") << int(QMessageBox::Ok) << QStringLiteral("OK");
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringLiteral("&Yes");
        QTest::newRow("No") << int(QMessageBox::No) << QStringLiteral("&No");
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QStringLiteral("Cancel");
    }
    void standardButtonsInChinese() {
        QFETCH(int, button);
        QFETCH(QString, english);
        // The static makes installation run once per process, so later data rows reuse the first
        // result and all rows fail if it failed.
        static const bool installed = QuilloryApplication::installQtTranslation(*qApp);
        QVERIFY(installed);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::StandardButton(button));
        const QString text = box.button(QMessageBox::StandardButton(button))->text();
        // The English texts keep Qt's mnemonic ampersand, as in "&Yes", because the raw button
        // text is what is compared.
        QVERIFY2(text != english, qPrintable(text));
        bool chinese = false;
        for (QChar c : text)
            chinese = chinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
        QVERIFY2(chinese, qPrintable(text));
    }

    void messageBoxShowsItsTitle() {
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示信息"), QStringLiteral("好"),
                        QMessageBox::Ok);
        MessageBoxPrompt::widen(box);
        // The box is shown before measuring so that the size set by widen has been laid out when
        // width() is read.
        box.show();
        const int title = box.fontMetrics().horizontalAdvance(box.windowTitle());
        QVERIFY(box.width() >= 300);
        // A title 80 pixels wide, for example, needs a box wider than 240 pixels, and the line
        // above also demands at least 300.
        QVERIFY(box.width() > 3 * title);
        box.close();
    }
};

QTEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
