/*
 * Checks a QScintilla code editor and the table of highlighters that colours its text. Small
 * helpers ask Scintilla what it holds for a style, so a test can compare what was put into a lexer
 * with what reached the editor. Settings travel from stored colour numbers to attributes of token
 * classes, from there to the lexer's styles, and into an editor once setHighlighter has attached
 * that lexer. Two tests keep a static table across their data rows, so they must only read it; the
 * tests that change attributes or fonts build their own.
 */
#include "editor/CodeEditor.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColorValue.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexersql.h>

#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <QtTest>

#include <cstdlib>

namespace {

// Scintilla packs a colour as 0x00BBGGRR, with red in the low byte, while QColor takes red first.
// For example 0x00336699 comes back as red 0x99, green 0x66, blue 0x33.
QColor styleFore(const CodeEditor& editor, int style)
{
    const auto bgr = quint32(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, ulong(style)));
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor styleBack(const CodeEditor& editor, int style)
{
    // Same byte order as in styleFore: the low byte is red, so the shifts must not be swapped.
    const auto bgr = quint32(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, ulong(style)));
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QString styleFamily(const CodeEditor& editor, int style)
{
    // Scintilla writes the name into the caller's memory, so the buffer has to be large enough for
    // the name and its closing NUL. Zeroing it first gives an empty string if nothing is written.
    char buffer[256] = {};
    editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, ulong(style), static_cast<void*>(buffer));
    return QString::fromLatin1(buffer);
}

// Serves the queries that need only a style number and return a plain number, such as size, italic
// and underline. Flags come back as zero or non-zero.
long styleLong(const CodeEditor& editor, unsigned int message, int style)
{
    return editor.SendScintilla(message, ulong(style));
}

// QScintilla passes Qt's weight to Scintilla as a negative number, so SCI_STYLEGETBOLD cannot tell.
bool styleBold(const CodeEditor& editor, int style)
{
    // Dropping the sign lets the weight be compared on Qt's own scale: -700 counts as bold, -400
    // does not.
    return std::abs(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, ulong(style))) >= QFont::DemiBold;
}

// A lexer returns an empty description for a style number it does not use, so the filter leaves
// the styles that belong to the language. The numbers may have gaps, which is why the scan goes up
// to STYLE_MAX instead of stopping at the first empty one.
QList<int> describedStyles(const QsciLexer& lexer)
{
    QList<int> styles;
    for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
        if (!lexer.description(style).isEmpty()) {
            styles << style;
        }
    }
    return styles;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its data by name:
// colourValues_data fills the rows and colourValues runs once for each. Renaming one without the
// other breaks the pair, and QFETCH then finds no data.
class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    void colourValues_data();
    void colourValues();
    void colourValueFromQColor();

    void syntaxNames_data();
    void syntaxNames();
    void tokenClassNames();

    void builtInSettings_data();
    void builtInSettings();
    void attributeReachesItsStylesOnly_data();
    void attributeReachesItsStylesOnly();
    void baseFontReachesEveryStyle();
    void lexersColourTokens_data();
    void lexersColourTokens();

    void editorSettings();
    void caretInCharacters_data();
    void caretInCharacters();
    void highlighterSwitchKeepsEditorFont();
    void changeFinishesTheLayout();
    void trimTrailingBlanks_data();
    void trimTrailingBlanks();
};

// ---- colour values

void TestEditor::colourValues_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QColor>("expected"); // invalid: no colour of its own

    // A palette in which every role has its own colour, so that each system index must find the right one.
    const QColor base(1, 2, 3), text(4, 5, 6), button(7, 8, 9), highlight(10, 11, 12), link(13, 14, 15),
        grayText(16, 17, 18), tipBase(19, 20, 21);
    // The plain numbers are easier to follow in hex: 32768 is 0x8000, so the middle byte gives
    // green 128; 16711680 is 0xFF0000, so the third byte gives blue 255; 128 sits in the low byte
    // and is red.
    QTest::newRow("black") << qint32(0) << QColor(0, 0, 0);
    QTest::newRow("clGreen") << qint32(32768) << QColor(0, 128, 0);
    QTest::newRow("clBlue") << qint32(16711680) << QColor(0, 0, 255);
    QTest::newRow("clMaroon, red in the low byte") << qint32(128) << QColor(128, 0, 0);
    QTest::newRow("0x00BBGGRR") << qint32(0x00336699) << QColor(0x99, 0x66, 0x33);
    QTest::newRow("white") << qint32(0x00FFFFFF) << QColor(255, 255, 255);
    // A top byte of 2 still carries an RGB value below it, so this must give the same colour as
    // the row with 0x00336699.
    QTest::newRow("palette-relative rgb") << qint32(0x02336699) << QColor(0x99, 0x66, 0x33);
    QTest::newRow("window") << syncolor::system(5) << base;
    QTest::newRow("window text") << syncolor::system(8) << text;
    QTest::newRow("button face") << syncolor::system(15) << button;
    QTest::newRow("highlight") << syncolor::system(13) << highlight;
    // As an unsigned number this is 0x8000001D, the system flag in the top bit with index 29. It
    // must find the same palette colour as index 13.
    QTest::newRow("clMenuHighlight as stored") << qint32(-2147483619) << highlight;
    QTest::newRow("hot light") << syncolor::system(26) << link;
    QTest::newRow("gray text") << syncolor::system(17) << grayText;
    QTest::newRow("info background") << syncolor::system(24) << tipBase;
    // Index 25 lies between valid ones and 31 lies beyond them; both must give an invalid colour
    // and not that of a neighbour.
    QTest::newRow("unused system index 25") << syncolor::system(25) << QColor();
    QTest::newRow("system index past the table") << syncolor::system(31) << QColor();
    // 536870911 is 0x1FFFFFFF, and 520159231 in the next row is 0x1F00FFFF. Both have the top byte
    // 0x1F, and neither may be read as an RGB value from its lower bytes.
    QTest::newRow("clNone") << qint32(536870911) << QColor();
    QTest::newRow("none-flagged 0x1F00FFFF") << qint32(520159231) << QColor();
    QTest::newRow("clDefault") << qint32(0x20000000) << QColor();
    QTest::newRow("palette index") << qint32(0x01000005) << QColor();
}

