#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// The system calls that the program's file writes (SafeFile, the export's append) go through. With no table
// set they are the system's own, at the cost of one relaxed atomic load each; a test sets a table of its own
// to fail them at chosen steps.
namespace filecalls {

struct Table
{
    int (*open)(const char* path, int flags, mode_t mode);
    int (*mkstemp)(char* pattern);
    ssize_t (*write)(int fd, const void* data, size_t size);
    // copy_file_range of size bytes from and to the files' current offsets.
    ssize_t (*copyFileRange)(int in, int out, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};

namespace detail {
inline std::atomic<const Table*> table = nullptr;
}

// Sets the calls to use from now on; nullptr returns to the system's. The table must outlive its use.
inline void setTable(const Table* calls)
{
    detail::table.store(calls);
}

inline const Table* table()
{
    return detail::table.load(std::memory_order_relaxed);
}

// The calls themselves, with the system's results and errno.
inline int open(const char* path, int flags, mode_t mode = 0)
{
    const Table* t = table();
    return t ? t->open(path, flags, mode) : ::open(path, flags, mode);
}
inline int mkstemp(char* pattern)
{
    const Table* t = table();
    return t ? t->mkstemp(pattern) : ::mkstemp(pattern);
}
inline ssize_t write(int fd, const void* data, size_t size)
{
    const Table* t = table();
    return t ? t->write(fd, data, size) : ::write(fd, data, size);
}
inline ssize_t copyFileRange(int in, int out, size_t size)
{
    const Table* t = table();
    return t ? t->copyFileRange(in, out, size) : ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}
inline int fsync(int fd)
{
    const Table* t = table();
    return t ? t->fsync(fd) : ::fsync(fd);
}
inline int close(int fd)
{
    const Table* t = table();
    return t ? t->close(fd) : ::close(fd);
}
inline int rename(const char* from, const char* to)
{
    const Table* t = table();
    return t ? t->rename(from, to) : ::rename(from, to);
}

} // namespace filecalls
