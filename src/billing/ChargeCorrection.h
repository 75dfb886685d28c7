#pragma once

#include <QString>
#include <QVariantMap>

class Dataset;
class TDM;

// Correcting a paid bill: its charges, payment date, payment type and paid-until date, its
// readings (usages and charges follow them), or deleting it. Works on the data module's bill
// dataset, so the rent-period dialog and the reprint see the same current bill. Every change
// is one transaction with its audit row; the money received never changes.
class ChargeCorrection {
public:
    ChargeCorrection(TDM& dm, Dataset& bills);

    // The paid bills of `month` ("yyyymm") whose room code and display code contain the texts,
    // newest payment first; and every paid bill.
    static QString PaidBillsSql(const QString& roomCode, const QString& displayCode,
                                const QString& month);
    static QString AllPaidBillsSql();
    void Query(const QString& roomCode, const QString& displayCode, const QString& month);
    void QueryAll();

    // "编辑" and the readings dialog: the current bill in edit state; false (told) without one.
    bool Edit();
    bool editing() const;
    // A charge left by the operator: the total again, the money received kept.
    void ChargeEdited();
    // A reading left by the operator: usages, charges and total again from the readings.
    // False (told) when a current reading is below its previous one.
    bool ReadingsEdited();
    // "保存": the remainder follows (receivable − received), the amount in words, and the
    // room's balance when this is the room's latest paid bill; one audit row. False (told)
    // when nothing was saved; the typed values stay in the window.
    bool Save();
    void Cancel();
    // "删除": asks, then deletes the bill; the newest bill with rent of its tenant gives the
    // room back the paid-until date it had before. One audit row.
    bool Delete();

    static QString noBillToEditMessage();

private:
    void requery();
    bool recompute(bool onlyWhenStale);
    TDM& m_dm;
    Dataset& m_bills;
    QVariantMap m_before;
    QString m_lastSql;
};
