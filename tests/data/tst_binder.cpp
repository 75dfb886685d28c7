/*
 * Exercises the widget side of the data layer. DataBinder keeps line edits, date edits, check
 * boxes and AmountEdit in step with the current row of a Dataset. Alongside it are
 * DmWidgets::ToggleEditControls, TclassFormBase's modal-form and tree helpers, and ExcelExport.
 * Each data test inserts rows through a TestHome, then opens a dataset of a TDM connected with an
 * empty path, which sees those rows. Tests that run a modal dialog first queue a zero-delay timer,
 * so the checks and the accept run inside the dialog's own event loop.
 */
#include "PromptRecorder.h"
#include "TestHome.h"

#include "data/DatasetModel.h"
#include "data/TDM.h"
#include "data/ui/AmountEdit.h"
#include "data/ui/DataBinder.h"
#include "data/ui/DmWidgets.h"
#include "services/ExcelExport.h"
#include "services/ui/TclassFormBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <archive.h>
#include <archive_entry.h>

namespace {

// The text of one member of a zip file.
QByteArray zipMember(const QString& path, const char* member) {
    // Opens the file as a zip with libarchive, walks the entries until a name matches exactly, and
    // reads that entry's data in 8 KB blocks. A file that cannot be opened, or that lacks the
    // member, gives an empty array, and the archive handle is freed in both cases.
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    QByteArray out;
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 10240) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            if (qstrcmp(archive_entry_pathname(e), member) != 0)
                continue;
            char buf[8192];
            la_ssize_t n;
            while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
                out.append(buf, int(n));
            // Stops after the first matching entry.
            break;
        }
    }
    archive_read_free(a);
    return out;
}

} // namespace

class TestBinder : public QObject {
    Q_OBJECT

private slots:
    // Moving to the next row refreshes every bound control, and typing into one puts the dataset
    // into Edit. MarkAndPost then stores all three edited columns, with the cleared check box
    // stored as 0.
    void controlsShowAndWriteTheCurrentRow() {
        TestHome home;
        TDM dm;
        QVERIFY(dm.ConnectDatabase(QString()));
        home.exec(QStringLiteral(
            "insert into baseinfo(id, flag, code, expand9, expand10) values "
            "(30, 4, 'A1#101', '2014-08-01', 0), (31, 4, 'A1#102', '2014-09-01', 1)"));
        Dataset& ds = *dm.cdsFw;
        QVERIFY(ds.open());
        QLineEdit code;
        QDateEdit date;
        QCheckBox occupied;
        DataBinder binder(&ds);
        binder.bind(&code, QStringLiteral("code"));
        binder.bind(&date, QStringLiteral("expand9"));
        binder.bind(&occupied, QStringLiteral("expand10"));
        QCOMPARE(code.text(), QStringLiteral("A1#101"));
        QCOMPARE(date.date(), QDate(2014, 8, 1));
        QVERIFY(!occupied.isChecked());
        ds.next();
        QCOMPARE(code.text(), QStringLiteral("A1#102"));
        QVERIFY(occupied.isChecked());

        // Selecting first makes the typed keys replace the text instead of appending to it.
        code.selectAll();
        QTest::keyClicks(&code, QStringLiteral("B2#7"));
        // Typing alone, with no explicit edit call, switches the dataset into Edit.
        QCOMPARE(ds.state(), Dataset::State::Edit);
        date.setDate(QDate(2015, 1, 2));
        occupied.setChecked(false);
        QVERIFY(dm.MarkAndPost(ds));
        QCOMPARE(
            home
                .scalar(QStringLiteral(
                    "select code || '|' || expand9 || '|' || expand10 from baseinfo where id=31"))
                .toString(),
            QStringLiteral("B2#7|2015-01-02|0"));

        // cancelling puts the stored values back into the controls
        code.setText(QString());
        // Typing again starts a new edit, and cancel must bring back the posted B2#7.
        QTest::keyClicks(&code, QStringLiteral("zzz"));
        ds.cancel();
        QCOMPARE(code.text(), QStringLiteral("B2#7"));
    }

