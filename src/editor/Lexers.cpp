/*
 * Supplies the data behind syntax colouring: factory functions build lexers for languages that
 * QScintilla has no class for, and map functions tell which Scintilla style numbers belong to each
 * token class. A factory fills a ScintillaLexer with a lexer id, a table of default looks and
 * numbered keyword lists, and QScintilla asks the object for them once it is attached to an
 * editor. The map functions return their lists by position, in TokenClass order: Comment,
 * Identifier, Key, Number, String, Symbol, Text. No function here keeps changing state, so they
 * can be called in any order.
 */
#include "editor/Lexers.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexertex.h>
#include <Qsci/qsciscintillabase.h>

#include <utility>
#include <vector>

namespace lexers {

namespace {

// A lexer built into Scintilla for which QScintilla has no class of its own: the Scintilla lexer id,
// the styles it produces with their default looks, and its keyword lists.
class ScintillaLexer final : public QsciLexer
{
public:
    // One row of the style table, written as an aggregate, so the field order matters: a fourth
    // value of true makes the style bold, and a row of three values is neither bold nor italic.
    struct Style
    {
        int number;
        // Held as a pointer and not copied, so the text must live as long as the lexer. String
        // literals do.
        const char* description;
        QRgb colour;
        bool bold = false;
        bool italic = false;
    };
    // Keyword lists are numbered from 1, as QsciLexer::keywords() counts them.
    struct Keywords
    {
        // Set 1 becomes Scintilla's keyword list 0, and set 5 its list 4.
        int set;
        // Words separated by spaces, in lower case, because these Scintilla lexers lower a word
        // before they look it up. The pointer is kept as it is, so the array needs static storage.
        const char* words;
    };

    // Passes no parent to QsciLexer, so the unique_ptr that a factory returns is the sole owner.
    ScintillaLexer(const char* language, int lexerId, std::vector<Style> styles, std::vector<Keywords> keywords)
        : language_(language), lexerId_(lexerId), styles_(std::move(styles)), keywords_(std::move(keywords))
    {
    }

    using QsciLexer::defaultColor;
    using QsciLexer::defaultFont;

    const char* language() const override { return language_; }
    // Scintilla selects its lexer by this number, since lexer(), which would select one by name,
    // is left at QsciLexer's null default.
    int lexerId() const override { return lexerId_; }
    bool caseSensitive() const override { return false; }

    // An empty name tells QScintilla that the language does not use this style, and it passes over
    // such numbers when it sets up an editor's styles. A style number that should get a look
    // therefore needs a row in the table first.
    QString description(int style) const override
    {
        const Style* s = find(style);
        return s ? QString::fromLatin1(s->description) : QString();
    }

    const char* keywords(int set) const override
    {
        // A linear search is enough for a handful of lists. If two entries had the same set
        // number, the first would win.
        for (const Keywords& k : keywords_) {
            if (k.set == set) {
                return k.words;
            }
        }
        // Null means that there is no such list; Scintilla then has no words for the matching
        // keyword style.
        return nullptr;
    }

    // Overriding this overload hides the one without arguments in QsciLexer, and the same goes for
    // defaultFont; the using declarations above bring both back.
    QColor defaultColor(int style) const override
    {
        const Style* s = find(style);
        // The table's colours have 0 in their alpha byte. fromRgb ignores that byte and gives an
        // opaque colour, whereas fromRgba would make the text fully transparent.
        return s ? QColor::fromRgb(s->colour) : QsciLexer::defaultColor(style);
    }

    QFont defaultFont(int style) const override
    {
        // Starts from the base class's font, so family and size follow the lexer's default font
        // and the table decides just the weight and slant.
        QFont font = QsciLexer::defaultFont(style);
        if (const Style* s = find(style)) {
            // Set in both directions: a row with bold = false also clears boldness that the
            // default font brought along.
            font.setBold(s->bold);
            font.setItalic(s->italic);
        }
        return font;
    }

private:
    // Returns the row for a style number, or null if the table has none. The pointer leads into
    // styles_, which stays unchanged after construction, so it is valid for the lexer's lifetime.
    const Style* find(int style) const
    {
        for (const Style& s : styles_) {
            if (s.number == style) {
                return &s;
            }
        }
        return nullptr;
    }

