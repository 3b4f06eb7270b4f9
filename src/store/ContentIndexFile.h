#pragma once

#include "store/Sqlite.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// The index file of Content search (ContentIndex): its tables, what it says about itself, and the checks and
// rebuilds that run on a worker thread.
namespace contentindex {

// The state of a library file as far as the index is concerned: SQLite's header, whose change counter
// moves with every written transaction, and the file's size. Empty when the file cannot be read.
QByteArray fileStamp(const QString& path);

// What an index file says about itself.
struct State
{
    bool valid = false; // made by this program's way of indexing, and complete
    QByteArray current; // the library state it describes
    QByteArray saved;   // the library's last saved state; empty when unknown
    QSet<qint64> unsaved;
    bool operator==(const State&) const = default;
};

State readState(sqlite::Database& index);
void writeState(sqlite::Database& index, const QByteArray& current, const QByteArray& saved,
                const QSet<qint64>& unsaved);

// Opens an index file for the one connection that uses it at a time (a file that cannot be written
// opens for reading). Writes go to a write-ahead log that is synced only at checkpoints: a crash or
// power loss may drop the last changes, never mix them, and then the stamps no longer match and the
// index is rebuilt. The index is never copied, so the rules of the library file do not apply to it.
void openIndex(sqlite::Database& index, const QString& path, sqlite::Database::Mode mode);

// Texts longer than this (in UTF-16 code units, as QString counts them) are kept out of the trigram index:
// folding and indexing them would cost seconds and hundreds of megabytes at every write, save and close.
// The index only names them (the table "large"), and a search reads their text from the library.
constexpr qsizetype kLargeText = 4 * 1024 * 1024;

// Whether a text of these UTF-8 bytes is longer than kLargeText; counts the code units only when the
// bytes alone cannot tell.
bool isLargeUtf8(QByteArrayView utf8);

// Makes the index hold text (none: the document is gone) for document id. Returns the change in the
// number of documents it holds.
int putDocument(sqlite::Database& index, qint64 id, const std::optional<QString>& text);
// The same for a text given as UTF-8, which is converted only when it is to be indexed.
int putDocumentUtf8(sqlite::Database& index, qint64 id, QByteArrayView utf8);
// The same for the text document id has in the library (none when there is no such document), which is
// converted only when it is to be indexed.
int putDocumentOf(sqlite::Database& index, sqlite::Database& library, qint64 id);

// The ids, ascending, of the documents the index names as too large to hold.
std::vector<qint64> largeDocuments(sqlite::Database& index);

// Removes an index file with the files SQLite keeps beside it.
void removeIndexFiles(const QString& path);

// Checks the structure of an index file. Returns what is wrong; empty when nothing is.
QString checkFile(const QString& path, std::stop_token stop);

// Indexes every document of the library into a new index file. Reads the library a chunk at a time,
// each in a transaction of its own. Returns why it could not; empty when the file is complete.
QString buildFile(const QString& libraryPath, const QString& path, std::stop_token stop,
                  const std::function<void(int done, int total)>& progress);

} // namespace contentindex
