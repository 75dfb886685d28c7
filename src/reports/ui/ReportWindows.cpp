#include "reports/ui/ReportWindows.h"

#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/RuntimeSettings.h"
#include "data/SqlText.h"
#include "data/TDM.h"
#include "masterdata/Picked.h"
#include "services/ui/TclassFormBase.h"

#include <QSqlQuery>

namespace ReportWindows {

bool available(int formKind) {
    return bool(WindowRegistry::windowFor(formKind)) && TfrmMain::instance();
}

bool openForRoom(int formKind, const QString& roomCode, QWidget*) {
    const WindowFactory factory = WindowRegistry::windowFor(formKind);
    TfrmMain* main = TfrmMain::instance();
    if (!factory || !main)
        return false;
    if (DM) {
        QSqlQuery q(DM->connection().database());
        q.prepare(QStringLiteral("SELECT id FROM baseinfo WHERE flag=4 AND code=?"));
        q.addBindValue(roomCode);
        if (q.exec() && q.next())
            Picked::room() = PickedRoom::load(q.value(0).toLongLong());
    }
    RuntimeSettings& s = RuntimeSettings::instance();
    const int before = s.formKind;
    s.previousFormKind = before;
    s.formKind = formKind;
    if (QWidget* w = factory(*main))
        TclassFormBase::ShowFormModal(w);
    s.formKind = before;
    return true;
}

} // namespace ReportWindows
