/*
 * Holds one highlighter per language, each joining a QScintilla lexer to a map from seven token
 * classes to that lexer's style numbers. The constructor adds the highlighters, lays the built-in
 * colours over the looks taken from the lexers, and then pushes everything into the lexers. Stored
 * attributes have no visible effect until setAttribute or applyAttributes writes them to the
 * styles. Fixed styles are written after the classes and so win wherever both name the same style.
 * The base font and the default paper and text colours fill in what an attribute leaves open, so
 * changing them means applying the attributes again.
 */
#include "editor/HighlighterTable.h"

#include "editor/CodeEditor.h"
#include "editor/Lexers.h"

#include <QSet>
#include <Qsci/qscilexer.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexertex.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintillabase.h>

#include <utility>

namespace {

using StyleMap = Highlighter::StyleMap;

// Colours the built-in settings use.
constexpr qint32 clBlack = syncolor::rgb(0, 0, 0);
constexpr qint32 clGreen = syncolor::rgb(0, 0x80, 0);
constexpr qint32 clNavy = syncolor::rgb(0, 0, 0x80);
constexpr qint32 clBlue = syncolor::rgb(0, 0, 0xFF);
constexpr qint32 clPurple = syncolor::rgb(0x80, 0, 0x80);
constexpr qint32 clMaroon = syncolor::rgb(0x80, 0, 0);
// Kept as a system colour number; applyToStyle turns it into a QColor each time the attribute is
// applied.
constexpr qint32 clMenuHighlight = syncolor::system(syncolor::MenuHighlight);

QFont styleFont(const QFont& base, bool bold, bool italic, bool underline, bool strikeOut)
{
    // An underlined or struck-out editor font stays so in every class.
    QFont font(base);
    // Bold and italic come from the arguments alone, so a bold base font is drawn with normal
    // weight in a class that is not bold.
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline || base.underline());
    font.setStrikeOut(strikeOut || base.strikeOut());
    return font;
}

void applyToStyle(QsciLexer& lexer, int style, const HighlighterAttribute& a, const QFont& base)
{
    // A class without a colour of its own shows the editor's text and paper colours, not the lexer's.
    const QColor fore = syncolor::toQColor(a.foreground);
    const QColor back = syncolor::toQColor(a.background);
    // The overload without a style number returns the colour given to setDefaultColor; the one
    // taking a style would bring back the lexer's own colour scheme. The same holds for the paper.
    lexer.setColor(fore.isValid() ? fore : lexer.defaultColor(), style);
    lexer.setPaper(back.isValid() ? back : lexer.defaultPaper(), style);
    lexer.setFont(styleFont(base, a.bold, a.italic, a.underline, a.strikeOut), style);
}

} // namespace

