#pragma once

#include "editor/SynColorValue.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QsciLexer;

// The token classes whose colours and styles the user can change for each highlighter.
enum class TokenClass { Comment, Identifier, Key, Number, String, Symbol, Text };
inline constexpr int TokenClassCount = 7;

// "Comment", "Identifier", "Key", "Number", "String", "Symbol" or "Text".
QString tokenClassName(TokenClass tokenClass);
// The class of that exact name, or nothing.
std::optional<TokenClass> tokenClassFromName(QStringView name);

// Colours and style flags of one token class. Colours are stored values (see SynColorValue.h);
// syncolor::None leaves the lexer's own colour in place.
struct HighlighterAttribute
{
    qint32 background = syncolor::None;
    qint32 foreground = syncolor::None;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false; // kept and stored; Scintilla has no strike-out style to draw it with

    bool operator==(const HighlighterAttribute&) const = default;
};

// One highlighter: its names, the lexer that colours the text and the attributes of its token classes.
class Highlighter
{
public:
    // Scintilla style numbers of each token class, in TokenClass order.
    using StyleMap = std::array<QList<int>, TokenClassCount>;

    Highlighter(QString objectName, QString syntaxName, std::unique_ptr<QsciLexer> lexer, StyleMap styles);
    Highlighter(Highlighter&&) noexcept;
    Highlighter& operator=(Highlighter&&) noexcept;
    ~Highlighter();

    // The name under which the colour file and the menus know it ("Cpp", "Normaltext").
    const QString& objectName() const { return objectName_; }
    // The syntax name that selects it ("C/C++", "Text").
    const QString& syntaxName() const { return syntaxName_; }
    QsciLexer* lexer() const { return lexer_.get(); }

    const HighlighterAttribute& attribute(TokenClass tokenClass) const;
    // Stores the attribute; HighlighterTable::applyAttributes pushes it into the lexer.
    void setAttribute(TokenClass tokenClass, const HighlighterAttribute& attribute);
    HighlighterAttribute& attribute(TokenClass tokenClass);

    // The lexer styles that a token class colours.
    const QList<int>& styles(TokenClass tokenClass) const;

    // A fixed setting for styles outside the seven classes (preprocessor lines, documentation comments).
    struct FixedStyle
    {
        QList<int> styles;
        HighlighterAttribute attribute;
    };
    const std::vector<FixedStyle>& fixedStyles() const { return fixed_; }
    void addFixedStyle(QList<int> styles, const HighlighterAttribute& attribute);

private:
    QString objectName_;
    QString syntaxName_;
    std::unique_ptr<QsciLexer> lexer_;
    StyleMap styles_;
    std::array<HighlighterAttribute, TokenClassCount> attributes_;
    std::vector<FixedStyle> fixed_;
};

// The sixteen highlighters of the main editor, each with its built-in colours applied to its lexer.
// The table owns the lexers; the editor only borrows the one it shows.
class HighlighterTable
{
public:
    explicit HighlighterTable(const QFont& baseFont);
    HighlighterTable();
    HighlighterTable(const HighlighterTable&) = delete;
    HighlighterTable& operator=(const HighlighterTable&) = delete;
    ~HighlighterTable();

    int count() const { return int(highlighters_.size()); }
    // Exact, case-sensitive match on the syntax names; -1 for any other string.
    int indexOfSyntaxName(const QString& syntaxName) const;
    // Exact match on the object names ("Cpp", "Normaltext"); -1 for any other string.
    int indexOfObjectName(const QString& objectName) const;

    Highlighter& at(int index) { return highlighters_.at(std::size_t(index)); }
    const Highlighter& at(int index) const { return highlighters_.at(std::size_t(index)); }
    QsciLexer* lexer(int index) const { return at(index).lexer(); }

    // Stores one attribute and shows it at once.
    void setAttribute(int index, TokenClass tokenClass, const HighlighterAttribute& attribute);
    // Pushes the stored attributes of one highlighter, or of all, into the lexers.
    void applyAttributes(int index);
    void applyAllAttributes();

    // Every style of every lexer takes this font; bold, italic and underline still come from the attributes.
    void setBaseFont(const QFont& font);
    const QFont& baseFont() const { return baseFont_; }
    // The editor's background and text colour: every style without a background of its own takes the
    // paper.
    void setPaperAndText(const QColor& paper, const QColor& text);
    // Both at once: the lexers' styles are set once.
    void setLook(const QFont& font, const QColor& paper, const QColor& text);

private:
    void addBuiltIns();

    QFont baseFont_;
    std::vector<Highlighter> highlighters_;
};
