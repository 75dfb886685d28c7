#pragma once

#include <QList>
#include <QStringList>

// The actions of the main window: name, caption (the text of its buttons), shortcut and the
// menu it sits in. Their form kinds and status captions come from TclassNameChange.
struct MainAction {
    const char* name;
    const char* caption;  // UTF-8
    const char* shortcut; // portable key sequence text, empty when none
    const char* group;    // UTF-8 title of its menu, one of MenuGroups()
};

// In menu order: each group lists its actions in this order.
QList<MainAction> MainActions();

// Windows the main window opens without the dispatcher, by class name, with their menu entry.
struct NamedWindowAction {
    const char* className;
    const char* caption; // UTF-8
    const char* group;   // UTF-8
};
QList<NamedWindowAction> NamedWindowActions();

// The menus of the main window's menu bar, left to right.
QStringList MenuGroups();
