#include "app/HomeReminders.h"

#include "data/AccessSql.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "data/SqlError.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "services/TclassFileBase.h"

#include <QSqlQuery>

namespace {

// Payment types whose reading covers several months when the meters are not read monthly.
struct CoveredMonths {
    const char* type;
    int months;
};
const CoveredMonths kCovered[] = {
    {"双月交租", 2},
    {"季度交租", 3},
    {"半年交租", 6},
    {"年交租", 12},
};

} // namespace

HomeReminders::Settings HomeReminders::Settings::current() {
    const RuntimeSettings& s = RuntimeSettings::instance();
    return {RuntimeSettings::isOn(s.qxcb), s.iscb};
}

HomeReminders::HomeReminders(TDM& dm, Settings settings, QDate today)
    : m_dm(dm), m_settings(settings), m_today(today.isValid() ? today : Clock::today()) {}

int HomeReminders::currentMonth() const {
    return m_today.year() * 100 + m_today.month();
}

QString HomeReminders::todayText() const {
    return QLatin1Char('\'') + m_today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// A count straight from the database; the counters run at every refresh and need no dataset.
int HomeReminders::scalar(const QString& sql) const {
    QSqlQuery q(m_dm.connection().database());
    q.setForwardOnly(true);
    QString error;
    if (!AccessSql::exec(q, sql, &error)) {
        AllClasses().fileBase.WriteErrorLog(sql);
        throw SqlError(sql, error);
    }
    return q.next() ? q.value(0).toInt() : 0;
}

HomeReminders::Counters HomeReminders::refresh() {
    // A failed repair is logged and undone as a whole; the counters are still shown.
    m_dm.RunStartupRepairs();
    Counters c;
    c.arrears = countArrears();
    c.reminders = countMeterReminders();
    c.empty = countEmpty();
    return c;
}

int HomeReminders::countEmpty() const {
    return scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=false"));
}

int HomeReminders::countArrears() const {
    return scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true and "
                                 "DATEDIFF(\"d\", zjyxq, ") +
                  todayText() + QStringLiteral(")>0"));
}

// Active leases of occupied rooms that have no reading of this month yet. A bill of this month
// without a room must not hide every room, so it is left out of the "already read" set.
QString HomeReminders::roomsToRead() const {
    return QStringLiteral("from client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and "
                          "a.istrue=true and b.expand10=true and a.fw_id not in (select fw_id "
                          "from cb where thismonth = %1 and fw_id is not null)")
        .arg(currentMonth());
}

int HomeReminders::countMeterReminders() const {
    // The settlement day of this month (0 and days past the month's end are its last day) lies
    // between today and five days ahead; both lie in this month, so the day numbers suffice.
    const int d = daysInMonth();
    const int day = m_today.day();
    return scalar(QStringLiteral("select count(*) ") + roomsToRead() +
                  QStringLiteral(" and iif(a.jfdate=0,%1,iif(a.jfdate>%1,%1,a.jfdate)) between %2 "
                                 "and %3 and DATEDIFF(\"m\", %4, b.zjyxq)=0")
                      .arg(d)
                      .arg(day)
                      .arg(day + 5)
                      .arg(todayText()));
}

QString HomeReminders::PreviousReadingMonth(const QString& month, const QString& paymentType,
                                            bool readEveryMonth) {
    bool okY = false, okM = false;
    const int y = month.left(4).toInt(&okY);
    const int m = month.mid(4, 2).toInt(&okM);
    if (month.size() != 6 || !okY || !okM || m < 1 || m > 12)
        return {};
    int n = 1;
    if (!readEveryMonth)
        for (const CoveredMonths& c : kCovered)
            if (paymentType == QString::fromUtf8(c.type))
                n = c.months;
    const int index = y * 12 + (m - 1) - n;
    return QStringLiteral("%1%2")
        .arg(index / 12, 4, 10, QLatin1Char('0'))
        .arg(index % 12 + 1, 2, 10, QLatin1Char('0'));
}

// The reading month of each lease as an expression over its payment type.
QString HomeReminders::previousMonthExpr() const {
    const QString month = m_today.toString(QStringLiteral("yyyyMM"));
    const QString monthly = PreviousReadingMonth(month, {}, true);
    if (m_settings.readEveryMonth)
        return monthly;
    QString expr = monthly;
    for (const CoveredMonths& c : kCovered) {
        const QString type = QString::fromUtf8(c.type);
        expr = QStringLiteral("iif(a.jzlx='%1',%2,%3)")
                   .arg(type, PreviousReadingMonth(month, type, false), expr);
    }
    return expr;
}

