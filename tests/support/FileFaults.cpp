/*
 * Makes one chosen operation on chosen files fail, so that code writing them can be run against a
 * full disk or a failed open, sync, rename or close. Two routes lead to the shared plan: a table
 * of replacement system calls, and an SQLite file layer stacked on the "unix" one. Both go through
 * reach(), which counts the steps and triggers one planned fault per arming. arm() starts a fresh
 * plan and disarm() ends it, leaving the counts and the record of the fault readable.
 * installSqliteShim() has to run before a database is opened for its files to be covered.
 */
#include "FileFaults.h"

#include "store/FileCalls.h"

#include <QFile>
#include <QSet>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <sqlite3.h>

namespace filefaults {

namespace {

// Whether a plan is armed: the SQLite file layer asks it before it takes the plan's lock.
std::atomic<bool> armed = false;

// Short lets half of the data through before the file counts as full; Fail lets nothing through.
enum class Outcome { Pass, Fail, Short };

struct Plan
{
    Step step = Step::Open;
    // Counts from 1. With zero or less nothing fires, and the plan only counts the steps reached.
    int nth = 0;
    // Bare names in the form targetName() returns, so a name matches in whichever folder the file
    // lies.
    QStringList names;
    // Addressed by index(). The short write's own slot stays zero, because both layers report
    // their writes as Step::Write.
    std::array<int, 6> counts{};
    Fired fired;
    // Files that took a short write: the disk is full for them from then on.
    QSet<int> fullFds;
};

// Guards the plan and is not recursive. The replaced system calls hold it across the real call, so
// no other planned call can slip between the count and its effect.
std::mutex mutex;
Plan plan;

int index(Step step)
{
    return static_cast<int>(step);
}

// The target a file is written for: its name without the temporary and journal endings.
QString targetName(QString path)
{
    // Linux appends this to the /proc link of a file that was unlinked while still open.
    path.remove(QStringLiteral(" (deleted)"));
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // The endings come off from the outside in: "book.db.new-journal" becomes "book.db.new" and
    // then "book.db".
    if (name.endsWith(QStringLiteral("-journal")))
        name.chop(8);
    if (name.endsWith(QStringLiteral(".new")))
        name.chop(4);
    // Eleven is the length of ".tmp-" plus six characters. "book.db.tmp-Ab12cd" has 18 characters,
    // so temp is 7 and "book.db" remains. A name that is nothing but such an ending is kept whole,
    // since temp is then 0.
    const qsizetype temp = name.size() - 11;
    if (temp > 0 && name.mid(temp, 5) == QStringLiteral(".tmp-"))
        name.truncate(temp);
    return name;
}

// Asks /proc for the path behind a descriptor, as write, sync and close get no name. readlink adds
// no terminating zero, hence the explicit length; a failure gives an empty string.
QString pathOf(int fd)
{
    char link[PATH_MAX];
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(proc.constData(), link, sizeof link);
    return n > 0 ? QFile::decodeName(QByteArray(link, static_cast<int>(n))) : QString();
}

// A short write is a write that is reached.
Step kindOf(Step step)
{
    return step == Step::ShortWrite ? Step::Write : step;
}

// Counts a step reached on path and says whether it fails now. Called with the mutex held.
Outcome reach(Step step, const QString& path, bool inSqlite = false)
{
    if (!plan.names.contains(targetName(path)))
        return Outcome::Pass;
    // Counting goes on after the fault has fired, so reached() reports the total for the whole
    // run.
    const int count = ++plan.counts[static_cast<size_t>(index(step))];
    // With Step::Write and nth 2, the first matching write passes at count 1, the second fires at
    // count 2, and the third passes because fired.happened is set. The count runs over all the
    // plan's files together.
    if (plan.fired.happened || plan.nth <= 0 || kindOf(plan.step) != step || count != plan.nth)
        return Outcome::Pass;
    plan.fired = {true, inSqlite, path};
    return plan.step == Step::ShortWrite ? Outcome::Short : Outcome::Fail;
}

int fail(int error)
{
    errno = error;
    return -1;
}

// The system calls under the plan, put in the place of the program's while a plan is armed.

int open(const char* path, int flags, mode_t mode)
{
    std::lock_guard guard(mutex);
    if (reach(Step::Open, QFile::decodeName(path)) != Outcome::Pass)
        return fail(EACCES);
    // The leading :: is needed: the plain name is this function, which would lock the held mutex
    // again.
    return ::open(path, flags, mode);
}

int mkstemp(char* pattern)
{
    std::lock_guard guard(mutex);
    // The pattern still ends in its six X characters here, which targetName() strips just like the
    // final random ones.
    if (reach(Step::Open, QFile::decodeName(pattern)) != Outcome::Pass)
        return fail(EACCES);
    return ::mkstemp(pattern);
}

// A write of size bytes to fd by call(bytes), under the plan: passed on, failed, or cut to half, after which
// the file is full.
template <typename Call> ssize_t plannedWrite(int fd, size_t size, Call call)
{
    std::lock_guard guard(mutex);
    // Stands before reach(), so writes refused because the file is already full are not counted.
    if (plan.fullFds.contains(fd))
        return fail(ENOSPC);
    switch (reach(Step::Write, pathOf(fd))) {
    case Outcome::Pass:
        return call(size);
    case Outcome::Fail:
        return fail(ENOSPC);
    case Outcome::Short:
        break;
    }
    // Half of a single byte would be a write of nothing, so this case is reported as a plain
    // failure.
    if (size < 2)
        return fail(ENOSPC);
    plan.fullFds.insert(fd);
    // A write of 4096 bytes passes on 2048 and returns that call's result; the caller's attempt to
    // write the rest then meets ENOSPC.
    return call(size / 2);
}

ssize_t write(int fd, const void* data, size_t size)
{
    return plannedWrite(fd, size, [&](size_t bytes) { return ::write(fd, data, bytes); });
}

ssize_t copyFileRange(int in, int out, size_t size)
{
    // The plan judges the file written to, not the source. The null offsets make the kernel use
    // and advance both descriptors' own positions.
    return plannedWrite(out, size,
                        [&](size_t bytes) { return ::copy_file_range(in, nullptr, out, nullptr, bytes, 0); });
}

int fsync(int fd)
{
    std::lock_guard guard(mutex);
    if (reach(Step::Sync, pathOf(fd)) != Outcome::Pass)
        return fail(ENOSPC);
    return ::fsync(fd);
}

int close(int fd)
{
    std::lock_guard guard(mutex);
    // The system reuses descriptor numbers, so a stale entry would make an unrelated file opened
    // later look full.
    plan.fullFds.remove(fd);
    // Must precede the real close, after which the descriptor no longer leads to a path.
    const Outcome outcome = reach(Step::Close, pathOf(fd));
    const int result = ::close(fd);
    // The descriptor is really closed even when the plan reports EIO, so a planned failure leaks
    // nothing.
    return outcome == Outcome::Pass ? result : fail(EIO);
}

int rename(const char* from, const char* to)
{
    std::lock_guard guard(mutex);
    // A rename puts a file of the plan in place, or moves one aside.
    const QString target = QFile::decodeName(to);
    // Each rename counts once: under its target if that belongs to the plan, otherwise under its
    // source.
    const QString path = plan.names.contains(targetName(target)) ? target : QFile::decodeName(from);
    if (reach(Step::Rename, path) != Outcome::Pass)
        return fail(EIO);
    return ::rename(from, to);
}

// Filled by position, so the order has to follow the fields of filecalls::Table.
const filecalls::Table plannedCalls{open, mkstemp, write, copyFileRange, fsync, close, rename};

} // namespace

QString nameOf(Step step)
{
    // Indexed by the value of Step, so the order must match the enumerators.
    static const char* const names[] = {"open", "write", "short write", "sync", "rename", "close"};
    return QString::fromLatin1(names[index(step)]);
}

void arm(Step step, int nth, const QStringList& fileNames)
{
    std::lock_guard guard(mutex);
    // Replacing the whole plan clears the counts, the fired record and the full files of the
    // previous run.
    plan = Plan();
    plan.step = step;
    plan.nth = nth;
    plan.names = fileNames;
    armed.store(true);
    filecalls::setTable(&plannedCalls);
}

void disarm()
{
    std::lock_guard guard(mutex);
    filecalls::setTable(nullptr);
    armed.store(false);
    // Counts and fired record are left alone, so reached() and fired() still answer until the next
    // arm().
    plan.fullFds.clear();
}

int reached(Step step)
{
    std::lock_guard guard(mutex);
    // Asking for the short write gives the number of writes.
    return plan.counts[static_cast<size_t>(index(kindOf(step)))];
}

Fired fired()
{
    std::lock_guard guard(mutex);
    return plan.fired;
}

// ---------------------------------------------------------------------------------------------------------------
// The SQLite file layer: every call goes to the "unix" layer underneath; the writes of the main database and of
// its rollback journal consult the plan.

namespace {

sqlite3_vfs* unixVfs = nullptr;

// The memory SQLite allocates per open file holds this struct first and the "unix" layer's own
// file object behind it.
struct FaultFile
{
    // Must stay the first member: cast() turns SQLite's pointer to it into a pointer to the whole
    // struct.
    sqlite3_file base;
    const char* name;
    bool planned; // a database or journal opened for writing: its writes, syncs and close consult the plan
    bool full;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + offset()); }
    // Rounds the size up to a multiple of 16 to keep the inner object aligned: 24 bytes give (24 +
    // 15) & ~15 = 32.
    static int offset() { return (static_cast<int>(sizeof(FaultFile)) + 15) & ~15; }
};

