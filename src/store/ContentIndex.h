#pragma once

#include "store/Sqlite.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

class DocumentStore;

// The index of the documents' text behind the Search tab's Content search.
//
// It is a SQLite file of its own beside the library, named after it with ".idx" added
// (codicarta.dat.idx): every document's text with its letter case folded as the Search tab folds it,
// and an FTS5 trigram index over those texts that names the documents holding each run of three
// characters. A document of more than contentindex::kLargeText characters is only named in it: a search
// reads that text from the library, so that a huge document costs no folding or indexing at each write,
// save and close, and answers stay the same. The library file is never touched, so opening, saving and
// the backup copies cost what they cost before.
//
// The index records the state of the library file it describes (the file's first 100 bytes and its
// size: SQLite counts every written transaction in that header), the last saved state, and the
// documents written since that save. The session reports each of its writes, and the index follows
// at once. Closing returns the library to its saved state; the documents written since are then read
// anew (followClose). An index that is missing, describes another state or is damaged is checked or
// rebuilt in the background; until it is in step, a search reads the documents themselves, so that an
// answer is never wrong, only slower.
class ContentIndex : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Closed,      // no library is open
        Preparing,   // the index file is being checked or rebuilt: searches read the library
        Ready,       // in step with the library file
        Unavailable, // no index can be kept for this library: searches read the library
    };

    // The index file of a library file.
    static QString indexPathFor(const QString& databasePath);

    explicit ContentIndex(DocumentStore& store, QObject* parent = nullptr);
    ContentIndex(const ContentIndex&) = delete;
    ContentIndex& operator=(const ContentIndex&) = delete;
    ~ContentIndex() override;

    // The store has just been opened: takes up the index beside it, checking or rebuilding it in the
    // background.
    void attach();
    // Lets go of the index: a check or rebuild stops, and the file keeps what it holds.
    void release();
    // After the library at databasePath was closed, which returns it to its last saved state: the
    // documents written since that save are read anew from it, so that the index describes the file
    // again. An index it cannot bring in step is rebuilt at the next opening.
    static void followClose(const QString& databasePath);

    // The session's writes into the library file. None of them throws: an index that cannot follow a
    // write is rebuilt.
    // The text of one document, as it is now in the file.
    void written(qint64 id, const QString& content);
    // The same, the text given as UTF-8.
    void written(qint64 id, QByteArrayView utf8);
    // Documents added or deleted: read from the file.
    void written(const QList<qint64>& ids);
    // Only titles, languages or categories changed.
    void touched();
    // The backup now equals the file.
    void saved();
    // The file was changed behind the session (a merge, a compaction) without naming the documents
    // written: unless it is in the state the index expects, the index is rebuilt.
    void reread();

    Status status() const { return status_; }
    // Waits until a check or rebuild has ended (tests and the benchmark).
    bool waitUntilSettled(int milliseconds);

    // The ids, ascending, of the documents among `among` (ascending ids, of a library of `documents`)
    // whose text contains term, both with their letter case folded. A term of three or more characters
    // is looked up in the index; a shorter one, and any term while the index is not ready, is searched
    // for in the texts. Throws sqlite::StoreError when the library cannot be read.
    std::vector<qint64> find(const QString& term, const std::vector<qint64>& among, qint64 documents);

    // For a look-up that wants only the first few documents in an order of its own (Quick Find).
    // The ids, ascending, of the documents whose text may contain folded (a term with its letter case
    // folded): those holding its chosen trigrams. None when the index cannot tell: it is not ready, or the
    // term is shorter than three characters.
    std::optional<std::vector<qint64>> mayContain(const QString& folded);
    // Calls visit(id, text) with the text, its letter case folded, of each document of ids in their order
    // until visit returns false. Throws sqlite::StoreError when the library cannot be read.
    void visitFoldedTexts(const std::vector<qint64>& ids, const std::function<bool(qint64, const QString&)>& visit);

signals:
    // A note for the status bar: a rebuild's progress and end, or why no index can be kept.
    void note(const QString& text);

private:
    enum class Job { Check, Build };

    // Starts a job at the next turn of the event loop, on a worker thread.
    void start(Job job);
    void launch(quint64 number);
    void stopJob();
    void jobEnded(quint64 number);
    void finishPreparing(Job job);
    void rebuild(const QString& why);
    void openLive();
    // Runs a change of the open index in one transaction, with the library file's new stamp; a failure
    // makes it rebuild.
    template <class Change> void change(Change&& change);
    // Follows a write of one document's text, which put makes the index hold.
    template <class Put> void writtenOne(qint64 id, Put&& put);

    std::vector<qint64> findInIndex(const QString& folded, const std::vector<qint64>& among, bool all,
                                    qint64 documents);
    // The same among the documents the index holds; the large ones it only names are left to findInIndex.
    std::vector<qint64> findInIndexed(const QString& folded, const std::vector<qint64>& among, bool all,
                                      qint64 documents);
    std::vector<qint64> findInLibrary(const QString& folded, const std::vector<qint64>& among, bool all,
                                      qint64 documents);

    DocumentStore& store_;
    QString databasePath_;
    QString indexPath_;
    Status status_ = Status::Closed;
    sqlite::Database live_; // the index file while Ready
    qint64 rows_ = 0;       // documents in the index

    QByteArray expected_;  // the library file's stamp after the session's last write
    QByteArray saved_;     // the stamp of the last saved state; empty when unknown
    QSet<qint64> unsaved_; // documents written since the last save
    QSet<qint64> touched_; // documents written while the index was being prepared

    // What occurs in each indexed text, noted whenever a term of one or two characters has the texts read:
    // each byte of its folded UTF-8, and each pair of neighbouring bytes by their classes (a letter a-z is
    // a class of its own). A text that lacks one of a term's bytes or pairs is not read for it again; for a
    // term of one byte, or of two letters a-z, they are the answer. A text written since is read anew.
    struct ByteSet
    {
        std::array<quint64, 4> bytes{};
        std::array<quint64, 16> pairs{};
    };
    QHash<qint64, ByteSet> bytesOf_;

    Job job_ = Job::Check;
    quint64 jobNumber_ = 0;
    std::jthread worker_;
    std::atomic<bool> running_ = false;
    QString jobFailure_; // set by the worker before it reports its end
};
