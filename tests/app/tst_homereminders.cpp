/*
 * Checks HomeReminders, which takes a TDM, two reading flags and a today, and counts and lists
 * five groups of rooms: vacant rooms, rooms whose meter reading is due, rooms needing no reading
 * this month, rooms already read, and rooms behind with rent. Office writes rooms, tenants and
 * bills straight into the test database. Its list helper opens one list into a Dataset for
 * HomeReference to read back by column name. refresh() also repairs the data, deactivating older
 * duplicate leases and giving rooms with no paid-until an old date, whereas countArrears alone
 * does not. The last two tests compare every figure with a room-by-room reference over random and
 * generated offices.
 */
#include "Builders.h"
#include "ConnectedHome.h"
#include "HomeReference.h"
#include "OfficeGenerator.h"

#include "app/HomeReminders.h"
#include "data/Dataset.h"
#include "data/Transaction.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

using HomeReference::Rows;
using List = HomeReminders::List;

namespace {

// Every count and list of the set-based statements equals the room-by-room figures.
void compareFigures(TDM& dm, const QDate& today, bool qxcb, bool iscb);

// A small office written as the windows write it.
struct Office : ConnectedHome {
    // Vacant unless occupied is set; no client or lease is made.
    qint64 room(const QString& code, bool occupied = false) {
        return Builders::room(
            dm, {.code = code, .building = QStringLiteral("A1"), .occupied = occupied});
    }
    // A tenant in a new room; returns the room id.
    qint64 let(const QString& code, const QDate& paidUntil, int settlementDay = 9,
               const QString& type = QStringLiteral("月交租"), double ls = 0, double df = 0) {
        // The lease starts one month before paid-until. ls and df are its check-in readings, which
        // the reminder list falls back to when no earlier bill exists.
        const qint64 r = room(code);
        const qint64 c = Builders::client(dm, {.name = QStringLiteral("住户") + code});
        Builders::lease(dm, {.room = r,
                             .client = c,
                             .type = type,
                             .settlementDay = settlementDay,
                             .start = paidUntil.addMonths(-1),
                             .ls = ls,
                             .df = df,
                             .paidUntil = paidUntil});
        return r;
    }
    // month is a yyyymm integer. The room id and code are copied from baseinfo, so an unknown room
    // inserts no row, though the id is still returned. The reader name and rs to mqyl are always
    // the same fixed values.
    qint64 bill(qint64 room, int month, bool valid = true, double ls = 0, double lsyl = 0,
                double df = 0, double ydl = 0) {
        const qint64 id = dm.NextId(QStringLiteral("cb"));
        exec(QStringLiteral("insert into cb(id,fw_id,fw_code,lxr,thismonth,istrue,ls,lsyl,df,ydl,"
                            "rs,mq,rsyl,mqyl) select %1,id,code,'读表人',%2,%3,%4,%5,%6,%7,1,2,3,4 "
                            "from baseinfo where id=%8")
                 .arg(id)
                 .arg(month)
                 .arg(valid ? 1 : 0)
                 .arg(ls)
                 .arg(lsyl)
                 .arg(df)
                 .arg(ydl)
                 .arg(room));
        return id;
    }
    Rows list(const QDate& day, List which, const QStringList& columns, bool qxcb = false,
              bool iscb = false) {
        // Each call builds its own HomeReminders for that day and those flags, so a list always
        // reflects the database as it is at that moment.
        HomeReminders home(dm, {qxcb, iscb}, day);
        Dataset ds(&dm.connection());
        home.open(which, ds);
        return HomeReference::rows(ds, columns);
    }
    QStringList codes(const QDate& day, List which, bool qxcb = false, bool iscb = false) {
        QStringList out;
        // The empty-room list names its room column code; the others use fw_code.
        const QString column =
            which == List::Empty ? QStringLiteral("code") : QStringLiteral("fw_code");
        for (const QStringList& row : list(day, which, {column}, qxcb, iscb))
            out << row[0];
        return out;
    }
};

} // namespace

