#pragma once

#include "language/Outcome.h"
#include "language/Texts.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QColor;
class QFont;
class QPrinter;

// The answers keep the message box's result values: button 1 is always Yes, 2 No, 3 Cancel.
enum class Answer { Yes = 6, No = 7, Cancel = 2 };

// How far a long operation has come, shown in a window that keeps the program responsive and lets the user
// stop it; a short operation shows nothing. The window closes when the object goes.
class ProgressWindow
{
public:
    virtual ~ProgressWindow() = default;
    // done of total steps are complete; returns false once the user asked to stop.
    virtual bool step(qint64 done, qint64 total) = 0;
};

// The one door to the user for modal questions and messages. The program shows real dialogs; tests
// answer from a script.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // Shows the bilingual message box in the current interface language and returns the answer.
    Answer ShowBilingualMessage(const QString& english, const QString& chinese, MessageLayout layout)
    {
        return ask(language(), english, chinese, layout, texts::kindOf(layout, MessageKind::ByLayout));
    }
    // Shows a text of the table in its box, its values filled in for each language.
    Answer show(const Message& message)
    {
        return ask(language(), message.in(UiLanguage::English), message.in(UiLanguage::Chinese), message.layout(),
                   message.kind());
    }
    template <class... Values> Answer show(Text text, const Values&... values)
    {
        return show(Message(text, {TextArg(values)...}));
    }
    // Tells the user what an operation came to: its message in the bilingual box, or a failure without one
    // in the error box. Returns whether it was done.
    bool report(const Outcome& outcome)
    {
        if (const std::optional<Message> message = outcome.shownMessage())
            show(*message);
        else if (outcome.kind == Outcome::Kind::Failed)
            showError(outcome.systemReason);
        return outcome.isDone();
    }

    // The error box for a failure no handler dealt with; the program goes on afterwards.
    virtual void showError(const QString& text) = 0;

    // The file-open and file-save dialogs; an empty name when the user cancels. The save dialog does not
    // ask about an existing file: the caller does.
    virtual QString getOpenFileName(const QString& filter) = 0;
    virtual QString getSaveFileName(const QString& filter, const QString& caption = QString(),
                                    const QString& suggested = QString()) = 0;
    // The print dialog on printer: true when the user chose to print, the printer then set as they chose.
    virtual bool showPrintDialog(QPrinter& printer) = 0;
    // The colour and font dialogs, opened on the value passed in: true when the user confirmed one, which is
    // then in the argument. Without a dialog of their own they answer as if cancelled.
    virtual bool getColor(QColor& colour)
    {
        Q_UNUSED(colour);
        return false;
    }
    virtual bool getFont(QFont& font)
    {
        Q_UNUSED(font);
        return false;
    }
    // A plain message with one OK button, in the words given whatever the interface language.
    virtual void showMessage(const QString& text)
    {
        ask(language(), text, text, MessageLayout::Ok, MessageKind::Information);
    }
    // The progress of the operation the texts name; without a window of its own it never stops.
    virtual std::unique_ptr<ProgressWindow> showProgress(const QString& english, const QString& chinese)
    {
        Q_UNUSED(english);
        Q_UNUSED(chinese);
        struct Unseen : ProgressWindow
        {
            bool step(qint64, qint64) override { return true; }
        };
        return std::make_unique<Unseen>();
    }
    std::unique_ptr<ProgressWindow> showProgress(const Message& message)
    {
        return showProgress(message.in(UiLanguage::English), message.in(UiLanguage::Chinese));
    }

    // Where the current interface language is read at the moment a message is shown.
    void setLanguageSource(std::function<UiLanguage()> source) { languageSource_ = std::move(source); }
    UiLanguage language() const { return languageSource_ ? languageSource_() : UiLanguage::English; }

    // The look of the message box: the current skin's style sheet.
    void setMessageStyleSheet(const QString& sheet) { messageStyleSheet_ = sheet; }
    const QString& messageStyleSheet() const { return messageStyleSheet_; }

protected:
    virtual Answer ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout,
                       MessageKind kind) = 0;

private:
    std::function<UiLanguage()> languageSource_;
    QString messageStyleSheet_;
};

// Runs one command or event handler at the boundary to Qt: an error it throws is shown in the error box
// and goes no further, so no exception unwinds through Qt code. Returns false when it failed.
template <class Operation> bool runGuarded(Prompts& prompts, Operation&& operation) noexcept
{
    try {
        operation();
        return true;
    } catch (const std::exception& error) {
        prompts.showError(QString::fromUtf8(error.what()));
    } catch (...) {
        prompts.showError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}
