/*
 * Computes the home page figures row by row, so the set-based results of HomeReminders can be
 * checked against them. compute fills the scratch tables wcb and wcb1 in a fixed order, looks up
 * readings one room at a time, and reads every counter and list into a Figures value. setBased
 * reads the same counters and lists from HomeReminders. Both sides pass each dataset through rows
 * and cell, so numbers, nulls and text become identical strings on both sides. sorted gives row
 * lists one fixed order when the SQL order of the two sides may differ.
 */
#pragma once

// The home page's counters and lists computed the long way, one statement per room through the
// working tables wcb and wcb1, as the figures are defined. The tests compare the set-based
// statements of HomeReminders with it.

#include "app/HomeReminders.h"
#include "data/CatalogSql.h"
#include "data/Dataset.h"
#include "data/JetFunctions.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"

#include <QList>
#include <QStringList>

namespace HomeReference {

using Rows = QList<QStringList>;

inline QString cell(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Jet::numberText(v.toDouble());
    default:
        return v.toString();
    }
}

// The rows of a dataset, the named columns only.
inline Rows rows(Dataset& ds, const QStringList& columns) {
    Rows out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList line;
        for (const QString& c : columns) {
            const int i = ds.fieldIndex(c);
            // A column the query did not return stops the whole run at once. Without this, a
            // renamed field would be compared as if it were missing data.
            if (i < 0)
                qFatal("no column %s", qPrintable(c));
            line << cell(ds.valueAt(r, i));
        }
        out << line;
    }
    return out;
}

// Orders rows by their cells joined with tabs, which gives a fixed order for lists whose SQL order
// is not set. The list is taken by value, so the caller's copy is left untouched.
inline Rows sorted(Rows r) {
    std::sort(r.begin(), r.end(), [](const QStringList& a, const QStringList& b) {
        return a.join('\t') < b.join('\t');
    });
    return r;
}

// One run's results: three counters and five lists. Each list row is already turned into strings
// by rows, so two Figures can be compared field by field.
struct Figures {
    int reminderCount = 0;
    Rows reminders, unread, read, arrears, empty;
    int arrearsCount = 0, emptyCount = 0;
};

// An arrears row has nine cells. The first six come from the baseinfo query. compute appends the
// last three from the lease in the order zkhname, lxdh, jzlx.
const QStringList kArrearsColumns = {"glc", "fw_code", "fwzj", "kh_id", "zjyxq",
                                     "ts",  "zkhname", "lxdh", "jzlx"};
const QStringList kEmptyColumns = {"id", "code", "expand7", "expand1", "expand4", "expand5"};

// Steps a yyyyMM month back by one month. When iscb is false, it steps back by the rent period
// named in type instead: 2, 3, 6 or 12 months for the four recognised names, and 1 for any other
// text. A step that reaches month 0 wraps to month 12 of the year before, so 202402 stepped back 3
// gives 202311. The result is padded back to six digits.
inline QString previousMonth(const QString& month, const QString& type, bool iscb) {
    int y = month.left(4).toInt();
    int m = month.mid(4, 2).toInt();
    int n = 1;
    if (!iscb) {
        if (type == QStringLiteral("双月交租"))
            n = 2;
        else if (type == QStringLiteral("季度交租"))
            n = 3;
        else if (type == QStringLiteral("半年交租"))
            n = 6;
        else if (type == QStringLiteral("年交租"))
            n = 12;
    }
    for (int i = 0; i < n; ++i) {
        if (--m == 0) {
            m = 12;
            --y;
        }
    }
    return QString::number(y) + (m < 10 ? QStringLiteral("0") : QString()) + QString::number(m);
}

