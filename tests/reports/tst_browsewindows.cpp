/*
 * Tests the browse windows for meter readings, payments, check-ins and check-outs, the bill
 * reprint, and the launcher that opens them. BrowseFixture inserts rows straight into cb,
 * client_into and tf, so each window's filters, row order and footer totals can be checked against
 * sums worked out by hand. The column and footer helpers find values by field name and caption
 * rather than by position. Modal dialogs are handled by timers that act on
 * QApplication::activeModalWidget while the call under test is blocked in them.
 */
#include "../billing/BillingFixture.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmQry1.h"
#include "app/ui/WindowRegistry.h"
#include "billing/BillPrinting.h"
#include "billing/ui/TfrmPrint_Tz.h"
#include "data/BrowseModel.h"
#include "reports/BrowseQueries.h"
#include "reports/ui/ReportGrid.h"
#include "reports/ui/TFrmPreView.h"
#include "reports/ui/TfrmQry_cb.h"
#include "reports/ui/TfrmQry_money.h"
#include "reports/ui/TfrmQry_rz.h"
#include "reports/ui/TfrmQry_tf.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

// April bills of three rooms (two paid), a March bill, and check-ins and check-outs around
// the middle of March. Today is 2014-04-12.
struct BrowseFixture : BillingFixture {
    BrowseFixture() : BillingFixture(false) {
        const qint64 tenant = Builders::client(dm, {.name = "王五"});
        // Arguments are id, room, billing month, paid flag, receivable, rent, water use and power
        // use; the April rows give water 10+5+2.5=17.5 and power 50+20+7=77 in the readings
        // footers.
        bill(1, "A#101", 201404, true, 1000, 900, 10, 50, tenant);
        bill(2, "A#110", 201404, false, 500, 400, 5, 20, tenant);
        bill(3, "B#201", 201404, true, 300.5, 250, 2.5, 7, tenant);
        // The only March bill, which the payments window counts once its start month moves back to
        // March.
        bill(4, "A#101", 201403, true, 990, 900, 8, 40, tenant);
        checkIn(1, "A#101", "2014-03-01", 1200);
        checkIn(2, "A#110", "2014-03-15", 800);
        checkIn(3, "B#201", "2014-03-16", 700);
        // Today is 2014-03-15 in the check-in test, so B#201 (the 16th) is still ahead and A#102
        // (February) is before the month; only A#101 and A#110 are listed.
        checkIn(4, "A#102", "2014-02-28", 600);
        // Check-outs dated today, 2014-04-12, and the day before.
        exec("insert into tf (id,fw_code,lxr,tfdate,tfje) values (1,'A#101','甲','2014-04-12',50)");
        exec("insert into tf (id,fw_code,lxr,tfdate,tfje) values (2,'A#110','乙','2014-04-11',60)");
    }
    void bill(int id, const char* room, int month, bool paid, double ysje, double rent, double lsyl,
              double ydl, qint64 tenant) {
        // The id also serves as fw_id and bm_id, and ssje equals ysje only for paid bills, so
        // unpaid rows add nothing received.
        exec(QStringLiteral("insert into cb (id,fw_id,fw_code,kh_id,thismonth,isover,istrue,iscb,"
                            "ysje,ssje,fwzj,lsyl,ydl,bm_id,jzlx,lxr) values "
                            "(%1,%1,'%2',%3,%4,%5,1,1,%6,%7,%8,%9,%10,%1,'月交租','王五')")
                 .arg(id)
                 .arg(QString::fromUtf8(room))
                 .arg(tenant)
                 .arg(month)
                 .arg(paid ? 1 : 0)
                 .arg(ysje)
                 .arg(paid ? ysje : 0)
                 .arg(rent)
                 .arg(lsyl)
                 .arg(ydl));
    }
    void checkIn(int id, const char* room, const char* day, double ysje) {
        // hj repeats ysje and yjfy is ysje minus the deposit of 100 in sbyj, e.g. 1200 gives 1100.
        exec(QStringLiteral("insert into client_into (id,fw_id,fw_code,zkhname,kdrq,ysje,hj,sbyj,"
                            "yjfy,istrue) values (%1,%1,'%2','租户%1','%3',%4,%4,100,%4-100,1)")
                 .arg(id)
                 .arg(QString::fromUtf8(room), QString::fromUtf8(day))
                 .arg(ysje));
    }
};

// Reads one field of every record in model order, so comparisons check contents and sorting
// together.
QStringList column(const TfrmBase_Qry& w, const QString& field) {
    QStringList out;
    for (int row = 0; row < w.model()->recordCount(); ++row)
        out << w.model()->value(row, field).toString();
    return out;
}

int columnOf(const TfrmBase_Qry& w, const QString& caption) {
    const QList<ColumnSpec>& cs = w.model()->columns();
    for (int c = 0; c < cs.size(); ++c)
        if (cs[c].caption == caption)
            return c;
    return -1;
}

