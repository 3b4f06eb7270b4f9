#include "settings/SettingsFiles.h"

#include "store/Catalogue.h"
#include "store/Sqlite.h"

QStringList SettingsFiles::readSettings(Settings& settings)
{
    const settingsfile::ReadResult read = settingsfile::read(SettingsFile);
    settings = read.settings;
    if (read.status == textlines::FileStatus::Unreadable)
        return {
            QStringLiteral("%1 could not be read (%2): the default settings are used.").arg(SettingsFile, read.error)};
    return {};
}

QStringList SettingsFiles::readCatalogue()
{
    switch (catalogue_.read(CatalogueFile)) {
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

QStringList SettingsFiles::writeAll()
{
    // Codicarta.ini and SynColor.ini are left as they are until their writers exist.
    QStringList problems;
    try {
        catalogue_.saveTo(CatalogueFile);
    } catch (const sqlite::StoreError& error) {
        problems << error.message();
    }
    return problems;
}
