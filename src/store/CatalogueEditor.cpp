/*
 * Turns user actions on the tree into changes of the store, the catalogue and the tree nodes.
 * Language and category changes go through the catalogue, whose signals the tree follows, so nodes
 * are looked up again by position after an insertion; document nodes are made, moved and deleted
 * here directly. Adding ends in an in-place rename, which comes back through the tree's
 * itemChanged signal. Where documents are affected, the session is called before the catalogue or
 * the nodes, so an exception from it leaves those two as they were. Drags arrive through the event
 * filter, which shares the last drag position with a timer.
 */
#include "store/CatalogueEditor.h"

#include "language/Prompts.h"
#include "store/Catalogue.h"
#include "store/CatalogueTree.h"
#include "store/DocumentSession.h"

#include <QAbstractItemDelegate>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace {

int levelOf(const QTreeWidgetItem* node)
{
    return CatalogueTree::levelOf(node);
}

// The position of a language node among the roots, or of a category among its language's children.
int positionOf(const QTreeWidget& tree, const QTreeWidgetItem* node)
{
    // A root has no parent and is looked up in the tree itself. The const_casts are there because
    // Qt's index lookups take non-const pointers; the node is not changed.
    return node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node))
                          : tree.indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
}

} // namespace

// The dependencies are held by reference inside p_, so the tree, catalogue, session and prompts
// must outlive this object.
CatalogueEditor::CatalogueEditor(Deps deps, QObject* parent) : QObject(parent), p_(std::move(deps))
{
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(1000);
    // Single shot: one start opens at most one node, a second later.
    Timer1_->setSingleShot(true);
    connect(Timer1_, &QTimer::timeout, this, &CatalogueEditor::Timer1Timer);

    QTreeWidget& tree = p_.tree;
    // With the view's own triggers off, editing begins through startRename, which records the node
    // and its old text first.
    tree.setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree.setDragEnabled(true);
    tree.setAcceptDrops(true);
    tree.setDragDropMode(QAbstractItemView::DragDrop);
    tree.setDefaultDropAction(Qt::MoveAction);
    // The tree scrolls at its edges by the rule below, one line at a time.
    tree.setAutoScroll(false);
    // Drag and drop events reach the viewport and key presses reach the tree widget, so both are
    // filtered; eventFilter tells them apart by the watched object.
    tree.viewport()->installEventFilter(this);
    tree.installEventFilter(this);
    connect(&tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
        // itemChanged also fires for flag changes and for texts set by code. The change counts as
        // a rename when it is in column 0 of the node being edited and the text really differs, so
        // confirming an unchanged name does nothing.
        if (column == 0 && node == renaming_ && node->text(0) != renameFrom_)
            runGuarded(p_.prompts, [this, node] { suitempTreeView1Edited(node); });
    });
    // Confirmed or cancelled: a confirmed edit has been handled by the time the editor closes.
    connect(tree.itemDelegate(), &QAbstractItemDelegate::closeEditor, this, &CatalogueEditor::endRename);
}

void CatalogueEditor::setContextMenu(QMenu* menu)
{
    p_.tree.setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context object, so the connection ends with it. The requested
    // point is in viewport coordinates, hence the mapping through the viewport and not the tree.
    connect(&p_.tree, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& at) { menu->popup(p_.tree.viewport()->mapToGlobal(at)); });
}

// ---------------------------------------------------------------------------------------------------
// Adding

void CatalogueEditor::addLanguage()
{
    // New languages go in at position 0, which is why the node is fetched from position 0
    // afterwards. At 29 languages the insertion returns false and nothing else has been touched
    // yet.
    if (!p_.catalogue.insertLanguage(0, NewLanguage, QStringLiteral("Normaltext"))) {
        p_.prompts.show(Text::TooManyLanguages, Catalogue::MaxLanguages);
        return;
    }
    QTreeWidgetItem* node = p_.catalogueTree.languageNode(0);
    p_.session.setDocumentChanged(true);
    p_.openNode(node);
    startRename(node);
}

