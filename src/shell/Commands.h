#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class Prompts;
class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

// Every command of the main window. A command may appear in several places (a menu entry, a tool
// button, a context-menu entry), each a control with its own object name; they share one handler and
// one enabled state.
enum class Command {
    NewDatabase,
    OpenDatabase,
    ImportText,
    Save,
    Recent,
    Print,
    Hide,
    Exit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    CommentLine,
    Find,
    Replace,
    FindNext,
    FindInAll,
    ToggleToolBar,
    ToggleStatusBar,
    ToggleTitleView,
    TogglePopWindow,
    ToggleRecently,
    ToggleLineNumbers,
    WordWrap,
    ReadOnly,
    Font,
    Options,
    UiLanguage,
    Skin,
    OptimizeDatabase,
    SetPassword,
    SyntaxColor,
    SyntaxSelect,
    Help,
    HomePage,
    About,
    Export,
    ImportDatabase,
    AddLanguage,
    AddCategory,
    AddDocument,
    AddSibling,
    AddChild,
    Rename,
    Delete,
    MoveUp,
    MoveDown,
    ShowHide,
    QuickFind,
    Count
};

// Where controls live: the menus of the menu bar and their submenus, the tool bars, the drop-down menus
// of the "New..." and "Open..." buttons, and the context menus of the tree, the editor and the tray.
enum class Place {
    MenuBar,
    File,
    FileNew,
    FileOpen,
    FileRecently,
    Edit,
    Search,
    View,
    ViewLanguage,
    ViewSkin,
    Database,
    Setting,
    SettingSyntaxSelect,
    Help,
    MainToolBar,
    NewDropDown,
    OpenDropDown,
    TreeToolBar,
    TreeMenu,
    EditorMenu,
    TrayMenu,
    Count
};

// One row of the command table, in the order the controls appear in their place.
struct ControlDef
{
    enum class Kind { Control, Separator, Submenu, DropDownButton };
    enum Flags { Plain = 0, Checkable = 1, Checked = 2, Radio = 4 };

    Kind kind = Kind::Control;
    Place place = Place::MenuBar;
    const char* objectName = nullptr;
    // A menu entry's caption, or a tool button's hint.
    const char* text = nullptr;
    Command command = Command::Count;
    const char* shortcut = nullptr;
    // A tool button's picture, the name of one of our icons (":/icons/<name>.svg"); the command's menu
    // entries show it too.
    const char* icon = nullptr;
    int flags = Plain;
    Place opens = Place::Count; // the menu a submenu row or a drop-down button opens
    // What the row stands for among the rows of its command, handed to the handler: the skin's number, the
    // interface language, the syntax-menu entry, the recent document's slot. 0 for a command of one meaning.
    int value = 0;
};

// Builds the menus, tool bars and context menus from the table, runs each command's handler behind the
// error boundary, and keeps every control of a command in one state.
class CommandTable : public QObject
{
    Q_OBJECT
public:
    // Receives the value of the row whose control was used.
    using Handler = std::function<void(int value)>;

    // The table: every control of the program, in place order.
    static const std::vector<ControlDef>& definitions();

    CommandTable(QMainWindow& window, Prompts& prompts);

    // Gives a command its work; until then its controls stay disabled. The handler learns the value of the
    // row whose control was used. A rule, when given, decides at refresh() whether the command can run now.
    void setHandler(Command command, Handler handler, std::function<bool()> rule = {});
    void setHandler(Command command, std::function<void()> handler, std::function<bool()> rule = {});
    bool hasHandler(Command command) const;
    // Re-evaluates the enabling rules, of every command or of one.
    void refresh();
    void refresh(Command command) { applyEnabled(command); }
    bool isEnabled(Command command) const;

    // Checked state of a checkable command (all its controls), or of one control of it.
    void setChecked(Command command, bool checked);
    bool isChecked(Command command, int control = 0) const;
    // The radio entry of a command that stands for value: checks it; which is checked (-1: none).
    void setCheckedValue(Command command, int value);
    int checkedValue(Command command) const;
    // The first menu entry of the command whose row stands for value.
    QAction* actionFor(Command command, int value) const;

    // The command's menu entries and tool buttons, in table order.
    QList<QAction*> actions(Command command) const;
    QAction* action(Command command, int control = 0) const;
    QToolButton* button(Command command) const;
    QList<QObject*> controls(Command command) const;

    // Every shortcut of the table.
    static QList<QKeySequence> shortcuts();

    QMenu* menu(Place place) const { return menus_[static_cast<size_t>(place)]; }
    QToolBar* toolBar(Place place) const;

private:
    struct Entry
    {
        QList<QObject*> controls; // QAction or QToolButton, in table order
        QList<int> values;        // the value of each control's row
        Handler handler;
        std::function<bool()> rule;
    };
    void build();
    void showIconsOnAllOrNone();
    void run(Command command, int value);
    void applyEnabled(Command command);
    Entry& entry(Command command) { return entries_[static_cast<size_t>(command)]; }
    const Entry& entry(Command command) const { return entries_[static_cast<size_t>(command)]; }

    QMainWindow& window_;
    Prompts& prompts_;
    std::array<Entry, static_cast<size_t>(Command::Count)> entries_;
    std::array<QMenu*, static_cast<size_t>(Place::Count)> menus_{};
    QToolBar* mainToolBar_ = nullptr;
    QToolBar* treeToolBar_ = nullptr;
};
