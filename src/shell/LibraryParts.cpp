#include "editor/CodeEditor.h"
#include "exchange/DatabaseFiles.h"
#include "exchange/RecentList.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/Main.h"
#include "shell/StatusPanels.h"

#include <QDir>
#include <QTreeWidget>

// The parts of the main window that work on library files as a whole: the recent documents and the
// database commands (new, open, switch, compact, merge).
void TMainForm::makeLibraryParts()
{
    recentList_ = new RecentList(
        commands_->actions(Command::Recent), *TreeView1_,
        [this](QTreeWidgetItem* node) { return view_->OpenTreeNode(node); }, this);
    connect(view_, &DocumentView::documentOpened, recentList_, &RecentList::RememberRecentDocument);
    databaseFiles_ = new DatabaseFiles(
        DatabaseFiles::Parts{session_, *catalogueTree_, *TreeView1_, *SynEdit1_, *recentList_, prompts_,
                             [this](StatusPanel panel, const QString& text) { StatusBar1_->setPanelText(panel, text); },
                             [this] { return view_->isLocked(); }, [this] { return view_->SaveDocuments(); },
                             [this](QTreeWidgetItem* node) { return view_->OpenTreeNode(node); },
                             [this](const QString& path) { settings_.database = path; },
                             QDir(startDirectory_).filePath(QStringLiteral("Codicarta.dll"))},
        this);
}
