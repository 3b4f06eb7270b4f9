#include "store/ContentIndex.h"

#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using sqlite::Database;
using sqlite::Statement;
using sqlite::StoreError;
using sqlite::Transaction;

namespace {

// What an index file says of itself, and what it must say to be used: texts folded by another Unicode
// version, or indexed another way, describe other texts.
QString formatName()
{
    return QStringLiteral("codicarta content index 1; folding of Unicode %1; fts5 trigram, detail none")
        .arg(static_cast<int>(QChar::currentUnicodeVersion()));
}

// Every document's folded text, and the trigram index over those texts (which reads the texts from
// the first table, so that they are kept once). Which library state the file describes and the
// documents written since its last save are in the two small tables.
const char* const kSchema =
    "CREATE TABLE state(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE unsaved(id INTEGER PRIMARY KEY);"
    "CREATE TABLE folded(id INTEGER PRIMARY KEY, body TEXT NOT NULL);"
    "CREATE VIRTUAL TABLE grams USING fts5(body, content='folded', content_rowid='id', columnsize=0, "
    "detail='none', tokenize='trigram case_sensitive 1');";

// Documents read from the library per read transaction while rebuilding: short enough that the
// session's writes never wait long for the reader.
constexpr int kChunk = 256;
// At most this many of a long term's trigrams are looked up; the texts of the candidates are then
// searched for the whole term.
constexpr int kMostTrigrams = 12;

// The state of a library file as far as the index is concerned: SQLite's header, whose change counter
// moves with every written transaction, and the file's size. Empty when the file cannot be read.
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

// What an index file says about itself.
struct State
{
    bool valid = false; // made by this program's way of indexing, and complete
    QByteArray current; // the library state it describes
    QByteArray saved;   // the library's last saved state; empty when unknown
    QSet<qint64> unsaved;
    bool operator==(const State&) const = default;
};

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

// Opens an index file for the one connection that uses it at a time (a file that cannot be written
// opens for reading). Writes go to a write-ahead log that is synced only at checkpoints: a crash or
// power loss may drop the last changes, never mix them, and then the stamps no longer match and the
// index is rebuilt. The index is never copied, so the rules of the library file do not apply to it.
void openIndex(Database& index, const QString& path, Database::Mode mode)
{
    index.open(path, mode);
    // No shared-memory file beside it: one connection at a time.
    index.exec("PRAGMA locking_mode=EXCLUSIVE");
    if (!index.isReadOnly())
        index.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
}

std::optional<QString> contentOf(Database& library, qint64 id)
{
    auto read = library.prepare("SELECT content FROM data WHERE id = ?1");
    read.bind(1, id);
    if (!read.step())
        return std::nullopt;
    return read.text(0);
}

// Makes the index hold text (none: the document is gone) for document id. Returns the change in the
// number of documents it holds.
int putDocument(Database& index, qint64 id, const std::optional<QString>& text)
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
    const QByteArray body = text ? DocumentDataSet::fold(*text).toUtf8() : QByteArray();
    if (had && text && old == body)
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
    if (text) {
        auto keep = index.prepare("INSERT INTO folded(id, body) VALUES(?1, ?2)");
        keep.bind(1, id).bindUtf8(2, body);
        keep.run();
        auto add = index.prepare("INSERT INTO grams(rowid, body) VALUES(?1, ?2)");
        add.bind(1, id).bindUtf8(2, body);
        add.run();
    }
    return (text ? 1 : 0) - (had ? 1 : 0);
}

void removeIndexFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        safefile::removeFile(path + QLatin1String(suffix));
}

// Lets a long statement of a worker stop when its job is asked to stop.
int stopRequested(void* token)
{
    return static_cast<std::stop_token*>(token)->stop_requested() ? 1 : 0;
}

// Checks the structure of an index file. Returns what is wrong; empty when nothing is.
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

