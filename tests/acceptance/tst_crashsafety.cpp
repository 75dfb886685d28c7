// The program killed at any moment loses no committed operation and leaves nothing half-written.
//
// The test re-runs its own binary as a worker that checks tenants in, reads meters, takes
// payments and checks tenants out in a loop through the core classes, reporting each committed
// operation on stdout.
// The worker is killed with SIGKILL at random moments (QUILLORY_CRASH_RUNS times, 10 by
// default); after each kill the database is opened as the program opens it and checked.

#include "Builders.h"
#include "PromptRecorder.h"

#include "billing/MeterReading.h"
#include "billing/Payment.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/TDM.h"
#include "leasing/CheckIn.h"
#include "leasing/CheckOut.h"
#include "masterdata/Clients.h"
#include "masterdata/Picked.h"
#include "services/AppPaths.h"
#include "services/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const char* const kWorkerFlag = "--office-worker";
constexpr int kRooms = 40;
const QDate kOpening(2014, 3, 10);

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// First column of every row of `sql`.
QVariantList column(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QVariantList out;
    while (q.next())
        out << q.value(0);
    return out;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql) {
    const QVariantList values = column(db, sql);
    return values.isEmpty() ? QVariant() : values.first();
}

void setUpOperator(TDM& dm) {
    RuntimeSettings& st = dm.settings();
    st.operatorName = s("管理员");
    st.ls = s("自来水");
    st.db = s("电度");
    st.rs.clear();
    st.mq.clear();
    st.fyx_sf.clear();
    st.qxcb = s("0"); // meters follow the rent cycle: each payment opens the next month
    st.is_dy_sf.clear();
    st.ismoney = false;
    st.iscb = false;
}

void report(const char* what, qint64 id) {
    std::printf("%s %lld\n", what, static_cast<long long>(id));
    std::fflush(stdout);
}

// --- the worker -------------------------------------------------------------------------------

class Worker {
public:
    Worker(TDM& dm, quint64 seed) : m_dm(dm), m_random(seed) {}

    void run() {
        for (;;) {
            const quint32 pick = m_random.bounded(5);
            if (pick == 0 && checkIn())
                continue;
            if (pick == 1 && checkOut())
                continue;
            readAndPay();
        }
    }

private:
    QSqlDatabase db() const { return m_dm.connection().database(); }

    bool checkIn() {
        const QVariantList rooms =
            column(db(), s("select id from baseinfo where flag=4 and ifnull(expand10,0)=0 "
                           "order by random() limit 1"));
        if (rooms.isEmpty())
            return false;
        const qint64 room = rooms.first().toLongLong();
        // A room let before is let again after the day it was left.
        const QDate vacated =
            scalar(db(), s("select expand9 from baseinfo where id=%1").arg(room)).toDate();
        Clock::setToday((vacated.isValid() ? vacated : kOpening).addDays(m_random.bounded(1, 20)));
        const QVariantList clients = column(
            db(), s("select id from baseinfo where flag=2 and istrue=1 and id not in "
                    "(select kh_id from client_into where istrue=1) order by random() limit 1"));
        const PickedClient tenant =
            clients.isEmpty() ? newClient() : PickedClient::load(clients.first().toLongLong());
        CheckIn ci(m_dm);
        if (!ci.start(PickedRoom::load(room)))
            qFatal("check-in not started");
        ci.PickTenant(tenant);
        static const char* const types[] = {"月交租", "季度交租", "半年交租"};
        ci.lease().setValue(s("jzlx"), s(types[m_random.bounded(3)]));
        ci.PaymentTypeLeft();
        if (!ci.Save())
            qFatal("check-in refused: %s", qPrintable(m_prompt.texts.join(u'|')));
        report("lease", ci.savedLeaseId());
        return true;
    }

    // Tenants who left are inactive: new ones are added as the client picker adds them.
    PickedClient newClient() {
        Dataset clients(&m_dm.connection());
        clients.setSql(Clients::pickerAllSql());
        if (!clients.open())
            qFatal("%s", qPrintable(clients.lastError()));
        const qint64 id = Clients::QuickAddNew(clients);
        clients.setValue(s("name"), s("新租户%1").arg(id));
        PickedClient picked;
        if (id == 0 || !Clients::QuickAddSave(clients, &picked))
            qFatal("client not added: %s", qPrintable(m_prompt.texts.join(u'|')));
        report("client", id);
        return picked;
    }

