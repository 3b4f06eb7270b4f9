#pragma once

#include <QObject>
#include <QString>
#include <functional>

class CatalogueTree;
class CodeEditor;
class DocumentDataSet;
class DocumentStore;
class Prompts;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Ties the catalogue tree and the editor to the documents: opening a node, carrying edits into the
// record, the document-changed flag, saving, the save prompt, auto-save and the read-only lock.
class DocumentView : public QObject
{
    Q_OBJECT
public:
    // Which tree tool buttons a node allows: none, all, or all but "add a child".
    enum class TreeButtons { None, All, AllButChild };

    struct Parts
    {
        QWidget& window;
        QTreeWidget& tree;
        CatalogueTree& catalogueTree;
        DocumentDataSet& documents;
        DocumentStore& store;
        CodeEditor& editor;
        Prompts& prompts;
        std::function<void(int, const QString&)> setPanel;
        std::function<void(TreeButtons)> enableTreeButtons;
        std::function<void()> chooseHighlighter;
        std::function<void(bool)> lockChanged; // the Read Only menu check follows it
    };

    explicit DocumentView(Parts parts, QObject* parent = nullptr);

    void OpenTreeNode(QTreeWidgetItem* node);
    bool SelectDocumentRecord(QTreeWidgetItem* node);
    // Returns true when the backup now equals the database file.
    bool SaveDocuments();
    // True: go on (saved or not); false: the user cancelled.
    bool AskSaveChanges();
    void ReadOnly1Click();
    // Sets the lock as the settings or a read-only database ask, without a message in panel 0.
    void setLocked(bool locked);
    bool isLocked() const;

    bool documentChanged() const { return changed_; }
    void setDocumentChanged(bool changed) { changed_ = changed; }

    // Auto-save every minutes when on and minutes > 0.
    void setAutoSave(bool on, int minutes);
    QTimer* autoSaveTimer() const { return Timer2_; }

    // The stored record number and caret offset, remembered by saving and at the close query.
    int Place = 1;
    int Xy = 1;

    // Loads the editor with the current record's content (the data set was opened or moved).
    void loadEditorFromRecord();

private:
    void DataSource1DataChange();
    void DataSource1UpdateData(bool userChange);
    void SynEdit1Change();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Parts p_;
    QTimer* Timer2_;
    bool changed_ = false;
    bool loading_ = false;
    qint64 loadedId_ = -1;
};
