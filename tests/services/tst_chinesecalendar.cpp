/*
 * Checks ChineseDate::fromDate on known Gregorian days: the text with the year's cyclic name and
 * animal, the lunar month, the leap-month flag and the lunar day. It also checks that an invalid
 * QDate gives an invalid result with empty text.
 */
#include "services/ChineseCalendar.h"

#include <QTest>

class TestChineseCalendar : public QObject {
    Q_OBJECT
private slots:
    void knownDays_data();
    void knownDays();
    void invalidDay();
};

void TestChineseCalendar::knownDays_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<int>("lunarDay");
    QTest::newRow("new year 2024")
        << QDate(2024, 2, 10) << "甲辰年(龙) 正月初一" << 1 << false << 1;
    // The day before new year 2024 still belongs to the previous lunar year, so the year label
    // changes at the lunar new year, not on 1 January.
    QTest::newRow("the eve before")
        << QDate(2024, 2, 9) << "癸卯年(兔) 腊月三十" << 12 << false << 30;
    QTest::newRow("mid-autumn 2024")
        << QDate(2024, 9, 17) << "甲辰年(龙) 八月十五" << 8 << false << 15;
    QTest::newRow("leap second month")
        << QDate(2023, 3, 22) << "癸卯年(兔) 闰二月初一" << 2 << true << 1;
    // 28 January 2025 is the 29th and last day of a 29-day twelfth month.
    QTest::newRow("eve on the 29th")
        << QDate(2025, 1, 28) << "甲辰年(龙) 腊月廿九" << 12 << false << 29;
    QTest::newRow("leap fourth month")
        << QDate(2020, 5, 23) << "庚子年(鼠) 闰四月初一" << 4 << true << 1;
    QTest::newRow("winter month") << QDate(2023, 12, 13) << "癸卯年(兔) 冬月初一" << 11 << false
                                  << 1;
}

void TestChineseCalendar::knownDays() {
    QFETCH(QDate, day);
    QFETCH(QString, text);
    QFETCH(int, month);
    QFETCH(bool, leap);
    QFETCH(int, lunarDay);
    const ChineseDate d = ChineseDate::fromDate(day);
    QVERIFY(d.valid);
    QCOMPARE(d.text(), text);
    QCOMPARE(d.month, month);
    QCOMPARE(d.leapMonth, leap);
    QCOMPARE(d.day, lunarDay);
}

void TestChineseCalendar::invalidDay() {
    const ChineseDate d = ChineseDate::fromDate(QDate());
    QVERIFY(!d.valid);
    QVERIFY(d.text().isEmpty());
}

QTEST_GUILESS_MAIN(TestChineseCalendar)
#include "tst_chinesecalendar.moc"
