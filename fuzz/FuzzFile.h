#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// The readers under test take a file name: each input is written to one scratch file per process, in
// TMPDIR (else /tmp), and read back from there.
inline QString fuzzFileWith(const uint8_t* data, size_t size, const char* suffix)
{
    static const QString path = [suffix] {
        const char* dir = std::getenv("TMPDIR");
        return QString::fromLocal8Bit(dir && *dir ? dir : "/tmp") +
               QStringLiteral("/codicarta-fuzz-%1%2").arg(::getpid()).arg(QString::fromLatin1(suffix));
    }();
    const QByteArray name = path.toLocal8Bit();
    FILE* f = std::fopen(name.constData(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    return path;
}

// Stops the run with a message when a property of the reader does not hold.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);                   \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
