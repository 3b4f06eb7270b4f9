/*
 * Wraps SQLite's C interface so that connections, statements and transactions end with their C++
 * objects and most failures arrive as StoreError. A Database is opened first, and prepare makes
 * Statements that keep a pointer to it for their error texts, so it must stay in place for as long
 * as they are used. A Statement is bound, stepped and read, then reset before it is bound again. A
 * Transaction encloses whatever runs on its connection until commit. Statements have to be gone
 * before close can succeed.
 */
#include "store/Sqlite.h"

#include "language/TextCodec.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace sqlite {

namespace {

// Numbers the connections opened in this run, so that stamps of two connections never compare equal.
// Connections are opened on more than one thread (the file checks, the content index).
std::atomic<quint64> connectionsOpened = 0;

QString messageOf(sqlite3* db, int rc)
{
    // The connection's message is more specific than the general text for rc, but there may be no
    // connection if SQLite could not allocate one.
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), connection_(std::exchange(other.connection_, 0))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    // Without this test, assigning an object to itself would close its own connection.
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        connection_ = std::exchange(other.connection_, 0);
    }
    return *this;
}

Database::~Database()
{
    close();
}

void Database::open(const QString& path, Mode mode)
{
    close();
    // SQLite then does no locking of its own on the connection, so two threads must not use it at
    // the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Mode::ReadWrite:
        // Without the create flag a missing file is an error, so it must exist before a ReadWrite
        // open.
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = messageOf(db, rc);
        // A failed open usually still yields a handle that carries the message. It must be closed,
        // and only after the text was copied.
        sqlite3_close(db);
        throw StoreError(message);
    }
    sqlite3_extended_result_codes(db, 1);
    // A statement that meets another connection's lock retries for up to 2000 ms before it fails.
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
    // The count starts at 1, which leaves 0 for an object that was never opened or was moved from.
    connection_ = ++connectionsOpened;
}

bool Database::close()
{
    if (!db_)
        return true;
    // SQLite refuses while a statement is not finalized. db_ is then kept, so the connection stays
    // usable and close can be called again.
    if (sqlite3_close(db_) != SQLITE_OK)
        return false;
    db_ = nullptr;
    return true;
}

bool Database::isReadOnly() const
{
    // SQLite may open a write-protected file read-only although ReadWrite was asked for, so the
    // connection itself is asked.
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

void Database::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text belongs to SQLite and is copied before it is freed.
        const QString message = error ? QString::fromUtf8(error) : errorMessage();
        sqlite3_free(error);
        throw StoreError(message);
    }
}

Statement Database::prepare(const char* sql)
{
    return Statement(*this, sql);
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const
{
    return sqlite3_changes(db_);
}

Database::ChangeStamp Database::changeStamp()
{
    if (!db_)
        return {};
    // data_version changes when another connection commits but not for this one's own writes,
    // which the total change count covers. Inserting one row turns own from 10 into 11 and leaves
    // others as it was.
    auto version = prepare("PRAGMA data_version");
    const qint64 others = version.step() ? version.integer(0) : 0;
    return {connection_, static_cast<qint64>(sqlite3_total_changes64(db_)), others};
}

void Database::releaseCache()
{
    if (db_)
        sqlite3_db_release_memory(db_);
}

QString Database::errorMessage() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no open database");
}

Statement::Statement(Database& db, const char* sql) : db_(&db)
{
    if (!db.handle())
        throw StoreError(QStringLiteral("no open database"));
    // If this fails, stmt_ stays null, so the throwing constructor leaves nothing to finalize.
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK)
        throw StoreError(db.errorMessage());
}

// The source keeps a null statement, which its destructor may pass to sqlite3_finalize without
// effect.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, const QString& value)
{
    if (value.size() > (1 << 20)) {
        // A large text is converted into a buffer of its exact size that SQLite takes over: no buffer of
        // three bytes per character, and no copy of it.
        const qsizetype size = textcodec::utf8Size(value);
        auto* buffer = static_cast<char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size) + 1));
        if (!buffer)
            throw StoreError(QStringLiteral("Out of memory for a text of %1 bytes.").arg(size));
        qsizetype filled = 0;
        textcodec::forEachUtf8Piece(value, [&](QByteArrayView piece) {
            // The bound keeps the copy inside the buffer. Once filled is -1, later pieces fail the
            // first test, so the mismatch cannot be undone.
            if (filled >= 0 && filled + piece.size() <= size) {
                std::memcpy(buffer + filled, piece.data(), static_cast<size_t>(piece.size()));
                filled += piece.size();
            } else {
                filled = -1; // counted otherwise than converted: not to be trusted
            }
        });
        if (filled == size) {
            // SQLite frees the buffer when it is done with it, also when the binding fails.
            if (sqlite3_bind_text64(stmt_, index, buffer, static_cast<sqlite3_uint64>(size), sqlite3_free,
                                    SQLITE_UTF8) != SQLITE_OK)
                throw StoreError(db_->errorMessage());
            return *this;
        }
        // Reached when the sizes disagreed: the buffer is dropped and the ordinary conversion
        // below is used.
        sqlite3_free(buffer);
    }
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone when this
    // returns.
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw StoreError(db_->errorMessage());
    return *this;
}

Statement& Statement::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        throw StoreError(db_->errorMessage());
    return *this;
}

Statement& Statement::bindUtf8Unowned(int index, QByteArrayView utf8)
{
    // SQLITE_STATIC keeps just the pointer. reset() also clears the bindings, so the bytes are not
    // needed after it.
    if (sqlite3_bind_text64(stmt_, index, utf8.data() ? utf8.data() : "", static_cast<sqlite3_uint64>(utf8.size()),
                            SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        throw StoreError(db_->errorMessage());
    return *this;
}

Statement& Statement::bindUtf8(int index, QByteArrayView utf8)
{
    // An empty view of a null array has no data pointer, which SQLite would bind as NULL: bind empty text.
    if (sqlite3_bind_text(stmt_, index, utf8.data() ? utf8.data() : "", static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        throw StoreError(db_->errorMessage());
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        throw StoreError(db_->errorMessage());
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is taken before the reset, which can change what the connection reports. The
    // reset leaves the statement ready to run again.
    const QString message = db_->errorMessage();
    sqlite3_reset(stmt_);
    throw StoreError(message);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound
    // again NULL instead of the previous run's value.
    sqlite3_clear_bindings(stmt_);
}

QString Statement::text(int column) const
{
    // The text is fetched before its length, because this call may convert the column to UTF-8 and
    // the byte count must be of that form. A NULL column gives a null string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(stmt_, column)) : QByteArrayView();
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db)
{
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not halfway
    // through the work. If this throws, the destructor does not run and nothing is rolled back.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!done_) {
        // An exception must not leave a destructor, least of all while another one is unwinding
        // the stack.
        try {
            db_.exec("ROLLBACK");
        } catch (const StoreError&) {
            // A failed rollback leaves SQLite's own journal to undo the work at the next open.
        }
    }
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    // Set after COMMIT succeeded, so a commit that throws is still rolled back by the destructor.
    done_ = true;
}

QString escapeLikePattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, since it is the escape sign itself: 50%_a\b becomes
        // 50\%\_a\\b.
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace sqlite
