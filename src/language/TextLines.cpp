#include "language/TextLines.h"

#include "language/TextCodec.h"

#include <QFile>
#include <QFileInfo>

namespace textlines {

QStringList split(const QByteArray& bytes)
{
    return splitLines(textcodec::decode(bytes));
}

QStringList splitLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

FileLines readFile(const QString& path)
{
    FileLines result;
    // A dangling link counts as missing, like a file that is not there.
    if (!QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = FileStatus::Unreadable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = FileStatus::Unreadable;
        result.error = file.errorString();
        return result;
    }
    result.status = FileStatus::Read;
    result.lines = split(bytes);
    return result;
}

QString valueAfter(const QString& line, int keyLength, int maxLength)
{
    if (keyLength >= line.size())
        return QString();
    QString value = line.mid(keyLength, maxLength < 0 ? -1 : maxLength);
    // A CR cannot end a value in a file (the line reader drops it before the line end): none ends the value,
    // so that what is read is what a save writes back.
    while (value.endsWith(u'\r'))
        value.chop(1);
    return value;
}

} // namespace textlines
