#include "shell/Main.h"

#include "editor/CodeEditor.h"
#include "editor/HighlighterTable.h"
#include "editor/SyntaxSelection.h"
#include "settings/SettingsFile.h"
#include "shell/About.h"
#include "shell/DocumentView.h"
#include "shell/HotKey.h"
#include "shell/StatusPanels.h"
#include "store/CatalogueTree.h"
#include "store/LibrarySeeder.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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

TMainForm::TMainForm(Prompts& prompts, QWidget* parent) : QMainWindow(parent), prompts_(prompts), documents_(store_)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Codicarta"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/default.svg")));
    resize(814, 606);

    setupUi();
    catalogue_.clear();
    startDirectory_ = QDir::currentPath();
    makeStartDirectoryCurrent();
    firstPaint_ = true;
    catalogueTree_->setBuilding(true);

    setupTray();
    setWindowState(windowState() | Qt::WindowMaximized);

    hotKey_ = new GlobalHotKey(this);
    connect(hotKey_, &GlobalHotKey::activated, this, &TMainForm::ToggleShowHide);
    if (!hotKey_->registerHotKey('r'))
        startNotes_ << hotKey_->errorString();

    view_->Place = 1;
    view_->Xy = 1;
    prompts_.setLanguageSource([this] { return uiLanguage(); });
}

TMainForm::~TMainForm() = default;

// ---------------------------------------------------------------------------------------------------
// Building the window

void TMainForm::setupUi()
{
    setupMenus();
    setupToolBar();

    StatusBar1_ = new StatusPanels(this);
    setStatusBar(StatusBar1_);

    Splitter1_ = new QSplitter(Qt::Horizontal, this);
    Splitter1_->setObjectName(QStringLiteral("Splitter1"));
    Splitter1_->setHandleWidth(8);
    Splitter1_->setChildrenCollapsible(false);
    setupLeftPane();

    auto* editorPanel = new QWidget(Splitter1_);
    editorPanel->setObjectName(QStringLiteral("suiImagePanel2"));
    auto* editorLayout = new QVBoxLayout(editorPanel);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    SynEdit1_ = new CodeEditor(editorPanel);
    SynEdit1_->setObjectName(QStringLiteral("SynEdit1"));
    editorLayout->addWidget(SynEdit1_);
    Splitter1_->addWidget(suiImagePanel1_);
    Splitter1_->addWidget(editorPanel);
    Splitter1_->setStretchFactor(1, 1);
    Splitter1_->setSizes({220, 594});
    setCentralWidget(Splitter1_);

    highlighters_ = std::make_unique<HighlighterTable>(SynEdit1_->editorFont());
    syntax_ = new SyntaxSelection(*highlighters_, *SynEdit1_, catalogue_, this);
    syntax_->setLanguageSource([this] { return CatalogueTree::languageOf(TreeView1_->currentItem()); });
    syntax_->setPanelWriter([this](int panel, const QString& text) { StatusBar1_->setPanelText(panel, text); });
    syntax_->buildMenu(*findChild<QMenu*>(QStringLiteral("SyntaxSelect1")));

    catalogueTree_ = new CatalogueTree(*TreeView1_, catalogue_, documents_, this);
    view_ = new DocumentView(
        DocumentView::Parts{*this, *TreeView1_, *catalogueTree_, documents_, store_, *SynEdit1_, prompts_,
                            [this](int panel, const QString& text) { StatusBar1_->setPanelText(panel, text); },
                            [this](DocumentView::TreeButtons mode) { enableTreeButtons(static_cast<int>(mode)); },
                            [this] { syntax_->ChooseHighlighter(); },
                            [this](bool locked) { action(QStringLiteral("ReadOnly1"))->setChecked(locked); }},
        this);

    connect(action(QStringLiteral("Save2")), &QAction::triggered, view_, &DocumentView::SaveDocuments);
    connect(action(QStringLiteral("ReadOnly1")), &QAction::triggered, view_, &DocumentView::ReadOnly1Click);
    connect(findChild<QToolButton*>(QStringLiteral("ToolButton4")), &QToolButton::clicked, view_,
            &DocumentView::SaveDocuments);
}