    // A let room whose bills are all paid is left on its paid-until day.
    bool checkOut() {
        const QVariantList rooms = column(
            db(), s("select l.fw_id from client_into l where l.istrue=1 and not exists "
                    "(select 1 from cb b where b.fw_id=l.fw_id and b.istrue=1 and b.isover=0) "
                    "order by random() limit 1"));
        if (rooms.isEmpty())
            return false;
        const qint64 room = rooms.first().toLongLong();
        Clock::setToday(
            scalar(db(), s("select zjyxq from baseinfo where id=%1").arg(room)).toDate());
        CheckOut co(m_dm, PickedRoom::load(room));
        co.Load();
        MeterValues current = co.startReadings();
        current.ls += m_random.bounded(10);
        current.df += m_random.bounded(100);
        co.ApplyReadings(co.startReadings(), current);
        Dataset sheet(&m_dm.connection());
        sheet.setSql(s("select * from tf where id=0"));
        if (!sheet.open())
            qFatal("%s", qPrintable(sheet.lastError()));
        sheet.append();
        co.FillRecord(sheet);
        const qint64 id = sheet.value(s("id")).toLongLong();
        if (co.Confirm(sheet) != CheckOut::Outcome::Done)
            qFatal("check-out refused: %s", qPrintable(m_prompt.texts.join(u'|')));
        report("out", id);
        return true;
    }

    void readAndPay() {
        const QVariantList rooms = column(db(), s("select fw_id from client_into where istrue=1 "
                                                  "order by random() limit 1"));
        if (rooms.isEmpty())
            return;
        const qint64 room = rooms.first().toLongLong();
        Clock::setToday(scalar(db(), s("select zjyxq from baseinfo where id=%1").arg(room))
                            .toDate()
                            .addDays(-2));
        // A bill read before the last kill is still open: it is paid first.
        qint64 bill =
            scalar(db(), s("select id from cb where istrue=1 and isover=0 and fw_id=%1").arg(room))
                .toLongLong();
        if (bill == 0)
            bill = read(room);
        pay(bill);
    }

    qint64 read(qint64 room) {
        Dataset bills(&m_dm.connection());
        MeterReading reading(m_dm, bills);
        reading.Query();
        reading.NewBill();
        reading.ChooseRoom(PickedRoom::load(room));
        reading.RoomOrMonthChanged();
        bills.setValue(s("ls"), bills.fieldByName(s("upls")).asFloat() + m_random.bounded(20));
        bills.setValue(s("df"), bills.fieldByName(s("upydl")).asFloat() + m_random.bounded(200));
        if (!reading.Save())
            qFatal("reading refused: %s", qPrintable(m_prompt.texts.join(u'|')));
        const qint64 id = bills.value(s("id")).toLongLong();
        report("bill", id);
        return id;
    }

    void pay(qint64 bill) {
        Dataset bills(&m_dm.connection());
        Payment payment(m_dm, bills);
        payment.Query();
        if (!bills.locate(s("id"), bill) || !payment.StartPayment())
            qFatal("bill %lld not payable", static_cast<long long>(bill));
        // Now and then a partial payment, carried into the next bill.
        const double due = bills.fieldByName(s("ysje")).asFloat();
        const double received = m_random.bounded(4) == 0 ? due - 50 : due;
        if (payment.Pay(received) != bill)
            qFatal("payment refused: %s", qPrintable(m_prompt.texts.join(u'|')));
        report("paid", bill);
    }

    TDM& m_dm;
    QRandomGenerator m_random;
    PromptRecorder m_prompt;
};

int runWorker(const QString& home, quint64 seed) {
    AppPaths::setHome(home);
    TDM dm;
    QString error;
    if (!dm.ConnectDatabase(s("127.0.0.1"), &error))
        qFatal("%s", qPrintable(error));
    setUpOperator(dm);
    std::printf("ready\n");
    std::fflush(stdout);
    Worker(dm, seed).run();
    return 0;
}

// --- the checks after a kill ------------------------------------------------------------------

// What the worker said it committed, by kind.
struct Reported {
    QSet<qint64> leases, bills, paid, checkOuts, clients;
    bool ready = false;

    void read(const QByteArray& output) {
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.value(0) == "ready")
                ready = true;
            if (parts.size() != 2)
                continue;
            const qint64 id = parts[1].toLongLong();
            if (parts[0] == "lease")
                leases.insert(id);
            else if (parts[0] == "bill")
                bills.insert(id);
            else if (parts[0] == "paid")
                paid.insert(id);
            else if (parts[0] == "out")
                checkOuts.insert(id);
            else if (parts[0] == "client")
                clients.insert(id);
        }
    }
};

