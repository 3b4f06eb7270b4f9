#pragma once

#include <QWidget>

class QTabWidget;
class QToolBar;
class QTreeWidget;

// The main window's left pane: a page control with the Index tab (the tree's tool bar and the catalogue
// tree) and the Search tab.
class LeftPane : public QWidget
{
    Q_OBJECT
public:
    // searchPage becomes the Search tab.
    LeftPane(QToolBar* treeToolBar, QWidget* searchPage, QWidget* parent = nullptr);

    QTabWidget* pages() const { return suiPageControl1_; }
    QTreeWidget* tree() const { return TreeView1_; }

private:
    QTabWidget* suiPageControl1_;
    QTreeWidget* TreeView1_;
};
