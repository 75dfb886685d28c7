#pragma once

#include "services/Clock.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Dataset;
class TDM;

// The figures of the home page for one day: the three counters (empty rooms, rooms due for a
// meter reading, rooms in arrears) and the lists behind them. Every figure is one statement
// over the whole office, so the page stays instant with thousands of rooms and years of bills.
class HomeReminders {
public:
    // The two settings that shape the reminder.
    struct Settings {
        bool everyMonth = false;     // login.ini qxcb "1": utilities are charged every month
        bool readEveryMonth = false; // cs.iscb: meters are read every month
        static Settings current();   // from the run-time settings
    };

    struct Counters {
        int empty = 0;
        int reminders = 0;
        int arrears = 0;
    };

    // The lists of pages 1 to 3: 抄表提醒 (due within five days), 本月不需抄表 (unread rooms
    // whose reading is not due this month), 本月已抄表, 欠费报警, 空房查看.
    enum class List { Reminders, Unread, Read, Arrears, Empty };

    explicit HomeReminders(TDM& dm, Settings settings = Settings::current(),
                           QDate today = Clock::today());

    // The start-up repairs, then the three counters; what the home page shows after a login.
    Counters refresh();
    int countEmpty() const;
    int countArrears() const;
    // Active leases of occupied rooms whose paid-until date lies in this month, not read this
    // month, whose settlement day of this month is today or up to five days ahead.
    int countMeterReminders() const;

    // The statement of a list, and the list opened into `ds`.
    QString listSql(List list) const;
    void open(List list, Dataset& ds) const;

    // "reminders", "unread", "read", "arrears", "empty"; false for another name.
    static bool listFromName(const QString& name, List* list);
    static QStringList listNames();
    // The columns a list shows on its page, in page order.
    static QStringList listColumns(List list);

    // The month (yyyymm) whose reading starts the current month's reading of a room paying by
    // `paymentType`: the month before, or as many months before as the payment type covers
    // when the meters are not read every month. "" for a month text that is no yyyymm.
    static QString PreviousReadingMonth(const QString& month, const QString& paymentType,
                                        bool readEveryMonth);

    QDate today() const { return m_today; }
    // yyyymm of today, and the number of days of today's month.
    int currentMonth() const;
    int daysInMonth() const { return m_today.daysInMonth(); }

private:
    int scalar(const QString& sql) const;
    QString todayText() const;
    QString roomsToRead() const;
    QString previousMonthExpr() const;

    TDM& m_dm;
    Settings m_settings;
    QDate m_today;
};