void TestEditor::colourValues()
{
    QFETCH(qint32, value);
    QFETCH(QColor, expected);

    // These numbers must match the ones in colourValues_data, because a row names its expected
    // colour by value and not by palette role.
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Text, QColor(4, 5, 6));
    palette.setColor(QPalette::Button, QColor(7, 8, 9));
    palette.setColor(QPalette::Highlight, QColor(10, 11, 12));
    palette.setColor(QPalette::Link, QColor(13, 14, 15));
    // Must follow the line that sets Text without a group, since that one writes the colour for
    // all groups, the disabled one included. In the other order gray text would come out as (4, 5,
    // 6).
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(16, 17, 18));
    palette.setColor(QPalette::ToolTipBase, QColor(19, 20, 21));
    // No row expects this colour. It is there so that the "window" row fails if system index 5 is
    // resolved to the Window role instead of Base.
    palette.setColor(QPalette::Window, QColor(22, 23, 24));

    const QColor actual = syncolor::toQColor(value, palette);
    // Validity is compared first because an invalid QColor still reports black from rgb(). Without
    // this check, "no colour" and real black could not be told apart.
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(actual.rgb(), expected.rgb());
    }
}

void TestEditor::colourValueFromQColor()
{
    QCOMPARE(syncolor::fromQColor(QColor(0x99, 0x66, 0x33)), qint32(0x00336699));
    QCOMPARE(syncolor::fromQColor(QColor(0, 128, 0)), qint32(32768));
    // An invalid colour is stored as None, the counterpart of None turning into an invalid colour
    // in the other direction.
    QCOMPARE(syncolor::fromQColor(QColor()), syncolor::None);
    // Three different channels make a swap of red and blue in either direction visible; a gray
    // would survive it unnoticed.
    const QColor round = syncolor::toQColor(syncolor::fromQColor(QColor(200, 100, 50)));
    QCOMPARE(round, QColor(200, 100, 50));
}

// ---- syntax names

void TestEditor::syntaxNames_data()
{
    QTest::addColumn<QString>("syntaxName");
    QTest::addColumn<QString>("objectName"); // empty: selects nothing

    // One pair for each of the 16 highlighters that syntaxNames counts, so a new highlighter needs
    // a row here as well as a new count there. The two names often differ: "C/C++" belongs to
    // "Cpp" and "Text" to "Normaltext".
    const std::pair<const char*, const char*> selecting[] = {
        {"C/C++", "Cpp"},     {"Basic", "Basic"}, {"C#", "Csharp"}, {"Java", "Java"},
        {"Pascal", "Pascal"}, {"ASP", "Asp"},     {"PHP", "Php"},   {"Jsp", "Jsp"},
        {"HTML", "Html"},     {"XML", "Xml"},     {"ASM", "Asm"},   {"SQL", "Sql"},
        {"Python", "Python"}, {"Cobol", "Cobol"}, {"CSS", "Css"},   {"Text", "Normaltext"},
    };
    for (const auto& [syntax, object] : selecting) {
        QTest::newRow(syntax) << QString::fromLatin1(syntax) << QString::fromLatin1(object);
    }
    // Near misses that show the lookup is exact: object names such as "Cpp", other letter case
    // such as "JSP" for "Jsp", a trailing blank in "HTML ", and the empty string. Loosening the
    // comparison would make some of these select a highlighter.
    const char* const selectingNothing[] = {"Normaltext", "VB",    "JSP",    "Wrong", "",      "Auto Select", "VC++",
                                            "Delphi",     "c/c++", "python", "TEXT",  "HTML ", "Cpp",         "Html"};
    for (const char* name : selectingNothing) {
        QTest::newRow(qPrintable(QStringLiteral("no match: '%1'").arg(QString::fromLatin1(name))))
            << QString::fromLatin1(name) << QString();
    }
}

