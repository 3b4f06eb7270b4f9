/*
 * Turns one table of rows into the menus, tool bars and drop-downs of the main window, and keeps
 * the controls of a command in step. build() makes the controls and files them, with their row's
 * value, under their command. A click goes through run() to the handler that setHandler()
 * supplied; until then the control is disabled. applyEnabled() sets the controls from handler and
 * rule, and the query methods read the state back from the controls. Row order matters: it is the
 * order on screen, and a submenu's row must come before the rows placed in it.
 */
#include "shell/Commands.h"

#include "editor/SyntaxSelection.h"
#include "language/Prompts.h"
#include "settings/Skins.h"
#include "shell/SvgIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

using Kind = ControlDef::Kind;
using C = Command;
using P = Place;

// The basic row: no icon, and P::Count in the last field because it opens no other place. flags
// combine ControlDef bits; the default makes an entry without a check mark.
ControlDef control(P place, const char* name, const char* text, C command, const char* shortcut = nullptr,
                   int flags = ControlDef::Plain)
{
    return {Kind::Control, place, name, text, command, shortcut, nullptr, flags, P::Count};
}

// A row of a command with several meanings: which one is its value.
ControlDef choice(P place, const char* name, const char* text, C command, int value, int flags)
{
    ControlDef def = control(place, name, text, command, nullptr, flags);
    def.value = value;
    return def;
}

// A row of the same kind as control(), told apart in build() by its icon. The hint goes in the
// text field, which build() shows as a tool tip on a tool bar and as the caption in a menu.
ControlDef button(const char* name, const char* hint, C command, const char* icon, P place = P::MainToolBar)
{
    return {Kind::Control, place, name, hint, command, nullptr, icon, ControlDef::Plain, P::Count};
}

// Carries C::Count as its command, which stands for no command; build() moves on to the next row
// before it would look up an entry.
ControlDef separator(P place)
{
    return {Kind::Separator, place, nullptr, nullptr, C::Count, nullptr, nullptr, ControlDef::Plain, P::Count};
}

// place is the menu the caption appears in, opens the place that its own rows name: File1 sits in
// P::MenuBar and opens P::File.
ControlDef submenu(P place, const char* name, const char* caption, P opens)
{
    return {Kind::Submenu, place, name, caption, C::Count, nullptr, nullptr, ControlDef::Plain, opens};
}

ControlDef dropDown(const char* name, const char* hint, const char* icon, P opens)
{
    return {Kind::DropDownButton, P::MainToolBar, name, hint, C::Count, nullptr, icon, ControlDef::Plain, opens};
}

constexpr int Toggle = ControlDef::Checkable | ControlDef::Checked;
// One row of each radio command carries this and the others RadioOff: English1, WinXP1 and the
// first syntax entry start checked.
constexpr int RadioOn = ControlDef::Checkable | ControlDef::Radio | ControlDef::Checked;
constexpr int RadioOff = ControlDef::Checkable | ControlDef::Radio;

