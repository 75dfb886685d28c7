/*
 * Lists occupied rooms with their active lease, and sets a room's paid-until date and its active
 * lease's payment type together. Save checks its inputs first, then opens a transaction, reads the
 * old date and type, runs both updates, and writes one audit row holding only the values that
 * changed before it commits.
 */
#include "billing/ForcedChange.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

bool run(Connection& connection, const QString& sql, QString* error) {
    Dataset ds(&connection);
    ds.setSql(sql);
    return ds.execute(error) >= 0;
}

} // namespace

namespace ForcedChange {

QString OccupiedRoomsSql(const QString& roomCode, const QString& displayCode) {
    QString sql = s("select a.id,a.code,a.dxze,a.zjyxq,a.expand5,a.bm_id,b.zkhname,b.startdate,"
                    "b.jzlx,b.enddate from baseinfo a left join client_into b on "
                    "(b.fw_id=a.id and b.istrue=true) where a.flag=4 and a.expand10=true");
    // Without either text no filter is added; with one text given, the other is empty and its like
    // '%%' matches every row, nulls included.
    if (!roomCode.isEmpty() || !displayCode.isEmpty())
        sql += s(" and iif(isnull(a.code),'',a.code) like '%") + SqlText::likeText(roomCode) +
               s("%' and iif(isnull(a.dxze),'',a.dxze) like '%") + SqlText::likeText(displayCode) +
               s("%'");
    return sql + s(" order by a.bm_id,a.id");
}

QStringList PaymentTypes() {
    return {s("月交租"), s("双月交租"), s("季度交租"), s("半年交租"), s("年交租")};
}

QString LeaseType(Connection& connection, qint64 roomId) {
    Dataset ds(&connection);
    AllClasses().dataType.OpenSql(
        s("select jzlx from client_into where istrue=true and fw_id=") + QString::number(roomId),
        ds);
    // Only the first active lease row is read; without one the result is an empty string.
    return ds.isEmpty() ? QString() : ds.fieldByName(s("jzlx")).asString();
}

bool Save(Connection& connection, qint64 roomId, const QDate& paidUntil, const QString& type,
          QString* why) {
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    // The inputs are checked before the transaction opens, so a refusal here touches nothing.
    if (!paidUntil.isValid())
        return refuse(s("租金有效期不能为空!"));
    const QString newType = type.trimmed();
    if (newType.isEmpty())
        return refuse(s("收费类型不能为空!"));

    Transaction tx(connection);
    if (!tx.isActive())
        return refuse(s("数据库正被其他程序使用,请稍后再试"));
    Dataset before(&connection);
    // The inner join means an empty result shows the room has no active lease, and that case is
    // refused.
    AllClasses().dataType.OpenSql(
        s("select a.zjyxq,b.id as lease_id,b.jzlx from baseinfo a,client_into b where a.flag=4 "
          "and b.istrue=true and b.fw_id=a.id and a.id=") +
            QString::number(roomId),
        before);
    if (before.isEmpty())
        return refuse(s("该房屋没有在租的客户,不能变更!"));
    const QVariant oldDate = before.value(s("zjyxq"));
    const QString oldType = before.fieldByName(s("jzlx")).asString();
    const QString newDate = paidUntil.toString(QStringLiteral("yyyy-MM-dd"));

    QString error;
    // The first update failing skips the second, and error holds the message of whichever
    // statement failed.
    if (!run(connection,
             s("update baseinfo set zjyxq=") + SqlText::date(paidUntil) +
                 s(" where flag=4 and id=") + QString::number(roomId),
             &error) ||
        !run(connection,
             s("update client_into set jzlx=") + SqlText::quoted(newType) +
                 s(" where istrue=true and fw_id=") + QString::number(roomId),
             &error))
        return refuse(error);

    QList<Audit::Change> changes;
    // The comparison is done on dates, so an unchanged date is not audited; an unchanged date with
    // a new type gives one change.
    if (before.fieldByName(s("zjyxq")).asDate() != paidUntil)
        changes.append({s("baseinfo.zjyxq"), oldDate, newDate});
    if (oldType != newType)
        changes.append({s("client_into.jzlx"), oldType, newType});
    // The audit row is written even when neither value changed, and its change list is then empty.
    if (!Audit::record(connection, {s("强行变更"), s("baseinfo"), QString::number(roomId), changes}))
        return refuse(s("写入操作记录失败"));
    if (!tx.commit())
        return refuse(s("提交失败"));
    return true;
}

} // namespace ForcedChange
