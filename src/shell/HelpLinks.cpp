#include "shell/HelpLinks.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace helplinks {

QString openHelp(const QString& startDirectory)
{
    const QString help = QDir(startDirectory).filePath(QStringLiteral("help/Codicarta.html"));
    if (QFileInfo::exists(help) && QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        return QString();
    return QStringLiteral("The help file %1 could not be opened.").arg(QDir::toNativeSeparators(help));
}

void openHomePage()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://codicarta.org/")));
}

} // namespace helplinks
