#pragma once

#include "language/Prompts.h"

#include <QList>
#include <QStringList>

// Answers questions from a script and records every message shown.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked
    {
        UiLanguage language;
        QString english;
        QString chinese;
        MessageLayout layout;
    };

    QList<Answer> answers;
    QList<Asked> asked;
    QStringList errors;

    void showError(const QString& text) override { errors << text; }

protected:
    Answer ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout) override
    {
        asked.push_back({language, english, chinese, layout});
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
};
