#include "shell/Main.h"

#include "access/Login.h"
#include "access/SetPassword.h"
#include "editor/CodeEditor.h"
#include "editor/EditorCommands.h"
#include "editor/EditorSearch.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColorFile.h"
#include "editor/SyntaxSelection.h"
#include "exchange/DatabaseFiles.h"
#include "exchange/RecentList.h"
#include "exchange/TextExchange.h"
#include "language/UiLanguageSwitch.h"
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
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TMainForm::TMainForm(Prompts& prompts, QWidget* parent) : QMainWindow(parent), prompts_(prompts), files_(catalogue_)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Codicarta"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/default.svg")));
    resize(814, 606);

    commands_ = new CommandTable(*this, prompts_);
    skins_ = new Skins(
        prompts_, commands_->menu(Place::NewDropDown),
        [this](int skin) { commands_->setCheckedEntry(Command::Skin, skin - 1); }, this);
    skins_->addWindow(this);
    setupUi();
    startDirectory_ = QDir::currentPath();
    makeStartDirectoryCurrent();
    firstPaint_ = true;
    AboutForm_ = new TAboutForm(this);
    LoginForm_ = new TLoginForm(this);
    SetPasswordForm_ = new TSetPasswordForm(session_.store(), prompts_, this);
    languages_ = new UiLanguageSwitch(*this, prompts_, startDirectory_);
    for (QWidget* window : QList<QWidget*>{AboutForm_, LoginForm_, SetPasswordForm_}) {
        languages_->registerWindow(window);
        skins_->addWindow(window);
    }

    tray_ = new TrayIcon(*this, commands_->menu(Place::TrayMenu));
    PopForm_ = std::make_unique<TPopForm>(commands_->menu(Place::TrayMenu));
    connect(PopForm_.get(), &TPopForm::doubleClicked, this, &TMainForm::ToggleShowHide);
    PopForm_->dropTarget().OnDropText = [this](const QString& text, const QPoint&, Qt::KeyboardModifiers) {
        runGuarded(prompts_, [&] { textExchange_->dropOnPopWindow(text); });
    };
    const Command marks[] = {Command::ToggleToolBar,   Command::ToggleStatusBar,   Command::ToggleTitleView,
                             Command::TogglePopWindow, Command::ToggleLineNumbers, Command::ToggleRecently};
    viewToggles_ = new ViewToggles(
        ViewToggles::Parts{*commands_->toolBar(Place::MainToolBar), *StatusBar1_, *Splitter1_->widget(0), *PopForm_,
                           *SynEdit1_, *commands_->menu(Place::FileRecently),
                           [this, marks](ViewToggles::Element e, bool on) { commands_->setChecked(marks[e], on); }},
        this);
    makeLibraryParts();
    setWindowState(windowState() | Qt::WindowMaximized);
    hotKey_ = new GlobalHotKey(this);
    connect(hotKey_, &GlobalHotKey::activated, this, &TMainForm::ToggleShowHide);
    if (!hotKey_->registerHotKey('r'))
        notes_ << hotKey_->errorString();

    session_.setStoredPosition(1, 1);
    prompts_.setLanguageSource([this] { return uiLanguage(); });
    connect(&session_, &DocumentSession::note, this, &TMainForm::addNote);
    connect(&session_, &DocumentSession::storeChanged, this, &TMainForm::rebuildTree);
    wireCommands();
}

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
    Splitter1_->setStretchFactor(1, 1);
    Splitter1_->setSizes({220, 594});
    setCentralWidget(Splitter1_);

    const auto setPanel = [this](StatusPanel panel, const QString& text) { StatusBar1_->setPanelText(panel, text); };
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
    editing_ = new EditorCommands({*SynEdit1_, prompts_, *this,
                                   [this, node] { return syntax_->syntaxFor(CatalogueTree::languageOf(node())); },
                                   [node] { return node() ? node()->text(0) : QString(); }},
                                  this);
    SynEdit1_->setContextMenu(commands_->menu(Place::EditorMenu));
    SynEdit1_->releaseKeys(CommandTable::shortcuts());

    catalogueTree_ = new CatalogueTree(*TreeView1_, catalogue_, session_, this);
    catalogueTree_->setBuilding(true);
    view_ =
        new DocumentView(DocumentView::Parts{*this, *TreeView1_, session_, *SynEdit1_, prompts_, setPanel,
                                             [this](DocumentView::TreeButtons mode) {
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
        new CatalogueEditor(CatalogueEditor::Parts{*TreeView1_, catalogue_, *catalogueTree_, session_, prompts_,
                                                   [this](QTreeWidgetItem* node) { return view_->OpenTreeNode(node); }},
                            this);
    catalogueEditor_->setContextMenu(commands_->menu(Place::TreeMenu));
    textExchange_ = new TextExchange(TextExchange::Parts{*SynEdit1_, session_, *catalogueEditor_, prompts_, setPanel,
                                                         [this] { return view_->isLocked(); },
                                                         [this] { return settings_.document; },
                                                         [this] { return settings_.position; }},
                                     this);
    auto* editorDrop = new TMyDropTarget(*SynEdit1_, SynEdit1_->viewport());
    editorDrop->OnDropText = [this](const QString& text, const QPoint&, Qt::KeyboardModifiers) {
        runGuarded(prompts_, [&] { textExchange_->dropOnEditor(text); });
    };
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void TMainForm::makeStartDirectoryCurrent()
{
    QDir::setCurrent(startDirectory_);
}

void TMainForm::addNote(const QString& note)
{
    // Start-up notes are said together once the library is open; later ones at once.
    if (note.isEmpty())
        return;
    if (treeBuilt_) {
        StatusBar1_->setPanelText(StatusPanel::Message, note);
        return;
    }
    notes_ << note;
}

void TMainForm::FormCreate()
{
    runGuarded(prompts_, [this] {
        const QString data = libraryseeder::findDataDir(QCoreApplication::applicationDirPath());
        if (!libraryseeder::seedIfFirstStart(startDirectory_, data).isEmpty())
            notes_ << QStringLiteral("A new library has been set up in %1.")
                          .arg(QDir::toNativeSeparators(startDirectory_));
        libraryseeder::addMissingFiles(startDirectory_, data, QStringLiteral("lng"));
    });

    notes_ << files_.readSettings(settings_);
    makeStartDirectoryCurrent();
    notes_ << files_.readCatalogue();
    if (!syncolorfile::LoadSynColor(*highlighters_, SettingsFiles::ColourFile, prompts_)) {
        files_.keepColourFile();
        notes_ << QStringLiteral("The colour file %1 could not be read: the built-in colours are used, and the file "
                                 "is left as it is.")
                      .arg(SettingsFiles::ColourFile);
    }
    databaseFiles_->openLibrary(settings_.database);
    catalogueTree_->BuildCatalogueTree();
    treeBuilt_ = true;
    prompts_.report(session_.verify());
    if (!notes_.isEmpty())
        StatusBar1_->setPanelText(StatusPanel::Message, notes_.join(QStringLiteral("  ")));
    notes_.clear();
}

void TMainForm::rebuildTree()
{
    if (treeBuilt_)
        catalogueTree_->BuildCatalogueTree();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    wasShown_ = true;
    if (firstPaint_)
        QTimer::singleShot(0, this, [this] { runGuarded(prompts_, [this] { FirstPaintTasks(); }); });
}

void TMainForm::FirstPaintTasks()
{
    if (!firstPaint_)
        return;
    firstPaint_ = false;
    loginRequired_ = !session_.store().loginRecord().usercode.isEmpty();
    if (loginRequired_ && !Login()) {
        close();
        return;
    }
    makeStartDirectoryCurrent();
    files_.readSettings(settings_);
    settingsbinding::ReadSettings(*this, settings_);
    settingsApplied_ = true;
    recentList_->OpenRecentDocument(commands_->action(Command::Recent, 0)->text());
    raise();
    activateWindow();
}

bool TMainForm::Login()
{
    // The dialog speaks the language the settings name, although they are applied only after it.
    if (settings_.language == QStringLiteral("Chinese"))
        ApplyUiLanguage(UiLanguage::Chinese);
    tray_->setHeld(true);
    hide();
    const bool passed = LoginForm_->Login(session_.store().loginRecord());
    tray_->setHeld(false);
    if (passed)
        show();
    return passed;
}

Settings TMainForm::currentSettings()
{
    return settingsApplied_ ? settingsbinding::collect(*this, settings_) : settings_;
}

UiLanguage TMainForm::uiLanguage() const
{
    return commands_->isChecked(Command::UiLanguage, 1) ? UiLanguage::English : UiLanguage::Chinese;
}

void TMainForm::ApplyUiLanguage(UiLanguage language)
{
    commands_->setCheckedEntry(Command::UiLanguage, language == UiLanguage::Chinese ? 0 : 1);
    languages_->apply(language);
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

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        tray_->windowMinimised();
}

void TMainForm::showAbout()
{
    AboutForm_->exec();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    StatusBar1_->setPanelWidth(StatusPanel::Message, width() - 410);
}

// ---------------------------------------------------------------------------------------------------
// Shutdown

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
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
    QStringList problems = databaseFiles_->closeLibrary(now.autoOptimize);
    hotKey_->unregisterHotKey();
    makeStartDirectoryCurrent();
    problems << files_.writeAll(now, syncolorfile::serialize(*highlighters_));
    if (!problems.isEmpty())
        prompts_.show(Text::ChangesNotWritten, problems.join(u'\n'));
    tray_->hide();
    PopForm_->hide();
}

void TMainForm::terminate()
{
    if (closed_)
        return;
    closing_ = true;
    runGuarded(prompts_, [this] {
        dialogs_->dropUnconfirmed();
        const Settings now = currentSettings();
        session_.closeKeepingChanges();
        hotKey_->unregisterHotKey();
        makeStartDirectoryCurrent();
        files_.writeAll(now, syncolorfile::serialize(*highlighters_));
    });
    closed_ = true;
    tray_->hide();
    PopForm_->hide();
    emit closed();
}
