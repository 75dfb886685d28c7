/*
 * Builds the SQL and the grid column lists for four browse views: readings, payments, check-ins
 * and check-outs. Readings and payments filter the numeric month key thismonth between two values
 * made with MonthKey. Check-ins and check-outs compare eight-digit yyyymmdd texts, which Ymd
 * builds from the stored date and ymdText from the chosen day. Columns lays out each view's grid
 * from small helpers that set the money, footer and yes/no flags, and takes the meter and fee
 * captions from RuntimeSettings.
 */
#include "reports/BrowseQueries.h"

#include "data/RuntimeSettings.h"
#include "data/SqlText.h"

namespace BrowseQueries {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QString likeBoth(const QString& room, const QString& internalCode) {
    // Filters both the internal code fwcode and the room code fw_code by substring; a blank text
    // gives '%%', and nulls are read as '', so an empty filter keeps every row.
    return s(" and iif(isnull(fwcode),'',fwcode) like '%") +
           SqlText::likeText(internalCode.trimmed()) +
           s("%' and iif(isnull(fw_code),'',fw_code) like '%") + SqlText::likeText(room.trimmed()) +
           s("%'");
}

QString ymdText(const QDate& day) {
    // The same eight-digit form Ymd builds, so the text comparison follows day order.
    return SqlText::quoted(day.toString(s("yyyyMMdd")));
}

Column col(const QString& caption, const char* field, bool visible = true) {
    Column c;
    c.caption = caption;
    c.field = s(field);
    c.visible = visible;
    return c;
}

// A money column is summed in the footer unless summed is false; then it has no footer at all.
Column money(const QString& caption, const char* field, bool visible = true, bool summed = true) {
    Column c = col(caption, field, visible);
    c.money = true;
    if (summed)
        c.footer = Footer::Sum;
    return c;
}

// A counted column shows a row count in the footer, with footerCaption such as 抄表数：.
Column counted(Column c, const QString& footerCaption = {}) {
    c.footer = Footer::Count;
    c.footerCaption = footerCaption;
    return c;
}

Column yesNo(Column c) {
    c.flag = true;
    return c;
}

Column summed(Column c) {
    c.footer = Footer::Sum;
    return c;
}

QString nameOr(const QString& name, const char* fallback) {
    return name.trimmed().isEmpty() ? s(fallback) : name;
}

// The two fixed fees and the six custom fees; custom fees 3..6 are hidden.
QList<Column> fees(const RuntimeSettings& n, bool summedFees) {
    // summedFees applies to all eight fees; a custom fee with no configured name is captioned by
    // its field name, such as "field3".
    QList<Column> out;
    out << money(nameOr(n.feeName(0), "卫生费"), "dsf", true, summedFees)
        << money(nameOr(n.feeName(-1), "其他费"), "swf", true, summedFees);
    for (int i = 1; i <= 6; ++i) {
        const QByteArray field = "field" + QByteArray::number(i);
        out << money(nameOr(n.feeName(i), field.constData()), field.constData(), i <= 2,
                     summedFees);
    }
    return out;
}

} // namespace

QString Title(Kind kind) {
    switch (kind) {
    case Kind::Readings:
        return s("抄表浏览");
    case Kind::Payments:
        return s("收费浏览");
    case Kind::CheckIns:
        return s("客户入住浏览");
    case Kind::CheckOuts:
        return s("退房浏览");
    }
    // Reached only by a value outside the four kinds, which gives an empty title.
    return {};
}

QString MonthKey(int year, int month) {
    // The month is padded to two digits, so year Y and month 3 give Y followed by "03", and keys
    // compare in month order.
    return QString::number(year) + QString::number(month).rightJustified(2, QLatin1Char('0'));
}

QString MonthRangeError(int startKey, int endKey) {
    // An empty string means the range is acceptable; otherwise the text is the message to show.
    return startKey > endKey ? s("开始月份不能大于结束月份!") : QString();
}

QString Ymd(const QString& x) {
    // Builds the year followed by a two-digit month and a two-digit day using cstr, cint and iif
    // in the SQL; month 3, day 9 gives "03" and "09", so every result has eight digits and
    // compares in day order as text.
    return s("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))+"
             "Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))")
        .arg(x);
}

QString ReadingsSql(int startKey, int endKey, const QString& room, const QString& internalCode) {
    // The tenant's name stands in for the id, as the client list would show it.
    return s("select *,jzlx as lx,(select name from baseinfo k where k.flag=2 and k.id=cb.kh_id) "
             "as khname from cb where thismonth >= ") +
           QString::number(startKey) + s(" and thismonth <= ") + QString::number(endKey) +
           likeBoth(room, internalCode) + s(" order by bm_id");
}

QString PaymentsSql(int startKey, int endKey, const QString& room, const QString& internalCode) {
    // Same month range and filters as the readings, but only bills with isover true.
    return s("select * from cb where isover = true and thismonth >= ") + QString::number(startKey) +
           s(" and thismonth <= ") + QString::number(endKey) + likeBoth(room, internalCode) +
           s(" order by bm_id");
}

QString CheckInsSql(const QDate& from, const QDate& to, const QString& room,
                    const QString& internalCode) {
    // Both days are inclusive, with the newest check-in first.
    return s("select * from client_into  where ") + Ymd(s("kdrq")) + s(" >=") + ymdText(from) +
           s(" and ") + Ymd(s("kdrq")) + s(" <=") + ymdText(to) + likeBoth(room, internalCode) +
           s(" order by kdrq desc");
}

