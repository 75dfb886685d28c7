#include "reports/ReceivableTable.h"

#include "data/Connection.h"
#include "data/RuntimeSettings.h"
#include "data/SqlError.h"
#include "data/Transaction.h"
#include "reports/ReportSql.h"

#include <QRegularExpression>
#include <QSqlQuery>

// How the table is computed. Every figure is that of the room-by-room procedure the office
// has always used; the statements below reach it for all rooms at once:
//  - rt holds the rows being built: the rooms (ev 0) and, later, the check-out (ev 1) and
//    check-in (ev 2) rows of the month; rk is the room number the event rows belong to.
//  - The twelve month codes: a paid bill of the row's contract marks the months of its rent
//    period (1), the contract's check-in payment marks its first period (2), and months up to
//    the room's rent validity month are covered (3); a code is written only into a month still
//    0, except that a period running across the whole year sets all twelve. So the first bill
//    (in billing-month order) that covers a month gives that month its rent, and a whole-year
//    check-in period turns every month to 2.
//  - Dates are stored as yyyy-mm-dd texts, so month and day keys are cut from the text.

namespace ReceivableTable {

using ReportSql::dayKey;
using ReportSql::monthIndex;
using ReportSql::monthKey;

Dates datesFor(int year, int month, const QDate& today) {
    Dates d;
    d.year = year;
    d.month = month;
    d.qm = QStringLiteral("%1%2")
               .arg(year, 4, 10, QLatin1Char('0'))
               .arg(month, 2, 10, QLatin1Char('0'));
    const QDate first(year, month, 1);
    // A day that the query month lacks (the 31st in a 30-day month) becomes its last day.
    d.qd = QDate(year, month, qMin(today.isValid() ? today.day() : 1, first.daysInMonth()));
    d.qd8 = d.qd.toString(QStringLiteral("yyyyMMdd"));
    d.qds = d.qd.toString(QStringLiteral("yyyy-MM-dd"));
    d.nm = d.qd.addMonths(1).toString(QStringLiteral("yyyyMM"));
    return d;
}

namespace {

QString monthList(const QString& pattern) {
    QStringList parts;
    for (int k = 1; k <= 12; ++k)
        parts << QString(pattern).replace(QLatin1String("%k"), QString::number(k));
    return parts.join(QLatin1Char(','));
}

// The fee columns a bill sum fills on a row, with the bill's column of the same name.
const QStringList kBillFees = {
    QStringLiteral("fwzj"),   QStringLiteral("rsfy"),   QStringLiteral("lsfy"),
    QStringLiteral("ydfy"),   QStringLiteral("mqfy"),   QStringLiteral("dsf"),
    QStringLiteral("swf"),    QStringLiteral("field1"), QStringLiteral("field2"),
    QStringLiteral("field3"), QStringLiteral("field4"), QStringLiteral("field5"),
    QStringLiteral("field6"), QStringLiteral("ft_sf"),  QStringLiteral("ft_df"),
    QStringLiteral("znj")};
// The fee columns a check-out fills besides rent and deposit.
const QStringList kCheckOutFees = {
    QStringLiteral("dsf"),    QStringLiteral("swf"),    QStringLiteral("field1"),
    QStringLiteral("field2"), QStringLiteral("field3"), QStringLiteral("field4"),
    QStringLiteral("field5"), QStringLiteral("field6"), QStringLiteral("rsfy"),
    QStringLiteral("lsfy"),   QStringLiteral("ydfy"),   QStringLiteral("mqfy")};
const QStringList kCustomFees = {QStringLiteral("field1"), QStringLiteral("field2"),
                                 QStringLiteral("field3"), QStringLiteral("field4"),
                                 QStringLiteral("field5"), QStringLiteral("field6")};

QStringList prefixed(const QStringList& cols, const QString& alias) {
    QStringList out;
    for (const QString& c : cols)
        out << alias + QLatin1Char('.') + c;
    return out;
}

QString sums(const QStringList& cols, const QString& alias) {
    QStringList parts;
    for (const QString& c : cols)
        parts << QStringLiteral("sum(%1.%2) AS %2").arg(alias, c);
    return parts.join(QLatin1Char(','));
}

QString assign(const QStringList& cols, const QString& from) {
    QStringList parts;
    for (const QString& c : cols)
        parts << QStringLiteral("%1=%2.%1").arg(c, from);
    return parts.join(QLatin1Char(','));
}

// The statements of one query, with their parameters pasted as literals (numbers and
// quoted texts only).
QStringList statements(const Query& q, const Dates& d) {
    const bool collected = q.basis == Basis::Collected;
    const QString Y = QString::number(q.year);
    const QString QM = d.qm;
    const QString QDs = ReportSql::quoted(d.qds);
    const QString qdIndex = QString::number(d.qd.year() * 12 + d.qd.month());
    const QString target = collected ? d.nm : d.qm; // month whose dues are still to receive
    QString buildingCondition;
    if (!q.building.trimmed().isEmpty())
        buildingCondition = QStringLiteral(" AND coalesce(a.expand7,'') LIKE ") +
                            ReportSql::containsPattern(q.building) + QStringLiteral(" ESCAPE '\\'");

    QStringList s;
    s << QStringLiteral("DROP TABLE IF EXISTS temp.rt")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rb")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rl")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rm")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rs");

