#include "store/DocumentStore.h"

#include "store/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/stat.h>

using sqlite::Database;
using sqlite::StoreError;

namespace {

// The light columns in id order: the tree and the search grid read them from this index alone, without
// touching the documents' text.
const char* const kCreateLightIndex =
    "CREATE INDEX IF NOT EXISTS data_light ON data(id, title, syntax, kind, keywords)";

using safefile::native;

bool journalExists(const QString& path)
{
    return QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal"));
}

// Removes what a run killed while writing left beside the file and its backup; called while this run holds
// the file's lock and has no connection open, after a first connection rolled back a journal that SQLite
// counts as unfinished. Left are then at most: a rollback journal whose header was never completed (SQLite
// writes it last, before the first page of the file changes, and ignores the journal until then), which
// would stop every copy to and from the backup; and the temporary files of copies that were never renamed
// into place.
void clearLeftovers(const QString& path, const QString& backup)
{
    const QString journal = path + QStringLiteral("-journal");
    QFile file(journal);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray header = file.read(8);
        file.close();
        if (header.count('\0') == header.size())
            safefile::removeFile(journal);
    }
    safefile::removeLeftovers(path);
    safefile::removeLeftovers(backup);
    safefile::removeLeftovers(backup + QStringLiteral(".stamp"));
}

// The stamp written beside a backup whenever this program writes it: which library it is the backup of, and
// the size and checksum of the backup as written. A backup without it, or that no longer matches it, was
// not written by this program for this library (or was cut short or changed since) and is never put back.
QString stampPathFor(const QString& backup)
{
    return backup + QStringLiteral(".stamp");
}

// The checksum a stamp is written with: BLAKE2b, five times faster here than SHA-256 on a large library.
// Stamps written with SHA-256 (by earlier versions) are still checked with it.
QCryptographicHash::Algorithm digestOf(const QByteArray& stamp)
{
    return stamp.contains("\nsha256=") ? QCryptographicHash::Sha256 : QCryptographicHash::Blake2b_256;
}

QByteArray stampOf(const QString& library, const QString& backup,
                   QCryptographicHash::Algorithm digest = QCryptographicHash::Blake2b_256)
{
    QFile file(backup);
    QCryptographicHash hash(digest);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw StoreError(QStringLiteral("Cannot read %1.").arg(native(backup)));
    const QByteArray name = digest == QCryptographicHash::Sha256 ? "sha256" : "blake2b256";
    return "library=" + QFile::encodeName(library).toPercentEncoding() + "\nsize=" + QByteArray::number(file.size()) +
           "\n" + name + "=" + hash.result().toHex() + "\n";
}

QByteArray fileSignature(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino)) + ':' +
           QByteArray::number(qlonglong(info.st_size)) + ':' + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

// Copies source to backup, synced, file and folder, so that a power cut cannot leave a torn backup that looks
// whole, then writes its stamp for library; returns the backup's signature as written. The old stamp stays
// until the new backup is in place: until then it still vouches for the old backup, and a new backup never
// matches it (its checksum differs), while the library file equals the new one.
QByteArray writeBackupFile(const QString& source, const QString& library, const QString& backup)
{
    safefile::copyFile(source, backup, safefile::Sync::Yes);
    safefile::writeFile(stampPathFor(backup), stampOf(library, backup));
    return fileSignature(backup);
}

// Removes the backup with its stamp; true when both are gone.
bool removeBackup(const QString& backup)
{
    const bool stamp = safefile::removeFile(stampPathFor(backup));
    return safefile::removeFile(backup) && stamp;
}

} // namespace

DocumentStore::DocumentStore() = default;

DocumentStore::~DocumentStore()
{
    // The worker copying the file to its backup is done before the file and its lock are let go.
    if (pendingBackup_.valid())
        pendingBackup_.wait();
    // A connection that cannot be closed now is released by SQLite when the process ends.
    db_.close();
    releaseLock();
}

std::optional<Text> DocumentStore::notAFile(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return std::nullopt;
    return S_ISDIR(status.st_mode)    ? Text::KindFolder
           : S_ISFIFO(status.st_mode) ? Text::KindFifo
           : S_ISSOCK(status.st_mode) ? Text::KindSocket
                                      : Text::KindDevice;
}

