#pragma once

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QString>

class QsciLexer;

// The main editor (SynEdit1): the one place that sets up font, line spacing, gutter, wrapping,
// indentation and line ends. Positions it hands out are character positions as QString counts them
// (UTF-16 code units), never the UTF-8 byte positions Scintilla works in.
class CodeEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // "Courier New", 9 points (12 pixels on a 96 dpi screen), fixed pitch.
    static QFont defaultFont();
    // The line-number font: "Courier New", 11 pixels.
    static QFont defaultGutterFont();
    static constexpr int extraLineSpacing = 3;
    static constexpr int minimumGutterWidth = 25;
    static constexpr int gutterDigits = 3;
    static constexpr int maxScrollColumns = 2048;

    // Attaches a highlighter's lexer (nullptr for none), then puts back what attaching resets: the editor
    // font on every style (each style keeps its weight, slant and underline) and the gutter.
    void setHighlighter(QsciLexer* lexer);

    // Replaces the whole text with a new document's, which starts its own undo history. Lines are wrapped
    // after the text is in: wrapping while a large text is inserted costs seconds, afterwards only the
    // visible part.
    void loadText(const QString& text);

    // The font of the text. The lexers' own fonts follow HighlighterTable::setBaseFont; this one makes
    // the attached styles follow at once.
    void setEditorFont(const QFont& font);
    const QFont& editorFont() const { return font_; }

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

    // The text with the blanks at the end of each line removed: what goes into the document record.
    QString textTrimmed() const;
    // Removes spaces and tabs before every line end (LF, CR LF or CR) and at the end of the text.
    static QString trimTrailingBlanks(const QString& text);

private:
    long send(unsigned int message, long wParam = 0, long lParam = 0) const;
    void applyStyleFonts();
    void applyGutter();
    void updateGutterWidth();
    void updateScrollWidth();

    QFont font_;
    QFont gutterFont_;
    bool lineNumbersVisible_ = true;
};
