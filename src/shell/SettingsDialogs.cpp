#include "shell/SettingsDialogs.h"

#include "editor/CodeEditor.h"
#include "editor/FontSelect.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColor.h"
#include "exchange/DatabaseFiles.h"
#include "language/UiLanguageSwitch.h"
#include "settings/Option.h"
#include "settings/Skins.h"
#include "shell/DocumentView.h"
#include "shell/Main.h"
#include "shell/SettingsBinding.h"

#include <cmath>

SettingsDialogs::SettingsDialogs(TMainForm& form, Settings& settings, Prompts& prompts)
    : QObject(&form), form_(form), settings_(settings)
{
    // Made with the main window as parent, the dialogs follow its skin.
    SynColorForm_ = new TSynColorForm(form.highlighters(), form.catalogue(), prompts, form.startDirectory(), &form);
    FontForm_ = new TFontForm(*form.SynEdit1(), prompts, &form);
    connect(FontForm_, &TFontForm::editorFontChanged, this, [this](const QFont& font) {
        form_.highlighters().setBaseFont(font);
        ViewStyle& editor = settings_.views[Settings::EditorStyle];
        editor.fontName = font.family();
        editor.fontSize = font.pointSize();
    });
    OptionForm_ = new TOptionForm(
        TOptionForm::Parts{form.viewToggles(), settings, prompts, [this] { return form_.uiLanguage(); },
                           [this] { return form_.skins().current(); },
                           [this] { settingsbinding::applyViews(form_, settings_); },
                           [this](bool on, int minutes) { form_.documentView().setAutoSave(on, minutes); },
                           [this](const QString& path) { return switchLibrary(path); },
                           [this](UiLanguage language) { form_.ApplyUiLanguage(language); },
                           [this](int skin) { form_.skins().ApplySkin(skin); }},
        &form);
    for (QWidget* dialog :
         {static_cast<QWidget*>(SynColorForm_), static_cast<QWidget*>(FontForm_), static_cast<QWidget*>(OptionForm_)})
        form.languages().registerWindow(dialog);
}

bool SettingsDialogs::switchLibrary(const QString& path)
{
    return form_.databaseFiles().OpenDatabasePath(path);
}

void SettingsDialogs::showSynColor()
{
    if (!SynColorForm_->isVisible())
        SynColorForm_->exec();
}

void SettingsDialogs::showFont()
{
    if (!FontForm_->isVisible())
        FontForm_->exec();
}

void SettingsDialogs::dropUnconfirmed()
{
    if (SynColorForm_->isVisible())
        static_cast<QDialog*>(SynColorForm_)->reject(); // as Cancel
    if (FontForm_->isVisible())
        static_cast<QDialog*>(FontForm_)->reject();
    if (OptionForm_->isVisible())
        OptionForm_->SnButton3Click();
}

void SettingsDialogs::showOptions()
{
    if (!OptionForm_->isVisible())
        OptionForm_->exec();
}
