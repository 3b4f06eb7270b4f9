#include "store/ContentIndexFile.h"

#include "store/DocumentDataSet.h"
#include "store/SafeFile.h"

#include <QFile>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

using sqlite::Database;
using sqlite::StoreError;

namespace contentindex {

namespace {

// What an index file says of itself, and what it must say to be used: texts folded by another Unicode
// version, or indexed another way, describe other texts.
QString formatName()
{
    return QStringLiteral("codicarta content index 2; folding of Unicode %1; fts5 trigram, detail none")
        .arg(static_cast<int>(QChar::currentUnicodeVersion()));
}

// Every document's folded text, and the trigram index over those texts (which reads the texts from
// the first table, so that they are kept once); the documents too large for it are only named. Which
// library state the file describes and the documents written since its last save are in the two small
// tables.
const char* const kSchema =
    "CREATE TABLE state(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE unsaved(id INTEGER PRIMARY KEY);"
    "CREATE TABLE folded(id INTEGER PRIMARY KEY, body TEXT NOT NULL);"
    "CREATE TABLE large(id INTEGER PRIMARY KEY);"
    "CREATE VIRTUAL TABLE grams USING fts5(body, content='folded', content_rowid='id', columnsize=0, "
    "detail='none', tokenize='trigram case_sensitive 1');";

// Documents read from the library per read transaction while rebuilding: short enough that the
// session's writes never wait long for the reader.
constexpr int kChunk = 256;

// Lets a long statement of a worker stop when its job is asked to stop.
int stopRequested(void* token)
{
    return static_cast<std::stop_token*>(token)->stop_requested() ? 1 : 0;
}

} // namespace

QByteArray fileStamp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(100);
    if (header.size() != 100)
        return {};
    return header.toHex() + '/' + QByteArray::number(file.size());
}

State readState(Database& index)
{
    State state;
    QString format;
    auto keys = index.prepare("SELECT key, value FROM state");
    while (keys.step()) {
        const QString key = keys.text(0);
        if (key == u"format")
            format = keys.text(1);
        else if (key == u"current")
            state.current = keys.text(1).toLatin1();
        else if (key == u"saved")
            state.saved = keys.text(1).toLatin1();
    }
    if (format != formatName() || state.current.isEmpty())
        return {};
    auto ids = index.prepare("SELECT id FROM unsaved");
    while (ids.step())
        state.unsaved.insert(ids.integer(0));
    state.valid = true;
    return state;
}

void writeState(Database& index, const QByteArray& current, const QByteArray& saved, const QSet<qint64>& unsaved)
{
    auto put = index.prepare("INSERT OR REPLACE INTO state(key, value) VALUES(?1, ?2)");
    const std::pair<const char*, QString> values[] = {
        {"format", formatName()}, {"current", QString::fromLatin1(current)}, {"saved", QString::fromLatin1(saved)}};
    for (const auto& [key, value] : values) {
        put.bind(1, QString::fromLatin1(key)).bind(2, value);
        put.run();
        put.reset();
    }
    index.exec("DELETE FROM unsaved");
    auto add = index.prepare("INSERT INTO unsaved(id) VALUES(?1)");
    for (const qint64 id : unsaved) {
        add.bind(1, id);
        add.run();
        add.reset();
    }
}

void openIndex(Database& index, const QString& path, Database::Mode mode)
{
    index.open(path, mode);
    // No shared-memory file beside it: one connection at a time.
    index.exec("PRAGMA locking_mode=EXCLUSIVE");
    if (!index.isReadOnly())
        index.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
}

namespace {

// Makes the index hold body (a folded text as UTF-8) for document id, or name it as large, or neither
// (the document is gone). Returns the change in the number of documents it holds.
int place(Database& index, qint64 id, const QByteArray* body, bool large)
{
    QByteArray old;
    bool had = false;
    {
        auto read = index.prepare("SELECT body FROM folded WHERE id = ?1");
        read.bind(1, id);
        if (read.step()) {
            had = true;
            old = read.utf8(0).toByteArray();
        }
    }
    bool wasLarge = false;
    {
        auto read = index.prepare("SELECT 1 FROM large WHERE id = ?1");
        read.bind(1, id);
        wasLarge = read.step();
    }
    if ((had && body && old == *body) || (wasLarge && large))
        return 0;
    if (had) {
        // The trigram index forgets exactly the text it was given.
        auto forget = index.prepare("INSERT INTO grams(grams, rowid, body) VALUES('delete', ?1, ?2)");
        forget.bind(1, id).bindUtf8(2, old);
        forget.run();
        auto remove = index.prepare("DELETE FROM folded WHERE id = ?1");
        remove.bind(1, id);
        remove.run();
    }
    if (wasLarge) {
        auto remove = index.prepare("DELETE FROM large WHERE id = ?1");
        remove.bind(1, id);
        remove.run();
    }
    if (body) {
        auto keep = index.prepare("INSERT INTO folded(id, body) VALUES(?1, ?2)");
        keep.bind(1, id).bindUtf8(2, *body);
        keep.run();
        auto add = index.prepare("INSERT INTO grams(rowid, body) VALUES(?1, ?2)");
        add.bind(1, id).bindUtf8(2, *body);
        add.run();
    } else if (large) {
        auto name = index.prepare("INSERT INTO large(id) VALUES(?1)");
        name.bind(1, id);
        name.run();
    }
    return (body || large ? 1 : 0) - (had || wasLarge ? 1 : 0);
}

} // namespace