QStringList ids(const QSet<qint64>& set) {
    QStringList out;
    for (qint64 id : set)
        out << QString::number(id);
    return out;
}

// Rows of `sql` as text, one line per row; the checks below are queries that list what breaks
// a rule, so a sound database gives an empty list.
QStringList faults(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(u' ');
    }
    return out;
}

void checkDatabase(const QString& path, const Reported& reported) {
    Connection connection;
    QString error;
    QVERIFY2(connection.open(path, &error), qPrintable(error));
    const QSqlDatabase db = connection.database();

    QCOMPARE(column(db, s("PRAGMA integrity_check")), QVariantList{s("ok")});

    // Every operation the worker saw committed is in the file.
    const auto missing = [&db](const QSet<qint64>& reportedIds, const QString& committed) {
        return faults(db, s("with r(id) as (select value from json_each('[%1]')) select id from r "
                            "where id not in (%2)")
                              .arg(ids(reportedIds).join(u','), committed));
    };
    QCOMPARE(missing(reported.leases, s("select id from client_into")), QStringList());
    QCOMPARE(missing(reported.bills, s("select id from cb")), QStringList());
    QCOMPARE(missing(reported.paid, s("select id from cb where isover=1")), QStringList());
    QCOMPARE(missing(reported.checkOuts, s("select id from tf")), QStringList());
    QCOMPARE(missing(reported.clients, s("select id from baseinfo where flag=2")), QStringList());

    // A lease is whole: its room let at its rent, its tenant linked to the room, its audit row;
    // and no room is let without a lease.
    QCOMPARE(
        faults(
            db,
            s("select l.id from client_into l join baseinfo r on r.id=l.fw_id "
              "left join baseinfo c on c.id=l.kh_id and c.flag=2 "
              "where l.istrue=1 and (ifnull(r.expand10,0)=0 or cast(r.expand5 as real)<>l.fwzj "
              "or cast(c.expand8 as integer) is not r.id or not exists (select 1 from audit_log a "
              "where a.action='入住登记' and a.record_id=l.id))")),
        QStringList());
    QCOMPARE(faults(db, s("select r.code from baseinfo r where r.flag=4 and r.expand10=1 and "
                          "not exists (select 1 from client_into l where l.istrue=1 and "
                          "l.fw_id=r.id)")),
             QStringList());
    QCOMPARE(faults(db, s("select fw_id, count(*) from client_into where istrue=1 "
                          "group by fw_id having count(*) > 1")),
             QStringList());

    // A check-out is whole: each ended lease of a room has its check-out sheet with its audit
    // row and its date; the room left vacant has no paid-until date; the bills of the ended
    // lease are retired, so every current bill belongs to the room's active lease; a tenant
    // with no lease left is inactive.
    QCOMPARE(faults(db, s("select r.code, (select count(*) from client_into l where l.fw_id=r.id "
                          "and l.istrue=0), (select count(*) from tf where tf.fw_id=r.id) "
                          "from baseinfo r where r.flag=4 and (select count(*) from client_into l "
                          "where l.fw_id=r.id and l.istrue=0) <> (select count(*) from tf "
                          "where tf.fw_id=r.id)")),
             QStringList());
    QCOMPARE(faults(db, s("select id from client_into where istrue=0 and tfdate is null")),
             QStringList());
    QCOMPARE(faults(db, s("select t.id from tf t where t.tfdate is null or not exists (select 1 "
                          "from audit_log a where a.action='退房处理' and a.record_id=t.id)")),
             QStringList());
    QCOMPARE(faults(db, s("select code, zjyxq from baseinfo where flag=4 and "
                          "ifnull(expand10,0)=0 and zjyxq is not null")),
             QStringList());
    QCOMPARE(faults(db, s("select b.id from cb b left join client_into l on l.fw_id=b.fw_id "
                          "and l.istrue=1 where b.istrue=1 and (l.id is null or "
                          "b.kh_id is not l.kh_id)")),
             QStringList());
    QCOMPARE(faults(db, s("select c.id from baseinfo c where c.flag=2 and c.istrue=1 and "
                          "exists (select 1 from client_into l where l.kh_id=c.id and "
                          "l.istrue=0) and not exists (select 1 from client_into l where "
                          "l.kh_id=c.id and l.istrue=1)")),
             QStringList());

    // A paid bill has its audit row, and the room and the active lease are paid until the
    // newest paid current bill of the room.
    QCOMPARE(faults(db, s("select b.id from cb b where b.isover=1 and not exists (select 1 from "
                          "audit_log a where a.action='租户交钱' and a.record_id=b.id)")),
             QStringList());
    QCOMPARE(faults(db, s("select r.code, p.until, r.zjyxq, l.zjyxq_zx from "
                          "(select fw_id, max(zjyxq) as until from cb where isover=1 "
                          "and istrue=1 group by fw_id) p join baseinfo r on r.id=p.fw_id "
                          "join client_into l on l.fw_id=p.fw_id and l.istrue=1 "
                          "where r.zjyxq is not p.until or l.zjyxq_zx is not p.until")),
             QStringList());
    // An open bill was read in full: the readings and the total are there.
    QCOMPARE(faults(db, s("select id from cb where isover=0 and (ysje is null or df is null)")),
             QStringList());

    // The id counters are ahead of every id they hand out.
    QCOMPARE(faults(db, s("select t.name, t.top, (select max(id) from maxvalue m "
                          "where m.tablename=t.name) as counter from ("
                          "select 'baseinfo' as name, max(id) as top from baseinfo union all "
                          "select 'client_into', max(id) from client_into union all "
                          "select 'cb', max(id) from cb union all "
                          "select 'tf', max(id) from tf) t where t.top > "
                          "ifnull((select max(id) from maxvalue m where m.tablename=t.name),0)")),
             QStringList());
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killedAtAnyMomentLosesNothing();
};

