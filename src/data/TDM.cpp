/*
 * Implements the data module. The constructor builds the shared datasets without opening them and
 * loads the INI settings. ConnectDatabase opens the database file and reopens the datasets tagged
 * 0, and the helpers run lookups and checks through AllClasses().dataType. Most lookups reuse
 * cdsPublic as a scratch dataset, so each call replaces the rows it held before; the operator
 * password methods reuse cdsTemp the same way. Every dataset made by makeDataset takes the ids of
 * its appended rows from NextId, and failures are written to the error log and then either shown
 * to the operator or thrown as SqlError.
 */
#include "data/TDM.h"
#include "services/Clock.h"

#include "data/CatalogSql.h"
#include "data/Passwords.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "data/TclassAllClass.h"
#include "data/Transaction.h"
#include "services/AppPaths.h"
#include "services/Prompt.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : QObject(parent) {
    // Datasets are only configured here; none is opened. Tag 0 marks the six that
    // ReopenSharedDatasets opens on connect: cdsOpr, cdsHx, cdsAdd, cdsWxtype, cdsWhtype and
    // cdsCs.
    auto make = [this](const char* name, const char* sql, int tag) {
        return makeDataset(QLatin1String(name), QString::fromUtf8(sql), tag);
    };
    cdsPublic = make("cdsPublic", "", 1);
    cdsPublic1 = make("cdsPublic1", "", 1);
    cdspublic2 = make("cdspublic2", "", 1);
    cdsTemp = make("cdsTemp", "select * from baseinfo where id=0", 1);
    cdsTemp1 = make("cdsTemp1", "select * from baseinfo where id=0", 1);
    cdsOpr = make("cdsOpr", "select * from baseinfo where flag = 9", 0);
    cdsClient = make("cdsClient", "select * from baseinfo where flag=2", 1);
    cdsFw = make("cdsFw", "select * from baseinfo where flag=4", 1);
    cdsWx = make("cdsWx", "select * from baseinfo where flag=6", 1);
    cdsSbpc = make("cdsSbpc", "select * from baseinfo where flag=8", 1);
    cdsKhsj = make("cdsKhsj", "select * from baseinfo where flag=10", 1);
    cdsHx = make("cdsHx", "select * from baseinfo where flag = 13", 0);
    cdsEmp = make("cdsEmp", "select * from baseinfo where flag=15", 1);
    cdsAdd = make("cdsAdd", "select * from baseinfo where flag=16", 0);
    cdsWxtype = make("cdsWxtype", "select * from baseinfo where flag=21", 0);
    cdsWhtype = make("cdsWhtype", "select * from baseinfo where flag=22", 0);
    cdsWh = make("cdsWh", "select * from baseinfo where flag=23", 1);
    cdsMenu = make("cdsMenu", "select * from baseinfo where flag=23", 1);
    cdsZj = make("cdsZj", "select * from baseinfo where flag =28", 1);
    cdsDf = make("cdsDf", "select * from baseinfo where flag = 29", 1);
    cdsClient_into = make("cdsClient_into", "select * from client_into where istrue=1", 1);
    cdsCb = make("cdsCb", "select * from cb where isover=0", 1);
    cdsTf = make("cdsTf", "select * from tf", 1);
    cdsOprlog = make("cdsOprlog", "select * from log", 1);
    cdsCs = make("cdsCs", "select * from cs", 0);

    // The first module created becomes the global DM; a later one leaves it as it is.
    if (!DM)
        DM = this;
    settings().loadIni(AllClasses().fileBase);
}

TDM::~TDM() {
    // Fresh statistics for what this session used, for the next start.
    m_connection.optimize(false);
    // Clears DM only when it points at this module, so destroying a second module keeps the first
    // one reachable.
    if (DM == this)
        DM = nullptr;
}

Dataset* TDM::makeDataset(const QString& name, const QString& sql, int tag) {
    auto* ds = new Dataset(&m_connection, this);
    ds->setObjectName(name);
    ds->setSql(sql);
    ds->setTag(tag);
    // The provider captures this, so the module must still be alive whenever the dataset appends a
    // row.
    ds->setIdProvider([this](const QString& table) { return NextId(table); });
    m_datasets << ds;
    return ds;
}