    s << QStringLiteral(
        "CREATE TEMP TABLE rt AS SELECT *, 0 AS ev, '' AS rk FROM start_month_yw WHERE 0");
    // The rooms: occupied ones with their active contract, then the empty ones.
    s << QStringLiteral(
             "INSERT INTO rt (sflx,tfdate,mj,jfdate,hth,mj1,hj,fw_id,fw_code,glc,yskye,zjyxq,bm_id,"
             "startdate,enddate,jzlx,yj,khname,zj,zlq,htze,expand10,tp,zjyxq_ys,%1,ev,rk) "
             "SELECT '入住',a.expand9,coalesce(a.expand1,0),b.jfdate,b.hth,b.lxdh,b.hj,a.id,a.code,"
             "a.expand30,coalesce(a.yskye,0),a.zjyxq,a.bm_id,b.startdate,b.enddate,b.jzlx,b.sbyj,"
             "b.zkhname,a.expand5,%2-%3,b.bszj,a.expand10,a.tp,a.zjyxq_ys,%4,0,a.code "
             "FROM baseinfo a JOIN client_into b ON a.code=b.fw_code "
             "WHERE a.flag=4 AND b.istrue=1%5")
             .arg(monthList(QStringLiteral("month%k")), monthIndex(QStringLiteral("b.enddate")),
                  monthIndex(QStringLiteral("b.startdate")), monthList(QStringLiteral("0")),
                  buildingCondition);
    s << QStringLiteral("INSERT INTO rt (tfdate,mj,fw_id,fw_code,glc,bm_id,expand10,tp,%1,ev,rk) "
                        "SELECT a.expand9,coalesce(a.expand1,0),a.id,a.code,a.expand30,a.bm_id,"
                        "a.expand10,a.tp,%2,0,a.code FROM baseinfo a "
                        "WHERE a.flag=4 AND a.expand10=0%3")
             .arg(monthList(QStringLiteral("month%k")), monthList(QStringLiteral("0")),
                  buildingCondition);
    s << QStringLiteral("CREATE INDEX temp.rt_code ON rt (fw_code)");

