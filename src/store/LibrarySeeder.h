#pragma once

#include <QString>
#include <QStringList>

// Fills a start directory that has no settings yet with a ready library from the shipped data folder:
// the settings files, the empty database template and a sample database.
namespace libraryseeder {

// The shipped data folder: $CODICARTA_DATA_DIR, then data/ beside the program, then the install prefix.
QString findDataDir(const QString& applicationDir);

// Seeds startDir when it has no Codicarta.ini; returns the names of the files it created. Throws
// sqlite::StoreError when a file cannot be made.
QStringList seedIfFirstStart(const QString& startDir, const QString& dataDir);

// Copies the files of dataDir/folder that startDir/folder lacks, so that a library made by an older
// version gains files shipped since (the language files of new windows). Never replaces a file; a
// folder that cannot be written keeps what it has. Returns the paths it created, relative to startDir.
QStringList addMissingFiles(const QString& startDir, const QString& dataDir, const QString& folder);

// Builds a store file from a samples folder laid out as <language>/<category>/<title>.txt.
int writeSampleLibrary(const QString& samplesDir, const QString& databasePath);

} // namespace libraryseeder
