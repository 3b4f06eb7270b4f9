#pragma once

#include "language/PropertyAccess.h"

#include <QString>

class IniFile;
class QObject;

// Lays a language over a window from a language file: writes each text of the window's section into the
// named property of the named control, and sets the window's font from the file's [General] section.
// Everything a file may hold that does not fit (a missing file or section, an unknown control or
// property, an index that is not a number or out of range) leaves the texts as they are, silently.
class TMultiLanguages
{
public:
    // The font of a file without [General]: 新宋体, 10 points, GB2312.
    static inline const QString DefaultFontName = QStringLiteral("新宋体");
    static constexpr int DefaultFontSize = 10;
    static constexpr int Gb2312Charset = 134;
    static constexpr int DefaultCharset = 1;

    // owner is the window refreshed when a new file is set; font is its font until a file gives another.
    TMultiLanguages(QObject* owner, PropertyAccess& access, const LanguageFont& font);

    QString LanguageFile() const { return languageFile_; }
    QString FontName() const { return font_.name; }
    int FontSize() const { return font_.size; }
    int Charset() const { return font_.charset; }
    LanguageFont font() const { return font_; }
    bool ChangeFontSetting() const { return changeFontSetting_; }
    void setChangeFontSetting(bool change) { changeFontSetting_ = change; }

    // Makes path the current file: reads its font and refreshes the owner. The same path again, or a
    // file that does not exist, reads nothing.
    void SetLanguageFile(const QString& path);
    // Applies the current file's section named after the window to the window.
    void Refresh(QObject* window);
    // Applies one entry: the value at the path of the component. An empty value is skipped.
    void SetComponentLanguage(QObject* component, const QString& path, const QString& value);
    // Sets the text at a property path of an object.
    void SetObjectProp(const PropertyNode& node, const QString& path, const QString& value);

    // The character set number of a name ("GB2312_CHARSET", any letter case) or of its decimal digits;
    // 1 (DEFAULT_CHARSET) for anything else.
    static int StringToCharset(const QString& name);
    // The name of a character set number, or its decimal digits when it has none.
    static QString CharsetName(int code);

private:
    void refresh(QObject* window, const IniFile& file);

    QObject* owner_;
    PropertyAccess& access_;
    LanguageFont font_;
    QString languageFile_;
    bool changeFontSetting_ = true;
};
