/*
 * Tests AccountJournal::fill and displaySql. fill turns a date range of check-ins (client_into),
 * bills (cb), check-outs (tf) and expenses (baseinfo flag 23) into day lines in dzday, and
 * displaySql filters those lines for the window. Journal seeds one fixed month of such rows. Each
 * test calls fill, then reads dzday either grouped by day and kind or through displaySql.
 */
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/AccessSql.h"
#include "reports/AccountJournal.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Parses an ISO date; text that does not parse gives a null QDate.
QDate d(const char* text) {
    return QDate::fromString(QLatin1String(text), Qt::ISODate);
}
// Every literal holding Chinese text goes through here as UTF-8 before it reaches SQL or a
// comparison.
QString t(const char* text) {
    return QString::fromUtf8(text);
}

// A month of money: a check-in, two payments of one tenant on one day, a paid bill without
// payment date, an unpaid bill, a check-out, an expense, a payment late on the last day and
// one on the day after.
struct Journal : ConnectedHome {
    PromptRecorder prompt;
    Journal() {
        exec("insert into client_into (fw_code,glc,zkhname,kdrq,hj,ysje,sbyj,yjfy,rzds,rzqt,czje,"
             "yskye,istrue) values "
             "('A1#101','一号楼','张三','2024-07-03',2000,2000,1000,900,60,40,0,0,1)");
        // A1#102 has two paid bills on one day (900 rent, and 100 made of 40 and 60), and A1#104
        // was paid at 18:30 on the 31st and again on August 1; A1#103 is unpaid (isover 0).
        exec("insert into cb (fw_code,glc,lxr,isover,cldate,ssje,ysje,fwzj,lsfy,ydfy,dsf,swf,znj) "
             "values "
             "('A1#102','一号楼','李四',1,'2024-07-05',900,900,900,0,0,0,0,0),"
             "('A1#102','一号楼','李四',1,'2024-07-05',100,100,0,40,60,0,0,0),"
             "('A1#103','一号楼','王五',0,'2024-07-06',700,700,700,0,0,0,0,0),"
             "('A1#104','一号楼','赵六',1,'2024-07-31 18:30:00',300,300,300,0,0,0,0,0),"
             "('A1#104','一号楼','赵六',1,'2024-08-01',300,300,300,0,0,0,0,0)");
        // Bill 77 has a null cldate and a reading date of 2024-07-10; fill is expected to copy
        // that date into cldate.
        exec("insert into cb (id,fw_code,glc,lxr,isover,cldate,cbdatetime,ssje,ysje,fwzj) values "
             "(77,'A1#105','一号楼','孙七',1,null,'2024-07-10',450,450,450)");
        // The check-out refund of 500 is expected as -500 receivable, 300 rent and -1000 deposit
        // on its day.
        exec("insert into tf (fw_code,glc,lxr,tfdate,tfje,yj,thfz,wyj,lsfy,ydfy) values "
             "('A1#106','一号楼','周八','2024-07-10',500,1000,300,0,80,120)");
        exec("insert into baseinfo (id,flag,name,expand9,expand12,zdb) values "
             "(901,23,'水电维修','2024-07-10',80,'管理员')");
    }
    void exec(const char* sql) { ConnectedHome::exec(t(sql)); }

    bool fill(const char* from, const char* to) {
        // Returns false when the start date is after the end date.
        return AccountJournal::fill(dm.connection(), d(from), d(to));
    }
    // Receivable by day and kind, as "day kind amount" lines in display order.
    QStringList totals() {
        QSqlQuery q(home.connection().database());
        // Columns are day (yyyymmdd), kind, receivable, rent and deposit; arg(double) prints
        // 2000.0 as "2000" and -80 as "-80".
        q.exec(QStringLiteral("select thismonth,czy,sum(ysje),sum(zj),sum(cqgf) from dzday "
                              "group by thismonth,czy order by thismonth,czy"));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.value(0).toString(), q.value(1).toString())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toDouble());
        return out;
    }
    // Room numbers of the lines the window shows for the filters.
    QStringList shown(const QString& room, const QString& name, const QString& item) {
        QSqlQuery q(dm.connection().database());
        // A failing query gives the single line "failed", so the QCOMPARE shows it as a mismatch.
        if (!AccessSql::exec(q, AccountJournal::displaySql(room, name, item)))
            return {QStringLiteral("failed")};
        QStringList out;
        while (q.next())
            out << q.value(q.record().indexOf(QStringLiteral("thismonth"))).toString() + u' ' +
                       q.value(q.record().indexOf(QStringLiteral("fw_code"))).toString();
        return out;
    }
};

} // namespace

