#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class Prompts;
class QWidget;

// The five looks of the program, numbered as the View > Skin items are ordered.
namespace skins {

inline constexpr int MacOS = 1;
inline constexpr int WinXP = 2;
inline constexpr int DeepBlue = 3;
inline constexpr int Protein = 4;
inline constexpr int BlueGlass = 5;
inline constexpr int Count = 5;

// "MacOS", "WinXP", "DeepBlue", "Protein" or "BlueGlass"; empty for a number that is no skin.
QString name(int number);
// The number of the skin with exactly this name (letter case included), 0 when no skin has it.
int number(const QString& name);
// The style sheet of a skin, for every widget of the windows it is put on (menus, drop-downs, the search
// grid and the message box included); empty for a number that is no skin.
QString styleSheet(int number);

} // namespace skins

// Switches the look of the skinned windows. A window registered with addWindow takes the current skin
// at once and every later one, and leaves the list when it is destroyed; its child windows (dialogs
// made with it as parent) follow it. A window that must keep the plain look (login, splash, pop
// window) is made without a skinned parent and is never registered.
class Skins : public QObject
{
    Q_OBJECT
public:
    // checkItem marks the skin's menu item.
    Skins(Prompts& prompts, std::function<void(int number)> checkItem, QObject* parent = nullptr);

    void addWindow(QWidget* window);

    // Puts every registered window (with its menus and drop-downs) and the message box into the skin, and
    // checks the skin's item. A number that is no skin changes nothing.
    void ApplySkin(int number);
    int current() const { return current_; }

private:
    void style(QWidget* window) const;

    Prompts& prompts_;
    std::function<void(int)> checkItem_;
    QList<QPointer<QWidget>> windows_;
    int current_ = skins::WinXP;
    QString sheet_;
};
