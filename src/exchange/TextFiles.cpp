/*
 * Turns file bytes into document text and back, and puts exported bytes on disk. Both conversions
 * leave no CR behind. Replacing is left to safefile, while appending writes in place and so has to
 * undo a partial write itself.
 */
#include "exchange/TextFiles.h"

#include "language/TextCodec.h"
#include "store/FileCalls.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfiles {

QString importText(const QByteArray& bytes)
{
    QByteArray text = bytes;
    const qsizetype end = text.indexOf('\x1a');
    if (end >= 0)
        text.truncate(end);
    text.replace("\r", "");
    return textcodec::decodeForImport(text);
}

QByteArray exportBytes(const QString& text)
{
    QString lines = text;
    // Pairs go first; otherwise "a\r\nb" would come out with two line ends.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines.toUtf8();
}

void writeExport(const QString& path, const QByteArray& bytes, ExportMode mode)
{
    if (mode == ExportMode::Replace) {
        safefile::writeFile(path, bytes);
        return;
    }
    // Reads errno when called, so it has to run before any other call that may change it.
    const auto failure = [&path](const char* what) {
        return FileError(QStringLiteral("%1 %2: %3")
                             .arg(QString::fromLatin1(what), QDir::toNativeSeparators(path),
                                  QString::fromLocal8Bit(std::strerror(errno))));
    };
    // Without O_CREAT, a file that does not exist is an error here.
    const int fd = filecalls::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        throw failure("Cannot open");
    struct stat before
    {
    };
    ::fstat(fd, &before);
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = filecalls::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure too, or the loop might never end.
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    if (ok && filecalls::fsync(fd) != 0)
        ok = false;
    if (!ok) {
        // Built before the cut and the close, which could overwrite errno.
        const FileError error = failure("Cannot write");
        // What was added in part goes again: the file keeps exactly its old content.
        [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
        ::close(fd);
        throw error;
    }
    if (filecalls::close(fd) != 0)
        throw failure("Cannot write");
}

} // namespace textfiles
