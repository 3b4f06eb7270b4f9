#include "shell/SettingsDialogs.h"

#include "editor/FontSelect.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColor.h"
#include "language/UiLanguageSwitch.h"
#include "settings/Option.h"
#include "settings/Skins.h"

#include <cmath>

SettingsDialogs::SettingsDialogs(Deps deps) : QObject(&deps.window)
{
    // Made with the main window as parent, the dialogs follow its skin.
    SynColorForm_ =
        new TSynColorForm(deps.highlighters, deps.catalogue, deps.prompts, deps.startDirectory, &deps.window);
    FontForm_ = new TFontForm(deps.editor, deps.prompts, &deps.window);
    Settings& settings = deps.settings;
    HighlighterTable& highlighters = deps.highlighters;
    connect(FontForm_, &TFontForm::editorFontChanged, this, [&settings, &highlighters](const QFont& font) {
        highlighters.setBaseFont(font);
        ViewStyle& editor = settings.views[Settings::EditorStyle];
        editor.fontName = font.family();
        editor.fontSize = font.pointSize();
    });
    Skins& skins = deps.skins;
    OptionForm_ = new TOptionForm(TOptionForm::Deps{deps.toggles, settings, deps.prompts, deps.uiLanguage,
                                                    [&skins] { return skins.current(); }, deps.applyViews,
                                                    deps.setAutoSave, deps.switchLibrary, deps.applyUiLanguage,
                                                    [&skins](int skin) { skins.ApplySkin(skin); }},
                                  &deps.window);
    for (QWidget* dialog :
         {static_cast<QWidget*>(SynColorForm_), static_cast<QWidget*>(FontForm_), static_cast<QWidget*>(OptionForm_)})
        deps.languages.registerWindow(dialog);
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
