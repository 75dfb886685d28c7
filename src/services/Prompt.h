#pragma once

#include <QString>

// The one way core code talks to the operator. The program installs a message-box
// implementation; tests install a recorder. Every box is titled "提示信息".
class Prompt {
public:
    static QString caption() { return QStringLiteral("提示信息"); }

    virtual ~Prompt() = default;
    virtual void information(const QString& text) = 0;
    virtual bool yesNo(const QString& text) = 0;    // true for Yes
    virtual bool okCancel(const QString& text) = 0; // true for OK

    // The installed prompt; without one, texts go to the error output and questions
    // are answered No/Cancel so that nothing is changed unasked.
    static Prompt& instance();
    // Installs `prompt` (not owned) and returns the one it replaces.
    static Prompt* install(Prompt* prompt);
};

// Short forms used everywhere.
inline void showInfo(const QString& text) {
    Prompt::instance().information(text);
}
inline bool askYesNo(const QString& text) {
    return Prompt::instance().yesNo(text);
}
inline bool askOkCancel(const QString& text) {
    return Prompt::instance().okCancel(text);
}
