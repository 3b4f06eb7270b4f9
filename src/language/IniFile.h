#pragma once

#include "language/ModelError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A language file or another INI text read the way Windows profile files are: "[Section]" lines and
// "key=value" entries; section names and keys match without regard to letter case, a value is the rest
// of its line after the first "=" with surrounding blanks removed, and of a section or key given twice
// the first one counts. Writing keeps every other line of the file as it was.
class IniFile
{
public:
    struct Entry
    {
        QString key;
        QString value;
    };

    using Error = FormatError;

    // Files larger than this are not language files and are not read.
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

    IniFile() = default;
    static IniFile parse(const QString& text);
    // The file's content (UTF-8, else GB18030); nothing when it is not a readable file or too large.
    static std::optional<IniFile> load(const QString& path);

    bool hasSection(const QString& section) const;
    // The section's entries in file order, each key once.
    QList<Entry> entries(const QString& section) const;
    // The value of a key, or fallback when the section or the key is missing.
    QString value(const QString& section, const QString& key, const QString& fallback = QString()) const;

    // Replaces the value of an existing key, or adds the key at the end of its section, or adds the
    // section at the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);

    QString toText() const;
    // Writes the whole text as UTF-8 to a temporary file and renames it into place; throws Error.
    void save(const QString& path) const;

private:
    struct Line
    {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString text;  // the line as read or written
        QString name;  // section name or entry key
        QString value; // entry value
    };
    // Index of the first line of the named section, or -1; and one past its last line.
    int sectionStart(const QString& section) const;
    int sectionEnd(int start) const;

    QList<Line> lines_;
};
