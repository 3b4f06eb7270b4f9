#include "store/ContentIndex.h"

#include "store/ContentIndexFile.h"
#include "store/DocumentStore.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

// The index's life beside the open library: taken up at opening, checked or rebuilt on a worker thread,
// following the session's writes, saves and closes.

using sqlite::Database;
using sqlite::StoreError;
using sqlite::Transaction;

using contentindex::buildFile;
using contentindex::checkFile;
using contentindex::fileStamp;
using contentindex::openIndex;
using contentindex::putDocument;
using contentindex::putDocumentOf;
using contentindex::putDocumentUtf8;
using contentindex::readState;
using contentindex::removeIndexFiles;
using contentindex::State;
using contentindex::writeState;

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
    if (store_.hasLeftoverChanges() && store_.hasValidBackup()) {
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
    bytesOf_.clear();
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
                    putDocumentOf(index, store_.database(), id);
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
    bytesOf_.clear();
    auto count = live_.prepare("SELECT (SELECT count(*) FROM folded) + (SELECT count(*) FROM large)");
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
    writtenOne(id, [&] { return putDocument(live_, id, content); });
}

void ContentIndex::written(qint64 id, QByteArrayView utf8)
{
    writtenOne(id, [&] { return putDocumentUtf8(live_, id, utf8); });
}

template <class Put> void ContentIndex::writtenOne(qint64 id, Put&& put)
{
    unsaved_.insert(id);
    bytesOf_.remove(id);
    if (status_ != Status::Ready) {
        touched_.insert(id);
        expected_ = fileStamp(databasePath_);
        return;
    }
    change([&] {
        rows_ += put();
        auto add = live_.prepare("INSERT OR IGNORE INTO unsaved(id) VALUES(?1)");
        add.bind(1, id);
        add.run();
    });
}

void ContentIndex::written(const QList<qint64>& ids)
{
    for (const qint64 id : ids) {
        unsaved_.insert(id);
        bytesOf_.remove(id);
    }
    if (status_ != Status::Ready) {
        for (const qint64 id : ids)
            touched_.insert(id);
        expected_ = fileStamp(databasePath_);
        return;
    }
    change([&] {
        auto add = live_.prepare("INSERT OR IGNORE INTO unsaved(id) VALUES(?1)");
        for (const qint64 id : ids) {
            rows_ += putDocumentOf(live_, store_.database(), id);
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
    // What closing returns to: the backup (a compaction may leave the one of the last save, holding the same
    // documents in other bytes), or the file itself.
    saved_ = fileStamp(store_.hasValidBackup() ? store_.backupPath() : databasePath_);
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
            putDocumentOf(index, library, id);
        writeState(index, stamp, stamp, {});
        transaction.commit();
    } catch (const StoreError&) {
        // Left as it is: its stamps tell the next opening what to do.
    }
}
