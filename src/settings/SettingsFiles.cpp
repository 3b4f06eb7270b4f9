#include "settings/SettingsFiles.h"

#include "store/Catalogue.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QDir>
#include <QFile>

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
    switch (catalogue_.read(path(CatalogueFile))) {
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

QStringList SettingsFiles::writeAll(const Settings& settings, const QByteArray& colours)
{
    QStringList problems;
    const auto attempt = [&problems](const auto& write) {
        try {
            write();
        } catch (const sqlite::StoreError& error) {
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
