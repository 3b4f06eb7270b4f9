#include "shell/DocumentView.h"

#include "editor/CodeEditor.h"
#include "language/Prompts.h"
#include "store/CatalogueTree.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

using sqlite::StoreError;

DocumentView::DocumentView(Parts parts, QObject* parent) : QObject(parent), p_(std::move(parts))
{
    Timer2_ = new QTimer(this);
    Timer2_->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2_, &QTimer::timeout, this, [this] {
        if (p_.store.isOpen())
            SaveDocuments();
    });

    connect(&p_.documents, &DocumentDataSet::currentChanged, this, &DocumentView::DataSource1DataChange);
    connect(&p_.documents, &DocumentDataSet::aboutToPost, this, &DocumentView::DataSource1UpdateData);
    connect(&p_.editor, &CodeEditor::textChanged, this, &DocumentView::SynEdit1Change);
    p_.tree.viewport()->installEventFilter(this);
    p_.tree.installEventFilter(this);
}

bool DocumentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == p_.tree.viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        OpenTreeNode(p_.tree.itemAt(mouse->position().toPoint()));
    } else if (watched == &p_.tree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            OpenTreeNode(p_.tree.currentItem());
    }
    return false;
}

void DocumentView::OpenTreeNode(QTreeWidgetItem* node)
{
    if (!node) {
        p_.enableTreeButtons(TreeButtons::None);
        return;
    }
    p_.tree.setCurrentItem(node);
    if (CatalogueTree::levelOf(node) != CatalogueTree::DocumentLevel) {
        p_.enableTreeButtons(TreeButtons::All);
    } else {
        p_.enableTreeButtons(TreeButtons::AllButChild);
        p_.window.setWindowTitle(node->text(0) + QStringLiteral(" - Codicarta"));
        if (SelectDocumentRecord(node))
            loadEditorFromRecord();
        // The recent list records the document here once it exists.
    }
    p_.chooseHighlighter();
}

bool DocumentView::SelectDocumentRecord(QTreeWidgetItem* node)
{
    const qint64 id = CatalogueTree::documentIdOf(node);
    if (id == 0)
        return false;
    p_.documents.setFilter(DocumentDataSet::Filter::byId(id));
    if (!p_.documents.isOpen() && p_.store.isOpen())
        p_.documents.open();
    return p_.documents.currentId() == id;
}

void DocumentView::loadEditorFromRecord()
{
    const qint64 id = p_.documents.currentId();
    // The editor already shows this record with every edit carried into it: nothing to reload.
    if (id != 0 && id == loadedId_ && !p_.documents.isEditing())
        return;
    if (id == 0)
        return; // no current record: the editor keeps its text
    loading_ = true;
    p_.editor.loadText(p_.documents.content());
    p_.editor.setCaretOffset(0);
    loading_ = false;
    loadedId_ = id;
}

void DocumentView::DataSource1DataChange()
{
    if (p_.catalogueTree.isBuilding())
        return;
    const qint64 id = p_.documents.currentId();
    if (id != 0 && id != loadedId_)
        loadEditorFromRecord();
    p_.chooseHighlighter();
}

void DocumentView::DataSource1UpdateData(bool userChange)
{
    if (userChange)
        changed_ = true;
    p_.chooseHighlighter();
}

void DocumentView::SynEdit1Change()
{
    if (loading_ || p_.documents.eof() || p_.documents.currentId() != loadedId_)
        return;
    CodeEditor* editor = &p_.editor;
    p_.documents.setPendingSource([editor] { return editor->textTrimmed(); });
}

bool DocumentView::SaveDocuments()
{
    QTreeWidgetItem* node = p_.tree.currentItem();
    const bool isDocument = node && CatalogueTree::levelOf(node) == CatalogueTree::DocumentLevel;
    Place = p_.documents.recordNumber();
    Xy = p_.editor.caretOffset();

    QString failure;
    bool posted = false;
    try {
        p_.documents.moveBy(0);
        posted = true;
        p_.documents.close();
        p_.store.saveBackup();
    } catch (const StoreError& error) {
        failure = error.message();
    }
    // An edit that could not be written stays pending in the open data set; otherwise reopen.
    if (posted && p_.store.isOpen()) {
        p_.documents.open();
        if (isDocument)
            SelectDocumentRecord(node);
    }
    if (node)
        p_.tree.setCurrentItem(node);
    p_.editor.setCaretOffset(Xy);

    if (!failure.isEmpty()) {
        p_.setPanel(0, QStringLiteral("Documents have not been saved."));
        p_.prompts.ShowBilingualMessage(QStringLiteral("The documents could not be saved: ") + failure,
                                        QStringLiteral("文档保存失败: ") + failure, MessageLayout::Ok);
        return false;
    }
    p_.setPanel(0, QStringLiteral("Documents have been saved..."));
    changed_ = false;
    return true;
}

bool DocumentView::AskSaveChanges()
{
    if (!changed_)
        return true;
    const Answer answer =
        p_.prompts.ShowBilingualMessage(QStringLiteral("Save changes to the documents?"),
                                        QStringLiteral("文档已经被修改，要保存么?"), MessageLayout::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::Yes)
        return SaveDocuments();
    return true;
}

void DocumentView::ReadOnly1Click()
{
    if (isLocked() && p_.store.isReadOnly()) {
        // Unlocking would let typing in that could never be written.
        p_.prompts.ShowBilingualMessage(QStringLiteral("The database is read-only: its documents cannot be changed."),
                                        QStringLiteral("数据库是只读的，文档不能修改。"), MessageLayout::Ok);
        setLocked(true);
        return;
    }
    if (isLocked()) {
        p_.setPanel(0, QStringLiteral("Documents have been unlocked..."));
        setLocked(false);
    } else {
        p_.setPanel(0, QStringLiteral("The document has been locked..."));
        setLocked(true);
    }
}

void DocumentView::setLocked(bool locked)
{
    p_.setPanel(5, locked ? QStringLiteral("ReadOnly") : QStringLiteral("Writable"));
    p_.editor.setReadOnly(locked);
    if (p_.lockChanged)
        p_.lockChanged(locked);
}

bool DocumentView::isLocked() const
{
    return p_.editor.isReadOnly();
}

void DocumentView::setAutoSave(bool on, int minutes)
{
    Timer2_->stop();
    if (on && minutes > 0) {
        Timer2_->setInterval(minutes * 60000);
        Timer2_->start();
    }
}