QAction* TMainForm::addAction(QMenu* menu, const char* objectName, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(objectName));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // Commands that are not wired to their work stay disabled.
    action->setEnabled(false);
    actions_.insert(action->objectName(), action);
    return action;
}

void TMainForm::setupMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto submenu = [](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto enable = [this](const char* name, auto handler) {
        QAction* a = action(QString::fromLatin1(name));
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    };

    QMenu* file = menu("File1", QStringLiteral("&File"));
    QMenu* fileNew = submenu(file, "New1", QStringLiteral("&New"));
    addAction(fileNew, "Database2", QStringLiteral("Data&base"));
    fileNew->addSeparator();
    addAction(fileNew, "Language2", QStringLiteral("&Language"));
    addAction(fileNew, "Category1", QStringLiteral("&Category"));
    addAction(fileNew, "Document1", QStringLiteral("&Document"));
    QMenu* fileOpen = submenu(file, "Open1", QStringLiteral("&Open"));
    addAction(fileOpen, "Datebase1", QStringLiteral("&Datebase"));
    fileOpen->addSeparator();
    addAction(fileOpen, "OtherText1", QStringLiteral("&Other..."));
    file->addSeparator();
    addAction(file, "Save2", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S))->setEnabled(true);
    file->addSeparator();
    QMenu* recent = submenu(file, "Recently1", QStringLiteral("&Recently "));
    for (int i = 1; i <= 9; ++i) {
        const QByteArray name = "Recent" + QByteArray::number(i);
        addAction(recent, name.constData(), QStringLiteral("&%1").arg(i));
    }
    recent->setEnabled(false);
    file->addSeparator();
    addAction(file, "Print1", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    addAction(file, "Hide1", QStringLiteral("&Hide"));
    addAction(file, "Exit2", QStringLiteral("&Exit"));
    enable("Hide1", &TMainForm::HideToTray);
    enable("Exit2", &TMainForm::close);

    QMenu* edit = menu("Edit1", QStringLiteral("&Edit"));
    addAction(edit, "Undo1", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    addAction(edit, "Redo1", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    addAction(edit, "Cut1", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(edit, "Copy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    addAction(edit, "Pause1", QStringLiteral("&Paste "), QKeySequence(Qt::CTRL | Qt::Key_V));
    addAction(edit, "SelectAll1", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    edit->addSeparator();
    addAction(edit, "CommentLine2", QStringLiteral("Comment Line"), QKeySequence(Qt::CTRL | Qt::Key_L));

    QMenu* search = menu("Search1", QStringLiteral("&Search"));
    addAction(search, "Find1", QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(search, "Replace1", QStringLiteral("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H));
    addAction(search, "FindNext1", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));

    QMenu* view = menu("View1", QStringLiteral("&View"));
    addAction(view, "ToolBar1", QStringLiteral("Tool Bar"));
    addAction(view, "StatusBar2", QStringLiteral("&Status Bar"));
    addAction(view, "TitleView1", QStringLiteral("&Title View"));
    addAction(view, "PopWindow2", QStringLiteral("&Pop Window"));
    addAction(view, "Recently2", QStringLiteral("&Recent open"));
    addAction(view, "LineNumbers1", QStringLiteral("&Line Numbers"));
    for (const char* name : {"ToolBar1", "StatusBar2", "TitleView1", "PopWindow2", "Recently2", "LineNumbers1"}) {
        action(QString::fromLatin1(name))->setCheckable(true);
        action(QString::fromLatin1(name))->setChecked(true);
    }
    addAction(view, "WordWrap1", QStringLiteral("&Word Wrap"))->setCheckable(true);
    action(QStringLiteral("WordWrap1"))->setChecked(true);
    QAction* readOnly = addAction(view, "ReadOnly1", QStringLiteral("&Read Only"));
    readOnly->setCheckable(true);
    // Enabled: the document view switches the lock, and the check mark follows the lock.
    readOnly->setEnabled(true);
    addAction(view, "Font1", QStringLiteral("&Font..."));
    addAction(view, "Option2", QStringLiteral("&Option..."));
    QMenu* language = submenu(view, "Language1", QStringLiteral("&Language"));
    auto* languages = new QActionGroup(language);
    for (const auto& [name, caption] : {std::pair{"Chinese1", "&Chinese"}, std::pair{"English1", "&English"}}) {
        QAction* a = addAction(language, name, QString::fromLatin1(caption));
        a->setCheckable(true);
        languages->addAction(a);
    }
    action(QStringLiteral("English1"))->setChecked(true);
    QMenu* skin = submenu(view, "Skin1", QStringLiteral("Skin"));
    auto* skins = new QActionGroup(skin);
    for (const char* name : {"MacOS", "WinXP", "DeepBlue", "Protein", "BlueGlass"}) {
        const QByteArray objectName = QByteArray(name) + '1';
        QAction* a = addAction(skin, objectName.constData(), QString::fromLatin1(name));
        a->setCheckable(true);
        skins->addAction(a);
    }
    action(QStringLiteral("WinXP1"))->setChecked(true);

    QMenu* database = menu("Database1", QStringLiteral("&Database"));
    addAction(database, "OptimizeDatabase1", QStringLiteral("&Optimize Database"));
    addAction(database, "DatabasePath1", QStringLiteral("&Database Path"));
    addAction(database, "SetPassword1", QStringLiteral("&Set Password"));

    QMenu* setting = menu("Setting1", QStringLiteral("&Setting"));
    addAction(setting, "SyntaxColor2", QStringLiteral("Syntax &Color"));
    submenu(setting, "SyntaxSelect1", QStringLiteral("Syntax &Select"));

    QMenu* help = menu("Help1", QStringLiteral("&Help"));
    addAction(help, "CodicartaHelp1", QStringLiteral("Codicarta &Help"), QKeySequence(Qt::Key_F1));
    addAction(help, "HomePage1", QStringLiteral("&HomePage"));
    addAction(help, "About2", QStringLiteral("&About..."));
    enable("CodicartaHelp1", &TMainForm::CodicartaHelp1Click);
    enable("HomePage1", &TMainForm::HomePage1Click);
    enable("About2", &TMainForm::showAbout);
}

QToolButton* TMainForm::addToolButton(QToolBar* bar, const char* objectName, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setEnabled(false);
    bar->addWidget(button);
    return button;
}

void TMainForm::setupToolBar()
{
    suiToolBar1_ = addToolBar(QStringLiteral("Tool Bar"));
    suiToolBar1_->setObjectName(QStringLiteral("suiToolBar1"));
    suiToolBar1_->setMovable(false);
    suiToolBar1_->setIconSize(QSize(22, 22));
    QStyle* s = style();
    QToolButton* newButton =
        addToolButton(suiToolBar1_, "ToolButton1", QStringLiteral("New..."), s->standardIcon(QStyle::SP_FileIcon));
    auto* newMenu = new QMenu(newButton);
    newMenu->setObjectName(QStringLiteral("suiPopupMenu1"));
    addAction(newMenu, "Database3", QStringLiteral("&Database"));
    newMenu->addSeparator();
    addAction(newMenu, "Language3", QStringLiteral("&Language"));
    addAction(newMenu, "Category2", QStringLiteral("&Category"));
    addAction(newMenu, "Document2", QStringLiteral("&Document"));
    newButton->setMenu(newMenu);
    newButton->setPopupMode(QToolButton::MenuButtonPopup);
    QToolButton* openButton = addToolButton(suiToolBar1_, "ToolButton2", QStringLiteral("Open..."),
                                            s->standardIcon(QStyle::SP_DialogOpenButton));
    auto* openMenu = new QMenu(openButton);
    openMenu->setObjectName(QStringLiteral("suiPopupMenu2"));
    addAction(openMenu, "Database4", QStringLiteral("&Database"));
    openMenu->addSeparator();
    addAction(openMenu, "Other1", QStringLiteral("&Other..."));
    openButton->setMenu(openMenu);
    openButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The rest of the main tool bar in order; a null name stands for a separator.
    struct Button
    {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {nullptr, nullptr, {}},
        {"ToolButton4", "Save document", QStyle::SP_DialogSaveButton},
        {"ToolButton5", "Import existent document ", QStyle::SP_ArrowDown},
        {"ToolButton8", "Export current  document ", QStyle::SP_ArrowUp},
        {"ToolButton9", "Import from datebase", QStyle::SP_DriveHDIcon},
        {nullptr, nullptr, {}},
        {"ToolButton10", "Search...", QStyle::SP_FileDialogContentsView},
        {"ToolButton11", "Option", QStyle::SP_FileDialogDetailedView},
        {"ToolButton12", "Configure Syntax Color", QStyle::SP_DesktopIcon},
        {nullptr, nullptr, {}},
        {"ToolButton13", "Hide", QStyle::SP_TitleBarMinButton},
        {"ToolButton14", "Exit", QStyle::SP_DialogCloseButton},
    };
    for (const Button& button : buttons) {
        if (!button.name)
            suiToolBar1_->addSeparator();
        else
            addToolButton(suiToolBar1_, button.name, QString::fromLatin1(button.hint), s->standardIcon(button.icon));
    }
    // Saving is wired in setupUi once the document view exists.
    findChild<QToolButton*>(QStringLiteral("ToolButton4"))->setEnabled(true);
    auto* hide = findChild<QToolButton*>(QStringLiteral("ToolButton13"));
    hide->setEnabled(true);
    connect(hide, &QToolButton::clicked, this, &TMainForm::HideToTray);
    auto* exit = findChild<QToolButton*>(QStringLiteral("ToolButton14"));
    exit->setEnabled(true);
    connect(exit, &QToolButton::clicked, this, &TMainForm::close);
}

void TMainForm::setupLeftPane()
{
    suiImagePanel1_ = new QWidget(this);
    suiImagePanel1_->setObjectName(QStringLiteral("suiImagePanel1"));
    suiImagePanel1_->setMinimumWidth(120);
    auto* paneLayout = new QVBoxLayout(suiImagePanel1_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    suiPageControl1_ = new QTabWidget(suiImagePanel1_);
    suiPageControl1_->setObjectName(QStringLiteral("suiPageControl1"));
    paneLayout->addWidget(suiPageControl1_);

    auto* index = new QWidget;
    index->setObjectName(QStringLiteral("TabSheet1"));
    auto* indexLayout = new QVBoxLayout(index);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    indexLayout->setSpacing(2);
    auto* treeBar = new QToolBar(index);
    treeBar->setObjectName(QStringLiteral("suiToolBar2"));
    treeBar->setIconSize(QSize(16, 16));
    QStyle* s = style();
    const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {{"ToolButton6", QStyle::SP_FileDialogNewFolder},
                                                                      {"ToolButton7", QStyle::SP_FileDialogListView},
                                                                      {"ToolButton18", QStyle::SP_FileDialogInfoView},
                                                                      {"ToolButton19", QStyle::SP_TrashIcon},
                                                                      {"ToolButton21", QStyle::SP_ArrowUp},
                                                                      {"ToolButton22", QStyle::SP_ArrowDown}};
    for (const auto& [name, pixmap] : buttons)
        treeButtons_ << addToolButton(treeBar, name, QString(), s->standardIcon(pixmap));
    indexLayout->addWidget(treeBar);

    TreeView1_ = new QTreeWidget(index);
    TreeView1_->setObjectName(QStringLiteral("TreeView1"));
    TreeView1_->setHeaderHidden(true);
    TreeView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeView1_->setSortingEnabled(false);
    TreeView1_->setUniformRowHeights(true);
    indexLayout->addWidget(TreeView1_);
    suiPageControl1_->addTab(index, QStringLiteral("Index"));

    auto* searchTab = new QWidget;
    searchTab->setObjectName(QStringLiteral("TabSheet2"));
    suiPageControl1_->addTab(searchTab, QStringLiteral("Search"));
    // The Search tab's filter and grid are not built yet.
    suiPageControl1_->setTabEnabled(1, false);
}

void TMainForm::enableTreeButtons(int mode)
{
    // The node allows these buttons; the catalogue editing commands behind them are not built yet, so
    // they stay disabled until they are.
    treeButtonMode_ = mode;
    for (QToolButton* button : std::as_const(treeButtons_))
        button->setEnabled(false);
}

void TMainForm::setupTray()
{
    trayImages_[0] = QIcon(QStringLiteral(":/icons/show.svg"));
    trayImages_[1] = QIcon(QStringLiteral(":/icons/hide.svg"));
    suiPopupMenu3_ = new QMenu(this);
    suiPopupMenu3_->setObjectName(QStringLiteral("suiPopupMenu3"));
    QAction* showHide = addAction(suiPopupMenu3_, "ShowHide1", QStringLiteral("&Show/Hide"));
    suiPopupMenu3_->addSeparator();
    QAction* pop = addAction(suiPopupMenu3_, "PopWindow1", QStringLiteral("&Pop Window"));
    pop->setCheckable(true);
    suiPopupMenu3_->addSeparator();
    addAction(suiPopupMenu3_, "Option1", QStringLiteral("&Option..."));
    QAction* about = addAction(suiPopupMenu3_, "About1", QStringLiteral("&About..."));
    suiPopupMenu3_->addSeparator();
    QAction* exit = addAction(suiPopupMenu3_, "Exit1", QStringLiteral("&Exit"));
    for (QAction* a : {showHide, about, exit})
        a->setEnabled(true);
    connect(showHide, &QAction::triggered, this, &TMainForm::ToggleShowHide);
    connect(about, &QAction::triggered, this, &TMainForm::showAbout);
    connect(exit, &QAction::triggered, this, &TMainForm::close);

    TrayIcon1_ = new QSystemTrayIcon(trayImages_[0], this);
    TrayIcon1_->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1_->setToolTip(QStringLiteral("Codicarta"));
    TrayIcon1_->setContextMenu(suiPopupMenu3_);
    connect(TrayIcon1_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            ToggleShowHide();
        else if (reason == QSystemTrayIcon::DoubleClick)
            RestoreFromTray();
    });
    TrayIcon1_->show();
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void TMainForm::makeStartDirectoryCurrent()
{
    QDir::setCurrent(startDirectory_);
}

void TMainForm::FormCreate()
{
    try {
        const QStringList seeded = libraryseeder::seedIfFirstStart(
            startDirectory_, libraryseeder::findDataDir(QCoreApplication::applicationDirPath()));
        if (!seeded.isEmpty())
            startNotes_ << QStringLiteral("A new library has been set up in %1.")
                               .arg(QDir::toNativeSeparators(startDirectory_));
    } catch (const StoreError& error) {
        prompts_.showError(error.message());
    }

    databasePath_ = settingsfile::readDatabasePath(kSettingsFile);
    makeStartDirectoryCurrent();
    if (!catalogue_.read(kCatalogueFile))
        startNotes_ << QStringLiteral("%1 could not be read: the catalogue is empty.").arg(kCatalogueFile);
    OpenDocumentStore(databasePath_);
    catalogueTree_->BuildCatalogueTree();
    verifyStore();
    if (!startNotes_.isEmpty())
        StatusBar1_->setPanelText(0, startNotes_.join(QStringLiteral("  ")));
    startNotes_.clear();
}

void TMainForm::verifyStore()
{
    try {
        store_.verify();
    } catch (const StoreError& error) {
        // A damaged file: it is closed untouched, and the tree shows the catalogue without documents.
        documents_.close();
        prompts_.showError(error.message());
        catalogueTree_->BuildCatalogueTree();
    }
}

bool TMainForm::OpenDocumentStore(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        prompts_.ShowBilingualMessage(QStringLiteral("File ") + path + QStringLiteral(" not found."),
                                      QStringLiteral("文件 ") + path + QStringLiteral(" 不存在"), MessageLayout::Ok);
        return false;
    }
    documents_.close();
    documents_.setFilter(DocumentDataSet::Filter::none());
    DocumentStore::OpenResult result;
    try {
        result = store_.open(path);
        databasePath_ = path;
        documents_.open();
    } catch (const StoreError& error) {
        documents_.close();
        prompts_.showError(error.message());
        return false;
    }
    if (result == DocumentStore::OpenResult::OpenedReadOnly) {
        view_->setLocked(true);
        prompts_.ShowBilingualMessage(
            QStringLiteral("The database ") + path +
                QStringLiteral(" is read-only. It has been opened for reading, and the documents are locked."),
            QStringLiteral("数据库 ") + path + QStringLiteral(" 是只读文件，已以只读方式打开，文档已锁定。"),
            MessageLayout::Ok);
    } else if (!store_.backupError().isEmpty()) {
        startNotes_ << QStringLiteral("No backup could be taken: ") + store_.backupError();
        StatusBar1_->setPanelText(0, startNotes_.last());
    }
    return true;
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (firstPaint_)
        QTimer::singleShot(0, this, &TMainForm::FirstPaintTasks);
}

void TMainForm::FirstPaintTasks()
{
    if (!firstPaint_)
        return;
    firstPaint_ = false;
    if (store_.isOpen()) {
        try {
            auto info = store_.database().prepare("SELECT usercode FROM info");
            // The login dialog that guards such a database comes with the access controls.
            loginRequired_ = info.step() && !info.text(0).isEmpty();
        } catch (const StoreError&) {
            loginRequired_ = false;
        }
    }
    makeStartDirectoryCurrent();
    syntax_->setSelection(settingsfile::readSyntaxSelection(kSettingsFile));
    raise();
    activateWindow();
}

void TMainForm::applyAutoSave()
{
    view_->setAutoSave(AutoSave == 1, saveMinute);
}

UiLanguage TMainForm::uiLanguage() const
{
    return action(QStringLiteral("English1"))->isChecked() ? UiLanguage::English : UiLanguage::Chinese;
}

bool TMainForm::hotKeyRegistered() const
{
    return hotKey_->isRegistered();
}

// ---------------------------------------------------------------------------------------------------
// Tray, hot key, help

void TMainForm::HideToTray()
{
    if (!hiddenInTray_ && !isMinimized())
        wasMaximized_ = isMaximized();
    // Without a tray to come back from, the window is only minimised.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        showMinimized();
        return;
    }
    TrayIcon1_->setIcon(trayImages_[1]);
    hiddenInTray_ = true;
    hide();
}

void TMainForm::RestoreFromTray()
{
    TrayIcon1_->setIcon(trayImages_[0]);
    hiddenInTray_ = false;
    if (wasMaximized_)
        showMaximized();
    else
        showNormal();
    raise();
    activateWindow();
}

void TMainForm::ToggleShowHide()
{
    if (hiddenInTray_ || isHidden() || isMinimized())
        RestoreFromTray();
    else
        HideToTray();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimising hides to the tray; without a tray the window minimises as usual, so it stays reachable.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            HideToTray();
        });
    }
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
            0, QStringLiteral("The help file %1 could not be opened.").arg(QDir::toNativeSeparators(help)));
}

void TMainForm::HomePage1Click()
{
    QDesktopServices::openUrl(QUrl(kHomePage));
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    StatusBar1_->setPanelWidth(0, width() - 410);
}

// ---------------------------------------------------------------------------------------------------
// Shutdown

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    if (closing_ || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    try {
        FormClose();
    } catch (const std::exception& error) {
        prompts_.showError(QString::fromStdString(error.what()));
    }
    closed_ = true;
    event->accept();
    emit closed();
}

bool TMainForm::FormCloseQuery()
{
    view_->Place = documents_.recordNumber();
    view_->Xy = SynEdit1_->caretOffset();
    try {
        documents_.moveBy(0);
    } catch (const StoreError& error) {
        // The edit could not be written: the user decides whether to close without it.
        const Answer answer = prompts_.ShowBilingualMessage(QStringLiteral("The last edit could not be written: ") +
                                                                error.message() + QStringLiteral("\nClose without it?"),
                                                            QStringLiteral("最后的修改无法写入: ") + error.message() +
                                                                QStringLiteral("\n不保存它而关闭吗?"),
                                                            MessageLayout::YesNo);
        if (answer != Answer::Yes)
            return false;
        documents_.cancel();
    }
    documents_.moveTo(view_->Place);
    return view_->AskSaveChanges();
}

void TMainForm::FormClose()
{
    try {
        documents_.edit();
        documents_.post();
    } catch (const StoreError&) {
        // Closing returns the file to its last save below in any case.
        documents_.cancel();
    }
    documents_.close();
    // A failed restore reports nothing: the backup stays beside the file for the next start.
    store_.closeAndRestore();
    hotKey_->unregisterHotKey();
    makeStartDirectoryCurrent();
    // Codicarta.ini and SynColor.ini are left as they are until their writers exist.
    try {
        catalogue_.write(kCatalogueFile);
    } catch (const StoreError& error) {
        prompts_.showError(error.message());
    }
    TrayIcon1_->hide();
}