void TestEditor::syntaxNames()
{
    QFETCH(QString, syntaxName);
    QFETCH(QString, objectName);

    // Built on the first row and kept for the rest, which works because the lookups below change
    // nothing. Being local, it is created only after the application object exists.
    static HighlighterTable table;
    QCOMPARE(table.count(), 16);
    const int index = table.indexOfSyntaxName(syntaxName);
    if (objectName.isEmpty()) {
        QCOMPARE(index, -1);
        return;
    }
    // Has to pass before at(index) is used, as -1 is the answer for an unknown name. The checks
    // after it go round in a circle: syntax name to index, index to both names, object name back
    // to the same index.
    QVERIFY(index >= 0);
    QCOMPARE(table.at(index).objectName(), objectName);
    QCOMPARE(table.at(index).syntaxName(), syntaxName);
    QCOMPARE(table.indexOfObjectName(objectName), index);
}

void TestEditor::tokenClassNames()
{
    // Listed in the order of the TokenClass values, because the loop turns the position into the
    // class. A class added to the enum needs its name here at the same position, or the loop reads
    // past the end of the array.
    const char* const names[] = {"Comment", "Identifier", "Key", "Number", "String", "Symbol", "Text"};
    for (int i = 0; i < TokenClassCount; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        QCOMPARE(tokenClassName(TokenClass(i)), name);
        QCOMPARE(tokenClassFromName(name), std::optional<TokenClass>(TokenClass(i)));
    }
    // The lookup respects letter case and takes whole names only: "comment" is not "Comment", and
    // "Keyword" is not "Key".
    QCOMPARE(tokenClassFromName(u"comment"), std::nullopt);
    QCOMPARE(tokenClassFromName(u"Keyword"), std::nullopt);
}

// ---- built-in settings

void TestEditor::builtInSettings_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("foreground"); // invalid: the lexer's own default
    QTest::addColumn<bool>("bold");

    const QColor green(0, 128, 0), navy(0, 0, 128), blue(0, 0, 255), purple(128, 0, 128), maroon(128, 0, 0),
        black(0, 0, 0);
    // Taken from the running application's palette, because these colours are stored as a system
    // colour and depend on the desktop theme. A fixed RGB value would pass on some machines only.
    const QColor menuHighlight = QApplication::palette().color(QPalette::Highlight);
    QTest::newRow("Cpp comment") << "Cpp" << int(QsciLexerCPP::Comment) << green << false;
    QTest::newRow("Cpp line comment") << "Cpp" << int(QsciLexerCPP::CommentLine) << green << false;
    QTest::newRow("Cpp key, plain") << "Cpp" << int(QsciLexerCPP::Keyword) << blue << false;
    QTest::newRow("Cpp identifier") << "Cpp" << int(QsciLexerCPP::Identifier) << black << false;
    QTest::newRow("Cpp directive") << "Cpp" << int(QsciLexerCPP::PreProcessor) << navy << false;
    QTest::newRow("Csharp comment") << "Csharp" << int(QsciLexerCPP::Comment) << green << false;
    QTest::newRow("Java doc comment") << "Java" << int(QsciLexerCPP::CommentDoc) << navy << false;
    QTest::newRow("Java comment") << "Java" << int(QsciLexerCPP::CommentLine) << green << false;
    QTest::newRow("Java number") << "Java" << int(QsciLexerCPP::Number) << green << false;
    QTest::newRow("Java string") << "Java" << int(QsciLexerCPP::DoubleQuotedString) << menuHighlight << false;
    QTest::newRow("Jsp number") << "Jsp" << int(QsciLexerCPP::Number) << blue << false;
    QTest::newRow("Html comment") << "Html" << int(QsciLexerHTML::HTMLComment) << navy << false;
    QTest::newRow("Html entity") << "Html" << int(QsciLexerHTML::Entity) << green << false;
    QTest::newRow("Xml comment, bold") << "Xml" << int(QsciLexerHTML::HTMLComment) << green << true;
    // Where no named constant is used, the style is the lexer's own number. A renumbered style
    // must be changed here and in the other data functions that use plain numbers.
    QTest::newRow("Basic comment") << "Basic" << 1 << green << false;
    QTest::newRow("Basic key keeps its bold") << "Basic" << 3 << navy << true;
    QTest::newRow("Asp key") << "Asp" << 3 << blue << true;
    QTest::newRow("Asm number") << "Asm" << 2 << purple << false;
    QTest::newRow("Asm string") << "Asm" << 3 << maroon << false;
    QTest::newRow("Asm symbol") << "Asm" << 4 << navy << false;
    QTest::newRow("Sql string") << "Sql" << int(QsciLexerSQL::SingleQuotedString) << maroon << false;
    QTest::newRow("Sql number") << "Sql" << int(QsciLexerSQL::Number) << blue << false;
    QTest::newRow("Php key") << "Php" << 121 << navy << true;
    QTest::newRow("Php string") << "Php" << 119 << menuHighlight << false;
    QTest::newRow("Pascal comment") << "Pascal" << 2 << green << false;
    // The invalid QColor tells builtInSettings to expect the lexer's default colour instead of a
    // fixed one.
    QTest::newRow("Python comment, the editor's text colour")
        << "Python" << int(QsciLexerPython::Comment) << QColor() << false;
    QTest::newRow("Css comment, the editor's text colour") << "Css" << 9 << QColor() << false;
}

