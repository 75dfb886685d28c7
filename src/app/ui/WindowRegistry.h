#pragma once

#include <QString>
#include <functional>

class QWidget;
class TfrmMain;

// Makes the window of one form kind; the main window shows it modally and frees it.
using WindowFactory = std::function<QWidget*(TfrmMain& main)>;

// Which window the dispatcher opens for each form kind. A kind without a window opens
// nothing, and the actions and buttons of that kind stay disabled.
namespace WindowRegistry {

void registerWindow(int formKind, WindowFactory factory);
void unregisterWindow(int formKind);
// Empty when the kind has no window, or the logged-in operator lacks the right that opens it.
WindowFactory windowFor(int formKind);
// Why the operator may not open the kind ("没有“每月抄表”权限"), or empty.
QString deniedText(int formKind);
QString deniedWindowText(const QString& className);

// Windows the main window opens without the dispatcher, by class name ("TfrmStat_mx3_1").
void registerNamedWindow(const QString& className, WindowFactory factory);
void unregisterNamedWindow(const QString& className);
WindowFactory namedWindow(const QString& className);

// The home page: made once as the only MDI child; `refresh` runs its repairs and counters.
struct HomePage {
    WindowFactory create;
    std::function<void(QWidget* page)> refresh;
};
void registerHomePage(const HomePage& page);
HomePage homePage();

// The windows of the program, registered once at start.
void registerProgramWindows();

// Tool tip of a command whose window is not part of the program yet.
QString unavailableText();

// Why a command that opens `formKind` (or the window `className`) cannot be used: the right
// the operator lacks, else that its window is not part of the program yet; empty when it can.
// Every disabled command takes its tool tip from here.
QString disabledReason(int formKind);
QString disabledWindowReason(const QString& className);
// A command's tool tip: its caption, followed by the reason when it is disabled.
QString toolTip(const QString& caption, const QString& reason);

} // namespace WindowRegistry
