// The browse model over many bills: the same rows and cell texts as a dataset of the same
// statement, read a page at a time and only the pages asked for.
#include "OfficeGenerator.h"
#include "TestHome.h"

#include "data/BrowseModel.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"

#include <QTest>

namespace {

// Captions equal the field names. The formats "date", "0.00" and "check" decide how cells are
// shown. The same list goes to both the DatasetModel and the BrowseModel, so their display texts
// can be compared cell by cell.
QList<ColumnSpec> billColumns() {
    QList<ColumnSpec> cols;
    // An empty format leaves the column without one.
    auto add = [&](const char* field, const QString& format = {}) {
        ColumnSpec c;
        c.caption = QString::fromLatin1(field);
        c.field = QString::fromLatin1(field);
        c.format = format;
        cols << c;
    };
    add("fw_code");
    add("lxr");
    add("thismonth");
    add("cbdatetime", QStringLiteral("date"));
    add("ysje", QStringLiteral("0.00"));
    add("ssje", QStringLiteral("0.00"));
    add("isover", QStringLiteral("check"));
    add("lsfy");
    return cols;
}

} // namespace

class TestBrowseModel : public QObject {
    Q_OBJECT
private slots:
    // Builds the shared bill database once for every test in the class: 120 rooms over 14 months,
    // with a fixed seed and a fixed day.
    void initTestCase() {
        OfficeGenerator::Params p;
        p.rooms = 120;
        p.months = 14;
        p.seed = 3;
        p.today = QDate(2026, 6, 15);
        OfficeGenerator::Summary s;
        QString error;
        QVERIFY2(OfficeGenerator::generate(m_home.dbPath(), p, &s, &error), qPrintable(error));
        // More than 1000 bills gives many pages of 50 or 100, so row 520, the six first pages and
        // the last page used later are all different pages.
        QVERIFY(s.bills > 1000);
        // Kept so readsOnlyThePagesAskedFor can check that the model's count equals what the
        // generator wrote.
        m_bills = s.bills;
    }