void TestEditor::builtInSettings()
{
    QFETCH(QString, object);
    QFETCH(int, style);
    QFETCH(QColor, foreground);
    QFETCH(bool, bold);

    HighlighterTable table;
    const int index = table.indexOfObjectName(object);
    QVERIFY(index >= 0);
    QsciLexer& lexer = *table.lexer(index);
    // Guards against a wrong style number in a row. An unused style could simply show the
    // defaults, and a row that expects the default colour would then pass without testing
    // anything.
    QVERIFY(!lexer.description(style).isEmpty());

    // A class without a colour of its own shows the editor's text colour.
    const QColor expected = foreground.isValid() ? foreground : lexer.defaultColor();
    QCOMPARE(lexer.color(style).rgb(), expected.rgb());
    QCOMPARE(lexer.font(style).bold(), bold);

    // What the lexer holds is what an editor showing it draws.
    CodeEditor editor;
    // The editor is declared after the table and so is destroyed before it, which keeps the
    // attached lexer's table alive as long as the editor shows it.
    editor.setHighlighter(&lexer);
    QCOMPARE(styleFore(editor, style).rgb(), expected.rgb());
    QCOMPARE(styleBold(editor, style), bold);
}

void TestEditor::attributeReachesItsStylesOnly_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("tokenClass");
    // Only a lower bound: the class may cover more styles than a row lists. The full set is read
    // from the highlighter in the test.
    QTest::addColumn<QList<int>>("mustInclude"); // styles the class must cover

    QTest::newRow("Cpp string") << "Cpp" << int(TokenClass::String)
                                << QList<int>{QsciLexerCPP::DoubleQuotedString, QsciLexerCPP::SingleQuotedString};
    QTest::newRow("Cpp symbol") << "Cpp" << int(TokenClass::Symbol) << QList<int>{QsciLexerCPP::Operator};
    QTest::newRow("Basic key") << "Basic" << int(TokenClass::Key) << QList<int>{3};
    QTest::newRow("Php identifier") << "Php" << int(TokenClass::Identifier) << QList<int>{123};
    QTest::newRow("Cobol comment") << "Cobol" << int(TokenClass::Comment) << QList<int>{1, 2};
    QTest::newRow("Normaltext comment") << "Normaltext" << int(TokenClass::Comment) << QList<int>{0};
    QTest::newRow("Html identifier") << "Html" << int(TokenClass::Identifier) << QList<int>{QsciLexerHTML::Attribute};
}

