#include "settings/SettingsFiles.h"

#include "store/Catalogue.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QHash>

QString SettingsFiles::path(const QString& name) const
{
    return QDir(folder_).filePath(name);
}

QStringList SettingsFiles::readSettings(Settings& settings)
{
    // A run killed while it wrote these files left its temporary copies beside them; one written in the
    // last minute is left alone, as it may belong to a write under way.
    for (const QString& name : {SettingsFile, CatalogueFile, ColourFile})
        safefile::removeLeftovers(path(name), 60);
    const settingsfile::ReadResult read = settingsfile::read(path(SettingsFile));
    settings = read.settings;
    keepSettings_ = read.status == textlines::FileStatus::Unreadable;
    if (read.status == textlines::FileStatus::Read)
        read_ = read.settings;
    if (keepSettings_)
        return {
            QStringLiteral("%1 could not be read (%2): the default settings are used, and the file is left as it is.")
                .arg(SettingsFile, read.error)};
    return {};
}

QStringList SettingsFiles::readCatalogue()
{
    const Catalogue::ReadStatus status = catalogue_.read(path(CatalogueFile));
    savedCatalogue_ = catalogue_.serialize();
    switch (status) {
    case Catalogue::ReadStatus::Unreadable:
        return {QStringLiteral("The catalogue file %1 could not be read (%2): the catalogue is empty, and the file "
                               "is left as it is.")
                    .arg(CatalogueFile, catalogue_.readError())};
    case Catalogue::ReadStatus::Missing:
        return {QStringLiteral("The catalogue file %1 was not found: the catalogue is empty.").arg(CatalogueFile)};
    default:
        return {};
    }
}

QString SettingsFiles::saveCatalogue()
{
    try {
        catalogue_.saveTo(path(CatalogueFile));
    } catch (const ModelError& error) {
        return error.message();
    }
    savedCatalogue_ = catalogue_.serialize();
    return {};
}

void SettingsFiles::revertCatalogue()
{
    if (!savedCatalogue_ || catalogue_.serialize() == *savedCatalogue_)
        return;
    // The highlighter given to a language (Syntax Color) is a setting, not an edit of the tree: it is kept
    // for every language that is still there after the return.
    QHash<QString, QString> syntaxOf;
    for (int language = 0; language < catalogue_.languageCount(); ++language)
        syntaxOf.insert(catalogue_.languageName(language), catalogue_.language(language).synColor);
    catalogue_.parse(*savedCatalogue_);
    for (auto it = syntaxOf.cbegin(); it != syntaxOf.cend(); ++it)
        catalogue_.setSyntaxOfLanguage(it.key(), it.value());
}

QStringList SettingsFiles::writeAll(const Settings& settings, const QByteArray& colours)
{
    QStringList problems;
    const auto attempt = [&problems](const auto& write) {
        try {
            write();
        } catch (const ModelError& error) {
            problems << error.message();
        }
    };
    if (!keepSettings_ && read_ != settings) {
        // Where only the remembered caret place moved, a file that cannot be written is not worth a word.
        Settings positionOnly = read_.value_or(Settings());
        positionOnly.place = settings.place;
        positionOnly.xy = settings.xy;
        const qsizetype before = problems.size();
        attempt([&] { safefile::writeIfChanged(path(SettingsFile), settingsfile::serialize(settings)); });
        if (read_ && positionOnly == settings && problems.size() > before)
            problems.removeLast();
    }
    attempt([&] { catalogue_.saveTo(path(CatalogueFile)); });
    if (!keepColours_)
        attempt([&] { safefile::writeIfChanged(path(ColourFile), colours); });
    return problems;
}
