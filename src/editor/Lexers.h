#pragma once

#include "editor/HighlighterTable.h"

#include <QList>
#include <memory>

class QsciLexer;

// The lexers' data behind the highlighter table: Scintilla's own lexers for which QScintilla has no class
// (their style numbers, default looks and keyword lists), and for every lexer the Scintilla styles each token
// class covers.
namespace lexers {

// Scintilla's lexers without a QScintilla class.
std::unique_ptr<QsciLexer> makeBasicLexer();
std::unique_ptr<QsciLexer> makeAspLexer();
std::unique_ptr<QsciLexer> makePhpLexer();
std::unique_ptr<QsciLexer> makeAsmLexer();
std::unique_ptr<QsciLexer> makeCobolLexer();

// C-family lexers (QsciLexerCPP and its subclasses). withDocComments = false leaves the documentation
// comment styles to a separate setting.
Highlighter::StyleMap cFamilyStyles(bool withDocComments);
// The documentation comment styles of the C-family lexers.
QList<int> cDocComments();
Highlighter::StyleMap vbFamilyStyles();
// Markup lexers (QsciLexerHTML and QsciLexerXML), markup part only: embedded scripts keep their own looks.
Highlighter::StyleMap markupStyles();
Highlighter::StyleMap pascalStyles();
Highlighter::StyleMap sqlStyles();
Highlighter::StyleMap pythonStyles();
Highlighter::StyleMap cssStyles();
Highlighter::StyleMap asmStyles();
Highlighter::StyleMap cobolStyles();
Highlighter::StyleMap phpStyles();
// TeX: the text after a '%' keeps the default style, so the comment class colours style 0.
Highlighter::StyleMap texStyles();

} // namespace lexers
