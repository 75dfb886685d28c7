/*
 * Backs the check-out correction panel over table `tf`. The search texts open the list, and Edit
 * and EditReadings put its current row into edit state. Save and SaveReadings pass every watched
 * box through LeaveBox, then hand the row to postWithAudit. That function writes the audit diff
 * against the stored row and posts the row inside one transaction. Delete writes an audit row of
 * every non-null stored value and removes the record in one transaction, rereading the list when
 * it fails. Save and SaveReadings return false without a message unless the dataset is in edit
 * state.
 */
#include "leasing/CheckOutCorrection.h"

#include "data/Audit.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "services/AmountInWords.h"
#include "services/Prompt.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace CheckOutCorrection {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The stored row of the current record, as it is before the change.
QVariantMap storedRow(TDM& dm, const QVariant& id) {
    QVariantMap out;
    QSqlQuery q(dm.connection().database());
    q.prepare(QStringLiteral("select * from tf where id=?"));
    q.addBindValue(id);
    if (q.exec() && q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            out.insert(rec.fieldName(i), q.value(i));
    }
    return out;
}

// Each value goes through Dataset::storageValue so the edited row is compared in stored form with
// what storedRow reads.
QVariantMap currentRow(Dataset& tf) {
    QVariantMap out;
    for (const QString& name : tf.fieldNames())
        out.insert(name, Dataset::storageValue(tf.value(name)));
    return out;
}

// Audit row and post of the edited record together.
bool postWithAudit(TDM& dm, Dataset& tf, const QString& action) {
    const QVariant id = tf.value(QStringLiteral("id"));
    Transaction tx(dm.connection());
    // The diff is taken before the post, while storedRow still reads the old row.
    const QList<Audit::Change> changes =
        Audit::diff(tf.fieldNames(), storedRow(dm, id), currentRow(tf));
    if (!tx.isActive() ||
        !Audit::record(dm.connection(), {action, QStringLiteral("tf"), id.toString(), changes})) {
        showInfo(s("保存没有完成，退房信息没有改变。详情已记入错误日志。"));
        return false;
    }
    if (!dm.MarkAndPost(tf))
        return false; // told by the post; the transaction rolls back
    if (!tx.commit()) {
        showInfo(s("保存没有完成，退房信息没有改变。详情已记入错误日志。"));
        // Rereads the list so it shows what the database holds after the failed commit.
        tf.refresh();
        return false;
    }
    return true;
}

// Boxes left empty count 0; a box that is no number is told and nothing is saved.
bool allNumbers(Dataset& tf, const QStringList& fields) {
    // Stops at the first bad box, but earlier empty boxes have already been set to 0 in the row.
    for (const QString& field : fields)
        if (!LeaveBox(tf, field))
            return false;
    return true;
}

// Shared by Edit and EditReadings; a closed or empty list is told and left as it is.
bool editCurrent(Dataset& tf) {
    if (!tf.isOpen() || tf.isEmpty()) {
        showInfo(s("没有可编辑的数据!"));
        return false;
    }
    tf.edit();
    return true;
}

} // namespace

// iif(isnull(...)) reads a missing room code as '', so an empty search also matches rows without
// one. The escaped text sits between % signs, so "A1" matches any code that contains A1.
QString searchSql(const QString& room) {
    return QStringLiteral("select * from tf where iif(isnull(fw_code),'',fw_code) like '%") +
           SqlText::escaped(room) + QStringLiteral("%' order by tfdate desc");
}

QString allSql() {
    return QStringLiteral("select * from Tf order by tfdate desc");
}

bool Edit(Dataset& tf) {
    return editCurrent(tf);
}

bool Save(TDM& dm, Dataset& tf) {
    if (tf.state() != Dataset::State::Edit || !allNumbers(tf, amountFields()))
        return false;
    // dxze is rewritten only after the boxes pass, so an empty tfje has already become 0 and gives
    // the words for 0.
    tf.setValue(QStringLiteral("dxze"),
                AmountInWords(tf.fieldByName(QStringLiteral("tfje")).asFloat()));
    return postWithAudit(dm, tf, s("退房信息纠正"));
}

bool Delete(TDM& dm, Dataset& tf) {
    if (!tf.isOpen() || tf.isEmpty()) {
        showInfo(s("没有可删除的数据!"));
        return false;
    }
    if (!askYesNo(s("是否要删除该退房信息")))
        return false;
    const QVariant id = tf.value(QStringLiteral("id"));
    // One change per non-null stored field, from its stored value to null.
    QList<Audit::Change> changes;
    const QVariantMap before = storedRow(dm, id);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!it.value().isNull())
            changes.append({it.key(), it.value(), QVariant()});
    Transaction tx(dm.connection());
    QString error;
    bool ok = tx.isActive() &&
              Audit::record(dm.connection(),
                            {s("删除退房信息"), QStringLiteral("tf"), id.toString(), changes});
    // The remove runs only when the audit row was written, and any error text from it is kept for
    // the log.
    ok = ok && tf.remove(&error);
    if (ok && tx.commit())
        return true;
    // Any failed step, the commit included, rolls back; the error log is written only when the
    // remove produced a text.
    tx.rollback();
    if (!error.isEmpty())
        AllClasses().fileBase.WriteErrorLog(error);
    showInfo(s("删除没有完成，退房信息没有改变。详情已记入错误日志。"));
    tf.refresh();
    return false;
}

bool EditReadings(Dataset& tf) {
    return editCurrent(tf);
}

bool SaveReadings(TDM& dm, Dataset& tf) {
    if (tf.state() != Dataset::State::Edit || !allNumbers(tf, readingFields()))
        return false;
    return postWithAudit(dm, tf, s("修改退房的水电刻度"));
}

// A box holding only spaces counts as empty and is set to 0.0; any other text is left as typed and
// TDM::CheckNumber decides.
bool LeaveBox(Dataset& tf, const QString& field) {
    const QString text = tf.value(field).toString();
    if (text.trimmed().isEmpty()) {
        tf.setValue(field, 0.0);
        return true;
    }
    return TDM::CheckNumber(text);
}

// tfje is one of the nine boxes, so Save also checks the amount handed back, but it never
// recomputes it.
QStringList amountFields() {
    return {QStringLiteral("yj"),   QStringLiteral("thfz"),   QStringLiteral("dsf"),
            QStringLiteral("swf"),  QStringLiteral("field1"), QStringLiteral("field2"),
            QStringLiteral("lsfy"), QStringLiteral("ydfy"),   QStringLiteral("tfje")};
}

QStringList readingFields() {
    return {QStringLiteral("upls"),  QStringLiteral("lskd"), QStringLiteral("lsyl1"),
            QStringLiteral("upydl"), QStringLiteral("dbkd"), QStringLiteral("ydl1")};
}

} // namespace CheckOutCorrection
