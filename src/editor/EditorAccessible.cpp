/*
 * Lets assistive tools read and drive a CodeEditor through Qt's text interface. Qt speaks in
 * character offsets and Scintilla in byte positions, so methods that send Scintilla messages
 * convert on the way in or out. install() registers a factory, through which Qt then obtains an
 * EditorAccessible for an editor. The object stores no text or selection of its own; each answer
 * is taken from the editor when asked.
 */
#include "editor/EditorAccessible.h"

#include "editor/CodeEditor.h"

namespace {

QAccessibleInterface* editorInterface(const QString& className, QObject* object)
{
    // Qt tries the class names from the object's own class up through its bases, so subclasses of
    // CodeEditor match too. Returning null lets Qt go on looking.
    if (className == QLatin1String("CodeEditor") && object && object->isWidgetType())
        return new EditorAccessible(static_cast<CodeEditor*>(object));
    return nullptr;
}

} // namespace

EditorAccessible::EditorAccessible(CodeEditor* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

void EditorAccessible::install()
{
    // Qt asks for the most derived class first, so this answers before QScintilla's factory is reached.
    static const bool installed = [] {
        // The static's initialiser runs once, so repeated calls to install() register nothing
        // more.
        QAccessible::installFactory(editorInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

CodeEditor* EditorAccessible::editor() const
{
    return static_cast<CodeEditor*>(widget());
}

void* EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The explicit cast matters: the text interface is a second base at another address, which a
    // plain conversion of this to void* would miss.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && selectionCount() == 1) {
        *startOffset = editor()->selectionStartOffset();
        *endOffset = editor()->selectionEndOffset();
    }
}

int EditorAccessible::selectionCount() const
{
    return editor()->selectionStartOffset() != editor()->selectionEndOffset() ? 1 : 0;
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    // There is one selection at most, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        editor()->setCaretOffset(editor()->caretOffset());
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Qt gives start and end, the editor takes start and length: 5 to 8 becomes 5 with length 3.
    if (selectionIndex == 0)
        editor()->selectOffsets(startOffset, endOffset - startOffset);
}

int EditorAccessible::cursorPosition() const
{
    return editor()->caretOffset();
}

void EditorAccessible::setCursorPosition(int position)
{
    editor()->setCaretOffset(position);
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    const int count = characterCount();
    if (endOffset < 0 || endOffset > count)
        endOffset = count;
    // The end is settled first, so a start beyond it yields an empty range: with 10 characters, 12
    // to 20 becomes 10 to 10.
    startOffset = qBound(0, startOffset, endOffset);
    return editor()->text(editor()->positionFromOffset(startOffset), editor()->positionFromOffset(endOffset));
}

int EditorAccessible::characterCount() const
{
    return editor()->offsetFromPosition(editor()->length());
}

QRect EditorAccessible::characterRect(int offset) const
{
    CodeEditor* e = editor();
    const long position = e->positionFromOffset(offset);
    const long next = e->SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, position);
    const int x = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position));
    const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
    // At a line's end the next position is on another line, often further left; the minimum of 1
    // keeps the width positive.
    const int width = std::max(1, int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, next)) - x);
    const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
    const int height = int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    return QRect(e->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const
{
    CodeEditor* e = editor();
    const QPoint local = e->viewport()->mapFromGlobal(point);
    // The CLOSE message gives -1 when no character is near the point, which is passed on.
    const long position = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
    return position < 0 ? -1 : e->offsetFromPosition(int(position));
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Scintilla favours the second position when both do not fit, so the start stays in view.
    editor()->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, editor()->positionFromOffset(endIndex),
                            long(editor()->positionFromOffset(startIndex)));
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}