    // Paid bills of each row's contract: the rent period as month keys, the rent, and the days
    // from the start of the period to the payment. `pos` is the order the bills are taken in.
    // Paid bills of each row's contract whose rent period reaches into year Y: the period as
    // month keys and the rent. `pos` is the order the bills are taken in.
    const QString yearStart = ReportSql::quoted(QStringLiteral("%1-01-01").arg(q.year));
    const QString yearAfter = ReportSql::quoted(QStringLiteral("%1-01-01").arg(q.year + 1));
    s << QStringLiteral(
             "CREATE TEMP TABLE rb AS SELECT r.fw_code AS code,%1 AS s,%2 AS e,c.fwzj AS a,"
             "row_number() OVER (PARTITION BY r.fw_code ORDER BY c.thismonth,c.id) AS pos "
             "FROM rt r JOIN cb c ON c.fw_code=r.fw_code AND c.hth=coalesce(r.hth,'') AND "
             "c.isover=1 WHERE c.cb_update<%3 AND c.zjyxq>=%4")
             .arg(monthKey(QStringLiteral("c.cb_update")), monthKey(QStringLiteral("c.zjyxq")),
                  yearAfter, yearStart);
    // Check-in periods of the row's contract (every lease under that room and contract number).
    s << QStringLiteral("CREATE TEMP TABLE rl AS SELECT r.fw_code AS code,%1 AS s,%2 AS e "
                        "FROM rt r JOIN client_into l ON l.fw_code=r.fw_code AND "
                        "l.hth=coalesce(r.hth,'')")
             .arg(monthKey(QStringLiteral("l.startdate")), monthKey(QStringLiteral("l.zjyxq_zx")));
    // Each period against year Y: whole (starts before and ends after it) or the months lo..hi.
    // A bill without rent marks nothing.
    // (Built by replacement: the modulo signs would read as placeholders of QString::arg.)
    const QString span =
        QStringLiteral("CASE WHEN s/100<YY AND e/100>YY THEN 1 ELSE 0 END AS whole,"
                       "CASE WHEN s/100=YY THEN s%100 WHEN s/100<YY AND e/100=YY THEN 1 END AS lo,"
                       "CASE WHEN e/100=YY THEN e%100 ELSE 12 END AS hi")
            .replace(QLatin1String("YY"), Y);
    s << QStringLiteral(
             "CREATE TEMP TABLE rm AS "
             "SELECT code,1 AS kind,pos,a,%1 FROM rb WHERE s IS NOT NULL AND e IS NOT NULL "
             "AND e>=s AND a IS NOT NULL AND s/100<=%2 AND e/100>=%2 "
             "UNION ALL SELECT code,2,0,NULL,%1 FROM rl WHERE s IS NOT NULL AND "
             "e IS NOT NULL AND e>=s AND s/100<=%2 AND e/100>=%2")
             .arg(span, Y);
    // Per row, in one grouped pass: whole-year bill and check-in periods, the first whole-year
    // bill, and for each month the first bill covering it and whether a check-in covers it.
    // A month's rent is that of its first covering bill when taken before any whole-year bill.
    s << QStringLiteral("CREATE INDEX temp.rm_pos ON rm (code,kind,pos)");
    {
        QStringList cols;
        cols << QStringLiteral("code")
             << QStringLiteral("max(CASE WHEN kind=2 AND whole=1 THEN 1 ELSE 0 END) AS lw")
             << QStringLiteral("max(CASE WHEN kind=1 AND whole=1 THEN 1 ELSE 0 END) AS bw")
             << QStringLiteral("sum(CASE WHEN kind=1 AND whole=1 THEN a END) AS wsum")
             << QStringLiteral("min(CASE WHEN kind=1 AND whole=1 THEN pos END) AS fw");
        for (int k = 1; k <= 12; ++k) {
            const QString K = QString::number(k);
            const QString covers = QStringLiteral("whole=0 AND lo<=%1 AND hi>=%1").arg(K);
            cols
                << QStringLiteral("min(CASE WHEN kind=1 AND %1 THEN pos END) AS p%2").arg(covers, K)
                << QStringLiteral("max(CASE WHEN kind=2 AND %1 THEN 1 ELSE 0 END) AS l%2")
                       .arg(covers, K);
        }
        s << QStringLiteral("CREATE TEMP TABLE rs AS SELECT %1 FROM rm GROUP BY code")
                 .arg(cols.join(QLatin1Char(',')));
        s << QStringLiteral("CREATE INDEX temp.rs_code ON rs (code)");
        QStringList sets;
        for (int k = 1; k <= 12; ++k) {
            const QString K = QString::number(k);
            sets << QStringLiteral(
                        "month%1=CASE WHEN rs.lw=1 THEN 2 WHEN rs.bw=1 OR rs.p%1 IS NOT NULL "
                        "THEN 1 WHEN rs.l%1=1 THEN 2 ELSE 0 END")
                        .arg(K)
                 << QStringLiteral(
                        "zj%1=CASE WHEN rs.fw IS NULL OR rs.p%1<rs.fw THEN (SELECT m.a FROM rm m "
                        "WHERE m.code=rs.code AND m.kind=1 AND m.pos=rs.p%1) END")
                        .arg(K);
        }
        sets << QStringLiteral("hj=CASE WHEN rs.bw=1 THEN rt.hj+rs.wsum ELSE rt.hj END");
        s << QStringLiteral("UPDATE rt SET %1 FROM rs WHERE rs.code=rt.fw_code")
                 .arg(sets.join(QLatin1Char(',')));
    }
    // Months up to the rent validity month that nothing else covers.
    {
        QStringList sets;
        for (int k = 1; k <= 12; ++k)
            sets << QStringLiteral("month%1=CASE WHEN month%1=0 AND %2<=%3 THEN 3 ELSE month%1 END")
                        .arg(QString::number(k), QString::number(q.year * 100 + k),
                             monthKey(QStringLiteral("zjyxq")));
        s << QStringLiteral("UPDATE rt SET %1 WHERE zjyxq IS NOT NULL")
                 .arg(sets.join(QLatin1Char(',')));
    }
    // Days from the start of each paid period to its payment, over all of the contract's bills.
    // The index keeps each bill's days; the expression must read exactly as the index has it.
    s << QStringLiteral(
        "UPDATE rt SET cjts=coalesce((SELECT sum(CAST(julianday(substr(c.cldate,1,10))-"
        "julianday(substr(c.cb_update,1,10)) AS INTEGER)) FROM cb c INDEXED BY "
        "cb_contract_payment_days WHERE c.fw_code=rt.fw_code AND c.hth=coalesce(rt.hth,'') AND "
        "c.isover=1),0) WHERE expand10=1");

