#include "app/ui/WindowRegistry.h"

#include "app/Rights.h"

#include "app/ui/TfrmCwjz.h"
#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmKzt.h"
#include "app/ui/TfrmMain_tp.h"
#include "app/ui/TfrmQry1.h"
#include "app/ui/TfrmSmallForm.h"
#include "app/ui/TfrmWelcome.h"
#include "billing/ui/TfrmAbnormalUsage.h"
#include "billing/ui/TfrmBatchReading.h"
#include "billing/ui/TfrmOperation.h"
#include "billing/ui/TfrmSf.h"
#include "billing/ui/TfrmSf1.h"
#include "billing/ui/TfrmYskbg.h"
#include "leasing/ui/TenantDialog.h"
#include "leasing/ui/TfrmEdit_zj.h"
#include "leasing/ui/TfrmRz.h"
#include "leasing/ui/TfrmRz1.h"
#include "leasing/ui/TfrmSfTf1.h"
#include "leasing/ui/TfrmTf_sub.h"
#include "masterdata/Picked.h"
#include "masterdata/ui/TfrmBaseinfo.h"
#include "masterdata/ui/TfrmClient.h"
#include "masterdata/ui/TfrmClient1.h"
#include "masterdata/ui/TfrmFw.h"
#include "reports/ui/TfrmAuditLog.h"
#include "reports/ui/TfrmCwfx.h"
#include "reports/ui/TfrmQry_cb.h"
#include "reports/ui/TfrmQry_money.h"
#include "reports/ui/TfrmQry_rz.h"
#include "reports/ui/TfrmQry_tf.h"
#include "reports/ui/TfrmStat_mx.h"
#include "reports/ui/TfrmStat_mx3_1.h"

#include "app/ui/TfrmMain.h"

#include <QHash>
#include <type_traits>

namespace {

QHash<int, WindowFactory>& byKind() {
    static QHash<int, WindowFactory> table;
    return table;
}

QHash<QString, WindowFactory>& byName() {
    static QHash<QString, WindowFactory> table;
    return table;
}

WindowRegistry::HomePage& home() {
    static WindowRegistry::HomePage page;
    return page;
}

// Windows that run main-window actions take the main window; the others only a parent.
template <class W> WindowFactory make() {
    return [](TfrmMain& main) -> QWidget* {
        if constexpr (std::is_constructible_v<W, TfrmMain&>)
            return new W(main);
        else
            return new W(static_cast<QWidget*>(&main));
    };
}

} // namespace

namespace WindowRegistry {

void registerWindow(int formKind, WindowFactory factory) {
    byKind().insert(formKind, factory);
}
void unregisterWindow(int formKind) {
    byKind().remove(formKind);
}
WindowFactory windowFor(int formKind) {
    // A window the operator has no right to is not there for them.
    if (!Rights::Session::current().mayOpenKind(formKind))
        return {};
    return byKind().value(formKind);
}

void registerNamedWindow(const QString& className, WindowFactory factory) {
    byName().insert(className, factory);
}
void unregisterNamedWindow(const QString& className) {
    byName().remove(className);
}
WindowFactory namedWindow(const QString& className) {
    if (!Rights::Session::current().mayOpenWindow(className))
        return {};
    return byName().value(className);
}

QString deniedText(int formKind) {
    const Rights::Right* r = Rights::forKind(formKind);
    return r && !Rights::Session::current().has(*r) ? Rights::deniedText(*r) : QString();
}

QString deniedWindowText(const QString& className) {
    const Rights::Right* r = Rights::forWindow(className);
    return r && !Rights::Session::current().has(*r) ? Rights::deniedText(*r) : QString();
}

void registerHomePage(const HomePage& page) {
    home() = page;
}
HomePage homePage() {
    return home();
}

QString unavailableText() {
    return QStringLiteral("此功能尚未提供");
}

void registerProgramWindows() {
    registerWindow(22, make<TfrmWelcome>());
    registerWindow(109, make<TfrmKzt>());
    registerWindow(110, make<TfrmQry1>());
    registerWindow(111, make<TfrmCwjz>());
    registerHomePage({make<TfrmMain_tp>(), [](QWidget* page) {
                          static_cast<TfrmMain_tp*>(page)->RefreshHomeCounters();
                      }});
    registerWindow(7, make<TfrmAbnormalUsage>());
    registerWindow(9, make<TfrmBatchReading>());
    registerWindow(27, make<TfrmOperation>());
    registerWindow(28, make<TfrmSf>());
    registerWindow(112, make<TfrmSf1>());
    // The dictionary and ledger editor picks its page by form kind; 8 opens it without one.
    for (int kind : {4, 8, 16, 17, 18, 35, 66, 72, 81, 83, 84, 104})
        registerWindow(kind, make<TfrmBaseinfo>());
    registerWindow(26, make<TfrmRz1>());
    // Opened for the room or bill the caller has made current (Picked::room(), cdsCb).
    registerNamedWindow(QStringLiteral("TfrmRz"), make<TfrmRz>());
    registerNamedWindow(QStringLiteral("TfrmHdh"), make<TfrmHdh>());
    registerNamedWindow(QStringLiteral("TfrmHzh"), make<TfrmHzh>());
    registerNamedWindow(QStringLiteral("TfrmEdit_zj"), make<TfrmEdit_zj>());
    // The forced change: from the rooms window for its room, and by its kind for every room.
    registerNamedWindow(QStringLiteral("TfrmYskbg"), make<TfrmYskbg>());
    registerWindow(120, [](TfrmMain& main) -> QWidget* {
        Picked::room() = PickedRoom();
        return make<TfrmYskbg>()(main);
    });

    registerWindow(14, make<TfrmFw>());
    registerWindow(13, make<TfrmClient>());
    registerWindow(1, make<TfrmClient1>());
    registerWindow(87, make<TfrmSfTf1>());
    // Check-out of the room the rooms window picked (Picked::room()): readings, then settlement.
    registerNamedWindow(QStringLiteral("TfrmTf_sub"), make<TfrmTf_sub>());

    registerNamedWindow(QStringLiteral("TfrmHelp"), [](TfrmMain& main) -> QWidget* {
        return new TfrmHelp(QStringLiteral("操作步骤"), &main);
    });

    registerWindow(2, make<TfrmStat_mx>());
    registerNamedWindow(QStringLiteral("TfrmStat_mx3_1"), make<TfrmStat_mx3_1>());
    // The home page's red label; the right 费用纠正 opens it.
    registerNamedWindow(QStringLiteral("TfrmCwfx"), make<TfrmCwfx>());
    registerNamedWindow(QStringLiteral("TfrmAuditLog"), make<TfrmAuditLog>());
    registerWindow(121, make<TfrmAuditLog>());
    registerWindow(52, make<TfrmQry_cb>());
    registerWindow(53, make<TfrmQry_money>());
    registerWindow(90, make<TfrmQry_tf>());
    registerWindow(113, make<TfrmQry_rz>());

    // The small dialog's pages; 42 is also the backup offer when the main window closes.
    for (int kind : {40, 42, 43})
        registerWindow(kind, make<TfrmSmallForm>());

    // Kinds still without a window: 5 TfrmSystem2.
}

} // namespace WindowRegistry