QString footer(const TfrmBase_Qry& w, const QString& caption) {
    const int c = columnOf(w, caption);
    // A missing caption yields a readable text instead of passing -1 to footerText, so QCOMPARE
    // shows which column was absent.
    return c < 0 ? QStringLiteral("(no column %1)").arg(caption) : w.grid()->footerText(c);
}

} // namespace

class TestBrowseWindows : public QObject {
    Q_OBJECT
private slots:
    void readingsOfTheMonthByRoom_data();
    void readingsOfTheMonthByRoom();
    void paidRowsHighlightedAndListedAsPayments();
    void laterStartMonthIsRefusedAndGridKept();
    void checkInsOfTheMonthNewestFirst();
    void checkOutsOfToday();
    void reprintNeedsABill();
    void reprintAsksForTheNoticeThenPreviews();
    void windowsOpenByTheirKinds();
};

void TestBrowseWindows::readingsOfTheMonthByRoom_data() {
    QTest::addColumn<QString>("room");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("water");
    QTest::addColumn<QString>("power");
    QTest::newRow("all") << "" << QStringList{"A#101", "A#110", "B#201"} << "抄表数：3"
                         << "17.5"
                         << "77";
    // A#1 matches A#101 and A#110: water 10+5=15 and power 50+20=70.
    QTest::newRow("part of the room") << "A#1" << QStringList{"A#101", "A#110"} << "抄表数：2"
                                      << "15"
                                      << "70";
    // A quote in the room text must list nothing and sum to 0.
    QTest::newRow("quote") << "A'1" << QStringList{} << "抄表数：0"
                           << "0"
                           << "0";
}

void TestBrowseWindows::readingsOfTheMonthByRoom() {
    QFETCH(QString, room);
    QFETCH(QStringList, rooms);
    QFETCH(QString, count);
    QFETCH(QString, water);
    QFETCH(QString, power);
    BrowseFixture f;
    TfrmQry_cb w;
    w.show();
    QCOMPARE(w.startYear()->value(), 2014);
    QCOMPARE(w.endMonth()->value(), 4);
    w.roomBox()->setText(room);
    // Clicking the button runs the query as the operator would, instead of calling refresh
    // directly.
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(column(w, "fw_code"), rooms);
    QCOMPARE(footer(w, "抄表月份"), count);
    // The room column's footer holds the bare record count; the month column holds the labelled
    // one.
    QCOMPARE(footer(w, "房号"), QString::number(rooms.size()));
    QCOMPARE(footer(w, "自来水用量"), water);
    QCOMPARE(footer(w, "电度用量"), power);
    if (!rooms.isEmpty())
        QCOMPARE(w.model()->value(0, "khname").toString(), QStringLiteral("王五"));
}

void TestBrowseWindows::paidRowsHighlightedAndListedAsPayments() {
    BrowseFixture f;
    TfrmQry_cb readings;
    readings.show();
    // Row 0 is the paid A#101 bill and row 1 the unpaid A#110, so only row 0 may carry a
    // background colour.
    const QModelIndex paid = readings.model()->index(0, 0), open = readings.model()->index(1, 0);
    QVERIFY(readings.model()->data(paid, Qt::BackgroundRole).isValid());
    QVERIFY(!readings.model()->data(open, Qt::BackgroundRole).isValid());
    TfrmQry_money payments;
    payments.show();
    // Only paid April bills are payments: receivable 1000+300.5=1300.50 and rent 900+250=1150.00.
    QCOMPARE(column(payments, "fw_code"), (QStringList{"A#101", "B#201"}));
    QCOMPARE(footer(payments, "房号"), QStringLiteral("房间数：2"));
    QCOMPARE(footer(payments, "应收金额"), QStringLiteral("1300.50"));
    QCOMPARE(footer(payments, "租金"), QStringLiteral("1150.00"));
    // Two months: the March bill of A#101 joins.
    payments.startMonth()->setValue(3);
    QVERIFY(payments.refresh());
    // 1300.50 plus the March bill of 990 gives 2290.50.
    QCOMPARE(footer(payments, "应收金额"), QStringLiteral("2290.50"));
}

void TestBrowseWindows::laterStartMonthIsRefusedAndGridKept() {
    BrowseFixture f;
    TfrmQry_cb w;
    w.show();
    QCOMPARE(w.model()->recordCount(), 3);
    // May 2024 to April 2024 is refused with a prompt, and the three rows of the opening query
    // stay.
    w.startYear()->setValue(2024);
    w.startMonth()->setValue(5);
    w.endYear()->setValue(2024);
    w.endMonth()->setValue(4);
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(f.prompt.texts.last(), QStringLiteral("开始月份不能大于结束月份!"));
    QCOMPARE(w.model()->recordCount(), 3);
}

