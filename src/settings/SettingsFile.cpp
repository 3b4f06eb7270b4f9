#include "settings/SettingsFile.h"

#include "language/TextCodec.h"

#include <QFile>

namespace settingsfile {

namespace {

// The text of a line after its key, without the line end; empty when the file has fewer lines.
QString lineValue(const QString& fileName, int lineNumber, int keyLength, int maxLength)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = textcodec::decode(file.readAll()).split(u'\n');
    if (lines.size() < lineNumber)
        return QString();
    QString line = lines.at(lineNumber - 1);
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line.mid(keyLength, maxLength);
}

} // namespace

QString readDatabasePath(const QString& fileName)
{
    return lineValue(fileName, DatabaseLine, 9, MaxDatabasePathLength);
}

QString readSyntaxSelection(const QString& fileName)
{
    return lineValue(fileName, SelectLanguageLine, 15, 83);
}

} // namespace settingsfile
