#pragma once

#include "store/Sqlite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// A Microsoft Jet or Access file could not be read: what went wrong, for the user.
class JetError : public FormatError
{
public:
    using FormatError::FormatError;
};

// Reads Microsoft Jet and Access files (the libraries of the Windows program, the previous version's
// folianta.mdb) read-only, through our reader process codicarta-jetreader, so that a malformed file can end
// that process but never this one. Values come as text, memo values whole, nulls kept as null; rows are
// streamed, never a whole table held. Every failure, the reader's end included, throws JetError.
//
// Whatever the reader sends is bounded by the file it reads: a value, and all values together, by the file's
// size; the rows by the row count the table's definition gives. A reader that goes beyond them, or keeps
// sending, is ended, as is one that uses more memory or processor time than its limits allow.
class JetReader
{
public:
    // What the first page of a file says about it.
    enum class Kind { NotJet, Jet, EncryptedAce };
    static Kind kindOf(const QString& path);
    // True when the file is a Jet or Access file (whatever can be read of it), not a SQLite one.
    static bool isJetFile(const QString& path) { return kindOf(path) != Kind::NotJet; }

    // The reader program: set by tests; otherwise codicarta-jetreader beside the running program.
    static void setProgram(const QString& program);
    static QString program();
    // How long a reader may send nothing before it is taken to hang and ended (a minute unless set).
    static void setSilenceLimit(int milliseconds);

    // What the reader of a file of fileSize bytes may send and use.
    struct Limits
    {
        qint64 valueBytes = 0;   // one value as UTF-8
        qint64 totalBytes = 0;   // all values of one reading
        qint64 rows = 0;         // rows of one table, however many its definition claims
        qint64 addressSpace = 0; // bytes of memory of the reader process; 0: not limited
        qint64 cpuSeconds = 0;
    };
    static Limits limitsFor(qint64 fileSize);

    explicit JetReader(const QString& path);
    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;
    ~JetReader();

    struct TableInfo
    {
        QString name;
        qint64 rows = 0;
    };
    // The user tables of the file.
    QList<TableInfo> tables();

    // Starts reading the rows of table, these columns (names compared without regard to ASCII letter case).
    // Throws when the file, the table or a column cannot be read.
    void select(const QString& table, const QStringList& columns);
    // The number of rows the table's definition gives: for progress, and no more rows are taken.
    qint64 expectedRows() const { return expectedRows_; }
    // Moves to the next row; false after the last.
    bool next();
    // How many rows the reader skipped as damaged; known once next() returned false.
    qint64 damagedRows() const { return damagedRows_; }
    bool isNull(int column) const { return nulls_.at(column); }
    // The value of a column of the current row; a null reads as empty text.
    QString value(int column) const { return values_.at(column); }
    // The reader process while it runs (tests end it), or 0.
    qint64 processId() const;

private:
    void start(const QStringList& arguments);
    // Makes sure n more bytes are buffered, waiting for the reader; throws when it ends first.
    void need(qsizetype n);
    quint32 take32();
    QByteArray takeBytes(qsizetype n);
    QString takeText();
    // A value's bytes, counted against the limits.
    QByteArray takeValue(quint32 size);
    [[noreturn]] void failed(const QString& why);
    [[noreturn]] void readerEnded();
    void finish();

    QString path_;
    std::unique_ptr<QProcess> process_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    bool done_ = true;
    qint64 expectedRows_ = 0;
    qint64 damagedRows_ = 0;
    Limits limits_;
    qint64 received_ = 0; // value bytes of this reading
    qint64 rows_ = 0;     // rows (or tables) of this reading
    QList<bool> nulls_;
    QStringList values_;
};
