#include "store/CatalogueTree.h"

#include "store/Catalogue.h"
#include "store/DocumentDataSet.h"

#include <QTreeWidget>
#include <vector>

namespace {

// Collapsed and expanded pictures: the expanded one also serves for a selected node.
QIcon nodeIcon(const QString& normal, const QString& selected)
{
    QIcon icon(normal);
    icon.addFile(selected, QSize(), QIcon::Selected);
    return icon;
}

} // namespace

CatalogueTree::CatalogueTree(QTreeWidget& tree, Catalogue& catalogue, DocumentDataSet& documents, QObject* parent)
    : QObject(parent), tree_(tree), catalogue_(catalogue), documents_(documents)
{
    images_[0] = nodeIcon(QStringLiteral(":/icons/tree0.svg"), QStringLiteral(":/icons/tree1.svg"));
    images_[1] = QIcon(QStringLiteral(":/icons/tree1.svg"));
    images_[2] = nodeIcon(QStringLiteral(":/icons/tree2.svg"), QStringLiteral(":/icons/tree3.svg"));
    images_[3] = QIcon(QStringLiteral(":/icons/tree3.svg"));
    images_[4] = QIcon(QStringLiteral(":/icons/tree4.svg"));
    connect(&tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { updateImage(item, true); });
    connect(&tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { updateImage(item, false); });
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
    documents_.setFilter(DocumentDataSet::Filter::none());
    if (documents_.isOpen())
        documents_.refresh();
    documents_.first();
}

void CatalogueTree::BuildCatalogueTree()
{
    building_ = true;
    tree_.setUpdatesEnabled(false);
    tree_.clear();

    const int languageCount = catalogue_.languageCount;
    std::vector<std::vector<QList<QTreeWidgetItem*>>> documents(static_cast<size_t>(languageCount));
    QList<QTreeWidgetItem*> roots;
    for (int i = 0; i < languageCount; ++i) {
        const LanguageEntry& language = catalogue_.languages[static_cast<size_t>(i)];
        auto* root = new QTreeWidgetItem(QStringList{language.name});
        root->setIcon(0, images_[0]);
        for (int j = 0; j < language.categoryCount; ++j) {
            auto* category = new QTreeWidgetItem(root, QStringList{language.categories[static_cast<size_t>(j)]});
            category->setIcon(0, images_[2]);
        }
        documents[static_cast<size_t>(i)].resize(static_cast<size_t>(language.categoryCount));
        roots << root;
    }

    if (documents_.isOpen()) {
        CataloguePlacer placer(catalogue_);
        for (const DocumentRow& row : documents_.rows()) {
            for (const auto& [i, j] : placer.placesFor(row.syntax, row.kind)) {
                auto* item = new QTreeWidgetItem(QStringList{row.title});
                item->setIcon(0, images_[4]);
                item->setData(0, IdRole, row.id);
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