// The rows of a place stand in screen order. The same command can appear in several places, but
// its shortcut is given on one row only: Cut1 has Ctrl+X, while Cut2 in the editor's menu has
// none, because Qt treats a key held by two active actions as ambiguous and triggers neither.
std::vector<ControlDef> makeDefinitions()
{
    std::vector<ControlDef> t = {
        submenu(P::MenuBar, "File1", "&File", P::File),
        submenu(P::MenuBar, "Edit1", "&Edit", P::Edit),
        submenu(P::MenuBar, "Search1", "&Search", P::Search),
        submenu(P::MenuBar, "View1", "&View", P::View),
        submenu(P::MenuBar, "Database1", "&Database", P::Database),
        submenu(P::MenuBar, "Setting1", "Se&tting", P::Setting),
        submenu(P::MenuBar, "Help1", "&Help", P::Help),

        submenu(P::File, "New1", "&New", P::FileNew),
        submenu(P::File, "Open1", "&Open", P::FileOpen),
        separator(P::File),
        control(P::File, "Save2", "&Save", C::Save, "Ctrl+S"),
        separator(P::File),
        submenu(P::File, "Recently1", "&Recently ", P::FileRecently),
        separator(P::File),
        control(P::File, "Print1", "&Print", C::Print, "Ctrl+P"),
        separator(P::File),
        control(P::File, "Hide1", "&Hide", C::Hide),
        control(P::File, "Exit2", "&Exit", C::Exit),

        control(P::FileNew, "Database2", "Data&base", C::NewDatabase),
        separator(P::FileNew),
        control(P::FileNew, "Language2", "&Language", C::AddLanguage),
        control(P::FileNew, "Category1", "&Category", C::AddCategory),
        control(P::FileNew, "Document1", "&Document", C::AddDocument),

        control(P::FileOpen, "Datebase1", "&Datebase", C::OpenDatabase),
        separator(P::FileOpen),
        control(P::FileOpen, "OtherText1", "&Other...", C::ImportText),

        choice(P::FileRecently, "R1", "&1", C::Recent, 0, ControlDef::Plain),
        choice(P::FileRecently, "R2", "&2", C::Recent, 1, ControlDef::Plain),
        choice(P::FileRecently, "R3", "&3", C::Recent, 2, ControlDef::Plain),
        choice(P::FileRecently, "R4", "&4", C::Recent, 3, ControlDef::Plain),
        choice(P::FileRecently, "R5", "&5", C::Recent, 4, ControlDef::Plain),
        choice(P::FileRecently, "R6", "&6", C::Recent, 5, ControlDef::Plain),
        choice(P::FileRecently, "R7", "&7", C::Recent, 6, ControlDef::Plain),
        choice(P::FileRecently, "R8", "&8", C::Recent, 7, ControlDef::Plain),
        choice(P::FileRecently, "R9", "&9", C::Recent, 8, ControlDef::Plain),

        control(P::Edit, "Undo1", "&Undo", C::Undo, "Ctrl+Z"),
        control(P::Edit, "Redo1", "&Redo", C::Redo, "Ctrl+Y"),
        separator(P::Edit),
        control(P::Edit, "Cut1", "Cu&t", C::Cut, "Ctrl+X"),
        control(P::Edit, "Copy1", "&Copy", C::Copy, "Ctrl+C"),
        control(P::Edit, "Pause1", "&Paste ", C::Paste, "Ctrl+V"),
        control(P::Edit, "SelectAll1", "Select &All", C::SelectAll, "Ctrl+A"),
        separator(P::Edit),
        control(P::Edit, "CommentLine2", "Comment Line", C::CommentLine, "Ctrl+L"),

        control(P::Search, "Find1", "&Find...", C::Find, "Ctrl+F"),
        control(P::Search, "Replace1", "&Replace...", C::Replace, "Ctrl+H"),
        control(P::Search, "FindNext1", "Find &Next", C::FindNext, "F3"),
        control(P::Search, "FindInAll1", "Find in &All Documents", C::FindInAll, "Ctrl+Shift+F"),

        control(P::View, "ToolBar1", "Tool Bar", C::ToggleToolBar, nullptr, Toggle),
        control(P::View, "StatusBar2", "&Status Bar", C::ToggleStatusBar, nullptr, Toggle),
        control(P::View, "TitleView1", "&Title View", C::ToggleTitleView, nullptr, Toggle),
        control(P::View, "PopWindow2", "&Pop Window", C::TogglePopWindow, nullptr, Toggle),
        control(P::View, "Recently2", "Re&cent open", C::ToggleRecently, nullptr, Toggle),
        control(P::View, "LineNumbers1", "Line &Numbers", C::ToggleLineNumbers, nullptr, Toggle),
        control(P::View, "WordWrap1", "&Word Wrap", C::WordWrap, nullptr, Toggle),
        control(P::View, "ReadOnly1", "&Read Only", C::ReadOnly, nullptr, ControlDef::Checkable),
        control(P::View, "Font1", "&Font...", C::Font),
        control(P::View, "Option2", "&Option...", C::Options),
        submenu(P::View, "Language1", "&Language", P::ViewLanguage),
        submenu(P::View, "Skin1", "Skin", P::ViewSkin),

        choice(P::ViewLanguage, "Chinese1", "&Chinese", C::UiLanguage, static_cast<int>(UiLanguage::Chinese), RadioOff),
        choice(P::ViewLanguage, "English1", "&English", C::UiLanguage, static_cast<int>(UiLanguage::English), RadioOn),

        choice(P::ViewSkin, "MacOS1", "MacOS", C::Skin, skins::MacOS, RadioOff),
        choice(P::ViewSkin, "WinXP1", "WinXP", C::Skin, skins::WinXP, RadioOn),
        choice(P::ViewSkin, "DeepBlue1", "DeepBlue", C::Skin, skins::DeepBlue, RadioOff),
        choice(P::ViewSkin, "Protein1", "Protein", C::Skin, skins::Protein, RadioOff),
        choice(P::ViewSkin, "BlueGlass1", "BlueGlass", C::Skin, skins::BlueGlass, RadioOff),

        control(P::Database, "OptimizeDatabase1", "&Optimize Database", C::OptimizeDatabase),
        control(P::Database, "DatabasePath1", "&Database Path", C::OpenDatabase),
        control(P::Database, "SetPassword1", "&Set Password", C::SetPassword),

        control(P::Setting, "SyntaxColor2", "Syntax &Color", C::SyntaxColor),
        submenu(P::Setting, "SyntaxSelect1", "Syntax &Select", P::SettingSyntaxSelect),
    };
    // The syntax rows take their captions from SyntaxSelection and their index as value, so the
    // order of MenuEntries decides what number the handler receives. They are appended after the
    // row of SyntaxSelect1, which creates their menu.
    for (int n = 0; n < static_cast<int>(std::size(SyntaxSelection::MenuEntries)); ++n) {
        const SyntaxSelection::MenuEntry& entry = SyntaxSelection::MenuEntries[n];
        t.push_back(choice(P::SettingSyntaxSelect, entry.objectName, entry.caption, C::SyntaxSelect, n,
                           n == 0 ? RadioOn : RadioOff));
    }
    const std::vector<ControlDef> rest = {
        control(P::Help, "CodicartaHelp1", "Codicarta &Help", C::Help, "F1"),
        control(P::Help, "HomePage1", "Home&Page", C::HomePage),
        control(P::Help, "About2", "&About...", C::About),

        dropDown("ToolButton1", "New...", "new", P::NewDropDown),
        dropDown("ToolButton2", "Open...", "open", P::OpenDropDown),
        separator(P::MainToolBar),
        button("ToolButton4", "Save document", C::Save, "save"),
        button("ToolButton5", "Import existent document ", C::ImportText, "import"),
        button("ToolButton8", "Export current  document ", C::Export, "export"),
        button("ToolButton9", "Import from datebase", C::ImportDatabase, "importdb"),
        separator(P::MainToolBar),
        button("ToolButton10", "Search...", C::Find, "search"),
        button("ToolButton11", "Option", C::Options, "options"),
        button("ToolButton12", "Configure Syntax Color", C::SyntaxColor, "syntaxcolor"),
        separator(P::MainToolBar),
        button("ToolButton13", "Hide", C::Hide, "hidetotray"),
        button("ToolButton14", "Exit", C::Exit, "exit"),

        control(P::NewDropDown, "Database3", "Data&base", C::NewDatabase),
        separator(P::NewDropDown),
        control(P::NewDropDown, "Language3", "&Language", C::AddLanguage),
        control(P::NewDropDown, "Category2", "&Category", C::AddCategory),
        control(P::NewDropDown, "Document2", "&Document", C::AddDocument),

        control(P::OpenDropDown, "Database4", "&Database", C::OpenDatabase),
        separator(P::OpenDropDown),
        control(P::OpenDropDown, "Other1", "&Other...", C::ImportText),

        button("ToolButton6", "Add a node beside the selected one: a language, a category or a document", C::AddSibling,
               "addsibling", P::TreeToolBar),
        button("ToolButton7", "Add a node under the selected one: a category to a language, a document to a category",
               C::AddChild, "addchild", P::TreeToolBar),
        button("ToolButton18", "Rename the selected node", C::Rename, "rename", P::TreeToolBar),
        button("ToolButton19", "Delete the highlighted nodes", C::Delete, "delete", P::TreeToolBar),
        button("ToolButton21", "Move the selected node up", C::MoveUp, "up", P::TreeToolBar),
        button("ToolButton22", "Move the selected node down", C::MoveDown, "down", P::TreeToolBar),

        control(P::TreeMenu, "Addlanguage1", "Add &Language", C::AddLanguage),
        control(P::TreeMenu, "Addclass1", "Add &Category", C::AddCategory),
        control(P::TreeMenu, "Adddocument1", "&Add Document", C::AddDocument),
        control(P::TreeMenu, "Rename1", "&Rename", C::Rename),
        control(P::TreeMenu, "Delete1", "&Delete", C::Delete),
        control(P::TreeMenu, "Moveup1", "Move U&p", C::MoveUp),
        control(P::TreeMenu, "Movedown1", "Move Dow&n", C::MoveDown),

        control(P::EditorMenu, "Cut2", "Cu&t", C::Cut),
        control(P::EditorMenu, "Copy2", "&Copy", C::Copy),
        control(P::EditorMenu, "Paste2", "&Paste ", C::Paste),
        control(P::EditorMenu, "SelectAll2", "Select &All", C::SelectAll),
        separator(P::EditorMenu),
        control(P::EditorMenu, "ImpotDocument1", "&Import", C::ImportText),
        control(P::EditorMenu, "ExportDo1", "&Export", C::Export),
        separator(P::EditorMenu),
        control(P::EditorMenu, "CommentLine1", "Comment &Line", C::CommentLine),

        control(P::TrayMenu, "ShowHide1", "&Show/Hide", C::ShowHide),
        control(P::TrayMenu, "QuickFind1", "&Quick Find", C::QuickFind),
        separator(P::TrayMenu),
        control(P::TrayMenu, "PopWindow1", "&Pop Window", C::TogglePopWindow, nullptr, Toggle),
        separator(P::TrayMenu),
        control(P::TrayMenu, "Option1", "&Option...", C::Options),
        control(P::TrayMenu, "About1", "&About...", C::About),
        separator(P::TrayMenu),
        control(P::TrayMenu, "Exit1", "&Exit", C::Exit),
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

// Our pictures by name. Each file is read once: a command's tool button and its menu entries share one
// picture (making an icon of an SVG file parses the file).
class Pictures
{
public:
    QIcon operator()(const char* name)
    {
        const QString path = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
        auto it = loaded_.constFind(path);
        if (it == loaded_.cend())
            it = loaded_.insert(path, svgIcon(path));
        return *it;
    }

private:
    QHash<QString, QIcon> loaded_;
};

// The object names of the places that are not submenus of another place.
const char* placeName(Place place)
{
    // Submenus take their object name from their row instead, so build() calls this just for the
    // seven places listed; for others it gives a null pointer.
    switch (place) {
    case P::MainToolBar:
        return "suiToolBar1";
    case P::TreeToolBar:
        return "suiToolBar2";
    case P::NewDropDown:
        return "suiPopupMenu1";
    case P::OpenDropDown:
        return "suiPopupMenu2";
    case P::TrayMenu:
        return "suiPopupMenu3";
    case P::EditorMenu:
        return "suiPopupMenu4";
    case P::TreeMenu:
        return "SnPopupMenu1";
    default:
        return nullptr;
    }
}

} // namespace

const std::vector<ControlDef>& CommandTable::definitions()
{
    // Built on the first call and then shared, so the reference stays valid to the end of the
    // program and build() can walk the same rows twice.
    static const std::vector<ControlDef> table = makeDefinitions();
    return table;
}

QList<QKeySequence> CommandTable::shortcuts()
{
    QList<QKeySequence> keys;
    for (const ControlDef& def : definitions()) {
        if (def.shortcut)
            keys << QKeySequence(QString::fromLatin1(def.shortcut));
    }
    return keys;
}

// The window is passed as QObject parent and so owns the table. build() runs here, so the controls
// of the commands exist before the first setHandler() call. prompts is kept by reference and must
// outlive the table.
CommandTable::CommandTable(QMainWindow& window, Prompts& prompts) : QObject(&window), window_(window), prompts_(prompts)
{
    build();
}

void CommandTable::build()
{
    QMenuBar* bar = window_.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // These menus hang under no menu row, so they are made before the loop: their own rows and the
    // drop-down buttons look them up in menus_.
    for (const P place : {P::NewDropDown, P::OpenDropDown, P::TrayMenu, P::EditorMenu, P::TreeMenu}) {
        auto* menu = new QMenu(&window_);
        menu->setObjectName(QString::fromLatin1(placeName(place)));
        menus_[static_cast<size_t>(place)] = menu;
    }
    mainToolBar_ = new QToolBar(&window_);
    mainToolBar_->setObjectName(QString::fromLatin1(placeName(P::MainToolBar)));
    mainToolBar_->setMovable(false);
    mainToolBar_->setIconSize(QSize(24, 24));
    window_.addToolBar(mainToolBar_);
    treeToolBar_ = new QToolBar(&window_);
    treeToolBar_->setObjectName(QString::fromLatin1(placeName(P::TreeToolBar)));
    treeToolBar_->setIconSize(QSize(16, 16));

    Pictures icon;
    std::array<QActionGroup*, static_cast<size_t>(Command::Count)> groups{};
    for (const ControlDef& def : definitions()) {
        // This bar hides the menu bar of the same name above, which is why the menu bar is fetched
        // from window_ again below. It is null for a row that belongs in a menu.
        QToolBar* bar = def.place == P::MainToolBar   ? mainToolBar_
                        : def.place == P::TreeToolBar ? treeToolBar_
                                                      : nullptr;
        // Filled before the loop or by the Submenu row that opens this place, so that row must
        // already have been read. A row in P::MenuBar or on a tool bar does not use it.
        QMenu* menu = menus_[static_cast<size_t>(def.place)];
        if (def.kind == Kind::Separator) {
            if (bar)
                bar->addSeparator();
            else
                menu->addSeparator();
            continue;
        }
        if (def.kind == Kind::Submenu) {
            QMenu* sub = def.place == P::MenuBar ? window_.menuBar()->addMenu(QString::fromUtf8(def.text))
                                                 : menu->addMenu(QString::fromUtf8(def.text));
            sub->setObjectName(QString::fromLatin1(def.objectName));
            menus_[static_cast<size_t>(def.opens)] = sub;
            continue;
        }
        if (bar) {
            auto* toolButton = new QToolButton(bar);
            toolButton->setObjectName(QString::fromLatin1(def.objectName));
            if (def.text)
                toolButton->setToolTip(QString::fromUtf8(def.text));
            toolButton->setIcon(icon(def.icon));
            bar->addWidget(toolButton);
            if (def.kind == Kind::DropDownButton) {
                // The button itself opens its menu; its entries are commands of their own.
                toolButton->setMenu(menus_[static_cast<size_t>(def.opens)]);
                toolButton->setPopupMode(QToolButton::InstantPopup);
                // Skips the registration below: the row has no command, so the button stays
                // enabled whatever handlers are set.
                continue;
            }
            const Command command = def.command;
            const int value = def.value;
            connect(toolButton, &QToolButton::clicked, this, [this, command, value] { run(command, value); });
            toolButton->setEnabled(false);
            // controls and values grow together, one value per control at the same index;
            // actionFor() and checkedValue() depend on that.
            entry(command).controls << toolButton;
            entry(command).values << value;
            continue;
        }
        auto* action = menu->addAction(QString::fromUtf8(def.text));
        action->setObjectName(QString::fromLatin1(def.objectName));
        if (def.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        action->setCheckable(def.flags & ControlDef::Checkable);
        action->setChecked(def.flags & ControlDef::Checked);
        if (def.flags & ControlDef::Radio) {
            // A reference into the array, so the new group is stored for the next rows of the
            // command. The group is exclusive: checking one of the five Skin rows unchecks the one
            // before.
            QActionGroup*& group = groups[static_cast<size_t>(def.command)];
            if (!group)
                group = new QActionGroup(this);
            group->addAction(action);
        }
        const Command command = def.command;
        const int value = def.value;
        // triggered is not emitted by setChecked(), so marks can be set from code without running
        // the command again.
        connect(action, &QAction::triggered, this, [this, command, value] { run(command, value); });
        action->setEnabled(false);
        entry(command).controls << action;
        entry(command).values << value;
    }
    // A command's menu entries show the picture of its tool button.
    for (const ControlDef& def : definitions()) {
        // Needs all controls to exist, because an entry can come later in the table than its
        // button: the Exit button's picture goes to Exit2 in File and to Exit1 in the tray menu.
        // Drop-down buttons have an icon too but another kind, and are left out.
        if (def.kind == Kind::Control && def.icon) {
            for (QAction* action : actions(def.command))
                action->setIcon(icon(def.icon));
        }
    }
    // The two drop-downs of the tool bar show a picture on every entry, so that New... and Open... are told
    // apart at a glance.
    const std::pair<const char*, const char*> dropDownIcons[] = {{"Database3", "newdatabase"}, {"Language3", "tree0"},
                                                                 {"Category2", "tree2"},       {"Document2", "tree4"},
                                                                 {"Database4", "open"},        {"Other1", "import"}};
    for (const auto& [name, picture] : dropDownIcons) {
        // Each name is found in one of the two menus and gives null in the other. Only direct
        // children are searched, as QMenu::addAction makes the menu the parent of its actions.
        for (QMenu* menu : {menus_[size_t(P::NewDropDown)], menus_[size_t(P::OpenDropDown)]}) {
            if (auto* action = menu->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
                action->setIcon(icon(picture));
        }
    }
    showIconsOnAllOrNone();
}

void CommandTable::showIconsOnAllOrNone()
{
    // A menu shows pictures on all its entries or on none: one entry with a picture among plain ones looks
    // unfinished. The tool bars keep their pictures.
    for (QMenu* menu : window_.findChildren<QMenu*>()) {
        QList<QAction*> entries;
        for (QAction* action : menu->actions()) {
            // Separators and submenu captions do not count. In the Setting menu that leaves the
            // Syntax Color entry, which has its button's picture, so it is shown; in File, Print
            // has none, so Save, Hide and Exit hide theirs.
            if (!action->isSeparator() && !action->menu())
                entries << action;
        }
        const bool all = !entries.isEmpty() &&
                         std::all_of(entries.begin(), entries.end(), [](QAction* a) { return !a->icon().isNull(); });
        for (QAction* action : entries)
            action->setIconVisibleInMenu(all);
    }
}

void CommandTable::run(Command command, int value)
{
    const Entry& e = entry(command);
    // A call for a command without a handler does nothing; calling an empty std::function would
    // throw.
    if (!e.handler)
        return;
    runGuarded(prompts_, [&] { e.handler(value); });
}

// Replaces the handler and the rule together, so passing an empty rule removes an earlier one.
// applyEnabled() then runs the new rule at once, so what the rule reads must already be valid.
void CommandTable::setHandler(Command command, Handler handler, std::function<bool()> rule)
{
    entry(command).handler = std::move(handler);
    entry(command).rule = std::move(rule);
    applyEnabled(command);
}

// Adapts a handler that does not care which control was used: the value is dropped. The function
// passed must not be empty, since the lambda around it would still count as a handler.
void CommandTable::setHandler(Command command, std::function<void()> handler, std::function<bool()> rule)
{
    setHandler(command, Handler([handler = std::move(handler)](int) { handler(); }), std::move(rule));
}

bool CommandTable::hasHandler(Command command) const
{
    return static_cast<bool>(entry(command).handler);
}

void CommandTable::applyEnabled(Command command)
{
    const Entry& e = entry(command);
    bool enabled = static_cast<bool>(e.handler);
    // The rule is asked only when there is a handler; without a rule the handler alone enables the
    // command.
    if (enabled && e.rule)
        runGuarded(prompts_, [&] { enabled = e.rule(); });
    for (QObject* control : e.controls) {
        if (auto* action = qobject_cast<QAction*>(control))
            action->setEnabled(enabled);
        else if (auto* toolButton = qobject_cast<QToolButton*>(control))
            toolButton->setEnabled(enabled);
    }
}

void CommandTable::refresh()
{
    // The index is the Command value itself. The rule of each command with a handler runs again
    // here, so rules should stay cheap.
    for (size_t i = 0; i < entries_.size(); ++i)
        applyEnabled(static_cast<Command>(i));
}

bool CommandTable::isEnabled(Command command) const
{
    // The first control speaks for all, since applyEnabled() gives them the same state. A command
    // without controls counts as disabled even with a handler.
    for (QObject* control : entry(command).controls) {
        if (auto* action = qobject_cast<QAction*>(control))
            return action->isEnabled();
        if (auto* toolButton = qobject_cast<QToolButton*>(control))
            return toolButton->isEnabled();
    }
    return false;
}

// Marks every menu entry of the command, such as PopWindow2 in View and PopWindow1 in the tray
// menu. It does not suit radio commands, whose entries exclude each other; setCheckedValue() picks
// one of them.
void CommandTable::setChecked(Command command, bool checked)
{
    for (QAction* action : actions(command))
        action->setChecked(checked);
}

// Checking the matching radio entry unchecks its neighbours through their group. A value that no
// entry has leaves the marks as they are.
void CommandTable::setCheckedValue(Command command, int value)
{
    if (QAction* a = actionFor(command, value))
        a->setChecked(true);
}

// Looks up by value, where action() goes by position: for Skin, value 2 gives WinXP1, while
// position 2 gives DeepBlue1. A tool button with the value is passed over and the search goes on.
QAction* CommandTable::actionFor(Command command, int value) const
{
    const Entry& e = entry(command);
    for (int i = 0; i < e.controls.size(); ++i) {
        if (e.values.at(i) == value) {
            if (auto* a = qobject_cast<QAction*>(e.controls.at(i)))
                return a;
        }
    }
    return nullptr;
}

bool CommandTable::isChecked(Command command, int control) const
{
    QAction* a = action(command, control);
    return a && a->isChecked();
}

// Gives the value of the first checked entry, or -1 when none is checked: with the starting marks,
// Skin gives 2 for WinXP1.
int CommandTable::checkedValue(Command command) const
{
    const Entry& e = entry(command);
    for (int i = 0; i < e.controls.size(); ++i) {
        const auto* a = qobject_cast<const QAction*>(e.controls.at(i));
        if (a && a->isChecked())
            return e.values.at(i);
    }
    return -1;
}

// Keeps table order but leaves tool buttons out, so a position here can differ from the index in
// controls and values: Exit has Exit2, ToolButton14 and Exit1, so position 1 is Exit1, which has
// index 2 there.
QList<QAction*> CommandTable::actions(Command command) const
{
    QList<QAction*> list;
    for (QObject* control : entry(command).controls) {
        if (auto* a = qobject_cast<QAction*>(control))
            list << a;
    }
    return list;
}

QAction* CommandTable::action(Command command, int control) const
{
    const QList<QAction*> list = actions(command);
    // Negative or too large positions give null, so callers that use the result directly need a
    // position that exists.
    return control >= 0 && control < list.size() ? list.at(control) : nullptr;
}

QToolButton* CommandTable::button(Command command) const
{
    // Null for a command that has menu entries only, such as AddLanguage.
    for (QObject* control : entry(command).controls) {
        if (auto* b = qobject_cast<QToolButton*>(control))
            return b;
    }
    return nullptr;
}

QList<QObject*> CommandTable::controls(Command command) const
{
    return entry(command).controls;
}

QToolBar* CommandTable::toolBar(Place place) const
{
    // Null for a place that is a menu.
    return place == P::MainToolBar ? mainToolBar_ : place == P::TreeToolBar ? treeToolBar_ : nullptr;
}
