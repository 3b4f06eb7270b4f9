#pragma once

#include <QAccessibleWidget>

class CodeEditor;

// What screen readers see of the editor: an editable text whose offsets are characters as QString counts
// them, computed from the editor's line index. (QScintilla's own interface counts the characters from the
// start of the text at every caret move, which in a document of megabytes costs tens of milliseconds.)
class EditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit EditorAccessible(CodeEditor* editor);

    // Makes this the interface of every CodeEditor (once per program).
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    using QAccessibleWidget::text;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    CodeEditor* editor() const;
};
