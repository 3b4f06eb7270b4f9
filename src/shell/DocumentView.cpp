#include "shell/DocumentView.h"

#include "editor/CodeEditor.h"
#include "language/Prompts.h"
#include "settings/Settings.h"
#include "store/CatalogueTree.h"
#include "store/DocumentSession.h"

#include <QApplication>
#include <QCoreApplication>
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
    connect(&p_.editor, &CodeEditor::edited, this, &DocumentView::SynEdit1Change);
    p_.tree.viewport()->installEventFilter(this);
    p_.tree.installEventFilter(this);
    applyEditorLock();
}

bool DocumentView::eventFilter(QObject* watched, QEvent* event)
{
    bool opened = true;
    if (watched == p_.tree.viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        QTreeWidgetItem* node = p_.tree.itemAt(at);
        // The branch's arrow (left of the node's own rectangle) only expands or collapses it.
        if (node && at.x() < p_.tree.visualItemRect(node).left())
            return false;
        // With Ctrl or Shift the tree itself adds to the selection; opening the node must not reset it.
        extendingSelection_ = mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        runGuarded(p_.prompts, [&] { opened = OpenTreeNode(node); });
        extendingSelection_ = false;
    } else if (watched == &p_.tree && event->type() == QEvent::KeyPress) {
        // Every character key opens the focused node, Enter, Backspace and Esc included. The tree acts on the
        // key first (a letter moves to the next node starting with it), so the node opened is the one
        // highlighted.
        if (!keyInTree_ && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
            QTreeWidgetItem* before = p_.tree.currentItem();
            keyInTree_ = true;
            QCoreApplication::sendEvent(&p_.tree, event);
            keyInTree_ = false;
            runGuarded(p_.prompts, [&] { opened = OpenTreeNode(p_.tree.currentItem()); });
            if (!opened && before)
                p_.tree.setCurrentItem(before);
            return true;
        }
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
    if (document && !p_.prompts.report(p_.session.postEdit()))
        return false;
    if (extendingSelection_)
        p_.tree.setCurrentItem(node, 0, QItemSelectionModel::NoUpdate);
    else
        p_.tree.setCurrentItem(node);
    reveal(node);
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

void DocumentView::reveal(QTreeWidgetItem* node)
{
    // Whatever opened the node (a click, a key, the recent list, the start-up), the tree shows it.
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    p_.tree.scrollToItem(node);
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
        // As UTF-8: a large text goes from the file into the editor without a UTF-16 copy.
        const QByteArray content = p_.session.documents().contentUtf8();
        const DocumentRow* row = p_.session.documents().current();
        // A text the editor cannot serve is not given to it; the record is kept as it is, and nothing typed
        // or dropped while it is bound is taken into it.
        const CodeEditor::Refusal refusal = CodeEditor::refusalFor(content);
        tooLarge_ = refusal != CodeEditor::Refusal::None;
        p_.editor.loadText(tooLarge_ ? QByteArrayView() : QByteArrayView(content));
        p_.editor.setCaretOffset(0);
        if (refusal == CodeEditor::Refusal::TooLarge)
            p_.prompts.show(Text::DocumentTooLarge, row ? row->title : QString(), CodeEditor::maxTextBytes >> 20);
        else if (refusal == CodeEditor::Refusal::LineTooLong)
            p_.prompts.show(Text::DocumentLineTooLong, row ? row->title : QString(), CodeEditor::maxLineBytes >> 20);
        // Whoever bound it (the tree, the search grid), the title bar names the document shown.
        if (row)
            p_.window.setWindowTitle(row->title + QStringLiteral(" - Codicarta"));
    }
    if (id == 0)
        tooLarge_ = false;
    loading_ = false;
    applyEditorLock();
    p_.chooseHighlighter();
    emit recordShown(id);
}

void DocumentView::SynEdit1Change()
{
    if (loading_ || tooLarge_ || p_.session.boundId() == 0)
        return;
    autoSaveErrorShown_ = false;
    CodeEditor* editor = &p_.editor;
    p_.session.documents().setPendingSource([editor] { return editor->textTrimmedUtf8(); });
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
    const Outcome outcome = p_.session.save(caret);
    const bool saved = outcome.isDone();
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
            p_.prompts.report(outcome);
        }
    }
    saving_ = false;
    return saved;
}

bool DocumentView::AskSaveChanges()
{
    const std::optional<Message> question = p_.session.saveQuestion();
    if (!question)
        return true;
    const Answer answer = p_.prompts.show(*question);
    if (answer == Answer::Cancel)
        return false;
    return answer == Answer::No || SaveDocuments();
}

void DocumentView::ReadOnly1Click()
{
    if (locked_ && p_.session.store().isReadOnly()) {
        // Unlocking would let typing in that could never be written.
        p_.prompts.show(Text::LibraryReadOnly);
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
    applyEditorLock();
    if (p_.lockChanged)
        p_.lockChanged(locked);
}

void DocumentView::applyEditorLock()
{
    // Without a bound record nothing typed could be kept: the editor is locked and the panel says why.
    const bool unbound = p_.session.boundId() == 0;
    p_.editor.setReadOnly(locked_ || unbound || tooLarge_);
    p_.setPanel(StatusPanel::Lock, locked_ || tooLarge_ ? QStringLiteral("ReadOnly")
                                   : unbound            ? QStringLiteral("No document")
                                                        : QStringLiteral("Writable"));
}

void DocumentView::setAutoSave(bool on, int minutes)
{
    Timer2_->stop();
    if (on && minutes > 0) {
        Timer2_->setInterval(std::min(minutes, Settings::MaxSaveMinutes) * 60000);
        Timer2_->start();
    }
}
