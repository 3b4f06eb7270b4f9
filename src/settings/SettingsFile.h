#pragma once

#include <QString>

// The main settings file, Codicarta.ini: a fixed sequence of lines read back by position.
namespace settingsfile {

constexpr int DatabaseLine = 11;
constexpr int MaxDatabasePathLength = 90;

// The database path of line 11 (the text after "Database="); empty when the file is missing or short.
QString readDatabasePath(const QString& fileName);

constexpr int SelectLanguageLine = 12;
// The syntax selection of line 12 (the text after "SelectLanguage="); empty when missing.
QString readSyntaxSelection(const QString& fileName);

} // namespace settingsfile
