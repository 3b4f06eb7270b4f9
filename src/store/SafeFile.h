#pragma once

#include <QByteArray>
#include <QString>

// File operations that never leave a half-written target: everything is written to a temporary file
// beside the target, checked, optionally synced, and renamed into place.
namespace safefile {

enum class Sync { No, Yes };

// A path as messages show it, with the system's separators.
QString native(const QString& path);

// Copies source over target. Throws FileError with the reason when anything fails; the target
// is then untouched.
void copyFile(const QString& source, const QString& target, Sync sync);

// Writes data as the whole new content of target. A replaced file keeps its permissions; a new one
// gets those the process's umask allows.
void writeFile(const QString& target, const QByteArray& data);

// Writes data as target's new content unless target already holds it (its content is left as it is then).
// A file whose permissions grant no one writing (the user made it read-only) is not replaced, even where
// this process could: throws FileError saying so. Returns true when the file was written.
bool writeIfChanged(const QString& target, const QByteArray& data);

// Why no new file can be made in folder (the system's reason); empty when one can.
QString creationProblem(const QString& folder);

// True when both files can be read and hold the same bytes.
bool sameContent(const QString& a, const QString& b);

// Removes a file; true when it is gone afterwards.
bool removeFile(const QString& path);
// Removes a database file that was never put in place, with the journal SQLite may have left beside it when a
// write to it failed; true when both are gone.
bool removeDatabaseFile(const QString& path);

// Removes the temporary files that writes of target by a process that was killed left beside it (those
// older than minimumAgeSeconds). Only for a caller that no other process can be writing target beside.
void removeLeftovers(const QString& target, int minimumAgeSeconds = 0);

// Makes a new, empty file with a unique name beside target, with target's permissions when it exists, and
// returns its path. Throws FileError.
QString makeFileBeside(const QString& target);

// Puts file in place of target: syncs it, renames it over target and syncs the folder. Throws
// FileError with the reason; target is then untouched.
void moveOver(const QString& file, const QString& target);

} // namespace safefile