class TestHomeReminders : public QObject {
    Q_OBJECT
private slots:
    void noOccupiedRooms();
    void settlementDay_data();
    void settlementDay();
    void paidUntilWindow_data();
    void paidUntilWindow();
    void readThisMonth();
    void everyMonthSetting_data();
    void everyMonthSetting();
    void lastReadings_data();
    void lastReadings();
    void duplicateLeases();
    void roomWithoutPaidUntil();
    void otherRepairs();
    void billWithoutRoom();
    void arrearsContact();
    void previousReadingMonth_data();
    void previousReadingMonth();
    void sameAsRoomByRoom_data();
    void sameAsRoomByRoom();
    void sameOnGeneratedOffice_data();
    void sameOnGeneratedOffice();
};

void TestHomeReminders::noOccupiedRooms() {
    Office o;
    for (const char* code : {"A1#101", "A1#102", "A1#103"})
        o.room(QString::fromUtf8(code));
    const QDate day(2024, 4, 10);
    HomeReminders home(o.dm, {true, false}, day);
    // refresh returns all three counters at once: three vacant rooms, nothing due, nothing behind.
    const HomeReminders::Counters c = home.refresh();
    QCOMPARE(c.empty, 3);
    QCOMPARE(c.reminders, 0);
    QCOMPARE(c.arrears, 0);
    QVERIFY(o.codes(day, List::Reminders, true).isEmpty());
    QVERIFY(o.codes(day, List::Unread).isEmpty());
    QVERIFY(o.codes(day, List::Arrears).isEmpty());
    QCOMPARE(o.codes(day, List::Empty), (QStringList{"A1#101", "A1#102", "A1#103"}));
}

void TestHomeReminders::settlementDay_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("settlementDay");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("shown"); // settlement day on page 2
    // April has 30 days.
    QTest::newRow("0 is the month's last day") << QDate(2024, 4, 27) << 0 << true << "30";
    QTest::newRow("31 becomes 30") << QDate(2024, 4, 27) << 31 << true << "30";
    QTest::newRow("today") << QDate(2024, 4, 27) << 27 << true << "27";
    // A settlement day already past this month is not counted.
    QTest::newRow("yesterday") << QDate(2024, 4, 27) << 26 << false << "26";
    // The counted window runs from today to five days ahead: from the 20th, day 25 is five days
    // ahead and counts, while day 26 is six and does not.
    QTest::newRow("five days ahead") << QDate(2024, 4, 20) << 25 << true << "25";
    QTest::newRow("six days ahead") << QDate(2024, 4, 20) << 26 << false << "26";
    // 0 means April 30, ten days away.
    QTest::newRow("0 too far from the end") << QDate(2024, 4, 20) << 0 << false << "30";
    // Leap February ends on the 29th, three days after the 26th.
    QTest::newRow("0 in February of a leap year") << QDate(2024, 2, 26) << 0 << true << "29";
}

void TestHomeReminders::settlementDay() {
    QFETCH(QDate, today);
    QFETCH(int, settlementDay);
    QFETCH(bool, counted);
    QFETCH(QString, shown);
    Office o;
    // Paid until tomorrow, so the room is on page 2 whatever its settlement day.
    o.let(QStringLiteral("A1#101"), today.addDays(1), settlementDay);
    HomeReminders home(o.dm, {false, false}, today);
    // Only the count depends on the settlement day. The list shows the room anyway, with its day
    // clamped as in the shown column.
    QCOMPARE(home.refresh().reminders, counted ? 1 : 0);
    QCOMPARE(o.list(today, List::Reminders, {"fw_code", "jfdate"}), (Rows{{"A1#101", shown}}));
}

void TestHomeReminders::paidUntilWindow_data() {
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<bool>("listed");
    QTest::newRow("today") << 0 << true;
    QTest::newRow("five days") << 5 << true;
    QTest::newRow("six days") << 6 << false;
    // Paid until yesterday means behind, so the room is not a reminder.
    QTest::newRow("yesterday") << -1 << false;
}

void TestHomeReminders::paidUntilWindow() {
    QFETCH(int, daysAhead);
    QFETCH(bool, listed);
    Office o;
    const QDate day(2024, 4, 10);
    o.let(QStringLiteral("A1#101"), day.addDays(daysAhead));
    // ts is the number of days from today to paid-until, so 5 days ahead shows as "5".
    const Rows expected = listed ? Rows{{"A1#101", QString::number(daysAhead)}} : Rows{};
    QCOMPARE(o.list(day, List::Reminders, {"fw_code", "ts"}), expected);
    // Due this month either way, so never among the rooms that need no reading.
    QVERIFY(o.codes(day, List::Unread).isEmpty());
}