    void emptyDateShowsEmpty() {
        TestHome home;
        TDM dm;
        QVERIFY(dm.ConnectDatabase(QString()));
        home.exec(QStringLiteral("insert into baseinfo(id, flag, code, expand9) values "
                                 "(30, 4, 'A1#101', null), (31, 4, 'A1#102', '2014-09-01')"));
        Dataset& ds = *dm.cdsFw;
        QVERIFY(ds.open());
        // Row 30 has a null expand9, which the date edit must show as blank text.
        QVERIFY(ds.locate(QStringLiteral("id"), 30));
        QDateEdit date;
        // A fixed display format makes the text comparable with the stored date text.
        date.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        DataBinder binder(&ds);
        binder.bind(&date, QStringLiteral("expand9"));
        QCOMPARE(date.text().trimmed(), QString());
        QVERIFY(ds.locate(QStringLiteral("id"), 31));
        QCOMPARE(date.text(), QStringLiteral("2014-09-01"));
        // Coming back to the null row must blank the control again instead of keeping 2014-09-01.
        QVERIFY(ds.locate(QStringLiteral("id"), 30));
        QCOMPARE(date.text().trimmed(), QString());
        // Showing the empty date wrote nothing.
        QCOMPARE(ds.state(), Dataset::State::Browse);
        // The stored value is still null, so no date was written back.
        QVERIFY(home.scalar(QStringLiteral("select expand9 from baseinfo where id=30")).isNull());
    }

    void amountBoxStoresWhatItKeeps() {
        TestHome home;
        TDM dm;
        QVERIFY(dm.ConnectDatabase(QString()));
        home.exec(QStringLiteral(
            "insert into baseinfo(id, flag, code, expand5) values (30, 4, 'A1#101', '5.50')"));
        Dataset& ds = *dm.cdsFw;
        QVERIFY(ds.open());
        QVERIFY(ds.locate(QStringLiteral("id"), 30));
        QWidget window;
        // The stored '5.50' is shown as 5.5.
        auto* amount = new AmountEdit(&window);
        auto* other = new QLineEdit(&window);
        DataBinder binder(&ds);
        binder.bind(amount, QStringLiteral("expand5"));
        QCOMPARE(amount->text(), QStringLiteral("5.5"));
        window.show();
        // The window must be active for setFocus to move focus, and the focus change is what
        // triggers the reformat checked below.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        amount->setFocus();
        amount->selectAll();
        // The grouping comma is dropped and 1234.565 rounds to two places, giving 1234.57 once
        // focus leaves.
        QTest::keyClicks(amount, QStringLiteral("1,234.565"));
        other->setFocus();
        QCOMPARE(amount->text(), QStringLiteral("1234.57"));
        QVERIFY(dm.MarkAndPost(ds));
        QCOMPARE(home.scalar(QStringLiteral("select expand5 from baseinfo where id=30")).toString(),
                 QStringLiteral("1234.57"));
    }

    // save starts disabled and ends enabled, while add and the group box, enabled by default, end
    // disabled. The line edit's parent is the form, not the panel, so it stays enabled.
    void toggleEditControlsFlipsButtonsAndPanels() {
        QWidget form;
        auto* save = new QPushButton(&form);
        auto* add = new QPushButton(&form);
        auto* panel = new QGroupBox(&form);
        auto* edit = new QLineEdit(&form);
        save->setEnabled(false);
        DmWidgets::ToggleEditControls(&form);
        QVERIFY(save->isEnabled());
        QVERIFY(!add->isEnabled());
        QVERIFY(!panel->isEnabled());
        QVERIFY(edit->isEnabled()); // inputs follow their panel, not the toggle
    }

