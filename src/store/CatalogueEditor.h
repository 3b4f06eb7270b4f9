#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class Catalogue;
class CatalogueTree;
class DocumentSession;
class Prompts;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// Shapes the catalogue in the tree: adds languages, categories and documents, renames in place, deletes
// the selected nodes, moves a node up or down, and files categories and documents elsewhere by drag and
// drop. Languages and categories change in the catalogue (the tree follows it); documents change in the
// store at once, through the session, and in their tree nodes.
class CatalogueEditor : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        QTreeWidget& tree;
        Catalogue& catalogue;
        CatalogueTree& catalogueTree;
        DocumentSession& session;
        Prompts& prompts;
        // Makes a node current as a click does (binds a document, sets the title).
        std::function<bool(QTreeWidgetItem*)> openNode;
    };

    static inline const QString NewLanguage = QStringLiteral("New Language");
    static inline const QString NewCategory = QStringLiteral("New Class");
    static inline const QString NewDocumentNode = QStringLiteral("New document");

    explicit CatalogueEditor(Deps deps, QObject* parent = nullptr);

    void addLanguage();
    // For the focused language, or the language of the focused category or document.
    void addCategory();
    // Into the focused category, the category of the focused document, or a focused language's last
    // category.
    void addDocument();
    // The tree tool bar's two add buttons: a node of the focused node's level, or one level below.
    void addSibling();
    void addChild();
    // Starts in-place editing of the focused node's text; confirming it renames.
    void rename();
    // Gives the keys to the title editor of the node being renamed, if any.
    void focusRename();
    // Deletes the selected nodes of the focused node's level, with their documents.
    void deleteSelected();
    void moveUp();
    void moveDown();

    // Whether the selected nodes may be dropped on target: categories on a language, documents on a
    // category.
    bool canDrop(const QTreeWidgetItem* target) const;
    void dropOn(QTreeWidgetItem* target);
    QTimer* dragTimer() const { return Timer1_; }
    // The tree's context menu, opened by a right click (which has made the node under it current).
    void setContextMenu(QMenu* menu);
    // The node being edited in place, if any.
    QTreeWidgetItem* renaming() const { return renaming_; }

private:
    void startRename(QTreeWidgetItem* node);
    void suitempTreeView1Edited(QTreeWidgetItem* node);
    void endRename();
    QList<QTreeWidgetItem*> selectedOfFocusedLevel() const;
    QList<qint64> documentIdsUnder(const QTreeWidgetItem* node) const;
    void removeDocumentNodes(const QList<qint64>& ids);
    void moveBy(int step);
    void dragMove(const QPoint& position);
    void Timer1Timer();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Deps p_;
    QTimer* Timer1_;
    QPoint dragPosition_;
    QTreeWidgetItem* renaming_ = nullptr;
    QString renameFrom_;
};