QString CheckOutsSql(const QDate& from, const QDate& to) {
    // Check-outs have no room or internal-code filter and no ordering.
    return s("select * from tf where ") + Ymd(s("tfdate")) + s(" >=") + ymdText(from) + s(" and ") +
           Ymd(s("tfdate")) + s(" <=") + ymdText(to);
}

QList<Column> Columns(Kind kind, const RuntimeSettings& n) {
    // A blank configured meter name falls back to its built-in name.
    const QString rs = nameOr(n.rs, "热水"), ls = nameOr(n.ls, "冷水"), db = nameOr(n.db, "电表"),
                  mq = nameOr(n.mq, "煤气");
    QList<Column> c;
    switch (kind) {
    case Kind::Readings:
        // Readings: the row counts are on month and room, monthly rent is shown but not summed,
        // and only the usage columns are summed.
        c << counted(col(s("抄表月份"), "thismonth"), s("抄表数："))
          << counted(col(s("房号"), "fw_code")) << col(s("管理处"), "glc", false)
          << col(s("内部编码"), "fwcode", false) << col(s("上次抄表月份"), "upthismonth")
          << col(s("客户名称"), "khname") << col(s("收费类型"), "lx")
          << money(s("房屋租金"), "fwzj", true, false) << col(s("结算时间"), "jfdate")
          << col(rs + s("刻度"), "rs", false) << summed(col(rs + s("用量"), "rsyl", false))
          << col(ls + s("刻度"), "ls") << summed(col(ls + s("用量"), "lsyl"))
          << col(db + s("刻度"), "df") << summed(col(db + s("用量"), "ydl"))
          << col(mq + s("刻度"), "mq", false) << summed(col(mq + s("用量"), "mqyl", false))
          << col(s("抄表人"), "oprman_cb") << yesNo(col(s("是否缴费"), "isover"));
        break;
    case Kind::Payments:
        // Payments: amounts and fees are summed in the footer, except the financial amount
        // received, which is hidden and not summed.
        c << counted(col(s("房号"), "fw_code"), s("房间数："))
          << counted(col(s("抄表月份"), "thismonth")) << money(s("应收金额"), "ysje")
          << money(s("财务实收金额"), "ssje", false, false) << col(s("财务收费日期"), "cldate")
          << col(s("上次抄表月份"), "upthismonth") << col(s("客户名称"), "lxr")
          << money(s("租金"), "fwzj") << money(rs + s("费用"), "rsfy", false)
          << money(ls + s("费用"), "lsfy") << money(db + s("费用"), "ydfy")
          << money(mq + s("费用"), "mqfy", false) << fees(n, true)
          << money(s("滞纳金"), "znj", false);
        break;
    case Kind::CheckIns:
        // Check-ins use rzds and rzqt for the two fixed fees, and none of the fees is summed.
        c << counted(col(s("管理处"), "glc", false), s("记录数："))
          << counted(col(s("房号"), "fw_code")) << col(s("内部编码"), "fwcode", false)
          << col(s("客户名称"), "zkhname") << col(s("收费类型"), "jzlx")
          << money(s("应收金额"), "ysje") << money(s("财务实收金额"), "hj", false)
          << money(s("收取押金"), "sbyj") << money(s("收取租金"), "yjfy")
          << col(s("财务收费日期"), "kdrq") << money(s("每月租金"), "fwzj", true, false)
          << col(s("租金有效期"), "zjyxq") << col(s("合同开始日期"), "startdate")
          << col(s("合同结束日期"), "enddate") << col(s("结算时间"), "jfdate")
          << col(rs + s("刻度"), "rs", false) << col(ls + s("刻度"), "ls")
          << col(db + s("刻度"), "df") << col(mq + s("刻度"), "mq", false)
          << money(nameOr(n.feeName(0), "卫生费"), "rzds", true, false)
          << money(nameOr(n.feeName(-1), "其他费"), "rzqt", true, false);
        for (int i = 1; i <= 6; ++i) {
            const QByteArray field = "field" + QByteArray::number(i);
            // Only custom fees 1 and 2 are visible, as in fees().
            c << money(nameOr(n.feeName(i), field.constData()), field.constData(), i <= 2, false);
        }
        c << col(s("详细说明"), "memo");
        break;
    case Kind::CheckOuts:
        // Check-outs: every money column, the fees included, is shown without a sum; only the two
        // counted columns have footers.
        c << counted(col(s("管理处"), "glc", false), s("退房数："))
          << counted(col(s("房号"), "fw_code")) << col(s("联系人"), "lxr")
          << col(s("收费类型"), "jzlx") << money(s("每月租金"), "fwzj", true, false)
          << money(s("财务退还金额"), "tfje", true, false) << col(s("退房日期"), "tfdate")
          << money(s("应退押金"), "yj", true, false) << money(s("应收租金"), "thfz", true, false)
          << money(rs + s("费用"), "rsfy", false, false)
          << money(s("上次结余"), "yskye", false, false)
          << money(ls + s("费用"), "lsfy", true, false)
          << money(db + s("费用"), "ydfy", true, false)
          << money(mq + s("费用"), "mqfy", false, false) << fees(n, false);
        break;
    }
    return c;
}

} // namespace BrowseQueries
