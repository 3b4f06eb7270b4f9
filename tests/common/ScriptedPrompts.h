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
        MessageKind kind = MessageKind::Information;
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

    // Answer the colour and font dialogs (setting the value as a user would); none: cancelled. Each opening
    // is counted.
    std::function<bool(QColor&)> colourDialog;
    std::function<bool(QFont&)> fontDialog;
    int colourDialogs = 0;
    int fontDialogs = 0;
    // Plain messages shown.
    QStringList messages;

    bool getColor(QColor& colour) override
    {
        ++colourDialogs;
        return colourDialog ? colourDialog(colour) : false;
    }
    bool getFont(QFont& font) override
    {
        ++fontDialogs;
        return fontDialog ? fontDialog(font) : false;
    }
    void showMessage(const QString& text) override { messages << text; }

    // Answers each step of a progress window (none: go on), and counts the windows.
    std::function<bool(qint64 done, qint64 total)> progress;
    int progressWindows = 0;

    std::unique_ptr<ProgressWindow> showProgress(const QString&, const QString&) override
    {
        ++progressWindows;
        struct Scripted : ProgressWindow
        {
            explicit Scripted(std::function<bool(qint64, qint64)> answer) : answer_(std::move(answer)) {}
            bool step(qint64 done, qint64 total) override { return !answer_ || answer_(done, total); }
            std::function<bool(qint64, qint64)> answer_;
        };
        return std::make_unique<Scripted>(progress);
    }

protected:
    QString nextFileName()
    {
        ++fileDialogs;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }

    Answer ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout,
               MessageKind kind) override
    {
        asked.push_back({language, english, chinese, layout, kind});
        if (qEnvironmentVariableIsSet("PROMPTS_TRACE"))
            qInfo("asked: %s", qPrintable(english));
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
};