RowStyle TDM::rowStyle(int number) {
    static const RowStyle styles[] = {
        {QColor(0x80, 0, 0), QColor(0xFF, 0xFF, 0x80)}, // light yellow
        {QColor(0x80, 0, 0), QColor(0xC0, 0xDC, 0xC0)}, // money green
        {QColor(0x80, 0, 0), QColor(0xF1, 0xC9, 0xD5)}, // light pink
        {QColor(0x80, 0, 0), QColor(0xF0, 0xE9, 0xD5)}, // light beige
        {QColor(0x80, 0, 0), QColor(0xFF, 0xFF, 0xFF)}, // white
    };
    // Numbers outside 1..5 are clamped: 0 gives the first style, 9 the fifth.
    return styles[qBound(1, number, 5) - 1];
}

bool TDM::ConnectDatabase(const QString& lastAddress, QString* error) {
    // Every dataset is closed before the connection, so none keeps rows of the old database.
    for (Dataset* ds : std::as_const(m_datasets))
        ds->close();
    m_connection.close();
    // The database is the file from AppPaths; lastAddress is only written to login.ini and
    // settings().ip after the open succeeds.
    if (!m_connection.open(AppPaths::path(AppFile::Database), error))
        return false;
    AllClasses().fileBase.WriteIniString(AppPaths::path(AppFile::LoginIni),
                                         QStringLiteral("login1"), QStringLiteral("ip"),
                                         lastAddress);
    settings().ip = lastAddress;
    // A failed reopen overwrites whatever text was in error with a fixed message;
    // ReopenSharedDatasets has already shown the name of the dataset that failed.
    if (!ReopenSharedDatasets()) {
        if (error)
            *error = QStringLiteral("连接不上数据库!");
        return false;
    }
    // Statistics for tables that never had any (a new or upgraded file, a generated office).
    m_connection.optimize(true);
    return true;
}

bool TDM::ReopenSharedDatasets() {
    // Close them all first, so that after a failure the later ones are closed rather than
    // showing rows of an earlier connection.
    for (Dataset* ds : std::as_const(m_datasets))
        if (ds->tag() == 0)
            ds->close();
    // Stops at the first dataset that fails to open, so LoadSettingsRow runs only when all tag-0
    // datasets, cdsCs among them, are open.
    for (Dataset* ds : std::as_const(m_datasets)) {
        if (ds->tag() != 0)
            continue;
        if (!ds->open()) {
            showInfo(ds->objectName() + QStringLiteral("Data Error!"));
            return false;
        }
    }
    LoadSettingsRow();
    return true;
}

void TDM::LoadSettingsRow() {
    settings().loadSettingsRow(*cdsCs);
}

// Example: the counter rows for rent hold at most 41 and the rent table's largest id is 57. Then
// next is max(42, 58) = 58, and a row (rent, 58) is added to maxvalue, so the following call
// starts from 58.
qint64 TDM::NextId(const QString& tableName) {
    const QString table = tableName.trimmed();
    static const QRegularExpression name(QStringLiteral("^\\w+$"));
    // Only the text for the log and the SqlError message; the insert below binds its values.
    const QString statement = QStringLiteral("insert into maxvalue(tablename, id) values('") +
                              table + QStringLiteral("', ?)");
    // A counter that could not be moved on must not hand out its id: two records would share
    // it. The failure is logged and thrown, so the caller's command stops.
    auto fail = [&](const QString& reason) -> qint64 {
        AllClasses().fileBase.WriteErrorLog(statement + QLatin1Char('\n') + reason);
        throw SqlError(statement, reason);
    };
    // The name may hold only letters, digits and underscores, because it is pasted into the select
    // of the table's own ids below.
    if (!name.match(table).hasMatch())
        return fail(QStringLiteral("表名不正确"));
    Transaction tx(m_connection);
    if (!tx.isActive())
        return fail(m_connection.database().lastError().text());
    QSqlQuery q(m_connection.database());
    // The counter may have been reset below ids that rows still hold (data clearing keeps
    // some rows); never hand out an id the table already has.
    qint64 next = 1;
    // No counter row, or only a null maximum, leaves next at 1.
    if (!q.exec(QStringLiteral("select max(id) from maxvalue where tablename = ") +
                SqlText::quoted(table)))
        return fail(q.lastError().text());
    if (q.next() && !q.value(0).isNull())
        next = q.value(0).toLongLong() + 1;
    if (!q.exec(QStringLiteral("select max(id) from \"%1\"").arg(table)))
        return fail(q.lastError().text());
    if (q.next() && !q.value(0).isNull())
        next = qMax(next, q.value(0).toLongLong() + 1);
    // Each call adds a new counter row rather than updating one, which is why the first select
    // takes the maximum.
    q.prepare(QStringLiteral("insert into maxvalue(tablename, id) values(?, ?)"));
    q.addBindValue(table);
    q.addBindValue(next);
    if (!q.exec())
        return fail(q.lastError().text());
    if (!tx.commit())
        return fail(m_connection.database().lastError().text());
    return next;
}