void CatalogueEditor::addCategory()
{
    QTreeWidgetItem* focused = p_.tree.currentItem();
    if (!focused)
        return;
    // Climbs to the root, so a focused category or document leads to the language it stands under.
    QTreeWidgetItem* languageNode = focused;
    while (languageNode->parent())
        languageNode = languageNode->parent();
    const int language = p_.tree.indexOfTopLevelItem(languageNode);
    if (!p_.catalogue.insertCategory(language, 0, NewCategory)) {
        p_.prompts.show(Text::TooManyCategories, Catalogue::MaxCategories);
        return;
    }
    QTreeWidgetItem* node = p_.catalogueTree.categoryNode(language, 0);
    // The in-place editor needs a visible node, so a collapsed language is opened before
    // startRename.
    languageNode->setExpanded(true);
    p_.session.setDocumentChanged(true);
    p_.openNode(node);
    startRename(node);
}

void CatalogueEditor::addDocument()
{
    QTreeWidgetItem* focused = p_.tree.currentItem();
    if (!focused) {
        p_.prompts.show(Text::SelectNodeForDocument);
        return;
    }
    QTreeWidgetItem* category = nullptr;
    switch (levelOf(focused)) {
    case CatalogueTree::LanguageLevel:
        // A language without categories gives null here, which leads to the prompt below instead
        // of a document that has no place in the tree.
        category = focused->childCount() > 0 ? focused->child(focused->childCount() - 1) : nullptr;
        break;
    case CatalogueTree::CategoryLevel:
        category = focused;
        break;
    default:
        category = focused->parent();
        break;
    }
    if (!category) {
        p_.prompts.show(Text::NoCategoryYet, focused->text(0));
        return;
    }
    // The store comes first because the node needs the document's id. The document is filed by the
    // texts of the two nodes above it.
    const qint64 id = p_.session.addDocument(category->parent()->text(0), category->text(0));
    QTreeWidgetItem* node = p_.catalogueTree.makeDocumentNode(NewDocumentNode, id);
    category->insertChild(0, node);
    category->setExpanded(true);
    p_.openNode(node);
    startRename(node);
}

// The new node goes to the top of its group, not next to the focused one, since each of the add
// methods inserts at position 0.
void CatalogueEditor::addSibling()
{
    const QTreeWidgetItem* focused = p_.tree.currentItem();
    if (!focused)
        return;
    switch (levelOf(focused)) {
    case CatalogueTree::LanguageLevel:
        addLanguage();
        break;
    case CatalogueTree::CategoryLevel:
        addCategory();
        break;
    default:
        addDocument();
        break;
    }
}

// A focused document has no level below it, so nothing happens there.
void CatalogueEditor::addChild()
{
    const QTreeWidgetItem* focused = p_.tree.currentItem();
    if (!focused)
        return;
    if (levelOf(focused) == CatalogueTree::LanguageLevel)
        addCategory();
    else if (levelOf(focused) == CatalogueTree::CategoryLevel)
        addDocument();
}

// ---------------------------------------------------------------------------------------------------
// Renaming

void CatalogueEditor::rename()
{
    if (QTreeWidgetItem* focused = p_.tree.currentItem())
        startRename(focused);
}

void CatalogueEditor::startRename(QTreeWidgetItem* node)
{
    // Changing the flags fires itemChanged. Clearing renaming_ first keeps that signal, and one
    // for a node edited before, from being taken as a confirmed rename; it is set again once
    // renameFrom_ holds this node's text.
    renaming_ = nullptr;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    renameFrom_ = node->text(0);
    renaming_ = node;
    p_.tree.scrollToItem(node);
    p_.tree.editItem(node, 0);
}

void CatalogueEditor::focusRename()
{
    // The in-place editor of the node being renamed takes the keys.
    if (!renaming_)
        return;
    // Qt makes the item editor a child of the viewport, so it is found there; when no editor is
    // open the search gives null and the focus stays put.
    if (auto* editor = p_.tree.viewport()->findChild<QLineEdit*>())
        editor->setFocus();
}

void CatalogueEditor::endRename()
{
    // After a confirmed change renaming_ is already null and nothing is left to do. This branch
    // serves a cancelled edit or one confirmed with the same text.
    if (QTreeWidgetItem* node = renaming_) {
        renaming_ = nullptr;
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    }
}

