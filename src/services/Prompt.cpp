/*
 * Sends operator messages to whichever Prompt has been installed. Without one, a built-in fallback
 * writes each text to standard error, prefixed with the caption, and declines every question.
 */
#include "services/Prompt.h"

#include <cstdio>

namespace {
class StderrPrompt : public Prompt {
public:
    void information(const QString& text) override { print(text); }
    bool yesNo(const QString& text) override {
        print(text);
        return false;
    }
    bool okCancel(const QString& text) override {
        print(text);
        return false;
    }

private:
    static void print(const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption()), qPrintable(text));
    }
};

StderrPrompt g_stderrPrompt;
Prompt* g_prompt = nullptr;
} // namespace

Prompt& Prompt::instance() {
    // Installing null brings the fallback back, so instance() always has a prompt to return.
    return g_prompt ? *g_prompt : g_stderrPrompt;
}

Prompt* Prompt::install(Prompt* prompt) {
    Prompt* old = g_prompt;
    g_prompt = prompt;
    return old;
}
