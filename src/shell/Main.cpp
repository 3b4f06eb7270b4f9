/*
 * Builds the main window, joins its editor, tree, search, settings and library helpers through
 * callbacks, and drives start-up, login and shutdown. The constructor makes the parts in the order
 * they need each other; FormCreate() then reads the settings and opens the library, and the first
 * show event queues FirstPaintTasks(), which settles the login before it applies the settings.
 * Catalogue edits mark the session as changed, and saving the session writes the catalogue. The
 * flags treeBuilt_, settingsApplied_, closing_ and closed_ record how far this has got and decide
 * how notes, Quick Find, settings and close requests are treated.
 */
#include "shell/Main.h"

#include "access/Login.h"
#include "access/SetPassword.h"
#include "editor/CodeEditor.h"
#include "editor/EditorCommands.h"
#include "editor/EditorSearch.h"
#include "editor/HighlighterTable.h"
#include "editor/ReplaceText.h"
#include "editor/SearchText.h"
#include "editor/SynColorFile.h"
#include "editor/SyntaxSelection.h"
#include "exchange/DatabaseFiles.h"
#include "exchange/JetReader.h"
#include "exchange/RecentList.h"
#include "exchange/TextExchange.h"
#include "language/UiLanguageSwitch.h"
#include "search/QuickFind.h"
#include "search/QuickFindModel.h"
#include "search/SearchFilter.h"
#include "search/SearchTab.h"
#include "settings/Skins.h"
#include "settings/ViewToggles.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/DropTarget.h"
#include "shell/HelpLinks.h"
#include "shell/HotKey.h"
#include "shell/LeftPane.h"
#include "shell/PopBtn.h"
#include "shell/SettingsBinding.h"
#include "shell/SettingsDialogs.h"
#include "shell/StatusPanels.h"
#include "shell/Tray.h"
#include "store/CatalogueEditor.h"
#include "store/CatalogueTree.h"
#include "store/LibrarySeeder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// The start directory is made absolute, so that paths built from it later do not change with the
// working directory.
TMainForm::TMainForm(Prompts& prompts, const QString& startDirectory, QWidget* parent)
    : QMainWindow(parent), prompts_(prompts), startDirectory_(QDir(startDirectory).absolutePath()),
      files_(catalogue_, startDirectory_)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Codicarta"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/default.svg")));
    // Qt holds back the resize event of a window that is not visible yet, so resizeEvent() runs
    // only after setupUi() has made the status bar it uses.
    resize(814, 606);

    // The command table comes first because setupUi() places its tool bars and menus in the
    // window.
    commands_ = new CommandTable(*this, prompts_);
    skins_ = new Skins(
        prompts_, [this](int skin) { commands_->setCheckedValue(Command::Skin, skin); }, this);
    setupUi();
    skins_->addWindow(this);
    firstPaint_ = true;
    languages_ = new UiLanguageSwitch(*this, prompts_, startDirectory_);
    // The About, login, password, find and replace dialogs are made at their first use; the translators'
    // files are written from them too.
    languages_->registerMaker([this] {
        AboutForm();
        LoginForm();
        SetPasswordForm();
        editing_->SearchForm();
        editing_->ReplaceForm();
    });

    tray_ = new TrayIcon(*this, commands_->menu(Place::TrayMenu));
    PopForm_ = std::make_unique<TPopForm>(commands_->menu(Place::TrayMenu));
    connect(PopForm_.get(), &TPopForm::doubleClicked, this, &TMainForm::ToggleShowHide);
    PopForm_->dropTarget().OnDropText = [this](const QString& text, const QPoint&, Qt::KeyboardModifiers) {
        runGuarded(prompts_, [&] { textExchange_->dropOnPopWindow(text); });
    };
    // The array is indexed by ViewToggles::Element, so its order must follow that enum; the pairs
    // in wireCommands() show which command belongs to which element. The callback below keeps a
    // copy, as the local array ends with the constructor.
    const Command marks[] = {Command::ToggleToolBar,   Command::ToggleStatusBar,   Command::ToggleTitleView,
                             Command::TogglePopWindow, Command::ToggleLineNumbers, Command::ToggleRecently};
    viewToggles_ = new ViewToggles(
        ViewToggles::Deps{*commands_->toolBar(Place::MainToolBar), *StatusBar1_, *Splitter1_->widget(0), *PopForm_,
                          *SynEdit1_, *commands_->menu(Place::FileRecently),
                          [this, marks](ViewToggles::Element e, bool on) { commands_->setChecked(marks[e], on); }},
        this);
    // Must stay before the binding, which takes a reference to the recent list made here.
    makeLibraryFiles();
    binding_ = std::make_unique<SettingsBinding>(SettingsBinding::Deps{
        *this, *commands_, *skins_, session_, *view_, *SynEdit1_, *highlighters_, *TreeView1_, *Splitter1_, *PopForm_,
        *syntax_, *viewToggles_, *recentList_, [this](UiLanguage language) { ApplyUiLanguage(language); },
        [this] { return wasShown_; }});
    setWindowState(windowState() | Qt::WindowMaximized);
    hotKey_ = new GlobalHotKey(this);
    connect(hotKey_, &GlobalHotKey::activated, this, &TMainForm::ToggleShowHide);
    // A refused key does not stop the start: the reason waits in notes_ until FormCreate() shows
    // it.
    if (!hotKey_->registerHotKey('r'))
        notes_ << hotKey_->errorString();
    // Quick Find, its window made at first use. Where its key cannot be grabbed, the start-up notes say so
    // once (FormCreate).
    quickFindModel_ = std::make_unique<QuickFindModel>(session_.documents(), searchfilter::catalogueOrder(catalogue_));
    quickFindKey_ = new GlobalHotKey(this);
    connect(quickFindKey_, &GlobalHotKey::activated, this, &TMainForm::openQuickFind);
    // The result is not looked at here, because the note about it is worded in the interface
    // language, which FormCreate() sets from the stored settings before it asks isRegistered().
    quickFindKey_->registerHotKey(Qt::ControlModifier | Qt::AltModifier, "space", QStringLiteral("Ctrl+Alt+Space"));

    session_.setStoredPosition(1, 1);
    session_.setFolder(startDirectory_);
    // Given as a function, so that each prompt can ask for the language of the moment instead of
    // keeping the one of construction.
    prompts_.setLanguageSource([this] { return uiLanguage(); });
    connect(&session_, &DocumentSession::note, this, &TMainForm::addNote);
    connect(&session_, &DocumentSession::problem, this, [this](const QString& reason) { prompts_.showError(reason); });
    connect(&session_, &DocumentSession::storeChanged, this, &TMainForm::rebuildTree);
    // The catalogue is saved and dropped with the documents: an edit of it is a change to save, saving the
    // documents writes it, and returning them to their saved state returns it too.
    connect(&session_, &DocumentSession::saved, this, [this] {
        // An empty text means the catalogue was written.
        const QString problem = files_.saveCatalogue();
        if (!problem.isEmpty())
            prompts_.show(Text::CatalogueNotSaved, problem);
    });
    connect(&session_, &DocumentSession::returnedToSaved, this, [this] { files_.revertCatalogue(); });
    // An edit seen while no library is open, or while it is read-only, does not mark the session
    // as changed. isOpen() is tested before the store is asked.
    const auto catalogueEdited = [this] {
        if (session_.isOpen() && !session_.store().isReadOnly())
            session_.setDocumentChanged(true);
    };
    // A braced list needs all its member pointers to be of one type, hence one loop for languages
    // and one for categories; a signal with other arguments must be connected on its own, as the
    // two moves are.
    for (const auto edited : {&Catalogue::languageInserted, &Catalogue::languageRemoved, &Catalogue::languageRenamed})
        connect(&catalogue_, edited, this, catalogueEdited);
    for (const auto edited : {&Catalogue::categoryInserted, &Catalogue::categoryRemoved, &Catalogue::categoryRenamed})
        connect(&catalogue_, edited, this, catalogueEdited);
    connect(&catalogue_, &Catalogue::languageMoved, this, catalogueEdited);
    connect(&catalogue_, &Catalogue::categoryMoved, this, catalogueEdited);
    // Connected after rebuildTree(), so the tree is renewed before the old notes go. While
    // FormCreate() opens the first library treeBuilt_ is still false, and the notes gathered so
    // far survive.
    connect(&session_, &DocumentSession::storeChanged, this, [this] {
        if (treeBuilt_)
            forgetNotesOfAnotherLibrary();
    });
    wireCommands();
}

