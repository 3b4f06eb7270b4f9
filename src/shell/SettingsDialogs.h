#pragma once

#include "language/Prompts.h"

#include <QObject>
#include <QString>
#include <functional>

class Catalogue;
class CodeEditor;
class HighlighterTable;
class QWidget;
class Skins;
class TFontForm;
class TOptionForm;
class TSynColorForm;
class UiLanguageSwitch;
class ViewToggles;
struct Settings;

// The three settings dialogs of the main window (syntax colours, editor font, options), each made when it is
// first asked for (not at start-up, where nothing shows them), then kept hidden between uses; in the window's
// skin and interface language, and tied to the parts they change.
class SettingsDialogs : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        // The dialogs' parent: they follow its skin.
        QWidget& window;
        // The main window's settings, which the dialogs keep current.
        Settings& settings;
        Prompts& prompts;
        HighlighterTable& highlighters;
        Catalogue& catalogue;
        CodeEditor& editor;
        ViewToggles& toggles;
        Skins& skins;
        UiLanguageSwitch& languages;
        // The folder of the colour file.
        QString startDirectory;
        std::function<UiLanguage()> uiLanguage;
        std::function<void(UiLanguage)> applyUiLanguage;
        // Puts the three views' fonts and colours of the settings on their parts.
        std::function<void()> applyViews;
        std::function<void(bool on, int minutes)> setAutoSave;
        // Opens the library at path in place of the open one; false when the open one stayed.
        std::function<bool(const QString& path)> switchLibrary;
    };

    explicit SettingsDialogs(Deps deps);

    void showSynColor();
    void showFont();
    void showOptions();
    // The program is ending while a dialog is open: its unconfirmed changes are dropped as its Cancel
    // drops them, so that what is written at the end is what the user confirmed.
    void dropUnconfirmed();

    // Each made when first asked for.
    TSynColorForm* SynColorForm();
    TFontForm* FontForm();
    TOptionForm* OptionForm();

private:
    // Registers a dialog just made for the language switch, which lays the language in force on it.
    void adopt(QWidget* dialog);

    Deps d_;
    TSynColorForm* SynColorForm_ = nullptr;
    TFontForm* FontForm_ = nullptr;
    TOptionForm* OptionForm_ = nullptr;
};