// Indexes every document of the library into a new index file. Reads the library a chunk at a time,
// each in a transaction of its own. Returns why it could not; empty when the file is complete.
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
            std::vector<std::pair<qint64, QString>> chunk;
            qint64 last = 0;
            int done = 0;
            for (;;) {
                if (stop.stop_requested())
                    return QStringLiteral("stopped");
                chunk.clear();
                read.bind(1, last).bind(2, kChunk);
                while (read.step())
                    chunk.emplace_back(read.integer(0), read.text(1));
                read.reset(); // ends the read transaction: the session may write now
                if (chunk.empty())
                    break;
                for (const auto& [id, text] : chunk) {
                    const QByteArray body = DocumentDataSet::fold(text).toUtf8();
                    keep.bind(1, id).bindUtf8(2, body);
                    keep.run();
                    keep.reset();
                    add.bind(1, id).bindUtf8(2, body);
                    add.run();
                    add.reset();
                    last = id;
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

// The start of every code point of text, and its end.
std::vector<qsizetype> codePointStarts(const QString& text)
{
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    starts.push_back(text.size());
    return starts;
}

// The full-text query for the documents that hold every one of term's chosen trigrams: each a quoted
// string, its quotes doubled, so that any character is an ordinary one.
QString trigramQuery(const QString& term, const std::vector<qsizetype>& starts)
{
    const int count = static_cast<int>(starts.size()) - 3; // trigrams in term
    QStringList grams;
    for (int i = 0; i < count; ++i) {
        const QString gram = term.mid(starts[static_cast<size_t>(i)],
                                      starts[static_cast<size_t>(i + 3)] - starts[static_cast<size_t>(i)]);
        if (!grams.contains(gram))
            grams << gram;
    }
    // The first and the last, and others spread between them.
    QStringList chosen;
    const int n = static_cast<int>(grams.size());
    const int want = std::min(n, kMostTrigrams);
    for (int k = 0; k < want; ++k) {
        const int at = want == 1 ? 0 : static_cast<int>(static_cast<qint64>(k) * (n - 1) / (want - 1));
        if (!chosen.contains(grams.at(at)))
            chosen << grams.at(at);
    }
    QString query;
    for (const QString& gram : std::as_const(chosen)) {
        if (!query.isEmpty())
            query += QStringLiteral(" AND ");
        query += u'"' + QString(gram).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return query;
}

bool containsBytes(QByteArrayView text, QByteArrayView needle)
{
    return ::memmem(text.data(), static_cast<size_t>(text.size()), needle.data(), static_cast<size_t>(needle.size())) !=
           nullptr;
}

// Matches a folded term against unfolded document texts as stored (UTF-8). Texts of plain ASCII, the
// usual case for code, are folded byte by byte; others as the Search tab folds them.
class TextMatcher
{
public:
    explicit TextMatcher(const QString& folded) : folded_(folded), needle_(folded.toUtf8())
    {
        asciiNeedle_ = isAscii(needle_);
    }

    bool operator()(QByteArrayView text)
    {
        if (isAscii(text)) {
            // An ASCII text folds to ASCII: a term that folded to anything else is not in it.
            if (!asciiNeedle_)
                return false;
            buffer_.resize(static_cast<size_t>(text.size()));
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char c = text[i];
                buffer_[static_cast<size_t>(i)] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
            }
            return containsBytes(QByteArrayView(buffer_.data(), text.size()), needle_);
        }
        return DocumentDataSet::fold(QString::fromUtf8(text)).contains(folded_);
    }

private:
    static bool isAscii(QByteArrayView text)
    {
        unsigned char any = 0;
        for (const char c : text)
            any |= static_cast<unsigned char>(c);
        return any < 0x80;
    }

    QString folded_;
    QByteArray needle_;
    bool asciiNeedle_ = true;
    std::string buffer_;
};

// Goes through the texts of the documents among the ids (ascending; every document when all), calling
// visit(id, text) for each. Few ids are looked up one by one; many are met in one pass over the table.
template <class Visit>
void visitTexts(Database& db, const char* lookup, const char* pass, const std::vector<qint64>& ids, bool all,
                qint64 rows, Visit&& visit)
{
    if (!all && static_cast<qint64>(ids.size()) * 3 < rows) {
        auto read = db.prepare(lookup);
        for (const qint64 id : ids) {
            read.bind(1, id);
            if (read.step())
                visit(id, read.utf8(0));
            read.reset();
        }
        return;
    }
    auto read = db.prepare(pass);
    auto next = ids.cbegin();
    while (read.step()) {
        const qint64 id = read.integer(0);
        if (!all) {
            next = std::lower_bound(next, ids.cend(), id);
            if (next == ids.cend())
                break;
            if (*next != id)
                continue;
        }
        visit(id, read.utf8(1));
    }
}

std::vector<qint64> intersect(const std::vector<qint64>& a, const std::vector<qint64>& b)
{
    std::vector<qint64> both;
    std::set_intersection(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(both));
    return both;
}

} // namespace

QString ContentIndex::indexPathFor(const QString& databasePath)
{
    return databasePath + QStringLiteral(".idx");
}

ContentIndex::ContentIndex(DocumentStore& store, QObject* parent) : QObject(parent), store_(store) {}

ContentIndex::~ContentIndex()
{
    release();
}

void ContentIndex::attach()
{
    release();
    if (!store_.isOpen())
        return;
    databasePath_ = store_.path();
    indexPath_ = indexPathFor(databasePath_);
    const QByteArray stamp = fileStamp(databasePath_);
    expected_ = stamp;
    touched_.clear();

    State state;
    if (QFileInfo::exists(indexPath_)) {
        try {
            Database index;
            openIndex(index, indexPath_, Database::Mode::ReadWrite);
            state = readState(index);
        } catch (const StoreError&) {
            state = State(); // unreadable: rebuilt below
        }
    }

    // The saved state that closing will return the file to.
    unsaved_.clear();
    if (store_.hasValidBackup() && store_.hasLeftoverChanges()) {
        // The backup of a run that did not close is kept: the index knows what was written since it
        // only when it describes both files.
        saved_ = fileStamp(store_.backupPath());
        if (state.valid && state.current == stamp && state.saved == saved_)
            unsaved_ = state.unsaved;
        else
            saved_.clear();
    } else {
        // The backup just taken equals the file, or there is none and the file stays as it is.
        saved_ = stamp;
    }

    if (stamp.isEmpty()) {
        status_ = Status::Unavailable;
    } else if (state.valid && state.current == stamp) {
        start(Job::Check);
    } else if (state.valid && state.saved == stamp) {
        // The file went back to its saved state without the index (a close that did not end): the
        // documents written after that save are read anew.
        touched_ = state.unsaved;
        start(Job::Check);
    } else {
        rebuild(QString());
    }
}

void ContentIndex::release()
{
    stopJob();
    live_.close();
    touched_.clear();
    status_ = Status::Closed;
}

void ContentIndex::stopJob()
{
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
        if (job_ == Job::Build)
            removeIndexFiles(indexPath_ + QStringLiteral(".new"));
    }
    ++jobNumber_; // an end already reported is no longer awaited
    running_ = false;
}

