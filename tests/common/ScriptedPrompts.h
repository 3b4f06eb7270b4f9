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
    // Captions the save dialog was opened with.
    QStringList saveCaptions;

    // Answers of the file dialogs, in order; an empty name (or none left) cancels.
    QStringList fileNames;
    int fileDialogs = 0;

    void showError(const QString& text) override { errors << text; }
    QString getOpenFileName(const QString&) override { return nextFileName(); }
    QString getSaveFileName(const QString&, const QString& caption, const QString&) override
    {
        saveCaptions << caption;
        return nextFileName();
    }
    // Answers the print dialog (after setting the printer up as a user would); none: cancelled.
    std::function<bool(QPrinter&)> printDialog;
    int printDialogs = 0;

    bool showPrintDialog(QPrinter& printer) override
    {
        ++printDialogs;
        return printDialog ? printDialog(printer) : false;
    }

protected:
    QString nextFileName()
    {
        ++fileDialogs;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }

    Answer ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout) override
    {
        asked.push_back({language, english, chinese, layout});
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
};
