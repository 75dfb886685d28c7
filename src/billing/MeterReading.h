#pragma once

#include "billing/AbnormalUsage.h"

#include <QList>
#include <QPair>
#include <QString>

class Dataset;
class TDM;
struct PickedRoom;

// The monthly reading of one room: the rules of the reading window over its bill dataset
// (the open bills). The window binds its controls to the dataset and calls these steps;
// refusals and questions go to the operator through Prompt.
class MeterReading {
public:
    MeterReading(TDM& dm, Dataset& bills);

    // The open bills, all or those whose room code contains `roomCode`.
    static QString OpenBillsSql(const QString& roomCode = {});
    // Opens the list (all open bills when `roomCode` is empty).
    void Query(const QString& roomCode = {});

    bool adding() const { return m_adding; }
    // A new bill of this month, read today.
    void NewBill();
    // Puts the current bill into edit state; false when there is none.
    bool EditBill();
    void Cancel();

    // The room chosen in the picker, then the lease terms and previous readings.
    void ChooseRoom(const PickedRoom& room);
    // The lease terms and previous readings of the bill's room and month; run when the room,
    // the year or the month changes while adding or editing. False when refused.
    bool RoomOrMonthChanged();
    // "重取前刻度": the previous readings again; the current ones return to them.
    bool RefetchPrevious();

    // Checks, computes and posts the bill. A refused save keeps the bill in edit state.
    bool Save();
    // The meters of the bill being typed whose usage is abnormal (same rule as the save).
    QList<AbnormalUsage> TypedAbnormal();
    // Asks, then deletes the current bill with its audit row.
    bool Delete();

    // "yyyymm" of the bill's year and month, empty when either is missing.
    static QString MonthOf(Dataset& bill);

    // Monthly usage sums of `column` (lsyl or ydl) of a room in `year`. With a tenant, only
    // that tenant's valid bills up to `uptoMonth`.
    static QList<QPair<int, double>> MonthlyUsage(Dataset& scratch, const QString& column,
                                                  const QString& year, const QString& roomCode,
                                                  const QString& tenant = {}, int uptoMonth = 12);

    // Messages of the reading rules.
    static QString noTypeMessage();
    static QString notLetMessage();
    static QString secondReadingMessage();
    static QString beforeStartMessage();

private:
    TDM& m_dm;
    Dataset& m_bills;
    bool m_adding = false;
};
