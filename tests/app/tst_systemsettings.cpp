// "基本设置": the save writes the settings row and both INI files, in the encoding each file
// already has, and refuses to save without the company name and phone.
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "app/DataSafety.h"
#include "app/HomeReminders.h"
#include "app/SystemSettings.h"
#include "app/ui/TfrmSystem2.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "services/AppPaths.h"
#include "services/TclassFileBase.h"
#include "services/TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates so the file holds exactly these bytes, in whatever encoding the caller already
// produced, GBK or UTF-8.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// True only when TextCodec classifies the bytes as UTF-8; the GBK text Fixture writes is expected
// to fail this.
bool validUtf8(const QByteArray& bytes) {
    return TextCodec::detect(bytes) == TextCodec::Encoding::Utf8;
}

// Types into a box as the operator does: the binder stores what is typed.
void retype(QLineEdit* e, const QString& text) {
    // Selecting all and pressing Delete empties the box first, so an empty text leaves it blank
    // rather than keeping the old value.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // One key press per character, Chinese ones included, so the box's validator sees each.
    for (const QChar c : text) {
        // Key_unknown with the character as the event text makes the box insert it as typed input,
        // so validators and length limits apply as they would to the keyboard.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
}

// Sends only a focus-out event, so the box runs its on-leave check without focus moving to another
// widget.
void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Each test builds its own Fixture, which rewrites both INI files at the paths AppPaths gives, so
// no test sees another's saved values.
struct Fixture : ConnectedHome {
    PromptRecorder prompt;
    QString fieldsIni = AppPaths::path(AppFile::FieldsIni);
    QString loginIni = AppPaths::path(AppFile::LoginIni);
    Fixture() {
        // An older installation's fields.ini, in GBK, with names the window does not edit.
        writeBytes(fieldsIni, TextCodec::toGbk(QStringLiteral(
                                  "[Ffield]\r\nfield0=管理费\r\nfield01=卫生费\r\nfield3=网络费\r\n"
                                  "rs=热水\r\nls=冷水\r\ndb=电度\r\nmq=燃气\r\n")));
        writeBytes(loginIni,
                   QStringLiteral("[login1]\r\nip=\r\nsys_gg=今晚停水\r\nqxcb=0\r\n").toUtf8());
    }
    // Reads one key back through the same INI reader the program uses; the checks below read both
    // the GBK and the UTF-8 file this way.
    QString ini(const QString& path, const char* section, const char* key) {
        return TclassFileBase().ReadIniString(path, QLatin1String(section), QLatin1String(key));
    }
};

} // namespace

class TestSystemSettings : public QObject {
    Q_OBJECT
private slots:
    void saveWritesTheRowAndBothIniFiles() {
        Fixture f;
        TfrmSystem2 w;
        w.show();
        // The window opens on its first page; the eighth tab, index 7, is expected to carry this
        // caption.
        QCOMPARE(w.pages()->currentIndex(), 0);
        QCOMPARE(w.pages()->tabText(7), QStringLiteral("其他参数"));
        // Captions come from the meter names of fields.ini.
        QCOMPARE(w.findChild<QCheckBox*>(QStringLiteral("db11"))->text(),
                 QStringLiteral("电度费用+"));
        QCOMPARE(w.findChild<QCheckBox*>(QStringLiteral("mq1"))->text(),
                 QStringLiteral("燃气费用"));
        QVERIFY(w.switchBox(QStringLiteral("auto_backup"))->isChecked()); // on by default

        // The spaces around the name are typed on purpose: the row check below expects the company
        // stored trimmed.
        retype(w.companyEdit(), QStringLiteral(" 安居物业 "));
        retype(w.phoneEdit(), QStringLiteral("0755-1234567"));
        w.settlementDayBox()->setValue(15);
        // A blank box is expected to be stored as 0.0, while 3.456 and 1.2 are kept as typed.
        retype(w.utilityEdit(QStringLiteral("rs")), QString());
        retype(w.utilityEdit(QStringLiteral("ls")), QStringLiteral("3.456"));
        retype(w.utilityEdit(QStringLiteral("df2")), QStringLiteral("1.2"));
        retype(w.feeNameEdit(0), QStringLiteral("物业费"));
        // Fee name box 3 is expected to write key field2 in fields.ini, as checked below, while
        // box 0 writes field0.
        retype(w.feeNameEdit(3), QStringLiteral("停车费"));
        w.findChild<QCheckBox*>(QStringLiteral("ls1"))->setChecked(true);
        w.switchBox(QStringLiteral("qxcb"))->setChecked(true);
        w.switchBox(QStringLiteral("dy_tf"))->setChecked(true);
        w.switchBox(QStringLiteral("auto_backup"))->setChecked(false);
        w.dontShowBox()->setChecked(true);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);

        QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("启动系统成功,请重新启动本系统!")});
        QCOMPARE(f.scalar(QStringLiteral("select comp || '|' || lxdh || '|' || mrjz || '|' || "
                                         "rs || '|' || ls || '|' || df2 || '|' || ls1 || '|' || "
                                         "iszc || '|' || clientflag from cs"))
                     .toString(),
                 QStringLiteral("安居物业|0755-1234567|15|0.0|3.456|1.2|1|1|6666666666"));
        // Exactly one audit row for the action shows the save is logged once.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from audit_log where action='基本设置'"))
                     .toInt(),
                 1);

        // fields.ini stays GBK, with the keys the window does not edit kept.
        const QByteArray fields = readBytes(f.fieldsIni);
        QVERIFY(!validUtf8(fields));
        QVERIFY(fields.contains(TextCodec::toGbk(QStringLiteral("field0=物业费"))));
        // field01, field3 and the meter names are not edited by the window; reading them back
        // shows the rewrite keeps keys it does not own.
        QCOMPARE(f.ini(f.fieldsIni, "Ffield", "field2"), QStringLiteral("停车费"));
        QCOMPARE(f.ini(f.fieldsIni, "Ffield", "field01"), QStringLiteral("卫生费"));
        QCOMPARE(f.ini(f.fieldsIni, "Ffield", "field3"), QStringLiteral("网络费"));
        QCOMPARE(f.ini(f.fieldsIni, "Ffield", "ls"), QStringLiteral("冷水"));
        QCOMPARE(f.ini(f.fieldsIni, "Ffield", "db"), QStringLiteral("电度"));
        // login.ini stays UTF-8.
        const QByteArray login = readBytes(f.loginIni);
        QVERIFY(validUtf8(login));
        QCOMPARE(f.ini(f.loginIni, "login1", "qxcb"), QStringLiteral("1"));
        // fyx_sf and is_dy_sf were absent from the seeded file, so the save is expected to add
        // them as 0.
        QCOMPARE(f.ini(f.loginIni, "login1", "fyx_sf"), QStringLiteral("0"));
        QCOMPARE(f.ini(f.loginIni, "login1", "dy_tf"), QStringLiteral("1"));
        QCOMPARE(f.ini(f.loginIni, "login1", "is_dy_sf"), QStringLiteral("0"));
        QCOMPARE(f.ini(f.loginIni, "login1", "sys_gg"), QStringLiteral("今晚停水"));
        QVERIFY(!DataSafety::autoBackupEnabled());
        // After the restart the reminder reads the switch: every occupied room not read this
        // month is then listed.
        RuntimeSettings::instance().loadIni(TclassFileBase());
        QVERIFY(HomeReminders::Settings::current().everyMonth);
        QCOMPARE(RuntimeSettings::instance().field0, QStringLiteral("物业费"));
    }

    void requiredValuesRefused_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        // The rows cover an empty company, a phone of only spaces and both missing: whitespace
        // counts as empty, and the company is checked before the phone.
        QTest::newRow("no company") << QString() << QStringLiteral("123") << "公司名称不能为空!";
        QTest::newRow("blank phone")
            << QStringLiteral("安居") << QStringLiteral("   ") << "联系电话不能为空!";
        QTest::newRow("neither") << QStringLiteral("  ") << QString() << "公司名称不能为空!";
    }
    void requiredValuesRefused() {
        QFETCH(QString, company);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        Fixture f;
        // The row and both files are captured before the window opens, so the checks after it can
        // demand they are unchanged byte for byte.
        const QString row = f.scalar(QStringLiteral("select comp || '|' || lxdh || '|' || mrjz || "
                                                    "'|' || ifnull(clientflag, '-') from cs"))
                                .toString();
        const QByteArray fields = readBytes(f.fieldsIni);
        const QByteArray login = readBytes(f.loginIni);
        {
            TfrmSystem2 w;
            w.show();
            retype(w.companyEdit(), company);
            retype(w.phoneEdit(), phone);
            // Other values are changed too, so an unchanged row shows the refusal dropped every
            // pending edit, not only the empty ones.
            w.settlementDayBox()->setValue(3);
            retype(w.feeNameEdit(0), QStringLiteral("押金"));
            w.switchBox(QStringLiteral("qxcb"))->setChecked(true);
            QTest::mouseClick(w.okButton(), Qt::LeftButton);
            QCOMPARE(f.prompt.texts, QStringList{message});
            QVERIFY(w.isVisible()); // the operator can fill it in and try again
        }
        QCOMPARE(f.scalar(QStringLiteral("select comp || '|' || lxdh || '|' || mrjz || '|' || "
                                         "ifnull(clientflag, '-') from cs"))
                     .toString(),
                 row);
        QCOMPARE(readBytes(f.fieldsIni), fields);
        QCOMPARE(readBytes(f.loginIni), login);
        // Closing without "确定" leaves nothing pending on the shared settings row.
        QCOMPARE(f.dm.cdsCs->state(), Dataset::State::Browse);
        // mrjz is still -1, not the 3 set above, so the edit was cancelled rather than left
        // pending in the dataset.
        QCOMPARE(f.dm.cdsCs->value(QStringLiteral("mrjz")).toInt(), -1);
    }

    void aPriceThatIsNoNumberIsRefused() {
        Fixture f;
        TfrmSystem2 w;
        w.show();
        retype(w.companyEdit(), QStringLiteral("安居"));
        retype(w.phoneEdit(), QStringLiteral("123"));
        retype(w.utilityEdit(QStringLiteral("df3")), QStringLiteral("1e3"));
        leave(w.utilityEdit(QStringLiteral("df3")));
        QCOMPARE(f.prompt.texts, QStringList{QStringLiteral("输入不正确,请输入数值型!")});
        QCOMPARE(w.utilityEdit(QStringLiteral("df3"))->text(), QStringLiteral("1e3"));
        f.prompt.clear();
        // Clicking OK with the bad text still there brings one prompt naming the section and the
        // meter name 电度 from fields.ini, and nothing is saved: comp stays empty.
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(f.prompt.texts.size(), 1);
        QVERIFY(f.prompt.texts[0].startsWith(QStringLiteral("水电异常设置：电度")));
        QVERIFY(f.prompt.texts[0].endsWith(QStringLiteral("输入不正确,请输入数值型!")));
        QCOMPARE(f.scalar(QStringLiteral("select comp from cs")).toString(), QString());
    }

    void leavingABlankBoxWritesZero() {
        Fixture f;
        TfrmSystem2 w;
        w.show();
        QLineEdit* rs2 = w.utilityEdit(QStringLiteral("rs2"));
        // Emptying the box and leaving it should fill in 0 silently instead of raising the number
        // prompt.
        retype(rs2, QString());
        leave(rs2);
        QCOMPARE(rs2->text(), QStringLiteral("0"));
        QVERIFY(f.prompt.texts.isEmpty());
    }

    void limitsOfTheBoxes() {
        Fixture f;
        TfrmSystem2 w;
        w.show();
        // -1 is allowed as the lowest settlement day; setValue clamps 31 down to the maximum, 28.
        QCOMPARE(w.settlementDayBox()->minimum(), -1);
        QCOMPARE(w.settlementDayBox()->maximum(), 28);
        w.settlementDayBox()->setValue(31);
        QCOMPARE(w.settlementDayBox()->value(), 28);
        // Four Chinese characters or eight letters fit; the fifth character is not taken.
        retype(w.feeNameEdit(1), QStringLiteral("水电燃气费"));
        QCOMPARE(w.feeNameEdit(1)->text(), QStringLiteral("水电燃气"));
        retype(w.feeNameEdit(2), QStringLiteral("abcdefghij"));
        QCOMPARE(w.feeNameEdit(2)->text(), QStringLiteral("abcdefgh"));
    }
};

// QTEST_MAIN builds a full QApplication, which the window and its widgets need.
QTEST_MAIN(TestSystemSettings)
#include "tst_systemsettings.moc"
