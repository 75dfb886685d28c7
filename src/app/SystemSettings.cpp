/*
 * Reads and saves the basic-settings page: fee and meter names from fields.ini, switches from
 * login.ini, and the single cs record in the database. save checks everything before it changes
 * anything. It then normalises the record, posts it and writes an audit entry in one transaction,
 * and writes the INI files only after the commit. A failing INI write stops at that key, leaving
 * the database saved and the later keys unwritten.
 */
#include "app/SystemSettings.h"

#include "data/Audit.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/LeaveRules.h"
#include "data/RuntimeSettings.h"
#include "data/Transaction.h"
#include "services/AmountText.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"
#include "services/TclassFileBase.h"
#include "services/TextCodec.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

namespace SystemSettings {

namespace {

const QString kFfield = QStringLiteral("Ffield");
const QString kLogin1 = QStringLiteral("login1");

QString onOff(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads the cs row as stored, column name to value; an id with no row, or a failed query, gives an
// empty map. save reads it before and after posting, so the audit compares the stored row on both
// sides of the post.
QVariantMap storedRow(Connection& connection, qint64 id) {
    QVariantMap row;
    QSqlQuery q(connection.database());
    q.prepare(QStringLiteral("select * from cs where id=?"));
    q.addBindValue(id);
    if (q.exec() && q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.value(i));
    }
    return row;
}

} // namespace

// Twelve price columns in blocks of four, one block per page, each block in meter order (hot
// water, cold water, electricity, gas). utilityLabel relies on this layout, taking the page as i /
// 4 and the meter as i % 4.
const QStringList& utilityColumns() {
    static const QStringList columns{
        QStringLiteral("rs"),  QStringLiteral("ls"),  QStringLiteral("df"),  QStringLiteral("mq"),
        QStringLiteral("rs2"), QStringLiteral("ls2"), QStringLiteral("df2"), QStringLiteral("mq2"),
        QStringLiteral("rs3"), QStringLiteral("ls3"), QStringLiteral("df3"), QStringLiteral("mq3")};
    return columns;
}

QStringList meterNames(const QString& fieldsIni) {
    const TclassFileBase files;
    static const char* const keys[4] = {"rs", "ls", "db", "mq"};
    // A name the file lacks reads as the plain meter, so no caption is left without one.
    static const char* const plain[4] = {"热水表", "水表", "电表", "煤气表"};
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        const QString n = files.ReadIniString(fieldsIni, kFfield, QLatin1String(keys[i])).trimmed();
        names << (n.isEmpty() ? QString::fromUtf8(plain[i]) : n);
    }
    return names;
}

// Example: "ls2" is index 5, so the page is 5 / 4 = 1 (shop prices) and the meter is 5 % 4 = 1
// (the cold-water name), ending in 单价. "mq3" is index 11, so the page is 2 and the meter is 3,
// ending in 前后月用量差. A column outside the list is returned unchanged.
QString utilityLabel(const QString& column) {
    const int i = utilityColumns().indexOf(column);
    if (i < 0)
        return column;
    static const char* const pages[3] = {"房屋水电单价", "商铺水电单价", "水电异常设置"};
    const QString meter = meterNames(AppPaths::path(AppFile::FieldsIni))[i % 4];
    return QString::fromUtf8(pages[i / 4]) + QStringLiteral("：") + meter +
           (i < 8 ? QStringLiteral("单价") : QStringLiteral("前后月用量差"));
}

// Counts bytes in GBK, where a Chinese character takes two, so the limit in save checks stored
// width rather than character count.
int gbkBytes(const QString& text) {
    return int(TextCodec::toGbk(text).size());
}

IniValues IniValues::read(const QString& fieldsIni, const QString& loginIni) {
    const TclassFileBase files;
    auto field = [&](const char* key) {
        return files.ReadIniString(fieldsIni, kFfield, QLatin1String(key));
    };
    auto on = [&](const char* key) {
        return RuntimeSettings::isOn(files.ReadIniString(loginIni, kLogin1, QLatin1String(key)));
    };
    IniValues v;
    v.field0 = field("field0");
    v.field01 = field("field01");
    v.field1 = field("field1");
    v.field2 = field("field2");
    v.ls = field("ls");
    v.db = field("db");
    // Empty cold-water and electricity names fall back to the RuntimeSettings defaults, so saving
    // the page writes a name back even when the file had none.
    if (v.ls.isEmpty())
        v.ls = RuntimeSettings::defaultColdWaterName();
    if (v.db.isEmpty())
        v.db = RuntimeSettings::defaultElectricityName();
    v.qxcb = on("qxcb");
    v.fyx_sf = on("fyx_sf");
    v.dy_tf = on("dy_tf");
    v.is_dy_sf = on("is_dy_sf");
    // Unlike the other switches, auto backup is on unless the value reads exactly "0", so an empty
    // value leaves it on.
    v.autoBackup =
        files.ReadIniString(loginIni, kLogin1, QStringLiteral("auto_backup")) != QLatin1String("0");
    return v;
}

