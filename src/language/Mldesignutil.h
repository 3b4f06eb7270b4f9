#pragma once

#include "language/PropertyAccess.h"

#include <QString>
#include <QStringList>

class IniFile;
class QObject;

// Writes a window's current texts into a language file, from which translators make the files of other
// languages: the window's caption and each named component's Caption, Hint and Text, and per class the
// extra property paths that ControlProps lists ("TListBox=Items.Strings[#Index]").
class TGenLangFile
{
public:
    // The placeholder entry of the [Strings] section of a new file.
    static inline const QString StringsPlaceholder = QStringLiteral("在这一段你加入自己的字串");

    explicit TGenLangFile(PropertyAccess& access);

    QString Title;
    QString FontName = QStringLiteral("Microsoft Sans Serif");
    int FontSize = 9;
    int Charset = 0;
    // Lines "class=path|path", "#Index" standing for the item number.
    QStringList ControlProps;

    // Writes the window's section into the file, creating the file first when it does not exist. Entries
    // of the same keys are replaced; everything else in the file stays. Throws IniFile::Error.
    void SaveFormLanguage(QObject* window, const QString& fileName);
    // Writes a new file with the sections General and Strings.
    void GenLanguageFile(const QString& fileName);

    // Saves one component (or the window itself) into the section.
    void SaveCompLanguageData(const QString& section, QObject* component, IniFile& file);
    // Saves the paths ControlProps lists for the component's class.
    void SaveProps(QObject* component, const QString& section, IniFile& file, const QStringList& paths);
    // Saves one path of an object under the key.
    void SaveProp(const PropertyNode& node, const QString& section, IniFile& file, const QString& path,
                  const QString& key);

    // The paths ControlProps lists for a class, or none.
    QStringList GetPropName(const QString& className) const;
    static QString GetCharsetName(int code);

private:
    PropertyAccess& access_;
};
