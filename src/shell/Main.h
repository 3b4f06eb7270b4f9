#pragma once

#include "language/Prompts.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "store/Catalogue.h"
#include "store/DocumentSession.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class CatalogueEditor;
class CatalogueTree;
class CodeEditor;
class CommandTable;
class DatabaseFiles;
class DocumentView;
class EditorCommands;
class GlobalHotKey;
class HighlighterTable;
class Prompts;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class SearchTab;
class SettingsDialogs;
class Skins;
class StatusPanels;
class TextExchange;
class RecentList;
class ViewToggles;
class QSplitter;
class TPopForm;
class SyntaxSelection;
class TAboutForm;
class TLoginForm;
class TSetPasswordForm;
class TrayIcon;
class UiLanguageSwitch;

// The main window: the composition root. It owns the library session, the catalogue and the windows'
// parts, builds the widgets, and wires every command to the object that does the work.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(Prompts& prompts, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs once right after construction: reads the database path and the catalogue, opens the store
    // and builds the tree.
    void FormCreate();
    // The work done once when the window is first shown.
    void FirstPaintTasks();
    // Ends at once without dropping anything (SIGTERM, SIGINT): the pending edit is written, the backup
    // stays for the next start to offer, and the catalogue is written.
    void terminate();

    void HideToTray();
    void RestoreFromTray();
    void ToggleShowHide();

    QString startDirectory() const { return startDirectory_; }
    bool hotKeyRegistered() const;
    // The window has been on screen, so its parts have been laid out.
    bool wasShown() const { return wasShown_; }
    bool loginRequired() const { return loginRequired_; }
    // The interface language: the check of View > Language > English or Chinese.
    UiLanguage uiLanguage() const;
    // Checks the language's menu entry and lays its language files over every window.
    void ApplyUiLanguage(UiLanguage language);
    const Settings& settings() const { return settings_; }

    DocumentSession& session() { return session_; }
    Catalogue& catalogue() { return catalogue_; }
    CatalogueTree& catalogueTree() { return *catalogueTree_; }
    CatalogueEditor& catalogueEditor() { return *catalogueEditor_; }
    TextExchange& textExchange() { return *textExchange_; }
    DatabaseFiles& databaseFiles() { return *databaseFiles_; }
    TPopForm* PopForm() const { return PopForm_.get(); }
    ViewToggles& viewToggles() { return *viewToggles_; }
    RecentList& recentList() { return *recentList_; }
    QSplitter* Splitter1() const { return Splitter1_; }
    DocumentView& documentView() { return *view_; }
    SyntaxSelection& syntaxSelection() { return *syntax_; }
    HighlighterTable& highlighters() { return *highlighters_; }
    CommandTable& commands() { return *commands_; }
    EditorCommands& editing() { return *editing_; }
    // The looks: ApplySkin, and addWindow for a window that follows the skin.
    Skins& skins() { return *skins_; }
    TrayIcon& tray() { return *tray_; }
    UiLanguageSwitch& languages() { return *languages_; }
    TAboutForm* AboutForm() const { return AboutForm_; }
    TLoginForm* LoginForm() const { return LoginForm_; }
    TSetPasswordForm* SetPasswordForm() const { return SetPasswordForm_; }
    SearchTab& searchTab() { return *searchTab_; }
    // The syntax colour, editor font and options dialogs.
    SettingsDialogs& dialogs() { return *dialogs_; }
    QTabWidget* suiPageControl1() const { return suiPageControl1_; }
    QTreeWidget* TreeView1() const { return TreeView1_; }
    CodeEditor* SynEdit1() const { return SynEdit1_; }
    StatusPanels* StatusBar1() const { return StatusBar1_; }
    // Which tree tool buttons the current node allows (a DocumentView::TreeButtons value).
    int treeButtonMode() const { return treeButtonMode_; }

signals:
    // The window has closed for good: the store is back to its last save and the settings are written.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    void makeLibraryParts();
    void wireCommands();
    void addNote(const QString& note);
    void rebuildTree();

    bool FormCloseQuery();
    void FormClose();
    void showAbout();
    // Asks for the library's login with the window hidden; shows it again after OK. False after Exit.
    bool Login(const LoginRecord& record);
    // The settings for the file: as the window holds them once they were applied, else as read.
    Settings currentSettings();
    void makeStartDirectoryCurrent();

    Prompts& prompts_;
    Catalogue catalogue_;
    DocumentSession session_;
    SettingsFiles files_;
    Settings settings_;
    std::unique_ptr<HighlighterTable> highlighters_;
    CommandTable* commands_ = nullptr;
    Skins* skins_ = nullptr;
    CatalogueTree* catalogueTree_ = nullptr;
    CatalogueEditor* catalogueEditor_ = nullptr;
    TextExchange* textExchange_ = nullptr;
    DatabaseFiles* databaseFiles_ = nullptr;
    ViewToggles* viewToggles_ = nullptr;
    RecentList* recentList_ = nullptr;
    std::unique_ptr<TPopForm> PopForm_;
    DocumentView* view_ = nullptr;
    SyntaxSelection* syntax_ = nullptr;
    EditorCommands* editing_ = nullptr;
    GlobalHotKey* hotKey_ = nullptr;
    TrayIcon* tray_ = nullptr;
    UiLanguageSwitch* languages_ = nullptr;
    SettingsDialogs* dialogs_ = nullptr;

    QTabWidget* suiPageControl1_ = nullptr;
    QTreeWidget* TreeView1_ = nullptr;
    SearchTab* searchTab_ = nullptr;
    QSplitter* Splitter1_ = nullptr;
    CodeEditor* SynEdit1_ = nullptr;
    StatusPanels* StatusBar1_ = nullptr;
    TAboutForm* AboutForm_ = nullptr;
    TLoginForm* LoginForm_ = nullptr;
    TSetPasswordForm* SetPasswordForm_ = nullptr;
    int treeButtonMode_ = 0;

    QStringList notes_; // start-up notes, said together in the status bar
    QString startDirectory_;
    bool firstPaint_ = true;
    bool wasShown_ = false;
    bool treeBuilt_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool loginRequired_ = false;
    bool settingsApplied_ = false;
};
