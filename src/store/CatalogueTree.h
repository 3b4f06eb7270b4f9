#pragma once

#include <QIcon>
#include <QObject>
#include <functional>

class Catalogue;
class DocumentSession;
class QTreeWidget;
class QTreeWidgetItem;

// Shows the catalogue as the tree of languages › categories › documents. A document item carries the
// id of its record, so items of one document filed twice open the same record.
class CatalogueTree : public QObject
{
    Q_OBJECT
public:
    enum Level { LanguageLevel = 0, CategoryLevel = 1, DocumentLevel = 2 };
    static constexpr int IdRole = Qt::UserRole + 1;

    CatalogueTree(QTreeWidget& tree, Catalogue& catalogue, DocumentSession& session, QObject* parent = nullptr);

    // Prepares a rebuild: all documents, from the first, none shown in the editor.
    void ResetCatalogueTree();
    // Fills the tree from the catalogue and the documents of the data set.
    void BuildCatalogueTree();

    // True while the tree is being built; the document view does not reload the editor meanwhile.
    bool isBuilding() const { return building_; }
    void setBuilding(bool building) { building_ = building; }

    static int levelOf(const QTreeWidgetItem* item);
    static qint64 documentIdOf(const QTreeWidgetItem* item);
    // The language a node belongs to: its own text, its parent's or its grandparent's.
    static QString languageOf(const QTreeWidgetItem* item);

    QTreeWidgetItem* languageNode(int language) const;
    QTreeWidgetItem* categoryNode(int language, int category) const;
    const QIcon& image(int index) const { return images_[index]; }
    // A document node for the tree: its title, its picture and its record id.
    QTreeWidgetItem* makeDocumentNode(const QString& title, qint64 id) const;
    // Takes a node out of the tree and puts it back at another place, keeping its own and its
    // descendants' expansion and its selection.
    void reinsert(QTreeWidgetItem* node, const std::function<void(QTreeWidgetItem*)>& insert);

private:
    void followCatalogue();
    QTreeWidgetItem* makeLanguageNode(int language);
    QTreeWidgetItem* makeCategoryNode(int language, int category);
    void updateImage(QTreeWidgetItem* item, bool expanded);

    QTreeWidget& tree_;
    Catalogue& catalogue_;
    DocumentSession& session_;
    QIcon images_[5];
    bool building_ = false;
    bool built_ = false;
};