bool save(Connection& connection, Dataset& cs, const IniValues& ini, const QString& fieldsIni,
          const QString& loginIni) {
    if (!cs.isOpen() || cs.isEmpty()) {
        showInfo(QStringLiteral("没有找到系统参数记录，无法保存!"));
        return false;
    }
    // 1. Required values, the first failing one told.
    static const struct {
        const char* column;
        const char* label;
    } required[] = {{"comp", "公司名称"}, {"lxdh", "联系电话"}};
    for (const auto& r : required) {
        if (cs.value(QLatin1String(r.column)).toString().trimmed().isEmpty()) {
            showInfo(QString::fromUtf8(r.label) + QStringLiteral("不能为空!"));
            return false;
        }
    }
    // The fee names are limited where they are typed; a longer one from elsewhere is refused
    // rather than cut.
    for (const QString* name : {&ini.field0, &ini.field01, &ini.field1, &ini.field2}) {
        if (gbkBytes(name->trimmed()) > kFeeNameBytes) {
            showInfo(QStringLiteral("费用名称“%1”太长，最多输入4个中文字!").arg(name->trimmed()));
            return false;
        }
    }
    // A price that is no number would be stored as text and break every bill computed from
    // it: refused before anything is written.
    for (const QString& column : utilityColumns()) {
        const QString text = cs.value(column).toString().trimmed();
        if (!text.isEmpty() && !LeaveRules::isPlainNumber(text)) {
            showInfo(utilityLabel(column) + QStringLiteral("：") + AmountText::notANumberText());
            return false;
        }
    }

    // Edit mode is entered only from Browse, so edits the page has already started are kept and
    // posted together.
    if (cs.state() == Dataset::State::Browse)
        cs.edit();
    const qint64 id = cs.value(QStringLiteral("id")).toLongLong();
    const QVariantMap before = storedRow(connection, id);

    // 2. and 3.
    if (cs.value(QStringLiteral("clientflag")).toString().trimmed().isEmpty())
        cs.setValue(QStringLiteral("clientflag"), QStringLiteral("6666666666"));
    for (const QString& column : utilityColumns()) {
        const QString text = cs.value(column).toString().trimmed();
        // Blank prices are stored as 0 and the rest as numbers; the check above allowed only plain
        // numbers or blanks. For example, " 0.8 " becomes 0.8.
        cs.setValue(column, text.isEmpty() ? 0.0 : text.toDouble());
    }
    cs.setValue(QStringLiteral("comp"), cs.value(QStringLiteral("comp")).toString().trimmed());
    cs.setValue(QStringLiteral("lxdh"), cs.value(QStringLiteral("lxdh")).toString().trimmed());

    {
        Transaction tx(connection);
        QString error;
        // An inactive transaction is reported like a failed post, but post was never called, so
        // error is empty and the message ends at the colon.
        if (!tx.isActive() || !cs.post(&error)) {
            showInfo(QStringLiteral("保存系统参数失败：") + error);
            return false;
        }
        const QVariantMap after = storedRow(connection, id);
        if (!Audit::record(connection,
                           {QStringLiteral("基本设置"), QStringLiteral("cs"), QString::number(id),
                            Audit::diff(after.keys(), before, after)}) ||
            !tx.commit()) {
            cs.refresh();
            showInfo(QStringLiteral("保存系统参数失败!"));
            return false;
        }
    }

    // 4. and 5. WriteIniString keeps each file's encoding and tells the operator of a failure.
    const TclassFileBase files;
    const QList<QPair<const char*, QString>> fields{
        {"field0", ini.field0.trimmed()}, {"field01", ini.field01.trimmed()},
        {"field1", ini.field1.trimmed()}, {"field2", ini.field2.trimmed()},
        {"ls", ini.ls.trimmed()},         {"db", ini.db.trimmed()}};
    // The fee names are written trimmed, as they were checked.
    for (const auto& [key, value] : fields)
        if (!files.WriteIniString(fieldsIni, kFfield, QLatin1String(key), value))
            return false;
    const QList<QPair<const char*, bool>> switches{{"qxcb", ini.qxcb},
                                                   {"fyx_sf", ini.fyx_sf},
                                                   {"dy_tf", ini.dy_tf},
                                                   {"is_dy_sf", ini.is_dy_sf},
                                                   {"auto_backup", ini.autoBackup}};
    // Switches are stored as "1" or "0"; they are read back through RuntimeSettings::isOn, except
    // auto_backup, which uses its own "0" test.
    for (const auto& [key, on] : switches)
        if (!files.WriteIniString(loginIni, kLogin1, QLatin1String(key), onOff(on)))
            return false;
    return true;
}

QString savedText() {
    return QStringLiteral("启动系统成功,请重新启动本系统!");
}

} // namespace SystemSettings