// True when no other baseinfo row of that flag has the code. Rows whose code equals currentCode
// are left out, so keeping a record's own code, such as A1 while editing A1, always counts as
// free.
bool TDM::CodeFreeExcept(int kind, const QString& code, const QString& currentCode) {
    return !AllClasses().dataType.HasRows(
        QStringLiteral("select * from baseinfo where flag = ") + QString::number(kind) +
            QStringLiteral(" and code = ") + SqlText::quoted(code) +
            QStringLiteral(" and code <> ") + SqlText::quoted(currentCode),
        *cdsPublic);
}

bool TDM::CodeFree(int kind, const QString& code) {
    // Flag 16 rows keep their number in expand4, the column that BuildingType and
    // BuildingRentalType look up by building number; every other kind is checked by code.
    const QString column = kind == 16 ? QStringLiteral("expand4") : QStringLiteral("code");
    return !AllClasses().dataType.HasRows(
        QStringLiteral("select * from baseinfo where flag = ") + QString::number(kind) +
            QStringLiteral(" and ") + column + QStringLiteral(" = ") + SqlText::quoted(code),
        *cdsPublic);
}

bool TDM::RecordUnused(int kind, const QString& id) {
    QString sql;
    // A non-numeric id becomes null, which matches no row, so in every case but 12 such an id
    // counts as unused.
    const QString n = SqlText::number(id);
    switch (kind) {
    case 1:
        sql = QStringLiteral("select * from emp where emptype_id = ") + n;
        break;
    case 3:
        sql = QStringLiteral("select * from emp where dept_id = ") + n;
        break;
    case 12:
        sql = CatalogSql(3, id);
        break;
    case 13:
        sql = QStringLiteral("select * from baseinfo where flag=4 and expand8 = ") + n;
        break;
    case 22:
        // Expenses and other income name their type by id; deleting it would blank them.
        sql =
            QStringLiteral("select * from baseinfo where (flag=23 or flag=8) and main_tree = ") + n;
        break;
    // Kinds without a rule are always reported as unused.
    default:
        return true;
    }
    return !AllClasses().dataType.HasRows(sql, *cdsPublic);
}

void TDM::ConfirmDelete(Dataset& ds, const QString& label) {
    // The question comes first; the dataset is checked for emptiness only after the operator
    // agrees, and an empty one has nothing removed.
    if (!askYesNo(QStringLiteral("是否要删除该") + label))
        return;
    if (ds.isEmpty())
        return;
    QString error;
    if (!ds.remove(&error)) {
        AllClasses().fileBase.WriteErrorLog(error);
        showInfo(error);
    }
}

// condition is pasted as is after the table name, so the caller supplies the whole where clause.
bool TDM::DeleteWhere(const QString& table, const QString& condition) {
    return AllClasses().dataType.ExecSql(
        QStringLiteral("delete * from ") + table + QLatin1Char(' ') + condition, *cdsPublic);
}

bool TDM::RequireText(const QString& text, const QString& label) {
    if (!text.trimmed().isEmpty())
        return true;
    showInfo(label + QStringLiteral("不能为空!"));
    return false;
}

