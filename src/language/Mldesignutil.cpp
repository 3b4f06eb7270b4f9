/*
 * Walks a window and its components through PropertyAccess and stores their texts under keys such
 * as "Button1.Caption" in an IniFile held in memory. SaveFormLanguage drives the work: it makes
 * sure the file exists, loads it, passes the window and then its components to
 * SaveCompLanguageData, and writes the result once at the end. A component whose class has a line
 * in ControlProps also goes through SaveProps to SaveProp, which follows dotted paths recursively.
 * The keys have the shape that TMultiLanguages splits again when it applies a file.
 */
#include "language/Mldesignutil.h"

#include "language/IniFile.h"
#include "language/Multilanguages.h"

#include <QFileInfo>

namespace {

const QString kIndex = QStringLiteral("[#Index]");

// Puts the item number where the mark stands: "ListBox1.Items.Strings[#Index]" with index 2
// becomes "ListBox1.Items.Strings[2]". The brackets are part of the mark and are written back,
// because the reader looks for the number between them.
QString withIndex(const QString& key, int index)
{
    return QString(key).replace(kIndex, QStringLiteral("[%1]").arg(index), Qt::CaseInsensitive);
}

} // namespace

TGenLangFile::TGenLangFile(PropertyAccess& access)
    : ControlProps{
          QStringLiteral("TTabbedNotebook=Pages.Strings[#Index]"),
          QStringLiteral("TListBox=Items.Strings[#Index]"),
          QStringLiteral("TRadioGroup=Items.Strings[#Index]"),
          QStringLiteral("TCheckListBox=Items.Strings[#Index]"),
          QStringLiteral("TValueListEditor=TitleCaptions.Strings[#Index]|Strings.Strings[#Index]"),
          QStringLiteral("TLabeledEdit=EditLabel.Caption"),
          QStringLiteral("TListView=Columns.Columns[#Index].Caption"),
          QStringLiteral("TComboBox=Items.Strings[#Index]"),
          QStringLiteral("TStatusBar=SimpleText|Panels.Panels[#Index].Text"),
          QStringLiteral("TTabSet=Tabs.Strings[#Index]"),
          QStringLiteral("THeader=Sections.Strings[#Index]"),
          QStringLiteral("TTabControl=Tabs.Strings[#Index]"),
          QStringLiteral("THeaderControl=Sections.Sections[#Index].Text"),
          QStringLiteral("TMemo=Lines.String[#Index]"),
          QStringLiteral("TRichEdit=Lines.String[#Index]"),
          QStringLiteral("TOpenDialog=Title"),
          QStringLiteral("TSaveDialog=Title"),
          QStringLiteral("TOpenPictureDialog=Title"),
          QStringLiteral("TSavePictureDialog=Title"),
      },
      access_(access)
{
}

QString TGenLangFile::GetCharsetName(int code)
{
    return TMultiLanguages::CharsetName(code);
}

QStringList TGenLangFile::GetPropName(const QString& className) const
{
    for (const QString& line : ControlProps) {
        const qsizetype equals = line.indexOf(u'=');
        // A line without "=" or with nothing before it is passed over. The first line naming the
        // class decides; a later one for the same class has no effect.
        if (equals > 0 && line.left(equals).trimmed().compare(className, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).split(u'|', Qt::SkipEmptyParts);
    }
    return {};
}

void TGenLangFile::GenLanguageFile(const QString& fileName)
{
    IniFile file;
    const QString general = QStringLiteral("General");
    file.setValue(general, QStringLiteral("Title"), Title);
    file.setValue(general, QStringLiteral("FontName"), FontName);
    file.setValue(general, QStringLiteral("FontCharset"), GetCharsetName(Charset));
    file.setValue(general, QStringLiteral("FontSize"), QString::number(FontSize));
    file.setValue(QStringLiteral("Strings"), QStringLiteral("string"), StringsPlaceholder);
    file.save(fileName);
}

void TGenLangFile::SaveFormLanguage(QObject* window, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        GenLanguageFile(fileName);
    std::optional<IniFile> file = IniFile::load(fileName);
    if (!file)
        throw IniFile::Error(QStringLiteral("Cannot read %1.").arg(fileName));
    const QString section = access_.name(PropertyNode{window});
    // The window takes the same route as its components, so its caption is stored as
    // section.Caption, the key TMultiLanguages::refresh compares with.
    SaveCompLanguageData(section, window, *file);
    for (QObject* component : access_.components(window))
        SaveCompLanguageData(section, component, *file);
    file->save(fileName);
}

void TGenLangFile::SaveCompLanguageData(const QString& section, QObject* component, IniFile& file)
{
    const PropertyNode node{component};
    const QString name = access_.name(node);
    // Without a name the key would begin with a dot and could not lead back to a component.
    if (name.isEmpty() || access_.isSeparator(node))
        return;
    for (const QString& property : {QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Text")}) {
        if (access_.member(node, property) == PropertyAccess::Member::String)
            file.setValue(section, name + u'.' + property, access_.text(node, property));
    }
    const QStringList paths = GetPropName(access_.className(node));
    if (!paths.isEmpty())
        SaveProps(component, section, file, paths);
}

void TGenLangFile::SaveProps(QObject* component, const QString& section, IniFile& file, const QStringList& paths)
{
    const QString name = access_.name(PropertyNode{component});
    for (const QString& path : paths)
        SaveProp(PropertyNode{component}, section, file, path, name + u'.' + path);
}

// Resolves the first part of path on node and recurses with the rest, while key keeps the full
// path. For "EditLabel.Caption" the head "EditLabel" is an object, and the second call finds the
// string "Caption" under the unchanged key.
void TGenLangFile::SaveProp(const PropertyNode& node, const QString& section, IniFile& file, const QString& path,
                            const QString& key)
{
    if (node.isNull())
        return;
    const qsizetype dot = path.indexOf(u'.');
    const QString head = dot < 0 ? path : path.left(dot);
    switch (access_.member(node, head)) {
    case PropertyAccess::Member::String:
        file.setValue(section, key, access_.text(node, head));
        break;
    case PropertyAccess::Member::StringList: {
        // Only the head is looked up; the rest of the path, such as "Strings[#Index]", merely
        // shapes the key.
        const QStringList lines = access_.lines(node, head);
        for (int i = 0; i < lines.size(); ++i)
            file.setValue(section, withIndex(key, i), lines.at(i));
        break;
    }
    case PropertyAccess::Member::Collection: {
        const qsizetype at = path.indexOf(kIndex + u'.', 0, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // In "Panels.Panels[#Index].Text" the mark starts at 13 and is 8 long, so the item's own
        // path starts at 22: "Text".
        const QString itemPath = path.mid(at + kIndex.size() + 1);
        for (int i = 0, count = access_.itemCount(node, head); i < count; ++i)
            SaveProp(access_.item(node, head, i), section, file, itemPath, withIndex(key, i));
        break;
    }
    case PropertyAccess::Member::Object:
        if (dot >= 0)
            SaveProp(access_.object(node, head), section, file, path.mid(dot + 1), key);
        break;
    case PropertyAccess::Member::None:
        break;
    }
}
