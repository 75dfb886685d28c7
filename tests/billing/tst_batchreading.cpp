/*
 * Tests the grid that reads many rooms' meters at once. Each test builds a BillingFixture, often
 * adds more let rooms through letRoom, loads a BatchReading for a month given as yyyyMM, sets
 * readings by row and meter, and saves, then checks the cb and audit_log tables by SQL or runs the
 * abnormal-usage functions. The order is Load, then setReading, then Save, and a refusal is
 * already on the row once its reading is set. Two tests run the same numbers through the single
 * MeterReading path to show both give the same bill and ask the same question.
 */
#include "BillingFixture.h"

#include "billing/AbnormalUsage.h"
#include "billing/BatchReading.h"
#include "billing/MeterReading.h"
#include "masterdata/Picked.h"

#include <QtTest>

namespace {

using Meter = BatchReading::Meter;

// Linear search by room code; -1 when absent, which the save test uses to show a saved row left
// the grid.
int rowOf(const BatchReading& batch, const QString& code) {
    for (int i = 0; i < batch.rowCount(); ++i)
        if (batch.rows().at(i).roomCode == code)
            return i;
    return -1;
}

// Adds a room with the fixture's z2 and z3, a tenant and a monthly lease with settlement day 9;
// check-in readings default to 100 and 500, as for B1#101.
qint64 letRoom(BillingFixture& f, const char* code, const char* tenant, QDate start,
               double ls = 100, double df = 500) {
    const qint64 room = Builders::room(f.dm, {.code = code, .rent = 800, .z2 = 3.5, .z3 = 1.2});
    const qint64 client = Builders::client(f.dm, {.name = tenant});
    Builders::lease(f.dm, {.room = room,
                           .client = client,
                           .type = "月交租",
                           .settlementDay = 9,
                           .start = start,
                           .ls = ls,
                           .df = df});
    return room;
}

} // namespace

class TestBatchReading : public QObject {
    Q_OBJECT
private slots:
    void listsUnreadLetRoomsDueFirst();
    void savesGoodRowsAndReportsRefusedOnes();
    void computesLikeTheSingleReading();
    void abnormalUsageAtTheThreshold_data();
    void abnormalUsageAtTheThreshold();
    void abnormalMonthAnalysis();
    void abnormalQuestionCanStopTheSave();
};

void TestBatchReading::listsUnreadLetRoomsDueFirst() {
    BillingFixture f;
    const qint64 later = letRoom(f, "B1#102", "李四", QDate(2014, 4, 10)); // paid to 05-09
    Builders::room(f.dm, {.code = "B1#103"});                              // vacant
    Q_UNUSED(later);
    BatchReading batch;
    batch.Load(f.dm, QStringLiteral("201405"));
    QStringList codes;
    for (const auto& row : batch.rows())
        codes << row.roomCode;
    // B1#102 is paid until May, so it is due this month and comes first.
    QCOMPARE(codes, (QStringList{"B1#102", "B1#101"}));
    // Row 1 is now B1#101; with no bill yet, its previous readings are its check-in readings 100
    // and 500.
    QCOMPARE(batch.previousReading(1, Meter::ColdWater), 100.0);
    QCOMPARE(batch.previousReading(1, Meter::Electricity), 500.0);
}

void TestBatchReading::savesGoodRowsAndReportsRefusedOnes() {
    BillingFixture f;
    letRoom(f, "B1#102", "李四", QDate(2014, 3, 20));
    letRoom(f, "B1#104", "王五", QDate(2014, 5, 2)); // starts after the month
    BatchReading batch;
    batch.Load(f.dm, QStringLiteral("201404"));
    const int good = rowOf(batch, "B1#101");
    const int lower = rowOf(batch, "B1#102");
    const int early = rowOf(batch, "B1#104");
    QVERIFY(good >= 0 && lower >= 0 && early >= 0);
    // B1#101 goes from 100 to 110, the 10 units of lsyl checked after the save.
    batch.setReading(good, Meter::ColdWater, 110);
    batch.setReading(good, Meter::Electricity, 540);
    batch.setReading(lower, Meter::ColdWater, 90); // below the check-in reading
    batch.setReading(early, Meter::ColdWater, 105);
    // Refusals are set as the reading is entered, before Save: a cold reading below check-in names
    // the custom meter 自来水, and a lease starting in May is refused for April.
    QVERIFY(batch.rows().at(lower).refusal.contains(QStringLiteral("自来水")));
    QCOMPARE(batch.rows().at(early).refusal, MeterReading::beforeStartMessage());

    // Save succeeds with refused rows present: it writes the good row and one audit entry for the
    // month, and reports the refused rows by index.
    const BatchReading::SaveResult result = batch.Save(f.dm);
    QVERIFY(result.ok);
    QCOMPARE(f.text("select group_concat(fw_code) from cb"), QStringLiteral("B1#101"));
    QCOMPARE(f.number("select lsyl from cb"), 10.0);
    QCOMPARE(f.text("select action||':'||record_id from audit_log"),
             QStringLiteral("批量抄表:201404"));
    // The refused rows stay in the grid with their reasons; the saved one left it.
    QStringList refused;
    for (int row : result.refused)
        refused << batch.rows().at(row).roomCode + QLatin1Char(':') +
                       batch.rows().at(row).refusal.left(3);
    refused.sort();
    QCOMPARE(refused, (QStringList{"B1#102:自来水", "B1#104:抄表月"}));
    QCOMPARE(rowOf(batch, "B1#101"), -1);
}

