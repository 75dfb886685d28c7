/*
 * Shared setup for the billing tests: it sets the connected data module's runtime settings, pins
 * today's date and adds building B1 plus, unless let is false, one let room, then offers text and
 * number shortcuts over scalar queries.
 */
#pragma once

#include "Builders.h"
#include "ConnectedHome.h"
#include "PromptRecorder.h"

#include "data/Dataset.h"
#include "data/TDM.h"
#include "services/Clock.h"

#include <QDate>

// A connected data module with custom meter names, an operator, and one let room:
// B1#101, monthly lease from 2014-03-10 with settlement day 9 (paid until 2014-04-09),
// check-in readings cold water 100 and electricity 500.
struct BillingFixture : ConnectedHome {
    PromptRecorder prompt;
    qint64 room = 0;
    qint64 client = 0;
    qint64 lease = 0;

    // Each setting is set before any builder runs, so every test starts from the same values;
    // passing false skips the let room and leaves room, client and lease at 0.
    explicit BillingFixture(bool let = true) {
        RuntimeSettings& s = dm.settings();
        s.operatorName = QStringLiteral("管理员");
        s.ls = QStringLiteral("自来水");
        s.db = QStringLiteral("电度");
        s.rs.clear();
        s.mq.clear();
        s.fyx_sf.clear();
        s.qxcb = QStringLiteral("1");
        s.is_dy_sf.clear();
        s.ismoney = false;
        s.iscb = false;
        // Today is fixed at 2014-04-12, three days after the 2014-04-09 paid-until date, so
        // date-dependent results do not depend on the day the tests run.
        Clock::setToday(QDate(2014, 4, 12));
        Builders::building(dm, {.number = "B1", .address = "二号楼"});
        if (let) {
            room = Builders::room(
                dm, {.code = "B1#101", .rent = 900, .fee1 = 30, .z2 = 3.5, .z3 = 1.2});
            client = Builders::client(dm, {.name = "张三"});
            lease = Builders::lease(dm, {.room = room,
                                         .client = client,
                                         .type = "月交租",
                                         .settlementDay = 9,
                                         .start = QDate(2014, 3, 10),
                                         .ls = 100,
                                         .df = 500});
        }
    }
    // Resets the clock so a later test in the same process does not inherit the pinned date.
    ~BillingFixture() { Clock::reset(); }

    QString text(const QString& sql) { return scalar(sql).toString(); }
    double number(const QString& sql) { return scalar(sql).toDouble(); }
};