QString tokenClassName(TokenClass tokenClass)
{
    // There is no default case, so compilers that check enum switches can point out a class added
    // without a name.
    switch (tokenClass) {
    case TokenClass::Comment:
        return QStringLiteral("Comment");
    case TokenClass::Identifier:
        return QStringLiteral("Identifier");
    case TokenClass::Key:
        return QStringLiteral("Key");
    case TokenClass::Number:
        return QStringLiteral("Number");
    case TokenClass::String:
        return QStringLiteral("String");
    case TokenClass::Symbol:
        return QStringLiteral("Symbol");
    case TokenClass::Text:
        return QStringLiteral("Text");
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return {};
}

// Inverts tokenClassName by trying each class in turn, so the two cannot drift apart. The
// comparison is case-sensitive: "Comment" is found, "comment" gives nothing. It relies on the enum
// values running from 0 to TokenClassCount - 1.
std::optional<TokenClass> tokenClassFromName(QStringView name)
{
    for (int i = 0; i < TokenClassCount; ++i) {
        const auto tokenClass = TokenClass(i);
        if (name == tokenClassName(tokenClass)) {
            return tokenClass;
        }
    }
    return std::nullopt;
}

// ---- Highlighter

Highlighter::Highlighter(QString objectName, QString syntaxName, std::unique_ptr<QsciLexer> lexer, StyleMap styles)
    : objectName_(std::move(objectName)), syntaxName_(std::move(syntaxName)), lexer_(std::move(lexer)),
      styles_(std::move(styles))
{
    // Until told otherwise each class looks as the lexer draws its first style: its own colours ("none") and
    // its own bold, italic and underline.
    for (int i = 0; i < TokenClassCount; ++i) {
        // A class the lexer has no styles for keeps the default attribute; calling first() on its
        // empty list would be invalid.
        if (!styles_[std::size_t(i)].isEmpty()) {
            // Uses the members lexer_ and styles_, because the parameters were moved from in the
            // initialiser list.
            const QFont font = lexer_->defaultFont(styles_[std::size_t(i)].first());
            HighlighterAttribute& a = attributes_[std::size_t(i)];
            a.bold = font.bold();
            a.italic = font.italic();
            a.underline = font.underline();
        }
    }
}

// Defaulted here, where QsciLexer is a complete type: destroying or replacing the owned lexer
// needs its full definition.
Highlighter::Highlighter(Highlighter&&) noexcept = default;
Highlighter& Highlighter::operator=(Highlighter&&) noexcept = default;
Highlighter::~Highlighter() = default;

const HighlighterAttribute& Highlighter::attribute(TokenClass tokenClass) const
{
    // The enum value is the array index, and no range check is made.
    return attributes_[std::size_t(tokenClass)];
}

// Writing through this reference changes the stored attribute only. The lexer keeps its old look
// until the table applies the attributes, which is why addBuiltIns runs before applyAllAttributes.
HighlighterAttribute& Highlighter::attribute(TokenClass tokenClass)
{
    return attributes_[std::size_t(tokenClass)];
}

void Highlighter::setAttribute(TokenClass tokenClass, const HighlighterAttribute& attribute)
{
    // Stores without touching the lexer; HighlighterTable::setAttribute does both.
    attributes_[std::size_t(tokenClass)] = attribute;
}

const QList<int>& Highlighter::styles(TokenClass tokenClass) const
{
    return styles_[std::size_t(tokenClass)];
}

void Highlighter::addFixedStyle(QList<int> styles, const HighlighterAttribute& attribute)
{
    // Entries are applied in the order they were added, so for a style named twice the later one
    // wins.
    fixed_.push_back({std::move(styles), attribute});
}

// ---- HighlighterTable

HighlighterTable::HighlighterTable() : HighlighterTable(CodeEditor::defaultFont()) {}

HighlighterTable::HighlighterTable(const QFont& baseFont) : baseFont_(baseFont)
{
    // The object name is the key addBuiltIns looks highlighters up by, so the two places must
    // spell it alike. The order of the calls decides each highlighter's index.
    auto add = [this](const char* objectName, const char* syntaxName, std::unique_ptr<QsciLexer> lexer,
                      StyleMap styles) -> Highlighter& {
        return highlighters_.emplace_back(QString::fromLatin1(objectName), QString::fromLatin1(syntaxName),
                                          std::move(lexer), std::move(styles));
    };
    // Room for the sixteen highlighters added below, so none has to be moved while the table
    // fills.
    highlighters_.reserve(16);
    add("Cpp", "C/C++", std::make_unique<QsciLexerCPP>(), lexers::cFamilyStyles(true));
    add("Basic", "Basic", lexers::makeBasicLexer(), lexers::vbFamilyStyles());
    add("Csharp", "C#", std::make_unique<QsciLexerCSharp>(), lexers::cFamilyStyles(true));
    add("Java", "Java", std::make_unique<QsciLexerJava>(), lexers::cFamilyStyles(false));
    add("Pascal", "Pascal", std::make_unique<QsciLexerPascal>(), lexers::pascalStyles());
    add("Asp", "ASP", lexers::makeAspLexer(), lexers::vbFamilyStyles());
    add("Php", "PHP", lexers::makePhpLexer(), lexers::phpStyles());
    // Jsp is drawn by the JavaScript lexer with the C family's class map.
    add("Jsp", "Jsp", std::make_unique<QsciLexerJavaScript>(), lexers::cFamilyStyles(true));
    add("Html", "HTML", std::make_unique<QsciLexerHTML>(), lexers::markupStyles());
    add("Xml", "XML", std::make_unique<QsciLexerXML>(), lexers::markupStyles());
    add("Asm", "ASM", lexers::makeAsmLexer(), lexers::asmStyles());
    add("Sql", "SQL", std::make_unique<QsciLexerSQL>(), lexers::sqlStyles());
    add("Python", "Python", std::make_unique<QsciLexerPython>(), lexers::pythonStyles());
    add("Cobol", "Cobol", lexers::makeCobolLexer(), lexers::cobolStyles());
    add("Css", "CSS", std::make_unique<QsciLexerCSS>(), lexers::cssStyles());
    // Plain text goes through the TeX lexer, so it has styles and classes like the other
    // languages.
    add("Normaltext", "Text", std::make_unique<QsciLexerTeX>(), lexers::texStyles());

    // The order matters: the built-in settings look up highlighters that must already exist, and
    // only the final call carries the settings into the lexers.
    addBuiltIns();
    applyAllAttributes();
}

HighlighterTable::~HighlighterTable() = default;

void HighlighterTable::addBuiltIns()
{
    auto highlighter = [this](const char* objectName) -> Highlighter& {
        // The name must be one added by the constructor, since the -1 for an unknown name is not
        // checked before at().
        return at(indexOfObjectName(QString::fromLatin1(objectName)));
    };
    // Foreground only, or foreground with plain type ("style none").
    auto fore = [](Highlighter& h, TokenClass c, qint32 colour) { h.attribute(c).foreground = colour; };
    // Unlike fore, this also clears the bold, italic and underline that the Highlighter
    // constructor took from the lexer. So a C++ key is plain blue, while a Java key is blue with
    // the weight and slant of its lexer style.
    auto plainFore = [](Highlighter& h, TokenClass c, qint32 colour) {
        HighlighterAttribute& a = h.attribute(c);
        a.foreground = colour;
        a.bold = a.italic = a.underline = a.strikeOut = false;
    };
    auto fixedFore = [](qint32 colour) {
        // Starts from a default attribute, so apart from the foreground nothing is taken from the
        // lexer or from a class.
        HighlighterAttribute a;
        a.foreground = colour;
        return a;
    };

    // Some settings have no lexer style to go to and are left out: C++ floats and embedded assembler,
    // white space in HTML, SQL variables and exceptions, the SQL dialect and the COBOL area columns (the
    // COBOL lexer has them fixed).
    fore(highlighter("Csharp"), TokenClass::Comment, clGreen);

    Highlighter& cpp = highlighter("Cpp");
    plainFore(cpp, TokenClass::Comment, clGreen);
    fore(cpp, TokenClass::Identifier, clBlack);
    plainFore(cpp, TokenClass::Key, clBlue);
    // The preprocessor style gets its own colour without a token class, so changing a class does
    // not recolour it.
    cpp.addFixedStyle({QsciLexerCPP::PreProcessor}, fixedFore(clNavy));

    Highlighter& html = highlighter("Html");
    fore(html, TokenClass::Comment, clNavy);
    html.addFixedStyle({QsciLexerHTML::Entity, QsciLexerHTML::SGMLEntity}, fixedFore(clGreen));

    Highlighter& java = highlighter("Java");
    plainFore(java, TokenClass::Comment, clGreen);
    fore(java, TokenClass::Key, clBlue);
    fore(java, TokenClass::Number, clGreen);
    fore(java, TokenClass::String, clMenuHighlight);
    // Fixed styles are applied last, so documentation comments come out navy while the Comment
    // class is green.
    java.addFixedStyle(lexers::cDocComments(), fixedFore(clNavy));

    Highlighter& jsp = highlighter("Jsp");
    plainFore(jsp, TokenClass::Comment, clGreen);
    fore(jsp, TokenClass::Number, clBlue);
    fore(jsp, TokenClass::String, clMenuHighlight);

    Highlighter& asp = highlighter("Asp");
    plainFore(asp, TokenClass::Comment, clGreen);
    fore(asp, TokenClass::Identifier, clBlack);
    fore(asp, TokenClass::Key, clBlue);

    Highlighter& assembler = highlighter("Asm");
    plainFore(assembler, TokenClass::Comment, clGreen);
    fore(assembler, TokenClass::Number, clPurple);
    fore(assembler, TokenClass::String, clMaroon);
    fore(assembler, TokenClass::Symbol, clNavy);

    Highlighter& xml = highlighter("Xml");
    // With no colour of its own, the text follows the default text colour, and only the type style
    // is cleared.
    plainFore(xml, TokenClass::Text, syncolor::None);
    HighlighterAttribute& xmlComment = xml.attribute(TokenClass::Comment);
    // Resets the whole attribute first, so nothing from the lexer's comment style survives beside
    // the green and bold set next.
    xmlComment = HighlighterAttribute{};
    xmlComment.foreground = clGreen;
    xmlComment.bold = true;

    Highlighter& basic = highlighter("Basic");
    plainFore(basic, TokenClass::Comment, clGreen);
    fore(basic, TokenClass::Key, clNavy);

    Highlighter& sql = highlighter("Sql");
    plainFore(sql, TokenClass::Comment, clGreen);
    fore(sql, TokenClass::Identifier, clBlack);
    fore(sql, TokenClass::Number, clBlue);
    fore(sql, TokenClass::String, clMaroon);

    Highlighter& php = highlighter("Php");
    plainFore(php, TokenClass::Comment, clGreen);
    fore(php, TokenClass::Key, clNavy);
    fore(php, TokenClass::Number, clBlue);
    fore(php, TokenClass::String, clMenuHighlight);

    Highlighter& pascal = highlighter("Pascal");
    plainFore(pascal, TokenClass::Comment, clGreen);
    fore(pascal, TokenClass::Key, clBlue);
}

// Compares exactly, including case, and returns the first match or -1.
int HighlighterTable::indexOfSyntaxName(const QString& syntaxName) const
{
    for (int i = 0; i < count(); ++i) {
        if (at(i).syntaxName() == syntaxName) {
            return i;
        }
    }
    return -1;
}

// Works as indexOfSyntaxName does, on the other name: C# is "Csharp" here and "C#" there.
int HighlighterTable::indexOfObjectName(const QString& objectName) const
{
    for (int i = 0; i < count(); ++i) {
        if (at(i).objectName() == objectName) {
            return i;
        }
    }
    return -1;
}

void HighlighterTable::setAttribute(int index, TokenClass tokenClass, const HighlighterAttribute& attribute)
{
    Highlighter& h = at(index);
    // Stored as well as drawn, so a later applyAttributes, after a font change for example,
    // repeats the new look instead of the old one.
    h.setAttribute(tokenClass, attribute);
    for (int style : h.styles(tokenClass)) {
        applyToStyle(*h.lexer(), style, attribute, baseFont_);
    }
    // A fixed setting wins over the class that shares its style.
    for (const Highlighter::FixedStyle& fixed : h.fixedStyles()) {
        for (int style : fixed.styles) {
            // Only styles shared with this class were just overwritten, so only those need their
            // fixed look again. If Java's Comment class turns red, any documentation style in it
            // goes back to navy here.
            if (h.styles(tokenClass).contains(style)) {
                applyToStyle(*h.lexer(), style, fixed.attribute, baseFont_);
            }
        }
    }
}

void HighlighterTable::applyAttributes(int index)
{
    // Writes three layers, each over the one before: every described style, then the token
    // classes, then the fixed styles. Swapping them would let a general look hide a more specific
    // one.
    Highlighter& h = at(index);
    QsciLexer& lexer = *h.lexer();

    // Styles outside the seven classes take the base font with the lexer's own weight and slant.
    lexer.setDefaultFont(baseFont_);
    lexer.setFont(baseFont_, QsciScintillaBase::STYLE_DEFAULT);
    for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
        // QScintilla lexers return an empty description for style numbers they do not use.
        if (!lexer.description(style).isEmpty()) {
            const QFont own = lexer.defaultFont(style);
            // Strike-out is passed as false, yet styleFont still keeps it when the base font has
            // it.
            lexer.setFont(styleFont(baseFont_, own.bold(), own.italic(), own.underline(), false), style);
        }
    }
    for (int i = 0; i < TokenClassCount; ++i) {
        const auto tokenClass = TokenClass(i);
        for (int style : h.styles(tokenClass)) {
            applyToStyle(lexer, style, h.attribute(tokenClass), baseFont_);
        }
    }
    for (const Highlighter::FixedStyle& fixed : h.fixedStyles()) {
        for (int style : fixed.styles) {
            applyToStyle(lexer, style, fixed.attribute, baseFont_);
        }
    }
}

