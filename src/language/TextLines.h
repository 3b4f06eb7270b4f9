#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Line reading shared by the fixed-position text files beside the program (Codicarta.ini, Syntax.ini,
// SynColor.ini): their values are found by line number and by character position within a line.
namespace textlines {

enum class FileStatus { Read, Missing, Unreadable };

struct FileLines
{
    FileStatus status = FileStatus::Missing;
    QStringList lines;
    // Why the file could not be read, in the system's words; empty unless status is Unreadable.
    QString error;
};

// Decodes the bytes (UTF-8, else GB18030) and splits them into lines at LF. A CR that ends a line, before
// its LF or at the very end of the text, is dropped; a CR inside a line stays. A line end at the end of the
// text does not start another, empty, line: "a\n" is one line, "" is none.
QStringList split(const QByteArray& bytes);
// The same for text already decoded.
QStringList splitLines(const QString& text);

// The largest of these files that is read: each holds a few kilobytes; anything larger is no such file.
constexpr qint64 MaxFileSize = 1 << 20;

// Reads the bytes of a small text file. Missing when nothing exists at path; Unreadable, with the reason,
// when something exists that cannot be read whole as such a file: no regular file (a folder, a FIFO, a
// device), no permission, an I/O error, larger than MaxFileSize, saved as UTF-16 or holding NUL in its first
// line (no text at all). A file the program could not read whole is never written over.
struct FileBytes
{
    FileStatus status = FileStatus::Missing;
    QByteArray bytes;
    QString error;
};
FileBytes readBytes(const QString& path);

// Reads and splits a whole file, as readBytes() reads it.
FileLines readFile(const QString& path);

// The text of a line after a key of keyLength characters, at most maxLength characters of it; a negative
// maxLength takes the rest of the line, without the CRs that end it. Empty when the line is not longer than
// the key.
QString valueAfter(const QString& line, int keyLength, int maxLength);

} // namespace textlines
