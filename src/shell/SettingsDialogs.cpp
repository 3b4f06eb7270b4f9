/*
 * Makes the three settings dialogs on demand and runs them. Each accessor creates its dialog at
 * the first call, registers it for the interface language and returns the same object from then
 * on. The show methods go through the accessors, so they may be called at any time, while
 * dropUnconfirmed looks at the members directly and creates nothing.
 */
#include "shell/SettingsDialogs.h"

#include "editor/FontSelect.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColor.h"
#include "language/UiLanguageSwitch.h"
#include "settings/Option.h"
#include "settings/Skins.h"

#include <cmath>

// The base class is initialised before d_, so the window's address is taken before deps is moved
// from.
SettingsDialogs::SettingsDialogs(Deps deps) : QObject(&deps.window), d_(std::move(deps))
{
    // The translators' files are written from every dialog.
    d_.languages.registerMaker([this] {
        // Calling the accessors is enough to bring all three dialogs into being.
        SynColorForm();
        FontForm();
        OptionForm();
    });
}

void SettingsDialogs::adopt(QWidget* dialog)
{
    d_.languages.adoptWindow(dialog);
}

// Made with the main window as parent, the dialogs follow its skin.

TSynColorForm* SettingsDialogs::SynColorForm()
{
    if (!SynColorForm_) {
        SynColorForm_ = new TSynColorForm(d_.highlighters, d_.catalogue, d_.prompts, d_.startDirectory, &d_.window);
        adopt(SynColorForm_);
    }
    return SynColorForm_;
}

TFontForm* SettingsDialogs::FontForm()
{
    if (!FontForm_) {
        FontForm_ = new TFontForm(d_.editor, d_.prompts, &d_.window);
        // The handler captures the objects these references name, not the local names, so it stays
        // valid after this method returns.
        Settings& settings = d_.settings;
        HighlighterTable& highlighters = d_.highlighters;
        connect(FontForm_, &TFontForm::editorFontChanged, this, [&settings, &highlighters](const QFont& font) {
            // The new font is put to use and recorded in the settings in one step, so a later
            // applyViews does not bring the old one back.
            highlighters.setBaseFont(font);
            ViewStyle& editor = settings.views[Settings::EditorStyle];
            editor.fontName = font.family();
            editor.fontSize = font.pointSize();
        });
        adopt(FontForm_);
    }
    return FontForm_;
}

TOptionForm* SettingsDialogs::OptionForm()
{
    if (!OptionForm_) {
        Skins& skins = d_.skins;
        OptionForm_ = new TOptionForm(TOptionForm::Deps{d_.toggles, d_.settings, d_.prompts, d_.uiLanguage,
                                                        [&skins] { return skins.current(); }, d_.applyViews,
                                                        d_.setAutoSave, d_.switchLibrary, d_.applyUiLanguage,
                                                        [&skins](int skin) { skins.ApplySkin(skin); }},
                                      &d_.window);
        adopt(OptionForm_);
    }
    return OptionForm_;
}

void SettingsDialogs::showSynColor()
{
    // The accessor has set the member by the time exec() uses it. A dialog already on screen is
    // not run a second time.
    if (!SynColorForm()->isVisible())
        SynColorForm_->exec();
}

void SettingsDialogs::showFont()
{
    if (!FontForm()->isVisible())
        FontForm_->exec();
}

void SettingsDialogs::dropUnconfirmed()
{
    // A dialog not made yet holds nothing unconfirmed.
    if (SynColorForm_ && SynColorForm_->isVisible())
        static_cast<QDialog*>(SynColorForm_)->reject(); // as Cancel
    // Called through QDialog, where reject() is public and virtual, so an override in the form
    // still runs.
    if (FontForm_ && FontForm_->isVisible())
        static_cast<QDialog*>(FontForm_)->reject();
    // The options dialog is left through its own button handler instead of reject().
    if (OptionForm_ && OptionForm_->isVisible())
        OptionForm_->SnButton3Click();
}

void SettingsDialogs::showOptions()
{
    if (!OptionForm()->isVisible())
        OptionForm_->exec();
}
