#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace sqlite {
class Database;
}

// The files of earlier versions: the previous version's folianta.mdb (table 数据) and the libraries and the
// template of the Windows program, all Microsoft Jet files; each may also come as a SQLite file.
namespace oldlibraries {

// Told how many steps are done, of how many; returns false to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The rows of one table of a library file, Jet (through the reader process) or SQLite, read in the order the
// file gives them, a column at a time by name.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // Opens table of the file at path with these columns. Throws sqlite::StoreError (a JetError for a Jet
    // file) when the file, the table or a column cannot be read.
    static std::unique_ptr<RowSource> open(const QString& path, const QString& table, const QStringList& columns);
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // A null reads as empty text.
    virtual QString value(int column) const = 0;
    // How many rows the table has, as far as known before reading them: for progress.
    virtual qint64 expectedRows() const = 0;
    // How many rows were skipped because the file is damaged there; known once next() returned false.
    virtual qint64 damagedRows() const { return 0; }
};

// The table of documents of the previous version and its columns: title, keywords, language, category,
// content.
QString oldVersionTable();
QStringList oldVersionColumns();

struct ImportResult
{
    qint64 imported = 0;
    bool stopped = false; // the progress asked to stop: nothing was added
    qint64 damaged = 0;   // rows of the source skipped because the file is damaged there
};

// Adds to the library open on target every row of rows (title, keywords, syntax, kind, content) whose title
// the library does not hold yet, letter case ignored in every script; of several rows with one title the
// first comes, and a null title counts as the empty one, as it is stored. Values are kept as they are,
// apostrophes included; the new documents get ids of their own. Everything is added in one transaction: an
// error (sqlite::StoreError) or a stop leaves the library as it was.
ImportResult addDocuments(sqlite::Database& target, RowSource& rows, const Progress& progress = {});

// The same for the documents of the previous-version file at source (Jet or SQLite).
ImportResult importOldVersion(sqlite::Database& target, const QString& source, const Progress& progress = {});

// Whether the Jet file at path is a library of the Windows program: it has the table of documents, data. An
// Access file of any other kind has not. Throws a JetError when the file cannot be read.
bool isWindowsLibrary(const QString& path);

// Converts the Windows-era library at path (a Jet file with the tables data and info) into a library of this
// version: the documents with their ids and every value, null or not, and the login record (a password kept
// as typed is stored as its hash), written to a new file beside it and checked against the original row by row.
// The original is then renamed to the name that is returned (path with ".jet" added), never written to, and
// the new library takes its place. Throws sqlite::StoreError; then path is exactly as it was, and nothing else
// is left behind. Returns an empty name when the progress asked to stop (nothing changed). Documents the
// original holds in damaged places are left out; damaged, when given, is set to how many.
QString convertWindowsLibrary(const QString& path, const Progress& progress = {}, qint64* damaged = nullptr);

// Puts an empty library of this version in place of a Jet template at path, keeping the original under the
// name returned (path with ".jet" added). Throws sqlite::StoreError; then path is as it was.
QString replaceJetTemplate(const QString& path);

// The name a converted original is kept under: path with ".jet" added, or with a number before it when that
// name is taken.
QString keptOriginalName(const QString& path);

} // namespace oldlibraries
