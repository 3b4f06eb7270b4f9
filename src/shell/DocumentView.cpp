#include "shell/DocumentView.h"

#include "editor/CodeEditor.h"
#include "language/Prompts.h"
#include "settings/Settings.h"
#include "store/CatalogueTree.h"
#include "store/DocumentSession.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

DocumentView::DocumentView(Deps deps, QObject* parent) : QObject(parent), p_(std::move(deps))
{
    Timer2_ = new QTimer(this);
    Timer2_->setObjectName(QStringLiteral("Timer2"));
    connect(Timer2_, &QTimer::timeout, this, [this] { runGuarded(p_.prompts, [this] { Timer2Timer(); }); });

    DocumentSession& session = p_.session;
    connect(&session, &DocumentSession::boundRecordChanged, this, &DocumentView::showBoundRecord);
    // Nothing typed into a read-only library could be written: its documents open locked.
    connect(&session, &DocumentSession::storeChanged, this, [this] {
        if (p_.session.store().isReadOnly())
            setLocked(true);
    });
    connect(&session.documents(), &DocumentDataSet::aboutToPost, this, [this] { p_.chooseHighlighter(); });
    connect(&p_.editor, &CodeEditor::textChanged, this, &DocumentView::SynEdit1Change);
    p_.tree.viewport()->installEventFilter(this);
    p_.tree.installEventFilter(this);
    applyEditorLock();
}

bool DocumentView::eventFilter(QObject* watched, QEvent* event)
{
    bool opened = true;
    if (watched == p_.tree.viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* node = p_.tree.itemAt(mouse->position().toPoint());
        runGuarded(p_.prompts, [&] { opened = OpenTreeNode(node); });
    } else if (watched == &p_.tree && event->type() == QEvent::KeyPress) {
        // Every character key opens the focused node, Enter, Backspace and Esc included.
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty())
            runGuarded(p_.prompts, [&] { opened = OpenTreeNode(p_.tree.currentItem()); });
    }
    // A node that could not be opened must not become the tree's selection either.
    return !opened;
}

bool DocumentView::OpenTreeNode(QTreeWidgetItem* node)
{
    if (!node) {
        p_.enableTreeButtons(TreeButtons::None);
        return true;
    }
    const bool document = CatalogueTree::levelOf(node) == CatalogueTree::DocumentLevel;
    if (document && !p_.session.postOrSay())
        return false;
    p_.tree.setCurrentItem(node);
    if (!document) {
        p_.enableTreeButtons(TreeButtons::All);
    } else {
        p_.enableTreeButtons(TreeButtons::AllButChild);
        if (SelectDocumentRecord(node)) {
            p_.window.setWindowTitle(node->text(0) + QStringLiteral(" - Codicarta"));
        } else {
            p_.setPanel(StatusPanel::Message,
                        QStringLiteral("The document \"%1\" no longer exists.").arg(node->text(0)));
        }
        emit documentOpened(node);
    }
    p_.chooseHighlighter();
    return true;
}

bool DocumentView::SelectDocumentRecord(QTreeWidgetItem* node)
{
    return p_.session.bind(CatalogueTree::documentIdOf(node));
}

void DocumentView::showBoundRecord(qint64 id)
{
    loading_ = true;
    if (id == 0) {
        // No record behind the editor: nothing is shown, and nothing typed could be kept.
        p_.editor.loadText(QString());
        p_.window.setWindowTitle(QStringLiteral("Codicarta"));
    } else {
        p_.editor.loadText(p_.session.documents().content());
        p_.editor.setCaretOffset(0);
        // Whoever bound it (the tree, the search grid), the title bar names the document shown.
        if (const DocumentRow* row = p_.session.documents().current())
            p_.window.setWindowTitle(row->title + QStringLiteral(" - Codicarta"));
    }
    loading_ = false;
    applyEditorLock();
    p_.chooseHighlighter();
    emit recordShown(id);
}

void DocumentView::SynEdit1Change()
{
    if (loading_ || p_.session.boundId() == 0)
        return;
    autoSaveErrorShown_ = false;
    CodeEditor* editor = &p_.editor;
    p_.session.documents().setPendingSource([editor] { return editor->textTrimmed(); });
}

bool DocumentView::SaveDocuments()
{
    return save(false);
}

void DocumentView::Timer2Timer()
{
    // A tick waits while a modal window is up or a save is running; the next tick saves.
    if (saving_ || QApplication::activeModalWidget() || !p_.session.isOpen())
        return;
    save(true);
}

bool DocumentView::save(bool automatic)
{
    if (saving_)
        return false;
    saving_ = true;
    QTreeWidgetItem* node = p_.tree.currentItem();
    const int caret = p_.editor.caretOffset();
    QString failure;
    const bool saved = p_.session.save(caret, &failure);
    if (node && p_.tree.currentItem() != node)
        p_.tree.setCurrentItem(node);
    p_.editor.setCaretOffset(caret);
    if (saved) {
        autoSaveErrorShown_ = false;
        p_.setPanel(StatusPanel::Message, QStringLiteral("Documents have been saved..."));
    } else {
        p_.setPanel(StatusPanel::Message, QStringLiteral("Documents have not been saved."));
        if (!automatic || !autoSaveErrorShown_) {
            autoSaveErrorShown_ = automatic;
            p_.prompts.ShowBilingualMessage(QStringLiteral("The documents could not be saved.\n\n") + failure,
                                            QStringLiteral("文档保存失败。\n\n") + failure, MessageLayout::Ok);
        }
    }
    saving_ = false;
    return saved;
}

bool DocumentView::AskSaveChanges()
{
    return p_.session.askToSave([this] { return SaveDocuments(); }) == DocumentSession::Decision::GoOn;
}

void DocumentView::ReadOnly1Click()
{
    if (locked_ && p_.session.store().isReadOnly()) {
        // Unlocking would let typing in that could never be written.
        p_.prompts.ShowBilingualMessage(QStringLiteral("The database is read-only: its documents cannot be changed."),
                                        QStringLiteral("数据库是只读的，文档不能修改。"), MessageLayout::Ok);
        setLocked(true);
        return;
    }
    if (locked_) {
        p_.setPanel(StatusPanel::Message, QStringLiteral("Documents have been unlocked..."));
        setLocked(false);
    } else {
        p_.setPanel(StatusPanel::Message, QStringLiteral("The document has been locked..."));
        setLocked(true);
    }
}

void DocumentView::setLocked(bool locked)
{
    locked_ = locked;
    p_.setPanel(StatusPanel::Lock, locked ? QStringLiteral("ReadOnly") : QStringLiteral("Writable"));
    applyEditorLock();
    if (p_.lockChanged)
        p_.lockChanged(locked);
}

void DocumentView::applyEditorLock()
{
    p_.editor.setReadOnly(locked_ || p_.session.boundId() == 0);
}

void DocumentView::setAutoSave(bool on, int minutes)
{
    Timer2_->stop();
    if (on && minutes > 0) {
        Timer2_->setInterval(std::min(minutes, Settings::MaxSaveMinutes) * 60000);
        Timer2_->start();
    }
}