class TestAccountJournal : public QObject {
    Q_OBJECT
private slots:
    void totalsByDayAndKind() {
        Journal j;
        QVERIFY(j.fill("2024-07-01", "2024-07-31"));
        // day, kind, receivable, rent, deposit
        QCOMPARE(
            j.totals(),
            (QStringList{t("20240703 入住 2000 900 1000"), t("20240705 租金水电 1000 900 0"),
                         t("20240710 其他支出 -80 0 0"), t("20240710 租金水电 450 450 0"),
                         t("20240710 退房 -500 300 -1000"), t("20240731 租金水电 300 300 0")}));
        // Net for the month: money in less refunds and expenses.
        QCOMPARE(j.scalar("select sum(ysje) from dzday").toDouble(),
                 2000.0 + 1000 + 450 - 500 - 80 + 300);
        // Two payments of one tenant for one room on one day are one line.
        QCOMPARE(j.scalar("select count(*) from dzday where fw_code='A1#102'").toInt(), 1);
        // The merged A1#102 line carries the 40 and 60 of the second bill.
        QCOMPARE(j.scalar("select lsf+df from dzday where fw_code='A1#102'").toDouble(), 100.0);
        // The bill without payment date keeps its reading date as payment date.
        QCOMPARE(j.scalar("select cldate from cb where id=77").toString(),
                 QStringLiteral("2024-07-10"));
    }

    void oneDay() {
        Journal j;
        QVERIFY(j.fill("2024-07-31", "2024-07-31"));
        // The 18:30 payment still falls on a range that ends on the 31st, while the August 1
        // payment does not.
        QCOMPARE(j.totals(), QStringList{t("20240731 租金水电 300 300 0")});
    }

    void startAfterEnd() {
        Journal j;
        QVERIFY(j.fill("2024-07-01", "2024-07-31"));
        QVERIFY(!j.fill("2024-08-01", "2024-07-31"));
        QCOMPARE(j.prompt.texts, QStringList{t("开始日期不能大于结束日期")});
        // The refused fill leaves the six lines of the earlier fill in place.
        QCOMPARE(j.scalar("select count(*) from dzday").toInt(), 6);
    }

    void filters_data() {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all") << ""
                             << ""
                             << "" << QStringList{"20240703 A1#101", "20240705 A1#102",
                                                  "20240710 ",       "20240710 A1#105",
                                                  "20240710 A1#106", "20240731 A1#104"};
        // "10" matches part of a room code, and the expense line has no room code, so it drops
        // out.
        QTest::newRow("room") << "10"
                              << ""
                              << ""
                              << QStringList{"20240703 A1#101", "20240705 A1#102",
                                             "20240710 A1#105", "20240710 A1#106",
                                             "20240731 A1#104"};
        QTest::newRow("kind") << ""
                              << "" << t("退房") << QStringList{"20240710 A1#106"};
        QTest::newRow("name") << "" << t("李") << "" << QStringList{"20240705 A1#102"};
        // A single quote as filter must still run and give no lines, not "failed".
        QTest::newRow("quote") << "'"
                               << ""
                               << "" << QStringList{};
    }
    void filters() {
        QFETCH(QString, room);
        QFETCH(QString, name);
        QFETCH(QString, item);
        QFETCH(QStringList, lines);
        Journal j;
        QVERIFY(j.fill("2024-07-01", "2024-07-31"));
        QCOMPARE(j.shown(room, name, item), lines);
    }
};

QTEST_GUILESS_MAIN(TestAccountJournal)
#include "tst_accountjournal.moc"
