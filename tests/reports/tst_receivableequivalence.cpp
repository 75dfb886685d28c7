// The twelve-month table computed over the whole office must give, row by row and column by
// column, what the office's original room-by-room procedure gives. That procedure is kept here,
// statement by statement in the Access dialect, as the reference.
#include "ConnectedHome.h"
#include "OfficeGenerator.h"

#include "data/AccessSql.h"
#include "data/JetFunctions.h"
#include "data/Transaction.h"
#include "reports/ReceivableTable.h"
#include "services/Clock.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

QString t(const char* text) {
    return QString::fromUtf8(text);
}

// Builds an expression giving the year and two-digit month of x as yyyyMM text; a March value
// gives the year followed by '03', so these texts sort in month order.
QString ym(const QString& x) {
    return QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),"
                          "cstr(month(%1))))")
        .arg(x);
}
// Extends ym with the two-digit day, giving yyyyMMdd text that compares in day order.
QString ymd(const QString& x) {
    return ym(x) +
           QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))").arg(x);
}
// Repeats a pattern for k from 1 to 12 and joins with commas; 'month%k' gives month1,...,month12,
// and '0' gives twelve zeros for the matching value list.
QString months(const QString& pattern) {
    QStringList p;
    for (int k = 1; k <= 12; ++k)
        p << QString(pattern).replace(QLatin1String("%k"), QString::number(k));
    return p.join(QLatin1Char(','));
}

using Row = QVariantMap;

// The procedure, one room at a time.
class Reference {
public:
    explicit Reference(Connection& c) : m_c(c) {}