void TestBatchReading::computesLikeTheSingleReading() {
    // The same room read once in the grid and once in the reading window gives the same bill.
    QStringList columns = {"lsyl",  "ydl",     "lsfy",       "ydfy",          "fwzj",
                           "dsf",   "zj",      "ysje",       "cb_update",     "cb_thisdate",
                           "zjyxq", "jfdate1", "cbdatetime", "up_cbdatetime", "upthismonth",
                           "lxr",   "dxze"};
    // Joining the columns with | makes one string per bill, so a single comparison covers every
    // column.
    const QString select = "select " + columns.join("||'|'||") + " from cb";
    QString viaBatch, viaWindow;
    {
        // Each path gets a fresh fixture, so both start from the same database and the same pinned
        // date.
        BillingFixture f;
        BatchReading batch;
        batch.Load(f.dm, QStringLiteral("201404"));
        batch.setReading(0, Meter::ColdWater, 123.5);
        batch.setReading(0, Meter::Electricity, 611);
        QVERIFY(batch.Save(f.dm).ok);
        viaBatch = f.text(select);
    }
    {
        BillingFixture f;
        Dataset bills(&f.dm.connection());
        MeterReading reading(f.dm, bills);
        reading.Query();
        reading.NewBill();
        // Row 0 in the grid above is B1#101, the only let room, which is the room chosen here.
        reading.ChooseRoom(PickedRoom::load(f.room));
        bills.setValue(QStringLiteral("ls"), 123.5);
        bills.setValue(QStringLiteral("df"), 611.0);
        QVERIFY(reading.Save());
        viaWindow = f.text(select);
    }
    QVERIFY(!viaBatch.isEmpty());
    QCOMPARE(viaBatch, viaWindow);
}

void TestBatchReading::abnormalUsageAtTheThreshold_data() {
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("usage");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("flagged");
    // Flagged when usage and previous usage differ by at least the threshold, either way: 30 − 10
    // = 20 and 40 − 20 = 20 are flagged, 29.9 − 10 = 19.9 is not.
    QTest::newRow("at the threshold") << 10.0 << 30.0 << 20.0 << false << false << true;
    QTest::newRow("just below") << 10.0 << 29.9 << 20.0 << false << false << false;
    QTest::newRow("drop at the threshold") << 40.0 << 20.0 << 20.0 << false << false << true;
    // In doubles 0.3 − 0.1 falls just below 0.2, yet this row expects a flag.
    QTest::newRow("decimal difference") << 0.1 << 0.3 << 0.2 << false << false << true;
    // A threshold of 0 turns the check off; a first bill and a replaced meter are never flagged.
    QTest::newRow("check off") << 10.0 << 300.0 << 0.0 << false << false << false;
    QTest::newRow("first bill") << 0.0 << 300.0 << 20.0 << true << false << false;
    QTest::newRow("meter replaced") << 10.0 << 300.0 << 20.0 << false << true << false;
}

void TestBatchReading::abnormalUsageAtTheThreshold() {
    QFETCH(double, previous);
    QFETCH(double, usage);
    QFETCH(double, threshold);
    QFETCH(bool, first);
    QFETCH(bool, replaced);
    Bill bill;
    bill.up_db1 = previous;
    bill.ydl = usage;
    bill.isdb = replaced;
    UsageThresholds t;
    t.df = threshold;
    // Only the power values are set, so any finding is expected on column ydl under the default
    // name 电表.
    const QList<AbnormalUsage> found = FindAbnormalUsages(bill, t, {}, first);
    QTEST(!found.isEmpty(), "flagged");
    if (!found.isEmpty()) {
        QCOMPARE(found.first().meter, QStringLiteral("电表"));
        QCOMPARE(found.first().column, QStringLiteral("ydl"));
    }
}