void TestHomeReminders::readThisMonth() {
    Office o;
    const QDate day(2024, 4, 10);
    const qint64 read = o.let(QStringLiteral("A1#101"), day.addDays(2), 12);
    o.let(QStringLiteral("A1#102"), day.addDays(2), 12);
    o.let(QStringLiteral("A1#103"), QDate(2024, 6, 1), 12);
    const qint64 readOther = o.let(QStringLiteral("A1#104"), QDate(2024, 6, 1), 12);
    // A valid bill for this month takes a room off the reminders and onto the read list. A1#104 is
    // on the read list even though it is paid until June.
    o.bill(read, 202404);
    o.bill(readOther, 202404);
    o.bill(read, 202403); // last month's reading changes nothing
    HomeReminders home(o.dm, {false, false}, day);
    // Only A1#102 counts: its settlement day 12 is two days ahead and it has no bill this month.
    QCOMPARE(home.countMeterReminders(), 1);
    QCOMPARE(o.codes(day, List::Reminders), QStringList{"A1#102"});
    // Paid until June, it is not due this month and needs no reading.
    QCOMPARE(o.codes(day, List::Unread), QStringList{"A1#103"});
    QCOMPARE(o.list(day, List::Read, {"fw_code", "lxr"}),
             (Rows{{"A1#101", "读表人"}, {"A1#104", "读表人"}}));
}

void TestHomeReminders::everyMonthSetting_data() {
    QTest::addColumn<bool>("everyMonth");
    QTest::newRow("qxcb 1") << true;
    QTest::newRow("qxcb not 1") << false;
}

void TestHomeReminders::everyMonthSetting() {
    QFETCH(bool, everyMonth);
    Office o;
    const QDate day(2024, 4, 28);
    // May 2 is four days after April 28.
    o.let(QStringLiteral("A1#101"), QDate(2024, 5, 2), 2); // paid into next month
    o.let(QStringLiteral("A1#102"), QDate(2024, 4, 30), 30);
    o.let(QStringLiteral("A1#103"), QDate(2024, 8, 2), 2); // far ahead
    if (everyMonth) {
        // With qxcb the reminder window crosses the month end, so A1#101 is listed at 4 days and
        // nothing is left as unread.
        QCOMPARE(o.list(day, List::Reminders, {"fw_code", "ts"}, true),
                 (Rows{{"A1#101", "4"}, {"A1#102", "2"}}));
        QVERIFY(o.codes(day, List::Unread, true).isEmpty());
    } else {
        QCOMPARE(o.list(day, List::Reminders, {"fw_code", "ts"}), (Rows{{"A1#102", "2"}}));
        QCOMPARE(o.codes(day, List::Unread), (QStringList{"A1#101", "A1#103"}));
    }
    // The counter never widens: only the room due this month counts.
    QCOMPARE(HomeReminders(o.dm, {everyMonth, false}, day).countMeterReminders(), 1);
}

void TestHomeReminders::lastReadings_data() {
    QTest::addColumn<bool>("readEveryMonth");
    QTest::addColumn<bool>("octoberBills");
    QTest::addColumn<QStringList>("readings"); // ls, lsyl, df, ydl
    QTest::newRow("quarterly reads October")
        << false << true << QStringList{"55", "5", "300", "30"};
    QTest::newRow("read every month: December")
        << true << true << QStringList{"70", "7", "400", "40"};
    QTest::newRow("no October bill: check-in readings")
        << false << false << QStringList{"10", "0", "20", "0"};
}

void TestHomeReminders::lastReadings() {
    QFETCH(bool, readEveryMonth);
    QFETCH(bool, octoberBills);
    QFETCH(QStringList, readings);
    Office o;
    const QDate day(2024, 1, 20);
    const qint64 r =
        o.let(QStringLiteral("A1#101"), QDate(2024, 1, 22), 22, QStringLiteral("季度交租"), 10, 20);
    if (octoberBills) {
        o.bill(r, 202310, true, 50, 4, 280, 25);
        // Of two valid bills in the same month, the one inserted later supplies the readings.
        o.bill(r, 202310, true, 55, 5, 300, 30);  // the newer of two
        o.bill(r, 202310, false, 99, 9, 999, 99); // not a valid bill
    }
    o.bill(r, 202312, true, 70, 7, 400, 40);
    // iscb carries readEveryMonth. With it the previous reading month is December; without it,
    // quarterly steps back three months to October.
    const Rows rows =
        o.list(day, List::Reminders, {"ls", "lsyl", "df", "ydl"}, false, readEveryMonth);
    QCOMPARE(rows, Rows{readings});
}