    // Fills start_month_yw for one month one statement at a time: it stages a row per let room and
    // per empty room, marks month coverage, computes arrear months (dqqf) and months due ahead
    // (dqys), fills this month's due and collected amounts, adds check-out and check-in rows, and
    // finally sets each row's status label in nbbm.
    void run(int Y, int M, bool collected, const QString& building, const QDate& today) {
        const QDate first(Y, M, 1);
        // The query day is today's day clipped to the month's length, so a today on the 31st
        // against a 30-day month gives the 30th.
        const QDate qd(Y, M, qMin(today.day(), first.daysInMonth()));
        QM = first.toString(QStringLiteral("yyyyMM"));
        QD8 = qd.toString(QStringLiteral("yyyyMMdd"));
        QDs = qd.toString(QStringLiteral("yyyy-MM-dd"));
        NM = qd.addMonths(1).toString(QStringLiteral("yyyyMM"));
        this->Y = Y;
        // zjyxq_ys is refreshed before staging, since the staged rows copy it.
        exec(QStringLiteral(
            "update baseinfo set zjyxq_ys=zjyxq-tq_ts where flag=4 and expand10=true"));
        // The working table is emptied first, so each run builds it from nothing.
        exec(QStringLiteral("delete * from start_month_yw"));
        // A blank building means no filter; otherwise rooms whose expand7 contains the text are
        // kept, so '2' also matches '12'.
        const QString filter =
            building.trimmed().isEmpty()
                ? QString()
                : QStringLiteral(" and iif(isnull(a.expand7),'',a.expand7) like '%") + building +
                      QStringLiteral("%'");
        // Let rooms are staged one row per active lease joined on the room code, with all twelve
        // month flags set to 0.
        exec(
            QStringLiteral(
                "insert into start_month_yw (sflx,tfdate,mj,jfdate,hth,mj1,hj,fw_id,fw_code,"
                "glc,yskye,zjyxq,bm_id,startdate,enddate,jzlx,yj,khname,zj,zlq,htze,"
                "expand10,tp,zjyxq_ys,") +
            months(QStringLiteral("month%k")) +
            QStringLiteral(
                ") select '入住',a.expand9,iif(isnull(a.expand1),0,a.expand1),b.jfdate,b.hth,"
                "b.lxdh,b.hj,a.id,a.code,a.expand30,iif(isnull(a.yskye),0,a.yskye),a.zjyxq,"
                "a.bm_id,b.startdate,b.enddate,b.jzlx,b.sbyj,b.zkhname,a.expand5,"
                "DATEDIFF(\"m\",b.startdate,b.enddate),b.bszj,a.expand10,a.tp,a.zjyxq_ys,") +
            months(QStringLiteral("0")) +
            QStringLiteral(" from baseinfo a,client_into b where a.code=b.fw_code and a.flag=4 and "
                           "b.istrue=true") +
            filter + QStringLiteral(" order by a.bm_id"));
        // Empty rooms get a row with room fields only; the lease columns stay null.
        exec(QStringLiteral(
                 "insert into start_month_yw (tfdate,mj,fw_id,fw_code,glc,bm_id,expand10,tp,") +
             months(QStringLiteral("month%k")) +
             QStringLiteral(
                 ") select a.expand9,iif(isnull(a.expand1),0,a.expand1),a.id,a.code,a.expand30,"
                 "a.bm_id,a.expand10,a.tp,") +
             months(QStringLiteral("0")) +
             QStringLiteral(" from baseinfo a where a.flag=4 and a.expand10=false") + filter);

        // For each staged row, months of year Y get flag 1 from settled bills, flag 2 from the
        // lease span and flag 3 up to the paid-until month; partial-year marks only set flags
        // still 0, so earlier marks win.
        for (const Row& r : open(QStringLiteral("select * from start_month_yw"))) {
            const QString room = r.value("fw_code").toString();
            const QString hth = r.value("hth").toString();
            // sum adds up, over the room's settled bills, the days between cb_update and cldate;
            // it is stored in cjts only for let rooms.
            qint64 sum = 0;
            for (const Row& b :
                 open(QStringLiteral("select fw_code,fwzj,") + ym("cb_update") +
                      QStringLiteral(" as s,") + ym("zjyxq") +
                      QStringLiteral(" as e,DateDiff(\"d\",cb_update,cldate) as ts from cb "
                                     "where isover=true and fw_code='") +
                      room + QStringLiteral("' and hth='") + hth +
                      QStringLiteral("' order by thismonth"))) {
                markMonths(room, b.value("s").toString(), b.value("e").toString(), b.value("fwzj"),
                           1);
                sum += b.value("ts").toLongLong();
            }
            if (r.value("expand10").toInt() == 1)
                exec(QStringLiteral("update start_month_yw set cjts=%1 where fw_code='%2'")
                         .arg(sum)
                         .arg(room));
            // The lease span runs from startdate to zjyxq_zx; flag 2 writes no amounts, so hj
            // passed here is not written.
            for (const Row& l :
                 open(QStringLiteral("select hj,") + ym("startdate") + QStringLiteral(" as s,") +
                      ym("zjyxq_zx") + QStringLiteral(" as e from client_into where fw_code='") +
                      room + QStringLiteral("' and hth='") + hth + QStringLiteral("'")))
                markMonths(room, l.value("s").toString(), l.value("e").toString(), l.value("hj"),
                           2);
            if (r.value("zjyxq").isNull())
                continue; // the statement below has no month to compare with
            // Z is the paid-until as yyyyMM text.
            const QString Z = QDate::fromString(r.value("zjyxq").toString().left(10), Qt::ISODate)
                                  .toString(QStringLiteral("yyyyMM"));
            // Month k gets flag 3 when the literal Y followed by the two-digit k, compared as a
            // number, is at or before Z and the flag is still 0.
            for (int k = 1; k <= 12; ++k)
                exec(QStringLiteral(
                         "update start_month_yw set month%1=3 where fw_code='%2' and %3%4<=%5 "
                         "and month%1=0")
                         .arg(k)
                         .arg(room)
                         .arg(Y)
                         .arg(k, 2, 10, QLatin1Char('0'))
                         .arg(Z));
        }

        // dqqf first holds the number of month boundaries from the paid-until to the query day,
        // for let rooms whose paid-until is before the query day and outside the query month; it
        // becomes money later.
        exec(QStringLiteral("update start_month_yw set dqqf=DATEDIFF(\"m\",zjyxq,'") + QDs +
             QStringLiteral("') where expand10=true and ") + ym("zjyxq") + QStringLiteral("<>'") +
             QM + QStringLiteral("' and ") + ymd("zjyxq") + QStringLiteral("<'") + QD8 +
             QStringLiteral("'"));
        // dqys counts months from the query day to a paid-until after it; on the due-date basis it
        // is one month fewer.
        exec(QStringLiteral("update start_month_yw set dqys=DATEDIFF(\"m\",'") + QDs +
             (collected ? QStringLiteral("',zjyxq)") : QStringLiteral("',zjyxq)-1")) +
             QStringLiteral(" where expand10=true and ") + ymd("zjyxq") + QStringLiteral(">'") +
             QD8 + QStringLiteral("'"));

        // On the collected basis the rooms whose paid-until falls next month are due; otherwise
        // those whose paid-until falls in the query month.
        const QString target = collected ? NM : QM;
        const QString feeSums = QStringLiteral(
            "sum(fwzj),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),sum(dsf),sum(swf),sum(field1),"
            "sum(field2),sum(field3),sum(field4),sum(field5),sum(field6),sum(ft_sf),sum(ft_df),sum("
            "znj)");
        // feeCols names, in feeSums order, the columns that receive the sixteen sums; in the bill
        // query column 0 is the due total, so fee i is at i+1.
        const QStringList feeCols = {"fwzj",   "rsfy",   "lsfy",   "ydfy",   "mqfy",   "dsf",
                                     "swf",    "field1", "field2", "field3", "field4", "field5",
                                     "field6", "ft_sf",  "ft_df",  "znj"};
        // A due room takes its due amounts from open bills when their total is positive; otherwise
        // rent zj stands in, with the fee type chosen by whether months remain due ahead.
        for (const Row& r :
             open(QStringLiteral("select * from start_month_yw where expand10=true and ") +
                  ym("zjyxq") + QStringLiteral("='") + target + QStringLiteral("'"))) {
            const QString room = r.value("fw_code").toString();
            const QList<QVariantList> u = openList(
                QStringLiteral("select iif(isnull(sum(ysje)),0,sum(ysje)),") + feeSums +
                QStringLiteral(",lxr from cb where isover=false and ") +
                (collected ? QString(ym("zjyxq") + QStringLiteral("='") + NM + QStringLiteral("'"))
                           : QString(QStringLiteral("thismonth=") + QM)) +
                QStringLiteral(" and fw_code='") + room + QStringLiteral("' group by lxr"));
            if (!u.isEmpty() && u[0][0].toDouble() > 0) {
                QStringList sets{QStringLiteral("byws=") + lit(u[0][0]),
                                 QStringLiteral("sflx='收租水电'")};
                for (int i = 0; i < feeCols.size(); ++i)
                    sets << feeCols[i] + QLatin1Char('=') + lit(u[0][i + 1]);
                // Index 17 is lxr, after the total and the sixteen fees.
                sets << QStringLiteral("khname=") + lit(u[0][17]);
                exec(QStringLiteral("update start_month_yw set ") + sets.join(QLatin1Char(',')) +
                     QStringLiteral(" where fw_code='") + room + QStringLiteral("'"));
            } else if (r.value("dqys").toDouble() > 0) {
                exec(QStringLiteral(
                         "update start_month_yw set byws=zj,sflx='收租水电' where fw_code='") +
                     room + QStringLiteral("'"));
            } else {
                exec(QStringLiteral(
                         "update start_month_yw set byws=zj,sflx='未抄表' where fw_code='") +
                     room + QStringLiteral("'"));
            }
        }

        // Arrear months become money: 3 months at zj 800 gives 2400; any yskye balance is then
        // added.
        exec(QStringLiteral(
            "update start_month_yw set dqqf=dqqf*zj where expand10=true and dqqf<>0"));
        exec(QStringLiteral("update start_month_yw set dqqf=dqqf+iif(isnull(yskye),0,yskye) where "
                            "expand10=true and iif(isnull(yskye),0,yskye)<>0"));
        // Negative months ahead are clamped to 0 before conversion.
        exec(QStringLiteral("update start_month_yw set dqys=0 where dqys<0"));
        // Months ahead become money on both bases; on the collected basis those rows also lose
        // their current due (byws=0).
        exec(collected
                 ? QStringLiteral(
                       "update start_month_yw set byws=0,dqys=dqys*zj where expand10=true "
                       "and dqys>0")
                 : QStringLiteral("update start_month_yw set dqys=dqys*zj where expand10=true and "
                                  "dqys>0"));

        const QString ciMonth = collected ? ym("zjyxq_zx") : ym("startdate");
        const QString ciSums =
            QStringLiteral("sum(hj),sum(yjfy),sum(sbyj),sum(rzds),sum(rzqt),sum(field1),"
                           "sum(field2),sum(field3),sum(field4),sum(field5),sum(field6)");
        const QStringList outFees = {"dsf",    "swf",    "field1", "field2", "field3", "field4",
                                     "field5", "field6", "rsfy",   "lsfy",   "ydfy",   "mqfy"};
        // Rows that net to zero or have months due ahead are checked for this month's payments,
        // check-outs and check-ins.
        for (const Row& r : open(QStringLiteral("select * from start_month_yw where "
                                                "iif(isnull(byws),0,byws)+iif(isnull(dqqf),0,dqqf)+"
                                                "iif(isnull(dqys),0,dqys)-yskye=0 or dqys>0"))) {
            const QString room = r.value("fw_code").toString();
            const QList<QVariantList> p = openList(
                QStringLiteral("select iif(isnull(sum(ssje)),0,sum(ssje)),") + feeSums +
                QStringLiteral(",lxr from cb where isover=true and ") +
                (collected ? QString(ym("zjyxq") + QStringLiteral("='") + QM + QStringLiteral("'"))
                           : QString(QStringLiteral("thismonth=") + QM)) +
                QStringLiteral(" and fw_code='") + room + QStringLiteral("' group by lxr"));
            // K is the room's paid total for the month, 0 when there are no settled bills.
            const double K = p.isEmpty() ? 0 : p[0][0].toDouble();
            // co's columns: negated tfje sum, thfz sum, negated yj sum, the twelve outFees sums at
            // 3 to 14, then lxr and lxdh at 15 and 16.
            const QList<QVariantList> co = openList(
                QStringLiteral(
                    "select -iif(isnull(sum(tfje)),0,sum(tfje)),sum(thfz),-sum(yj),sum(dsf),"
                    "sum(swf),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),"
                    "sum(field6),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy),lxr,lxdh from tf "
                    "where fw_code='") +
                room + QStringLiteral("' and ") + ym("tfdate") + QStringLiteral("='") + QM +
                QStringLiteral("' group by lxr,lxdh,fw_code,tfdate"));
            // Adds a separate row for the check-out, with fw_code as the room plus a suffix, month
            // flags copied from the staged row, due fields zeroed and a fixed literal as zjyxq.
            auto insertCheckOut = [&] {
                const QVariantList& o = co[0];
                QStringList cols{"expand10", "fw_id", "bm_id", "glc"},
                    vals{"true", lit(r.value("fw_id")), lit(r.value("bm_id")), lit(r.value("glc"))};
                for (int k = 1; k <= 12; ++k) {
                    cols << QStringLiteral("month%1").arg(k);
                    vals << lit(r.value(QStringLiteral("month%1").arg(k)));
                }
                cols << "zj"
                     << "khname"
                     << "mj1"
                     << "zjyxq"
                     << "byws"
                     << "dqqf"
                     << "dj"
                     << "dqys"
                     << "nbbm"
                     << "fw_code"
                     << "bysf"
                     << "sflx"
                     << "fwzj"
                     << "yj1";
                vals << lit(r.value("zj")) << lit(o[15]) << lit(o[16])
                     << QStringLiteral("#1899-12-30#") << "0"
                     << "0"
                     << "0"
                     << "0" << t("'已收'") << QLatin1Char('\'') + room + t("(退)'") << lit(o[0])
                     << t("'退房'") << lit(o[1]) << lit(o[2]);
                for (int i = 0; i < outFees.size(); ++i) {
                    cols << outFees[i];
                    vals << lit(o[i + 3]);
                }
                exec(QStringLiteral("insert into start_month_yw (") + cols.join(QLatin1Char(',')) +
                     QStringLiteral(") values (") + vals.join(QLatin1Char(',')) + QLatin1Char(')'));
            };
            // i holds the eleven ciSums values plus zjyxq_zx at 11; i[0] goes to bysf, the rest in
            // ciSums order to fwzj through field6, and i[11] to zjyxq.
            auto insertCheckIn = [&](const QVariantList& i) {
                QStringList cols{"expand10", "fw_id", "bm_id", "glc", "khname", "mj1"},
                    vals{"true",
                         lit(r.value("fw_id")),
                         lit(r.value("bm_id")),
                         lit(r.value("glc")),
                         lit(r.value("khname")),
                         lit(r.value("mj1"))};
                for (int k = 1; k <= 12; ++k) {
                    cols << QStringLiteral("month%1").arg(k);
                    vals << lit(r.value(QStringLiteral("month%1").arg(k)));
                }
                cols << "zj"
                     << "yskye"
                     << "byws"
                     << "dqqf"
                     << "dj"
                     << "dqys"
                     << "nbbm"
                     << "fw_code"
                     << "bysf"
                     << "sflx"
                     << "fwzj"
                     << "yj1"
                     << "dsf"
                     << "swf"
                     << "field1"
                     << "field2"
                     << "field3"
                     << "field4"
                     << "field5"
                     << "field6"
                     << "zjyxq";
                vals << lit(r.value("zj")) << "0"
                     << "0"
                     << "0"
                     << "0"
                     << "0" << t("'已收'") << QLatin1Char('\'') + room + t("(入)'") << lit(i[0])
                     << t("'入住'") << lit(i[1]) << lit(i[2]) << lit(i[3]) << lit(i[4]) << lit(i[5])
                     << lit(i[6]) << lit(i[7]) << lit(i[8]) << lit(i[9]) << lit(i[10])
                     << lit(i[11]);
                exec(QStringLiteral("insert into start_month_yw (") + cols.join(QLatin1Char(',')) +
                     QStringLiteral(") values (") + vals.join(QLatin1Char(',')) + QLatin1Char(')'));
            };
            // With payments this month, a check-out and a positive check-in each become extra
            // rows, and the staged row takes the paid amounts.
            if (K > 0) {
                const QList<QVariantList> ci = openList(
                    QStringLiteral("select ") + ciSums +
                    QStringLiteral(",zjyxq_zx from client_into where istrue=true and fw_code='") +
                    room + QStringLiteral("' and ") + ciMonth + QStringLiteral("='") + QM +
                    QStringLiteral("' group by zjyxq_zx"));
                if (!ci.isEmpty() && ci[0][0].toDouble() > 0) {
                    if (!co.isEmpty())
                        insertCheckOut();
                    insertCheckIn(ci[0]);
                } else if (!co.isEmpty()) {
                    insertCheckOut();
                }
                // p is nonempty here, since K is positive only when p has a row.
                QStringList sets{QStringLiteral("bysf=") + lit(p[0][0]),
                                 QStringLiteral("sflx='收租水电'")};
                for (int i = 0; i < feeCols.size(); ++i)
                    sets << feeCols[i] + QLatin1Char('=') + lit(p[0][i + 1]);
                sets << QStringLiteral("khname=") + lit(p[0][17]);
                exec(QStringLiteral("update start_month_yw set ") + sets.join(QLatin1Char(',')) +
                     QStringLiteral(" where fw_code='") + room + QStringLiteral("'"));
            } else {
                // Without payments, a positive check-in total is written onto the staged row
                // itself rather than into a new row.
                const QList<QVariantList> ci =
                    openList(QStringLiteral("select ") + ciSums +
                             QStringLiteral(" from client_into where istrue=true and fw_code='") +
                             room + QStringLiteral("' and ") + ciMonth + QStringLiteral("='") + QM +
                             QStringLiteral("'"));
                if (!ci.isEmpty() && ci[0][0].toDouble() > 0) {
                    if (!co.isEmpty())
                        insertCheckOut();
                    const QVariantList& i = ci[0];
                    exec(QStringLiteral(
                             "update start_month_yw set bysf=%1,sflx='入住',fwzj=%2,yj1=%3,dsf=%4,"
                             "swf=%5,field1=%6,field2=%7,field3=%8,field4=%9,")
                             .arg(lit(i[0]), lit(i[1]), lit(i[2]), lit(i[3]), lit(i[4]), lit(i[5]),
                                  lit(i[6]), lit(i[7]), lit(i[8])) +
                         QStringLiteral("field5=") + lit(i[9]) + QStringLiteral(",field6=") +
                         lit(i[10]) + QStringLiteral(" where fw_code='") + room +
                         QStringLiteral("'"));
                }
            }
        }

        // Empty rooms get dj from the sum of expand12 over flag-29 rows with the room's code, when
        // positive.
        for (const Row& r :
             open(QStringLiteral("select * from start_month_yw where expand10=false"))) {
            const QString room = r.value("fw_code").toString();
            const QList<QVariantList> dj = openList(
                QStringLiteral("select sum(expand12) from baseinfo where flag=29 and code='") +
                room + QStringLiteral("' group by code"));
            if (!dj.isEmpty() && dj[0][0].toDouble() > 0)
                exec(QStringLiteral("update start_month_yw set dj=") + lit(dj[0][0]) +
                     QStringLiteral(" where fw_code='") + room + QStringLiteral("'"));
        }

        // Status labels are set in order, later statements overriding earlier ones: empty rooms,
        // rows with bysf, rows with byws, rows still blank, then let rooms whose paid-until is
        // before the query day.
        exec(QStringLiteral("update start_month_yw set nbbm='空房' where expand10=false"));
        exec(QStringLiteral(
            "update start_month_yw set nbbm='已收' where expand10=true and bysf>0 and "
            "sflx<>'退房'"));
        exec(
            QStringLiteral("update start_month_yw set nbbm='未收' where expand10=true and byws>0"));
        exec(QStringLiteral(
            "update start_month_yw set nbbm='已收' where iif(isnull(nbbm),'',nbbm)=''"));
        exec(QStringLiteral("update start_month_yw set nbbm='欠费',sflx='' where expand10=true and "
                            "sflx<>'退房' and ") +
             ymd("zjyxq") + QStringLiteral("<'") + QD8 + QStringLiteral("'"));

        // Empty rooms then take this month's check-out totals and add the sums of bills whose
        // paid-until month is the query month.
        for (const Row& r :
             open(QStringLiteral("select * from start_month_yw where expand10=false"))) {
            const QString room = r.value("fw_code").toString();
            const QList<QVariantList> o = openList(
                QStringLiteral(
                    "select count(*),-iif(isnull(sum(tfje)),0,sum(tfje)),sum(thfz),-sum(yj),"
                    "sum(dsf),sum(swf),sum(field1),sum(field2),sum(field3),sum(field4),sum(field5),"
                    "sum(field6),sum(rsfy),sum(lsfy),sum(ydfy),sum(mqfy) from tf where fw_code='") +
                room + QStringLiteral("' and ") + ym("tfdate") + QStringLiteral("='") + QM +
                QStringLiteral("'"));
            // count(*) with no group by always yields one row, so o[0] exists even when there are
            // no check-outs.
            if (o[0][0].toInt() > 0) {
                QStringList sets{QStringLiteral("bysf=") + lit(o[0][1]), t("sflx='退房'"),
                                 QStringLiteral("fwzj=") + lit(o[0][2]),
                                 QStringLiteral("yj1=") + lit(o[0][3])};
                for (int i = 0; i < outFees.size(); ++i)
                    sets << outFees[i] + QLatin1Char('=') + lit(o[0][i + 4]);
                exec(QStringLiteral("update start_month_yw set ") + sets.join(QLatin1Char(',')) +
                     QStringLiteral(" where fw_code='") + room + QStringLiteral("'"));
            }
            // added pairs ssje with bysf and each other sum with the column of the same name; the
            // loop maps index 0 to bysf.
            const QStringList added = QStringList{"ssje", "fwzj"} + outFees;
            QStringList s;
            for (const QString& c : added)
                s << QStringLiteral("sum(") + c + QLatin1Char(')');
            const QList<QVariantList> b = openList(
                QStringLiteral("select count(*),") + s.join(QLatin1Char(',')) +
                QStringLiteral(" from cb where fw_code='") + room + QStringLiteral("' and ") +
                ym("zjyxq") + QStringLiteral("='") + QM + QStringLiteral("'"));
            if (b[0][0].toInt() > 0) {
                QStringList sets{t("sflx='收租水电'")};
                for (int i = 0; i < added.size(); ++i) {
                    const QString col = i == 0 ? QStringLiteral("bysf") : added[i];
                    // Null sums add 0 and null columns count as 0, so a room with no prior amounts
                    // ends with just the bill sums.
                    sets << QStringLiteral("%1=iif(isnull(%1),0,%1)+").arg(col) +
                                lit(b[0][i + 1].isNull() ? QVariant(0) : b[0][i + 1]);
                }
                exec(QStringLiteral("update start_month_yw set ") + sets.join(QLatin1Char(',')) +
                     QStringLiteral(" where fw_code='") + room + QStringLiteral("'"));
            }
        }
    }

private:
    // S and E are yyyyMM texts of a span; months of year Y inside it get flag C and, unless C is
    // 2, the amount in zjk. With S in Y at month 3 and E after Y, months 3 to 12 are marked; a
    // span from before Y to after it sets all twelve flags unconditionally and adds the amount to
    // hj.
    void markMonths(const QString& room, const QString& S, const QString& E, const QVariant& A,
                    int C) {
        // Missing ends or a span ending before it starts mark nothing.
        if (S.isEmpty() || E.isEmpty() || E.toLongLong() < S.toLongLong())
            return;
        const QString y = QString::number(Y);
        const QString sy = S.left(4), ey = E.left(4);
        const QString a = A.isNull() ? QString() : Jet::numberText(A.toDouble());
        auto mark = [&](int from, int to) {
            for (int k = from; k <= to; ++k)
                exec(QStringLiteral("update start_month_yw set month%1=%2").arg(k).arg(C) +
                     (C == 2 ? QString() : QStringLiteral(",zj%1=").arg(k) + a) +
                     QStringLiteral(" where fw_code='") + room +
                     QStringLiteral("' and month%1=0").arg(k));
        };
        // Four-digit year texts compare in the same order as the numbers.
        if (sy == y)
            mark(S.right(2).toInt(), ey == y ? E.right(2).toInt() : 12);
        else if (sy < y && ey == y)
            mark(1, E.right(2).toInt());
        else if (sy < y && ey > y)
            exec(QStringLiteral("update start_month_yw set ") +
                 months(QStringLiteral("month%k=%1").arg(C)) +
                 (C == 2 ? QString() : QStringLiteral(",hj=hj+") + a) +
                 QStringLiteral(" where fw_code='") + room + QStringLiteral("'"));
    }

