#pragma once

#include <QList>

// The actions of the main window: name, caption (the text of its buttons) and shortcut.
// Their form kinds and status captions come from TclassNameChange.
struct MainAction {
    const char* name;
    const char* caption;  // UTF-8
    const char* shortcut; // portable key sequence text, empty when none
};

QList<MainAction> MainActions();
