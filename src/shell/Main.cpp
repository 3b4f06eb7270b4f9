#include "shell/Main.h"

#include "editor/CodeEditor.h"
#include "editor/HighlighterTable.h"
#include "editor/SyntaxSelection.h"
#include "search/SearchTab.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/HotKey.h"
#include "shell/StatusPanels.h"
#include "shell/Tray.h"
#include "store/CatalogueTree.h"
#include "store/LibrarySeeder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using sqlite::StoreError;

namespace {

const QString kSettingsFile = QStringLiteral("Codicarta.ini");
const QString kCatalogueFile = QStringLiteral("Syntax.ini");
const QString kHelpFile = QStringLiteral("help/Codicarta.html");
const QString kHomePage = QStringLiteral("https://codicarta.org/");

} // namespace

TMainForm::TMainForm(Prompts& prompts, QWidget* parent) : QMainWindow(parent), prompts_(prompts), session_(prompts)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Codicarta"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/default.svg")));
    resize(814, 606);

    commands_ = new CommandTable(*this, prompts_);
    setupUi();
    startDirectory_ = QDir::currentPath();
    makeStartDirectoryCurrent();
    firstPaint_ = true;

    tray_ = new TrayIcon(*this, commands_->menu(Place::TrayMenu));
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
    Splitter1_->addWidget(setupLeftPane());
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

    catalogueTree_ = new CatalogueTree(*TreeView1_, catalogue_, session_, this);
    catalogueTree_->setBuilding(true);
    view_ = new DocumentView(
        DocumentView::Parts{*this, *TreeView1_, session_, *SynEdit1_, prompts_, setPanel,
                            [this](DocumentView::TreeButtons mode) { treeButtonMode_ = static_cast<int>(mode); },
                            [this] { syntax_->ChooseHighlighter(); },
                            [this](bool locked) { commands_->setChecked(Command::ReadOnly, locked); }},
        this);
}

QWidget* TMainForm::setupLeftPane()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("suiImagePanel1"));
    pane->setMinimumWidth(120);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    suiPageControl1_ = new QTabWidget(pane);
    suiPageControl1_->setObjectName(QStringLiteral("suiPageControl1"));
    paneLayout->addWidget(suiPageControl1_);

    auto* index = new QWidget;
    index->setObjectName(QStringLiteral("TabSheet1"));
    auto* indexLayout = new QVBoxLayout(index);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    indexLayout->setSpacing(2);
    indexLayout->addWidget(commands_->toolBar(Place::TreeToolBar));
    TreeView1_ = new QTreeWidget(index);
    TreeView1_->setObjectName(QStringLiteral("TreeView1"));
    TreeView1_->setHeaderHidden(true);
    TreeView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeView1_->setSortingEnabled(false);
    TreeView1_->setUniformRowHeights(true);
    indexLayout->addWidget(TreeView1_);
    suiPageControl1_->addTab(index, QStringLiteral("Index"));

    searchTab_ = new SearchTab(catalogue_, session_, prompts_);
    suiPageControl1_->addTab(searchTab_, QStringLiteral("Search"));
    connect(suiPageControl1_, &QTabWidget::currentChanged, searchTab_, &SearchTab::suiPageControl1TabActive);
    return pane;
}

