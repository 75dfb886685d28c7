#pragma once

class QMenu;
class QWidget;

// The data module's operations on windows.
namespace DmWidgets {

// Flips the enabled state of every button, grid and group box of `form`; with `byKind` only
// those whose "tag" property equals the current form kind.
void ToggleEditControls(QWidget* form, bool byKind = false);
void EnableMenuItems(QMenu* menu, bool enabled);
// Closes every window of the main window's work area, then the main window.
void CloseAllWindows(QWidget* mainWindow);

} // namespace DmWidgets