    // Renders a value as a statement literal: null, numbers in the number text used throughout,
    // anything else single-quoted with quotes doubled, so a'b becomes 'a''b'.
    static QString lit(const QVariant& v) {
        if (v.isNull())
            return QStringLiteral("null");
        switch (v.typeId()) {
        case QMetaType::Double:
            return Jet::numberText(v.toDouble());
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toString();
        default:
            return QLatin1Char('\'') +
                   v.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        }
    }

    // Failing statements are passed over, as the procedure does.
    void exec(const QString& sql) {
        QSqlQuery q(m_c.database());
        AccessSql::exec(q, sql);
    }
    // Returns rows keyed by column name; unlike exec, a failed read stops the run and prints the
    // statement.
    QList<Row> open(const QString& sql) {
        QSqlQuery q(m_c.database());
        if (!AccessSql::exec(q, sql))
            qFatal("%s", qPrintable(sql));
        QList<Row> rows;
        while (q.next()) {
            Row r;
            for (int i = 0; i < q.record().count(); ++i)
                r.insert(q.record().fieldName(i), q.value(i));
            rows << r;
        }
        return rows;
    }
    // Returns rows by position, so repeated unaliased sum() columns stay addressable by index.
    QList<QVariantList> openList(const QString& sql) {
        QSqlQuery q(m_c.database());
        if (!AccessSql::exec(q, sql))
            qFatal("%s", qPrintable(sql));
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            rows << r;
        }
        return rows;
    }

    Connection& m_c;
    // Y and the four period texts are set by run and read by markMonths and the statements: QM is
    // the query month as yyyyMM, QD8 and QDs the query day as yyyyMMdd and ISO text, NM the
    // following month.
    int Y = 0;
    QString QM, QD8, QDs, NM;
};

