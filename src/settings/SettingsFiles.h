#pragma once

#include "settings/Settings.h"

#include <QString>
#include <QStringList>

class Catalogue;

// The settings files beside the program, read at start and written at shutdown in the start folder:
// Codicarta.ini (the settings) and Syntax.ini (the catalogue). A file that was present but could not be
// read is never written over, and a file that already holds what would be written is left untouched.
class SettingsFiles
{
public:
    static inline const QString SettingsFile = QStringLiteral("Codicarta.ini");
    static inline const QString CatalogueFile = QStringLiteral("Syntax.ini");

    explicit SettingsFiles(Catalogue& catalogue) : catalogue_(catalogue) {}

    // Reads the settings file; returns what the user should hear about it (nothing when all is well).
    QStringList readSettings(Settings& settings);
    // Reads the catalogue file into the catalogue; returns the notes about it.
    QStringList readCatalogue();
    // Writes what changed; returns what could not be written, one line each.
    QStringList writeAll();

private:
    Catalogue& catalogue_;
};
