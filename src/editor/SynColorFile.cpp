/*
 * Stores the colours and styles of the highlighters as text and reads them back. serialize and
 * parse both walk kBlocks, which fixes the order of the file. parse goes by position and checks no
 * name, so the two functions and the table must change together. SaveSynColor and LoadSynColor put
 * files around them, with a chain of fallbacks for a missing file, and LoadDefaultSynColor starts
 * at the end of that chain.
 */
#include "editor/SynColorFile.h"

#include "editor/HighlighterTable.h"
#include "language/Prompts.h"
#include "language/TextLines.h"
#include "store/LibrarySeeder.h"
#include "store/SafeFile.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace syncolorfile {

namespace {

using C = TokenClass;

// A highlighter's object name and its stored classes, in file order. The lists remain valid
// because the arrays behind them live as long as the namespace-scope table; a Block filled from a
// temporary list would not keep its classes.
struct Block
{
    const char* name;
    std::initializer_list<TokenClass> classes;
};

// The stored blocks in file order; the Css highlighter has none.
const Block kBlocks[] = {
    {"Cpp", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Basic", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Csharp", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Java", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Pascal", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Asp", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Php", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Jsp", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Html", {C::Comment, C::Identifier, C::Key, C::Symbol}},
    {"Xml", {C::Comment, C::Symbol}},
    {"Sql", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Asm", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Python", {C::Comment, C::Identifier, C::Key, C::Number, C::String, C::Symbol}},
    {"Cobol", {C::Comment, C::Identifier, C::Key, C::Number, C::String}},
    {"Normaltext", {C::Comment, C::Text}},
};

// Reads the file as the format's reader does: white-space-delimited tokens of a limited width and
// decimal integers, never comparing a name.
class TokenReader
{
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit TokenReader(const QByteArray& text) : text_(text) {}

