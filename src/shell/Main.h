#pragma once

#include "language/Prompts.h"
#include "store/Catalogue.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class CatalogueTree;
class CodeEditor;
class DocumentView;
class GlobalHotKey;
class HighlighterTable;
class Prompts;
class QAction;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class StatusPanels;
class SyntaxSelection;
class TAboutForm;

// The main window: owns the store, the data set, the catalogue and the windows' parts, builds the
// widgets and wires every command to the object that does the work.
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

    bool OpenDocumentStore(const QString& path);
    // Waits for the full check of the store begun at open; a damaged store is closed and reported.
    void verifyStore();

    void HideToTray();
    void RestoreFromTray();
    void ToggleShowHide();
    bool isHiddenInTray() const { return hiddenInTray_; }

    QString startDirectory() const { return startDirectory_; }
    QString databasePath() const { return databasePath_; }
    bool hotKeyRegistered() const;
    bool loginRequired() const { return loginRequired_; }
    UiLanguage uiLanguage() const;

    DocumentStore& store() { return store_; }
    DocumentDataSet& documents() { return documents_; }
    Catalogue& catalogue() { return catalogue_; }
    CatalogueTree& catalogueTree() { return *catalogueTree_; }
    DocumentView& documentView() { return *view_; }
    SyntaxSelection& syntaxSelection() { return *syntax_; }
    HighlighterTable& highlighters() { return *highlighters_; }
    QTreeWidget* TreeView1() const { return TreeView1_; }
    CodeEditor* SynEdit1() const { return SynEdit1_; }
    StatusPanels* StatusBar1() const { return StatusBar1_; }
    QSystemTrayIcon* TrayIcon1() const { return TrayIcon1_; }
    QAction* action(const QString& objectName) const { return actions_.value(objectName); }
    // Which tree tool buttons the current node allows (a DocumentView::TreeButtons value).
    int treeButtonMode() const { return treeButtonMode_; }

    // Automatic saving: on when AutoSave is 1 and saveMinute > 0 (the settings file sets both).
    int AutoSave = 0;
    int saveMinute = 0;
    void applyAutoSave();

    // The password for database files of the old engine; SQLite files carry none.
    QString DatabasePassword = QStringLiteral("kestrafunviol");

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
    void setupMenus();
    void setupToolBar();
    void setupLeftPane();
    void setupTray();
    QAction* addAction(QMenu* menu, const char* objectName, const QString& caption,
                       const QKeySequence& shortcut = QKeySequence());
    QToolButton* addToolButton(QToolBar* bar, const char* objectName, const QString& hint, const QIcon& icon);
    void enableTreeButtons(int mode);

    bool FormCloseQuery();
    void FormClose();
    void FormResize();
    void showAbout();
    void CodicartaHelp1Click();
    void HomePage1Click();
    void makeStartDirectoryCurrent();

    Prompts& prompts_;
    DocumentStore store_;
    DocumentDataSet documents_;
    Catalogue catalogue_;
    std::unique_ptr<HighlighterTable> highlighters_;
    CatalogueTree* catalogueTree_ = nullptr;
    DocumentView* view_ = nullptr;
    SyntaxSelection* syntax_ = nullptr;
    GlobalHotKey* hotKey_ = nullptr;

    QHash<QString, QAction*> actions_;
    QToolBar* suiToolBar1_ = nullptr;
    QWidget* suiImagePanel1_ = nullptr;
    QTabWidget* suiPageControl1_ = nullptr;
    QTreeWidget* TreeView1_ = nullptr;
    QList<QToolButton*> treeButtons_;
    int treeButtonMode_ = 0;
    QSplitter* Splitter1_ = nullptr;
    CodeEditor* SynEdit1_ = nullptr;
    StatusPanels* StatusBar1_ = nullptr;
    QSystemTrayIcon* TrayIcon1_ = nullptr;
    QMenu* suiPopupMenu3_ = nullptr;
    TAboutForm* AboutForm_ = nullptr;
    QIcon trayImages_[2];

    QStringList startNotes_; // said once in the status bar when start-up is done
    QString startDirectory_;
    QString databasePath_;
    bool firstPaint_ = true;
    bool closing_ = false;
    bool closed_ = false;
    bool hiddenInTray_ = false;
    bool wasMaximized_ = true;
    bool loginRequired_ = false;
};