QString DocumentStore::backupPathFor(const QString& path)
{
    return path.left(std::max<qsizetype>(0, path.size() - 4)) + QStringLiteral(".bak");
}

DocumentStore::OpenResult DocumentStore::open(const QString& path, const LeftoverQuestion& leftover)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return OpenResult::NotFound;
    // Something that is there but is no file (a folder, a FIFO, a link to a device) is said as what it is.
    if (const std::optional<Text> what = notAFile(path))
        throw StoreError(Message(Text::NotALibraryFile, {native(path), *what}).in(UiLanguage::English));

    // The backup must sit beside the file under another name: a name of fewer than four characters
    // would put it outside the folder, and a file that is itself named *.bak would be its own backup.
    // Kept absolute: the current directory may change while the store is open.
    const QString absolute = info.absoluteFilePath();
    const QString backup = backupPathFor(absolute);
    if (info.fileName().size() < 4 || backup == absolute)
        throw StoreError(QStringLiteral("%1 cannot be opened as a database: its backup file would be %2.")
                             .arg(native(path), native(backup)));

    // The store that was open must be back in its saved state and free before another one is taken.
    if (!closeAndRestore() && !path_.isEmpty())
        throw StoreError(QStringLiteral("The database %1 could not be closed, so %2 was not opened.")
                             .arg(native(path_), native(path)));

    // Something else under the lock's name (a FIFO, whose opening would wait for a writer for ever, a
    // folder, a device) is no lock of ours: said as what it is, and nothing is opened. stat() opens nothing.
    const QString lockPath = absolute + QStringLiteral(".lock");
    if (const std::optional<Text> what = notAFile(lockPath))
        throw StoreError(QStringLiteral("%1 was not opened: its lock file %2 is %3, not a file. Remove or rename "
                                        "%2 and open the library again.")
                             .arg(native(path), native(lockPath), texts::in(UiLanguage::English, *what)));
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);
    QString lockProblem;
    bool locked = lock->tryLock(0);
    qint64 pid = 0;
    QString host, app;
    if (!locked && lock->error() == QLockFile::LockFailedError && !lock->getLockInfo(&pid, &host, &app)) {
        // A lock file that does not name its holder: a copy was killed while it made the lock, or a copy is
        // making it right now, which names itself at once. Unless it has named itself after a moment, the
        // lock is left over and is taken.
        QThread::msleep(250);
        if (!lock->getLockInfo(&pid, &host, &app) && lock->removeStaleLockFile())
            locked = lock->tryLock(0);
    }
    // A lock named by a copy on this machine that has ended, which the lock file could not take over
    // because this user may not write the file (another user's, root's): where the folder lets this user
    // remove it, it is removed and the lock taken.
    const auto holderEnded = [&] {
        return lock->getLockInfo(&pid, &host, &app) && pid > 0 && host == QSysInfo::machineHostName() &&
               ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    };
    if (!locked && lock->error() == QLockFile::LockFailedError && holderEnded() && QFile::remove(lockPath))
        locked = lock->tryLock(0);
    if (!locked) {
        if (lock->error() == QLockFile::LockFailedError) {
            const bool named = lock->getLockInfo(&pid, &host, &app);
            // A lock whose copy has ended, or that names none, and that could not be taken over (its folder lets
            // only its owner remove it): the user is told what stands in the way, not "in use".
            if (!named ||
                (pid > 0 && host == QSysInfo::machineHostName() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
                throw StoreError(QStringLiteral("%1 was not opened: its lock file %2 names no running copy of "
                                                "Codicarta, and this user cannot remove it. If no copy is running, "
                                                "remove %2 (as its owner) and open the library again.")
                                     .arg(native(path), native(lockPath)));
            throw StoreError(QStringLiteral("%1 is in use by another copy of Codicarta (process %2). It was not "
                                            "opened, so that the other copy's work is kept.")
                                 .arg(native(path))
                                 .arg(pid));
        }
        // No lock can be made beside the file (a read-only folder or medium, a full disk): nothing can
        // be written there either, so the file is only read.
        lockProblem = safefile::creationProblem(info.absolutePath());
        if (lockProblem.isEmpty())
            lockProblem = QStringLiteral("the lock file %1 cannot be written").arg(native(lock->fileName()));
        lock.reset();
    }

    path_ = absolute;
    backupPath_ = backup;
    readOnly_ = !lockProblem.isEmpty() || !info.isWritable();
    readOnlyReason_ = !lockProblem.isEmpty() ? QStringLiteral("no file can be made beside it: %1").arg(lockProblem)
                      : readOnly_            ? QStringLiteral("the file cannot be written")
                                             : QString();
    backupValid_ = false;
    leftoverChanges_ = false;
    backupError_.clear();
    rejectedBackup_.clear();
    damage_.clear();
    try {
        // The first connection reads the schema (SQLite also rolls back a journal left by a crash here).
        connect(readOnly_ ? Database::Mode::ReadOnly : Database::Mode::ReadWrite);
        if (!readOnly_ && !idsAreUnique()) {
            // Made by another tool without the key: saving one document could overwrite another of the same id.
            readOnly_ = true;
            readOnlyReason_ = QStringLiteral("its documents table does not keep the ids of its documents unique (the "
                                             "column id is not its INTEGER PRIMARY KEY), so a change to one document "
                                             "could overwrite another");
            closeConnection();
            connect(Database::Mode::ReadOnly);
        }
        bool checked = false;
        if (!readOnly_ && !hasLightIndex()) {
            // A file from before the index: check it in full before the one change we make to it.
            const QString verdict = quickCheck(path_);
            if (verdict != QStringLiteral("ok"))
                throw StoreError(QStringLiteral("the file is damaged (%1).").arg(verdict));
            db_.exec(kCreateLightIndex);
            checked = true;
        }
        if (!readOnly_) {
            closeConnection();
            clearLeftovers(path_, backupPath_);
            struct stat there = {};
            if (::lstat(QFile::encodeName(backupPath_).constData(), &there) == 0) {
                // Something under the backup's name (a run that did not close left it) is looked at first,
                // while no connection and no journal exist.
                takeBackup(leftover);
                connect(Database::Mode::ReadWrite);
                markSaved();
            } else {
                // The file as it stands now is the saved state; it is copied beside while it is read.
                connect(Database::Mode::ReadWrite);
                savedStamp_ = db_.changeStamp();
                startBackup();
            }
        }
        // The full check of a large file reads all of it: it runs beside the reading of the documents,
        // and nothing is written before its verdict is in (verify()).
        if (!checked)
            check_ = std::async(std::launch::async, [file = path_] { return quickCheck(file); });
    } catch (const ModelError& error) {
        closeConnection();
        releaseLock();
        path_.clear();
        backupPath_.clear();
        throw StoreError(QStringLiteral("%1 cannot be opened: %2").arg(native(path), error.message()));
    }
    lock_ = std::move(lock);
    return readOnly_ ? OpenResult::OpenedReadOnly : OpenResult::Opened;
}

void DocumentStore::takeBackup(const LeftoverQuestion& leftover)
{
    // A backup already beside the file was left by a run that did not close: it is that run's last
    // saved state. Unless it holds the same documents as the file, the user decides what becomes of the
    // changes after it, but only a backup proven whole and this library's own is offered: any other stays
    // where it is, untouched, and this run goes on without a backup.
    // A backup that holds the same rows (a compaction killed half way leaves one) needs no restore and is
    // taken anew.
    if (QFileInfo(backupPath_).isFile() && !safefile::sameContent(path_, backupPath_) &&
        !sameDocuments(path_, backupPath_)) {
        const QString problem = backupProblem();
        if (!problem.isEmpty()) {
            rejectedBackup_ = QStringLiteral("The backup %1 that a run which did not close left beside %2 was not "
                                             "put back: %3. The library stays as it is, and the backup stays "
                                             "beside it; move or delete it to have a backup again.")
                                  .arg(native(backupPath_), native(path_), problem);
            backupError_ = rejectedBackup_;
            return;
        }
        const LeftoverBackup choice = leftover ? leftover() : LeftoverBackup::KeepChanges;
        if (choice == LeftoverBackup::KeepChanges) {
            backupValid_ = true;
            leftoverChanges_ = true;
            return;
        }
        if (journalExists(path_))
            throw StoreError(QStringLiteral("%1 has an unfinished journal.").arg(native(path_)));
        safefile::copyFile(backupPath_, path_, safefile::Sync::Yes);
    }
    try {
        writeBackup();
    } catch (const ModelError& error) {
        // The store still opens; nothing is restored at close, and saving reports the failure.
        backupError_ = error.message();
    }
}

QString DocumentStore::backupProblem() const
{
    if (!QFileInfo(backupPath_).isFile())
        return QStringLiteral("it is gone");
    QFile stampFile(stampPathFor(backupPath_));
    if (!stampFile.open(QIODevice::ReadOnly))
        return QStringLiteral("nothing shows that it is this library's backup (its stamp %1 is missing)")
            .arg(native(stampFile.fileName()));
    const QByteArray stamp = stampFile.readAll();
    QByteArray now;
    try {
        now = stampOf(path_, backupPath_, digestOf(stamp));
    } catch (const ModelError& error) {
        return error.message();
    }
    const QByteArray library = stamp.left(stamp.indexOf('\n'));
    if (library != now.left(now.indexOf('\n')))
        return QStringLiteral("it is the backup of another library");
    if (stamp != now)
        return QStringLiteral("it was changed or cut short after it was written");
    const QString verdict = quickCheck(backupPath_);
    if (verdict != QStringLiteral("ok"))
        return QStringLiteral("it is damaged (%1)").arg(verdict);
    try {
        Database backup;
        backup.open(backupPath_, Database::Mode::ReadOnly);
        requireDocumentsTable(backup);
    } catch (const ModelError& error) {
        return error.message().chopped(error.message().endsWith(QLatin1Char('.')) ? 1 : 0);
    }
    return {};
}

bool DocumentStore::sameDocuments(const QString& path, const QString& backup)
{
    // A compaction killed between writing the backup and putting the compacted file in place leaves two
    // files that differ in every byte but hold the same rows.
    try {
        Database db;
        db.open(path, Database::Mode::ReadOnly);
        auto attach = db.prepare("ATTACH DATABASE ?1 AS saved");
        attach.bind(1, backup);
        attach.run();
        auto differ = db.prepare("SELECT EXISTS(SELECT * FROM main.data EXCEPT SELECT * FROM saved.data) OR "
                                 "EXISTS(SELECT * FROM saved.data EXCEPT SELECT * FROM main.data) OR "
                                 "(SELECT count(*) FROM main.data) <> (SELECT count(*) FROM saved.data) OR "
                                 "EXISTS(SELECT * FROM main.info EXCEPT SELECT * FROM saved.info) OR "
                                 "EXISTS(SELECT * FROM saved.info EXCEPT SELECT * FROM main.info)");
        const bool different = !differ.step() || differ.integer(0) != 0;
        differ.reset();
        return !different;
    } catch (const ModelError&) {
        return false;
    }
}

QString DocumentStore::quickCheck(const QString& path)
{
    try {
        Database db;
        db.open(path, Database::Mode::ReadOnly);
        QString verdict;
        {
            auto check = db.prepare("PRAGMA quick_check");
            verdict = check.step() ? check.text(0) : QStringLiteral("no answer");
        }
        db.close();
        return verdict;
    } catch (const ModelError& error) {
        return error.message();
    }
}

void DocumentStore::verify()
{
    settleBackup();
    checkFile();
}

void DocumentStore::checkFile()
{
    if (check_.valid()) {
        const QString verdict = check_.get();
        if (verdict != QStringLiteral("ok"))
            damage_ = QStringLiteral("%1 cannot be used: the file is damaged (%2).").arg(native(path_), verdict);
    }
    if (damage_.isEmpty())
        return;
    // Nothing was written to a damaged file: close it as it is and drop the copy taken at open.
    const QString damage = damage_;
    settleBackup();
    if (db_.close()) {
        if (backupValid_)
            removeBackup(backupPath_);
        backupValid_ = false;
        releaseLock();
        path_.clear();
        backupPath_.clear();
    }
    throw StoreError(damage);
}

bool DocumentStore::idsAreUnique()
{
    // Only the row's own key gives every document an id of its own, also the new ones, which are written
    // without one.
    auto key = db_.prepare("SELECT pk, upper(type), (SELECT count(*) FROM pragma_table_info('data') WHERE pk > 0) "
                           "FROM pragma_table_info('data') WHERE name = 'id'");
    return key.step() && key.integer(0) == 1 && key.text(1) == QStringLiteral("INTEGER") && key.integer(2) == 1;
}

bool DocumentStore::hasLightIndex()
{
    auto statement = db_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'data_light'");
    return statement.step();
}

void DocumentStore::connect(Database::Mode mode)
{
    db_.open(path_, mode);
    try {
        checkSchema();
        if (mode != Database::Mode::ReadOnly)
            db_.exec("PRAGMA journal_mode=DELETE");
    } catch (const ModelError&) {
        db_.close();
        throw;
    }
}

void DocumentStore::checkSchema()
{
    requireDocumentsTable(db_);
}

void DocumentStore::requireDocumentsTable(Database& db)
{
    auto columns = db.prepare("SELECT name FROM pragma_table_info('data')");
    QStringList names;
    while (columns.step())
        names << columns.text(0);
    for (const char* needed : {"id", "keywords", "syntax", "kind", "title", "content"}) {
        if (!names.contains(QLatin1String(needed)))
            throw FormatError(QStringLiteral("it has no documents table with a column %1.").arg(QLatin1String(needed)));
    }
}

void DocumentStore::closeConnection()
{
    if (!db_.close())
        throw StoreError(QStringLiteral("The database %1 is still busy and cannot be closed.").arg(native(path_)));
}

void DocumentStore::writeBackup()
{
    backupValid_ = false;
    savedStamp_.reset();
    if (journalExists(path_))
        throw StoreError(QStringLiteral("%1 has an unfinished journal; no backup was taken.").arg(native(path_)));
    copyToBackup(path_);
    backupValid_ = true;
    backupError_.clear();
}

void DocumentStore::copyToBackup(const QString& source)
{
    backupSignature_.clear();
    backupSignature_ = writeBackupFile(source, path_, backupPath_);
}

void DocumentStore::startBackup()
{
    backupValid_ = false;
    backupSignature_.clear();
    // A read lock taken before any caller can write, and held for the whole copy: no connection can commit a
    // change to the file before the backup of it as opened is complete.
    auto reader = std::make_shared<Database>();
    try {
        reader->open(path_, Database::Mode::ReadOnly);
        reader->exec("BEGIN");
        auto read = reader->prepare("SELECT count(*) FROM sqlite_master");
        read.step();
    } catch (const ModelError& error) {
        savedStamp_.reset();
        backupError_ = error.message();
        return;
    }
    pendingBackup_ = std::async(std::launch::async, [reader, file = path_, backup = backupPath_] {
        BackupMade made;
        // A journal that appears meanwhile belongs to a change waiting for the lock: the file itself is not
        // written before the lock is let go.
        try {
            made.signature = writeBackupFile(file, file, backup);
        } catch (const ModelError& error) {
            made.error = error.message();
        }
        try {
            reader->exec("COMMIT");
        } catch (const ModelError&) {
            // Closing the connection below ends the read all the same.
        }
        reader->close();
        return made;
    });
}

void DocumentStore::settleBackup() const
{
    if (!pendingBackup_.valid())
        return;
    const BackupMade made = pendingBackup_.get();
    if (made.error.isEmpty()) {
        backupValid_ = true;
        backupError_.clear();
        backupSignature_ = made.signature;
        return;
    }
    // The store still opens; nothing is restored at close, and saving reports the failure.
    backupValid_ = false;
    savedStamp_.reset();
    backupError_ = made.error;
    if (backupFailureNotice_)
        backupFailureNotice_(made.error);
}

bool DocumentStore::backupPending() const
{
    return pendingBackup_.valid() && pendingBackup_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool DocumentStore::hasValidBackup() const
{
    settleBackup();
    return backupValid_;
}

QString DocumentStore::backupError() const
{
    settleBackup();
    return backupError_;
}

void DocumentStore::saveBackup()
{
    if (!isOpen())
        throw StoreError(QStringLiteral("No database is open."));
    if (readOnly_)
        throw StoreError(QStringLiteral("%1 is read-only.").arg(native(path_)));
    verify();
    closeConnection();
    std::exception_ptr copyFailure;
    try {
        writeBackup();
    } catch (...) {
        copyFailure = std::current_exception();
    }
    connect(Database::Mode::ReadWrite);
    if (copyFailure)
        std::rethrow_exception(copyFailure);
    markSaved();
}

void DocumentStore::replaceFile(const FileWriter& writer)
{
    if (!isOpen())
        throw StoreError(QStringLiteral("No database is open."));
    if (readOnly_)
        throw StoreError(QStringLiteral("%1 is read-only.").arg(native(path_)));
    verify();
    // Nothing written since the backup was taken, and the backup as it was written: it holds the documents
    // the new file will hold, and stays (copying and checksumming it again took most of the time).
    const bool backupCurrent = savedStamp_ && db_.changeStamp() == *savedStamp_ && !backupSignature_.isEmpty() &&
                               fileSignature(backupPath_) == backupSignature_;
    const QString made = safefile::makeFileBeside(path_);
    std::exception_ptr failure;
    try {
        writer(db_, made);
        closeConnection();
    } catch (...) {
        safefile::removeDatabaseFile(made);
        throw;
    }
    try {
        if (journalExists(path_))
            throw StoreError(QStringLiteral("%1 has an unfinished journal.").arg(native(path_)));
        // The backup first: up to the rename below the store file stays as it was, and a backup of the same
        // documents serves either file.
        if (!backupCurrent) {
            copyToBackup(made);
            backupValid_ = true;
            backupError_.clear();
        }
        safefile::moveOver(made, path_);
    } catch (...) {
        failure = std::current_exception();
        safefile::removeDatabaseFile(made);
    }
    connect(Database::Mode::ReadWrite);
    if (!failure)
        markSaved();
    if (failure)
        std::rethrow_exception(failure);
}

bool DocumentStore::closeAndRestore()
{
    closeProblem_.clear();
    if (path_.isEmpty())
        return true;
    try {
        verify();
    } catch (const ModelError&) {
        return path_.isEmpty();
    }
    // Nothing written since the backup was taken: the file equals it, and needs no copy.
    const bool unchanged = savedStamp_ && !leftoverChanges_ && db_.isOpen() && db_.changeStamp() == *savedStamp_;
    try {
        closeConnection();
    } catch (const ModelError&) {
        closeProblem_ =
            QStringLiteral("%1 is still busy and could not be returned to its last saved state.").arg(native(path_));
        return false;
    }
    if (backupValid_ && !readOnly_ && unchanged) {
        if (!removeBackup(backupPath_))
            closeProblem_ = QStringLiteral("The backup %1 could not be deleted.").arg(native(backupPath_));
    } else if (backupValid_ && !readOnly_) {
        // Only a backup proven whole and this library's own is put back; any other is left as it is.
        const QString problem = backupProblem();
        if (!problem.isEmpty() && !QFileInfo::exists(backupPath_)) {
            safefile::removeFile(stampPathFor(backupPath_));
            closeProblem_ = QStringLiteral("%1 could not be returned to its last saved state: its backup %2 is "
                                           "gone. The changes stay in the file.")
                                .arg(native(path_), native(backupPath_));
        } else if (!problem.isEmpty()) {
            closeProblem_ = QStringLiteral("%1 was not returned to its last saved state: its backup %2 was not put "
                                           "back, because %3. The library stays as it is, with the changes, and "
                                           "the backup stays beside it.")
                                .arg(native(path_), native(backupPath_), problem);
        } else {
            try {
                if (journalExists(path_))
                    throw StoreError(QStringLiteral("%1 has an unfinished journal.").arg(native(path_)));
                safefile::copyFile(backupPath_, path_, safefile::Sync::Yes);
            } catch (const ModelError& error) {
                // The file is as it was; it stays open to the next try, and the backup stays.
                closeProblem_ = QStringLiteral("%1 could not be returned to its last saved state (%2); its backup "
                                               "%3 stays beside it.")
                                    .arg(native(path_), error.message(), native(backupPath_));
                return false;
            }
            if (!removeBackup(backupPath_))
                closeProblem_ = QStringLiteral("The backup %1 could not be deleted.").arg(native(backupPath_));
        }
    }
    forget();
    return closeProblem_.isEmpty();
}

bool DocumentStore::closeKeepingBackup()
{
    if (path_.isEmpty())
        return true;
    settleBackup();
    if (!db_.close())
        return false;
    forget();
    return true;
}

void DocumentStore::markSaved()
{
    savedStamp_.reset();
    if (backupValid_ && !leftoverChanges_)
        savedStamp_ = db_.changeStamp();
}

void DocumentStore::forget()
{
    savedStamp_.reset();
    releaseLock();
    path_.clear();
    backupPath_.clear();
    backupValid_ = false;
    readOnly_ = false;
    readOnlyReason_.clear();
    leftoverChanges_ = false;
}

void DocumentStore::releaseLock()
{
    if (lock_)
        lock_->unlock();
    lock_.reset();
}

void DocumentStore::createEmpty(const QString& path)
{
    if (QFileInfo::exists(path))
        throw StoreError(QStringLiteral("%1 exists already.").arg(native(path)));
    const QString temp = path + QStringLiteral(".new");
    safefile::removeDatabaseFile(temp);
    try {
        {
            Database db;
            db.open(temp, Database::Mode::Create);
            db.exec("PRAGMA journal_mode=DELETE;"
                    "CREATE TABLE data(id INTEGER PRIMARY KEY AUTOINCREMENT, keywords TEXT DEFAULT '', syntax TEXT, "
                    "kind TEXT, title TEXT, content TEXT DEFAULT '');"
                    "CREATE INDEX data_light ON data(id, title, syntax, kind, keywords);"
                    "CREATE TABLE info(username TEXT, usercode TEXT);"
                    "INSERT INTO info(username, usercode) VALUES('', '');");
            if (!db.close())
                throw StoreError(QStringLiteral("Cannot finish %1.").arg(native(temp)));
        }
        if (!QFile::rename(temp, path))
            throw StoreError(QStringLiteral("Cannot create %1.").arg(native(path)));
    } catch (const ModelError&) {
        // A half-made file is not left behind.
        safefile::removeDatabaseFile(temp);
        throw;
    }
}

LoginRecord DocumentStore::loginRecord()
{
    LoginRecord record;
    if (!isOpen())
        return record;
    try {
        auto columns = db_.prepare("SELECT name FROM pragma_table_info('info')");
        QStringList names;
        while (columns.step())
            names << columns.text(0);
        if (!names.contains(QStringLiteral("username")) || !names.contains(QStringLiteral("usercode")))
            return record;
        auto first = db_.prepare("SELECT username, usercode FROM info LIMIT 1");
        if (first.step()) {
            record.username = first.text(0);
            record.usercode = first.text(1);
        }
        record.canHoldLogin = true;
    } catch (const ModelError& error) {
        throw StoreError(
            QStringLiteral("The login record of %1 cannot be read: %2").arg(native(path_), error.message()));
    }
    return record;
}

namespace {

void setLogin(Database& db, const QString& username, const QString& usercode)
{
    auto update = db.prepare("UPDATE info SET username = ?1, usercode = ?2");
    update.bind(1, username).bind(2, usercode);
    update.run();
    if (db.changes() > 0)
        return;
    auto insert = db.prepare("INSERT INTO info(username, usercode) VALUES(?1, ?2)");
    insert.bind(1, username).bind(2, usercode);
    insert.run();
}

void removeLogin(Database& db, const QString&, const QString&)
{
    db.exec("UPDATE info SET username = '', usercode = ''");
}

} // namespace

void DocumentStore::writeLogin(const QString& username, const QString& usercode)
{
    changeLogin(setLogin, username, usercode);
}

void DocumentStore::clearLogin()
{
    changeLogin(removeLogin, QString(), QString());
}

void DocumentStore::changeLogin(void (*change)(Database&, const QString&, const QString&), const QString& username,
                                const QString& usercode)
{
    if (!isOpen())
        throw StoreError(QStringLiteral("No database is open."));
    if (readOnly_)
        throw StoreError(QStringLiteral("%1 is read-only.").arg(native(path_)));
    verify();
    if (!loginRecord().canHoldLogin)
        throw StoreError(
            QStringLiteral("%1 has no login table with the columns username and usercode.").arg(native(path_)));
    sqlite::Transaction inFile(db_);
    change(db_, username, usercode);
    if (backupValid_) {
        {
            Database backup;
            backup.open(backupPath_, Database::Mode::ReadWrite);
            sqlite::Transaction inBackup(backup);
            change(backup, username, usercode);
            inBackup.commit();
        }
        // The backup changed on purpose: its stamp follows, or it would never be put back.
        safefile::writeFile(stampPathFor(backupPath_), stampOf(path_, backupPath_));
    }
    inFile.commit();
}
