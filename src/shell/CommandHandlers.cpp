/*
 * Binds the commands of the main window to the objects that carry them out, by giving the command
 * table a handler and, for some, a rule that says when the command can run. Handlers that capture
 * the form reach its members when they run, but setHandler evaluates a rule at once. The command
 * table, the catalogue editor, the editing commands and the tree button mode must therefore be set
 * before wireCommands is called. It is to be called once: a second call would make another
 * SettingsDialogs and another connection to the editing commands.
 */
#include "access/SetPassword.h"
#include "editor/CodeEditor.h"
#include "editor/EditorCommands.h"
#include "editor/SyntaxSelection.h"
#include "exchange/DatabaseFiles.h"
#include "exchange/RecentList.h"
#include "exchange/TextExchange.h"
#include "search/SearchTab.h"
#include "settings/Skins.h"
#include "settings/ViewToggles.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/HelpLinks.h"
#include "shell/Main.h"
#include "shell/SettingsDialogs.h"
#include "store/CatalogueEditor.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

// The handler column of the command table: what each command of the main window does, and when it can
// run. A command without a handler here is not built yet, and its controls stay disabled everywhere.
void TMainForm::wireCommands()
{
    // Commands without a handler here are not built yet: their controls stay disabled everywhere.
    CommandTable& c = *commands_;
    c.setHandler(Command::Save, [this] { view_->SaveDocuments(); });
    c.setHandler(Command::ReadOnly, [this] { view_->ReadOnly1Click(); });
    // Wrapped as a Handler taking an int, so it receives the value of the row that was chosen; for
    // handlers without a parameter, setHandler drops that value.
    c.setHandler(Command::SyntaxSelect, CommandTable::Handler([this](int entry) { syntax_->selectEntry(entry); }));
    // The entry is the UiLanguage value cast to int in the control rows, so this test relies on
    // UiLanguage::Chinese being 0; each other value gives English.
    c.setHandler(Command::UiLanguage, CommandTable::Handler([this](int entry) {
                     ApplyUiLanguage(entry == 0 ? UiLanguage::Chinese : UiLanguage::English);
                 }));
    // Catalogue editing: the tree tool buttons follow the node that was made current.
    CatalogueEditor& e = *catalogueEditor_;
    // These rules are copied into the table but read treeButtonMode_ through this on each
    // evaluation, so the controls follow a new mode only once their commands are refreshed.
    const auto node = [this] { return treeButtonMode_ != static_cast<int>(DocumentView::TreeButtons::None); };
    const auto nodeWithChildren = [this] {
        return treeButtonMode_ == static_cast<int>(DocumentView::TreeButtons::All);
    };
    c.setHandler(Command::AddLanguage, [&e] { e.addLanguage(); });
    c.setHandler(
        Command::AddCategory, [&e] { e.addCategory(); }, node);
    c.setHandler(
        Command::AddDocument, [&e] { e.addDocument(); }, node);
    c.setHandler(
        Command::AddSibling, [&e] { e.addSibling(); }, node);
    // AddChild needs mode All, where the other node commands accept each mode but None.
    c.setHandler(
        Command::AddChild, [&e] { e.addChild(); }, nodeWithChildren);
    c.setHandler(
        Command::Rename, [&e] { e.rename(); }, node);
    c.setHandler(
        Command::Delete, [&e] { e.deleteSelected(); }, node);
    c.setHandler(
        Command::MoveUp, [&e] { e.moveUp(); }, node);
    c.setHandler(
        Command::MoveDown, [&e] { e.moveDown(); }, node);
    c.setHandler(Command::ImportText, [this] { textExchange_->ImportTextFile(); });
    c.setHandler(Command::Export, [this] { textExchange_->ExportDocumentFile(); });
    c.setHandler(Command::NewDatabase, [this] { databaseFiles_->CreateNewDatabase(); });
    c.setHandler(Command::OpenDatabase, [this] { databaseFiles_->OpenOtherDatabase(); });
    c.setHandler(Command::OptimizeDatabase, [this] { databaseFiles_->OptimizeDatabase(); });
    c.setHandler(Command::ImportDatabase, [this] { databaseFiles_->ImportFromDatabase(); });
    const std::pair<Command, ViewToggles::Element> toggles[] = {
        {Command::ToggleToolBar, ViewToggles::ToolBar},         {Command::ToggleStatusBar, ViewToggles::StatusBar},
        {Command::ToggleTitleView, ViewToggles::TitleView},     {Command::TogglePopWindow, ViewToggles::PopWindow},
        {Command::ToggleLineNumbers, ViewToggles::LineNumbers}, {Command::ToggleRecently, ViewToggles::Recently}};
    // The element is captured by value because the toggles array is gone when the handler runs.
    for (const auto& [command, element] : toggles)
        c.setHandler(command, [this, element] { viewToggles_->toggle(element); });
    // Values 0 to 8 follow the order of the Recent rows, so n also serves as the position that
    // action() expects: value 2 is the third row, R3. The text passed on is what the row shows at
    // that moment.
    c.setHandler(Command::Recent, CommandTable::Handler([this](int n) {
                     recentList_->OpenRecentDocument(commands_->action(Command::Recent, n)->text());
                 }));
    c.setHandler(Command::Undo, [this] { SynEdit1_->undo(); });
    c.setHandler(Command::Redo, [this] { SynEdit1_->redo(); });
    c.setHandler(Command::Cut, [this] { SynEdit1_->cut(); });
    c.setHandler(Command::Copy, [this] { SynEdit1_->copy(); });
    c.setHandler(Command::Paste, [this] { SynEdit1_->paste(); });
    c.setHandler(Command::SelectAll, [this] { SynEdit1_->selectAll(); });
    c.setHandler(Command::CommentLine, [this] { editing_->InsertRulerLine(); });
    // The mark is set from what WordWrap1Click returns, not from the flip that the click itself
    // made.
    c.setHandler(Command::WordWrap, [this] { commands_->setChecked(Command::WordWrap, editing_->WordWrap1Click()); });
    c.setHandler(Command::Print, [this] { editing_->Print1Click(); });
    c.setHandler(Command::Find, [this] { editing_->Find1Click(); });
    c.setHandler(Command::Replace, [this] { editing_->Replace1Click(); });
    c.setHandler(
        Command::FindNext, [this] { editing_->FindNext1Click(); }, [this] { return editing_->canFindNext(); });
    // setHandler evaluated canFindNext once; without this connection Find Next would keep that
    // state until another refresh.
    connect(editing_, &EditorCommands::findNextEnabledChanged, this, [this] { commands_->refresh(Command::FindNext); });
    // The Search tab, shown, with "Content" ticked and the editor's selection as the keyword.
    c.setHandler(Command::FindInAll, [this] {
        // set() rather than toggle(), because a pane that is already shown must stay shown.
        viewToggles_->set(ViewToggles::TitleView, true);
        suiPageControl1_->setCurrentIndex(1);
        searchTab_->findInAllDocuments(SynEdit1_->selectedText());
    });
    c.setHandler(Command::Hide, [this] { HideToTray(); });
    c.setHandler(Command::Exit, [this] { close(); });
    c.setHandler(Command::ShowHide, [this] { ToggleShowHide(); });
    c.setHandler(Command::About, [this] { showAbout(); });
    c.setHandler(Command::Skin, CommandTable::Handler([this](int entry) { skins_->ApplySkin(entry + 1); }));
    c.setHandler(Command::SetPassword, [this] { SetPasswordForm_->SetPassword1Click(); });
    c.setHandler(Command::Help, [this] { addNote(helplinks::openHelp(startDirectory_)); });
    c.setHandler(Command::HomePage, [] { helplinks::openHomePage(); });
    // The settings dialogs, made here with their commands; the tool bar's Option button opens the options like
    // its two menu twins.
    dialogs_ = new SettingsDialogs(*this, settings_, prompts_);
    c.setHandler(Command::SyntaxColor, [this] { dialogs_->showSynColor(); });
    c.setHandler(Command::Font, [this] { dialogs_->showFont(); });
    c.setHandler(Command::Options, [this] { dialogs_->showOptions(); });
    // Position 0 is the first syntax row, the same one that starts out checked.
    c.menu(Place::SettingSyntaxSelect)->setDefaultAction(c.action(Command::SyntaxSelect, 0));
}