void TestHomeReminders::duplicateLeases() {
    Office o;
    const qint64 r = o.room(QStringLiteral("A1#101"));
    const qint64 other = o.room(QStringLiteral("A1#102"));
    const qint64 c = Builders::client(o.dm);
    const qint64 older = Builders::lease(o.dm, {.room = r, .client = c, .start = {2024, 1, 1}});
    const qint64 newer = Builders::lease(o.dm, {.room = r, .client = c, .start = {2024, 2, 1}});
    const qint64 alone = Builders::lease(o.dm, {.room = other, .client = c, .start = {2024, 1, 1}});
    // Default flags; only the repairs that refresh makes matter here.
    HomeReminders(o.dm, {}, QDate(2024, 4, 10)).refresh();
    auto active = [&](qint64 id) {
        return o.scalar(QStringLiteral("select istrue from client_into where id=%1").arg(id))
            .toInt();
    };
    // Of two leases on the same room, the one with the later start stays active. The lease on the
    // other room is left alone.
    QCOMPARE(active(older), 0);
    QCOMPARE(active(newer), 1);
    QCOMPARE(active(alone), 1);
}

void TestHomeReminders::roomWithoutPaidUntil() {
    Office o;
    const QDate day(2024, 4, 10);
    const qint64 r = o.let(QStringLiteral("A1#101"), QDate(2024, 4, 30));
    o.let(QStringLiteral("A1#102"), QDate(2024, 5, 30));
    o.exec(QStringLiteral("update baseinfo set zjyxq=null where id=%1").arg(r));
    HomeReminders home(o.dm, {}, day);
    // countArrears alone does not repair, so the room with no paid-until is not counted until
    // refresh has given it a date.
    QCOMPARE(home.countArrears(), 0);
    QCOMPARE(home.refresh().arrears, 1);
    QCOMPARE(o.scalar(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(r)).toString(),
             QStringLiteral("2000-01-01"));
    QCOMPARE(o.list(day, List::Arrears, {"fw_code", "zjyxq", "ts"}),
             (Rows{{"A1#101", "2000-01-01", QString::number(QDate(2000, 1, 1).daysTo(day))}}));
}

void TestHomeReminders::otherRepairs() {
    Office o;
    const qint64 r = o.let(QStringLiteral("A1#101"), QDate(2024, 4, 30));
    o.exec(QStringLiteral("update baseinfo set bm_id=null where id=%1").arg(r));
    o.exec(QStringLiteral("update client_into set zjyxq_zx=null, kdrq=null"));
    // The missing bm_id becomes 9999. The nulled lease dates are copied from zjyxq and startdate;
    // the office has one lease, so exactly one row matches.
    QVERIFY(o.dm.RunStartupRepairs());
    QCOMPARE(o.scalar(QStringLiteral("select bm_id from baseinfo where id=%1").arg(r)).toInt(),
             9999);
    QCOMPARE(o.scalar(QStringLiteral("select count(*) from client_into where zjyxq_zx=zjyxq and "
                                     "kdrq=startdate"))
                 .toInt(),
             1);
}

void TestHomeReminders::billWithoutRoom() {
    // A bill of this month that lost its room must not hide the rooms still to read.
    Office o;
    const QDate day(2024, 4, 10);
    o.let(QStringLiteral("A1#101"), day.addDays(1), 11);
    // Inserted directly, so this bill has no fw_id or fw_code.
    o.exec(QStringLiteral("insert into cb(id,thismonth,istrue) values(900,202404,1)"));
    HomeReminders home(o.dm, {}, day);
    // A1#101, paid until tomorrow with settlement day 11 one day ahead, still counts.
    QCOMPARE(home.countMeterReminders(), 1);
    QCOMPARE(o.codes(day, List::Reminders), QStringList{"A1#101"});
}

