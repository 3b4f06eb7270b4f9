/*
 * Replaces files by filling a temporary file in the target's own folder and renaming it over the
 * target, so the name changes hands in one step. copyFile and writeFile do this through
 * TempBeside, which removes its file if the work fails. makeFileBeside and moveOver split the same
 * path in two for a caller that fills the file itself. Failed system calls mostly become a
 * FileError built from errno, so the message must be made before another call changes errno. The
 * rest compares, probes and deletes files, and removeLeftovers relies on the temporary name
 * pattern used here.
 */
#include "store/SafeFile.h"

#include "store/FileCalls.h"
#include "store/Sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace safefile {

namespace {

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(what, native(path), QString::fromLocal8Bit(std::strerror(errno)));
}

// Owns one descriptor. A negative value means none, so the result of a failed open can be wrapped
// directly and tested with get().
class Fd
{
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Gives up ownership: the destructor then closes nothing, and the caller must.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A temporary file beside the target, removed unless it was renamed into place.
class TempBeside
{
public:
    explicit TempBeside(const QString& target)
    {
        // mkstemp writes the unique name over the six X in place, so pattern holds the real path
        // afterwards. The file sits beside the target because a rename cannot cross file systems.
        QByteArray pattern = QFile::encodeName(target) + ".tmp-XXXXXX";
        fd_ = filecalls::mkstemp(pattern.data());
        if (fd_ < 0)
            throw FileError(systemError(QStringLiteral("Cannot create a temporary file beside"), target));
        path_ = pattern;
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;
    ~TempBeside()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.constData());
    }
    int fd() const { return fd_; }

    // The order matters: contents are synced first, so that after a crash the target's name does
    // not lead to data that had not reached the disk; then close, rename and the folder's sync
    // follow. If a step up to the rename throws, the destructor unlinks the temporary file.
    void finish(const QString& target, Sync sync)
    {
        if (sync == Sync::Yes && filecalls::fsync(fd_) != 0)
            throw FileError(systemError(QStringLiteral("Cannot write"), QFile::decodeName(path_)));
        // The member is cleared before closing so that the destructor cannot close the same number
        // again, even when close reports an error.
        const int fd = fd_;
        fd_ = -1;
        if (filecalls::close(fd) != 0)
            throw FileError(systemError(QStringLiteral("Cannot write"), QFile::decodeName(path_)));
        if (filecalls::rename(path_.constData(), QFile::encodeName(target).constData()) != 0)
            throw FileError(systemError(QStringLiteral("Cannot replace"), target));
        renamed_ = true;
        if (sync == Sync::Yes) {
            const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
            // Syncing the folder makes the rename itself durable. A failure is ignored because the
            // target has already been replaced.
            Fd dirFd(filecalls::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dirFd.get() >= 0)
                filecalls::fsync(dirFd.get());
        }
    }

private:
    QByteArray path_;
    int fd_ = -1;
    bool renamed_ = false;
};