QString HomeReminders::listSql(List list) const {
    const int d = daysInMonth();
    const QString today = todayText();
    const QString dueThisMonth = QStringLiteral("DATEDIFF(\"m\", %1, b.zjyxq)=0").arg(today);
    switch (list) {
    case List::Reminders: {
        // Rooms whose paid-until date is today or up to five days ahead, with the readings
        // their next reading starts from: the newest valid bill of the reading month, else the
        // readings taken at check-in with no usage.
        const QString filter =
            m_settings.everyMonth ? QString() : QStringLiteral(" and ") + dueThisMonth;
        QString sql = QStringLiteral(
            "select r.thismonth,r.fw_id,r.kh_id,r.glc,r.fw_code,r.zkhname,r.fwzj,r.jfdate,"
            "r.startdate,r.jzlx,r.kdrq,r.enddate,r.zjyxq,r.ts,"
            "iif(isnull(c.id),iif(isnull(r.rs0),0,r.rs0),iif(isnull(c.rs),0,c.rs)) as rs,"
            "iif(isnull(c.id),iif(isnull(r.ls0),0,r.ls0),iif(isnull(c.ls),0,c.ls)) as ls,"
            "iif(isnull(c.id),iif(isnull(r.df0),0,r.df0),iif(isnull(c.df),0,c.df)) as df,"
            "iif(isnull(c.id),iif(isnull(r.mq0),0,r.mq0),iif(isnull(c.mq),0,c.mq)) as mq,"
            "iif(isnull(c.rsyl),0,c.rsyl) as rsyl,iif(isnull(c.lsyl),0,c.lsyl) as lsyl,"
            "iif(isnull(c.ydl),0,c.ydl) as ydl,iif(isnull(c.mqyl),0,c.mqyl) as mqyl "
            "from (select %1 as thismonth,a.id as lease_id,a.fw_id,a.kh_id,a.glc,a.fw_code,"
            "a.zkhname,a.fwzj,iif(a.jfdate=0,%2,iif(a.jfdate>%2,%2,a.jfdate)) as jfdate,"
            "a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq,DATEDIFF(\"d\",%3,b.zjyxq) as ts,"
            "a.rs as rs0,a.ls as ls0,a.df as df0,a.mq as mq0,"
            "(select max(x.id) from cb x where x.istrue=true and x.fw_id=a.fw_id and "
            "x.thismonth=%4) as last_id ");
        sql = sql.arg(currentMonth()).arg(d).arg(today, previousMonthExpr());
        return sql + roomsToRead() + filter +
               QStringLiteral(" and DATEDIFF(\"d\",%1,b.zjyxq) between 0 and 5) r "
                              "left join cb c on c.id=r.last_id order by r.fw_code,r.lease_id")
                   .arg(today);
    }
    case List::Unread: {
        // With utilities charged every month every unread room is on the reminder instead.
        const QString notDue = m_settings.everyMonth ? QStringLiteral(" and 1=0")
                                                     : QStringLiteral(" and iif(") + dueThisMonth +
                                                           QStringLiteral(",false,true)");
        return QStringLiteral("select a.glc,a.fw_code,a.zkhname,a.fwzj,iif(a.jfdate=0,%1,a.jfdate) "
                              "as jfdate,a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq ")
                   .arg(d) +
               roomsToRead() + notDue + QStringLiteral(" order by a.fw_code,a.id");
    }
    case List::Read:
        return QStringLiteral("select id,glc,fw_code,lxr from cb where thismonth=%1 order by "
                              "fw_code,id")
            .arg(currentMonth());
    case List::Arrears:
        // The contact of a room is its first active lease, as a look-up finds it.
        return QStringLiteral(
                   "select b.expand30 as glc,b.code as fw_code,b.expand5 as fwzj,b.id as kh_id,"
                   "b.zjyxq,DATEDIFF(\"d\", b.zjyxq, %1) as ts,l.zkhname,l.lxdh,l.jzlx "
                   "from baseinfo b left join client_into l on l.id=(select min(x.id) from "
                   "client_into x where x.istrue=true and x.fw_id=b.id) "
                   "where b.flag=4 and b.expand10=true and DATEDIFF(\"d\", b.zjyxq, %1)>0 "
                   "order by b.zjyxq,b.code")
            .arg(today);
    case List::Empty:
        return QStringLiteral(
            "select b.*,h.code as hxname from baseinfo b left join baseinfo h on "
            "h.id=b.expand8 and h.flag=13 where b.flag=4 and b.expand10=false order by "
            "b.bm_id,b.code");
    }
    return {};
}

void HomeReminders::open(List list, Dataset& ds) const {
    if (!ds.connection())
        ds.setConnection(&m_dm.connection());
    AllClasses().dataType.OpenSql(listSql(list), ds);
}

QStringList HomeReminders::listNames() {
    return {QStringLiteral("reminders"), QStringLiteral("unread"), QStringLiteral("read"),
            QStringLiteral("arrears"), QStringLiteral("empty")};
}

bool HomeReminders::listFromName(const QString& name, List* list) {
    const int i = listNames().indexOf(name);
    if (i < 0)
        return false;
    *list = static_cast<List>(i);
    return true;
}

QStringList HomeReminders::listColumns(List list) {
    switch (list) {
    case List::Reminders:
        return {"fw_code", "zkhname", "fwzj", "jfdate", "zjyxq", "startdate", "jzlx",
                "kdrq",    "enddate", "ts",   "ls",     "lsyl",  "df",        "ydl"};
    case List::Unread:
        return {"fw_code",   "zkhname", "fwzj", "zjyxq",  "jfdate",
                "startdate", "jzlx",    "kdrq", "enddate"};
    case List::Read:
        return {"fw_code", "lxr"};
    case List::Arrears:
        return {"fw_code", "zjyxq", "zkhname", "lxdh", "jzlx", "ts"};
    case List::Empty:
        return {"expand7",  "code",     "hxname", "expand1", "expand4", "expand5",
                "expand13", "expand14", "field1", "field2",  "expand20"};
    }
    return {};
}
