#include "store/CatalogueTree.h"

#include "shell/SvgIcon.h"
#include "store/Catalogue.h"
#include "store/DocumentSession.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <utility>
#include <vector>

namespace {

// A document's node. Until one of them is changed it holds its title, picture and record id in members of
// its own instead of the item's lists of values and display texts: those are three more allocations per
// node, some 190 bytes, and a library makes one node for each of its tens of thousands of documents. The
// first change hands the three over to the plain item, which then keeps them and says every change as a
// plain item does. Other roles and columns are the plain item's from the start.
class DocumentNode final : public QTreeWidgetItem
{
public:
    DocumentNode(const QString& title, qint64 id, const QIcon& icon) : title_(title), icon_(icon), id_(id)
    {
        // The members are in use while the picture is set.
        if (icon_.isNull())
            handOver();
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0 && own()) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return title_;
            case Qt::DecorationRole:
                return icon_;
            case CatalogueTree::IdRole:
                return id_;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0 && own() &&
            (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::DecorationRole ||
             role == CatalogueTree::IdRole)) {
            // An unchanged value is no change, as for the plain item.
            if (value == data(column, role))
                return;
            handOver();
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    bool own() const { return !icon_.isNull(); }

    void handOver()
    {
        const QString title = std::exchange(title_, QString());
        const QIcon icon = std::exchange(icon_, QIcon());
        // Values the node already had are no news to the view.
        QTreeWidget* view = treeWidget();
        const QSignalBlocker quiet(view ? view->model() : nullptr);
        QTreeWidgetItem::setData(0, Qt::DisplayRole, title);
        QTreeWidgetItem::setData(0, Qt::DecorationRole, icon);
        QTreeWidgetItem::setData(0, CatalogueTree::IdRole, id_);
    }

    QString title_;
    QIcon icon_;
    qint64 id_;
};

} // namespace

CatalogueTree::CatalogueTree(QTreeWidget& tree, Catalogue& catalogue, DocumentSession& session, QObject* parent)
    : QObject(parent), tree_(tree), catalogue_(catalogue), session_(session)
{
    // Collapsed and expanded pictures: the expanded one also serves for a selected node.
    images_[0] = svgIcon(QStringLiteral(":/icons/tree0.svg"), QStringLiteral(":/icons/tree1.svg"));
    images_[1] = svgIcon(QStringLiteral(":/icons/tree1.svg"));
    images_[2] = svgIcon(QStringLiteral(":/icons/tree2.svg"), QStringLiteral(":/icons/tree3.svg"));
    images_[3] = svgIcon(QStringLiteral(":/icons/tree3.svg"));
    images_[4] = svgIcon(QStringLiteral(":/icons/tree4.svg"));
    connect(&tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { updateImage(item, true); });
    connect(&tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { updateImage(item, false); });
    followCatalogue();
}

QTreeWidgetItem* CatalogueTree::makeLanguageNode(int language)
{
    auto* root = new QTreeWidgetItem(QStringList{catalogue_.languageName(language)});
    root->setIcon(0, images_[0]);
    for (int j = 0; j < catalogue_.categoryCount(language); ++j)
        root->addChild(makeCategoryNode(language, j));
    return root;
}

QTreeWidgetItem* CatalogueTree::makeCategoryNode(int language, int category)
{
    auto* node = new QTreeWidgetItem(QStringList{catalogue_.categoryName(language, category)});
    node->setIcon(0, images_[2]);
    return node;
}

void CatalogueTree::followCatalogue()
{
    // The tree follows each change of the catalogue once it has been built; documents move with their
    // category's node. Before that (the catalogue being read at start) there is nothing to follow: the first
    // build shows the catalogue as it then is.
    const auto whenBuilt = [this](auto change) {
        return [this, change](auto... where) {
            if (built_)
                change(where...);
        };
    };
    connect(&catalogue_, &Catalogue::reset, this, whenBuilt([this] { BuildCatalogueTree(); }));
    connect(&catalogue_, &Catalogue::languageInserted, this,
            whenBuilt([this](int i) { tree_.insertTopLevelItem(i, makeLanguageNode(i)); }));
    connect(&catalogue_, &Catalogue::languageRemoved, this,
            whenBuilt([this](int i) { delete tree_.takeTopLevelItem(i); }));
    connect(&catalogue_, &Catalogue::languageMoved, this, whenBuilt([this](int from, int to) {
        reinsert(tree_.topLevelItem(from), [this, to](QTreeWidgetItem* node) { tree_.insertTopLevelItem(to, node); });
    }));
    connect(&catalogue_, &Catalogue::languageRenamed, this,
            whenBuilt([this](int i) { tree_.topLevelItem(i)->setText(0, catalogue_.languageName(i)); }));
    connect(&catalogue_, &Catalogue::categoryInserted, this,
            whenBuilt([this](int i, int j) { languageNode(i)->insertChild(j, makeCategoryNode(i, j)); }));
    connect(&catalogue_, &Catalogue::categoryRemoved, this,
            whenBuilt([this](int i, int j) { delete languageNode(i)->takeChild(j); }));
    connect(&catalogue_, &Catalogue::categoryMoved, this, whenBuilt([this](int i, int from, int to) {
        reinsert(categoryNode(i, from),
                 [this, i, to](QTreeWidgetItem* node) { languageNode(i)->insertChild(to, node); });
    }));
    connect(&catalogue_, &Catalogue::categoryRenamed, this,
            whenBuilt([this](int i, int j) { categoryNode(i, j)->setText(0, catalogue_.categoryName(i, j)); }));
}