void TestHomeReminders::arrearsContact() {
    Office o;
    const QDate day(2024, 4, 10);
    o.let(QStringLiteral("A1#102"), QDate(2024, 4, 1), 1, QStringLiteral("季度交租"));
    o.let(QStringLiteral("A1#101"), QDate(2024, 3, 1), 1);
    o.let(QStringLiteral("A1#103"), QDate(2024, 4, 10), 1); // paid until today: not behind
    // Days behind: March 1 to April 10 is 30 plus 10, which is 40; April 1 to April 10 is 9. Rows
    // come in room-code order although A1#102 was made first.
    QCOMPARE(o.list(day, List::Arrears, {"fw_code", "ts", "zkhname", "jzlx"}),
             (Rows{{"A1#101", "40", "住户A1#101", "月交租"},
                   {"A1#102", "9", "住户A1#102", "季度交租"}}));
}

void TestHomeReminders::previousReadingMonth_data() {
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("readEveryMonth");
    QTest::addColumn<QString>("expected");
    // Each type steps back by its period, across year ends: monthly 1 month, bi-monthly 2,
    // quarterly 3, half-yearly 6, yearly 12.
    QTest::newRow("monthly") << "202405"
                             << "月交租" << false << "202404";
    QTest::newRow("monthly in January") << "202401"
                                        << "月交租" << false << "202312";
    QTest::newRow("bi-monthly in January") << "202401"
                                           << "双月交租" << false << "202311";
    QTest::newRow("quarterly in January") << "202401"
                                          << "季度交租" << false << "202310";
    QTest::newRow("half-yearly") << "202407"
                                 << "半年交租" << false << "202401";
    QTest::newRow("yearly") << "202403"
                            << "年交租" << false << "202303";
    // Four-monthly and daily rent both step back one month.
    QTest::newRow("four-monthly keeps one") << "202403"
                                            << "四月交租" << false << "202402";
    QTest::newRow("daily keeps one") << "202403"
                                     << "按天交租" << false << "202402";
    // readEveryMonth overrides the type and always steps back one month.
    QTest::newRow("read every month") << "202401"
                                      << "年交租" << true << "202312";
    // A year alone yields an empty string.
    QTest::newRow("no month") << "2024"
                              << "月交租" << false << "";
}

void TestHomeReminders::previousReadingMonth() {
    QFETCH(QString, month);
    QFETCH(QString, type);
    QFETCH(bool, readEveryMonth);
    QFETCH(QString, expected);
    QCOMPARE(HomeReminders::PreviousReadingMonth(month, type, readEveryMonth), expected);
}

void TestHomeReminders::sameAsRoomByRoom_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("qxcb");
    QTest::addColumn<bool>("iscb");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("end of April") << QDate(2024, 4, 27) << false << false << 1u;
    QTest::newRow("end of April, every month") << QDate(2024, 4, 27) << true << false << 2u;
    QTest::newRow("January, quarterly readings") << QDate(2024, 1, 26) << false << false << 3u;
    QTest::newRow("January, read every month") << QDate(2024, 1, 26) << true << true << 4u;
    QTest::newRow("leap February") << QDate(2024, 2, 25) << false << true << 5u;
    QTest::newRow("first of the month") << QDate(2024, 6, 1) << true << false << 6u;
}

void TestHomeReminders::sameAsRoomByRoom() {
    QFETCH(QDate, today);
    QFETCH(bool, qxcb);
    QFETCH(bool, iscb);
    QFETCH(quint32, seed);
    Office o;
    QRandomGenerator rnd(seed);
    const QStringList types = {"月交租",   "双月交租", "季度交租", "四月交租",
                               "半年交租", "年交租",   "按天交租"};
    // One transaction for the whole office keeps its making quick.
    auto tx = std::make_unique<Transaction>(o.dm.connection());
    for (int i = 0; i < 40; ++i) {
        const QString code = QStringLiteral("A1#%1").arg(100 + i);
        // About one room in six is left vacant.
        if (rnd.bounded(6) == 0) {
            o.room(code);
            continue;
        }
        // Paid-until falls from 25 days before today to 24 after, because the upper bound is
        // exclusive.
        const QDate paid = today.addDays(rnd.bounded(-25, 25));
        // Settlement day 31 about one time in eight; otherwise 0 to 28.
        const int day = rnd.bounded(8) == 0 ? 31 : rnd.bounded(29);
        const qint64 r = o.let(code, paid, day, types[rnd.bounded(types.size())], rnd.bounded(100),
                               rnd.bounded(1000));
        // Covers this month and the thirteen before it.
        for (int back = 0; back < 14; ++back) {
            // this month's reading for a few rooms, most earlier months read
            if (back == 0 ? rnd.bounded(5) != 0 : rnd.bounded(3) == 0)
                continue;
            const QDate m = today.addMonths(-back);
            // About four bills in five are valid; readings take fractional values.
            o.bill(r, m.year() * 100 + m.month(), rnd.bounded(5) != 0, rnd.bounded(500) / 2.0,
                   rnd.bounded(30) / 4.0, rnd.bounded(5000) / 10.0, rnd.bounded(300) / 3.0);
        }
        // About one let room in ten loses its paid-until, for refresh to repair.
        if (rnd.bounded(10) == 0)
            o.exec(QStringLiteral("update baseinfo set zjyxq=null where id=%1").arg(r));
    }
    // Committed and released before refresh, so every row is written and no transaction is open
    // while HomeReminders works.
    QVERIFY(tx->commit());
    tx.reset();
    // refresh runs first, so both calculations read the repaired data.
    HomeReminders(o.dm, {qxcb, iscb}, today).refresh();
    compareFigures(o.dm, today, qxcb, iscb);
}

