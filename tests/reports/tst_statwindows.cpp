/*
 * Drives the two statistics windows against a small database that Office builds: one rented room
 * paid only to April, one empty room with a check-out record in July. The clock is pinned to 15
 * July 2024 while Office lives and reset in its destructor, so every date the windows derive from
 * today is fixed. PromptRecorder collects the messages the windows would show. The tests check
 * query rows, cell colours, footer totals and the fields a preset fills.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/BrowseModel.h"
#include "data/DatasetModel.h"
#include "reports/ui/ReportGrid.h"
#include "reports/ui/TfrmStat_mx.h"
#include "reports/ui/TfrmStat_mx3_1.h"
#include "services/Clock.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {
// Turns UTF-8 literals, such as the Chinese texts below, into QString.
QString t(const char* text) {
    return QString::fromUtf8(text);
}

// An occupied room in arrears and an empty one.
struct Office : ConnectedHome {
    PromptRecorder prompt;
    Office() {
        // Today is set before anything is built, so records and windows created later all see 15
        // July 2024.
        Clock::setToday(QDate(2024, 7, 15));
        Builders::building(dm);
        const qint64 r = Builders::room(dm, {.code = QStringLiteral("B1#101"), .rent = 800});
        const qint64 c = Builders::client(dm);
        // The rent is paid until 4 April 2024 while today is 15 July, which leaves this room in
        // arrears.
        Builders::lease(
            dm,
            {.room = r, .client = c, .start = QDate(2024, 1, 5), .paidUntil = QDate(2024, 4, 4)});
        Builders::room(dm, {.code = QStringLiteral("B1#102")});
        // This tf row dated 3 July is the only July entry, so it is what the journal finds from 1
        // July onward.
        exec(t(
            "insert into tf (fw_code,lxr,tfdate,tfje,yj,thfz) values ('B1#102','李四','2024-07-03',"
            "300,500,200)"));
    }
    ~Office() { Clock::reset(); }
};

// Returns -1 when no column has the field, which makes a later index invalid rather than pointing
// at another column.
int columnOf(const DatasetModel& m, const char* field) {
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.columns()[c].field == QLatin1String(field))
            return c;
    return -1;
}
} // namespace

class TestStatWindows : public QObject {
    Q_OBJECT
private slots:
    void tableShowsTheQueryWithColours() {
        Office o;
        TfrmStat_mx3_1 w;
        // The year and month boxes start from the pinned date, 2024 and 7.
        QCOMPARE(w.yearBox()->value(), 2024);
        QCOMPARE(w.monthBox()->value(), 7);
        w.show();
        w.dueButton()->click();
        DatasetModel* m = w.model();
        QCOMPARE(m->rowCount(), 2);
        const int state = columnOf(*m, "nbbm");
        const int may = columnOf(*m, "month5");
        // Row 0 is the room in arrears; both its state cell and its May cell are red.
        QCOMPARE(m->data(m->index(0, state), Qt::DisplayRole).toString(), t("欠费"));
        QCOMPARE(m->data(m->index(0, state), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(m->data(m->index(0, may), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(m->data(m->index(0, columnOf(*m, "month2")), Qt::BackgroundRole).value<QColor>(),
                 QColor(192, 192, 192)); // covered by the rent validity date
        // Row 1 is the empty room, whose state cell is magenta.
        QCOMPARE(m->data(m->index(1, state), Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::magenta));
        QCOMPARE(w.grid()->footerText(0), t("房间数：2"));
        QCOMPARE(w.grid()->footerText(columnOf(*m, "bysf")), QStringLiteral("-300.00"));
        QVERIFY(w.dueButton()->isEnabled());
        // Windows that are not part of the program yet cannot be asked for.
        QVERIFY(!w.readingsAction()->isEnabled());
        QVERIFY(!w.roomAction()->isEnabled());
    }

    void journalQueriesWhenShown() {
        Office o;
        TfrmStat_mx w;
        w.startBox()->setDate(QDate(2024, 7, 1));
        w.show();
        // QTRY_COMPARE waits because the query runs after the window is shown, not at once.
        QTRY_COMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->displayText(0, 3), t("退房"));
        QCOMPARE(w.grid()->footerText(4), QStringLiteral("-300.00"));
        w.itemBox()->setText(t("入住"));
        w.queryButton()->click();
        QCOMPARE(w.model()->rowCount(), 0);
        // A start of 1 August lies after the end date, so the query is refused and exactly one
        // prompt is recorded.
        w.startBox()->setDate(QDate(2024, 8, 1));
        w.queryButton()->click();
        QCOMPARE(o.prompt.texts, QStringList{t("开始日期不能大于结束日期")});
    }

    void presetFromTheTable() {
        Office o;
        TfrmStat_mx w;
        w.presetRoom(QStringLiteral("B1#101"), t("张三"));
        // The preset covers one year back from today, from 15 July 2023 to 15 July 2024.
        QCOMPARE(w.startBox()->date(), QDate(2023, 7, 15));
        QCOMPARE(w.endBox()->date(), QDate(2024, 7, 15));
        QCOMPARE(w.roomBox()->text(), QStringLiteral("B1#101"));
        QCOMPARE(w.nameBox()->text(), t("张三"));
    }
};

QTEST_MAIN(TestStatWindows)
#include "tst_statwindows.moc"