    // Months in arrears and months paid ahead, counted from the query date.
    s << QStringLiteral("UPDATE rt SET dqqf=%1-%2 WHERE expand10=1 AND %3<>%4 AND %5<%6")
             .arg(qdIndex, monthIndex(QStringLiteral("zjyxq")), monthKey(QStringLiteral("zjyxq")),
                  QM, dayKey(QStringLiteral("zjyxq")), ReportSql::quoted(d.qd8));
    s << QStringLiteral("UPDATE rt SET dqys=%1-%2%3 WHERE expand10=1 AND %4>%5")
             .arg(monthIndex(QStringLiteral("zjyxq")), qdIndex,
                  collected ? QString() : QStringLiteral("-1"), dayKey(QStringLiteral("zjyxq")),
                  ReportSql::quoted(d.qd8));

    // Still to receive: the unpaid bills of the month (the first tenant name's group), else the
    // monthly rent.
    const QString dueBills = collected ? ReportSql::inMonth(QStringLiteral("c.zjyxq"), target)
                                       : QString(QStringLiteral("c.thismonth=") + target);
    s << QStringLiteral("DROP TABLE IF EXISTS temp.ru");
    s << QStringLiteral(
             "CREATE TEMP TABLE ru AS SELECT * FROM (SELECT r.fw_code AS code,c.lxr AS lxr,"
             "coalesce(sum(c.ysje),0) AS amount,%1,row_number() OVER (PARTITION BY r.fw_code "
             "ORDER BY c.lxr) AS n FROM rt r JOIN cb c ON c.fw_code=r.fw_code "
             "WHERE r.expand10=1 AND %2=%3 AND c.isover=0 AND %4 GROUP BY r.fw_code,c.lxr) "
             "WHERE n=1")
             .arg(sums(kBillFees, QStringLiteral("c")), monthKey(QStringLiteral("r.zjyxq")), target,
                  dueBills);
    s << QStringLiteral("UPDATE rt SET byws=ru.amount,sflx='收租水电',%1,khname=ru.lxr FROM ru "
                        "WHERE ru.code=rt.fw_code AND ru.amount>0")
             .arg(assign(kBillFees, QStringLiteral("ru")));
    s << QStringLiteral(
             "UPDATE rt SET byws=zj,sflx=CASE WHEN dqys>0 THEN '收租水电' ELSE '未抄表' END "
             "WHERE expand10=1 AND %1=%2 AND NOT EXISTS (SELECT 1 FROM ru WHERE "
             "ru.code=rt.fw_code AND ru.amount>0)")
             .arg(monthKey(QStringLiteral("zjyxq")), target);

    // Arrears and rent paid ahead as money.
    s << QStringLiteral("UPDATE rt SET dqqf=dqqf*zj WHERE expand10=1 AND dqqf<>0");
    s << QStringLiteral("UPDATE rt SET dqqf=dqqf+coalesce(yskye,0) WHERE expand10=1 AND "
                        "coalesce(yskye,0)<>0");
    s << QStringLiteral("UPDATE rt SET dqys=0 WHERE dqys<0");
    s << (collected
              ? QStringLiteral("UPDATE rt SET byws=0,dqys=dqys*zj WHERE expand10=1 AND dqys>0")
              : QStringLiteral("UPDATE rt SET dqys=dqys*zj WHERE expand10=1 AND dqys>0"));