QTreeWidgetItem* CatalogueTree::makeDocumentNode(const QString& title, qint64 id) const
{
    return new DocumentNode(title, id, images_[4]);
}

void CatalogueTree::reinsert(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& insert)
{
    // Only languages and categories have children whose expansion the view would forget.
    QList<QTreeWidgetItem*> expanded;
    if (node->isExpanded())
        expanded << node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->child(i)->isExpanded())
            expanded << node->child(i);
    }
    const bool current = tree_.currentItem() == node;
    const bool selected = node->isSelected();
    if (QTreeWidgetItem* parent = node->parent())
        parent->takeChild(parent->indexOfChild(node));
    else
        tree_.takeTopLevelItem(tree_.indexOfTopLevelItem(node));
    insert(node);
    for (QTreeWidgetItem* item : std::as_const(expanded))
        item->setExpanded(true);
    if (current)
        tree_.setCurrentItem(node, 0, QItemSelectionModel::NoUpdate);
    node->setSelected(selected);
}

void CatalogueTree::updateImage(QTreeWidgetItem* item, bool expanded)
{
    const int level = levelOf(item);
    if (level == LanguageLevel)
        item->setIcon(0, expanded ? images_[1] : images_[0]);
    else if (level == CategoryLevel)
        item->setIcon(0, expanded ? images_[3] : images_[2]);
}

void CatalogueTree::ResetCatalogueTree()
{
    session_.resetDocuments();
}

void CatalogueTree::BuildCatalogueTree()
{
    building_ = true;
    tree_.setUpdatesEnabled(false);
    tree_.clear();

    const int languageCount = catalogue_.languageCount();
    std::vector<std::vector<QList<QTreeWidgetItem*>>> documents(static_cast<size_t>(languageCount));
    QList<QTreeWidgetItem*> roots;
    for (int i = 0; i < languageCount; ++i) {
        QTreeWidgetItem* root = makeLanguageNode(i);
        documents[static_cast<size_t>(i)].resize(static_cast<size_t>(catalogue_.categoryCount(i)));
        roots << root;
    }

    const DocumentDataSet& dataSet = session_.documents();
    if (dataSet.isOpen()) {
        for (int position = 0; position < dataSet.recordCount(); ++position) {
            const DocumentRow& row = dataSet.row(position);
            for (const auto& [i, j] : catalogue_.placesFor(row.syntax, row.kind)) {
                QTreeWidgetItem* item = makeDocumentNode(row.title, row.id);
                documents[static_cast<size_t>(i)][static_cast<size_t>(j)].append(item);
            }
        }
    }
    for (int i = 0; i < languageCount; ++i) {
        for (int j = 0; j < roots[i]->childCount(); ++j)
            roots[i]->child(j)->addChildren(documents[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    }
    tree_.addTopLevelItems(roots);

    tree_.setUpdatesEnabled(true);
    building_ = false;
    built_ = true;
}

int CatalogueTree::levelOf(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

qint64 CatalogueTree::documentIdOf(const QTreeWidgetItem* item)
{
    if (!item || levelOf(item) != DocumentLevel)
        return 0;
    return item->data(0, IdRole).toLongLong();
}

QString CatalogueTree::languageOf(const QTreeWidgetItem* item)
{
    if (!item)
        return QString();
    while (item->parent())
        item = item->parent();
    return item->text(0);
}

QTreeWidgetItem* CatalogueTree::languageNode(int language) const
{
    return tree_.topLevelItem(language);
}

QTreeWidgetItem* CatalogueTree::categoryNode(int language, int category) const
{
    QTreeWidgetItem* root = languageNode(language);
    return root ? root->child(category) : nullptr;
}
