#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class Prompts;
class QMenu;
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
// The style sheet of a skin, with the looks every skin keeps (the search grid's); empty for a number
// that is no skin.
QString styleSheet(int number);
// The fixed look of the "New..." drop-down menu.
QString newDropDownStyleSheet();

} // namespace skins

// Switches the look of the skinned windows. A window registered with addWindow takes the current skin
// at once and every later one, and leaves the list when it is destroyed; its child windows (dialogs
// made with it as parent) follow it. A window that must keep the plain look (login, splash, pop
// window) is made without a skinned parent and is never registered.
class Skins : public QObject
{
    Q_OBJECT
public:
    // newDropDown keeps its fixed look whatever the skin; checkItem marks the skin's menu item.
    Skins(Prompts& prompts, QMenu* newDropDown, std::function<void(int number)> checkItem, QObject* parent = nullptr);

    void addWindow(QWidget* window);

    // Puts every registered window and the message box into the skin, the "New..." drop-down back to
    // its fixed look, and checks the skin's item. A number that is no skin changes nothing.
    void ApplySkin(int number);
    int current() const { return current_; }

private:
    void style(QWidget* window) const;

    Prompts& prompts_;
    QPointer<QMenu> newDropDown_;
    std::function<void(int)> checkItem_;
    QList<QPointer<QWidget>> windows_;
    int current_ = skins::WinXP;
    QString sheet_;
};
