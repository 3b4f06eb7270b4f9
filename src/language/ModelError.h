#pragma once

#include <QString>
#include <stdexcept>

// Every failure of the model, carrying the words the user is shown: SQLite's own message, or the system's
// reason with the file it concerns. A caller that only needs to know that an operation failed catches this.
class ModelError : public std::runtime_error
{
public:
    explicit ModelError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A plain file could not be read, written, copied or replaced: settings, colours, catalogue, exports,
// backups and the temporary files beside them.
class FileError : public ModelError
{
public:
    using ModelError::ModelError;
};

// A file holds something other than it must: a database without the library's tables or columns, an old
// library the reader cannot read, a language file that cannot be parsed.
class FormatError : public ModelError
{
public:
    using ModelError::ModelError;
};

// The library's store (sqlite::StoreError) is the third kind.