void TestCrashSafety::killedAtAnyMomentLosesNothing() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QString dbPath;
    {
        AppPaths::setHome(home.path());
        QString error;
        QVERIFY2(AppPaths::prepareHome(&error), qPrintable(error));
        TDM dm;
        QVERIFY2(dm.ConnectDatabase(s("127.0.0.1"), &error), qPrintable(error));
        Clock::setToday(kOpening);
        Builders::building(dm);
        for (int n = 0; n < kRooms; ++n) {
            Builders::room(dm, {.code = s("B1#%1").arg(101 + n),
                                .rent = 800.0 + 10 * n,
                                .fee1 = 30,
                                .z2 = 3.5,
                                .z3 = 1.2});
            Builders::client(dm, {.name = s("租户%1").arg(n + 1),
                                  .phone = s("1380000%1").arg(n, 4, 10, QLatin1Char('0'))});
        }
        dbPath = dm.connection().path();
        Clock::reset();
    }

    const int runs = qEnvironmentVariableIsSet("QUILLORY_CRASH_RUNS")
                         ? qEnvironmentVariableIntValue("QUILLORY_CRASH_RUNS")
                         : 10;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    Reported reported;
    QElapsedTimer clock;
    clock.start();
    for (int run = 0; run < runs; ++run) {
        QProcess worker;
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(kWorkerFlag), home.path(), QString::number(random.generate64())});
        QVERIFY2(worker.waitForStarted(), qPrintable(worker.errorString()));
        // Killed somewhere in its work: from right after the start to well into the loop.
        QTest::qWait(static_cast<int>(random.bounded(50, 1500)));
        const bool alive = worker.state() == QProcess::Running;
        worker.kill(); // SIGKILL
        worker.waitForFinished();
        QVERIFY2(
            alive,
            qPrintable(s("the worker stopped by itself (exit code %1)").arg(worker.exitCode())));
        QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
        reported.read(worker.readAllStandardOutput());
        checkDatabase(dbPath, reported);
        if (QTest::currentTestFailed()) {
            qWarning("after kill %d", run + 1);
            return;
        }
    }
    qInfo("%d kills in %.1f s; committed before the kills: %lld leases, %lld readings, "
          "%lld payments, %lld check-outs, %lld new clients",
          runs, clock.elapsed() / 1000.0, static_cast<long long>(reported.leases.size()),
          static_cast<long long>(reported.bills.size()),
          static_cast<long long>(reported.paid.size()),
          static_cast<long long>(reported.checkOuts.size()),
          static_cast<long long>(reported.clients.size()));
    // The runs reached the work they were meant to interrupt.
    QVERIFY(reported.ready);
    QVERIFY(!reported.paid.isEmpty());
    QVERIFY(!reported.checkOuts.isEmpty());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String(kWorkerFlag))
        return runWorker(args[2], args[3].toULongLong());
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashsafety.moc"
