// The data tidy works table by table; it must leave a generated office exactly as the office's
// original procedure, one room, lease, bill and client at a time, leaves it. That procedure is
// kept here as the reference.
#include "ConnectedHome.h"
#include "OfficeGenerator.h"

#include "app/DataTidy.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The procedure, record by record. Two choices of the program are followed: rooms are marked
// let or empty after the leases took the rooms' current numbers (before, a renamed room that
// is let would be marked empty), and a room without a display order leaves the order of its
// leases and bills as it is (the original statement failed and changed nothing of the row).
class Reference {
public:
    explicit Reference(Connection& c) : m_db(c.database()) {}

    void run() {
        tenants(QStringLiteral("client_into"), QStringLiteral("zkhname"),
                QStringLiteral("istrue=1"));
        tenants(QStringLiteral("cb"), QStringLiteral("lxr"),
                QStringLiteral("isover=0 and istrue=1"));
        for (const QVariantList& room :
             rows(QStringLiteral("select id, code, bm_id, dxze, expand30 from baseinfo where "
                                 "flag=4"))) {
            for (const char* table : {"client_into", "cb"}) {
                const QString where = QLatin1String(table) == QLatin1String("cb")
                                          ? QStringLiteral("isover=0 and istrue=1")
                                          : QStringLiteral("istrue=1");
                exec(QStringLiteral("update %1 set bm_id=coalesce(?, bm_id), fw_code=?, "
                                    "fwcode=?, glc=? where %2 and fw_id=?")
                         .arg(QLatin1String(table), where),
                     {room[2], text(room[1]), text(room[3]), text(room[4]), room[0]});
            }
        }
        for (const QVariantList& room :
             rows(QStringLiteral("select id, code from baseinfo where flag=4"))) {
            const bool let = !rows(QStringLiteral("select id from client_into where istrue=1 "
                                                  "and fw_code=?"),
                                   {text(room[1])})
                                  .isEmpty();
            exec(QStringLiteral("update baseinfo set expand10=? where flag=4 and code=?"),
                 {let ? 1 : 0, text(room[1])});
        }
        for (const QVariantList& room :
             rows(QStringLiteral("select id, code, expand7 from baseinfo where flag=4 order by "
                                 "id"))) {
            const QVariant code = text(room[1]), building = text(room[2]);
            exec(QStringLiteral("update baseinfo set expand30=? where flag=4 and code=?"),
                 {building, code});
            for (const char* table : {"client_into", "cb", "tf"})
                exec(
                    QStringLiteral("update %1 set glc=? where fw_code=?").arg(QLatin1String(table)),
                    {building, code});
        }
        for (const QVariantList& client :
             rows(QStringLiteral("select id from baseinfo where flag=2 and istrue=1"))) {
            QList<QVariantList> lease;
            for (const char* column : {"kh_id", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5"}) {
                lease = rows(QStringLiteral("select fw_code, startdate from client_into where "
                                            "%1=? order by id")
                                 .arg(QLatin1String(column)),
                             {client[0]});
                if (!lease.isEmpty())
                    break;
            }
            if (lease.isEmpty())
                exec(QStringLiteral("update baseinfo set expand8=0, js_man='' where flag=2 and "
                                    "id=?"),
                     {client[0]});
            else
                exec(QStringLiteral("update baseinfo set js_man=?, zjyxq=? where flag=2 and id=?"),
                     {text(lease[0][0]),
                      lease[0][1].isNull() ? QVariant() : QVariant(lease[0][1].toString().left(10)),
                      client[0]});
        }
        exec(QStringLiteral("delete from baseinfo where flag=2 and ifnull(name, '')=''"));
        exec(QStringLiteral("update baseinfo set expand2=replace(expand2, ' ', ''), "
                            "expand4=replace(expand4, ' ', '') where flag=2"));
    }

private:
    // A missing value pasted into a statement as text is the empty text.
    static QVariant text(const QVariant& v) { return v.isNull() ? empty() : v.toString(); }
    static QVariant empty() { return QStringLiteral(""); }

    void tenants(const QString& table, const QString& nameColumn, const QString& where) {
        for (const QVariantList& r :
             rows(QStringLiteral("select id, kh_id from %1 where %2").arg(table, where))) {
            const QList<QVariantList> client = rows(
                QStringLiteral("select name, expand4 from baseinfo where flag=2 and id=?"), {r[1]});
            exec(QStringLiteral("update %1 set %2=?, lxdh=? where id=?").arg(table, nameColumn),
                 {client.isEmpty() ? empty() : client[0][0],
                  client.isEmpty() ? empty() : client[0][1], r[0]});
        }
    }
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec())
            qFatal("%s", qPrintable(sql));
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    void exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec())
            qFatal("%s", qPrintable(sql));
    }
    QSqlDatabase m_db;
};