namespace {

void compareFigures(TDM& dm, const QDate& today, bool qxcb, bool iscb) {
    const HomeReference::Figures ref = HomeReference::compute(dm, today, qxcb, iscb);
    const HomeReference::Figures got = HomeReference::setBased(dm, today, qxcb, iscb);
    // Ensures the comparison is not empty: the reference must hold at least one reminder or unread
    // room.
    QVERIFY(!ref.reminders.isEmpty() || !ref.unread.isEmpty());
    QCOMPARE(got.reminderCount, ref.reminderCount);
    QCOMPARE(got.reminders, ref.reminders); // both in room-number order
    // These lists are compared after sorting, so only their contents must match.
    QCOMPARE(HomeReference::sorted(got.unread), HomeReference::sorted(ref.unread));
    QCOMPARE(HomeReference::sorted(got.read), HomeReference::sorted(ref.read));
    QCOMPARE(got.arrearsCount, ref.arrearsCount);
    QCOMPARE(HomeReference::sorted(got.arrears), HomeReference::sorted(ref.arrears));
    QCOMPARE(got.emptyCount, ref.emptyCount);
    QCOMPARE(HomeReference::sorted(got.empty), HomeReference::sorted(ref.empty));
}

} // namespace

void TestHomeReminders::sameOnGeneratedOffice_data() {
    QTest::addColumn<QDate>("made"); // the generated office's today
    QTest::addColumn<int>("later");  // days after it that the page is looked at
    QTest::addColumn<bool>("qxcb");
    QTest::addColumn<bool>("iscb");
    QTest::addColumn<quint64>("seed");
    QTest::newRow("mid-month") << QDate(2026, 6, 15) << 0 << false << false << quint64(1);
    QTest::newRow("mid-month, every month")
        << QDate(2026, 6, 15) << 0 << true << false << quint64(2);
    QTest::newRow("January, quarterly readings")
        << QDate(2027, 1, 24) << 0 << false << false << quint64(3);
    // Same seed as the row above, so the same office with only iscb changed.
    QTest::newRow("January, read every month")
        << QDate(2027, 1, 24) << 0 << false << true << quint64(3);
    // Seven days on from April 26 crosses into May.
    QTest::newRow("a week later, into the next month")
        << QDate(2026, 4, 26) << 7 << true << true << quint64(4);
}

void TestHomeReminders::sameOnGeneratedOffice() {
    QFETCH(QDate, made);
    QFETCH(int, later);
    QFETCH(bool, qxcb);
    QFETCH(bool, iscb);
    QFETCH(quint64, seed);
    ConnectedHome o;
    OfficeGenerator::Params p;
    p.rooms = 160;
    p.months = 15;
    p.seed = seed;
    p.today = made;
    QString error;
    // Writes the generated office into the database file under the test home that the connection
    // uses.
    QVERIFY2(OfficeGenerator::generate(o.home.dbPath(), p, nullptr, &error), qPrintable(error));
    const QDate today = made.addDays(later);
    // Repairs are applied before both calculations, as in sameAsRoomByRoom.
    HomeReminders(o.dm, {qxcb, iscb}, today).refresh();
    compareFigures(o.dm, today, qxcb, iscb);
}

QTEST_GUILESS_MAIN(TestHomeReminders)
#include "tst_homereminders.moc"
