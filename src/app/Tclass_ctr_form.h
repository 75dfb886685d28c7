#pragma once

#include <QString>

// The bookkeeping of the action dispatcher: which form kind is current, which was current
// before, and what the status bar and the window title read. The windows themselves are
// opened by the main window.
class Tclass_ctr_form {
public:
    // Form kinds the dispatcher treats specially.
    enum Kind {
        KindBasicSettings = 5,
        KindAbout = 22,
        KindClose = 41,
        KindBackup = 42,
        KindHomePage = 68,
    };

    struct Dispatch {
        int formKind = 0;
        QString caption;     // the registry's caption, kept as the current form caption
        QString statusText;  // status panel 1
        QString windowTitle; // empty: the window keeps its own title
    };

    // Makes the action's form kind current (remembering the one before) and its caption the
    // current form caption.
    static Dispatch Begin(const QString& actionName);

    // The dispatched window has closed: the form kind before it is current again, so windows
    // that read the kind never see a stale one.
    static void End();

    // Closing the main window opens the backup page of the small dialog.
    static Dispatch BeginClose();

    static QString statusPrefix() { return QStringLiteral("当前窗体："); }
};