// The steps run in this order. The counter is computed first. Then wcb and wcb1 are refilled for
// the lists, and each wcb room's readings are written in from a lookup. Last come the read list
// and the arrears and empty figures, which are queried without the scratch tables. Any ExecSql
// failure ends the run through qFatal.
inline Figures compute(TDM& dm, const QDate& day, bool qxcb, bool iscb) {
    // The working tables are scratch: one transaction, rolled back, keeps the loop quick.
    Transaction scratch(dm.connection());
    TclassDataType& sql = AllClasses().dataType;
    // ds holds single results and lists. loop holds the wcb rooms being walked. one holds the
    // per-room lookup and is reused later for the active leases in the arrears step.
    Dataset ds(&dm.connection()), loop(&dm.connection()), one(&dm.connection());
    auto exec = [&](const QString& s) {
        if (!sql.ExecSql(s, ds))
            qFatal("reference failed: %s", qPrintable(s));
    };
    // today is a quoted yyyy-MM-dd literal and month is yyyyMM. d is the number of days in the
    // month: it replaces a due day of 0 and caps any later due day. For any day in February 2024,
    // d is 29.
    const QString today = QLatin1Char('\'') + day.toString(QStringLiteral("yyyy-MM-dd")) + '\'';
    const QString month = day.toString(QStringLiteral("yyyyMM"));
    const QString d = QString::number(day.daysInMonth());
    // Builds yyyyMM from b.zjyxq, with a leading zero for months below 10, and ends in '=' so that
    // appending month compares it with the current month. A zjyxq in March 2024 gives 202403.
    const QString monthKey = QStringLiteral(
        "Cstr(year(b.zjyxq))+Cstr(iif(cint(month(b.zjyxq))<10,'0'+cstr(month(b.zjyxq)),"
        "cstr(month(b.zjyxq))))=");
    Figures f;

    // The counter.
    exec(QStringLiteral("delete * from wcb"));
    // Counter rooms are those with baseinfo flag 4, expand10 true and zjyxq in this month, that
    // have an istrue lease and no cb row with this month.
    exec(QStringLiteral(
             "insert into wcb(fw_id,kh_id,jfdate) select a.fw_id,a.kh_id,iif(a.jfdate=0,") +
         d + QStringLiteral(",a.jfdate) from client_into a,baseinfo b where a.fw_id=b.id and ") +
         monthKey + month +
         QStringLiteral(
             " and b.flag=4 and a.fw_id not in (select fw_id from cb where thismonth = ") +
         month + QStringLiteral(") and a.istrue=true and b.expand10=true"));
    // Due days past the month's end are capped at d before ts is derived from them, so a due day
    // of 31 in April is taken as 30.
    exec(QStringLiteral("update wcb set jfdate=") + d + QStringLiteral(" where jfdate>") + d);
    // ts is the number of days from today to this month's due day, built as year-month-jfdate. The
    // counter keeps rooms with ts from 0 to 5: on the 10th, a due day of 15 counts and 16 does
    // not.
    exec(QStringLiteral("update wcb set ts=DATEDIFF(\"d\", ") + today + QStringLiteral(",CDate('") +
         day.toString(QStringLiteral("yyyy")) + QStringLiteral("'+'-'+'") +
         day.toString(QStringLiteral("MM")) + QStringLiteral("'+'-'+CStr(jfdate)))"));
    sql.OpenSql(QStringLiteral("select count(*) from wcb where ts>=0 and ts<=5"), ds);
    f.reminderCount = ds.valueAt(0, 0).toInt();

    // The reminder page.
    exec(QStringLiteral("delete * from wcb"));
    exec(QStringLiteral("delete * from wcb1"));
    QString fill =
        QStringLiteral(
            "insert into wcb(fw_id,kh_id,glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,"
            "kdrq,enddate,zjyxq) select a.fw_id,a.kh_id,a.glc,a.fw_code,a.zkhname,a.fwzj,"
            "iif(a.jfdate=0,") +
        d +
        QStringLiteral(",a.jfdate),a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq from "
                       "client_into a,baseinfo b");
    // With qxcb set, the zjyxq month filter is dropped, so every other matching room enters the
    // list, not only those whose zjyxq falls in this month.
    if (qxcb)
        fill += QStringLiteral(" where a.fw_id=b.id and b.flag=4 and a.fw_id not in (select fw_id "
                               "from cb where thismonth = ") +
                month + QStringLiteral(") and a.istrue=true and b.expand10=true");
    else
        fill += QStringLiteral(" where a.fw_id=b.id and ") + monthKey + month +
                QStringLiteral(" and b.flag=4 and a.fw_id not in (select fw_id from cb where "
                               "thismonth = ") +
                month + QStringLiteral(") and a.istrue=true and b.expand10=true");
    exec(fill);
    // wcb1 takes the matching rooms that have no cb row this month and did not enter wcb, so a
    // room is in wcb1 only if it is absent from wcb.
    exec(QStringLiteral("insert into wcb1(glc,fw_code,zkhname,fwzj,jfdate,startdate,jzlx,kdrq,"
                        "enddate,zjyxq) select a.glc,a.fw_code,a.zkhname,a.fwzj,iif(a.jfdate=0,") +
         d +
         QStringLiteral(",a.jfdate),a.startdate,a.jzlx,a.kdrq,a.enddate,b.zjyxq from client_into "
                        "a,baseinfo b where a.fw_id=b.id and b.flag=4 and a.fw_id not in (select "
                        "fw_id from wcb) and a.istrue=true and b.expand10=true and a.fw_id not in "
                        "(select fw_id from cb where thismonth=") +
         month + QStringLiteral(")"));
    // Each wcb room gets the readings of its latest istrue cb row in the month returned by
    // previousMonth. Without such a row, the first four values come from CatalogSql(7) and the
    // four usage values stay 0.
    sql.OpenSql(QStringLiteral("select fw_id,jzlx,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl from wcb"), loop);
    for (int r = 0; r < loop.recordCount(); ++r) {
        const QString fwId = loop.valueAt(r, 0).toString();
        const QString p = previousMonth(month, loop.valueAt(r, 1).toString(), iscb);
        // top 1 with order by id desc picks the highest id when a room has several rows for that
        // month.
        sql.OpenSql(QStringLiteral("select top 1 id,fw_code,rs,ls,df,mq,rsyl,lsyl,ydl,mqyl from cb "
                                   "where istrue=true and thismonth = ") +
                        p + QStringLiteral(" and fw_id = ") + fwId +
                        QStringLiteral(" order by id desc"),
                    one);
        // Zero-initialised so that every field written back is a number, even when both lookups
        // are empty.
        double v[8] = {};
        const char* names[8] = {"rs", "ls", "df", "mq", "rsyl", "lsyl", "ydl", "mqyl"};
        if (!one.isEmpty()) {
            for (int i = 0; i < 8; ++i)
                v[i] = one.fieldByName(QLatin1String(names[i])).asFloat();
        } else {
            sql.OpenSql(CatalogSql(7, fwId), one);
            for (int i = 0; i < 4; ++i)
                v[i] = one.isEmpty() ? 0 : one.fieldByName(QLatin1String(names[i])).asFloat();
        }
        // All eight columns are written in one update, for example update wcb set rs=12,ls=3,...
        // where fw_id=7, with each number formatted by Jet::numberText.
        QString set = QStringLiteral("update wcb set ");
        for (int i = 0; i < 8; ++i)
            set +=
                QLatin1String(i ? "," : "") + QLatin1String(names[i]) + '=' + Jet::numberText(v[i]);
        exec(set + QStringLiteral(" where fw_id=") + fwId);
    }
    // The cap runs again because wcb was refilled. This ts counts the days to zjyxq, not to the
    // due day as the counter's ts did.
    exec(QStringLiteral("update wcb set jfdate=") + d + QStringLiteral(" where jfdate>") + d);
    exec(QStringLiteral("update wcb set ts=DATEDIFF(\"d\",") + today + QStringLiteral(",zjyxq)"));

    // month is selected as a constant thismonth column so that the list rows carry it like the
    // other columns.
    sql.OpenSql(
        QStringLiteral("select ") + month +
            QStringLiteral(" as thismonth,* from wcb where ts>=0 and ts<=5 order by fw_code"),
        ds);
    f.reminders =
        rows(ds, {"thismonth", "fw_id", "kh_id", "glc",     "fw_code", "zkhname", "fwzj", "jfdate",
                  "startdate", "jzlx",  "kdrq",  "enddate", "zjyxq",   "ts",      "rs",   "ls",
                  "df",        "mq",    "rsyl",  "lsyl",    "ydl",     "mqyl"});
    sql.OpenSql(QStringLiteral("select * from wcb1"), ds);
    f.unread = rows(ds, {"glc", "fw_code", "zkhname", "fwzj", "jfdate", "startdate", "jzlx", "kdrq",
                         "enddate", "zjyxq"});
    // The read list comes straight from cb for this month, without the scratch tables.
    sql.OpenSql(QStringLiteral("select id,glc,fw_code,lxr from cb where thismonth=") + month, ds);
    f.read = rows(ds, {"id", "glc", "fw_code", "lxr"});

    // Arrears, with the contact looked up among the active leases by room id.
    sql.OpenSql(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true and "
                               "DATEDIFF(\"d\", zjyxq, ") +
                    today + QStringLiteral(")>0"),
                ds);
    f.arrearsCount = ds.valueAt(0, 0).toInt();
    // The active leases are loaded once into one and searched in order for each arrears room.
    sql.OpenSql(QStringLiteral("select fw_id,zkhname,jzlx,lxdh from client_into where istrue=true"),
                one);
    // Arrears rooms are those with flag 4 and expand10 true whose zjyxq is before today. ts is the
    // number of days overdue: one day past zjyxq gives 1.
    sql.OpenSql(QStringLiteral("select expand30 as glc,code as fw_code,expand5 as fwzj,id as kh_id,"
                               "zjyxq, DATEDIFF(\"d\", zjyxq, ") +
                    today +
                    QStringLiteral(") as ts from baseinfo where flag=4 and expand10=true  and "
                                   "DATEDIFF(\"d\", zjyxq, ") +
                    today + QStringLiteral(")>0 order by zjyxq"),
                ds);
    // Only the first six columns come from the query. Each row is matched to a lease by comparing
    // its kh_id, which is baseinfo's id, with the lease's fw_id. Both go through cell, so the
    // comparison is on the same text form. The first match wins. Without a match, the contact
    // stays as three NULL cells, the same text cell gives a null.
    for (const QStringList& row : rows(ds, kArrearsColumns.mid(0, 6))) {
        QStringList line = row;
        QStringList contact = {"NULL", "NULL", "NULL"};
        for (int r = 0; r < one.recordCount(); ++r) {
            if (cell(one.valueAt(r, 0)) == row[3]) {
                contact = {cell(one.valueAt(r, 1)), cell(one.valueAt(r, 3)),
                           cell(one.valueAt(r, 2))};
                break;
            }
        }
        f.arrears << line + contact;
    }
    // Empty rooms are counted as flag 4 with expand10 false. The empty list itself comes from
    // CatalogSql(69), whatever qxcb and iscb are.
    sql.OpenSql(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=false"),
                ds);
    f.emptyCount = ds.valueAt(0, 0).toInt();
    sql.OpenSql(CatalogSql(69), ds);
    f.empty = rows(ds, kEmptyColumns);
    return f;
}

