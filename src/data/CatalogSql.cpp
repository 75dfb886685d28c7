/*
 * Builds Access-dialect statements from a numbered catalogue for the data layer. Parameters go
 * through SqlText: p1 as a number for id comparisons, p1 and p2 escaped between quotes for texts.
 * An unknown number gives an empty string. The bill entries 20, 22 and 24 share billSelect's
 * column list, which adds the operator and the time as literal columns, and the three-argument
 * overload fills these from RuntimeSettings and Clock.
 */
#include "data/CatalogSql.h"
#include "services/Clock.h"

#include "data/RuntimeSettings.h"
#include "data/SqlText.h"

#include <QDateTime>

namespace {

// The caller's FROM must name cb as a and baseinfo as c, plus client_into as b when withLease adds
// the lease columns.
QString billSelect(const QString& op, const QString& now, bool withLease) {
    QString s = QStringLiteral("select c.expand20 as cmemo,");
    if (withLease)
        s += QStringLiteral("c.expand1 as mj,b.startdate,b.enddate,");
    // Each range is two Cstr texts joined by '至'. iif blanks both ranges when a.fwzj is negative.
    s +=
        QStringLiteral("a.*,iif(a.fwzj<0,'',Cstr(a.cb_update)+'至'+Cstr(a.zjyxq)) as myrq,"
                       "iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,'") +
        SqlText::escaped(op) + QStringLiteral("' as kdr,'") + SqlText::escaped(now) +
        QStringLiteral("' as kdrq");
    return s;
}

} // namespace

QString CatalogSql(int number, const QString& p1, const QString& p2, const QString& op,
                   const QString& now) {
    // n1 is pasted unquoted into id comparisons, so only SqlText::number's output goes there; t1
    // and t2 go between single quotes.
    const QString n1 = SqlText::number(p1);
    const QString t1 = SqlText::escaped(p1);
    const QString t2 = SqlText::escaped(p2);
    switch (number) {
    case 3:
        return QStringLiteral("select * from client_into where istrue = true and jzlx_id = ") + n1;
    case 4:
        return QStringLiteral("select * from tf where id=") + n1;
    case 5:
        // A null expand1 is compared as '', so an empty p2 matches rows whose expand1 is null or
        // empty.
        return QStringLiteral("select * from baseinfo where flag = 9 and code = '") + t1 +
               QStringLiteral("' and iif(isnull(expand1),'',expand1) ='") + t2 +
               QStringLiteral("'");
    case 7:
        return QStringLiteral(
                   "select a.*,b.expand13,b.expand14,b.expand5,b.z1,b.z2,b.z3,b.z4,b.zjyxq as yxq,"
                   "b.yskye as jy,b.bm_id as bm from client_into a,baseinfo b where a.fw_id=b.id "
                   "and "
                   "a.istrue = true and a.fw_id = ") +
               n1;
    case 12:
        // The only entry that is not a select: it clears istrue on every client_into row of the
        // given fw_id.
        return QStringLiteral("update client_into set istrue=false where fw_id = ") + n1;
    case 13:
        return QStringLiteral("select * from cb where isover = false and fw_id =") + n1;
    case 18:
        return QStringLiteral("select a.*,b.expand2,b.expand4,b.name from client_into a,baseinfo b "
                              "where b.flag=2 "
                              "and a.kh_id=b.id and a.istrue=true and a.fw_id = ") +
               n1;
    case 19:
        return QStringLiteral(
                   "select a.*,b.expand2,b.expand4,b.name,c.expand1 as mj,c.expand20 as "
                   "fwmemo,d.code as "
                   "addr,c.z2,c.z3 from client_into a,baseinfo b,baseinfo c,baseinfo d where "
                   "c.expand7=d.expand4 and c.flag=4 and a.fw_id=c.id and b.flag=2 and "
                   "a.kh_id=b.id and "
                   "a.istrue=true and a.fw_id = ") +
               n1;
    case 20:
        return billSelect(op, now, false) +
               QStringLiteral(" from cb a,baseinfo c where c.flag=4 and a.fw_id=c.id and a.id = ") +
               n1;
    case 22:
        // Entry 22 takes no parameter: it lists each bill with isover false and iscb true of every
        // active lease. Entry 24 is the same narrowed to one bill id.
        return billSelect(op, now, true) +
               QStringLiteral(" from cb a,client_into b,baseinfo c where b.istrue=true and "
                              "a.fw_id=b.fw_id and "
                              "a.isover=false and a.iscb=true and c.flag=4 and a.fw_id=c.id");
    case 24:
        return billSelect(op, now, true) +
               QStringLiteral(
                   " from cb a,client_into b,baseinfo c where b.istrue=true and a.fw_id=b.fw_id "
                   "and "
                   "a.isover=false and a.iscb=true and c.flag=4 and a.fw_id=c.id and a.id = ") +
               n1;
    case 42:
        return QStringLiteral("select "
                              "a.jzlx,a.isdsf,a.isswf,a.isls,a.kh_id,a.fwzj,a.jfdate,a.jznum,a."
                              "rzds,a.rzqt,b.* "
                              "from client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and "
                              "a.istrue=true and "
                              "a.fw_id = ") +
               n1;
    case 43:
        return QStringLiteral("select * from baseinfo where flag=2 and id=") + n1;
    case 69:
        // Takes no parameter.
        return QStringLiteral(
            "select * from baseinfo where flag=4 and expand10=false order by bm_id");
    default:
        return {};
    }
}

QString CatalogSql(int number, const QString& p1, const QString& p2) {
    // The time is formatted yyyy-MM-dd HH:mm:ss and, like the operator name, appears in the bill
    // entries as the columns kdrq and kdr.
    return CatalogSql(number, p1, p2, RuntimeSettings::instance().operatorName,
                      Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