void writeAll(int fd, const char* data, qint64 size, const QString& target)
{
    // A write may take less than asked: if 600 of 1000 bytes are taken, the next round offers the
    // remaining 400.
    while (size > 0) {
        const ssize_t n = filecalls::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(systemError(QStringLiteral("Cannot write"), target));
        }
        data += n;
        size -= n;
    }
}

} // namespace

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void copyFile(const QString& source, const QString& target, Sync sync)
{
    Fd in(filecalls::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw FileError(systemError(QStringLiteral("Cannot read"), source));
    struct stat st
    {
    };
    if (::fstat(in.get(), &st) != 0)
        throw FileError(systemError(QStringLiteral("Cannot read"), source));

    // Created after the source was opened and measured, so an unreadable source leaves nothing
    // behind. The file then gets the source's permission bits.
    TempBeside temp(target);
    ::fchmod(temp.fd(), st.st_mode & 07777);
    off_t copied = 0;
    bool useRange = true;
    std::vector<char> buffer;
    // copied counts the bytes done by either method. The loop starts with in-kernel copying and
    // changes to the buffer at most once, since useRange is not set again.
    while (copied < st.st_size) {
        if (useRange) {
            const ssize_t n = filecalls::copyFileRange(in.get(), temp.fd(), static_cast<size_t>(st.st_size - copied));
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // These four codes are taken to mean that this kind of copy is not available for the
            // two files. Others, such as a full disk, end the copy.
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
                throw FileError(systemError(QStringLiteral("Cannot copy to"), target));
            // No in-kernel copy here (or the source shrank): go on with plain reads and writes.
            useRange = false;
            // Both offsets are set to copied, so the buffered loop goes on where the in-kernel
            // copy stopped rather than starting over.
            if (::lseek(in.get(), copied, SEEK_SET) < 0 || ::lseek(temp.fd(), copied, SEEK_SET) < 0)
                throw FileError(systemError(QStringLiteral("Cannot copy to"), target));
            buffer.resize(1 << 20);
        }
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(systemError(QStringLiteral("Cannot read"), source));
        }
        // The source ended before its measured size; the check below then rejects the copy.
        if (n == 0)
            break;
        writeAll(temp.fd(), buffer.data(), n, target);
        copied += n;
    }
    struct stat written
    {
    };
    // The size measured at the start is the reference. A source that shrank meanwhile, or grew and
    // gave the buffered loop extra bytes, throws here before the target is touched.
    if (copied != st.st_size || ::fstat(temp.fd(), &written) != 0 || written.st_size != st.st_size)
        throw FileError(QStringLiteral("The copy of %1 is incomplete.").arg(QDir::toNativeSeparators(source)));
    temp.finish(target, sync);
}

void writeFile(const QString& target, const QByteArray& data)
{
    mode_t mode = 0;
    struct stat existing
    {
    };
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, so it is put back at once. With a umask of 022
        // a new file gets 0666 & ~022 = 0644.
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }
    TempBeside temp(target);
    ::fchmod(temp.fd(), mode);
    writeAll(temp.fd(), data.constData(), data.size(), target);
    temp.finish(target, Sync::Yes);
}

QString creationProblem(const QString& folder)
{
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".codicarta-probe-XXXXXX")));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // A full disk still lets an empty file be made: the probe must hold a byte.
    const bool written = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
    // Saved now because close and unlink may change errno.
    const int writeError = errno;
    ::close(fd);
    ::unlink(pattern.constData());
    return written ? QString() : QString::fromLocal8Bit(std::strerror(writeError));
}

bool sameContent(const QString& a, const QString& b)
{
    Fd first(::open(QFile::encodeName(a).constData(), O_RDONLY | O_CLOEXEC));
    Fd second(::open(QFile::encodeName(b).constData(), O_RDONLY | O_CLOEXEC));
    struct stat sa
    {
    }, sb{};
    // Files of different sizes are told apart here, before anything is read.
    if (first.get() < 0 || second.get() < 0 || ::fstat(first.get(), &sa) != 0 || ::fstat(second.get(), &sb) != 0 ||
        sa.st_size != sb.st_size)
        return false;
    std::vector<char> x(1 << 20), y(1 << 20);
    for (;;) {
        const ssize_t n = ::read(first.get(), x.data(), x.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        ssize_t got = 0;
        // A read may return less than asked, so the second file is read until it matches the n
        // bytes of the first. If it ends early or fails, the files count as different.
        while (got < n) {
            const ssize_t m = ::read(second.get(), y.data() + got, static_cast<size_t>(n - got));
            if (m <= 0)
                return false;
            got += m;
        }
        if (std::memcmp(x.data(), y.data(), static_cast<size_t>(n)) != 0)
            return false;
    }
}

bool removeFile(const QString& path)
{
    // A file that was not there counts as removed.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

bool removeDatabaseFile(const QString& path)
{
    // The result is stored first so that a journal that cannot be removed does not keep the
    // database file from being tried. A journal left behind could be applied to a later database
    // of the same name.
    const bool journal = removeFile(path + QStringLiteral("-journal"));
    return removeFile(path) && journal;
}

void removeLeftovers(const QString& target, int minimumAgeSeconds)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QStringLiteral(".tmp-");
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minimumAgeSeconds);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = entry.fileName();
        // "<target>.tmp-XXXXXX", and the journal SQLite kept for such a file.
        const qsizetype length = name.endsWith(QStringLiteral("-journal")) ? name.size() - 8 : name.size();
        // For target "a.dat" the prefix "a.dat.tmp-" has 10 characters, so a match has 16.
        // "a.dat.tmp-Ab12Cd-journal" has 24, less 8 for the suffix, and matches too. An age of
        // zero or less skips the time test.
        if (length == prefix.size() + 6 && name.startsWith(prefix) &&
            (minimumAgeSeconds <= 0 || entry.lastModified().toUTC() < before))
            removeFile(entry.absoluteFilePath());
    }
}

