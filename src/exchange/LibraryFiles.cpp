#include "exchange/LibraryFiles.h"

#include "exchange/JetReader.h"
#include "exchange/OldLibraries.h"

#include "store/DocumentStore.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>
#include <QThread>
#include <fcntl.h>
#include <future>
#include <initializer_list>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace libraryfiles {

namespace {

using sqlite::Database;
using sqlite::StoreError;

using safefile::native;

// Throws unless the documents table has every one of these columns (more do no harm).
void requireColumns(Database& db, std::initializer_list<const char*> needed)
{
    QStringList names;
    {
        auto columns = db.prepare("SELECT name FROM pragma_table_info('data')");
        while (columns.step())
            names << columns.text(0);
    }
    for (const char* column : needed) {
        if (!names.contains(QLatin1String(column), Qt::CaseInsensitive))
            throw FormatError(QStringLiteral("it has no documents table with a column %1.").arg(QLatin1String(column)));
    }
}

qint64 documentCount(Database& db)
{
    auto count = db.prepare("SELECT count(*) FROM data");
    return count.step() ? count.integer(0) : 0;
}

bool journalExists(const QString& path)
{
    return QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace

bool sameFile(const QString& a, const QString& b)
{
    struct stat first
    {
    }, second{};
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

qint64 holderOf(const QString& path)
{
    QLockFile lock(QFileInfo(path).absoluteFilePath() + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return 0;
    }
    if (lock.error() != QLockFile::LockFailedError)
        return 0; // no lock can be made there: nobody holds one either
    qint64 pid = 0;
    QString host, application;
    if (lock.getLockInfo(&pid, &host, &application))
        return pid != 0 ? pid : -1;
    // A lock that does not name its holder after a moment was left by a copy killed while it made the lock
    // (a live copy names itself at once): opening takes it over.
    QThread::msleep(250);
    if (lock.getLockInfo(&pid, &host, &application))
        return pid != 0 ? pid : -1;
    return 0;
}

QString problemOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a database file.").arg(native(path));
    if (!info.isFile())
        return QStringLiteral("%1 is not a database file.").arg(native(path));
    const QString absolute = info.absoluteFilePath();
    const QString backup = DocumentStore::backupPathFor(absolute);
    if (info.fileName().size() < 4 || backup == absolute)
        return QStringLiteral("%1 cannot be opened as a database: its backup file would be %2.")
            .arg(native(path), native(backup));
    // A library of the Windows program is converted when it is opened.
    if (JetReader::isJetFile(absolute))
        return QString();
    if (const qint64 pid = holderOf(absolute))
        return QStringLiteral("%1 is in use by another copy of Codicarta (process %2). It was not opened, so that the "
                              "other copy's work is kept.")
            .arg(native(path))
            .arg(pid);
    try {
        Database db;
        db.open(absolute, Database::Mode::ReadOnly);
        requireColumns(db, {"id", "keywords", "syntax", "kind", "title", "content"});
    } catch (const ModelError& error) {
        return QStringLiteral("%1 cannot be opened: %2").arg(native(path), error.message());
    }
    return QString();
}

void copyTemplate(const QString& templatePath, const QString& target)
{
    // The template of the Windows program gives way to an empty library of this version; it is kept aside.
    if (JetReader::isJetFile(templatePath))
        oldlibraries::replaceJetTemplate(templatePath);
    safefile::copyFile(templatePath, target, safefile::Sync::Yes);
}

namespace {

// Reports the growth of the compacted copy from inside SQLite's work, and stops it when asked to. As the copy
// grows it also has the system start writing it out, so that the disk works while SQLite does: the sync that
// puts the copy in place then waits only for the last pages. (Starting the writing early changes nothing of
// what the sync guarantees.)
struct CompactionWatch
{
    const Progress& progress;
    QByteArray target;
    qint64 total = 0;
    bool stopped = false;
    int copy = -1;             // the copy, opened once SQLite has made it
    qint64 writingStarted = 0; // how much of it the system was last told to write out

    ~CompactionWatch()
    {
        if (copy >= 0)
            ::close(copy);
    }

    static constexpr qint64 WritingStep = 8 * 1024 * 1024;

    // Starts the writing of what SQLite has written so far, every few megabytes.
    void startWriting(qint64 size)
    {
        if (size - writingStarted < WritingStep)
            return;
        if (copy < 0)
            copy = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (copy >= 0 && ::sync_file_range(copy, 0, 0, SYNC_FILE_RANGE_WRITE) == 0)
            writingStarted = size;
    }

    static int onProgress(void* data)
    {
        auto* watch = static_cast<CompactionWatch*>(data);
        struct stat written
        {
        };
        const qint64 done = ::stat(watch->target.constData(), &written) == 0 ? qint64(written.st_size) : 0;
        watch->startWriting(done);
        if (watch->progress && !watch->progress(std::min(done, watch->total), watch->total)) {
            watch->stopped = true;
            return 1;
        }
        return 0;
    }
};

qint64 pragmaValue(Database& db, const char* pragma)
{
    auto value = db.prepare(pragma);
    return value.step() ? value.integer(0) : 0;
}

} // namespace

void compactInto(Database& db, const QString& target, const Progress& progress)
{
    // The copy is synced once, when it is put in place; syncing it here as well only doubles the wait.
    const QByteArray restore = "PRAGMA synchronous = " + QByteArray::number(pragmaValue(db, "PRAGMA synchronous"));
    // The copy holds every page in use, and no free one.
    CompactionWatch watch{progress, QFile::encodeName(target)};
    watch.total =
        std::max<qint64>(1, (pragmaValue(db, "PRAGMA page_count") - pragmaValue(db, "PRAGMA freelist_count")) *
                                pragmaValue(db, "PRAGMA page_size"));
    sqlite3_progress_handler(db.handle(), 20000, &CompactionWatch::onProgress, &watch);
    db.exec("PRAGMA synchronous = OFF");
    try {
        auto vacuum = db.prepare("VACUUM INTO ?1");
        vacuum.bind(1, target);
        vacuum.run();
    } catch (...) {
        sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
        db.exec(restore.constData());
        if (watch.stopped)
            throw StoreError(QStringLiteral("Stopped before the end: the library is as it was."));
        throw;
    }
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    db.exec(restore.constData());
    // The copy goes to disk while it is checked: putting it in place then finds it written. (A failure to
    // sync here shows when the copy is put in place, which syncs it again.)
    const auto synced = std::async(std::launch::async, [copy = watch.target] {
        const int fd = ::open(copy.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    });
    checkCopy(db, target);
    synced.wait();
}

void checkCopy(Database& db, const QString& copy)
{
    const qint64 expected = documentCount(db);
    Database check;
    try {
        check.open(copy, Database::Mode::ReadOnly);
        // The copy is ours alone until it is put in place: reading it mapped saves a copy of every page.
        check.exec("PRAGMA mmap_size = 4294967296");
        QString verdict;
        {
            auto integrity = check.prepare("PRAGMA integrity_check");
            verdict = integrity.step() ? integrity.text(0) : QStringLiteral("no answer");
        }
        if (verdict != QStringLiteral("ok"))
            throw StoreError(verdict);
        const qint64 found = documentCount(check);
        if (found != expected)
            throw StoreError(QStringLiteral("it holds %1 documents instead of %2").arg(found).arg(expected));
    } catch (const StoreError& error) {
        throw StoreError(QStringLiteral("The compacted copy failed its check: %1").arg(error.message()));
    }
}

void compactFile(const QString& path, const Progress& progress)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QLockFile lock(absolute + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        throw StoreError(QStringLiteral("%1 is in use, or no file can be made beside it.").arg(native(path)));
    if (journalExists(absolute))
        throw StoreError(QStringLiteral("%1 has an unfinished journal.").arg(native(path)));
    const QString made = safefile::makeFileBeside(absolute);
    try {
        {
            Database db;
            db.open(absolute, Database::Mode::ReadOnly);
            compactInto(db, made, progress);
            if (!db.close())
                throw StoreError(QStringLiteral("The database %1 is still busy.").arg(native(path)));
        }
        safefile::moveOver(made, absolute);
    } catch (...) {
        safefile::removeDatabaseFile(made);
        throw;
    }
}

MergeResult mergeFrom(Database& db, const QString& source, const Progress& progress)
{
    // A library of the Windows program is read through the Jet reader; one of ours is checked whole first,
    // since SQLite reads some damaged pages without complaint.
    if (!JetReader::isJetFile(source)) {
        Database from;
        from.open(source, Database::Mode::ReadOnly);
        requireColumns(from, {"keywords", "syntax", "kind", "title", "content"});
        auto check = from.prepare("PRAGMA quick_check");
        const QString verdict = check.step() ? check.text(0) : QStringLiteral("no answer");
        if (verdict != QStringLiteral("ok"))
            throw StoreError(QStringLiteral("the file is damaged (%1).").arg(verdict));
    }
    // Both kinds of source go through the one merge that the import of the previous version uses.
    auto rows =
        oldlibraries::RowSource::open(source, QStringLiteral("data"),
                                      {QStringLiteral("title"), QStringLiteral("keywords"), QStringLiteral("syntax"),
                                       QStringLiteral("kind"), QStringLiteral("content")});
    try {
        const oldlibraries::ImportResult added = oldlibraries::addDocuments(db, *rows, progress);
        return {added.imported, added.stopped, added.damaged};
    } catch (const StoreError& error) {
        throw MergeFailure(error.message());
    }
}

} // namespace libraryfiles
