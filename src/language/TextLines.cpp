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

FileBytes readBytes(const QString& path)
{
    FileBytes result;
    // A dangling link counts as missing, like a file that is not there.
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    result.status = FileStatus::Unreadable;
    // Checked before opening: opening a FIFO waits for a writer, and a device may never end.
    if (!info.isFile()) {
        result.error = info.isDir() ? QStringLiteral("it is a folder") : QStringLiteral("it is no regular file");
        return result;
    }
    if (info.size() > MaxFileSize) {
        result.error = QStringLiteral("it is larger than %1 KB").arg(MaxFileSize / 1024);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    if (bytes.size() > MaxFileSize) {
        result.error = QStringLiteral("it is larger than %1 KB").arg(MaxFileSize / 1024);
        return result;
    }
    // Saved as UTF-16 (a byte order mark), or no text at all (NUL already in the first line, where a header
    // stands). A NUL further on may be part of a name, which the line reader keeps.
    const bool utf16 = bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
    const qsizetype firstLineEnd = bytes.indexOf('\n');
    if (utf16 || bytes.left(firstLineEnd < 0 ? bytes.size() : firstLineEnd).contains('\0')) {
        result.error = QStringLiteral("it holds NUL bytes: it is saved as UTF-16, or is no text file");
        return result;
    }
    result.status = FileStatus::Read;
    result.bytes = std::move(bytes);
    return result;
}

FileLines readFile(const QString& path)
{
    FileBytes read = readBytes(path);
    FileLines result;
    result.status = read.status;
    result.error = read.error;
    if (read.status == FileStatus::Read)
        result.lines = split(read.bytes);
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
