// The program killed at any moment loses no committed operation and leaves nothing half-written.
//
// The test re-runs its own binary as a worker that checks tenants in, reads meters and takes
// payments in a loop through the core classes, reporting each committed operation on stdout.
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
            if (m_random.bounded(3) == 0 && checkIn())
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
        const QVariantList clients = column(
            db(), s("select id from baseinfo where flag=2 and id not in "
                    "(select kh_id from client_into where istrue=1) order by random() limit 1"));
        if (rooms.isEmpty() || clients.isEmpty())
            return false;
        Clock::setToday(kOpening.addDays(m_random.bounded(20)));
        CheckIn ci(m_dm);
        if (!ci.start(PickedRoom::load(rooms.first().toLongLong())))
            qFatal("check-in not started");
        ci.PickTenant(PickedClient::load(clients.first().toLongLong()));
        static const char* const types[] = {"月交租", "季度交租", "半年交租"};
        ci.lease().setValue(s("jzlx"), s(types[m_random.bounded(3)]));
        ci.PaymentTypeLeft();
        if (!ci.Save())
            qFatal("check-in refused: %s", qPrintable(m_prompt.texts.join(u'|')));
        report("lease", ci.savedLeaseId());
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
            scalar(db(), s("select id from cb where isover=0 and fw_id=%1").arg(room)).toLongLong();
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
    QSet<qint64> leases, bills, paid;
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
    const QString leaseList = ids(reported.leases).join(u',');
    const QString billList = ids(reported.bills).join(u',');
    const QString paidList = ids(reported.paid).join(u',');
    QCOMPARE(faults(db, s("with r(id) as (select value from json_each('[%1]')) select id from r "
                          "where id not in (select id from client_into where istrue=1)")
                            .arg(leaseList)),
             QStringList());
    QCOMPARE(faults(db, s("with r(id) as (select value from json_each('[%1]')) select id from r "
                          "where id not in (select id from cb)")
                            .arg(billList)),
             QStringList());
    QCOMPARE(faults(db, s("with r(id) as (select value from json_each('[%1]')) select id from r "
                          "where id not in (select id from cb where isover=1)")
                            .arg(paidList)),
             QStringList());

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

    // A paid bill has its audit row, and the room and the lease are paid until the newest paid
    // bill of the room (each room here has had one lease only).
    QCOMPARE(faults(db, s("select b.id from cb b where b.isover=1 and not exists (select 1 from "
                          "audit_log a where a.action='租户交钱' and a.record_id=b.id)")),
             QStringList());
    QCOMPARE(faults(db, s("select r.code, p.until, r.zjyxq, l.zjyxq_zx from "
                          "(select fw_id, max(zjyxq) as until from cb where isover=1 "
                          "group by fw_id) p join baseinfo r on r.id=p.fw_id "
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
          "%lld payments",
          runs, clock.elapsed() / 1000.0, static_cast<long long>(reported.leases.size()),
          static_cast<long long>(reported.bills.size()),
          static_cast<long long>(reported.paid.size()));
    // The runs reached the work they were meant to interrupt.
    QVERIFY(reported.ready);
    QVERIFY(!reported.paid.isEmpty());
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