void TestEditor::attributeReachesItsStylesOnly()
{
    QFETCH(QString, object);
    QFETCH(int, tokenClass);
    QFETCH(QList<int>, mustInclude);

    HighlighterTable table;
    const int index = table.indexOfObjectName(object);
    QsciLexer& lexer = *table.lexer(index);
    const auto cls = TokenClass(tokenClass);
    // Taken once, before the change, and used for both halves of the test: these styles must
    // change, and the lexer's remaining described styles must not.
    const QList<int> covered = table.at(index).styles(cls);
    for (int style : mustInclude) {
        QVERIFY2(covered.contains(style), qPrintable(QString::number(style)));
    }

    CodeEditor editor;
    editor.setHighlighter(&lexer);
    // The state of the other styles has to be recorded with the lexer already attached and before
    // the attribute is set, or there is nothing to compare with afterwards.
    QMap<int, QColor> otherColours;
    QMap<int, bool> otherItalic;
    for (int style : describedStyles(lexer)) {
        if (!covered.contains(style)) {
            otherColours[style] = styleFore(editor, style);
            otherItalic[style] = styleLong(editor, QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0;
        }
    }

    // All flags are switched on and the two colours differ, so a flag that is not passed on, or a
    // mix-up of text and background, shows in the checks below.
    HighlighterAttribute attribute;
    attribute.foreground = syncolor::rgb(1, 2, 3);
    attribute.background = syncolor::rgb(4, 5, 6);
    attribute.bold = true;
    attribute.italic = true;
    attribute.underline = true;
    attribute.strikeOut = true;
    // Goes through the table, and nothing is called on the editor afterwards: this one call has to
    // update both the lexer and the editor attached to it.
    table.setAttribute(index, cls, attribute);
    QCOMPARE(table.at(index).attribute(cls), attribute);

    // The attached editor shows the change at once, on every style of the class...
    for (int style : covered) {
        QCOMPARE(styleFore(editor, style), QColor(1, 2, 3));
        QCOMPARE(styleBack(editor, style), QColor(4, 5, 6));
        QVERIFY(styleBold(editor, style));
        QVERIFY(styleLong(editor, QsciScintillaBase::SCI_STYLEGETITALIC, style));
        QVERIFY(styleLong(editor, QsciScintillaBase::SCI_STYLEGETUNDERLINE, style));
        // An attribute holds colours and flags but no font family, so changing it must leave the
        // family alone.
        QCOMPARE(styleFamily(editor, style), QStringLiteral("Courier New"));
    }
    // ...and on no other style.
    for (auto it = otherColours.cbegin(); it != otherColours.cend(); ++it) {
        QCOMPARE(styleFore(editor, it.key()), it.value());
        QCOMPARE(styleLong(editor, QsciScintillaBase::SCI_STYLEGETITALIC, it.key()) != 0, otherItalic[it.key()]);
    }

    // Back to "none": the editor's text and paper colours show; the flags are kept, strike-out included.
    attribute.foreground = syncolor::None;
    attribute.background = syncolor::None;
    // The second route: the attribute is changed on the highlighter itself and applyAttributes
    // then carries it to the lexer. The editor is checked after both calls.
    table.at(index).setAttribute(cls, attribute);
    table.applyAttributes(index);
    for (int style : covered) {
        // Compared through rgb() because QColor's own equality also looks at the colour model and
        // not just at the channels.
        QCOMPARE(styleFore(editor, style).rgb(), lexer.defaultColor().rgb());
        QCOMPARE(styleBack(editor, style).rgb(), lexer.defaultPaper().rgb());
    }
    // Scintilla styles have no strike-out, so the editor cannot be asked for it; the stored
    // attribute is the only place where the flag can be checked.
    QVERIFY(table.at(index).attribute(cls).strikeOut);
}

void TestEditor::baseFontReachesEveryStyle()
{
    HighlighterTable table;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(14);
    // One call must reach all highlighters in the table, none of which is attached to an editor
    // here; the loop reads the lexers directly.
    table.setBaseFont(font);

    for (int i = 0; i < table.count(); ++i) {
        const Highlighter& h = table.at(i);
        const QList<int> styles = describedStyles(*h.lexer());
        // With an empty list the loop over the styles would pass without checking a single font.
        QVERIFY2(!styles.isEmpty(), qPrintable(h.objectName()));
        for (int style : styles) {
            const QFont actual = h.lexer()->font(style);
            // QFont::family() gives the name that was asked for, so this holds even where the font
            // is not installed.
            QVERIFY2(actual.family() == font.family() && actual.pointSize() == 14,
                     qPrintable(h.objectName() + QLatin1Char(' ') + QString::number(style)));
        }
        QCOMPARE(h.lexer()->defaultFont().family(), font.family());
        // Each class keeps its own weight and slant.
        for (int c = 0; c < TokenClassCount; ++c) {
            const auto cls = TokenClass(c);
            for (int style : h.styles(cls)) {
                QCOMPARE(h.lexer()->font(style).bold(), h.attribute(cls).bold);
                QCOMPARE(h.lexer()->font(style).italic(), h.attribute(cls).italic);
            }
        }
    }
    // The loop above compares the font with the attribute and would also pass if both had lost
    // their bold. XML comments are bold in the built-in settings, so this shows that the weight
    // survived.
    QVERIFY(table.lexer(table.indexOfObjectName(QStringLiteral("Xml")))->font(QsciLexerHTML::HTMLComment).bold());
}

void TestEditor::lexersColourTokens_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("tokenClass");

    // The offset counts characters from 0 and picks the one whose style is looked up. In "int x =
    // 1; // c" offset 0 is the "i" of the key, 8 the digit and 11 the first slash.
    auto row = [](const char* name, const char* syntax, const char* text, int offset, TokenClass c) {
        QTest::newRow(name) << QString::fromLatin1(syntax) << QString::fromLatin1(text) << offset << int(c);
    };
    row("C/C++ key", "C/C++", "int x = 1; // c", 0, TokenClass::Key);
    row("C/C++ number", "C/C++", "int x = 1; // c", 8, TokenClass::Number);
    row("C/C++ comment", "C/C++", "int x = 1; // c", 11, TokenClass::Comment);
    row("Basic key", "Basic", "Dim x ' note", 0, TokenClass::Key);
    row("Basic comment", "Basic", "Dim x ' note", 8, TokenClass::Comment);
    row("ASP key", "ASP", "If x Then Response.Write \"hi\"", 0, TokenClass::Key);
    row("ASP object", "ASP", "Set o = Server", 8, TokenClass::Key);
    row("ASP string", "ASP", "If x Then Response.Write \"hi\"", 26, TokenClass::String);
    // The PHP texts have no opening tag, so the lexer has to treat the text as script from its
    // first character.
    row("PHP variable", "PHP", "$a = 10; // c", 0, TokenClass::Identifier);
    row("PHP number", "PHP", "$a = 10; // c", 5, TokenClass::Number);
    row("PHP comment", "PHP", "$a = 10; // c", 10, TokenClass::Comment);
    row("PHP key", "PHP", "echo 'x';", 0, TokenClass::Key);
    row("PHP string", "PHP", "echo 'x';", 6, TokenClass::String);
    row("ASM instruction", "ASM", "mov eax, 1 ; c", 0, TokenClass::Key);
    row("ASM number", "ASM", "mov eax, 1 ; c", 9, TokenClass::Number);
    row("ASM comment", "ASM", "mov eax, 1 ; c", 12, TokenClass::Comment);
    row("Cobol verb", "Cobol", "       MOVE A TO B.", 8, TokenClass::Key);
    // In fixed-format Cobol an asterisk in column 7 makes the line a comment. Six blanks put it
    // there, and offset 8 is the "n" of the note. The row above starts its verb in column 8 for
    // the same reason.
    row("Cobol comment line", "Cobol", "      * note", 8, TokenClass::Comment);
    row("Text command", "Text", "\\input{A} % note", 1, TokenClass::Key);
    row("Text comment", "Text", "\\input{A} % note", 13, TokenClass::Comment);
    row("Python key", "Python", "def f(): return 'x'", 0, TokenClass::Key);
    row("Python string", "Python", "def f(): return 'x'", 17, TokenClass::String);
    row("SQL key", "SQL", "select 'a' from t -- c", 0, TokenClass::Key);
    row("SQL string", "SQL", "select 'a' from t -- c", 8, TokenClass::String);
    row("SQL comment", "SQL", "select 'a' from t -- c", 21, TokenClass::Comment);
    row("HTML tag", "HTML", "<p class=\"a\">x</p>", 1, TokenClass::Key);
    row("HTML attribute", "HTML", "<p class=\"a\">x</p>", 4, TokenClass::Identifier);
    row("HTML string", "HTML", "<p class=\"a\">x</p>", 10, TokenClass::String);
    row("XML comment", "XML", "<a><!-- c --></a>", 6, TokenClass::Comment);
    row("Jsp key", "Jsp", "var s = \"x\";", 0, TokenClass::Key);
    row("CSS comment", "CSS", "p { color: red; } /* c */", 20, TokenClass::Comment);
    row("Pascal key", "Pascal", "begin x := 'a' end;", 0, TokenClass::Key);
    row("Java string", "Java", "String s = \"x\";", 12, TokenClass::String);
    row("C# key", "C#", "public class A {}", 0, TokenClass::Key);
}