void CatalogueEditor::suitempTreeView1Edited(QTreeWidgetItem* node)
{
    // Cleared before anything else, because the flag and text changes below fire itemChanged again
    // and would otherwise re-enter this method.
    renaming_ = nullptr;
    // A copy, since renameFrom_ is overwritten as soon as another rename starts.
    const QString from = renameFrom_;
    const QString to = node->text(0);
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    // A name of nothing but spaces is refused and the old text put back. Other names are kept as
    // typed, with any spaces around them.
    if (to.trimmed().isEmpty()) {
        node->setText(0, from);
        p_.prompts.show(Text::EmptyName);
        return;
    }
    const int level = levelOf(node);
    if (level == CatalogueTree::DocumentLevel) {
        const qint64 id = CatalogueTree::documentIdOf(node);
        p_.session.setField({id}, DocumentSession::Field::Title, to);
        // The same document filed under another category shows the new title too.
        for (QTreeWidgetItemIterator it(&p_.tree); *it; ++it) {
            if (CatalogueTree::documentIdOf(*it) == id && (*it)->text(0) != to)
                (*it)->setText(0, to);
        }
        // Opening the bound document's node again brings the displayed title up to date.
        if (p_.session.boundId() == id)
            p_.openNode(node);
        return;
    }
    // The documents filed under the renamed language or category carry the new name, so that they stay
    // where they are at the next start.
    // The store first, the catalogue only once it took the change: a refusal changes nothing.
    const QList<qint64> ids = documentIdsUnder(node);
    // Names of languages and categories are cut to 86 characters: of 100 typed, the first 86 go to
    // both the store and the catalogue, so the two still match when documents are placed by name.
    const QString stored = to.left(Catalogue::MaxNameLength);
    try {
        if (level == CatalogueTree::LanguageLevel) {
            const int language = positionOf(p_.tree, node);
            p_.session.setField(ids, DocumentSession::Field::Syntax, stored, &from);
            p_.catalogue.renameLanguage(language, stored);
        } else {
            const int language = p_.tree.indexOfTopLevelItem(node->parent());
            const int category = positionOf(p_.tree, node);
            p_.session.setField(ids, DocumentSession::Field::Kind, stored, &from);
            p_.catalogue.renameCategory(language, category, stored);
        }
    } catch (const sqlite::StoreError&) {
        // The editor has already put the new text into the node, so it must be taken back by hand.
        // The exception then travels on to runGuarded in the itemChanged handler.
        node->setText(0, from);
        throw;
    }
    p_.session.setDocumentChanged(true);
}

// ---------------------------------------------------------------------------------------------------
// Deleting and moving

QList<QTreeWidgetItem*> CatalogueEditor::selectedOfFocusedLevel() const
{
    const QTreeWidgetItem* focused = p_.tree.currentItem();
    if (!focused)
        return {};
    // A selection may mix levels; the focused node decides which one counts. With a category
    // focused, selected documents and languages are left out.
    const int level = levelOf(focused);
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(&p_.tree, QTreeWidgetItemIterator::Selected); *it; ++it) {
        if (levelOf(*it) == level)
            nodes << *it;
    }
    // The focused node need not be selected. When no selected node shares its level, it stands in
    // alone, so the list is empty only without a focused node.
    if (nodes.isEmpty())
        nodes << const_cast<QTreeWidgetItem*>(focused);
    return nodes; // in tree order
}

QList<qint64> CatalogueEditor::documentIdsUnder(const QTreeWidgetItem* node) const
{
    QList<qint64> ids;
    if (levelOf(node) == CatalogueTree::DocumentLevel) {
        ids << CatalogueTree::documentIdOf(node);
        return ids;
    }
    for (int i = 0; i < node->childCount(); ++i)
        ids << documentIdsUnder(node->child(i));
    // A document can stand under several categories of one language. std::unique drops only
    // neighbouring repeats, so sorting must come first: 7, 3, 7 becomes 3, 7, 7 and then 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.removeAll(0);
    return ids;
}

void CatalogueEditor::removeDocumentNodes(const QList<qint64>& ids)
{
    const QSet<qint64> gone(ids.begin(), ids.end());
    // Nodes are gathered first and deleted after the walk, so the tree does not change under the
    // iterator. Deleting an item also takes it out of its parent.
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(&p_.tree); *it; ++it) {
        if (levelOf(*it) == CatalogueTree::DocumentLevel && gone.contains(CatalogueTree::documentIdOf(*it)))
            nodes << *it;
    }
    qDeleteAll(nodes);
}

