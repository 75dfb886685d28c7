#pragma once

#include <QDate>
#include <QString>

// A day of the Chinese calendar, from ICU's Chinese calendar.
struct ChineseDate {
    bool valid = false;
    int cycleYear = 0; // 1..60 within the sixty-year cycle (1 is 甲子)
    int month = 0;     // 1..12
    bool leapMonth = false;
    int day = 0; // 1..30

    static ChineseDate fromDate(const QDate& date);

    QString yearName() const;  // "甲辰"
    QString zodiac() const;    // "龙"
    QString monthName() const; // "正月", "闰四月", "冬月", "腊月"
    QString dayName() const;   // "初一", "十五", "廿三", "三十"
    // "甲辰年(龙) 正月初一"
    QString text() const;
};