    // Received in the month, for the rows that owe nothing or have paid ahead.
    const QString paidBills = collected ? ReportSql::inMonth(QStringLiteral("c.zjyxq"), QM)
                                        : QString(QStringLiteral("c.thismonth=") + QM);
    const QString checkInMonth = collected ? monthKey(QStringLiteral("l.zjyxq_zx"))
                                           : monthKey(QStringLiteral("l.startdate"));
    const QString checkInSums =
        QStringLiteral(
            "sum(l.hj) AS hj,sum(l.yjfy) AS yjfy,sum(l.sbyj) AS sbyj,sum(l.rzds) AS rzds,"
            "sum(l.rzqt) AS rzqt,") +
        sums(kCustomFees, QStringLiteral("l"));
    s << QStringLiteral("DROP TABLE IF EXISTS temp.r9")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rp")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rci")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rca")
      << QStringLiteral("DROP TABLE IF EXISTS temp.rco");
    s << QStringLiteral("CREATE TEMP TABLE r9 AS SELECT * FROM rt WHERE ev=0 AND "
                        "(coalesce(byws,0)+coalesce(dqqf,0)+coalesce(dqys,0)-yskye=0 OR dqys>0)");
    s << QStringLiteral("CREATE INDEX temp.r9_code ON r9 (fw_code)");
    s << QStringLiteral(
             "CREATE TEMP TABLE rp AS SELECT * FROM (SELECT r.fw_code AS code,c.lxr AS lxr,"
             "coalesce(sum(c.ssje),0) AS amount,%1,row_number() OVER (PARTITION BY r.fw_code "
             "ORDER BY c.lxr) AS n FROM r9 r JOIN cb c ON c.fw_code=r.fw_code "
             "WHERE c.isover=1 AND %2 GROUP BY r.fw_code,c.lxr) WHERE n=1")
             .arg(sums(kBillFees, QStringLiteral("c")), paidBills);
    // The month's check-in of the active contract: its first period-end group, and all of it.
    s << QStringLiteral("CREATE TEMP TABLE rci AS SELECT * FROM (SELECT r.fw_code AS code,%1,"
                        "l.zjyxq_zx AS zx,row_number() OVER (PARTITION BY r.fw_code ORDER BY "
                        "l.zjyxq_zx) AS n FROM r9 r JOIN client_into l ON l.fw_code=r.fw_code "
                        "WHERE l.istrue=1 AND %2=%3 GROUP BY r.fw_code,l.zjyxq_zx) WHERE n=1")
             .arg(checkInSums, checkInMonth, QM);
    s << QStringLiteral("CREATE TEMP TABLE rca AS SELECT r.fw_code AS code,%1 FROM r9 r "
                        "JOIN client_into l ON l.fw_code=r.fw_code WHERE l.istrue=1 AND %2=%3 "
                        "GROUP BY r.fw_code")
             .arg(checkInSums, checkInMonth, QM);
    // The month's check-out (its first tenant group).
    s << QStringLiteral(
             "CREATE TEMP TABLE rco AS SELECT * FROM (SELECT r.fw_code AS code,"
             "-coalesce(sum(t.tfje),0) AS refund,sum(t.thfz) AS thfz,-sum(t.yj) AS yj,%1,"
             "t.lxr AS lxr,t.lxdh AS lxdh,row_number() OVER (PARTITION BY r.fw_code ORDER BY "
             "t.lxr,t.lxdh,t.tfdate) AS n FROM r9 r JOIN tf t ON t.fw_code=r.fw_code "
             "WHERE %2=%3 GROUP BY r.fw_code,t.lxr,t.lxdh,t.tfdate) WHERE n=1")
             .arg(sums(kCheckOutFees, QStringLiteral("t")), monthKey(QStringLiteral("t.tfdate")),
                  QM);
    const QString received =
        QStringLiteral("coalesce((SELECT amount FROM rp WHERE rp.code=r.fw_code),0)");
    const QString groupHj =
        QStringLiteral("coalesce((SELECT hj FROM rci WHERE rci.code=r.fw_code),0)");
    const QString allHj =
        QStringLiteral("coalesce((SELECT hj FROM rca WHERE rca.code=r.fw_code),0)");
    // Check-out rows: when money came in, or the new tenant's check-in money did.
    s << QStringLiteral(
             "INSERT INTO rt (expand10,fw_id,bm_id,glc,%1,zj,khname,mj1,zjyxq,byws,dqqf,dj,"
             "dqys,nbbm,fw_code,bysf,sflx,fwzj,yj1,%2,ev,rk) "
             "SELECT 1,r.fw_id,r.bm_id,r.glc,%3,r.zj,o.lxr,o.lxdh,'1899-12-30',0,0,0,0,'已收',"
             "r.fw_code||'(退)',o.refund,'退房',o.thfz,o.yj,%4,1,r.fw_code "
             "FROM r9 r JOIN rco o ON o.code=r.fw_code WHERE %5>0 OR %6>0")
             .arg(monthList(QStringLiteral("month%k")), kCheckOutFees.join(QLatin1Char(',')),
                  monthList(QStringLiteral("r.month%k")),
                  prefixed(kCheckOutFees, QStringLiteral("o")).join(QLatin1Char(',')), received,
                  allHj);
    // Check-in rows: money came in and the month saw a check-in.
    s << QStringLiteral(
             "INSERT INTO rt (expand10,fw_id,bm_id,glc,khname,mj1,%1,zj,yskye,byws,dqqf,dj,"
             "dqys,nbbm,fw_code,bysf,sflx,fwzj,yj1,dsf,swf,%2,zjyxq,ev,rk) "
             "SELECT 1,r.fw_id,r.bm_id,r.glc,r.khname,r.mj1,%3,r.zj,0,0,0,0,0,'已收',"
             "r.fw_code||'(入)',i.hj,'入住',i.yjfy,i.sbyj,i.rzds,i.rzqt,%4,i.zx,2,r.fw_code "
             "FROM r9 r JOIN rci i ON i.code=r.fw_code WHERE %5>0 AND i.hj>0")
             .arg(monthList(QStringLiteral("month%k")), kCustomFees.join(QLatin1Char(',')),
                  monthList(QStringLiteral("r.month%k")),
                  prefixed(kCustomFees, QStringLiteral("i")).join(QLatin1Char(',')), received);
    // The room rows: the bills received, else the check-in money.
    s << QStringLiteral("UPDATE rt SET bysf=rp.amount,sflx='收租水电',%1,khname=rp.lxr FROM rp "
                        "WHERE rp.code=rt.fw_code AND rt.ev=0 AND rp.amount>0")
             .arg(assign(kBillFees, QStringLiteral("rp")));
    s << QStringLiteral(
             "UPDATE rt SET bysf=rca.hj,sflx='入住',fwzj=rca.yjfy,yj1=rca.sbyj,dsf=rca.rzds,"
             "swf=rca.rzqt,%1 FROM rca WHERE rca.code=rt.fw_code AND rt.ev=0 AND rca.hj>0 "
             "AND NOT EXISTS (SELECT 1 FROM rp "
             "WHERE rp.code=rt.fw_code AND rp.amount>0)")
             .arg(assign(kCustomFees, QStringLiteral("rca")));

    // Booking deposits held for empty rooms.
    s << QStringLiteral("UPDATE rt SET dj=d.amount FROM (SELECT code,sum(expand12) AS amount FROM "
                        "baseinfo WHERE flag=29 GROUP BY code) d WHERE d.code=rt.fw_code AND "
                        "rt.expand10=0 AND rt.ev=0 AND d.amount>0");

    // States; a later statement wins.
    s << QStringLiteral("UPDATE rt SET nbbm='空房' WHERE expand10=0");
    s << QStringLiteral("UPDATE rt SET nbbm='已收' WHERE expand10=1 AND bysf>0 AND sflx<>'退房'");
    s << QStringLiteral("UPDATE rt SET nbbm='未收' WHERE expand10=1 AND byws>0");
    s << QStringLiteral("UPDATE rt SET nbbm='已收' WHERE coalesce(nbbm,'')=''");
    s << QStringLiteral(
             "UPDATE rt SET nbbm='欠费',sflx='' WHERE expand10=1 AND sflx<>'退房' AND %1<%2")
             .arg(dayKey(QStringLiteral("zjyxq")), ReportSql::quoted(d.qd8));

    // Money of the empty rooms: a check-out of the month, then the bills ending in it.
    {
        QStringList outSets{QStringLiteral("bysf=o.refund"), QStringLiteral("sflx='退房'"),
                            QStringLiteral("fwzj=o.thfz"), QStringLiteral("yj1=o.yj")};
        outSets << assign(kCheckOutFees, QStringLiteral("o"));
        s << QStringLiteral(
                 "UPDATE rt SET %1 FROM (SELECT t.fw_code AS code,-coalesce(sum(t.tfje),0) "
                 "AS refund,sum(t.thfz) AS thfz,-sum(t.yj) AS yj,%2 FROM rt r CROSS JOIN tf t ON "
                 "t.fw_code=r.fw_code WHERE r.expand10=0 AND r.ev=0 AND %3=%4 GROUP BY "
                 "t.fw_code) o WHERE o.code=rt.fw_code AND rt.expand10=0 AND rt.ev=0")
                 .arg(outSets.join(QLatin1Char(',')), sums(kCheckOutFees, QStringLiteral("t")),
                      monthKey(QStringLiteral("t.tfdate")), QM);
        // Room by room through the index of bills by period end: a join would first sift
        // every bill of the office.
        const QStringList added = QStringList{QStringLiteral("fwzj")} + kCheckOutFees;
        const QString ending = QStringLiteral("FROM cb c WHERE c.fw_code=rt.fw_code AND ") +
                               ReportSql::inMonth(QStringLiteral("c.zjyxq"), QM);
        QStringList targets{QStringLiteral("bysf"), QStringLiteral("sflx")};
        QStringList values{QStringLiteral("coalesce(rt.bysf,0)+coalesce(sum(c.ssje),0)"),
                           QStringLiteral("'收租水电'")};
        for (const QString& c : added) {
            targets << c;
            values << QStringLiteral("coalesce(rt.%1,0)+coalesce(sum(c.%1),0)").arg(c);
        }
        s << QStringLiteral("UPDATE rt SET (%1)=(SELECT %2 %3) WHERE expand10=0 AND ev=0 AND "
                            "EXISTS (SELECT 1 %3)")
                 .arg(targets.join(QLatin1Char(',')), values.join(QLatin1Char(',')), ending);
    }

    // Into the working table, each room followed by its check-out and check-in rows.
    s << QStringLiteral("DELETE FROM start_month_yw");
    s << QStringLiteral("__fill__");
    for (const char* t : {"rt", "rb", "rl", "rm", "rs", "ru", "r9", "rp", "rci", "rca", "rco"})
        s << QStringLiteral("DROP TABLE IF EXISTS temp.") + QLatin1String(t);
    return s;
}