void HighlighterTable::applyAllAttributes()
{
    for (int i = 0; i < count(); ++i) {
        applyAttributes(i);
    }
}

void HighlighterTable::setBaseFont(const QFont& font)
{
    baseFont_ = font;
    // Each style holds its own copy of the font, so a new base font shows only once all styles are
    // written again.
    applyAllAttributes();
}

void HighlighterTable::setLook(const QFont& font, const QColor& paper, const QColor& text)
{
    // Only stored here: setPaperAndText applies the attributes with this font anyway, which saves
    // a second pass over all lexers.
    baseFont_ = font;
    setPaperAndText(paper, text);
}

void HighlighterTable::setPaperAndText(const QColor& paper, const QColor& text)
{
    for (int i = 0; i < count(); ++i) {
        Highlighter& h = at(i);
        QsciLexer& lexer = *h.lexer();
        // The defaults must be set before applyAttributes, because applyToStyle reads them for
        // classes without a colour of their own.
        lexer.setDefaultPaper(paper);
        lexer.setDefaultColor(text);
        // Set separately because applyAttributes gives STYLE_DEFAULT a font but, unless a class or
        // fixed style names it, no colour.
        lexer.setColor(text, QsciScintillaBase::STYLE_DEFAULT);
        applyAttributes(i); // the classes without colours of their own take the new ones
        // Every style takes the paper, except those of a class with a background of its own.
        QSet<int> own;
        // Collects the styles of the classes with an explicit background, so the loop below does
        // not paint over them.
        for (int c = 0; c < TokenClassCount; ++c) {
            if (h.attribute(TokenClass(c)).background != syncolor::None)
                own.unite(QSet<int>(h.styles(TokenClass(c)).cbegin(), h.styles(TokenClass(c)).cend()));
        }
        // Needed because applyAttributes sets only the font of styles outside the classes, which
        // would otherwise keep their former paper. STYLE_DEFAULT is named in the test so that it
        // gets the paper even without a description.
        for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
            if (!own.contains(style) &&
                (style == QsciScintillaBase::STYLE_DEFAULT || !lexer.description(style).isEmpty()))
                lexer.setPaper(paper, style);
        }
    }
}
