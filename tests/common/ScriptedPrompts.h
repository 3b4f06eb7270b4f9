#pragma once

#include "language/Prompts.h"

#include <QList>
#include <QStringList>
#include <functional>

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
    // Answers the print dialog (after setting the printer up as a user would); none: cancelled.
    std::function<bool(QPrinter&)> printDialog;
    int printDialogs = 0;

    void showError(const QString& text) override { errors << text; }
    bool showPrintDialog(QPrinter& printer) override
    {
        ++printDialogs;
        return printDialog ? printDialog(printer) : false;
    }

protected:
    Answer ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout) override
    {
        asked.push_back({language, english, chinese, layout});
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
};