FaultFile* cast(sqlite3_file* file)
{
    return reinterpret_cast<FaultFile*>(file);
}

sqlite3_file* real(sqlite3_file* file)
{
    return cast(file)->real();
}

// Whether the plan fails this step of file now.
Outcome planned(FaultFile* file, Step step)
{
    // Files outside the plan, and all files while nothing is armed, skip the lock. The planned
    // flag also implies that name is not null.
    if (!file->planned || !armed.load(std::memory_order_relaxed))
        return Outcome::Pass;
    std::lock_guard guard(mutex);
    return reach(step, QString::fromUtf8(file->name), true);
}

int xClose(sqlite3_file* file)
{
    const Outcome outcome = planned(cast(file), Step::Close);
    // The inner file is closed whatever the plan says, so its handle is released even when an
    // error is returned.
    const int rc = real(file)->pMethods->xClose(real(file));
    return outcome == Outcome::Pass ? rc : SQLITE_IOERR_CLOSE;
}

int xRead(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), data, amount, offset);
}

int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    FaultFile* f = cast(file);
    // The flag stays set on the file but only counts while a plan is armed, so writes go through
    // again after disarm().
    if (f->full && armed.load(std::memory_order_relaxed))
        return SQLITE_FULL;
    switch (planned(f, Step::Write)) {
    case Outcome::Pass:
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    case Outcome::Fail:
        return SQLITE_FULL;
    case Outcome::Short:
        break;
    }
    f->full = true;
    // SQLite has no result for a partial write, so the first half lands on disk and the call still
    // reports a full disk. The result of that half is not needed.
    if (amount >= 2)
        real(file)->pMethods->xWrite(real(file), data, amount / 2, offset);
    return SQLITE_FULL;
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int xSync(sqlite3_file* file, int flags)
{
    if (planned(cast(file), Step::Sync) != Outcome::Pass)
        return SQLITE_IOERR_FSYNC;
    return real(file)->pMethods->xSync(real(file), flags);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int xLock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int xUnlock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int xCheckReservedLock(sqlite3_file* file, int* result)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), result);
}