void ContentIndex::rebuild(const QString& why)
{
    live_.close();
    touched_.clear();
    if (!why.isEmpty())
        emit note(why);
    start(Job::Build);
}

void ContentIndex::start(Job job)
{
    stopJob();
    job_ = job;
    const quint64 number = ++jobNumber_;
    status_ = Status::Preparing;
    // The job begins once the event loop runs again: after the window's start-up (the tree and the
    // library's own check), never beside it.
    QTimer::singleShot(0, this, [this, number] {
        if (number == jobNumber_)
            launch(number);
    });
}

void ContentIndex::launch(quint64 number)
{
    const Job job = job_;
    jobFailure_.clear();
    running_ = true;
    const QString library = databasePath_;
    const QString index = indexPath_;
    worker_ = std::jthread([this, job, number, library, index](std::stop_token stop) {
        // The window comes first.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        QString failure;
        if (job == Job::Check) {
            failure = checkFile(index, stop);
        } else {
            QElapsedTimer shown;
            shown.start();
            int lastPercent = -1;
            failure = buildFile(library, index + QStringLiteral(".new"), stop, [&](int done, int total) {
                const int percent = total > 0 ? static_cast<int>(static_cast<qint64>(done) * 100 / total) : 0;
                if (percent != lastPercent && (shown.elapsed() >= 250 || done == 0)) {
                    lastPercent = percent;
                    shown.restart();
                    QMetaObject::invokeMethod(
                        this,
                        [this, number, percent, done, total] {
                            if (number == jobNumber_)
                                emit note(QStringLiteral("Indexing the documents' text for Content search: %1% (%2 of "
                                                         "%3 documents)...")
                                              .arg(percent)
                                              .arg(done)
                                              .arg(total));
                        },
                        Qt::QueuedConnection);
                }
            });
        }
        jobFailure_ = failure;
        running_ = false;
        QMetaObject::invokeMethod(
            this, [this, number] { jobEnded(number); }, Qt::QueuedConnection);
    });
}

bool ContentIndex::waitUntilSettled(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (status_ == Status::Preparing) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (running_)
            QThread::msleep(5);
    }
    return true;
}