void run(Connection& connection, const QString& sql) {
    QSqlQuery q(connection.database());
    if (!q.exec(sql))
        ReportSql::fail(sql, q);
}

QStringList workingColumns(Connection& connection) {
    QStringList cols;
    QSqlQuery q(connection.database());
    if (!q.exec(QStringLiteral("PRAGMA table_info(start_month_yw)")))
        ReportSql::fail(QStringLiteral("PRAGMA table_info(start_month_yw)"), q);
    while (q.next())
        cols << q.value(1).toString();
    return cols;
}

} // namespace

Dates fill(Connection& connection, const Query& query,
           const std::function<void(int, int)>& progress) {
    const Dates d = datesFor(query.year, query.month, query.today);
    QStringList list = statements(query, d);
    QStringList cols = workingColumns(connection);
    cols.removeAll(QStringLiteral("xh"));
    const QString fillSql =
        QStringLiteral("INSERT INTO start_month_yw (%1,xh) SELECT %1,row_number() OVER "
                       "(ORDER BY bm_id,rk,ev) FROM rt ORDER BY bm_id,rk,ev")
            .arg(cols.join(QLatin1Char(',')));
    list[list.indexOf(QStringLiteral("__fill__"))] = fillSql;
    // The per-room tables are looked up by room number.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        static const QRegularExpression made(
            QStringLiteral("^CREATE TEMP TABLE (rb|rl|ru|rp|rci|rca|rco) AS"));
        const QRegularExpressionMatch m = made.match(list[i]);
        if (m.hasMatch())
            list.insert(
                i + 1, QStringLiteral("CREATE INDEX temp.%1_code ON %1 (code)").arg(m.captured(1)));
    }

    // The room record's rent validity date less its days of notice, as the table carries it
    // (the date arithmetic of the statements); only the rooms whose value changes are written.
    list.prepend(QStringLiteral("UPDATE baseinfo SET zjyxq_ys=jet_sub(zjyxq,tq_ts) WHERE flag=4 "
                                "AND expand10=1 AND zjyxq_ys IS NOT jet_sub(zjyxq,tq_ts)"));
    const int total = int(list.size());
    // The temporary tables carry no statistics, so the planner takes them for large and builds
    // a throw-away index over every bill rather than use the bills' own indexes for the few
    // thousand rooms; it is told not to for these statements.
    struct NoAutomaticIndex {
        Connection& c;
        explicit NoAutomaticIndex(Connection& connection) : c(connection) {
            run(c, QStringLiteral("PRAGMA automatic_index=OFF"));
        }
        ~NoAutomaticIndex() {
            QSqlQuery q(c.database());
            q.exec(QStringLiteral("PRAGMA automatic_index=ON"));
        }
    } noAutomaticIndex(connection);
    Transaction tx(connection);
    for (int i = 0; i < list.size(); ++i) {
        run(connection, list[i]);
        if (progress)
            progress(i + 1, total);
    }
    if (!tx.commit())
        throw SqlError(QStringLiteral("COMMIT"), QStringLiteral("提交失败"));
    return d;
}

