#pragma once

#include "language/Texts.h"

#include <QString>
#include <optional>

// What an operation of the model came to, for the window to tell the user; the model never asks or shows
// anything itself. Done may carry a note (a library opened read-only); Refused says why nothing was done,
// or nothing when the user declined; Failed carries the system's reason, which its message takes as its
// last value — a failure without a message is shown in the standard error box with the reason alone.
struct Outcome
{
    enum class Kind { Done, Refused, Failed };

    Kind kind = Kind::Done;
    std::optional<Message> message;
    QString systemReason;

    static Outcome done() { return {}; }
    static Outcome done(Message note) { return {Kind::Done, std::move(note), {}}; }
    static Outcome refused() { return {Kind::Refused, std::nullopt, {}}; }
    static Outcome refused(Message reason) { return {Kind::Refused, std::move(reason), {}}; }
    static Outcome failed(QString reason) { return {Kind::Failed, std::nullopt, std::move(reason)}; }
    static Outcome failed(Message message, QString reason)
    {
        return {Kind::Failed, std::move(message), std::move(reason)};
    }

    bool isDone() const { return kind == Kind::Done; }
    explicit operator bool() const { return isDone(); }
    // The message as it is shown: a failure's reason goes in as its last value.
    std::optional<Message> shownMessage() const
    {
        if (!message || kind != Kind::Failed)
            return message;
        Message shown = *message;
        shown.args << TextArg(systemReason);
        return shown;
    }
};
