/*
 * Refills the working table dzday from four kinds of records and supplies the statement and
 * columns used to show it. fill builds its statements in a fixed order: clear dzday, add check-ins
 * from client_into, add check-outs from tf, copy the reading date into cb.cldate where that is
 * null, add paid bills from cb, then add expenses from baseinfo rows with flag 23. All of them run
 * inside one Transaction on the given connection. displaySql then filters dzday by substring, and
 * columns() gives the captions, using the names set in RuntimeSettings where there are any.
 */
#include "reports/AccountJournal.h"

#include "data/Connection.h"
#include "data/RuntimeSettings.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "reports/ReportSql.h"
#include "services/Prompt.h"

#include <QSqlQuery>
#include <QStringList>

namespace AccountJournal {

namespace {

// Wraps each column in sum() and joins the results with commas; {field1,field2} gives
// "sum(field1),sum(field2)", and an empty list gives an empty string.
QString sums(const QStringList& cols) {
    QStringList out;
    for (const QString& c : cols)
        out << QStringLiteral("sum(%1)").arg(c);
    return out.join(QLatin1Char(','));
}

// The six custom fee columns; each of the first three source tables is summed into dzday under
// these same names, so each of those tables must have them.
const QStringList kCustom = {QStringLiteral("field1"), QStringLiteral("field2"),
                             QStringLiteral("field3"), QStringLiteral("field4"),
                             QStringLiteral("field5"), QStringLiteral("field6")};

} // namespace

bool fill(Connection& connection, const QDate& start, const QDate& end) {
    // The range is checked before any statement is built, so a reversed range leaves dzday
    // untouched.
    if (start > end) {
        showInfo(QStringLiteral("开始日期不能大于结束日期"));
        return false;
    }
    // Whole days: dates are stored as yyyy-mm-dd texts, a time may follow.
    const QString from = ReportSql::quoted(start.toString(QStringLiteral("yyyy-MM-dd")));
    // The end bound is the day after the last day, used with <, so for a last day D a record
    // stamped with a time later on D still falls inside.
    const QString until = ReportSql::quoted(end.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    auto within = [&](const QString& column) {
        // %1 appears twice, so a single column argument fills both sides of the range test.
        return QStringLiteral("%1>=%2 AND %1<%3").arg(column, from, until);
    };
    const QString custom = kCustom.join(QLatin1Char(','));
    QStringList list;
    list << QStringLiteral("DELETE FROM dzday");
    // Check-ins: the deposit sbyj fills both cqgf and yj, and grouping by tenant, office, room and
    // the day key gives one line per tenant, room and day.
    list << QStringLiteral(
                "INSERT INTO dzday (czy,fw_code,glc,khname,cqgf,%1,yj,zj,dsf,qtf,ssje,ysje,czf,"
                "thismonth,gz) SELECT '入住',fw_code,glc,zkhname,sum(sbyj),%2,sum(sbyj),"
                "sum(yjfy),sum(rzds),sum(rzqt),sum(hj),sum(ysje),sum(czje),%3,sum(yskye) "
                "FROM client_into WHERE %4 GROUP BY zkhname,glc,fw_code,%3")
                .arg(custom, sums(kCustom), ReportSql::dayKey(QStringLiteral("kdrq")),
                     within(QStringLiteral("kdrq")));
    // Check-outs: the deposit and the refund are written negated, since that money is paid back,
    // and yj is set to 0.
    list << QStringLiteral(
                "INSERT INTO dzday (czy,fw_code,khname,glc,cqgf,wyj,%1,yj,ssje,ysje,lsf,rsf,df,"
                "mqf,zj,dsf,qtf,thismonth,wsfy) SELECT '退房',fw_code,lxr,glc,-sum(yj),"
                "sum(wyj),%2,0,-sum(tfje),-sum(tfje),sum(lsfy),sum(rsfy),sum(ydfy),sum(mqfy),"
                "sum(thfz),sum(dsf),sum(swf),%3,sum(yskye) FROM tf WHERE %4 "
                "GROUP BY lxr,glc,fw_code,%3")
                .arg(custom, sums(kCustom), ReportSql::dayKey(QStringLiteral("tfdate")),
                     within(QStringLiteral("tfdate")));
    // Must run before the paid-bills insert below, which filters and groups on cldate; bills
    // without a payment date would otherwise drop out of the journal.
    list << QStringLiteral("UPDATE cb SET cldate=cbdatetime WHERE cldate IS NULL");
    // Only bills with isover=1 are counted; the balance brought forward (up_yskye) goes into wsfy.
    list << QStringLiteral(
                "INSERT INTO dzday (czy,fw_code,khname,wsfy,glc,%1,ssje,ysje,lsf,rsf,df,mqf,zj,"
                "dsf,qtf,znj,thismonth,gz) SELECT '租金水电',fw_code,lxr,sum(up_yskye),glc,%2,"
                "sum(ssje),sum(ysje),sum(lsfy),sum(rsfy),sum(ydfy),sum(mqfy),sum(fwzj),"
                "sum(dsf),sum(swf),sum(znj),%3,sum(yskye) FROM cb WHERE isover=1 AND %4 "
                "GROUP BY lxr,glc,fw_code,%3")
                .arg(custom, sums(kCustom), ReportSql::dayKey(QStringLiteral("cldate")),
                     within(QStringLiteral("cldate")));
    // Expenses: the amount expand12 is counted negative in the received and receivable columns and
    // positive in wh and zcxm, and zdb is written into sfr.
    list << QStringLiteral(
                "INSERT INTO dzday (czy,wh,ssje,ysje,thismonth,sfr,zcxm) SELECT '其他支出',"
                "sum(expand12),-sum(expand12),-sum(expand12),%1,zdb,sum(expand12) "
                "FROM baseinfo WHERE flag=23 AND %2 "
                "GROUP BY zdb,expand24,expand20,name,expand2,expand9")
                .arg(ReportSql::dayKey(QStringLiteral("expand9")),
                     within(QStringLiteral("expand9")));

    Transaction tx(connection);
    for (const QString& sql : list) {
        // Each statement gets a fresh QSqlQuery on the connection's database, and a failing one is
        // handed to ReportSql::fail together with its text.
        QSqlQuery q(connection.database());
        if (!q.exec(sql))
            ReportSql::fail(sql, q);
    }
    if (!tx.commit())
        throw SqlError(QStringLiteral("COMMIT"), QStringLiteral("提交失败"));
    return true;
}

QString displaySql(const QString& room, const QString& name, const QString& item) {
    // iif(isnull(col),'',col) turns a null into '', so a blank search text ('%%') still matches
    // rows where that column is empty; the text goes through SqlText::escaped before it is placed
    // between the % signs.
    auto like = [](const QString& column, const QString& text) -> QString {
        return QStringLiteral("iif(isnull(") + column + QStringLiteral("),'',") + column +
               QStringLiteral(") like '%") + SqlText::escaped(text) + QStringLiteral("%'");
    };
    return QStringLiteral("select * from dzday  where ") + like(QStringLiteral("fw_code"), room) +
           QStringLiteral(" and ") + like(QStringLiteral("khname"), name) +
           QStringLiteral(" and ") + like(QStringLiteral("czy"), item) +
           QStringLiteral(" order by thismonth,fw_code");
}

QList<Column> columns() {
    const RuntimeSettings& s = RuntimeSettings::instance();
    // A blank configured name falls back to the built-in one; only the cold-water and electricity
    // captions get "费用" appended.
    auto name = [](const QString& set, const QString& fallback) {
        return set.isEmpty() ? fallback : set;
    };
    return {{QStringLiteral("thismonth"), QStringLiteral("收费日期")},
            {QStringLiteral("fw_code"), QStringLiteral("房号")},
            {QStringLiteral("khname"), QStringLiteral("客户名称")},
            {QStringLiteral("czy"), QStringLiteral("费用项目")},
            {QStringLiteral("ysje"), QStringLiteral("应收金额"), true},
            {QStringLiteral("zj"), QStringLiteral("租金"), true},
            {QStringLiteral("cqgf"), QStringLiteral("押金"), true},
            {QStringLiteral("lsf"),
             name(s.ls, RuntimeSettings::defaultColdWaterName()) + QStringLiteral("费用"), true},
            {QStringLiteral("df"),
             name(s.db, RuntimeSettings::defaultElectricityName()) + QStringLiteral("费用"), true},
            {QStringLiteral("dsf"), name(s.field0, QStringLiteral("费用1")), true},
            {QStringLiteral("qtf"), name(s.field01, QStringLiteral("费用2")), true},
            {QStringLiteral("field1"), name(s.field1, QStringLiteral("费用3")), true},
            {QStringLiteral("field2"), name(s.field2, QStringLiteral("费用4")), true},
            {QStringLiteral("wh"), QStringLiteral("其他支出"), true}};
}

} // namespace AccountJournal
