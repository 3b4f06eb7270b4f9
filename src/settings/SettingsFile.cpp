#include "settings/SettingsFile.h"

#include "language/TextCodec.h"

#include <QFile>

namespace settingsfile {

QString readDatabasePath(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = textcodec::decode(file.readAll()).split(u'\n');
    if (lines.size() < DatabaseLine)
        return QString();
    QString line = lines.at(DatabaseLine - 1);
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line.mid(9, MaxDatabasePathLength);
}

} // namespace settingsfile
