#pragma once

#include "editor/StatusPanel.h"

#include <QObject>
#include <QString>
#include <functional>

class CatalogueTree;
class CodeEditor;
class DocumentSession;
class Prompts;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Ties the catalogue tree and the editor to the open library: opening a node, showing the bound record
// in the editor and carrying edits into it, saving, auto-save and the read-only lock.
class DocumentView : public QObject
{
    Q_OBJECT
public:
    // Which tree tool buttons a node allows: none, all, or all but "add a child".
    enum class TreeButtons { None, All, AllButChild };

    struct Deps
    {
        QWidget& window;
        QTreeWidget& tree;
        DocumentSession& session;
        CodeEditor& editor;
        Prompts& prompts;
        std::function<void(StatusPanel, const QString&)> setPanel;
        std::function<void(TreeButtons)> enableTreeButtons;
        std::function<void()> chooseHighlighter;
        std::function<void(bool)> lockChanged; // the Read Only menu check follows it
    };

    explicit DocumentView(Deps deps, QObject* parent = nullptr);

    // Makes a node current. For a document node the pending edit is written first; when that fails the
    // selection, the title and the editor stay on the document that was open, and false is returned.
    bool OpenTreeNode(QTreeWidgetItem* node);
    bool SelectDocumentRecord(QTreeWidgetItem* node);
    // Returns true when the backup now equals the database file.
    bool SaveDocuments();
    // True: go on (saved or not); false: the user cancelled.
    bool AskSaveChanges();
    void ReadOnly1Click();
    // Sets the lock as the settings or a read-only database ask, without a message in panel 0.
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

    // One tick of the auto-save timer: saves, unless a modal window is up or a save is running.
    void Timer2Timer();
    // Auto-save every minutes when on and minutes > 0.
    void setAutoSave(bool on, int minutes);
    QTimer* autoSaveTimer() const { return Timer2_; }

signals:
    // A document node was made current from the tree (the recent list records it).
    void documentOpened(QTreeWidgetItem* node);
    // The editor now shows the bound record with this id (0: none).
    void recordShown(qint64 id);

private:
    void showBoundRecord(qint64 id);
    void SynEdit1Change();
    bool save(bool automatic);
    void applyEditorLock();
    void reveal(QTreeWidgetItem* node);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Deps p_;
    QTimer* Timer2_;
    bool locked_ = false;
    bool loading_ = false;
    // The bound record's text is larger than the editor serves: not shown, and the editor takes no edits.
    bool tooLarge_ = false;
    bool saving_ = false;
    // A Ctrl- or Shift-click is being handled: the selection is the tree's to change.
    bool extendingSelection_ = false;
    // A key is being passed on to the tree before the node it lands on is opened.
    bool keyInTree_ = false;
    // An auto-save failure was shown; the next ones wait until the user saves or changes something.
    bool autoSaveErrorShown_ = false;
};
