/*
 * Builds the pane once in its constructor and keeps pointers to the tab widget and the tree, which
 * the main window then fills and wires.
 */
#include "shell/LeftPane.h"

#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

LeftPane::LeftPane(QToolBar* treeToolBar, QWidget* searchPage, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("suiImagePanel1"));
    setMinimumWidth(120);
    auto* paneLayout = new QVBoxLayout(this);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    suiPageControl1_ = new QTabWidget(this);
    suiPageControl1_->setObjectName(QStringLiteral("suiPageControl1"));
    paneLayout->addWidget(suiPageControl1_);

    auto* index = new QWidget;
    index->setObjectName(QStringLiteral("TabSheet1"));
    auto* indexLayout = new QVBoxLayout(index);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    indexLayout->setSpacing(2);
    // The layout takes the tool bar over as a child of this page, whatever its parent was.
    indexLayout->addWidget(treeToolBar);
    TreeView1_ = new QTreeWidget(index);
    TreeView1_->setObjectName(QStringLiteral("TreeView1"));
    TreeView1_->setHeaderHidden(true);
    TreeView1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeView1_->setSortingEnabled(false);
    TreeView1_->setUniformRowHeights(true);
    indexLayout->addWidget(TreeView1_);
    suiPageControl1_->addTab(index, QStringLiteral("Index"));

    // The order of the addTab() calls matters: the main window selects Index as page 0 and Search
    // as page 1.
    suiPageControl1_->addTab(searchPage, QStringLiteral("Search"));
}