int xFileControl(sqlite3_file* file, int op, void* arg)
{
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}

int xSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int xDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int xShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** mapped)
{
    return real(file)->pMethods->xShmMap(real(file), page, size, extend, mapped);
}

int xShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}

void xShmBarrier(sqlite3_file* file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int xShmUnmap(sqlite3_file* file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, pointer);
}

int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

// Version 3 tells SQLite that the table extends to xFetch and xUnfetch. The entries are
// positional.
const sqlite3_io_methods faultMethods = {3,
                                         xClose,
                                         xRead,
                                         xWrite,
                                         xTruncate,
                                         xSync,
                                         xFileSize,
                                         xLock,
                                         xUnlock,
                                         xCheckReservedLock,
                                         xFileControl,
                                         xSectorSize,
                                         xDeviceCharacteristics,
                                         xShmMap,
                                         xShmLock,
                                         xShmBarrier,
                                         xShmUnmap,
                                         xFetch,
                                         xUnfetch};

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    FaultFile* f = cast(file);
    // SQLite calls xClose only on a file whose pMethods is set, so a planned open failure leaves
    // nothing to close.
    f->base.pMethods = nullptr;
    f->name = name;
    // Temporary files, write-ahead logs and files opened read-only stay outside the plan. This has
    // to be set before planned() reads it.
    f->planned = name && (flags & SQLITE_OPEN_READWRITE) &&
                 (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL));
    f->full = false;
    if (planned(f, Step::Open) != Outcome::Pass)
        return SQLITE_CANTOPEN;
    sqlite3_file* inner = f->real();
    inner->pMethods = nullptr;
    const int rc = unixVfs->xOpen(unixVfs, name, inner, flags, outFlags);
    // Follows the inner pMethods rather than rc, because SQLite requires a close whenever it is
    // set, even after a failed open.
    if (inner->pMethods)
        f->base.pMethods = &faultMethods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncFolder)
{
    if (armed.load(std::memory_order_relaxed) && name) {
        const QString path = QString::fromUtf8(name);
        if (path.endsWith(QStringLiteral("-journal"))) {
            std::lock_guard guard(mutex);
            // Deleting the rollback journal is what commits a transaction in SQLite's delete mode,
            // so it counts as the rename step. On a planned failure the journal stays on disk.
            if (reach(Step::Rename, path, true) != Outcome::Pass)
                return SQLITE_IOERR_DELETE;
        }
    }
    return unixVfs->xDelete(unixVfs, name, syncFolder);
}

