#pragma once

#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/RuntimeSettings.h"
#include "services/QuickSearch.h"
#include "services/TclassDatetimeBase.h"

#include <QColor>
#include <QObject>
#include <QStringList>

// One of the five row highlight styles that grids pick by number (1..5).
struct RowStyle {
    QColor text;
    QColor background;
};

// The data module: the connection, the shared datasets that windows bind to, the row styles,
// the id counter and the small record operations every window uses.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    Connection& connection() { return m_connection; }
    RuntimeSettings& settings() { return RuntimeSettings::instance(); }
    static RowStyle rowStyle(int number);

    // Connection and start-up
    bool ConnectDatabase(const QString& lastAddress, QString* error = nullptr);
    bool ReopenSharedDatasets();
    void LoadSettingsRow();

    // Ids and record operations
    // The next id of `tableName`, recorded in the counter table in its own transaction (a
    // savepoint inside the caller's). A failure is logged and thrown as SqlError.
    qint64 NextId(const QString& tableName);
    bool CodeFreeExcept(int kind, const QString& code, const QString& currentCode);
    bool CodeFree(int kind, const QString& code);
    bool RecordUnused(int kind, const QString& id);
    void ConfirmDelete(Dataset& ds, const QString& label);
    bool DeleteWhere(const QString& table, const QString& condition);
    static bool RequireText(const QString& text, const QString& label);
    static bool RequireAll(const QStringList& texts, const QStringList& labels);
    static bool CheckNumber(const QString& text);
    // Closes and opens `ds` again; returns true. A failed open is logged and thrown as
    // SqlError (statement and reason), so the command stops and the operator sees it.
    bool RefreshDataset(Dataset& ds);
    bool MarkAndPost(Dataset& ds);
    bool MarkPostRefresh(Dataset& ds);
    QStringList RoomCodeList();
    QStringList ActiveClientNames();
    bool RoomIsVacant(const QString& roomId);
    QString LeasePaymentType(const QString& condition);
    QString BuildingRentalType(const QString& buildingNumber);
    QString BuildingType(const QString& buildingNumber);
    struct OperatorMatch {
        QString foundDate; // today as yyyy-mm-dd when found, else empty
        qint64 id = 0;
        QString name;
    };
    // Finds the operator `login` whose password is `password` (see Passwords).
    OperatorMatch FindOperator(const QString& login, const QString& password);
    // Stores the operator's password as a hash.
    void storeOperatorPassword(qint64 id, const QString& password);
    int SetOperatorPassword(const QString& login, const QString& newPassword,
                            const QString& oldPassword);

    // Quick search of lists as the operator types, and date texts typed in short forms.
    static QStringList FilterBySubstring(const QStringList& list, const QString& pattern) {
        return QuickSearch::FilterBySubstring(list, pattern);
    }
    static QStringList FilterByInitials(const QStringList& list, const QString& pattern) {
        return QuickSearch::FilterByInitials(list, pattern);
    }
    static QChar PinyinInitial(QStringView character) {
        return QuickSearch::PinyinInitial(character);
    }
    static QString NormalizeDateText(int selector, const QString& text, bool wholeDate) {
        return TclassDatetimeBase::NormalizeDateText(selector, text, wholeDate);
    }

    // The data repairs that run before the home page counts (see the home page refresh).
    bool RunStartupRepairs();

    // A new dataset on this connection whose appended rows take their ids from NextId.
    Dataset* makeDataset(const QString& name, const QString& sql = {}, int tag = 1);

    // Shared datasets; the data sources of the windows are these datasets themselves.
    Dataset *cdsPublic, *cdsPublic1, *cdspublic2, *cdsTemp, *cdsTemp1;
    Dataset *cdsOpr, *cdsClient, *cdsFw, *cdsWx, *cdsSbpc, *cdsKhsj, *cdsHx, *cdsEmp, *cdsAdd;
    Dataset *cdsWxtype, *cdsWhtype, *cdsWh, *cdsMenu, *cdsZj, *cdsDf;
    Dataset *cdsClient_into, *cdsCb, *cdsTf, *cdsOprlog, *cdsCs;

private:
    Connection m_connection;
    QList<Dataset*> m_datasets; // in creation order
};

// The one data module of the program.
extern TDM* DM;