bool TDM::RequireAll(const QStringList& texts, const QStringList& labels) {
    // Stops at the first empty text, so only one message is shown; a missing label becomes an
    // empty text.
    for (int i = 0; i < texts.size(); ++i)
        if (!RequireText(texts[i], labels.value(i)))
            return false;
    return true;
}

bool TDM::CheckNumber(const QString& text) {
    const QString t = text.trimmed();
    // An empty entry passes, so optional amounts need no value. " 12.5 " passes after trimming,
    // while "abc" shows the message and fails.
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // "nan" and "inf" convert, but they are no amounts.
    ok = ok && std::isfinite(value);
    if (!ok)
        showInfo(QStringLiteral("输入不正确,请输入数值型!"));
    return ok;
}

// Never returns false; a failure leaves by the throw below.
bool TDM::RefreshDataset(Dataset& ds) {
    ds.close();
    QString error;
    if (!ds.open(&error)) {
        // A broken table must not look like an empty list: log it and stop the command.
        AllClasses().fileBase.WriteErrorLog(ds.sql() + QLatin1Char('\n') + error);
        throw SqlError(ds.sql(), error);
    }
    return true;
}

bool TDM::MarkAndPost(Dataset& ds) {
    // Only datasets with a clientflag column get it set before the post.
    if (ds.fieldIndex(QStringLiteral("clientflag")) >= 0)
        ds.setValue(QStringLiteral("clientflag"), QStringLiteral("6666666666"));
    QString error;
    if (ds.post(&error))
        return true;
    AllClasses().fileBase.WriteErrorLog(error);
    showInfo(error);
    return false;
}

bool TDM::MarkPostRefresh(Dataset& ds) {
    if (!MarkAndPost(ds))
        return false;
    // Refreshes only after a successful post; a failed post returns false without a refresh.
    return ds.refresh();
}

QStringList TDM::RoomCodeList() {
    QStringList list;
    // Reads column 0 of cdsPublic, so the codes come in whatever order the select returns them.
    AllClasses().dataType.OpenSql(QStringLiteral("select code from baseinfo where flag=4"),
                                  *cdsPublic);
    for (int r = 0; r < cdsPublic->recordCount(); ++r)
        list << cdsPublic->valueAt(r, 0).toString();
    return list;
}

QStringList TDM::ActiveClientNames() {
    QStringList list;
    AllClasses().dataType.OpenSql(
        QStringLiteral("select * from baseinfo where flag=2 and istrue=true"), *cdsPublic);
    // The select fetches every column, so the name column is located once by name and then read by
    // index.
    const int c = cdsPublic->fieldIndex(QStringLiteral("name"));
    for (int r = 0; r < cdsPublic->recordCount(); ++r)
        list << cdsPublic->valueAt(r, c).toString();
    return list;
}

// True only when a flag 4 row with that id has expand10 false; a non-numeric id becomes null and
// gives false.
bool TDM::RoomIsVacant(const QString& roomId) {
    return AllClasses().dataType.HasRows(
        QStringLiteral("select * from baseinfo where flag=4 and expand10=false and id = ") +
            SqlText::number(roomId),
        *cdsPublic);
}

QString TDM::LeasePaymentType(const QString& condition) {
    // condition follows the table name directly, so it must start with a where clause or be empty.
    AllClasses().dataType.OpenSql(QStringLiteral("select * from client_into ") + condition,
                                  *cdsPublic);
    // A missing row and a row with an empty jzlx both show the same message and give an empty
    // text.
    const QString type = cdsPublic->isEmpty()
                             ? QString()
                             : cdsPublic->fieldByName(QStringLiteral("jzlx")).asString();
    if (type.isEmpty()) {
        showInfo(QStringLiteral(
            "客户入住的地方存在没有设置[收费类型]的记录,请先在客户入住功能里进行纠正,再进行处理!"));
        return {};
    }
    return type;
}

QString TDM::BuildingRentalType(const QString& buildingNumber) {
    // An empty number returns an empty text without touching cdsPublic.
    if (buildingNumber.isEmpty())
        return {};
    AllClasses().dataType.OpenSql(
        QStringLiteral("select expand18 from baseinfo where flag=16 and expand4=") +
            SqlText::quoted(buildingNumber),
        *cdsPublic);
    return cdsPublic->isEmpty() ? QString()
                                : cdsPublic->fieldByName(QStringLiteral("expand18")).asString();
}