void TestBrowseWindows::checkInsOfTheMonthNewestFirst() {
    BrowseFixture f;
    // Set before the window is built, since its default start date comes from today.
    Clock::setToday(QDate(2014, 3, 15));
    TfrmQry_rz w;
    w.show();
    QCOMPARE(w.startDate()->date(), QDate(2014, 3, 1));
    QCOMPARE(column(w, "fw_code"), (QStringList{"A#110", "A#101"}));
    QCOMPARE(footer(w, "房号"), QStringLiteral("2"));
    // Receivable 1200+800=2000; collected rent is yjfy, (1200-100)+(800-100)=1800.
    QCOMPARE(footer(w, "应收金额"), QStringLiteral("2000.00"));
    QCOMPARE(footer(w, "收取租金"), QStringLiteral("1800.00"));
    w.roomBox()->setText("A#11");
    QVERIFY(w.refresh());
    QCOMPARE(column(w, "fw_code"), QStringList{"A#110"});
}

void TestBrowseWindows::checkOutsOfToday() {
    BrowseFixture f;
    TfrmQry_tf w;
    w.show();
    // The window opens on today only, listing the 2014-04-12 check-out; from 2014-04-01 the one of
    // 04-11 joins.
    QCOMPARE(column(w, "fw_code"), QStringList{"A#101"});
    w.startDate()->setDate(QDate(2014, 4, 1));
    QVERIFY(w.refresh());
    QCOMPARE(w.model()->recordCount(), 2);
    QCOMPARE(footer(w, "房号"), QStringLiteral("2"));
}

void TestBrowseWindows::reprintNeedsABill() {
    BrowseFixture f;
    TfrmQry_money w;
    w.show();
    // No room code contains C#, so the grid is empty and reprint only prompts.
    w.roomBox()->setText("C#");
    QVERIFY(w.refresh());
    w.reprint();
    QCOMPARE(f.prompt.texts.last(), QStringLiteral("没有数据打印"));
}

void TestBrowseWindows::reprintAsksForTheNoticeThenPreviews() {
    BillingFixture f;
    // A plain BillingFixture with one paid April bill of its room B1#101, holding the fields a
    // reprint reads.
    f.exec(QStringLiteral("insert into cb (id,fw_id,fw_code,thismonth,isover,istrue,iscb,ysje,ssje,"
                          "fwzj,bm_id,lxr,cb_update,zjyxq) values (7,%1,'B1#101',201404,1,1,1,"
                          "930,930,900,1,'张三','2014-04-10','2014-05-09')")
               .arg(f.room));
    // With is_dy_tz set to "1", reprint first shows the notice dialog and then the preview.
    f.dm.settings().is_dy_tz = QStringLiteral("1");
    TfrmQry_money w;
    w.show();
    w.grid()->view()->setCurrentIndex(w.model()->index(0, 0));
    QStringList seen;
    // reprint blocks inside the modal dialogs, so this timer fires every 20 ms within their event
    // loops, fills and accepts the notice, then closes the preview; seen records the order they
    // appeared in.
    QTimer operatorHand;
    connect(&operatorHand, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* notice = qobject_cast<TfrmPrint_Tz*>(modal)) {
            seen << "notice";
            notice->memo()->setPlainText(QStringLiteral("五月起银行转账"));
            notice->accept();
        } else if (auto* preview = qobject_cast<TFrmPreView*>(modal)) {
            seen << "preview";
            preview->close();
        }
    });
    operatorHand.start(20);
    w.reprint();
    operatorHand.stop();
    QCOMPARE(seen, (QStringList{"notice", "preview"}));
    // The notice is read through a static call on BillPrinting rather than the window, so it is
    // reset to empty before the test ends.
    QCOMPARE(BillPrinting::notice(), QStringLiteral("公告：五月起银行转账"));
    BillPrinting::SetNotice({});
}

void TestBrowseWindows::windowsOpenByTheirKinds() {
    BrowseFixture f;
    WindowRegistry::registerProgramWindows();
    QVERIFY(WindowRegistry::windowFor(121));
    TfrmMain main;
    main.setLoginOnShow(false);
    TfrmQry1 launcher(main);
    launcher.show();
    const QList<QPair<QString, QString>> entries = {{"抄表浏览", "TfrmQry_cb"},
                                                    {"收费浏览", "TfrmQry_money"},
                                                    {"客户入住浏览", "TfrmQry_rz"},
                                                    {"退房浏览", "TfrmQry_tf"}};
    for (const auto& [caption, window] : entries) {
        QPushButton* button = launcher.button(caption);
        QVERIFY(button && button->isEnabled());
        // The window opens modally; note it and close it as the operator would.
        QString opened;
        int rows = -1;
        // The zero-delay shot runs once the click has opened the modal window and its event loop
        // spins; it records the objectName and row count and closes the window so mouseClick can
        // return.
        QTimer::singleShot(0, [&] {
            if (auto* w = qobject_cast<TfrmBase_Qry*>(QApplication::activeModalWidget())) {
                opened = w->objectName();
                rows = w->model()->recordCount();
                w->close();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened, window);
        // rows stays -1 unless a TfrmBase_Qry was the active modal window.
        QVERIFY(rows >= 0);
    }
}

QTEST_MAIN(TestBrowseWindows)
#include "tst_browsewindows.moc"