void ContentIndex::jobEnded(quint64 number)
{
    if (number != jobNumber_)
        return;
    if (worker_.joinable())
        worker_.join();
    const QString failure = jobFailure_;
    if (!failure.isEmpty()) {
        if (job_ == Job::Check) {
            rebuild(QStringLiteral("The index for Content search is damaged (%1): it is being rebuilt.").arg(failure));
            return;
        }
        removeIndexFiles(indexPath_ + QStringLiteral(".new"));
        status_ = Status::Unavailable;
        emit note(QStringLiteral("No index for Content search can be kept beside %1 (%2): Content search reads "
                                 "every document instead.")
                      .arg(QDir::toNativeSeparators(databasePath_), failure));
        return;
    }
    finishPreparing(job_);
}

void ContentIndex::finishPreparing(Job job)
{
    if (!store_.isOpen()) {
        release();
        return;
    }
    const QString file = job == Job::Build ? indexPath_ + QStringLiteral(".new") : indexPath_;
    try {
        {
            Database index;
            openIndex(index, file, Database::Mode::ReadWrite);
            const QByteArray stamp = fileStamp(databasePath_);
            const State now = readState(index);
            const bool inStep = touched_.isEmpty() && now.valid && now.current == stamp && now.saved == saved_ &&
                                now.unsaved == unsaved_;
            if (!inStep) {
                // The documents written while the index was prepared, read from the file as it is now.
                Transaction transaction(index);
                for (const qint64 id : std::as_const(touched_))
                    putDocument(index, id, contentOf(store_.database(), id));
                writeState(index, stamp, saved_, unsaved_);
                transaction.commit();
            }
            expected_ = stamp;
            if (!index.close())
                throw StoreError(QStringLiteral("the index could not be closed"));
        }
        if (job == Job::Build) {
            removeIndexFiles(indexPath_);
            safefile::moveOver(file, indexPath_);
        }
        touched_.clear();
        openLive();
    } catch (const ModelError& error) {
        live_.close();
        if (job == Job::Build)
            removeIndexFiles(file);
        status_ = Status::Unavailable;
        emit note(QStringLiteral("No index for Content search can be kept beside %1 (%2): Content search reads "
                                 "every document instead.")
                      .arg(QDir::toNativeSeparators(databasePath_), error.message()));
        return;
    }
    status_ = Status::Ready;
    if (job == Job::Build)
        emit note(QStringLiteral("The index for Content search is ready (%1 documents).").arg(rows_));
}

void ContentIndex::openLive()
{
    openIndex(live_, indexPath_, Database::Mode::ReadWrite);
    auto count = live_.prepare("SELECT count(*) FROM folded");
    rows_ = count.step() ? count.integer(0) : 0;
}

template <class Change> void ContentIndex::change(Change&& change)
{
    try {
        Transaction transaction(live_);
        change();
        expected_ = fileStamp(databasePath_);
        auto put = live_.prepare("INSERT OR REPLACE INTO state(key, value) VALUES('current', ?1)");
        put.bind(1, QString::fromLatin1(expected_));
        put.run();
        transaction.commit();
    } catch (const StoreError& error) {
        rebuild(QStringLiteral("The index for Content search could not be written (%1): it is being rebuilt.")
                    .arg(error.message()));
    }
}

void ContentIndex::written(qint64 id, const QString& content)
{
    unsaved_.insert(id);
    if (status_ != Status::Ready) {
        touched_.insert(id);
        expected_ = fileStamp(databasePath_);
        return;
    }
    change([&] {
        rows_ += putDocument(live_, id, content);
        auto add = live_.prepare("INSERT OR IGNORE INTO unsaved(id) VALUES(?1)");
        add.bind(1, id);
        add.run();
    });
}

void ContentIndex::written(const QList<qint64>& ids)
{
    for (const qint64 id : ids)
        unsaved_.insert(id);
    if (status_ != Status::Ready) {
        for (const qint64 id : ids)
            touched_.insert(id);
        expected_ = fileStamp(databasePath_);
        return;
    }
    change([&] {
        auto add = live_.prepare("INSERT OR IGNORE INTO unsaved(id) VALUES(?1)");
        for (const qint64 id : ids) {
            rows_ += putDocument(live_, id, contentOf(store_.database(), id));
            add.bind(1, id);
            add.run();
            add.reset();
        }
    });
}

void ContentIndex::touched()
{
    if (status_ != Status::Ready) {
        expected_ = fileStamp(databasePath_);
        return;
    }
    change([] {});
}

