/*
 * Translates skin numbers to names and back, and loads a skin's style sheet from the resources on
 * first use. Skins holds the current sheet and gives it to its registered windows and the message
 * box. ApplySkin replaces that sheet before it restyles, so a window added later gets the same
 * look.
 */
#include "settings/Skins.h"

#include "language/Prompts.h"

#include <QFile>
#include <QWidget>
#include <array>

namespace skins {

namespace {

constexpr std::array<const char*, Count> Names = {"MacOS", "WinXP", "DeepBlue", "Protein", "BlueGlass"};

QString readResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString name(int number)
{
    return number >= 1 && number <= Count ? QString::fromLatin1(Names[number - 1]) : QString();
}

int number(const QString& name)
{
    for (int i = 0; i < Count; ++i) {
        if (name == QLatin1String(Names[i]))
            return i + 1;
    }
    return 0;
}

QString styleSheet(int number)
{
    // Read once: a skin switch then costs no file work.
    static std::array<QString, Count> sheets;
    if (name(number).isEmpty())
        return QString();
    QString& sheet = sheets[number - 1];
    // A sheet that could not be read stays empty, so the next request tries the resource again.
    // For number 2 the path is :/skins/WinXP.qss.
    if (sheet.isEmpty())
        sheet = readResource(QStringLiteral(":/skins/%1.qss").arg(name(number)));
    return sheet;
}

} // namespace skins

// sheet_ is built from current_, so current_ must stay declared before it: members initialise in
// declaration order.
Skins::Skins(Prompts& prompts, std::function<void(int number)> checkItem, QObject* parent)
    : QObject(parent), prompts_(prompts), checkItem_(std::move(checkItem)), sheet_(skins::styleSheet(current_))
{
    prompts_.setMessageStyleSheet(sheet_);
}

void Skins::addWindow(QWidget* window)
{
    if (!window || windows_.contains(window))
        return;
    windows_ << window;
    style(window);
}

void Skins::style(QWidget* window) const
{
    // Setting an equal sheet again would make Qt restyle every child for nothing.
    if (window->styleSheet() != sheet_)
        window->setStyleSheet(sheet_);
}

void Skins::ApplySkin(int number)
{
    const QString sheet = skins::styleSheet(number);
    if (sheet.isEmpty())
        return;
    current_ = number;
    sheet_ = sheet;
    // Drops windows destroyed since the last switch, because style() uses its pointer without a
    // null check.
    windows_.removeAll(nullptr);
    for (const QPointer<QWidget>& window : std::as_const(windows_))
        style(window);
    prompts_.setMessageStyleSheet(sheet_);
    if (checkItem_)
        checkItem_(number);
}