// This and the remaining calls never consult the plan. They pass unixVfs on, so that the layer
// underneath gets its own object.
int xAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return unixVfs->xAccess(unixVfs, name, flags, result);
}

int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return unixVfs->xFullPathname(unixVfs, name, size, out);
}

void* xDlOpen(sqlite3_vfs*, const char* name)
{
    return unixVfs->xDlOpen(unixVfs, name);
}

void xDlError(sqlite3_vfs*, int size, char* message)
{
    unixVfs->xDlError(unixVfs, size, message);
}

void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return unixVfs->xDlSym(unixVfs, handle, symbol);
}

void xDlClose(sqlite3_vfs*, void* handle)
{
    unixVfs->xDlClose(unixVfs, handle);
}

int xRandomness(sqlite3_vfs*, int size, char* out)
{
    return unixVfs->xRandomness(unixVfs, size, out);
}

int xSleep(sqlite3_vfs*, int microseconds)
{
    return unixVfs->xSleep(unixVfs, microseconds);
}

int xCurrentTime(sqlite3_vfs*, double* now)
{
    return unixVfs->xCurrentTime(unixVfs, now);
}

int xGetLastError(sqlite3_vfs*, int size, char* message)
{
    return unixVfs->xGetLastError(unixVfs, size, message);
}

int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return unixVfs->xCurrentTimeInt64(unixVfs, now);
}

// Has static storage because SQLite keeps the registered pointer instead of copying the struct.
sqlite3_vfs faultVfs;

} // namespace

void installSqliteShim()
{
    static std::once_flag once;
    std::call_once(once, [] {
        unixVfs = sqlite3_vfs_find("unix");
        // Without a "unix" layer nothing is registered, and later calls do not try again.
        if (!unixVfs)
            return;
        faultVfs = sqlite3_vfs{};
        // Version 2 is the first with xCurrentTimeInt64; the system call overrides of version 3
        // are not offered.
        faultVfs.iVersion = 2;
        // Room for both objects: if the "unix" layer needs 120 bytes and the offset is 32, SQLite
        // allocates 152 per file.
        faultVfs.szOsFile = FaultFile::offset() + unixVfs->szOsFile;
        faultVfs.mxPathname = unixVfs->mxPathname;
        faultVfs.zName = "codicarta-faults";
        faultVfs.xOpen = xOpen;
        faultVfs.xDelete = xDelete;
        faultVfs.xAccess = xAccess;
        faultVfs.xFullPathname = xFullPathname;
        faultVfs.xDlOpen = xDlOpen;
        faultVfs.xDlError = xDlError;
        faultVfs.xDlSym = xDlSym;
        faultVfs.xDlClose = xDlClose;
        faultVfs.xRandomness = xRandomness;
        faultVfs.xSleep = xSleep;
        faultVfs.xCurrentTime = xCurrentTime;
        faultVfs.xGetLastError = xGetLastError;
        faultVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 1 makes this the default layer, so databases opened from now on without naming a
        // layer go through it.
        sqlite3_vfs_register(&faultVfs, 1);
    });
}

} // namespace filefaults
