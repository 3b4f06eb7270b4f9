#include "store/SafeFile.h"

#include "store/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safefile {

namespace {

using sqlite::StoreError;

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3")
        .arg(what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
}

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
        QByteArray pattern = QFile::encodeName(target) + ".tmp-XXXXXX";
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0)
            throw StoreError(systemError(QStringLiteral("Cannot create a temporary file beside"), target));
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

    void finish(const QString& target, Sync sync)
    {
        if (sync == Sync::Yes && ::fsync(fd_) != 0)
            throw StoreError(systemError(QStringLiteral("Cannot write"), QFile::decodeName(path_)));
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            throw StoreError(systemError(QStringLiteral("Cannot write"), QFile::decodeName(path_)));
        if (::rename(path_.constData(), QFile::encodeName(target).constData()) != 0)
            throw StoreError(systemError(QStringLiteral("Cannot replace"), target));
        renamed_ = true;
        if (sync == Sync::Yes) {
            const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
            Fd dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (dirFd.get() >= 0)
                ::fsync(dirFd.get());
        }
    }

private:
    QByteArray path_;
    int fd_ = -1;
    bool renamed_ = false;
};

void writeAll(int fd, const char* data, qint64 size, const QString& target)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw StoreError(systemError(QStringLiteral("Cannot write"), target));
        }
        data += n;
        size -= n;
    }
}

} // namespace

void copyFile(const QString& source, const QString& target, Sync sync)
{
    Fd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw StoreError(systemError(QStringLiteral("Cannot read"), source));
    struct stat st
    {
    };
    if (::fstat(in.get(), &st) != 0)
        throw StoreError(systemError(QStringLiteral("Cannot read"), source));

    TempBeside temp(target);
    ::fchmod(temp.fd(), st.st_mode & 07777);
    off_t copied = 0;
    bool useRange = true;
    std::vector<char> buffer;
    while (copied < st.st_size) {
        if (useRange) {
            const ssize_t n =
                ::copy_file_range(in.get(), nullptr, temp.fd(), nullptr, static_cast<size_t>(st.st_size - copied), 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
                throw StoreError(systemError(QStringLiteral("Cannot copy to"), target));
            // No in-kernel copy here (or the source shrank): go on with plain reads and writes.
            useRange = false;
            if (::lseek(in.get(), copied, SEEK_SET) < 0 || ::lseek(temp.fd(), copied, SEEK_SET) < 0)
                throw StoreError(systemError(QStringLiteral("Cannot copy to"), target));
            buffer.resize(1 << 20);
        }
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw StoreError(systemError(QStringLiteral("Cannot read"), source));
        }
        if (n == 0)
            break;
        writeAll(temp.fd(), buffer.data(), n, target);
        copied += n;
    }
    struct stat written
    {
    };
    if (copied != st.st_size || ::fstat(temp.fd(), &written) != 0 || written.st_size != st.st_size)
        throw StoreError(QStringLiteral("The copy of %1 is incomplete.").arg(QDir::toNativeSeparators(source)));
    temp.finish(target, sync);
}

void writeFile(const QString& target, const QByteArray& data)
{
    TempBeside temp(target);
    ::fchmod(temp.fd(), 0644);
    writeAll(temp.fd(), data.constData(), data.size(), target);
    temp.finish(target, Sync::Yes);
}

bool removeFile(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

} // namespace safefile