// Each lexer is wired to the right Scintilla lexer and keyword lists, and its tokens land in the styles
// that its token classes cover.
void TestEditor::lexersColourTokens()
{
    QFETCH(QString, syntax);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, tokenClass);

    // Shared by all rows, as nothing here changes an attribute or a font. The editor is new for
    // each row, so the lexer moves from one editor to the next.
    static HighlighterTable table;
    const int index = table.indexOfSyntaxName(syntax);
    QVERIFY(index >= 0);
    CodeEditor editor;
    editor.setHighlighter(table.lexer(index));
    editor.setText(text);
    // Scintilla normally styles text only when it is about to be drawn. This editor is never
    // shown, so the styling must be forced before a style can be read.
    editor.recolor();
    // SCI_GETSTYLEAT expects a byte position in the UTF-8 text, hence the conversion from the
    // character offset.
    const int style =
        int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, ulong(editor.positionFromOffset(offset))));
    const QList<int> covered = table.at(index).styles(TokenClass(tokenClass));
    QVERIFY2(covered.contains(style), qPrintable(QStringLiteral("style %1 of '%2'").arg(style).arg(text.mid(offset))));
}

// ---- the editor

void TestEditor::editorSettings()
{
    // No highlighter is attached, so these are the settings a new editor has by itself.
    CodeEditor editor;
    QCOMPARE(editor.objectName(), QStringLiteral("SynEdit1"));
    QVERIFY(editor.isUtf8());
    QCOMPARE(editor.wrapMode(), QsciScintilla::WrapWord);
    QVERIFY(!editor.indentationsUseTabs());
    QVERIFY(editor.autoIndent());
    QVERIFY(editor.tabIndents());
    QVERIFY(editor.backspaceUnindents());
    QCOMPARE(editor.edgeMode(), QsciScintilla::EdgeNone);
    QCOMPARE(editor.eolMode(), QsciScintilla::EolUnix);
    QCOMPARE(editor.extraAscent() + editor.extraDescent(), 3);
    QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_GETUNDOCOLLECTION));
    QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTHTRACKING));

    QCOMPARE(styleFamily(editor, QsciScintillaBase::STYLE_DEFAULT), QStringLiteral("Courier New"));
    QCOMPARE(styleLong(editor, QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::STYLE_DEFAULT), 9L);
    QVERIFY(CodeEditor::defaultFont().fixedPitch());
    // The font is fixed pitch, so the width of one "M" stands for any column. The scroll range
    // must start at 2048 such columns; with tracking on, longer lines can widen it.
    const long charWidth =
        editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, uintptr_t(QsciScintillaBase::STYLE_DEFAULT), "M");
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH), charWidth * 2048);

    // Gutter: line numbers in the gutter font, at least 25 pixels, growing past three digits.
    QVERIFY(editor.marginLineNumbers(0));
    QCOMPARE(styleFamily(editor, QsciScintillaBase::STYLE_LINENUMBER), QStringLiteral("Courier New"));
    const int narrow = editor.marginWidth(0);
    QVERIFY(narrow >= 25);
    // 12345 line feeds make 12346 lines, so the numbers need five digits. The wait allows the
    // gutter to be widened from the event loop instead of inside setText.
    editor.setText(QString(12345, u'\n'));
    QTRY_VERIFY(editor.marginWidth(0) > narrow);
    editor.setLineNumbersVisible(false);
    QCOMPARE(editor.marginWidth(0), 0);
    editor.setLineNumbersVisible(true);
    // Showing the numbers again must bring back the width for five digits, not the narrow one the
    // editor started with.
    QVERIFY(editor.marginWidth(0) > narrow);

    // CR LF text is kept as given; new lines end in LF.
    editor.setText(QStringLiteral("a\r\nb"));
    QCOMPARE(editor.text(), QStringLiteral("a\r\nb"));
}