void CatalogueEditor::deleteSelected()
{
    const QList<QTreeWidgetItem*> nodes = selectedOfFocusedLevel();
    if (nodes.isEmpty())
        return;
    // One node goes at once; several highlighted ones are named by number first, so that a selection the
    // user did not notice is not lost.
    if (nodes.size() > 1 && p_.prompts.show(Text::DeleteHighlightedNodes, nodes.size()) != Answer::Yes)
        return;
    // All nodes in the list share one level, so the first speaks for the rest.
    const int level = levelOf(nodes.first());
    QList<qint64> ids;
    for (const QTreeWidgetItem* node : nodes)
        ids << documentIdsUnder(node);
    // The store first: when it refuses, the tree and the catalogue stay as they are.
    p_.session.deleteDocuments(ids);
    if (level == CatalogueTree::DocumentLevel) {
        removeDocumentNodes(ids);
    } else {
        // From the last to the first, so that the positions of the others stay true.
        for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
            const QTreeWidgetItem* node = *it;
            if (level == CatalogueTree::LanguageLevel)
                p_.catalogue.removeLanguage(positionOf(p_.tree, node));
            else
                p_.catalogue.removeCategory(p_.tree.indexOfTopLevelItem(node->parent()), positionOf(p_.tree, node));
        }
        // Copies of deleted documents filed under other categories go too.
        removeDocumentNodes(ids);
    }
    p_.session.setDocumentChanged(true);
    // The node the tree moved to becomes current, as a click would make it.
    QTreeWidgetItem* next = p_.tree.currentItem();
    // Only a document is opened here; a language or category that became current is left as it is.
    if (next && levelOf(next) == CatalogueTree::DocumentLevel)
        p_.openNode(next);
}

void CatalogueEditor::moveUp()
{
    moveBy(-1);
}

void CatalogueEditor::moveDown()
{
    moveBy(1);
}

void CatalogueEditor::moveBy(int step)
{
    QTreeWidgetItem* node = p_.tree.currentItem();
    if (!node)
        return;
    const int from = positionOf(p_.tree, node);
    const int to = from + step;
    const int count = node->parent() ? node->parent()->childCount() : p_.tree.topLevelItemCount();
    // A step past either end is ignored. With three siblings, moving the last down gives 2 + 1 =
    // 3, which is not below 3; moving the first up gives -1.
    if (to < 0 || to >= count)
        return;
    switch (levelOf(node)) {
    case CatalogueTree::LanguageLevel:
        p_.catalogue.moveLanguage(from, to);
        break;
    case CatalogueTree::CategoryLevel:
        p_.catalogue.moveCategory(p_.tree.indexOfTopLevelItem(node->parent()), from, to);
        break;
    default:
        // The order of documents is the tree's alone; the next build lists them by id again.
        p_.catalogueTree.reinsert(
            node, [parent = node->parent(), to](QTreeWidgetItem* moved) { parent->insertChild(to, moved); });
        break;
    }
    p_.tree.scrollToItem(node);
}

// ---------------------------------------------------------------------------------------------------
// Drag and drop

bool CatalogueEditor::canDrop(const QTreeWidgetItem* target) const
{
    const QTreeWidgetItem* focused = p_.tree.currentItem();
    if (!target || !focused || levelOf(target) == CatalogueTree::DocumentLevel)
        return false;
    // The target must be exactly one level above the focused node, so a category fits a language
    // and a document fits a category. Empty space gives a null target and is refused above.
    return levelOf(focused) == levelOf(target) + 1;
}

