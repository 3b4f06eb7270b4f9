#include "shell/Main.h"

#include "editor/CodeEditor.h"
#include "editor/HighlighterTable.h"
#include "editor/SyntaxSelection.h"
#include "language/UiLanguageSwitch.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/HelpLinks.h"
#include "shell/HotKey.h"
#include "shell/LeftPane.h"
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
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using sqlite::StoreError;

namespace {

const QString kSettingsFile = QStringLiteral("Codicarta.ini");
const QString kCatalogueFile = QStringLiteral("Syntax.ini");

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
    AboutForm_ = new TAboutForm(this);
    languages_ = new UiLanguageSwitch(*this, prompts_, startDirectory_);
    languages_->registerWindow(AboutForm_);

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
    auto* leftPane = new LeftPane(commands_->toolBar(Place::TreeToolBar), this);
    suiPageControl1_ = leftPane->pages();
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
    syntax_->setLanguageSource([this] { return CatalogueTree::languageOf(TreeView1_->currentItem()); });
    syntax_->setPanelWriter(setPanel);

    catalogueTree_ = new CatalogueTree(*TreeView1_, catalogue_, session_, this);
    catalogueTree_->setBuilding(true);
    view_ = new DocumentView(
        DocumentView::Parts{*this, *TreeView1_, session_, *SynEdit1_, prompts_, setPanel,
                            [this](DocumentView::TreeButtons mode) {
                                treeButtonMode_ = static_cast<int>(mode);
                                commands_->refresh();
                            },
                            [this] { syntax_->ChooseHighlighter(); },
                            [this](bool locked) { commands_->setChecked(Command::ReadOnly, locked); }},
        this);
    catalogueEditor_ = new CatalogueEditor(
        CatalogueEditor::Parts{*TreeView1_, catalogue_, *catalogueTree_, session_, prompts_,
                               [this](QTreeWidgetItem* node) { return view_->OpenTreeNode(node); }},
        this);
    catalogueEditor_->setContextMenu(commands_->menu(Place::TreeMenu));
}

void TMainForm::wireCommands()
{
    // Commands without a handler here are not built yet: their controls stay disabled everywhere.
    CommandTable& c = *commands_;
    c.setHandler(Command::Save, [this] { view_->SaveDocuments(); });
    c.setHandler(Command::ReadOnly, [this] { view_->ReadOnly1Click(); });
    c.setHandler(Command::SyntaxSelect, CommandTable::Handler([this](int entry) { syntax_->selectEntry(entry); }));
    c.setHandler(Command::UiLanguage, CommandTable::Handler([this](int entry) {
                     ApplyUiLanguage(entry == 0 ? UiLanguage::Chinese : UiLanguage::English);
                 }));
    // Catalogue editing: the tree tool buttons follow the node that was made current.
    CatalogueEditor& e = *catalogueEditor_;
    const auto node = [this] { return treeButtonMode_ != static_cast<int>(DocumentView::TreeButtons::None); };
    const auto nodeWithChildren = [this] { return treeButtonMode_ == static_cast<int>(DocumentView::TreeButtons::All); };
    c.setHandler(Command::AddLanguage, [&e] { e.addLanguage(); });
    c.setHandler(Command::AddCategory, [&e] { e.addCategory(); }, node);
    c.setHandler(Command::AddDocument, [&e] { e.addDocument(); }, node);
    c.setHandler(Command::AddSibling, [&e] { e.addSibling(); }, node);
    c.setHandler(Command::AddChild, [&e] { e.addChild(); }, nodeWithChildren);
    c.setHandler(Command::Rename, [&e] { e.rename(); }, node);
    c.setHandler(Command::Delete, [&e] { e.deleteSelected(); }, node);
    c.setHandler(Command::MoveUp, [&e] { e.moveUp(); }, node);
    c.setHandler(Command::MoveDown, [&e] { e.moveDown(); }, node);
    c.setHandler(Command::Hide, [this] { HideToTray(); });
    c.setHandler(Command::Exit, [this] { close(); });
    c.setHandler(Command::ShowHide, [this] { ToggleShowHide(); });
    c.setHandler(Command::About, [this] { showAbout(); });
    c.setHandler(Command::Help, [this] { addNote(helplinks::openHelp(startDirectory_)); });
    c.setHandler(Command::HomePage, [] { helplinks::openHomePage(); });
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
    if (settings.language == QStringLiteral("English") || settings.language == QStringLiteral("Chinese"))
        ApplyUiLanguage(settings.language == QStringLiteral("English") ? UiLanguage::English : UiLanguage::Chinese);
    syntax_->setSelection(settings.selectLanguage);
    view_->setAutoSave(settings.autoSave, settings.saveMinute);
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