// A generated office whose copies have gone stale the ways an office's do.
struct StaleOffice : ConnectedHome {
    StaleOffice() {
        OfficeGenerator::Params p;
        p.rooms = 80;
        p.months = 12;
        p.seed = 11;
        p.today = QDate(2026, 6, 15);
        QString error;
        if (!OfficeGenerator::generate(home.dbPath(), p, nullptr, &error))
            qFatal("%s", qPrintable(error));
        for (const char* sql : {
                 // renamed rooms, let or not
                 "update baseinfo set code=code || 'R' where flag=4 and id % 7 = 0",
                 // rooms moved to another building, re-ordered, of another kind
                 "update baseinfo set expand7='新楼' where flag=4 and id % 5 = 0",
                 "update baseinfo set bm_id=bm_id + 1000, dxze='复式' where flag=4 and id % 6 = 0",
                 "update baseinfo set bm_id=null where flag=4 and id % 11 = 0",
                 // occupancy flags that lie
                 "update baseinfo set expand10=1 - ifnull(expand10, 0) where flag=4 and id % 4 = 0",
                 // clients renamed, with spaces in ID numbers and phones, deleted, nameless
                 "update baseinfo set name=name || '改', expand4=' 139 ' || ifnull(expand4, '') "
                 "where flag=2 and id % 3 = 0",
                 "update baseinfo set expand2=substr(expand2, 1, 6) || ' ' || substr(expand2, 7) "
                 "where flag=2 and id % 4 = 1",
                 "delete from baseinfo where flag=2 and id % 13 = 0",
                 "update baseinfo set name='' where flag=2 and id % 17 = 0",
                 "update baseinfo set istrue=0 where flag=2 and id % 19 = 0",
                 // co-tenants
                 "update client_into set kh_id2=(select min(id) from baseinfo where flag=2) "
                 "where id % 9 = 0",
             })
            exec(QString::fromUtf8(sql));
    }
    // Every column the tidy may write, row by row.
    QString dump() {
        QStringList out;
        for (const char* sql :
             {"select id, code, name, expand10, expand30, js_man, zjyxq, expand8, expand2, "
              "expand4 from baseinfo order by id",
              "select id, zkhname, lxdh, bm_id, fw_code, fwcode, glc from client_into order by id",
              "select id, lxr, lxdh, bm_id, fw_code, fwcode, glc from cb order by id",
              "select id, glc from tf order by id"}) {
            QSqlQuery q(dm.connection().database());
            if (!q.exec(QString::fromUtf8(sql)))
                qFatal("%s", sql);
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
                out << row.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }
};

} // namespace

class TestDataTidyEquivalence : public QObject {
    Q_OBJECT
private slots:
    void sameOfficeAsTheRecordByRecordProcedure() {
        StaleOffice reference, tidied;
        const QString before = tidied.dump();
        QCOMPARE(reference.dump(), before);
        Reference(reference.dm.connection()).run();
        QString error;
        QVERIFY2(DataTidy::run(tidied.dm.connection(), &error), qPrintable(error));
        const QString expected = reference.dump();
        const QString actual = tidied.dump();
        QVERIFY(actual != before); // the office was stale, the tidy changed it
        if (actual != expected) {
            const QStringList a = actual.split(QLatin1Char('\n'));
            const QStringList e = expected.split(QLatin1Char('\n'));
            for (int i = 0; i < qMin(a.size(), e.size()); ++i)
                QCOMPARE(a[i], e[i]);
            QCOMPARE(a.size(), e.size());
        }
    }
};

QTEST_MAIN(TestDataTidyEquivalence)
#include "tst_datatidyequivalence.moc"
