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

// The three settings dialogs of the main window (syntax colours, editor font, options), made at start-up,
// hidden until asked for, in the window's skin and interface language, and tied to the parts they change.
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

    TSynColorForm* SynColorForm() const { return SynColorForm_; }
    TFontForm* FontForm() const { return FontForm_; }
    TOptionForm* OptionForm() const { return OptionForm_; }

private:
    TSynColorForm* SynColorForm_ = nullptr;
    TFontForm* FontForm_ = nullptr;
    TOptionForm* OptionForm_ = nullptr;
};
