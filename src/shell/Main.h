#pragma once

#include "language/Prompts.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "shell/SettingsBinding.h"
#include "shell/SettingsDialogs.h"
#include "store/Catalogue.h"
#include "store/DocumentSession.h"

#include <QElapsedTimer>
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
class QuickFindModel;
class QuickFindWindow;
class QTabWidget;
class QTreeWidget;
class SearchTab;
class Skins;
class StatusPanels;
class TextExchange;
class RecentList;
class ViewToggles;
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
    // startDirectory: the library folder, where every file beside the program is found.
    TMainForm(Prompts& prompts, const QString& startDirectory, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs once right after construction: reads the database path and the catalogue, opens the store
    // and builds the tree.
    void FormCreate();
    // Ends at once without dropping anything (SIGTERM, SIGINT): the pending edit is written, the backup
    // stays for the next start to offer, and the catalogue is written.
    void terminate();
    // Brings the window back from the tray or from behind other windows (a second start asked for it).
    void RestoreFromTray();
    // Shows the Quick Find window (the global key, the tray menu, a later start with --quick-find). Before
    // the library is open and its login passed, the window opens once that is done.
    void openQuickFind();

signals:
    // The window has closed for good: the store is back to its last save and the settings are written.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tests and benchmarks look inside through this, never the program's own parts.
    friend struct MainFormProbe;

    // Made at first use.
    TAboutForm* AboutForm();
    TLoginForm* LoginForm();
    TSetPasswordForm* SetPasswordForm();
    QuickFindWindow* QuickFindForm();
    void adoptWindow(QWidget* window);

    void setupUi();
    void makeLibraryFiles();
    // Seeds a new library folder from the shipped data and adds the language and help files it lacks; true
    // when a new library was set up.
    bool addShippedFiles(const QString& data);
    void wireCommands();
    SettingsDialogs::Deps dialogDeps();
    void addNote(const QString& note);
    void showNotes();
    void forgetNotesOfAnotherLibrary();
    void rebuildTree();

    // The work done once when the window is first shown.
    void FirstPaintTasks();
    // Shift+Enter in Quick Find: the main window is shown with the document's node current and open.
    void showFoundDocument(qint64 id, const QString& title);
    void HideToTray();
    void ToggleShowHide();
    bool hotKeyRegistered() const;
    // The interface language: the check of View > Language > English or Chinese.
    UiLanguage uiLanguage() const;
    // Checks the language's menu entry and lays its language files over every window.
    void ApplyUiLanguage(UiLanguage language);

    bool FormCloseQuery();
    void FormClose();
    void showAbout();
    // Asks for the library's login with the window hidden; shows it again after OK. False after Exit.
    bool Login(const LoginRecord& record);
    // The settings for the file: as the window holds them once they were applied, else as read.
    Settings currentSettings();

    Prompts& prompts_;
    const QString startDirectory_;
    Catalogue catalogue_;
    DocumentSession session_;
    SettingsFiles files_;
    Settings settings_;
    std::unique_ptr<HighlighterTable> highlighters_;
    std::unique_ptr<SettingsBinding> binding_;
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
    GlobalHotKey* quickFindKey_ = nullptr;
    std::unique_ptr<QuickFindModel> quickFindModel_;
    std::unique_ptr<QuickFindWindow> QuickFindForm_;
    bool quickFindWhenStarted_ = false; // asked for before the first paint's work was done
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
    // When the start-up notes were shown: later notes join them rather than replace them for a while.
    QElapsedTimer startNotesShown_;
    static constexpr qint64 StartNotesKept = 10000;
    // The library the message panel's notes speak of: another one opened drops them.
    QString notesLibrary_;
    bool firstPaint_ = true;
    bool wasShown_ = false;
    bool treeBuilt_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool loginRequired_ = false;
    bool settingsApplied_ = false;
};