// The same figures from HomeReminders, in the same columns.
inline Figures setBased(TDM& dm, const QDate& day, bool qxcb, bool iscb) {
    // Builds HomeReminders for the same day and options. Its counters and lists are read in the
    // same columns as compute, so each Figures field can be compared directly.
    HomeReminders home(dm, {qxcb, iscb}, day);
    Figures f;
    f.reminderCount = home.countMeterReminders();
    // One dataset is reused for every list. Each list is copied out through rows before the next
    // open replaces its contents.
    Dataset ds(&dm.connection());
    home.open(HomeReminders::List::Reminders, ds);
    f.reminders =
        rows(ds, {"thismonth", "fw_id", "kh_id", "glc",     "fw_code", "zkhname", "fwzj", "jfdate",
                  "startdate", "jzlx",  "kdrq",  "enddate", "zjyxq",   "ts",      "rs",   "ls",
                  "df",        "mq",    "rsyl",  "lsyl",    "ydl",     "mqyl"});
    home.open(HomeReminders::List::Unread, ds);
    f.unread = rows(ds, {"glc", "fw_code", "zkhname", "fwzj", "jfdate", "startdate", "jzlx", "kdrq",
                         "enddate", "zjyxq"});
    home.open(HomeReminders::List::Read, ds);
    f.read = rows(ds, {"id", "glc", "fw_code", "lxr"});
    f.arrearsCount = home.countArrears();
    home.open(HomeReminders::List::Arrears, ds);
    // The arrears list is read with all nine columns, so the set-based query has to return the
    // contact fields itself.
    f.arrears = rows(ds, kArrearsColumns);
    f.emptyCount = home.countEmpty();
    home.open(HomeReminders::List::Empty, ds);
    f.empty = rows(ds, kEmptyColumns);
    return f;
}

} // namespace HomeReference