// Every row of the working table as text, by room number; numbers in their shortest form.
QStringList snapshot(Connection& c) {
    QSqlQuery q(c.database());
    q.exec(QStringLiteral("select * from start_month_yw order by fw_code"));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QString name = q.record().fieldName(i);
            if (name == QLatin1String("xh"))
                continue;
            const QVariant v = q.value(i);
            // Doubles and 64-bit integers share one number text, so a value read back as either
            // type gives the same cell.
            QString text = v.isNull() ? QStringLiteral("NULL")
                           : (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
                               ? Jet::numberText(v.toDouble())
                               : v.toString();
            cells << name + QLatin1Char('=') + text;
        }
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

class TestReceivableEquivalence : public QObject {
    Q_OBJECT
private slots:
    // One 300-room, 24-month office is generated with a fixed seed and shared by every row, so
    // each comparison runs on the same data.
    void initTestCase() {
        OfficeGenerator::Params p;
        p.rooms = 300;
        p.months = 24;
        p.seed = 7;
        p.today = QDate(2026, 6, 15);
        QString error;
        QVERIFY2(OfficeGenerator::generate(m_office.home.dbPath(), p, nullptr, &error),
                 qPrintable(error));
    }
    void cleanupTestCase() { Clock::reset(); }

    void sameTable_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("collected");
        QTest::addColumn<QString>("building");
        QTest::addColumn<QDate>("today");
        QTest::newRow("this month") << 2026 << 6 << false << QString() << QDate(2026, 6, 15);
        QTest::newRow("this month, collected")
            << 2026 << 6 << true << QString() << QDate(2026, 6, 15);
        QTest::newRow("a year back") << 2025 << 6 << false << QString() << QDate(2026, 6, 15);
        QTest::newRow("a year back, collected")
            << 2025 << 5 << true << QString() << QDate(2026, 6, 15);
        // The query day is clipped to the 30th, which tests the clipping in run.
        QTest::newRow("31st, a 30-day month")
            << 2026 << 4 << false << QString() << QDate(2026, 5, 31);
        // Keeps only buildings whose expand7 contains '2'.
        QTest::newRow("one building")
            << 2026 << 5 << false << QStringLiteral("2") << QDate(2026, 6, 15);
    }
    // The reference fills the table first and its snapshot is kept; ReceivableTable::fill then
    // fills the same table and each row is compared in room order, so a mismatch names the first
    // differing row.
    void sameTable() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, collected);
        QFETCH(QString, building);
        QFETCH(QDate, today);
        Connection& c = m_office.dm.connection();
        Clock::setToday(today);
        {
            Transaction tx(c); // one commit for the thousands of statements of the procedure
            Reference(c).run(year, month, collected, building, today);
            QVERIFY(tx.commit());
        }
        const QStringList expected = snapshot(c);
        // More than ten rows makes sure the comparison is not between two nearly empty tables.
        QVERIFY(expected.size() > 10);
        ReceivableTable::fill(
            c, {year, month,
                collected ? ReceivableTable::Basis::Collected : ReceivableTable::Basis::DueDate,
                building, today});
        const QStringList actual = snapshot(c);
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i)
            QCOMPARE(actual[i], expected[i]);
    }

private:
    ConnectedHome m_office;
};

QTEST_GUILESS_MAIN(TestReceivableEquivalence)
#include "tst_receivableequivalence.moc"
