#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Dataset;
class TDM;

// Taking the money of an open bill, and saving the charges edited in the payment window.
// Both write the bill, the lease (and the room) together in one transaction.
class Payment {
public:
    Payment(TDM& dm, Dataset& bills);

    // The open bills whose room code and display code contain the texts.
    static QString OpenBillsSql(const QString& roomCode = {}, const QString& displayCode = {});
    void Query(const QString& roomCode = {}, const QString& displayCode = {});

    // "编辑": false (with the message) when there is no bill.
    bool Edit();
    // A charge left by the operator: the total again (late fee included).
    void ChargeEdited();
    // "保存" of the edited charges: the received amount follows the receivable, the lease
    // takes the bill's payment type.
    bool SaveEdit();
    // The charges the payment window lets the operator change.
    static QStringList chargeFields();
    void CancelEdit();

    // "收费": puts the current bill into edit state with today's payment date; false (with the
    // message) when there is no bill or it has no room.
    bool StartPayment();
    // "确定" of the payment dialog: `received` is the money taken. The bill is marked paid
    // with the remainder receivable − received (positive: still owed, negative: paid ahead),
    // the room and the lease are paid until the bill's date, the room carries the remainder
    // into its next bill, and the audit row is written — all or nothing. The list is
    // reopened (the paid bill leaves it). Returns the paid bill's id, 0 when nothing changed.
    qint64 Pay(double received);
    // "返回": the bill stays open and its pending edit is dropped.
    void CancelPayment();

    static QString noBillToPayMessage();

private:
    bool writeLease(const QString& room, const QString& type, const QDate& paidUntil);
    TDM& m_dm;
    Dataset& m_bills;
    QString m_roomFilter, m_displayFilter;
};