// Defaulted here, where the includes above make the types held by unique_ptr complete, as their
// deletion requires.
TMainForm::~TMainForm() = default;

// ---------------------------------------------------------------------------------------------------
// Building and wiring

void TMainForm::setupUi()
{
    StatusBar1_ = new StatusPanels(this);
    setStatusBar(StatusBar1_);

    Splitter1_ = new QSplitter(Qt::Horizontal, this);
    Splitter1_->setObjectName(QStringLiteral("Splitter1"));
    Splitter1_->setHandleWidth(8);
    Splitter1_->setChildrenCollapsible(false);
    searchTab_ = new SearchTab(catalogue_, session_, prompts_);
    auto* leftPane = new LeftPane(commands_->toolBar(Place::TreeToolBar), searchTab_, this);
    suiPageControl1_ = leftPane->pages();
    // Connected after both pages were added, so adding them does not yet reach the Search tab.
    connect(suiPageControl1_, &QTabWidget::currentChanged, searchTab_, &SearchTab::suiPageControl1TabActive);
    TreeView1_ = leftPane->tree();
    Splitter1_->addWidget(leftPane);
    auto* editorPanel = new QWidget(Splitter1_);
    editorPanel->setObjectName(QStringLiteral("suiImagePanel2"));
    auto* editorLayout = new QVBoxLayout(editorPanel);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    SynEdit1_ = new CodeEditor(editorPanel);
    SynEdit1_->setObjectName(QStringLiteral("SynEdit1"));
    editorLayout->addWidget(SynEdit1_);
    Splitter1_->addWidget(editorPanel);
    // The editor alone has a stretch factor, so it takes the extra width when the window grows.
    // The sizes below add up to the first window width: 220 + 594 = 814.
    Splitter1_->setStretchFactor(1, 1);
    Splitter1_->setSizes({220, 594});
    setCentralWidget(Splitter1_);

    const auto setPanel = [this](StatusPanel panel, const QString& text) { StatusBar1_->setPanelText(panel, text); };
    // The highlighters take the editor's font and the syntax selection takes both, so the editor
    // has to exist by here.
    highlighters_ = std::make_unique<HighlighterTable>(SynEdit1_->editorFont());
    syntax_ = new SyntaxSelection(*highlighters_, *SynEdit1_, catalogue_, this);
    // On the Search tab the language is the grid's record's; elsewhere the tree node's.
    syntax_->setLanguageSource([this] {
        return suiPageControl1_->currentIndex() != 0 ? searchTab_->currentLanguage()
                                                     : CatalogueTree::languageOf(TreeView1_->currentItem());
    });
    searchTab_->followSplitter(*Splitter1_);
    syntax_->setPanelWriter(setPanel);
    const auto node = [this] { return TreeView1_->currentItem(); };
    // The editing commands act on the open document, whichever tab opened it; without one, on the tree node.
    const auto openDocument = [this]() -> const DocumentRow* {
        // A bound id of 0 means that no document is open. Callers still test the pointer before
        // they read the row.
        return session_.boundId() != 0 ? session_.documents().current() : nullptr;
    };
    // The last callback uses languages_, which the constructor makes only after setupUi(). It is
    // read through this when a dialog is adopted, so no find or replace dialog may be made before
    // then.
    editing_ = new EditorCommands({*SynEdit1_, prompts_, *this,
                                   [this, node, openDocument] {
                                       const DocumentRow* row = openDocument();
                                       return syntax_->syntaxFor(row ? row->syntax : CatalogueTree::languageOf(node()));
                                   },
                                   [node, openDocument] {
                                       const DocumentRow* row = openDocument();
                                       // Falls back in turn: the open document's title, the tree
                                       // node's text, and an empty title when the tree has no
                                       // current node.
                                       return row ? row->title : node() ? node()->text(0) : QString();
                                   },
                                   // Children of the main window, they follow its skin.
                                   [this](QWidget* dialog) { languages_->adoptWindow(dialog); }},
                                  this);
    SynEdit1_->setContextMenu(commands_->menu(Place::EditorMenu));
    SynEdit1_->releaseKeys(CommandTable::shortcuts());

    catalogueTree_ = new CatalogueTree(*TreeView1_, catalogue_, session_, this);
    catalogueTree_->setBuilding(true);
    view_ =
        new DocumentView(DocumentView::Deps{*this, *TreeView1_, session_, *SynEdit1_, prompts_, setPanel,
                                            [this](DocumentView::TreeButtons mode) {
                                                // The mode is stored before the refresh, because the
                                                // enabling tests in wireCommands() read it.
                                                treeButtonMode_ = static_cast<int>(mode);
                                                commands_->refresh();
                                            },
                                            [this] { syntax_->ChooseHighlighter(); },
                                            [this](bool locked) { commands_->setChecked(Command::ReadOnly, locked); }},
                         this);
    // Under a Content search the document shown has the keyword's first occurrence selected.
    connect(view_, &DocumentView::recordShown, searchTab_, &SearchTab::recordShown);
    searchTab_->setOccurrenceFinder([this](const QString& keyword) { editing_->search().FindOccurrences(keyword); });
    catalogueEditor_ =
        new CatalogueEditor(CatalogueEditor::Deps{*TreeView1_, catalogue_, *catalogueTree_, session_, prompts_,
                                                  [this](QTreeWidgetItem* node) { return view_->OpenTreeNode(node); }},
                            this);
    catalogueEditor_->setContextMenu(commands_->menu(Place::TreeMenu));
    // The lock, the document and the position are passed as functions, so the exchange sees their
    // values at the time of use and not those of construction.
    textExchange_ =
        new TextExchange(TextExchange::Deps{*SynEdit1_, session_, *catalogueEditor_, prompts_, setPanel,
                                            [this] { return view_->isLocked(); }, [this] { return settings_.document; },
                                            [this] { return settings_.position; }},
                         this);
    auto* editorDrop = new TMyDropTarget(*SynEdit1_, SynEdit1_->viewport());
    editorDrop->OnDropText = [this](const QString& text, const QPoint&, Qt::KeyboardModifiers) {
        // The drop runs inside runGuarded() with the window's prompts, like the one on the pop
        // window, because it is started by the desktop and not by a command.
        runGuarded(prompts_, [&] { textExchange_->dropOnEditor(text); });
    };
}