void TestEditor::caretInCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("offsetAfter"); // where the caret ends up

    // Offsets start at 0 and count UTF-16 units as QString does; lines and columns start at 1. The
    // accented and Japanese letters take two and three bytes in UTF-8, so a byte position used by
    // mistake shows: the caret after é is at offset 2 but at byte 3.
    const QString mixed = QStringLiteral("héllo\n日本語");
    QTest::newRow("start") << mixed << 0 << 1 << 1 << 0;
    QTest::newRow("after é") << mixed << 2 << 1 << 3 << 2;
    QTest::newRow("end of first line") << mixed << 5 << 1 << 6 << 5;
    QTest::newRow("start of second line") << mixed << 6 << 2 << 1 << 6;
    QTest::newRow("after 本") << mixed << 8 << 2 << 3 << 8;
    QTest::newRow("end of text") << mixed << 9 << 2 << 4 << 9;
    QTest::newRow("past the end") << mixed << 100 << 2 << 4 << 9;
    QTest::newRow("negative") << mixed << -3 << 1 << 1 << 0;
    QTest::newRow("CR LF line end") << QStringLiteral("ab\r\ncd") << 5 << 2 << 2 << 5;
    // The emoji is one character on screen but two UTF-16 units, so "y" is at offset 3 and column
    // 4. In UTF-8 the pair takes four bytes, which puts the same place at byte 5.
    QTest::newRow("after a surrogate pair") << QStringLiteral("x😀y") << 3 << 1 << 4 << 3;
    const QString lines = QStringLiteral("ab\n😀😀\r\ncd");
    QTest::newRow("surrogate pairs on a later line") << lines << 5 << 2 << 3 << 5;
    QTest::newRow("third line after CR LF") << lines << 10 << 3 << 2 << 10;
    QTest::newRow("past the end of a later line") << lines << 50 << 3 << 3 << 11;
}

void TestEditor::caretInCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, offsetAfter);

    CodeEditor editor;
    editor.setText(text);
    editor.setCaretOffset(offset);
    QCOMPARE(editor.caretOffset(), offsetAfter);
    QCOMPARE(editor.caretLine(), line);
    QCOMPARE(editor.caretColumn(), column);
    // The offset indexes the same character in text().
    QCOMPARE(editor.text().left(offsetAfter), text.left(offsetAfter));
    // Going to a byte position and back must give the same offset, also behind characters of
    // several bytes.
    QCOMPARE(editor.offsetFromPosition(editor.positionFromOffset(offsetAfter)), offsetAfter);
    // Screen readers are given the same offsets.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
    QVERIFY(accessible && accessible->textInterface());
    QAccessibleTextInterface* readable = accessible->textInterface();
    QCOMPARE(readable->characterCount(), text.size());
    QCOMPARE(readable->cursorPosition(), offsetAfter);
    QCOMPARE(readable->text(0, offsetAfter), text.left(offsetAfter));
    // An end of -1 stands for the end of the text. With the caret already there, the result must
    // be empty.
    QCOMPARE(readable->text(offsetAfter, -1), text.mid(offsetAfter));
}