void TMainForm::wireCommands()
{
    // Commands without a handler here are not built yet: their controls stay disabled everywhere.
    CommandTable& c = *commands_;
    c.setHandler(Command::Save, [this] { view_->SaveDocuments(); });
    c.setHandler(Command::ReadOnly, [this] { view_->ReadOnly1Click(); });
    c.setHandler(Command::SyntaxSelect, CommandTable::Handler([this](int entry) { syntax_->selectEntry(entry); }));
    c.setHandler(Command::Hide, [this] { HideToTray(); });
    c.setHandler(Command::Exit, [this] { close(); });
    c.setHandler(Command::ShowHide, [this] { ToggleShowHide(); });
    c.setHandler(Command::About, [this] { showAbout(); });
    c.setHandler(Command::Help, [this] { CodicartaHelp1Click(); });
    c.setHandler(Command::HomePage, [this] { HomePage1Click(); });
    c.menu(Place::SettingSyntaxSelect)->setDefaultAction(c.action(Command::SyntaxSelect, 0));
    c.menu(Place::FileRecently)->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void TMainForm::makeStartDirectoryCurrent()
{
    QDir::setCurrent(startDirectory_);
}

void TMainForm::addNote(const QString& note)
{
    notes_ << note;
    StatusBar1_->setPanelText(StatusPanel::Message, notes_.join(QStringLiteral("  ")));
}

void TMainForm::FormCreate()
{
    runGuarded(prompts_, [this] {
        const QStringList seeded = libraryseeder::seedIfFirstStart(
            startDirectory_, libraryseeder::findDataDir(QCoreApplication::applicationDirPath()));
        if (!seeded.isEmpty())
            notes_ << QStringLiteral("A new library has been set up in %1.")
                          .arg(QDir::toNativeSeparators(startDirectory_));
    });

    const settingsfile::ReadResult read = settingsfile::read(kSettingsFile);
    settings_ = read.settings;
    if (read.status == textlines::FileStatus::Unreadable)
        notes_ << QStringLiteral("%1 could not be read (%2): the default settings are used.")
                      .arg(kSettingsFile, read.error);
    makeStartDirectoryCurrent();
    const Catalogue::ReadStatus catalogue = catalogue_.read(kCatalogueFile);
    if (catalogue == Catalogue::ReadStatus::Unreadable)
        notes_ << QStringLiteral("The catalogue file %1 could not be read (%2): the catalogue is empty, and the file "
                                 "is left as it is.")
                      .arg(kCatalogueFile, catalogue_.readError());
    else if (catalogue == Catalogue::ReadStatus::Missing)
        notes_ << QStringLiteral("The catalogue file %1 was not found: the catalogue is empty.").arg(kCatalogueFile);
    session_.open(settings_.database);
    catalogueTree_->BuildCatalogueTree();
    treeBuilt_ = true;
    session_.verify();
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
    if (firstPaint_)
        QTimer::singleShot(0, this, [this] { runGuarded(prompts_, [this] { FirstPaintTasks(); }); });
}

void TMainForm::FirstPaintTasks()
{
    if (!firstPaint_)
        return;
    firstPaint_ = false;
    // The login dialog that guards such a database comes with the access controls.
    loginRequired_ = !session_.store().loginCode().isEmpty();
    makeStartDirectoryCurrent();
    applySettings(settingsfile::read(kSettingsFile).settings);
    raise();
    activateWindow();
}

void TMainForm::applySettings(const Settings& settings)
{
    settings_ = settings;
    syntax_->setSelection(settings.selectLanguage);
    view_->setAutoSave(settings.autoSave, settings.saveMinute);
}

UiLanguage TMainForm::uiLanguage() const
{
    return commands_->isChecked(Command::UiLanguage, 1) ? UiLanguage::English : UiLanguage::Chinese;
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
    if (!AboutForm_)
        AboutForm_ = new TAboutForm(this);
    AboutForm_->exec();
}

void TMainForm::CodicartaHelp1Click()
{
    const QString help = QDir(startDirectory_).filePath(kHelpFile);
    if (!QFileInfo::exists(help) || !QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        StatusBar1_->setPanelText(
            StatusPanel::Message,
            QStringLiteral("The help file %1 could not be opened.").arg(QDir::toNativeSeparators(help)));
}

void TMainForm::HomePage1Click()
{
    QDesktopServices::openUrl(QUrl(kHomePage));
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
    return session_.closeQuery(SynEdit1_->caretOffset(), [this] { return view_->SaveDocuments(); }) ==
           DocumentSession::Decision::GoOn;
}

void TMainForm::FormClose()
{
    QStringList problems = session_.close();
    hotKey_->unregisterHotKey();
    makeStartDirectoryCurrent();
    problems << writeSettingsFiles();
    if (!problems.isEmpty())
        prompts_.ShowBilingualMessage(QStringLiteral("Some changes could not be written:\n\n") + problems.join(u'\n'),
                                      QStringLiteral("部分修改无法写入:\n\n") + problems.join(u'\n'),
                                      MessageLayout::Ok);
    tray_->hide();
}

QStringList TMainForm::writeSettingsFiles()
{
    // Codicarta.ini and SynColor.ini are left as they are until their writers exist. A file that was
    // present but unreadable at start, or that already holds what would be written, is not touched.
    QStringList problems;
    try {
        catalogue_.saveTo(kCatalogueFile);
    } catch (const StoreError& error) {
        problems << error.message();
    }
    return problems;
}

void TMainForm::terminate()
{
    if (closed_)
        return;
    closing_ = true;
    runGuarded(prompts_, [this] {
        session_.closeKeepingChanges();
        hotKey_->unregisterHotKey();
        makeStartDirectoryCurrent();
        writeSettingsFiles();
    });
    closed_ = true;
    tray_->hide();
    emit closed();
}