// What works on library files as a whole: the recent documents and the
// database commands (new, open, switch, compact, merge).
void TMainForm::makeLibraryFiles()
{
    recentList_ = new RecentList(
        commands_->actions(Command::Recent), *TreeView1_,
        [this](QTreeWidgetItem* node) { return view_->OpenTreeNode(node); }, this);
    connect(view_, &DocumentView::documentOpened, recentList_, &RecentList::RememberRecentDocument);
    // Takes the recent list by reference, so that list is made first. The path callback writes to
    // settings_.database, the same field FormCreate() opens the library from.
    databaseFiles_ = new DatabaseFiles(
        DatabaseFiles::Deps{session_, *catalogueTree_, *TreeView1_, *SynEdit1_, *recentList_, prompts_,
                            [this](StatusPanel panel, const QString& text) { StatusBar1_->setPanelText(panel, text); },
                            [this] { return view_->isLocked(); }, [this] { return view_->SaveDocuments(); },
                            [this](QTreeWidgetItem* node) { return view_->OpenTreeNode(node); },
                            [this](const QString& path) { settings_.database = path; },
                            QDir(startDirectory_).filePath(QStringLiteral("Codicarta.dll")), startDirectory_},
        this);
}

// The handler column of the command table: what each command of the main window does, and when it can
// run. A command without a handler here is not built yet, and its controls stay disabled everywhere.
void TMainForm::wireCommands()
{
    CommandTable& c = *commands_;
    c.setHandler(Command::Save, [this] { view_->SaveDocuments(); });
    c.setHandler(Command::ReadOnly, [this] { view_->ReadOnly1Click(); });
    // A command with several entries gets a Handler whose int tells which entry was chosen; the
    // plain commands take a function without arguments.
    c.setHandler(Command::SyntaxSelect, CommandTable::Handler([this](int entry) { syntax_->selectEntry(entry); }));
    c.setHandler(Command::UiLanguage,
                 CommandTable::Handler([this](int language) { ApplyUiLanguage(static_cast<UiLanguage>(language)); }));
    // Catalogue editing: the tree tool buttons follow the node that was made current.
    CatalogueEditor& e = *catalogueEditor_;
    // A read-only library takes no edit: its tree is only looked at, as its documents are.
    const auto writable = [this] { return !(session_.isOpen() && session_.store().isReadOnly()); };
    // These tests are run again at every refresh, so they read the mode and the store at that
    // time. Mode None turns off both node and nodeWithChildren, All turns on both, and a mode
    // between them allows renaming or deleting but not AddChild. On a read-only library even All
    // gives false.
    const auto node = [this, writable] {
        return writable() && treeButtonMode_ != static_cast<int>(DocumentView::TreeButtons::None);
    };
    const auto nodeWithChildren = [this, writable] {
        return writable() && treeButtonMode_ == static_cast<int>(DocumentView::TreeButtons::All);
    };
    // Needs no node, so a language can be added to an empty tree as long as the library takes
    // edits.
    c.setHandler(
        Command::AddLanguage, [&e] { e.addLanguage(); }, writable);
    c.setHandler(
        Command::AddCategory, [&e] { e.addCategory(); }, node);
    c.setHandler(
        Command::AddDocument, [&e] { e.addDocument(); }, node);
    c.setHandler(
        Command::AddSibling, [&e] { e.addSibling(); }, node);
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
    // Pairs each command with its element by name, so the order is free here, unlike in the
    // constructor's marks array.
    const std::pair<Command, ViewToggles::Element> toggles[] = {
        {Command::ToggleToolBar, ViewToggles::ToolBar},         {Command::ToggleStatusBar, ViewToggles::StatusBar},
        {Command::ToggleTitleView, ViewToggles::TitleView},     {Command::TogglePopWindow, ViewToggles::PopWindow},
        {Command::ToggleLineNumbers, ViewToggles::LineNumbers}, {Command::ToggleRecently, ViewToggles::Recently}};
    for (const auto& [command, element] : toggles)
        c.setHandler(command, [this, element] { viewToggles_->toggle(element); });
    // The entry is found by the text its action shows, so whatever sets that text must keep it in
    // the form OpenRecentDocument() looks up.
    c.setHandler(Command::Recent, CommandTable::Handler([this](int n) {
                     recentList_->OpenRecentDocument(commands_->actionFor(Command::Recent, n)->text());
                 }));
    c.setHandler(Command::Undo, [this] { SynEdit1_->undo(); });
    c.setHandler(Command::Redo, [this] { SynEdit1_->redo(); });
    c.setHandler(Command::Cut, [this] { SynEdit1_->cut(); });
    c.setHandler(Command::Copy, [this] { SynEdit1_->copy(); });
    c.setHandler(Command::Paste, [this] { SynEdit1_->paste(); });
    c.setHandler(Command::SelectAll, [this] { SynEdit1_->selectAll(); });
    c.setHandler(Command::CommentLine, [this] { editing_->InsertRulerLine(); });
    // WordWrap1Click() switches the wrapping and returns the new state, which becomes the check
    // mark.
    c.setHandler(Command::WordWrap, [this] { commands_->setChecked(Command::WordWrap, editing_->WordWrap1Click()); });
    c.setHandler(Command::Print, [this] { editing_->Print1Click(); });
    c.setHandler(Command::Find, [this] { editing_->Find1Click(); });
    c.setHandler(Command::Replace, [this] { editing_->Replace1Click(); });
    c.setHandler(
        Command::FindNext, [this] { editing_->FindNext1Click(); }, [this] { return editing_->canFindNext(); });
    // Whether there is something to find next changes without any other command being run, so the
    // signal refreshes this one command.
    connect(editing_, &EditorCommands::findNextEnabledChanged, this, [this] { commands_->refresh(Command::FindNext); });
    // The Search tab, shown, with "Content" ticked and the editor's selection as the keyword.
    c.setHandler(Command::FindInAll, [this] {
        // The left pane may be toggled off, so it is shown first; then its page 1 is made current,
        // and only then does the search start with the selected text.
        viewToggles_->set(ViewToggles::TitleView, true);
        suiPageControl1_->setCurrentIndex(1);
        searchTab_->findInAllDocuments(SynEdit1_->selectedText());
    });
    c.setHandler(Command::Hide, [this] { HideToTray(); });
    c.setHandler(Command::Exit, [this] { close(); });
    c.setHandler(Command::ShowHide, [this] { ToggleShowHide(); });
    c.setHandler(Command::QuickFind, [this] { openQuickFind(); });
    c.setHandler(Command::About, [this] { showAbout(); });
    c.setHandler(Command::Skin, CommandTable::Handler([this](int skin) { skins_->ApplySkin(skin); }));
    c.setHandler(Command::SetPassword, [this] { SetPasswordForm()->SetPassword1Click(); });
    // openHelp() returns an empty text on success, which addNote() ignores, so only a failure is
    // shown.
    c.setHandler(Command::Help, [this] { addNote(helplinks::openHelp(startDirectory_, uiLanguage())); });
    c.setHandler(Command::HomePage, [] { helplinks::openHomePage(); });
    // The settings dialogs, each made at its first use; the tool bar's Option button opens the options like
    // its two menu twins.
    dialogs_ = new SettingsDialogs(dialogDeps());
    c.setHandler(Command::SyntaxColor, [this] { dialogs_->showSynColor(); });
    c.setHandler(Command::Font, [this] { dialogs_->showFont(); });
    c.setHandler(Command::Options, [this] { dialogs_->showOptions(); });
    c.menu(Place::SettingSyntaxSelect)->setDefaultAction(c.action(Command::SyntaxSelect, 0));
}

