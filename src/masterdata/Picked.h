#pragma once

#include <QString>
#include <QtGlobal>

// What the room picker hands back to its caller, and what the rooms window hands to the
// check-in, check-out and correction windows it opens for its current room.
struct PickedRoom {
    qint64 id = 0;         // 0 when nothing was picked
    QString code;          // "A1#101"
    QString office;        // expand30, the management office
    QString waterMeter;    // expand6, name of the total water meter
    QString electricMeter; // zdb, name of the total electricity meter
    QString internalCode;  // dxze
    QString paidUntil;     // zjyxq, yyyy-mm-dd or empty
    bool isValid() const { return id > 0; }

    // The room record `id` (kind 4) as the picker would hand it back; invalid when missing.
    static PickedRoom load(qint64 id);
};

// What the client picker hands back.
struct PickedClient {
    qint64 id = 0;    // 0 when nothing was picked
    QString idNumber; // expand2
    QString name;
    QString phone; // expand4
    bool isValid() const { return id > 0; }

    // The client record `id` (kind 2); invalid when missing.
    static PickedClient load(qint64 id);
};

// The process-wide values: what the last picker chose, and the room the rooms window hands to
// the check-in, check-out and correction windows it opens (set it before opening them).
namespace Picked {
PickedRoom& room();
PickedClient& client();
} // namespace Picked