void CatalogueEditor::dropOn(QTreeWidgetItem* target)
{
    if (!canDrop(target))
        return;
    const QList<QTreeWidgetItem*> nodes = selectedOfFocusedLevel();
    // Stays valid through the loop, because moving categories and documents does not shift the
    // languages.
    const int targetLanguage = p_.tree.indexOfTopLevelItem(levelOf(target) == 0 ? target : target->parent());
    const QString languageName = p_.catalogue.languageName(targetLanguage);
    // From the last to the first, each lands at the top: they keep their order there.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        // With A, B and C selected, C is put at position 0, then B above it, then A, which gives
        // A, B, C again.
        QTreeWidgetItem* node = *it;
        // Each move is one change of the store, made first; the catalogue and the tree follow it.
        if (levelOf(node) == CatalogueTree::CategoryLevel) {
            // Checked before the store is touched, as a refusal by insertCategory would come after
            // the documents had been refiled. With 28 categories in the target and two dragged,
            // the first makes 29 and the second stops the loop; what has moved stays moved and is
            // still posted below.
            if (p_.catalogue.categoryCount(targetLanguage) >= Catalogue::MaxCategories) {
                p_.prompts.show(Text::TooManyCategories, Catalogue::MaxCategories);
                break;
            }
            p_.session.setField(documentIdsUnder(node), DocumentSession::Field::Syntax, languageName);
            p_.catalogue.insertCategory(targetLanguage, 0, node->text(0));
            QTreeWidgetItem* moved = p_.catalogueTree.categoryNode(targetLanguage, 0);
            // The document nodes change parents before the old category is removed, as they would
            // be deleted along with its node.
            moved->addChildren(node->takeChildren());
            // The position is read only now, because the insertion may have shifted it: a category
            // at position 2 dropped on its own language stands at 3 once its new entry is at 0.
            p_.catalogue.removeCategory(p_.tree.indexOfTopLevelItem(node->parent()), positionOf(p_.tree, node));
        } else {
            const qint64 id = CatalogueTree::documentIdOf(node);
            p_.session.fileDocument(id, languageName, target->text(0));
            p_.catalogueTree.reinsert(node, [target](QTreeWidgetItem* moved) { target->insertChild(0, moved); });
        }
    }
    p_.session.setDocumentChanged(true);
    p_.session.post();
}

void CatalogueEditor::dragMove(const QPoint& position)
{
    // Kept for Timer1Timer, which has no event of its own to take the position from.
    dragPosition_ = position;
    QTreeWidget& tree = p_.tree;
    QScrollBar* bar = tree.verticalScrollBar();
    // Equal limits mean that everything fits and there is nothing to scroll.
    if (bar->minimum() != bar->maximum()) {
        const int fontHeight = std::abs(tree.fontMetrics().height());
        // With a font height of 16 and a viewport 300 high, positions above 16 scroll up a line
        // and those beyond 300 - 16 - 16 = 268 scroll down a line, one for each move event.
        if (position.y() < fontHeight)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (position.y() > tree.viewport()->height() - fontHeight - 16)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
}

void CatalogueEditor::Timer1Timer()
{
    Timer1_->stop();
    // Opens whatever node lies under the latest drag position, so that its children can be reached
    // as targets; over empty space itemAt gives null.
    if (QTreeWidgetItem* node = p_.tree.itemAt(dragPosition_))
        node->setExpanded(true);
}

bool CatalogueEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &p_.tree) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
            runGuarded(p_.prompts, [this] { rename(); });
            // Consumed, so the tree does not handle F2 as well.
            return true;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The cast holds for both cases, as Qt derives QDragEnterEvent from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags from any other widget are refused. Returning true keeps the view's own drag
        // handling out, here and for the other drag events.
        if (drag->source() != &p_.tree) {
            drag->ignore();
            return true;
        }
        dragMove(drag->position().toPoint());
        drag->setDropAction(Qt::CopyAction);
        if (event->type() == QEvent::DragEnter) {
            // The drag is taken in whatever lies under it at first, so that its moves keep coming;
            // each move then says whether a drop is allowed there.
            Timer1_->start();
            drag->accept();
        } else if (canDrop(p_.tree.itemAt(drag->position().toPoint()))) {
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        // Without this a node could still open after the drag has left the tree.
        Timer1_->stop();
        return true;
    case QEvent::Drop: {
        Timer1_->stop();
        auto* drop = static_cast<QDropEvent*>(event);
        QTreeWidgetItem* target = p_.tree.itemAt(drop->position().toPoint());
        // The target is tested again at the drop itself, since the last move may have been over
        // another node.
        if (drop->source() == &p_.tree && canDrop(target)) {
            runGuarded(p_.prompts, [this, target] { dropOn(target); });
            // Copy, not move: the nodes were moved here already, the view must not remove them.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}
