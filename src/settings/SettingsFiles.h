#pragma once

#include "settings/Settings.h"

#include <QString>
#include <QStringList>
#include <optional>

class Catalogue;

// The settings files beside the program, read at start and written at shutdown in the start folder:
// Codicarta.ini (the settings), Syntax.ini (the catalogue) and SynColor.ini (the highlighters' colours).
// Messages name them by these names; they are reached by their paths in the folder.
// A file that was present but could not be read is never written over, and a file that already holds
// what would be written is left untouched.
class SettingsFiles
{
public:
    static inline const QString SettingsFile = QStringLiteral("Codicarta.ini");
    static inline const QString CatalogueFile = QStringLiteral("Syntax.ini");
    static inline const QString ColourFile = QStringLiteral("SynColor.ini");

    SettingsFiles(Catalogue& catalogue, QString folder) : catalogue_(catalogue), folder_(std::move(folder)) {}

    // The path of one of the files in the folder.
    QString path(const QString& name) const;

    // Reads the settings file; returns what the user should hear about it (nothing when all is well).
    QStringList readSettings(Settings& settings);
    // Reads the catalogue file into the catalogue; returns the notes about it. What it read is the saved
    // catalogue.
    QStringList readCatalogue();
    // The catalogue follows the documents' save model: saving the documents writes the catalogue file too, and
    // makes the catalogue as it is the saved one (returns why it could not be written; empty when it was);
    // returning the documents to their saved state returns the catalogue to the saved one.
    QString saveCatalogue();
    void revertCatalogue();
    // The colour file was present but could not be read.
    void keepColourFile() { keepColours_ = true; }
    // Writes, in this order, the settings, the catalogue and the colour file's content; returns what
    // could not be written, one line each.
    QStringList writeAll(const Settings& settings, const QByteArray& colours);

private:
    Catalogue& catalogue_;
    QString folder_;
    bool keepSettings_ = false;
    // The values the settings file held when it was read: unchanged values are not written again.
    std::optional<Settings> read_;
    // The catalogue as last read or saved; none before it was read (then nothing is put back).
    std::optional<QByteArray> savedCatalogue_;
    bool keepColours_ = false;
};