QString TDM::BuildingType(const QString& buildingNumber) {
    if (buildingNumber.isEmpty())
        return {};
    AllClasses().dataType.OpenSql(
        QStringLiteral("select tp1 from baseinfo where flag=16 and expand4=") +
            SqlText::quoted(buildingNumber),
        *cdsPublic);
    return cdsPublic->isEmpty() ? QString()
                                : cdsPublic->fieldByName(QStringLiteral("tp1")).asString();
}

TDM::OperatorMatch TDM::FindOperator(const QString& login, const QString& password) {
    OperatorMatch m;
    // The typed texts are bound, never pasted into the statement.
    QSqlQuery q(m_connection.database());
    // One login may match several rows; each row's stored password is tried in turn, and the first
    // that matches wins.
    q.prepare(QStringLiteral("select id, name, expand1 from baseinfo where flag=9 and code=?"));
    q.addBindValue(login);
    if (!q.exec()) {
        AllClasses().fileBase.WriteErrorLog(QStringLiteral("查找操作员失败：") +
                                            q.lastError().text());
        return m;
    }
    QString stored;
    while (q.next()) {
        // After a match, stored holds the matching row's password, which the rehash check below
        // relies on.
        stored = q.value(2).toString();
        if (Passwords::matches(stored, password)) {
            m.foundDate = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
            m.id = q.value(0).toLongLong();
            m.name = q.value(1).toString();
            break;
        }
    }
    // Ends the select before storeOperatorPassword writes to the same table.
    q.finish();
    // A password older data kept in clear is stored hashed from its first use on.
    if (!m.foundDate.isEmpty() && !Passwords::isHash(stored))
        storeOperatorPassword(m.id, password);
    return m;
}

void TDM::storeOperatorPassword(qint64 id, const QString& password) {
    // Loads the operator's row into cdsTemp, replacing what it held; an unknown id changes
    // nothing.
    AllClasses().dataType.OpenSql(QStringLiteral("select * from baseinfo where flag=9 and id=") +
                                      QString::number(id),
                                  *cdsTemp);
    if (!cdsTemp->isEmpty()) {
        cdsTemp->edit();
        cdsTemp->setValue(QStringLiteral("expand1"), Passwords::hash(password));
        // A failed post is logged and shown by MarkAndPost; the caller is not told.
        MarkAndPost(*cdsTemp);
    }
}

// Returns 1 when the login and old password match no operator, and 0 after the new hash is stored.
int TDM::SetOperatorPassword(const QString& login, const QString& newPassword,
                             const QString& oldPassword) {
    const OperatorMatch m = FindOperator(login, oldPassword);
    if (m.foundDate.isEmpty())
        return 1;
    storeOperatorPassword(m.id, newPassword);
    return 0;
}

bool TDM::RunStartupRepairs() {
    TclassDataType& sql = AllClasses().dataType;
    // All repairs share one transaction, so the first failing statement stops the rest and none of
    // them is committed.
    Transaction tx(m_connection);
    // Example for the lease repair: two active leases for room code 101, with ids 5 and 9, leave
    // only 9 active; leases with an empty fw_code are not touched.
    const char* repairs[] = {
        // rooms without a display order go last
        "update baseinfo set bm_id=9999 where flag=4 and bm_id is null",
        // an occupied room without paid-until date counts as long overdue
        "update baseinfo set zjyxq='2000-01-01' where flag=4 and expand10=true and zjyxq is null",
        "update client_into set zjyxq_zx=zjyxq where zjyxq_zx is null",
        // of several active leases of one room number only the newest stays active
        "update client_into set istrue=false where istrue=true and fw_code<>'' and exists "
        "(select * from client_into t2 where t2.istrue=true and t2.fw_code=client_into.fw_code "
        "and t2.id>client_into.id)",
        "update client_into set kdrq=startdate where kdrq is null",
    };
    for (const char* repair : repairs)
        if (!sql.ExecSql(QString::fromUtf8(repair), *cdsPublic))
            return false; // logged; the transaction leaves everything as it was
    // Returns whether the commit succeeded.
    return tx.commit();
}