    void skipSpace()
    {
        while (at_ < text_.size() && isSpace(text_.at(at_)))
            ++at_;
    }
    // Skips leading white space, then passes at most maxWidth characters. The limit is what splits
    // a label from its number: on "Background=255" a width of 11 stops after "=", and integer()
    // then reads 255.
    void token(int maxWidth = 1 << 30)
    {
        skipSpace();
        int taken = 0;
        while (at_ < text_.size() && !isSpace(text_.at(at_)) && taken < maxWidth) {
            ++at_;
            ++taken;
        }
    }
    // A decimal integer after white space; nothing (and no move) when none stands there or it does not
    // fit in 32 bits.
    std::optional<qint32> integer()
    {
        skipSpace();
        // Works on a copy of the position, so a lone sign or a letter leaves the reader where it
        // stood, after the white space.
        qsizetype at = at_;
        bool negative = false;
        if (at < text_.size() && (text_.at(at) == '-' || text_.at(at) == '+'))
            negative = text_.at(at++) == '-';
        const qsizetype digits = at;
        qint64 value = 0;
        // Stopping once the value exceeds 2^32 keeps the sum well inside 64 bits. "99999999999"
        // stops after ten digits; the loop below passes the last one and the range test rejects
        // the value.
        while (at < text_.size() && text_.at(at) >= '0' && text_.at(at) <= '9' && value <= (qint64(1) << 32))
            value = value * 10 + (text_.at(at++) - '0');
        if (at == digits)
            return std::nullopt;
        while (at < text_.size() && text_.at(at) >= '0' && text_.at(at) <= '9')
            ++at; // too many digits: read past them, keep nothing
        // Set before the range test, so a number that is too big is still passed and the next
        // label is read from its start.
        at_ = at;
        value = negative ? -value : value;
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(value);
    }
    // Passes the line break only if it is reached within maxWidth; the rest of a longer line is
    // left for the next read.
    void restOfLine(int maxWidth)
    {
        int taken = 0;
        while (at_ < text_.size() && text_.at(at_) != '\n' && taken < maxWidth) {
            ++at_;
            ++taken;
        }
        if (at_ < text_.size() && text_.at(at_) == '\n')
            ++at_;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

    const QByteArray& text_;
    qsizetype at_ = 0;
};

} // namespace

QByteArray serialize(const HighlighterTable& table)
{
    QByteArray out = "[SynColor]\n";
    for (const Block& block : kBlocks) {
        // The index is used unchecked, so every name in kBlocks must exist in the table.
        const Highlighter& highlighter = table.at(table.indexOfObjectName(QString::fromLatin1(block.name)));
        out += block.name;
        out += '\n';
        for (const TokenClass tokenClass : block.classes) {
            const HighlighterAttribute& a = highlighter.attribute(tokenClass);
            out += tokenClassName(tokenClass).toLatin1() + '\n';
            out += "Background=" + QByteArray::number(a.background) + '\n';
            out += "Foreground=" + QByteArray::number(a.foreground) + '\n';
            out += "Bold=" + QByteArray::number(a.bold ? 1 : 0) + '\n';
            out += "Italic=" + QByteArray::number(a.italic ? 1 : 0) + '\n';
            out += "Underline=" + QByteArray::number(a.underline ? 1 : 0) + '\n';
            out += "StrikeOut=" + QByteArray::number(a.strikeOut ? 1 : 0) + '\n';
        }
        out += '\n';
    }
    return out;
}

// Updates the table entry by entry and keeps the current value wherever no number is found. A name
// or line too many, or too few, shifts everything after it.
void parse(HighlighterTable& table, const QByteArray& text)
{
    TokenReader reader(text);
    // The three tokens are the "[SynColor]" header, the first block's name and its first class
    // name, which leaves the reader at the first "Background=".
    reader.token();
    reader.token();
    reader.token();
    const int blocks = int(std::size(kBlocks));
    for (int b = 0; b < blocks; ++b) {
        const Block& block = kBlocks[b];
        const int index = table.indexOfObjectName(QString::fromLatin1(block.name));
        const bool last = b == blocks - 1;
        const auto classes = std::data(block.classes);
        // The last block is read for its first class only, Comment; nothing after that entry is
        // used.
        const int count = last ? 1 : int(block.classes.size());
        for (int c = 0; c < count; ++c) {
            HighlighterAttribute attribute = table.at(index).attribute(classes[c]);
            reader.token(11);
            if (const auto value = reader.integer())
                attribute.background = *value;
            reader.token(11);
            if (const auto value = reader.integer())
                attribute.foreground = *value;
            // Each width is the length of the label with its "=": "Bold=" is 5, "Italic=" 7,
            // "Underline=" and "StrikeOut=" 10.
            const std::pair<int, bool HighlighterAttribute::*> flags[] = {{5, &HighlighterAttribute::bold},
                                                                          {7, &HighlighterAttribute::italic},
                                                                          {10, &HighlighterAttribute::underline},
                                                                          {10, &HighlighterAttribute::strikeOut}};
            for (const auto& [width, flag] : flags) {
                reader.token(width);
                if (const auto value = reader.integer())
                    attribute.*flag = *value != 0;
            }
            table.setAttribute(index, classes[c], attribute);
            // Passes the name of the next class in the same block.
            if (c + 1 < count)
                reader.token();
        }
        if (!last) {
            // Ends the block's last line; the two tokens after it are the next block's name and
            // its first class. The blank line between blocks is skipped as white space.
            reader.restOfLine(98);
            reader.token();
            reader.token();
        }
    }
}

void SaveSynColor(const HighlighterTable& table, const QString& fileName)
{
    const QByteArray content = serialize(table);
    QFile existing(fileName);
    // Equal content is not written again, and comparing sizes first saves reading a file that must
    // differ. A file that cannot be opened goes on to be written.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == content.size() && existing.readAll() == content)
        return;
    safefile::writeFile(fileName, content);
}

// Returns false only when an existing file cannot be read, and the table is then unchanged. A
// missing SynColor.ini is reported and leads to a second call for the default file, which may lead
// to a third for the shipped copy.
bool LoadSynColor(HighlighterTable& table, const QString& folder, const QString& fileName, Prompts& prompts)
{
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    const QString fallback = QStringLiteral("default/SynColor.ini");
    if (!file.exists() && fileName == fallback) {
        // A library folder copied without its default colours: the copy shipped with the program serves,
        // without a word.
        const QString shipped = libraryseeder::findDataDir(QCoreApplication::applicationDirPath());
        // The copy must exist and lie in another folder, so this call finds its file and the
        // recursion ends.
        if (!shipped.isEmpty() && QFileInfo::exists(QDir(shipped).filePath(fallback)) && QDir(shipped) != QDir(folder))
            return LoadSynColor(table, shipped, fallback, prompts);
    }
    if (!file.exists()) {
        prompts.show(Text::ColourFileLost, fileName);
        // When the default file itself is missing there is nothing further to try, and the table
        // keeps its colours.
        if (fileName != fallback)
            LoadSynColor(table, folder, fallback, prompts);
        return true;
    }
    const textlines::FileBytes read = textlines::readBytes(path);
    if (read.status != textlines::FileStatus::Read)
        return false;
    parse(table, read.bytes);
    return true;
}

void LoadDefaultSynColor(HighlighterTable& table, const QString& folder, Prompts& prompts)
{
    LoadSynColor(table, folder, QStringLiteral("default/SynColor.ini"), prompts);
    prompts.show(Text::DefaultColoursLoaded);
}

} // namespace syncolorfile
