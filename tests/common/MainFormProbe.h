#pragma once

#include "common/MainFormProbe.h"
#include "shell/Main.h"

// What tests and benchmarks read and drive inside the main window: its parts, which the program itself
// never hands out.
struct MainFormProbe
{
    TMainForm& f;

    QString startDirectory() const { return f.startDirectory_; }
    bool hotKeyRegistered() const { return f.hotKeyRegistered(); }
    bool wasShown() const { return f.wasShown_; }
    bool loginRequired() const { return f.loginRequired_; }
    UiLanguage uiLanguage() const { return f.uiLanguage(); }
    void ApplyUiLanguage(UiLanguage language) const { f.ApplyUiLanguage(language); }
    void FirstPaintTasks() const { f.FirstPaintTasks(); }
    void HideToTray() const { f.HideToTray(); }
    void ToggleShowHide() const { f.ToggleShowHide(); }
    const Settings& settings() const { return f.settings_; }
    // The values as if the settings file had held them (for states a file can hold but the dialogs cannot make).
    Settings& settingsAsRead() const { return f.settings_; }
    DocumentSession& session() const { return f.session_; }
    Catalogue& catalogue() const { return f.catalogue_; }
    CatalogueTree& catalogueTree() const { return *f.catalogueTree_; }
    CatalogueEditor& catalogueEditor() const { return *f.catalogueEditor_; }
    TextExchange& textExchange() const { return *f.textExchange_; }
    DatabaseFiles& databaseFiles() const { return *f.databaseFiles_; }
    TPopForm* PopForm() const { return f.PopForm_.get(); }
    ViewToggles& viewToggles() const { return *f.viewToggles_; }
    RecentList& recentList() const { return *f.recentList_; }
    QSplitter* Splitter1() const { return f.Splitter1_; }
    DocumentView& documentView() const { return *f.view_; }
    SyntaxSelection& syntaxSelection() const { return *f.syntax_; }
    HighlighterTable& highlighters() const { return *f.highlighters_; }
    SettingsBinding& binding() const { return *f.binding_; }
    CommandTable& commands() const { return *f.commands_; }
    EditorCommands& editing() const { return *f.editing_; }
    Skins& skins() const { return *f.skins_; }
    TrayIcon& tray() const { return *f.tray_; }
    UiLanguageSwitch& languages() const { return *f.languages_; }
    // The dialogs made at first use are made when asked for.
    TAboutForm* AboutForm() const { return f.AboutForm(); }
    TLoginForm* LoginForm() const { return f.LoginForm(); }
    TSetPasswordForm* SetPasswordForm() const { return f.SetPasswordForm(); }
    SearchTab& searchTab() const { return *f.searchTab_; }
    QuickFindWindow* QuickFindForm() const { return f.QuickFindForm(); }
    SettingsDialogs& dialogs() const { return *f.dialogs_; }
    QTabWidget* suiPageControl1() const { return f.suiPageControl1_; }
    QTreeWidget* TreeView1() const { return f.TreeView1_; }
    CodeEditor* SynEdit1() const { return f.SynEdit1_; }
    StatusPanels* StatusBar1() const { return f.StatusBar1_; }
    int treeButtonMode() const { return f.treeButtonMode_; }
    // The settings as they would be written now.
    Settings collectSettings() const { return f.binding_->collect(f.settings_); }
};

inline MainFormProbe probe(TMainForm& form)
{
    return {form};
}
