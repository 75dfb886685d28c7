#pragma once

#include "services/Prompt.h"

#include <QList>
#include <QStringList>

// Keeps every text shown to the operator and answers questions from a script
// (No when the script is used up). Installs itself for its lifetime.
class PromptRecorder : public Prompt {
public:
    PromptRecorder() { m_previous = Prompt::install(this); }
    ~PromptRecorder() override { Prompt::install(m_previous); }

    void information(const QString& text) override { texts << text; }
    bool yesNo(const QString& text) override { return answer(text); }
    bool okCancel(const QString& text) override { return answer(text); }

    void clear() {
        texts.clear();
        answers.clear();
    }

    QStringList texts;   // every text, in order
    QList<bool> answers; // answers to the next questions, in order

private:
    bool answer(const QString& text) {
        texts << text;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    Prompt* m_previous = nullptr;
};
