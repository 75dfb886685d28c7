#pragma once

#include "services/Prompt.h"

class QMessageBox;
class QWidget;

// Prompt shown as modal message boxes over the active window.
class MessageBoxPrompt : public Prompt {
public:
    void information(const QString& text) override;
    bool yesNo(const QString& text) override;
    bool okCancel(const QString& text) override;

    // Gives a message box a width at which its title reads in full.
    static void widen(QMessageBox& box);
};