    void sameRowsAsDataset_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("every bill by room and month")
            << "select * from cb order by fw_code,thismonth,id";
        QTest::newRow("valid bills, newest first")
            << "select id,fw_code,lxr,thismonth,cbdatetime,ysje,ssje,isover,lsfy from cb where "
               "istrue=true order by cb_update desc,id";
        // The statement carries its own top 777, so the model has to keep that limit while it
        // pages through the result.
        QTest::newRow("a statement with its own limit")
            << "select top 777 * from cb where iif(isnull(lxr),'',lxr) like '%' order by id desc";
        // The zero-row case: counts, columns and field names must still agree, and the row loops
        // do nothing.
        QTest::newRow("no rows") << "select * from cb where id<0";
    }
    // Each statement is opened twice, once fully through Dataset as the reference and once through
    // BrowseModel in pages of 100 with at most 3 held. Counts, field names, every value, every
    // display text and every check state must match.
    void sameRowsAsDataset() {
        QFETCH(QString, sql);
        Dataset ds(&m_home.connection());
        ds.setSql(sql);
        QString error;
        QVERIFY2(ds.open(&error), qPrintable(error));
        DatasetModel grid(&ds, billColumns());

        BrowseModel model(&m_home.connection(), billColumns());
        // With 100 rows a page and 3 pages held, no more than 300 rows may be held at once, as
        // checked after each pass.
        model.setPageSize(100);
        model.setCachedPages(3);
        QVERIFY2(model.open(sql, &error), qPrintable(error));
        QCOMPARE(model.recordCount(), ds.recordCount());
        QCOMPARE(model.rowCount(), grid.rowCount());
        QCOMPARE(model.columnCount(), grid.columnCount());
        QCOMPARE(model.fieldNames(), ds.fieldNames());

        // Forward over every row, then backward: each value and each cell's text as the
        // dataset's grid shows it.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < ds.recordCount(); ++i) {
                // The second pass runs backward, for example r = 999 down to 0 for 1000 records,
                // so pages dropped during the forward pass must be read again.
                const int r = pass == 0 ? i : ds.recordCount() - 1 - i;
                for (int f = 0; f < ds.fieldNames().size(); ++f)
                    QCOMPARE(model.valueAt(r, f), ds.valueAt(r, f));
                for (int c = 0; c < grid.columnCount(); ++c) {
                    QCOMPARE(model.displayText(r, c), grid.displayText(r, c));
                    QCOMPARE(model.data(model.index(r, c), Qt::CheckStateRole),
                             grid.data(grid.index(r, c), Qt::CheckStateRole));
                }
            }
            // Holds after a pass in either direction, since 3 pages × 100 rows = 300.
            QVERIFY(model.rowsHeld() <= 300);
        }
        // Column totals as the footer sums them.
        for (const char* field : {"ysje", "ssje"}) {
            double sum = 0;
            for (int r = 0; r < ds.recordCount(); ++r)
                sum += ds.valueAt(r, ds.fieldIndex(QLatin1String(field))).toDouble();
            // Both totals are rounded to two decimals before comparing, so summing in a different
            // order cannot make them differ in the last digits.
            QCOMPARE(QString::number(model.total(QLatin1String(field)), 'f', 2),
                     QString::number(sum, 'f', 2));
        }
    }

    void readsOnlyThePagesAskedFor() {
        BrowseModel model(&m_home.connection(), billColumns());
        model.setPageSize(50);
        model.setCachedPages(4);
        QString error;
        QVERIFY2(model.open(QStringLiteral("select * from cb order by id"), &error),
                 qPrintable(error));
        QCOMPARE(model.recordCount(), int(m_bills));
        // Opening counts the records without reading any row.
        QCOMPARE(model.rowsRead(), qint64(0));

        const int last = model.recordCount() - 1;
        const qint64 lastId = m_home.scalar(QStringLiteral("select max(id) from cb")).toLongLong();
        QCOMPARE(model.value(last, QStringLiteral("id")).toLongLong(), lastId);
        // Size of the final page: with 1234 bills it is 1234 % 50 = 34, and with an exact multiple
        // such as 1200 it is a full 50.
        const qint64 lastPageRows = model.recordCount() % 50 ? model.recordCount() % 50 : 50;
        QCOMPARE(model.rowsRead(), lastPageRows);

        // A row of a page not held reads that page; rows of held pages read nothing.
        QVERIFY(!model.data(model.index(520, 0), Qt::DisplayRole).toString().isEmpty());
        QCOMPARE(model.rowsRead(), lastPageRows + 50);
        // Row 549 is still in that page, and the next row is the first row of the last page (1200
        // for 1234 bills), so neither read adds rows.
        model.valueAt(549, 0);
        model.valueAt(last - int(lastPageRows) + 1, 0);
        QCOMPARE(model.rowsRead(), lastPageRows + 50);

        // Only the most recently used pages stay; one dropped is read again when asked.
        for (int page = 0; page < 6; ++page)
            model.valueAt(page * 50, 0);
        QCOMPARE(model.rowsRead(), lastPageRows + 50 + 6 * 50);
        QCOMPARE(model.rowsHeld(), 4 * 50);
        model.valueAt(0, 0);
        QCOMPARE(model.rowsRead(), lastPageRows + 50 + 7 * 50);

        // Rows added since the open appear when it runs again.
        m_home.exec(QStringLiteral("insert into cb(id,fw_code) values(%1,'新房')").arg(lastId + 1));
        QVERIFY(model.refresh(&error));
        QCOMPARE(model.recordCount(), int(m_bills) + 1);
        QCOMPARE(model.value(last + 1, QStringLiteral("fw_code")).toString(),
                 QStringLiteral("新房"));
        m_home.exec(QStringLiteral("delete from cb where id=%1").arg(lastId + 1));
    }

    // A failed open must give an error naming both the statement and the bad column, and must
    // leave the model closed and empty.
    void failedOpenSaysWhy() {
        BrowseModel model(&m_home.connection());
        QString error;
        QVERIFY(!model.open(QStringLiteral("select nosuchcolumn from cb"), &error));
        QVERIFY2(error.contains(QStringLiteral("select nosuchcolumn from cb")) &&
                     error.contains(QStringLiteral("nosuchcolumn")),
                 qPrintable(error));
        QVERIFY(!model.isOpen());
        QCOMPARE(model.rowCount(), 0);
        // A statement that is not a select is refused, and the count of lxr='x' shows it changed
        // no rows.
        QVERIFY(!model.open(QStringLiteral("update cb set lxr='x'"), &error));
        QCOMPARE(m_home.scalar(QStringLiteral("select count(*) from cb where lxr='x'")).toInt(), 0);
    }

private:
    // One home and connection for every test in the class, built when the test object is made.
    TestHome m_home;
    qint64 m_bills = 0;
};

QTEST_GUILESS_MAIN(TestBrowseModel)
#include "tst_browsemodel.moc"
