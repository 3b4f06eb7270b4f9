#pragma once

#include "store/Sqlite.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace sqlite {
class Database;
}

// Work on whole library files: checking a file before it is opened, copying the template, compacting,
// and merging the documents of another library.
namespace libraryfiles {

// True when both paths name one existing file, also by another spelling or through a link.
bool sameFile(const QString& a, const QString& b);

// The process id of another running copy of the program that holds the library at path, or 0.
qint64 holderOf(const QString& path);

// Why the file at path cannot be opened as a library, or empty when it can be tried: not a file, not a
// SQLite database with the documents table, a name whose backup would not sit beside it, or held by another
// running copy. Damage deeper inside the file is found only when it is opened.
QString problemOf(const QString& path);

// Copies the template over target through a temporary file beside it: an existing target is replaced
// whole or not at all. Throws sqlite::StoreError with the reason.
void copyTemplate(const QString& templatePath, const QString& target);

// Told how far a long operation has come (documents looked at, or bytes written), of how many; returns false
// to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Writes a compacted copy of the library open on db into target (missing or empty) and checks it
// (checkCopy). Progress counts the bytes of the copy written, of about how many it will take; a stop leaves
// no copy. Throws sqlite::StoreError.
void compactInto(sqlite::Database& db, const QString& target, const Progress& progress = {});
// Throws sqlite::StoreError unless copy passes SQLite's integrity check and holds as many documents as the
// library open on db.
void checkCopy(sqlite::Database& db, const QString& copy);
// Compacts a library file that no connection has open, holding its lock meanwhile: a checked, compacted copy
// replaces it. Throws sqlite::StoreError; the file is then as it was.
void compactFile(const QString& path, const Progress& progress = {});

struct MergeResult
{
    qint64 imported = 0;
    bool stopped = false; // the progress asked to stop: nothing was added
    qint64 damaged = 0;   // source documents skipped because the file is damaged there (Jet files)
};

// Adds to the library open on db every document of the library at source whose title it does not hold yet,
// letter case ignored in every script; of several source documents with one title the first comes. Values
// are taken as they are (a missing one as empty text), the new documents get ids of their own. The source
// is read through a read-only connection of its own, and refused unless it passes SQLite's quick check; everything is
// added in one transaction, so that an error (sqlite::StoreError) or a stop leaves db as it was.
// A failure after the source was opened (a full disk, a row that cannot be read) is a MergeFailure.
MergeResult mergeFrom(sqlite::Database& db, const QString& source, const Progress& progress = {});

class MergeFailure : public sqlite::StoreError
{
public:
    using StoreError::StoreError;
};

} // namespace libraryfiles