QString displaySql() {
    return QStringLiteral("select * from start_month_yw order by bm_id,xh");
}

QColor monthColour(int code, int k, bool occupied, const QString& paidUntil, const Dates& dates,
                   int shownYear) {
    switch (code) {
    case 1:
        return QColor(0, 0, 255); // blue
    case 2:
        return QColor(255, 255, 0); // yellow
    case 3:
        return QColor(192, 192, 192); // silver
    default:
        break;
    }
    if (code != 0 || !occupied || paidUntil.isEmpty() || !dates.qd.isValid())
        return {};
    QString key = paidUntil.left(10);
    key.remove(QLatin1Char('-'));
    if (key < dates.qd8 && dates.qd.month() >= k && shownYear <= dates.qd.year())
        return QColor(255, 0, 0); // red: a month that should have been paid by now
    return {};
}

QColor stateColour(const QString& state) {
    if (state == QStringLiteral("未收"))
        return QColor(255, 255, 0);
    if (state == QStringLiteral("空房"))
        return QColor(255, 0, 255);
    if (state == QStringLiteral("欠费"))
        return QColor(255, 0, 0);
    return {};
}

QColor unpaidColour(double monthlyRent, double stillToReceive) {
    if (monthlyRent > 0 && stillToReceive == monthlyRent)
        return QColor(255, 0, 0);
    return {};
}

