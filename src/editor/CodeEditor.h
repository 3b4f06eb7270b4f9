#pragma once

#include "language/TextCodec.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QString>

class QMenu;
class QTimer;
class QsciLexer;

// The main editor (SynEdit1): the one place that sets up font, line spacing, gutter, wrapping,
// indentation and line ends. Positions it hands out are character positions as QString counts them
// (UTF-16 code units), never the UTF-8 byte positions Scintilla works in.
class CodeEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // "Courier New", 9 points (12 pixels on a 96 dpi screen), fixed pitch; where that family's bold or
    // italic face would be wider than its regular one, a monospaced family whose faces all agree.
    static QFont defaultFont();
    // True when bold and italic text of this font take exactly the room of regular text, so that styled
    // tokens never shift the columns of a line.
    static bool facesAlign(const QFont& font);
    // The line-number font: "Courier New", 11 pixels.
    static QFont defaultGutterFont();
    static constexpr int extraLineSpacing = 3;
    static constexpr int minimumGutterWidth = 25;
    static constexpr int gutterDigits = 3;
    static constexpr int maxScrollColumns = 2048;
    // Blank pixels between the line numbers and the text.
    static constexpr int textGap = 5;
    // The largest text, in bytes of UTF-8, that the editor is given: beyond it Scintilla's positions and the
    // window's memory and time are not served well. Larger texts are refused before anything changes.
    static constexpr qint64 maxTextBytes = qint64(64) << 20;
    // Whether text takes more than maxTextBytes as UTF-8 (counted exactly only near the limit: UTF-8 takes
    // at most three bytes for each UTF-16 unit).
    static bool tooLarge(const QString& text)
    {
        return text.size() * qint64(3) > maxTextBytes && textcodec::utf8Size(text) > maxTextBytes;
    }
    // The largest text, in bytes of UTF-8, whose layout (the wrapping of every line) is finished at once when
    // it is changed while that layout is still under way: a quarter of a second of work at most (the whole
    // layout of a 5 MB text takes 150 ms on a desktop machine). A larger text goes on in idle slices.
    static constexpr qint64 maxLayoutAtOnceBytes = qint64(8) << 20;
    // The longest line, in bytes of UTF-8, that the editor is given. Scintilla measures a whole line each
    // time it draws or changes it: a longer one costs seconds per key and many times its size in memory.
    static constexpr qint64 maxLineBytes = qint64(1) << 20;
    // Whether a line of text (ended by LF, CR or the end) takes more than maxLineBytes as UTF-8.
    static bool lineTooLong(const QString& text);
    static bool lineTooLong(QByteArrayView utf8);
    // Why the editor cannot take text, if it cannot.
    enum class Refusal { None, TooLarge, LineTooLong };
    static Refusal refusalFor(const QString& text)
    {
        return tooLarge(text) ? Refusal::TooLarge : lineTooLong(text) ? Refusal::LineTooLong : Refusal::None;
    }
    static Refusal refusalFor(QByteArrayView utf8)
    {
        return utf8.size() > maxTextBytes ? Refusal::TooLarge
               : lineTooLong(utf8)        ? Refusal::LineTooLong
                                          : Refusal::None;
    }

    // Attaches a highlighter's lexer (nullptr for none), then puts back what attaching resets: the editor
    // font on every style, so that every highlighter has the same line height (each style keeps its
    // weight, slant and underline), and the gutter.
    void setHighlighter(QsciLexer* lexer);

    // Wraps lines at word ends, or not at all. (It hides QsciScintilla's, which keeps the layout of every
    // line of a wrapped text: tens of bytes a character, thrown away whole whenever a line is added.) The
    // editor keeps the layout of the lines in view only.
    void setWrapMode(WrapMode mode);

    // Replaces the whole text with a new document's, which starts its own undo history. Lines are wrapped
    // after the text is in: wrapping while a large text is inserted costs seconds, afterwards only the
    // visible part; the rest is laid out in slices of idle time (see finishLayout).
    void loadText(const QString& text);
    // The same for a text in UTF-8, taken as it is.
    void loadText(QByteArrayView utf8);
    // Insert by length, so that every character arrives, NUL included (QsciScintilla's own insert() and
    // replaceSelectedText() hand Scintilla a C string, which ends at the first NUL).
    // Inserts text at the caret, which stays before it (as insert() does).
    void insertText(const QString& text);
    // Replaces the selection (or inserts at the caret) by text, the caret after it (as replaceSelectedText()).
    void replaceSelection(const QString& text);

    // The font of the text. The lexers' own fonts follow HighlighterTable::setBaseFont; this one makes
    // the attached styles follow at once.
    void setEditorFont(const QFont& font);
    const QFont& editorFont() const { return font_; }

    // Extra pixels between lines, split between the room above and below the text.
    void setLineSpacing(int pixels);
    int lineSpacing() const { return extraAscent() + extraDescent(); }

    void setGutterFont(const QFont& font);
    const QFont& gutterFont() const { return gutterFont_; }
    void setLineNumbersVisible(bool visible);
    bool lineNumbersVisible() const { return lineNumbersVisible_; }

    int caretLine() const;   // 1-based line of the caret
    int caretColumn() const; // 1-based character position of the caret in its line
    int caretOffset() const; // 0-based character offset of the caret in text()
    void setCaretOffset(int offset);
    // Character offset <-> Scintilla byte position.
    int offsetFromPosition(int position) const;
    int positionFromOffset(int offset) const;

    // The main selection in character offsets; start == end when nothing is selected.
    int selectionStartOffset() const;
    int selectionEndOffset() const;
    // Selects length characters from offset, the caret at the end, and scrolls them into view.
    void selectOffsets(int offset, int length);
    // Replaces the characters [from, to) by text as one undo step (nothing when the editor is read-only).
    void replaceOffsets(int from, int to, const QString& text);

    // The menu shown on a right click instead of the editor's own.
    void setContextMenu(QMenu* menu) { contextMenu_ = menu; }
    QMenu* contextMenu() const { return contextMenu_; }
    // Leaves these keys to the window's menu: the editor stops acting on them itself.
    void releaseKeys(const QList<QKeySequence>& keys);

    // The text with the blanks at the end of each line removed: what goes into the document record.
    QString textTrimmed() const;
    // The same in UTF-8, straight from the editor's bytes: a large text needs no UTF-16 copy.
    QByteArray textTrimmedUtf8() const;
    // Removes spaces and tabs before every line end (LF, CR LF or CR) and at the end of the text.
    static QString trimTrailingBlanks(const QString& text);
    static QByteArray trimTrailingBlanks(QByteArrayView utf8);

    // What input methods are told about the text around the caret: the caret's line, at most
    // surroundingReach characters each side. Scintilla's own answer is the whole paragraph, found by
    // scanning for blank lines and copied at every key, which in a large document without blank lines is
    // the whole text.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    static constexpr int surroundingReach = 512;

signals:
    // Before every change of the text: typing, paste, undo and redo, commands, loading. (QsciScintilla's
    // textChanged is not emitted: see watchChanges().)
    void edited();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Puts a text of these bytes into the editor, which append gives it, as loadText does.
    template <class Append> void loadWith(qsizetype bytes, Append&& append);
    long send(unsigned int message, long wParam = 0, long lParam = 0) const;
    void applyStyleFonts();
    void applyGutter();
    void updateGutterWidth();
    void updateScrollWidth();
    void watchChanges();
    void textModified(int modificationType);
    void finishLayout();

    QFont font_;
    QFont gutterFont_;
    bool lineNumbersVisible_ = true;
    bool gutterCheckQueued_ = false;
    QTimer* layoutTimer_ = nullptr;
    QMenu* contextMenu_ = nullptr; // the window owns it
};