    const char* language_;
    int lexerId_;
    std::vector<Style> styles_;
    std::vector<Keywords> keywords_;
};

// Default looks shared by the lexers above.
constexpr QRgb plain = 0x000000;
// Colours read 0xRRGGBB: this one is red 0, green 127, blue 0.
constexpr QRgb comment = 0x007F00;
constexpr QRgb number = 0x007F7F;
constexpr QRgb keyword = 0x00007F;
constexpr QRgb string = 0x7F007F;
constexpr QRgb preprocessor = 0x7F7F00;
constexpr QRgb special = 0x7F0000;

// Scintilla style numbers of the lexers without a QScintilla class (SCE_B_*, SCE_ASM_*, SCE_C_*, SCE_HPHP_*).
namespace vb {
// The values run without a gap from Default = 0 to BinNumber = 18 and must equal the numbers
// Scintilla's lexer emits. An enumerator inserted or moved here would shift those after it onto
// the wrong styles.
enum {
    Default = 0,
    Comment,
    Number,
    Keyword,
    String,
    Preprocessor,
    Operator,
    Identifier,
    Date,
    StringEol,
    Keyword2,
    Keyword3,
    Keyword4,
    Constant,
    Asm,
    Label,
    Error,
    HexNumber,
    BinNumber
};
}
namespace asm_ {
// The namespace has a trailing underscore because asm is a C++ keyword. The values run from 0 to
// CommentDirective = 15.
enum {
    Default = 0,
    Comment,
    Number,
    String,
    Operator,
    Identifier,
    CpuInstruction,
    MathInstruction,
    Register,
    Directive,
    DirectiveOperand,
    CommentBlock,
    Character,
    StringEol,
    ExtInstruction,
    CommentDirective
};
}
namespace cobol {
enum {
    Default = 0,
    Comment,
    CommentLine,
    CommentDoc,
    Number,
    KeywordA,
    String,
    Character,
    ExtendedKeyword,
    Preprocessor,
    Operator,
    Identifier,
    StringEol,
    // Set by hand because the run before it ends at StringEol = 12; without the value this would
    // become 13 and area B keywords would lose their look.
    KeywordB = 16
};
}
namespace php {
// The HTML family shares one number range among several languages, so the values jump. From
// Default = 118 they count on without a gap to Operator = 127; HtmlDefault and Tag belong to the
// markup around the script.
enum {
    HtmlDefault = 0,
    Tag = 1,
    ComplexVariable = 104,
    Default = 118,
    DoubleQuotedString,
    SingleQuotedString,
    Keyword,
    Number,
    Variable,
    Comment,
    CommentLine,
    DoubleQuotedVariable,
    Operator
};
}

// Shared by the Basic and ASP lexers, whose Scintilla lexers emit the same style numbers. A change
// to a row shows in both languages.
std::vector<ScintillaLexer::Style> vbStyles()
{
    return {
        {vb::Default, "Default", plain},
        {vb::Comment, "Comment", comment},
        {vb::Number, "Number", number},
        {vb::Keyword, "Keyword", keyword, true},
        {vb::String, "String", string},
        {vb::Preprocessor, "Preprocessor", preprocessor},
        {vb::Operator, "Operator", plain},
        {vb::Identifier, "Identifier", plain},
        {vb::Date, "Date", number},
        {vb::StringEol, "Unclosed string", string},
        {vb::Keyword2, "Keyword set 2", keyword, true},
        {vb::Keyword3, "Keyword set 3", keyword},
        {vb::Keyword4, "Keyword set 4", keyword},
        {vb::Constant, "Constant", number},
        {vb::Asm, "Inline assembler", special},
        {vb::Label, "Label", special},
        {vb::Error, "Error", 0xFF0000},
        {vb::HexNumber, "Hexadecimal number", number},
        {vb::BinNumber, "Binary number", number},
    };
}

} // namespace

std::unique_ptr<QsciLexer> makeBasicLexer()
{
    // Must be static: the lexer keeps the bare pointer, and an ordinary local array would be gone
    // once this function returns.
    static constexpr char words[] =
        "addhandler addressof alias and andalso as boolean byref byte byval call case catch cbool cbyte cchar "
        "cdate cdbl cdec char cint class clng cobj const continue csbyte cshort csng cstr ctype cuint culng "
        "cushort currency date decimal declare default defint defstr delegate dim directcast do double each else "
        "elseif end endif enum erase error event exit explicit false finally for friend function get gettype "
        "global gosub goto handles if implements imports in inherits integer interface is isnot let lib like "
        "long loop me mod module mustinherit mustoverride mybase myclass namespace narrowing new next not "
        "nothing notinheritable notoverridable object of on operator option optional or orelse overloads "
        "overridable overrides paramarray partial preserve private property protected public raiseevent "
        "readonly redim rem removehandler resume return sbyte select set shadows shared short single static "
        "step stop string structure sub synclock then throw to true try trycast type typeof uinteger ulong "
        "until ushort using variant wend when while widening with withevents writeonly xor";
    // The vector types are spelled out because make_unique cannot deduce an argument from a braced
    // list. Set 1 alone is given, so the styles for keyword sets 2 to 4 have no words to colour.
    return std::make_unique<ScintillaLexer>("Basic", QsciScintillaBase::SCLEX_VB, vbStyles(),
                                            std::vector<ScintillaLexer::Keywords>{{1, words}});
}

std::unique_ptr<QsciLexer> makeAspLexer()
{
    static constexpr char words[] =
        "and call case class const dim do each else elseif empty end eqv erase error exit explicit false for "
        "function get goto if imp in is let loop me mod new next not nothing null on option or preserve private "
        "property public randomize redim rem resume select set step sub then to true until wend while with xor";
    // Built-in objects and functions form the second list, so they get the style Keyword2 and can
    // be told apart from the language's own words in the first.
    static constexpr char objects[] =
        "application asperror objectcontext request response server session createobject eval execute "
        "isarray isdate isempty isnull isnumeric isobject lbound ubound len left right mid trim ltrim rtrim "
        "lcase ucase instr replace split join cstr cint clng cdbl cbool cdate now date time";
    // Uses Scintilla's VBScript lexer instead of the VB one, although the style table is the same.
    return std::make_unique<ScintillaLexer>("ASP", QsciScintillaBase::SCLEX_VBSCRIPT, vbStyles(),
                                            std::vector<ScintillaLexer::Keywords>{{1, words}, {2, objects}});
}

// PHP compares its keywords without regard to case, so even a constant usually written __CLASS__
// stands in the list as __class__.
std::unique_ptr<QsciLexer> makePhpLexer()
{
    // The PHP keywords are the fifth list of Scintilla's HTML family of lexers.
    static constexpr char words[] =
        "__class__ __dir__ __file__ __function__ __line__ __method__ __namespace__ abstract and array as break "
        "callable case catch class clone const continue declare default die do echo else elseif empty "
        "enddeclare endfor endforeach endif endswitch endwhile enum eval exit extends false final finally fn for "
        "foreach function global goto if implements include include_once instanceof insteadof interface isset "
        "list match namespace new null or parent print private protected public readonly require require_once "
        "return self static switch throw trait true try unset use var while xor yield";
    // Of the markup styles just the HTML default and the tag have rows here. Other numbers of the
    // HTML family, such as attributes, yield an empty description.
    return std::make_unique<ScintillaLexer>(
        "PHP", QsciScintillaBase::SCLEX_PHPSCRIPT,
        std::vector<ScintillaLexer::Style>{
            {php::HtmlDefault, "HTML default", plain},
            {php::Tag, "HTML tag", keyword},
            {php::ComplexVariable, "Complex variable", special},
            {php::Default, "Default", plain},
            {php::DoubleQuotedString, "Double-quoted string", string},
            {php::SingleQuotedString, "Single-quoted string", string},
            {php::Keyword, "Keyword", keyword, true},
            {php::Number, "Number", number},
            {php::Variable, "Variable", special},
            {php::Comment, "Comment", comment},
            {php::CommentLine, "Line comment", comment},
            {php::DoubleQuotedVariable, "Variable in a double-quoted string", special},
            {php::Operator, "Operator", plain},
        },
        std::vector<ScintillaLexer::Keywords>{{5, words}});
}

// Scintilla's assembler lexer ties each keyword list to a style by its position: 1 to CPU
// instructions, 2 to FPU instructions, 3 to registers, 4 to directives and 5 to directive
// operands. Moving a word to another list changes its colour.
std::unique_ptr<QsciLexer> makeAsmLexer()
{
    static constexpr char cpu[] =
        "aaa aad aam aas adc add and call cbw cdq clc cld cli cmc cmp cmps cmpsb cmpsd cmpsw cpuid cwd cwde daa "
        "das dec div enter hlt idiv imul in inc int into iret iretd ja jae jb jbe jc jcxz je jecxz jg jge jl jle "
        "jmp jna jnae jnb jnbe jnc jne jng jnge jnl jnle jno jnp jns jnz jo jp jpe jpo js jz lahf lds lea leave "
        "les lods lodsb lodsd lodsw loop loope loopne loopnz loopz mov movs movsb movsd movsw movsx movzx mul "
        "neg nop not or out pop popa popad popf popfd push pusha pushad pushf pushfd rcl rcr rep repe repne "
        "repnz repz ret retf retn rol ror sahf sal sar sbb scas scasb scasd scasw seta setae setb setbe setc "
        "sete setg setge setl setle setna setne setnz setz shl shld shr shrd stc std sti stos stosb stosd stosw "
        "sub syscall test xchg xlat xor";
    static constexpr char fpu[] =
        "f2xm1 fabs fadd faddp fbld fbstp fchs fclex fcom fcomp fcompp fcos fdecstp fdiv fdivp fdivr fdivrp "
        "ffree fiadd ficom ficomp fidiv fidivr fild fimul fincstp finit fist fistp fisub fisubr fld fld1 fldcw "
        "fldenv fldl2e fldl2t fldlg2 fldln2 fldpi fldz fmul fmulp fnop fpatan fprem fptan frndint frstor fsave "
        "fscale fsin fsincos fsqrt fst fstcw fstenv fstp fstsw fsub fsubp fsubr fsubrp ftst fwait fxam fxch "
        "fxtract fyl2x fyl2xp1";
    static constexpr char registers[] =
        "ah al ax bh bl bp bx ch cl cs cx dh di dl ds dx eax ebp ebx ecx edi edx es esi esp fs gs r8 r9 r10 "
        "r11 r12 r13 r14 r15 rax rbp rbx rcx rdi rdx rsi rsp si sp ss st";
    // The leading dot and the question mark count as parts of a word in this lexer, so .code and
    // .data? are listed whole.
    static constexpr char directives[] =
        ".186 .286 .386 .486 .586 .code .const .data .data? .model .stack align assume db dd df dq dt dw end "
        "endm endp ends equ even extern externdef extrn global group include includelib invoke label local "
        "macro org proc proto public record section segment struc struct typedef union";
    static constexpr char operands[] = "byte dword far near offset ptr qword sbyte sdword sword tbyte word";
    // ExtInstruction has a row although no sixth list is passed, so a word missing from the five
    // lists, such as an xmm register, shows as an identifier.
    return std::make_unique<ScintillaLexer>(
        "ASM", QsciScintillaBase::SCLEX_ASM,
        std::vector<ScintillaLexer::Style>{
            {asm_::Default, "Default", plain},
            {asm_::Comment, "Comment", comment},
            {asm_::Number, "Number", number},
            {asm_::String, "String", string},
            {asm_::Operator, "Operator", plain},
            {asm_::Identifier, "Identifier", plain},
            {asm_::CpuInstruction, "CPU instruction", keyword, true},
            {asm_::MathInstruction, "FPU instruction", keyword, true},
            {asm_::Register, "Register", special},
            {asm_::Directive, "Directive", preprocessor},
            {asm_::DirectiveOperand, "Directive operand", preprocessor},
            {asm_::CommentBlock, "Block comment", comment},
            {asm_::Character, "Character", string},
            {asm_::StringEol, "Unclosed string", string},
            {asm_::ExtInstruction, "Extended instruction", keyword},
            {asm_::CommentDirective, "Comment directive", comment},
        },
        std::vector<ScintillaLexer::Keywords>{{1, cpu}, {2, fpu}, {3, registers}, {4, directives}, {5, operands}});
}

// Lists 1, 2 and 3 feed the styles KeywordA, KeywordB and ExtendedKeyword, in that order.
std::unique_ptr<QsciLexer> makeCobolLexer()
{
    static constexpr char areaA[] =
        "configuration data declaratives division environment file file-control fd i-o-control identification "
        "input-output linkage local-storage object-computer procedure program-id sd section source-computer "
        "special-names working-storage";
    // Hyphenated words such as end-if are matched as one word, so they need entries of their own
    // beside end and if.
    static constexpr char areaB[] =
        "accept add alter call cancel close compute continue delete display divide else end end-add end-call "
        "end-compute end-delete end-divide end-evaluate end-if end-multiply end-perform end-read end-return "
        "end-rewrite end-search end-start end-string end-subtract end-unstring end-write evaluate exit go "
        "goback if initialize inspect merge move multiply open perform read release return rewrite search set "
        "sort start stop string subtract unstring until use varying when write";
    static constexpr char extended[] =
        "all and binary by comp comp-1 comp-2 comp-3 comp-4 equal false from giving greater high-value "
        "high-values into is less low-value low-values not occurs or packed-decimal pic picture quote quotes "
        "redefines space spaces than to true usage value values zero zeroes zeros";
    return std::make_unique<ScintillaLexer>(
        "Cobol", QsciScintillaBase::SCLEX_COBOL,
        std::vector<ScintillaLexer::Style>{
            {cobol::Default, "Default", plain},
            {cobol::Comment, "Comment", comment},
            {cobol::CommentLine, "Line comment", comment},
            {cobol::CommentDoc, "Documentation comment", comment},
            {cobol::Number, "Number", number},
            {cobol::KeywordA, "Area A keyword", keyword, true},
            {cobol::String, "String", string},
            {cobol::Character, "Character", string},
            {cobol::ExtendedKeyword, "Extended keyword", keyword},
            {cobol::Preprocessor, "Preprocessor", preprocessor},
            {cobol::Operator, "Operator", plain},
            {cobol::Identifier, "Identifier", plain},
            {cobol::StringEol, "Unclosed string", string},
            {cobol::KeywordB, "Area B keyword", keyword, true},
        },
        std::vector<ScintillaLexer::Keywords>{{1, areaA}, {2, areaB}, {3, extended}});
}

// No style number stands in two lists, so each has one attribute at most. Styles left out, such as
// PreProcessor and the inactive variants for code that the preprocessor switches off, are reached
// by no token class and keep the lexer's look or a fixed style.
Highlighter::StyleMap cFamilyStyles(bool withDocComments)
{
    using L = QsciLexerCPP;
    // Comments inside preprocessor lines count as comments in either mode, though the directive
    // itself belongs to no class.
    QList<int> comments{L::Comment, L::CommentLine, L::PreProcessorComment, L::PreProcessorCommentLineDoc};
    if (withDocComments) {
        // With true the comment list grows from four styles to eight. With false these four are
        // left to a fixed style, for which cDocComments() returns the same numbers; the two lists
        // have to stay in step.
        comments << L::CommentDoc << L::CommentLineDoc << L::CommentDocKeyword << L::CommentDocKeywordError;
    }
    return {comments,
            {L::Identifier},
            {L::Keyword, L::KeywordSet2, L::GlobalClass},
            {L::Number, L::UserLiteral},
            {L::DoubleQuotedString, L::SingleQuotedString, L::UnclosedString, L::VerbatimString, L::Regex, L::RawString,
             L::TripleQuotedVerbatimString, L::HashQuotedString, L::EscapeSequence},
            {L::Operator},
            {L::Default}};
}

// For use with cFamilyStyles(false). Combined with cFamilyStyles(true), these styles would belong
// both to the comment class and to the fixed style.
QList<int> cDocComments()
{
    return {QsciLexerCPP::CommentDoc, QsciLexerCPP::CommentLineDoc, QsciLexerCPP::CommentDocKeyword,
            QsciLexerCPP::CommentDocKeywordError};
}

// Serves both lexers built from vbStyles(). Dates and constants count as numbers, while
// Preprocessor, Asm, Label and Error are left out and keep their default looks.
Highlighter::StyleMap vbFamilyStyles()
{
    // The first list names its type because a bare brace in this place would be read as the start
    // of the whole inner array, and the lists after it would then be too many. The later ones can
    // do without.
    return {QList<int>{vb::Comment},
            {vb::Identifier},
            {vb::Keyword, vb::Keyword2, vb::Keyword3, vb::Keyword4},
            {vb::Number, vb::Date, vb::HexNumber, vb::BinNumber, vb::Constant},
            {vb::String, vb::StringEol},
            {vb::Operator},
            {vb::Default}};
}

// Attribute names take the identifier look, tag names the key look and quoted attribute values the
// string look. In <a href="x">, a is a key, href an identifier and "x" a string. Entities are in
// no list and keep the lexer's colour.
Highlighter::StyleMap markupStyles()
{
    using L = QsciLexerHTML;
    return {QList<int>{L::HTMLComment, L::ASPXCComment, L::SGMLComment},
            {L::Attribute, L::UnknownAttribute},
            {L::Tag, L::UnknownTag},
            {L::HTMLNumber},
            {L::HTMLDoubleQuotedString, L::HTMLSingleQuotedString},
            {L::OtherInTag, L::XMLTagEnd, L::XMLStart, L::XMLEnd},
            {L::Default}};
}

// Compiler directives such as {$IFDEF} have preprocessor styles of their own in this lexer. They
// are not listed, so they do not turn into comments despite the braces.
Highlighter::StyleMap pascalStyles()
{
    using L = QsciLexerPascal;
    return {QList<int>{L::Comment, L::CommentParenthesis, L::CommentLine},
            {L::Identifier},
            {L::Keyword},
            {L::Number, L::HexNumber},
            {L::SingleQuotedString, L::UnclosedString, L::Character},
            {L::Operator},
            {L::Default}};
}

// Documentation comments go straight into the comment class here, without the separate setting
// that the C family offers. Names in quotes of their own style stay identifiers.
Highlighter::StyleMap sqlStyles()
{
    using L = QsciLexerSQL;
    return {QList<int>{L::Comment, L::CommentLine, L::CommentDoc, L::PlusComment, L::CommentLineHash,
                       L::CommentDocKeyword, L::CommentDocKeywordError},
            {L::Identifier, L::QuotedIdentifier},
            {L::Keyword, L::PlusKeyword, L::KeywordSet5, L::KeywordSet6, L::KeywordSet7, L::KeywordSet8},
            {L::Number},
            {L::DoubleQuotedString, L::SingleQuotedString},
            {L::Operator, L::QuotedOperator},
            {L::Default}};
}

// Triple-quoted text is a string even where it serves as documentation. Class names, function
// names and decorators are not listed and keep the lexer's looks.
Highlighter::StyleMap pythonStyles()
{
    using L = QsciLexerPython;
    return {QList<int>{L::Comment, L::CommentBlock},
            {L::Identifier},
            {L::Keyword, L::HighlightedIdentifier},
            {L::Number},
            {L::DoubleQuotedString, L::SingleQuotedString, L::TripleSingleQuotedString, L::TripleDoubleQuotedString,
             L::UnclosedString, L::DoubleQuotedFString, L::SingleQuotedFString, L::TripleSingleQuotedFString,
             L::TripleDoubleQuotedFString},
            {L::Operator},
            {L::Default}};
}

// Selectors fill the identifier class and property names the key class. Value covers plain values
// of any kind, so in color: red the word red takes the number look, just as 10px does.
Highlighter::StyleMap cssStyles()
{
    using L = QsciLexerCSS;
    return {QList<int>{L::Comment},
            {L::Tag, L::ClassSelector, L::IDSelector, L::PseudoClass, L::PseudoElement, L::ExtendedPseudoClass,
             L::ExtendedPseudoElement, L::Attribute, L::Variable},
            {L::CSS1Property, L::CSS2Property, L::CSS3Property, L::ExtendedCSSProperty, L::AtRule, L::MediaRule,
             L::Important},
            {L::Value},
            {L::DoubleQuotedString, L::SingleQuotedString},
            {L::Operator},
            {L::Default}};
}

// Registers and directives join the instructions under Key. Their default colours differ, and they
// stay distinct as long as the Key foreground is syncolor::None; a real colour there makes them
// alike.
Highlighter::StyleMap asmStyles()
{
    return {QList<int>{asm_::Comment, asm_::CommentBlock, asm_::CommentDirective},
            {asm_::Identifier},
            {asm_::CpuInstruction, asm_::MathInstruction, asm_::ExtInstruction, asm_::Register, asm_::Directive,
             asm_::DirectiveOperand},
            {asm_::Number},
            {asm_::String, asm_::Character, asm_::StringEol},
            {asm_::Operator},
            {asm_::Default}};
}

// Both area keyword styles and the extended words share the key class; Preprocessor is not listed
// and keeps its default look.
Highlighter::StyleMap cobolStyles()
{
    return {QList<int>{cobol::Comment, cobol::CommentLine, cobol::CommentDoc},
            {cobol::Identifier},
            {cobol::KeywordA, cobol::KeywordB, cobol::ExtendedKeyword},
            {cobol::Number},
            {cobol::String, cobol::Character, cobol::StringEol},
            {cobol::Operator},
            {cobol::Default}};
}

// The identifier class holds variables, including those inside double-quoted strings, so these
// stand out from the string around them. HtmlDefault and Tag are left out: the Text attribute
// reaches plain PHP code but not the surrounding page.
Highlighter::StyleMap phpStyles()
{
    return {QList<int>{php::Comment, php::CommentLine},
            {php::Variable, php::DoubleQuotedVariable, php::ComplexVariable},
            {php::Keyword},
            {php::Number},
            {php::DoubleQuotedString, php::SingleQuotedString},
            {php::Operator},
            {php::Default}};
}

Highlighter::StyleMap texStyles()
{
    using L = QsciLexerTeX;
    // The empty lists are Identifier, Number and String. They must stay, since later lists are
    // found by position; attributes stored for these classes simply colour nothing. Text uses the
    // style L::Text, because Default is already taken by the comment class.
    return {QList<int>{L::Default}, {}, {L::Command}, {}, {}, {L::Special, L::Group, L::Symbol}, {L::Text}};
}

} // namespace lexers
