#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// The system calls that the program's file writes (SafeFile, the export's append) go through, with a plan of
// failures that tests arm: "fail step S the Nth time it is reached", for files of given names only. Unarmed, each
// call costs one relaxed atomic load before the system call itself.
//
// The document store writes through SQLite, not through these calls: installSqliteShim() puts a file layer over
// SQLite's own "unix" one that consults the same plan.
namespace filefaults {

enum class Step {
    Open,       // a file is opened or made: fails with EACCES
    Write,      // a write fails with ENOSPC
    ShortWrite, // a write takes part of the buffer and reports that count; later writes of that file: ENOSPC
    Sync,       // an fsync fails with ENOSPC
    Rename,     // a rename fails with EIO; in SQLite, the deletion of a rollback journal (its commit point)
    Close,      // a close releases the file and fails with EIO
};

QString nameOf(Step step);

// Counts the steps reached on the files named (compared by file name, each with the temporary files beside it and
// the journals SQLite keeps for them: "<name>.tmp-XXXXXX", "<name>.new", "<name>-journal"), and fails step the
// nth time (from 1) it is reached; with nth 0 it only counts. Writes count for Write and ShortWrite alike.
void arm(Step step, int nth, const QStringList& fileNames);
void disarm();
// How often step was reached since arm().
int reached(Step step);
// Whether the armed failure happened, on which file, and whether in SQLite's file layer.
struct Fired
{
    bool happened = false;
    bool inSqlite = false;
    QString path;
};
Fired fired();

// Puts the fault layer over SQLite's default file layer, for every connection opened afterwards. For tests; once
// per process.
void installSqliteShim();

namespace detail {
extern std::atomic<bool> armed;
int open(const char* path, int flags, mode_t mode);
int mkstemp(char* pattern);
ssize_t write(int fd, const void* data, size_t size);
ssize_t copyFileRange(int in, int out, size_t size);
int fsync(int fd);
int close(int fd);
int rename(const char* from, const char* to);
} // namespace detail

// The calls themselves, with the system's results and errno.
inline bool armed()
{
    return detail::armed.load(std::memory_order_relaxed);
}
inline int open(const char* path, int flags, mode_t mode = 0)
{
    return armed() ? detail::open(path, flags, mode) : ::open(path, flags, mode);
}
inline int mkstemp(char* pattern)
{
    return armed() ? detail::mkstemp(pattern) : ::mkstemp(pattern);
}
inline ssize_t write(int fd, const void* data, size_t size)
{
    return armed() ? detail::write(fd, data, size) : ::write(fd, data, size);
}
// copy_file_range of size bytes from and to the files' current offsets.
inline ssize_t copyFileRange(int in, int out, size_t size)
{
    return armed() ? detail::copyFileRange(in, out, size) : ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}
inline int fsync(int fd)
{
    return armed() ? detail::fsync(fd) : ::fsync(fd);
}
inline int close(int fd)
{
    return armed() ? detail::close(fd) : ::close(fd);
}
inline int rename(const char* from, const char* to)
{
    return armed() ? detail::rename(from, to) : ::rename(from, to);
}

} // namespace filefaults