    void showFormModalTitlesAndFreesTheWindow_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("caption given") << QStringLiteral("房屋类型") << QStringLiteral("房屋类型");
        // With an empty caption, ShowFormModal leaves the dialog's own title.
        QTest::newRow("empty caption keeps the title") << QString() << QStringLiteral("原标题");
    }
    void showFormModalTitlesAndFreesTheWindow() {
        QFETCH(QString, caption);
        QFETCH(QString, title);
        // A QPointer clears itself when the dialog is deleted, which is how the last check sees
        // that ShowFormModal freed it.
        QPointer<QDialog> dialog = new QDialog;
        dialog->setWindowTitle(QStringLiteral("原标题"));
        QString seen;
        // The timer fires once the modal loop is running. The lambda then finds the dialog as the
        // active modal widget, records its title and accepts it, so ShowFormModal returns
        // Accepted.
        QTimer::singleShot(0, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(modal);
            seen = modal->windowTitle();
            modal->accept();
        });
        QCOMPARE(TclassFormBase::ShowFormModal(dialog, caption), int(QDialog::Accepted));
        QCOMPARE(seen, title);
        QVERIFY(dialog.isNull()); // freed when closed
    }

    void showFormModalKeepsTheSize() {
        TestHome home;
        // Each call builds a new dialog designed at 680 by 520 and opens it through ShowFormModal.
        // It notes the size the dialog opened at and can resize it before accepting. The
        // references captured by the timer lambda stay valid because it fires inside
        // ShowFormModal, before this lambda returns.
        auto openAndResize = [](const QSize& to) {
            auto* dialog = new QDialog;
            dialog->setObjectName(QStringLiteral("sized"));
            dialog->resize(680, 520);
            auto* layout = new QVBoxLayout(dialog);
            layout->addWidget(new QLineEdit(dialog));
            QSize opened;
            QTimer::singleShot(0, [&] {
                auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                QVERIFY(modal);
                opened = modal->size();
                // An invalid size skips the resize, so the dialog is accepted at the size it
                // opened at.
                if (to.isValid())
                    modal->resize(to);
                modal->accept();
            });
            TclassFormBase::ShowFormModal(dialog);
            return opened;
        };
        // The designed size, not the smaller one its contents would give.
        QCOMPARE(openAndResize(QSize(760, 560)), QSize(680, 520));
        // Then the size it last had.
        QCOMPARE(openAndResize(QSize(300, 200)), QSize(760, 560));
        // Never smaller than its contents need.
        QDialog probe;
        // A probe with the same single-line-edit layout gives the minimum size the contents need.
        auto* layout = new QVBoxLayout(&probe);
        layout->addWidget(new QLineEdit(&probe));
        const QSize opened = openAndResize(QSize());
        QVERIFY(opened.width() >= probe.sizeHint().width());
        QVERIFY(opened.height() >= probe.sizeHint().height());
    }

    void fillTreeMakesOneNodePerRecord() {
        TestHome home;
        TDM dm;
        QVERIFY(dm.ConnectDatabase(QString()));
        home.exec(QStringLiteral(
            "insert into baseinfo(id, flag, code, expand4) values (30, 16, '二号楼', 'B2')"));
        Dataset ds(&dm.connection());
        // Ordered by expand4, so the seeded A1 building comes before the inserted B2.
        ds.setSql(QStringLiteral("select expand4 from baseinfo where flag=16 order by expand4"));
        QVERIFY(ds.open());
        QTreeWidget tree;
        new QTreeWidgetItem(&tree, {QStringLiteral("旧节点")});
        // The tree starts with one stale node. FillTree must drop it and add one top-level node
        // per record, with the column's text in column 0.
        TclassFormBase::FillTree(&tree, ds, 2, QStringLiteral("expand4"));
        QCOMPARE(tree.topLevelItemCount(), 2);
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("A1"));
        QCOMPARE(tree.topLevelItem(1)->text(0), QStringLiteral("B2"));
    }

    void exportWritesARealWorkbook() {
        TestHome home;
        PromptRecorder prompt;
        // Row 1 leaves its date cell empty.
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels(
            {QStringLiteral("房号"), QStringLiteral("租金"), QStringLiteral("日期")});
        model.setData(model.index(0, 0), QStringLiteral("A1#101"));
        model.setData(model.index(0, 1), 900.5);
        model.setData(model.index(0, 2), QStringLiteral("2014-08-01"));
        model.setData(model.index(1, 0), QStringLiteral("A1#102"));
        model.setData(model.index(1, 1), 1200.0);
        const QString path = home.path() + QStringLiteral("/export/t.xlsx");
        // Any prompt text recorded during the export would fail the last check.
        QVERIFY(ExcelExport::writeWorkbook(model, path));
        // Strings go to the shared-strings part, while numbers are written inline as values in the
        // sheet.
        const QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
        const QByteArray strings = zipMember(path, "xl/sharedStrings.xml");
        QVERIFY(strings.contains(QStringLiteral("房号").toUtf8()));
        QVERIFY(strings.contains("A1#102"));
        QVERIFY(sheet.contains("<v>900.5</v>")); // a number cell
        QVERIFY(sheet.contains("<v>1200</v>"));
        QVERIFY(sheet.contains("<v>41852</v>")); // 2014-08-01 as a date serial
        QVERIFY(prompt.texts.isEmpty());
    }
};

QTEST_MAIN(TestBinder)
#include "tst_binder.moc"
