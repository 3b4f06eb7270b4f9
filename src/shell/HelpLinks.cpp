/*
 * Finds the help page for the interface language and opens it, or the home page, through the
 * desktop's default handler.
 */
#include "shell/HelpLinks.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace helplinks {

QString helpPage(const QString& startDirectory, UiLanguage language)
{
    const QDir folder(startDirectory);
    if (language == UiLanguage::Chinese) {
        const QString chinese = folder.filePath(QStringLiteral("help/CodicartaChn.html"));
        if (QFileInfo::exists(chinese))
            return chinese;
    }
    // Also reached when the Chinese page is missing; returned without an existence check, which
    // openHelp makes.
    return folder.filePath(QStringLiteral("help/Codicarta.html"));
}

// An empty result means the desktop accepted the page; otherwise the text is a message for the
// user.
QString openHelp(const QString& startDirectory, UiLanguage language)
{
    const QString help = helpPage(startDirectory, language);
    if (QFileInfo::exists(help) && QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        return QString();
    return QStringLiteral("The help file %1 could not be opened.").arg(QDir::toNativeSeparators(help));
}

void openHomePage()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://codicarta.org/")));
}

} // namespace helplinks