void ContentIndex::saved()
{
    if (status_ == Status::Closed)
        return;
    saved_ = fileStamp(databasePath_);
    unsaved_.clear();
    if (status_ != Status::Ready)
        return;
    change([this] {
        live_.exec("DELETE FROM unsaved");
        auto put = live_.prepare("INSERT OR REPLACE INTO state(key, value) VALUES('saved', ?1)");
        put.bind(1, QString::fromLatin1(saved_));
        put.run();
    });
}

void ContentIndex::reread()
{
    if (status_ == Status::Closed || status_ == Status::Unavailable)
        return;
    if (fileStamp(databasePath_) == expected_)
        return;
    // What changed is not known, so neither is what closing would return to: a close is not followed,
    // and the next opening rebuilds the index.
    saved_.clear();
    rebuild(QString());
}

void ContentIndex::followClose(const QString& databasePath)
{
    const QString path = indexPathFor(databasePath);
    if (databasePath.isEmpty() || !QFileInfo::exists(path))
        return;
    try {
        Database index;
        openIndex(index, path, Database::Mode::ReadWrite);
        const State state = readState(index);
        const QByteArray stamp = fileStamp(databasePath);
        if (!state.valid || stamp.isEmpty() || state.current == stamp || state.saved != stamp)
            return; // in step already, or a state it cannot follow: the next opening rebuilds it
        Database library;
        library.open(databasePath, Database::Mode::ReadOnly);
        Transaction transaction(index);
        for (const qint64 id : state.unsaved)
            putDocument(index, id, contentOf(library, id));
        writeState(index, stamp, stamp, {});
        transaction.commit();
    } catch (const StoreError&) {
        // Left as it is: its stamps tell the next opening what to do.
    }
}

std::vector<qint64> ContentIndex::find(const QString& term, const std::vector<qint64>& among, qint64 documents)
{
    const QString folded = DocumentDataSet::fold(term);
    if (folded.isEmpty() || among.empty())
        return {};
    const bool all = static_cast<qint64>(among.size()) >= documents;
    if (status_ == Status::Ready) {
        try {
            return findInIndex(folded, among, all, documents);
        } catch (const StoreError& error) {
            rebuild(QStringLiteral("The index for Content search could not be read (%1): it is being rebuilt.")
                        .arg(error.message()));
        }
    }
    return findInLibrary(folded, among, all, documents);
}

std::vector<qint64> ContentIndex::findInIndex(const QString& folded, const std::vector<qint64>& among, bool all,
                                              qint64 documents)
{
    const QByteArray needle = folded.toUtf8();
    const std::vector<qsizetype> starts = codePointStarts(folded);
    const qsizetype length = static_cast<qsizetype>(starts.size()) - 1; // in code points
    std::vector<qint64> found;
    const auto keepIfFound = [&](qint64 id, QByteArrayView text) {
        if (containsBytes(text, needle))
            found.push_back(id);
    };
    if (length < 3) {
        // No trigram in the term: the texts are searched.
        visitTexts(live_, "SELECT body FROM folded WHERE id = ?1", "SELECT id, body FROM folded", among, all, documents,
                   keepIfFound);
        return found;
    }
    std::vector<qint64> candidates;
    {
        auto match = live_.prepare("SELECT rowid FROM grams WHERE grams MATCH ?1");
        match.bind(1, trigramQuery(folded, starts));
        while (match.step())
            candidates.push_back(match.integer(0));
    }
    std::sort(candidates.begin(), candidates.end());
    if (!all)
        candidates = intersect(candidates, among);
    // A term of three characters is its one trigram; a longer one may hold its trigrams apart.
    if (length == 3 || candidates.empty())
        return candidates;
    visitTexts(live_, "SELECT body FROM folded WHERE id = ?1", "SELECT id, body FROM folded", candidates, false,
               documents, keepIfFound);
    return found;
}

std::vector<qint64> ContentIndex::findInLibrary(const QString& folded, const std::vector<qint64>& among, bool all,
                                                qint64 documents)
{
    std::vector<qint64> found;
    if (!store_.isOpen())
        return found;
    TextMatcher matches(folded);
    visitTexts(store_.database(), "SELECT content FROM data WHERE id = ?1", "SELECT id, content FROM data ORDER BY id",
               among, all, documents, [&](qint64 id, QByteArrayView text) {
                   if (matches(text))
                       found.push_back(id);
               });
    return found;
}