void TestEditor::highlighterSwitchKeepsEditorFont()
{
    HighlighterTable table;
    CodeEditor editor;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(13);

    // A failed QVERIFY2 or QCOMPARE returns from this lambda only and the test itself would run
    // on, so callers look at currentTestFailed() after a call.
    auto checkFonts = [&](const QString& family, long size) {
        QsciLexer& lexer = *editor.lexer();
        for (int style : describedStyles(lexer)) {
            QVERIFY2(styleFamily(editor, style) == family,
                     qPrintable(QString::fromLatin1(lexer.language()) + QString::number(style)));
            QCOMPARE(styleLong(editor, QsciScintillaBase::SCI_STYLEGETSIZE, style), size);
        }
        QCOMPARE(styleFamily(editor, QsciScintillaBase::STYLE_DEFAULT), family);
        // Attaching a lexer resets the line-number style: the gutter font and width must come back.
        QCOMPARE(styleFamily(editor, QsciScintillaBase::STYLE_LINENUMBER), QStringLiteral("Courier New"));
        // The size comes in hundredths of a point: 11 pixels at 96 dots per inch are 11 * 72 / 96
        // = 8.25 points, hence 825.
        QCOMPARE(styleLong(editor, QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, QsciScintillaBase::STYLE_LINENUMBER),
                 825L); // 11 pixels
        QVERIFY(editor.marginWidth(0) >= 25);
    };

    // C/C++ comes twice so that a lexer that was attached before is attached again. It also has to
    // be last, because the keyword check after the loop uses a style number of that lexer.
    const char* const order[] = {"C/C++", "Python", "Text", "XML", "PHP", "C/C++"};
    for (const char* syntax : order) {
        editor.setHighlighter(table.lexer(table.indexOfSyntaxName(QString::fromLatin1(syntax))));
        checkFonts(QStringLiteral("Courier New"), 9);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    QVERIFY(!styleBold(editor, QsciLexerCPP::Keyword));

    // A new editor font holds across switches, and each style keeps its weight.
    editor.setEditorFont(font);
    checkFonts(font.family(), 13);
    QVERIFY(!QTest::currentTestFailed());
    // The XML lexer was attached earlier, when the font was still Courier New at 9 points, so this
    // shows that the new font reaches a lexer attached after the change.
    editor.setHighlighter(table.lexer(table.indexOfSyntaxName(QStringLiteral("XML"))));
    checkFonts(font.family(), 13);
    QVERIFY(styleBold(editor, QsciLexerHTML::HTMLComment));
}

// Scintilla wraps the lines of a text just loaded in slices of idle time, from the first line on. A key typed
// meanwhile must not leave the rest waiting (every later slice would style and wrap again from the key's line).
void TestEditor::changeFinishesTheLayout()
{
    HighlighterTable table;
    CodeEditor editor;
    editor.setHighlighter(table.lexer(table.indexOfSyntaxName(QStringLiteral("C/C++"))));
    // 400 pixels are far too narrow for lines of 210 characters, so each takes several display
    // lines once it is wrapped.
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // More lines than any slice takes (at most 10,000), each several display lines long once wrapped.
    const QString line = QStringLiteral("value = compute(left, right) + 42; ").repeated(6) + u'\n';
    editor.loadText(line.repeated(20000));
    // The text ends in a line feed, so Scintilla counts an empty line after the 20000 real ones.
    // With 20001 lines, index 19999 is the last one with text, and it has a following line, which
    // the height calculation needs.
    const long last = editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - 2;
    // The display lines a line takes as laid out so far (one until it is wrapped).
    const auto height = [&](long lineNumber) {
        return editor.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, ulong(lineNumber + 1)) -
               editor.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, ulong(lineNumber));
    };
    // One round of events lets the first slice run. The two checks together show the state the
    // test needs: wrapping has begun at the top but has not reached the end.
    QCoreApplication::processEvents();
    QVERIFY(height(0) > 1);
    // Loading leaves the layout to idle time.
    QCOMPARE(height(last), 1L);

    // A line has 211 characters with its line feed, so this is offset 2110, the start of the line
    // with index 10.
    editor.setCaretOffset(int(line.size()) * 10);
    QTest::keyClick(&editor, Qt::Key_X);
    QCoreApplication::processEvents();
    // The first and the last line hold the same text and were not touched, so once the layout is
    // complete they have the same height. One more round of events after the key must be enough
    // for that.
    QCOMPARE(height(last), height(0));
    QCOMPARE(editor.text(10), u'x' + line);
}

void TestEditor::trimTrailingBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << QStringLiteral(" \t ") << QString();
    QTest::newRow("LF lines") << QStringLiteral("a  \nb\t\n\t\n") << QStringLiteral("a\nb\n\n");
    QTest::newRow("CR LF lines") << QStringLiteral("a \r\nb \t") << QStringLiteral("a\r\nb");
    QTest::newRow("CR lines") << QStringLiteral("a \rb") << QStringLiteral("a\rb");
    // Step by step: the blank and tab after "x" go, the line holding one blank becomes an empty
    // line with its CR LF kept, the empty line stays, and the last line loses its tail but keeps
    // its leading tab.
    QTest::newRow("blank lines in a row") << QStringLiteral("x \t\n \r\n\n\ty \t") << QStringLiteral("x\n\r\n\n\ty");
    QTest::newRow("inner and leading blanks stay")
        << QStringLiteral("\t x \t y\n  z") << QStringLiteral("\t x \t y\n  z");
    // Only the space and the tab count as blanks. The ideographic space and the no-break space
    // must stay, in the UTF-8 form too, where they take several bytes.
    QTest::newRow("other white space stays")
        << QString::fromUtf8("a\u3000\nb\u00A0") << QString::fromUtf8("a\u3000\nb\u00A0");
}

void TestEditor::trimTrailingBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);

    QCOMPARE(CodeEditor::trimTrailingBlanks(text), trimmed);
    // The view points into the temporary from toUtf8(), which lives until the end of the full
    // expression; storing the view in a variable first would leave it dangling.
    QCOMPARE(CodeEditor::trimTrailingBlanks(QByteArrayView(text.toUtf8())), trimmed.toUtf8());
    CodeEditor editor;
    editor.setText(text);
    // The editor's own trimmed texts must agree with the static functions, in both the QString and
    // the UTF-8 form.
    QCOMPARE(editor.textTrimmed(), trimmed);
    QCOMPARE(editor.textTrimmedUtf8(), trimmed.toUtf8());
}

// Creates the application object before the tests run, which the widgets and the palette query
// depend on. The moc output is included below because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