SettingsDialogs::Deps TMainForm::dialogDeps()
{
    // The values fill Deps by position, so their order must follow its declaration. The parts
    // passed by reference have to exist by now; binding_, view_ and databaseFiles_ are reached
    // through this when a callback runs.
    return {*this,
            settings_,
            prompts_,
            *highlighters_,
            catalogue_,
            *SynEdit1_,
            *viewToggles_,
            *skins_,
            *languages_,
            startDirectory_,
            [this] { return uiLanguage(); },
            [this](UiLanguage language) { ApplyUiLanguage(language); },
            [this] { binding_->applyViews(settings_); },
            [this](bool on, int minutes) { view_->setAutoSave(on, minutes); },
            [this](const QString& path) { return databaseFiles_->OpenDatabasePath(path); }};
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void TMainForm::addNote(const QString& note)
{
    // Start-up notes are said together once the library is open; later ones at once.
    if (note.isEmpty())
        return;
    // FormCreate() sets treeBuilt_ just after it has built the tree; until then nothing goes to
    // the status bar.
    if (!treeBuilt_) {
        notes_ << note;
        return;
    }
    // Done before the note is added, so that a note about a newly opened library does not stand
    // behind those of the previous one.
    forgetNotesOfAnotherLibrary();
    // With the notes "A" and "Working..." a new "Done" leaves "A  Done". The size test keeps a
    // lone note even when it ends in dots. The timer is valid only if FormCreate() had notes to
    // show; without it, or after StartNotesKept, the new note alone fills the panel.
    if (startNotesShown_.isValid() && !startNotesShown_.hasExpired(StartNotesKept)) {
        // Notes said at start stay readable a while: what comes meanwhile is added after them, except that
        // a note of work in progress ("...") gives way to the next one.
        if (notes_.size() > 1 && notes_.last().endsWith(QStringLiteral("...")))
            notes_.removeLast();
        notes_ << note;
        showNotes();
    } else {
        StatusBar1_->setPanelText(StatusPanel::Message, note);
    }
}

void TMainForm::showNotes()
{
    // Some texts are added without a test and may be empty. They are taken out of notes_ itself,
    // not only of the shown line, because FormCreate() asks after this call whether any note is
    // left.
    notes_.removeAll(QString());
    StatusBar1_->setPanelText(StatusPanel::Message, notes_.join(QStringLiteral("  ")));
}

void TMainForm::forgetNotesOfAnotherLibrary()
{
    // What was said about the library that was open (its index, its backup) is no longer true of this one.
    const QString library = session_.store().isOpen() ? session_.store().path() : QString();
    // With no library open the name is empty, so closing one counts as a change too, while
    // reopening the same path keeps its notes.
    if (library == notesLibrary_)
        return;
    notesLibrary_ = library;
    notes_.clear();
    // An invalid timer sends addNote() back to showing one note at a time.
    startNotesShown_.invalidate();
    StatusBar1_->setPanelText(StatusPanel::Message, QString());
}

bool TMainForm::addShippedFiles(const QString& data)
{
    QStringList created;
    runGuarded(prompts_, [&] {
        // Must come before the other two steps, so that a first start is judged by the folder as
        // it was found.
        created = libraryseeder::seedIfFirstStart(startDirectory_, data);
        if (!created.isEmpty())
            notes_ << QStringLiteral("A new library has been set up in %1.")
                          .arg(QDir::toNativeSeparators(startDirectory_));
        libraryseeder::addMissingFiles(startDirectory_, data, QStringLiteral("lng"));
        libraryseeder::addMissingFiles(startDirectory_, data, QStringLiteral("help"));
    });
    // Tells whether a new library was set up; language or help files added to an existing folder
    // do not count.
    return !created.isEmpty();
}

void TMainForm::FormCreate()
{
    const QString data = libraryseeder::findDataDir(QCoreApplication::applicationDirPath());
    // A folder copied from the Windows program holds its library in the old format: nothing is added to the
    // folder unless that library is converted, and the question about it speaks the language its settings name.
    Settings stored;
    // What this early reading reports is dropped, as readFiles() below reads the settings again
    // into settings_ and notes it there.
    files_.readSettings(stored);
    // A relative database name is taken from the start folder, while an absolute one stays as it
    // is.
    const bool windowsLibrary = JetReader::isJetFile(QDir(startDirectory_).absoluteFilePath(stored.database));
    if (stored.language == QStringLiteral("Chinese"))
        ApplyUiLanguage(UiLanguage::Chinese);
    if (!windowsLibrary)
        addShippedFiles(data);
    // Without its language files every window keeps the texts it was built with (English).
    const QFileInfo languageFolder(QDir(startDirectory_).filePath(QStringLiteral("lng")));
    // A missing folder gives no note. One that exists must be a directory with both rights, since
    // on Unix reading lists its names and the execute right lets the files in it be opened.
    if (languageFolder.exists() &&
        (!languageFolder.isDir() || !languageFolder.isReadable() || !languageFolder.isExecutable()))
        notes_ << QStringLiteral("The language folder %1 cannot be read: the windows show their English texts.")
                      .arg(QDir::toNativeSeparators(languageFolder.filePath()));

    if (!quickFindKey_->isRegistered())
        notes_ << texts::in(uiLanguage(), Text::QuickFindKeyTaken);

    // Marks where the notes of readFiles() begin, so they can be cut off below. With one note
    // before and two from the reading, the cut at 1 keeps the first.
    const qsizetype readFrom = notes_.size();
    const auto readFiles = [this] {
        notes_ << files_.readSettings(settings_);
        notes_ << files_.readCatalogue();
        if (!syncolorfile::LoadSynColor(*highlighters_, startDirectory_, SettingsFiles::ColourFile, prompts_)) {
            files_.keepColourFile();
            notes_ << QStringLiteral("The colour file %1 could not be read: the built-in colours are used, and the "
                                     "file is left as it is.")
                          .arg(SettingsFiles::ColourFile);
        }
    };
    readFiles();
    // Comes after readFiles(), because the path is one of the settings just read.
    const bool opened = databaseFiles_->openLibrary(settings_.database);
    // The converted library's folder gains the files the program ships, read as a new library's are.
    if (windowsLibrary && opened) {
        // When the files are read a second time, the notes of the first reading would be said
        // twice, so they are cut off; when nothing was added they are put back.
        const QStringList readNotes = notes_.mid(readFrom);
        notes_.resize(readFrom);
        if (addShippedFiles(data))
            readFiles();
        else
            notes_ << readNotes;
    }
    // The first build is made here by hand: rebuildTree() skips the tree while treeBuilt_ is
    // false, so store changes during the opening do not build it early.
    catalogueTree_->BuildCatalogueTree();
    treeBuilt_ = true;
    // Set directly, so that the next addNote() does not take the library for another one and wipe
    // the start-up notes.
    notesLibrary_ = session_.store().isOpen() ? session_.store().path() : QString();
    prompts_.report(session_.verify());
    showNotes();
    // From here the notes are kept for StartNotesKept; with none to keep, later notes replace each
    // other at once.
    if (!notes_.isEmpty())
        startNotesShown_.start();
}

void TMainForm::rebuildTree()
{
    if (treeBuilt_)
        catalogueTree_->BuildCatalogueTree();
    // The catalogue commands follow whether the library takes edits.
    if (commands_)
        commands_->refresh();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    wasShown_ = true;
    // The zero timer lets the show event end before the login or a message opens a nested event
    // loop. A second show event may queue the tasks again, which the test at their start catches.
    if (firstPaint_)
        QTimer::singleShot(0, this, [this] { runGuarded(prompts_, [this] { FirstPaintTasks(); }); });
}

void TMainForm::FirstPaintTasks()
{
    if (!firstPaint_)
        return;
    // Cleared before any dialog can open, since Login() hides and shows the window and so causes
    // another show event.
    firstPaint_ = false;
    // A login record that cannot be read keeps the documents hidden; the message speaks the settings' language.
    const std::optional<LoginRecord> record = loginRecordAtStart(session_.store(), prompts_, [this] {
        if (settings_.language == QStringLiteral("Chinese"))
            ApplyUiLanguage(UiLanguage::Chinese);
        hide();
    });
    // An unreadable record counts as a required login and closes the window without asking. A
    // record with an empty usercode needs none, and one with a usercode must pass Login().
    loginRequired_ = !record || !record->usercode.isEmpty();
    if (!record || (loginRequired_ && !Login(*record))) {
        // settingsApplied_ is still false here, so the close writes settings_ as read and not the
        // state of widgets that were never set up.
        close();
        return;
    }
    files_.readSettings(settings_);
    binding_->ReadSettings(settings_);
    // Set only after the widgets hold the stored values; from now on currentSettings() collects
    // from them and Quick Find may open.
    settingsApplied_ = true;
    // Entry 0 of the recent list is reopened, so this must follow the reading of the settings.
    recentList_->OpenRecentDocument(commands_->action(Command::Recent, 0)->text());
    // The caret comes back where it was when the reopened document is the stored record.
    if (session_.boundId() != 0 && session_.documents().recordNumber() == settings_.place) {
        SynEdit1_->setCaretOffset(settings_.xy);
        SynEdit1_->ensureCursorVisible();
    }
    raise();
    activateWindow();
    // Quick Find was asked for before the start-up was done; the wish is cleared and carried out
    // once.
    if (quickFindWhenStarted_) {
        quickFindWhenStarted_ = false;
        openQuickFind();
    }
}

bool TMainForm::Login(const LoginRecord& record)
{
    // The dialog speaks the language the settings name, although they are applied only after it.
    if (settings_.language == QStringLiteral("Chinese"))
        ApplyUiLanguage(UiLanguage::Chinese);
    tray_->setHeld(true);
    hide();
    const bool passed = LoginForm()->Login(record, &session_.store());
    tray_->setHeld(false);
    // After a failed login the window stays hidden, and FirstPaintTasks() closes it.
    if (passed)
        show();
    return passed;
}

Settings TMainForm::currentSettings()
{
    // Before the settings are applied the widgets still hold their built-in state, and collecting
    // that would replace the stored values.
    return settingsApplied_ ? binding_->collect(settings_) : settings_;
}

UiLanguage TMainForm::uiLanguage() const
{
    // The checked menu entry is the one place where the language is kept, so the entry values must
    // match the UiLanguage enum.
    return static_cast<UiLanguage>(commands_->checkedValue(Command::UiLanguage));
}

void TMainForm::ApplyUiLanguage(UiLanguage language)
{
    // The entry is checked first, because uiLanguage() reads it and may be asked while the windows
    // change their texts. Quick Find is told only if it exists; otherwise it gets the language
    // when it is made.
    commands_->setCheckedValue(Command::UiLanguage, static_cast<int>(language));
    languages_->apply(language);
    searchTab_->setUiLanguage(language);
    if (QuickFindForm_)
        QuickFindForm_->setUiLanguage(language);
}

bool TMainForm::hotKeyRegistered() const
{
    return hotKey_->isRegistered();
}

// ---------------------------------------------------------------------------------------------------
// Tray, help

void TMainForm::HideToTray()
{
    tray_->HideToTray();
}

void TMainForm::RestoreFromTray()
{
    tray_->RestoreFromTray();
}

void TMainForm::ToggleShowHide()
{
    tray_->ToggleShowHide();
}

void TMainForm::openQuickFind()
{
    // No document is shown before the start-up is done and the login, if any, passed.
    if (!settingsApplied_ || closing_) {
        // During the start the request is remembered for FirstPaintTasks(); during shutdown it is
        // dropped, and an older one with it.
        quickFindWhenStarted_ = !closing_;
        return;
    }
    QuickFindForm()->open();
}

void TMainForm::showFoundDocument(qint64 id, const QString& title)
{
    RestoreFromTray();
    raise();
    activateWindow();
    // Walks the whole tree in order and stops at the first document node with this id; nodes of
    // other levels are skipped before their id is compared.
    for (QTreeWidgetItemIterator it(TreeView1_); *it; ++it) {
        if (CatalogueTree::levelOf(*it) == CatalogueTree::DocumentLevel && CatalogueTree::documentIdOf(*it) == id) {
            // Done before the document opens, because the language source set in setupUi() asks
            // the Search tab while another page than Index is current.
            suiPageControl1_->setCurrentIndex(0);
            runGuarded(prompts_, [&] { view_->OpenTreeNode(*it); });
            TreeView1_->setFocus();
            return;
        }
    }
    // Reached only when no node carries the id; the title tells the user which document was meant.
    addNote(texts::fill(texts::in(uiLanguage(), Text::QuickFindNotInTree), {title}));
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Other state changes, such as maximising or restoring, also arrive here and are left alone.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        tray_->windowMinimised();
}

void TMainForm::showAbout()
{
    AboutForm()->exec();
}

// The dialogs made at first use take the skin and the language of the moment.
void TMainForm::adoptWindow(QWidget* window)
{
    languages_->adoptWindow(window);
    skins_->addWindow(window);
}

TAboutForm* TMainForm::AboutForm()
{
    // Made once and then reused. The main window is the parent and deletes the dialog, so the
    // plain pointer owns nothing; the login and password dialogs work the same way.
    if (!AboutForm_) {
        AboutForm_ = new TAboutForm(this);
        adoptWindow(AboutForm_);
    }
    return AboutForm_;
}

TLoginForm* TMainForm::LoginForm()
{
    if (!LoginForm_) {
        LoginForm_ = new TLoginForm(this);
        adoptWindow(LoginForm_);
    }
    return LoginForm_;
}

TSetPasswordForm* TMainForm::SetPasswordForm()
{
    if (!SetPasswordForm_) {
        SetPasswordForm_ = new TSetPasswordForm(session_.store(), prompts_, this);
        adoptWindow(SetPasswordForm_);
    }
    return SetPasswordForm_;
}

// A window of its own over whatever program has the focus, in the skin and the language of the main window.
QuickFindWindow* TMainForm::QuickFindForm()
{
    // It is made without a parent, so the unique_ptr owns it. It gets its language through its own
    // setter here and in ApplyUiLanguage() instead of through adoptWindow().
    if (!QuickFindForm_) {
        QuickFindForm_ = std::make_unique<QuickFindWindow>(*quickFindModel_);
        skins_->addWindow(QuickFindForm_.get());
        QuickFindForm_->setUiLanguage(uiLanguage());
        connect(QuickFindForm_.get(), &QuickFindWindow::showRequested, this, &TMainForm::showFoundDocument);
    }
    return QuickFindForm_.get();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The message panel takes what the fixed 410 pixels leave: 404 at a window width of 814.
    StatusBar1_->setPanelWidth(StatusPanel::Message, width() - 410);
}

// ---------------------------------------------------------------------------------------------------
// Shutdown

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Once FormClose() or terminate() has run, a further close is accepted without asking or
    // writing again.
    if (closed_) {
        event->accept();
        return;
    }
    // Starts as false, so the window stays open unless FormCloseQuery() says yes. A close that
    // arrives while FormClose() still shows a message finds closing_ set and is ignored.
    bool mayClose = false;
    if (!closing_)
        runGuarded(prompts_, [&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    closing_ = true;
    runGuarded(prompts_, [this] { FormClose(); });
    closed_ = true;
    event->accept();
    emit closed();
}

bool TMainForm::FormCloseQuery()
{
    // The edit in progress is settled first, posted or dropped by choice, so that the question
    // about saving afterwards covers the final state of the documents.
    const Outcome posted = session_.rememberAndPost(SynEdit1_->caretOffset());
    if (!posted) {
        // The edit could not be written: the user decides whether to close without it.
        if (prompts_.show(Text::CloseWithoutLastEdit, posted.systemReason) != Answer::Yes)
            return false;
        session_.dropEdit();
    }
    session_.returnToStoredPlace();
    return view_->AskSaveChanges();
}

void TMainForm::FormClose()
{
    // The settings as the window holds them, taken while the library is still open.
    const Settings now = currentSettings();
    // The problems of closing the library and of writing the files are gathered, so the user gets
    // one message with a line for each.
    QStringList problems = databaseFiles_->closeLibrary(now.autoOptimize);
    // Both keys are given back here and not only in the destructors, so a press can no longer show
    // a window while the rest shuts down.
    hotKey_->unregisterHotKey();
    quickFindKey_->unregisterHotKey();
    if (QuickFindForm_)
        QuickFindForm_->hide();
    problems << files_.writeAll(now, syncolorfile::serialize(*highlighters_));
    if (!problems.isEmpty())
        prompts_.show(Text::ChangesNotWritten, problems.join(u'\n'));
    tray_->hide();
    // The pop window has no parent and would stay on the screen after the main window closes.
    PopForm_->hide();
}

void TMainForm::terminate()
{
    // Ends the program's work without FormCloseQuery() and its questions; nothing is done if an
    // ordinary close has already finished.
    if (closed_)
        return;
    // Set first, so that a close event or a Quick Find request arriving meanwhile is turned away.
    closing_ = true;
    runGuarded(prompts_, [this] {
        // Comes before the settings are collected, so that what the dialogs drop is not written
        // with them.
        dialogs_->dropUnconfirmed();
        const Settings now = currentSettings();
        session_.closeKeepingChanges();
        hotKey_->unregisterHotKey();
        quickFindKey_->unregisterHotKey();
        // Unlike in FormClose(), the problems returned here are not shown.
        files_.writeAll(now, syncolorfile::serialize(*highlighters_));
    });
    // Set before closed() is emitted, so that a close started by a receiver is accepted at once.
    closed_ = true;
    tray_->hide();
    PopForm_->hide();
    if (QuickFindForm_)
        QuickFindForm_->hide();
    emit closed();
}
