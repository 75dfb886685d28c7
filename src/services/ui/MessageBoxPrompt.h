#pragma once

#include "services/Prompt.h"

class QWidget;

// Prompt shown as modal message boxes over the active window.
class MessageBoxPrompt : public Prompt {
public:
    void information(const QString& text) override;
    bool yesNo(const QString& text) override;
    bool okCancel(const QString& text) override;
};
