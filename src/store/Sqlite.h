#pragma once

#include "language/ModelError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite {

// A failure of the library's store: the text is SQLite's own message, or ours for what the store refuses.
class StoreError : public ModelError
{
public:
    using ModelError::ModelError;
};

class Statement;

// One connection to a database file. Closing reports whether SQLite released the file.
class Database
{
public:
    enum class Mode { ReadWrite, ReadOnly, Create };

    // Where the file stands: two equal stamps mean that no row was written in between, neither through
    // this connection nor by any other.
    struct ChangeStamp
    {
        quint64 connection = 0; // which opening of a connection
        qint64 own = 0;         // rows written through it
        qint64 others = 0;      // commits of other connections seen by it
        bool operator==(const ChangeStamp&) const = default;
    };

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    ~Database();

    void open(const QString& path, Mode mode);
    // Returns true when the connection is closed and the file is free to be copied or replaced.
    bool close();
    bool isOpen() const { return db_ != nullptr; }
    bool isReadOnly() const;

    void exec(const char* sql);
    Statement prepare(const char* sql);
    qint64 lastInsertId() const;
    int changes() const;
    ChangeStamp changeStamp();
    // Hands back the memory of the pages the connection keeps cached (after a read of the whole file
    // they fill the cache, which later reads need not find there).
    void releaseCache();
    QString errorMessage() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    quint64 connection_ = 0;
};

// A prepared statement, finalized by its destructor. Parameters are bound by 1-based index.
class Statement
{
public:
    Statement(Database& db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    ~Statement();

    Statement& bind(int index, const QString& value);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement& bindNull(int index);
    // Binds text that is UTF-8 already, such as a column read from another statement.
    Statement& bindUtf8(int index, QByteArrayView utf8);
    // The same without a copy: the bytes must stay as they are until the statement was run and reset.
    Statement& bindUtf8Unowned(int index, QByteArrayView utf8);

    // Advances to the next row; false at the end. Throws on error.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    QString text(int column) const;
    // The column's text as SQLite holds it, UTF-8, without a copy: valid until the next step or reset.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

private:
    Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Commits on commit(), rolls back when left without it.
class Transaction
{
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// Escapes %, _ and \ so that text matches itself in a LIKE ... ESCAPE '\' pattern.
QString escapeLikePattern(const QString& text);

} // namespace sqlite
