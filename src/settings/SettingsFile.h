#pragma once

#include <QString>

// The main settings file, Codicarta.ini: a fixed sequence of lines read back by position.
namespace settingsfile {

constexpr int DatabaseLine = 11;
constexpr int MaxDatabasePathLength = 90;

// The database path of line 11 (the text after "Database="); empty when the file is missing or short.
QString readDatabasePath(const QString& fileName);

} // namespace settingsfile
