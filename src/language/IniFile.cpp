/*
 * Reads, changes and writes settings text without losing lines it does not understand. parse()
 * fills lines_, where each line keeps its original text beside the name and value drawn from it;
 * lookups use the name and value, toText() the text, so setValue() has to keep them in step. Names
 * are compared without regard to case, and the first match counts. Changes stay in memory until
 * save().
 */
#include "language/IniFile.h"

#include "language/TextLines.h"

#include "language/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile IniFile::parse(const QString& text)
{
    IniFile file;
    for (const QString& row : textlines::splitLines(text)) {
        Line line;
        line.text = row;
        const QString trimmed = row.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            line.kind = Line::Kind::Section;
            // Without a closing bracket the rest of the line is the name, so [Main gives Main. For
            // [ Main ] close is 7, and the six characters between are trimmed to Main.
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (!trimmed.startsWith(u';')) {
            const qsizetype equals = row.indexOf(u'=');
            // The first equals sign divides the line: a = b=c gives the name a and the value b=c.
            // With nothing before the sign, the line keeps only its text.
            if (equals > 0 && !row.left(equals).trimmed().isEmpty()) {
                line.kind = Line::Kind::Entry;
                line.name = row.left(equals).trimmed();
                line.value = row.mid(equals + 1).trimmed();
            }
        }
        file.lines_ << line;
    }
    return file;
}

std::optional<IniFile> IniFile::load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte beyond the limit is asked for, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxFileSize)
        return std::nullopt;
    return parse(textcodec::decode(bytes));
}

int IniFile::sectionStart(const QString& section) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        if (lines_.at(i).kind == Line::Kind::Section && sameName(lines_.at(i).name, section))
            return i;
    }
    return -1;
}

// start must be a real index, not the -1 of a missing section. The result is one past the last
// line: for [A], x=1, [B], start 0 gives 2.
int IniFile::sectionEnd(int start) const
{
    int end = start + 1;
    while (end < lines_.size() && lines_.at(end).kind != Line::Kind::Section)
        ++end;
    return end;
}

bool IniFile::hasSection(const QString& section) const
{
    return sectionStart(section) >= 0;
}

QList<IniFile::Entry> IniFile::entries(const QString& section) const
{
    QList<Entry> result;
    const int start = sectionStart(section);
    if (start < 0)
        return result;
    QSet<QString> seen;
    for (int i = start + 1, end = sectionEnd(start); i < end; ++i) {
        const Line& line = lines_.at(i);
        if (line.kind != Line::Kind::Entry)
            continue;
        const QString folded = line.name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        result.push_back({line.name, line.value});
    }
    return result;
}

// The fallback serves a missing section or key; a key with nothing after its equals sign gives an
// empty string.
QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    const int start = sectionStart(section);
    if (start < 0)
        return fallback;
    for (int i = start + 1, end = sectionEnd(start); i < end; ++i) {
        const Line& line = lines_.at(i);
        if (line.kind == Line::Kind::Entry && sameName(line.name, key))
            return line.value;
    }
    return fallback;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // A line end inside a value would start a new line of the file.
    QString single = value;
    // The pair is replaced first, so that it becomes one space and not two.
    single.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    Line entry{Line::Kind::Entry, key + u'=' + single, key, single.trimmed()};

    int start = sectionStart(section);
    if (start < 0) {
        lines_.push_back({Line::Kind::Section, u'[' + section + u']', section, QString()});
        lines_.push_back(entry);
        return;
    }
    const int end = sectionEnd(start);
    int last = start;
    for (int i = start + 1; i < end; ++i) {
        Line& line = lines_[i];
        if (line.kind == Line::Kind::Entry && sameName(line.name, key)) {
            // The file's spelling of the key is kept: setting skin to b over Skin = a writes
            // Skin=b.
            entry.name = line.name;
            entry.text = line.name + u'=' + single;
            line = entry;
            return;
        }
        // A new key goes below the last line that is not blank, comments included. With [A], x=1,
        // a blank line and [B], last is 1 and the entry is inserted at 2, above the blank line.
        if (line.kind != Line::Kind::Other || !line.text.trimmed().isEmpty())
            last = i;
    }
    lines_.insert(last + 1, entry);
}

QString IniFile::toText() const
{
    QString text;
    for (const Line& line : lines_)
        text += line.text + u'\n';
    return text;
}

void IniFile::save(const QString& path) const
{
    const QByteArray bytes = toText().toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // commit() replaces the old file only after everything is written; a short write skips it, and
    // the file at path stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