QString makeFileBeside(const QString& target)
{
    QByteArray pattern = QFile::encodeName(target) + ".tmp-XXXXXX";
    // The descriptor is closed on return but the file stays: the caller must pass it to moveOver
    // or remove it.
    Fd fd(filecalls::mkstemp(pattern.data()));
    if (fd.get() < 0)
        throw FileError(systemError(QStringLiteral("Cannot create a temporary file beside"), target));
    struct stat existing
    {
    };
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0)
        ::fchmod(fd.get(), existing.st_mode & 07777);
    return QFile::decodeName(pattern);
}

void moveOver(const QString& file, const QString& target)
{
    {
        // The contents were written through another descriptor; fsync works on the file, so one
        // opened for reading is enough.
        Fd fd(filecalls::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0 || filecalls::fsync(fd.get()) != 0)
            throw FileError(systemError(QStringLiteral("Cannot write"), file));
    }
    // A large file replaced is let go by a worker: dropping its last name makes the system free its blocks at
    // once, and on a disk that discards freed blocks that holds up the rename (a tenth of a second for 200 MB).
    // Kept open, the old file is freed when the worker closes it; nothing of it is read or written.
    struct stat old
    {
    };
    const bool large = ::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode) &&
                       old.st_size >= 16 * 1024 * 1024;
    // Opened before the rename, since afterwards the name leads to the new file. For a small or
    // missing target, or if this open fails, the rename simply goes on without the worker.
    Fd replaced(large ? ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC) : -1);
    if (filecalls::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0)
        throw FileError(systemError(QStringLiteral("Cannot replace"), target));
    // release() passes the descriptor to the thread; without it the destructor here would close it
    // as well.
    if (replaced.get() >= 0)
        std::thread([fd = replaced.release()] { ::close(fd); }).detach();
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    Fd dirFd(filecalls::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() >= 0)
        filecalls::fsync(dirFd.get());
}

bool writeIfChanged(const QString& target, const QByteArray& data)
{
    QFile existing(target);
    const QFileInfo info(target);
    // The sizes are compared first, so a target of another length is not read. Equal content
    // returns before the permission test, so an unchanged read-only file raises no error.
    if (info.isFile() && existing.open(QIODevice::ReadOnly) && existing.size() == data.size() &&
        existing.readAll() == data)
        return false;
    const QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // A rename needs write permission on the folder, not on the file, so it would replace a
    // read-only file without complaint. Mode 0444 has none of the three bits and is refused; 0644
    // has the owner's and passes.
    if (info.exists() && !(info.permissions() & anyWrite))
        throw FileError(
            QStringLiteral("%1 is read-only: it is left as it is, and what changed is not kept in it. Make it "
                           "writable to keep the changes.")
                .arg(native(target)));
    writeFile(target, data);
    return true;
}

} // namespace safefile
