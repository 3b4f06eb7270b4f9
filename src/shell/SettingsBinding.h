#pragma once

#include "language/Prompts.h"
#include "settings/Settings.h"

#include <functional>

class CodeEditor;
class CommandTable;
class DocumentSession;
class DocumentView;
class HighlighterTable;
class QMainWindow;
class QSplitter;
class QTreeWidget;
class RecentList;
class Skins;
class SyntaxSelection;
class TPopForm;
class ViewToggles;

// Puts the values of the settings file into the main window's parts at start, and reads them back from
// those parts for the file at shutdown: the parts hold the state while the program runs.
class SettingsBinding
{
public:
    struct Deps
    {
        QMainWindow& window;
        CommandTable& commands;
        Skins& skins;
        DocumentSession& session;
        DocumentView& view;
        CodeEditor& editor;
        HighlighterTable& highlighters;
        QTreeWidget& tree;
        QSplitter& splitter;
        TPopForm& popWindow;
        SyntaxSelection& syntax;
        ViewToggles& toggles;
        RecentList& recent;
        // Checks the language's menu entry and lays its language files over every window.
        std::function<void(UiLanguage)> applyUiLanguage;
        // The window has been on screen, so its parts have been laid out.
        std::function<bool()> wasShown;
    };

    explicit SettingsBinding(Deps deps) : d_(std::move(deps)) {}

    // Applies every value in file order: language, skin, lock, word wrap, splitter, pop window place, syntax
    // selection, stored position, auto-save, the six view switches, the three views' fonts and colours, the
    // recent list.
    void ReadSettings(const Settings& settings);

    // Puts the fonts and colours of the three views (catalogue tree, gutter, editor) on their parts.
    void applyViews(const Settings& settings);

    // The values as they stand now; those no part holds come from stored.
    Settings collect(const Settings& stored) const;

private:
    Deps d_;
};
