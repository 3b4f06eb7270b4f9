/*
 * Reads the font and the texts of a language file and applies them to windows through
 * PropertyAccess. SetLanguageFile remembers the path, fills font_ and refreshes the owner; Refresh
 * loads the remembered file again for whichever window it is given. Both end in the private
 * refresh, which finds the component for each entry and hands the rest of the key to
 * SetComponentLanguage and on to SetObjectProp. The character set functions share one table, so
 * names and numbers convert both ways.
 */
#include "language/Multilanguages.h"

#include "language/IniFile.h"

#include <QHash>
#include <array>

namespace {

const QString kGeneral = QStringLiteral("General");

// Entry n is the name of character set n, or n in decimal digits for a number without a name.
const std::array<QString, 256>& charsetTable()
{
    static const std::array<QString, 256> table = [] {
        std::array<QString, 256> t;
        // Digits go in first and the names then overwrite their own entries, so 3 stays "3" while
        // 134 becomes "GB2312_CHARSET".
        for (int i = 0; i < 256; ++i)
            t[i] = QString::number(i);
        const struct
        {
            int code;
            const char* name;
        } named[] = {
            {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
            {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
            {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
            {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
            {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
            {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
            {255, "OEM_CHARSET"},
        };
        for (const auto& entry : named)
            t[entry.code] = QString::fromLatin1(entry.name);
        return t;
    }();
    return table;
}

// The number between the first "[" and the first "]" of a path, or -1.
int bracketIndex(const QString& path)
{
    const qsizetype open = path.indexOf(u'[');
    const qsizetype close = path.indexOf(u']');
    // A missing "]" gives close = -1, which the second test catches as well. For "Strings[12]"
    // open is 7 and close is 10, so the two characters from 8 on are read.
    if (open < 0 || close < open)
        return -1;
    bool ok = false;
    const int index = path.mid(open + 1, close - open - 1).toInt(&ok);
    return ok ? index : -1;
}

} // namespace

TMultiLanguages::TMultiLanguages(QObject* owner, PropertyAccess& access, const LanguageFont& font)
    : owner_(owner), access_(access), font_(font)
{
}

int TMultiLanguages::StringToCharset(const QString& name)
{
    const std::array<QString, 256>& table = charsetTable();
    for (int i = 0; i < 256; ++i) {
        if (table[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // A named set may be written as its number too.
    bool ok = false;
    const int code = name.toInt(&ok);
    // The number must be written exactly as QString::number writes it: "0134" or "+2" parses but
    // differs from "134" or "2", and falls back to DefaultCharset.
    return ok && code >= 0 && code < 256 && QString::number(code) == name ? code : DefaultCharset;
}

QString TMultiLanguages::CharsetName(int code)
{
    return code >= 0 && code < 256 ? charsetTable()[code] : QString::number(code);
}

void TMultiLanguages::SetLanguageFile(const QString& path)
{
    if (path == languageFile_)
        return;
    // The path is kept even when loading fails; font_ then keeps its earlier values, and a later
    // Refresh tries the same path again.
    languageFile_ = path;
    const std::optional<IniFile> file = IniFile::load(path);
    if (!file)
        return;
    font_.name = file->value(kGeneral, QStringLiteral("FontName"), DefaultFontName);
    if (font_.name.contains(QChar::ReplacementCharacter))
        font_.name = DefaultFontName;
    bool ok = false;
    // A missing key yields an empty string, which does not parse, so it ends in DefaultFontSize
    // just as a malformed number does.
    const int size = file->value(kGeneral, QStringLiteral("FontSize")).toInt(&ok);
    font_.size = ok ? size : DefaultFontSize;
    // A missing entry means GB2312 (134), while an entry with an unknown name becomes
    // DefaultCharset (1).
    font_.charset =
        StringToCharset(file->value(kGeneral, QStringLiteral("FontCharset"), QStringLiteral("GB2312_CHARSET")));
    // Comes after the font fields are set, because refresh passes font_ to the window.
    refresh(owner_, *file);
}

void TMultiLanguages::Refresh(QObject* window)
{
    if (const std::optional<IniFile> file = IniFile::load(languageFile_))
        refresh(window, *file);
}

void TMultiLanguages::refresh(QObject* window, const IniFile& file)
{
    const QString section = access_.name(PropertyNode{window});
    if (!window || section.isEmpty() || !file.hasSection(section))
        return;
    const QList<IniFile::Entry> entries = file.entries(section);
    // The font depends only on the section being there: a section without entries still changes
    // it.
    if (changeFontSetting_)
        access_.setFont(window, font_);
    if (entries.isEmpty())
        return;

    const QString caption = section + QStringLiteral(".Caption");
    // Looks components up by case-folded name, matching the file's rule on letter case. When two
    // names fold to the same key, the first component in the window's order is kept.
    QHash<QString, QObject*> components;
    for (QObject* component : access_.components(window)) {
        const QString key = access_.name(PropertyNode{component}).toCaseFolded();
        if (!components.contains(key))
            components.insert(key, component);
    }
    for (const IniFile::Entry& entry : entries) {
        // A value with bytes that could not be decoded would show as garbage: the text stays as it is.
        if (entry.value.contains(QChar::ReplacementCharacter))
            continue;
        // The window is not among its own components, so its caption needs a branch of its own.
        if (entry.key.compare(caption, Qt::CaseInsensitive) == 0) {
            if (!entry.value.isEmpty())
                access_.setText(PropertyNode{window}, QStringLiteral("Caption"), entry.value);
            continue;
        }
        const qsizetype dot = entry.key.indexOf(u'.');
        if (dot < 0)
            continue;
        // "StatusBar1.Panels.Panels[1].Text" splits at the first dot into the component name and
        // the path "Panels.Panels[1].Text". An unknown name gives a null pointer and the entry is
        // skipped.
        if (QObject* component = components.value(entry.key.left(dot).toCaseFolded()))
            SetComponentLanguage(component, entry.key.mid(dot + 1), entry.value);
    }
}

void TMultiLanguages::SetComponentLanguage(QObject* component, const QString& path, const QString& value)
{
    if (component && !value.isEmpty())
        SetObjectProp(PropertyNode{component}, path, value);
}

// Tries the whole path as a string property first, then splits at the first dot and descends. A
// path that neither resolves nor has a dot changes nothing.
void TMultiLanguages::SetObjectProp(const PropertyNode& node, const QString& path, const QString& value)
{
    if (node.isNull())
        return;
    if (access_.member(node, path) == PropertyAccess::Member::String) {
        access_.setText(node, path, value);
        return;
    }
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0)
        return;
    const QString head = path.left(dot);
    const QString rest = path.mid(dot + 1);
    // The number stands in the part after the head: for "Items.Strings[2]" the head is "Items",
    // the rest "Strings[2]" and the index 2.
    const int index = bracketIndex(rest);
    switch (access_.member(node, head)) {
    case PropertyAccess::Member::StringList:
        if (index >= 0 && index < access_.lines(node, head).size())
            access_.setLine(node, head, index, value);
        break;
    // In "Panels[1].Text" the "]" is at 8; adding 2 steps over it and the dot, leaving "Text" for
    // the item.
    case PropertyAccess::Member::Collection:
        // "Panels[1].Text": the rest after "]." applies to item 1.
        if (index >= 0 && index < access_.itemCount(node, head))
            SetObjectProp(access_.item(node, head, index), rest.mid(rest.indexOf(u']') + 2), value);
        break;
    case PropertyAccess::Member::Object:
        // A null node from object() ends the descent at the top of the next call.
        SetObjectProp(access_.object(node, head), rest, value);
        break;
    default:
        break;
    }
}
