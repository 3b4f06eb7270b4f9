#pragma once

#include <QByteArray>
#include <QString>

// Text files in and out of documents.
namespace textfiles {

// The text of a file to import: every CR is dropped, a Ctrl-Z byte ends the text, and the bytes are
// decoded without losing any (UTF-8, else GB18030, else Latin-1).
QString importText(const QByteArray& bytes);

// The editor's text as an export writes it: its lines joined by LF (CR LF and lone CR end lines too),
// no line end added after the last line, UTF-8.
QByteArray exportBytes(const QString& text);

enum class ExportMode { Replace, Append };

// Writes an export. Replace (or create) goes through a temporary file renamed into place; Append adds
// the bytes in one write and cuts the file back to its old length when that fails. Throws
// FileError with the system's reason; the file is then as it was.
void writeExport(const QString& path, const QByteArray& bytes, ExportMode mode);

} // namespace textfiles