bool isLargeUtf8(QByteArrayView utf8)
{
    // A text has at most as many UTF-16 code units as UTF-8 bytes.
    if (utf8.size() <= kLargeText)
        return false;
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1; // a four-byte sequence is a surrogate pair
    }
    return units > kLargeText;
}

int putDocument(Database& index, qint64 id, const std::optional<QString>& text)
{
    if (!text)
        return place(index, id, nullptr, false);
    if (text->size() > kLargeText)
        return place(index, id, nullptr, true);
    const QByteArray body = DocumentDataSet::fold(*text).toUtf8();
    return place(index, id, &body, false);
}

int putDocumentUtf8(Database& index, qint64 id, QByteArrayView utf8)
{
    if (isLargeUtf8(utf8))
        return place(index, id, nullptr, true);
    const QByteArray body = DocumentDataSet::fold(QString::fromUtf8(utf8)).toUtf8();
    return place(index, id, &body, false);
}

int putDocumentOf(Database& index, Database& library, qint64 id)
{
    auto read = library.prepare("SELECT content FROM data WHERE id = ?1");
    read.bind(1, id);
    if (!read.step())
        return place(index, id, nullptr, false);
    return putDocumentUtf8(index, id, read.utf8(0));
}

std::vector<qint64> largeDocuments(Database& index)
{
    std::vector<qint64> ids;
    auto read = index.prepare("SELECT id FROM large ORDER BY id");
    while (read.step())
        ids.push_back(read.integer(0));
    return ids;
}

void removeIndexFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        safefile::removeFile(path + QLatin1String(suffix));
}

QString checkFile(const QString& path, std::stop_token stop)
{
    try {
        Database index;
        openIndex(index, path, Database::Mode::ReadWrite);
        sqlite3_progress_handler(index.handle(), 10000, stopRequested, &stop);
        auto check = index.prepare("PRAGMA quick_check");
        const QString verdict = check.step() ? check.text(0) : QStringLiteral("no answer");
        return verdict == u"ok" ? QString() : verdict;
    } catch (const StoreError& error) {
        return stop.stop_requested() ? QStringLiteral("stopped") : error.message();
    }
}

QString buildFile(const QString& libraryPath, const QString& path, std::stop_token stop,
                  const std::function<void(int done, int total)>& progress)
{
    try {
        removeIndexFiles(path);
        Database index;
        index.open(path, Database::Mode::Create);
        // A file nobody reads until it is complete: a failure leaves it to be removed.
        index.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        index.exec(kSchema);
        Database library;
        library.open(libraryPath, Database::Mode::ReadOnly);
        sqlite3_progress_handler(index.handle(), 10000, stopRequested, &stop);
        int total = 0;
        {
            auto count = library.prepare("SELECT count(*) FROM data");
            total = count.step() ? static_cast<int>(count.integer(0)) : 0;
        }
        progress(0, total);
        index.exec("BEGIN");
        {
            auto read = library.prepare("SELECT id, content FROM data WHERE id > ?1 ORDER BY id LIMIT ?2");
            auto keep = index.prepare("INSERT INTO folded(id, body) VALUES(?1, ?2)");
            auto add = index.prepare("INSERT INTO grams(rowid, body) VALUES(?1, ?2)");
            auto name = index.prepare("INSERT INTO large(id) VALUES(?1)");
            // The text of each document of a chunk; none for a large one.
            std::vector<std::pair<qint64, std::optional<QString>>> chunk;
            qint64 last = 0;
            int done = 0;
            for (;;) {
                if (stop.stop_requested())
                    return QStringLiteral("stopped");
                chunk.clear();
                read.bind(1, last).bind(2, kChunk);
                while (read.step()) {
                    const QByteArrayView utf8 = read.utf8(1);
                    chunk.emplace_back(read.integer(0),
                                       isLargeUtf8(utf8) ? std::nullopt : std::optional(QString::fromUtf8(utf8)));
                }
                read.reset(); // ends the read transaction: the session may write now
                if (chunk.empty())
                    break;
                for (const auto& [id, text] : chunk) {
                    last = id;
                    if (!text) {
                        name.bind(1, id);
                        name.run();
                        name.reset();
                        continue;
                    }
                    const QByteArray body = DocumentDataSet::fold(*text).toUtf8();
                    keep.bind(1, id).bindUtf8(2, body);
                    keep.run();
                    keep.reset();
                    add.bind(1, id).bindUtf8(2, body);
                    add.run();
                    add.reset();
                }
                done += static_cast<int>(chunk.size());
                progress(done, std::max(done, total));
            }
        }
        // One segment answers faster than many.
        index.exec("INSERT INTO grams(grams) VALUES('optimize')");
        writeState(index, "building", QByteArray(), {});
        index.exec("COMMIT");
        if (!index.close())
            return QStringLiteral("the new index could not be closed");
        return {};
    } catch (const StoreError& error) {
        return stop.stop_requested() ? QStringLiteral("stopped") : error.message();
    }
}

} // namespace contentindex
