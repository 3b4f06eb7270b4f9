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
    // Answers of the save dialog, in order; an empty one (or none left) cancels it.
    QStringList saveFileNames;
    QStringList saveCaptions;

    void showError(const QString& text) override { errors << text; }
    QString askSaveFileName(const QString& caption, const QString&, const QString&) override
    {
        saveCaptions << caption;
        return saveFileNames.isEmpty() ? QString() : saveFileNames.takeFirst();
    }

protected:
    Answer ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout) override
    {
        asked.push_back({language, english, chinese, layout});
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
};
