#pragma once

#include <QString>

class QWidget;

// Opening another window from a report window: the window registered for `formKind`, shown
// modally with the room `roomCode` handed over as the picked room, the form kind set while it
// is open and given back afterwards. False when that kind has no window.
namespace ReportWindows {

bool available(int formKind);
bool openForRoom(int formKind, const QString& roomCode, QWidget* parent);

} // namespace ReportWindows