void TestBatchReading::abnormalMonthAnalysis() {
    BillingFixture f;
    // With ls3 at 15 and df3 at 0, the May rows below test the cold meter at exactly 15 and just
    // under it.
    f.exec("update cs set ls3=15, df3=0");
    letRoom(f, "B1#102", "李四", QDate(2014, 3, 20));
    for (const char* month : {"201404", "201405"}) {
        BatchReading batch;
        batch.Load(f.dm, QString::fromLatin1(month));
        const bool april = QByteArray(month) == "201404";
        // B1#101: 10 then 25 (difference 15, flagged); B1#102: 10 then 24 (14, not flagged)
        batch.setReading(rowOf(batch, "B1#101"), Meter::ColdWater, april ? 110 : 135);
        batch.setReading(rowOf(batch, "B1#102"), Meter::ColdWater, april ? 110 : 134);
        // The first bills after check-in are never flagged.
        QCOMPARE(batch.abnormalRows().isEmpty(), april);
        // One yes is queued for the abnormal question the May save asks; April asks none.
        f.prompt.answers = {true};
        QVERIFY(batch.Save(f.dm).ok);
    }
    // The four-entry list carries 自来水 in second place; the May analysis finds only B1#101, with 25
    // against 10.
    const QList<AbnormalBill> found = AbnormalBillsOfMonth(
        f.dm.connection(), QStringLiteral("201405"), UsageThresholds::load(f.dm.connection()),
        {QString(), QStringLiteral("自来水"), QString(), QString()});
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().roomCode, QStringLiteral("B1#101"));
    QCOMPARE(found.first().tenant, QStringLiteral("张三"));
    QCOMPARE(found.first().usage.meter, QStringLiteral("自来水"));
    QCOMPARE(found.first().usage.usage, 25.0);
    QCOMPARE(found.first().usage.previousUsage, 10.0);
    QCOMPARE(found.first().usage.difference, 15.0);
    QVERIFY(AbnormalBillsOfMonth(f.dm.connection(), QStringLiteral("201404"),
                                 UsageThresholds::load(f.dm.connection()), {})
                .isEmpty());
}

void TestBatchReading::abnormalQuestionCanStopTheSave() {
    BillingFixture f;
    // df3 is 50; April reads 500 to 510, 10 units, as the first bill, which is never flagged.
    f.exec("update cs set df3=50");
    {
        BatchReading batch;
        batch.Load(f.dm, QStringLiteral("201404"));
        batch.setReading(0, Meter::Electricity, 510);
        QVERIFY(batch.Save(f.dm).ok);
    }
    BatchReading batch;
    batch.Load(f.dm, QStringLiteral("201405"));
    batch.setReading(0, Meter::Electricity, 580); // 70 against 10
    QCOMPARE(batch.abnormalRows(), QList<int>{0});
    // Answering no cancels the whole save: no May bill is written, and the question names the
    // room.
    f.prompt.answers = {false};
    const BatchReading::SaveResult result = batch.Save(f.dm);
    QVERIFY(!result.ok);
    QVERIFY(f.prompt.texts.last().contains(QStringLiteral("B1#101")));
    QCOMPARE(f.text("select group_concat(thismonth) from cb"), QStringLiteral("201404"));

    // The single reading asks the same question once.
    f.prompt.clear();
    f.prompt.answers = {true};
    Dataset bills(&f.dm.connection());
    MeterReading reading(f.dm, bills);
    reading.Query();
    reading.NewBill();
    reading.ChooseRoom(PickedRoom::load(f.room));
    // Setting the month to 5 and calling RoomOrMonthChanged reloads the previous readings, so 580
    // again means 70 units against 10 and the same question is asked once.
    bills.setValue(QStringLiteral("cb_month"), QStringLiteral("5"));
    reading.RoomOrMonthChanged();
    bills.setValue(QStringLiteral("df"), 580.0);
    QVERIFY(reading.Save());
    QCOMPARE(f.prompt.texts.size(), 1);
    QVERIFY(f.prompt.texts.first().contains(QStringLiteral("电度本月用量70，上次用量10，相差60")));
}

QTEST_MAIN(TestBatchReading)
#include "tst_batchreading.moc"