MonthSums monthSums(Connection& connection, int year) {
    MonthSums m;
    const QString y = QString::number(year);
    const QString receivable = QStringLiteral("SELECT thismonth-") + y +
                               QStringLiteral("00,sum(ysje) FROM cb WHERE thismonth BETWEEN ") + y +
                               QStringLiteral("01 AND ") + y +
                               QStringLiteral("12 GROUP BY thismonth");
    const QString received =
        QStringLiteral("SELECT CAST(substr(cldate,6,2) AS INTEGER),sum(ssje) FROM cb "
                       "WHERE isover=1 AND cldate>='%1-01-01' AND cldate<'%2-01-01' "
                       "GROUP BY substr(cldate,6,2)")
            .arg(y, QString::number(year + 1));
    for (int pass = 0; pass < 2; ++pass) {
        const QString sql = pass == 0 ? receivable : received;
        QSqlQuery q(connection.database());
        if (!q.exec(sql))
            ReportSql::fail(sql, q);
        while (q.next()) {
            const int k = q.value(0).toInt();
            if (k >= 1 && k <= 12)
                (pass == 0 ? m.receivable : m.received)[size_t(k - 1)] += q.value(1).toDouble();
        }
    }
    return m;
}

QList<Column> columns() {
    const RuntimeSettings& s = RuntimeSettings::instance();
    auto name = [](const QString& set, const QString& fallback) {
        return set.isEmpty() ? fallback : set;
    };
    QList<Column> c{{QStringLiteral("glc"), QStringLiteral("楼栋号")},
                    {QStringLiteral("fw_code"), QStringLiteral("房号")},
                    {QStringLiteral("khname"), QStringLiteral("客户名称")}};
    static const char* months[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (int k = 1; k <= 12; ++k)
        c.append({QStringLiteral("month%1").arg(k), QString::fromUtf8(months[k - 1])});
    c.append({{QStringLiteral("nbbm"), QStringLiteral("状态")},
              {QStringLiteral("sflx"), QStringLiteral("收费类型")},
              {QStringLiteral("bysf"), QStringLiteral("已收金额"), true},
              {QStringLiteral("byws"), QStringLiteral("未收金额"), true},
              {QStringLiteral("dqqf"), QStringLiteral("欠费租金"), true},
              {QStringLiteral("dqys"), QStringLiteral("预收租金"), true},
              {QStringLiteral("zj"), QStringLiteral("每月租金"), true},
              {QStringLiteral("zjyxq"), QStringLiteral("租金有效期")},
              {QStringLiteral("mj1"), QStringLiteral("联系电话")},
              {QStringLiteral("fwzj"), QStringLiteral("应收租金"), true},
              {QStringLiteral("yj1"), QStringLiteral("收取押金"), true},
              {QStringLiteral("lsfy"), name(s.ls, RuntimeSettings::defaultColdWaterName()), true},
              {QStringLiteral("ydfy"), name(s.db, RuntimeSettings::defaultElectricityName()), true},
              {QStringLiteral("dsf"), name(s.field0, QStringLiteral("费用1")), true},
              {QStringLiteral("swf"), name(s.field01, QStringLiteral("费用2")), true},
              {QStringLiteral("field1"), name(s.field1, QStringLiteral("费用3")), true},
              {QStringLiteral("field2"), name(s.field2, QStringLiteral("费用4")), true}});
    return c;
}

} // namespace ReceivableTable
