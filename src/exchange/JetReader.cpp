/*
 * Reads the tables of an Access database file by running a separate program and taking apart what
 * it writes to its standard output. tables() and select() each start a new process, which resets
 * the buffer, counters and limits; after select(), next() delivers one row per call. The answer is
 * a run of one-byte tags, some followed by 32-bit numbers and UTF-8 texts with their length in
 * front. Bounds derived from the file's size hold the process in check, and an answer that breaks
 * them or the format ends it and throws JetError.
 */
#include "exchange/JetReader.h"

#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define CODICARTA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested instead of joined to the line above, because a compiler without __has_feature cannot
// parse the call.
#define CODICARTA_ASAN 1
#endif
#endif

namespace {

// The length that marks a null column in a row, which keeps null apart from an empty text of
// length 0.
constexpr quint32 kNull = 0xFFFFFFFFu;

// A reader that sends nothing for this long is taken to hang on a damaged file.
int& silenceLimit()
{
    // One setting shared by all readers in the process: a minute until setSilenceLimit changes it.
    static int milliseconds = 60000;
    return milliseconds;
}

QString& programOverride()
{
    static QString program;
    return program;
}

using safefile::native;

} // namespace

// Judges by the header alone. A file that cannot be opened counts as NotJet, which
// convertOldLibrary takes as nothing to convert.
JetReader::Kind JetReader::kindOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Kind::NotJet;
    // Long enough to include the two bytes at 0x299 that are tested below.
    const QByteArray head = file.read(0x2A0);
    if (head.size() < 0x20 || head.at(0) != 0)
        return Kind::NotJet;
    const QByteArray engine = head.mid(4, 15);
    if (engine == "Standard Jet DB")
        return Kind::Jet;
    if (engine != "Standard ACE DB")
        return Kind::NotJet;
    // A low-byte-first 16-bit number: bytes 00 01 give 256, so the file counts as encrypted. A
    // file too short to hold it counts as not encrypted.
    const bool encrypted = head.size() >= 0x29B && (quint8(head.at(0x299)) | (quint8(head.at(0x29A)) << 8)) != 0;
    return encrypted ? Kind::EncryptedAce : Kind::Jet;
}

void JetReader::setProgram(const QString& program)
{
    programOverride() = program;
}

void JetReader::setSilenceLimit(int milliseconds)
{
    silenceLimit() = milliseconds;
}

QString JetReader::program()
{
    // Setting an empty name brings back the default program beside the application.
    if (!programOverride().isEmpty())
        return programOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/codicarta-jetreader");
}

// A file of 7,000,000 bytes may yield values of up to 21,000,064 bytes, 28,065,536 bytes in all
// and 1,000,001 rows, and gets 66 seconds of processor time.
JetReader::Limits JetReader::limitsFor(qint64 fileSize)
{
    const qint64 size = std::max<qint64>(fileSize, 0);
    Limits limits;
    // Stored as UCS-2 or compressed to one byte a character, a text grows by half or doubles as UTF-8; a number
    // of four bytes becomes at most eleven characters. No value can grow more than threefold.
    limits.valueBytes = 3 * size + 64;
    // Each stored byte belongs to one value of one row: all values together stay within the same bound, with
    // room for the small numbers and flags that take more room as text than in the file.
    limits.totalBytes = 4 * size + (1 << 16);
    // A row takes at least seven bytes of the file (its slot, column count, null mask and end).
    limits.rows = size / 7 + 1;
#ifndef CODICARTA_ASAN // the sanitiser reserves far more address space than it uses
    // start() sets this limit only when it is above zero.
    limits.addressSpace = (qint64(1) << 30) + 8 * size;
#endif
    limits.cpuSeconds = 60 + size / (1 << 20);
    return limits;
}

JetReader::JetReader(const QString& path) : path_(path) {}

JetReader::~JetReader()
{
    finish();
}

qint64 JetReader::processId() const
{
    return process_ ? process_->processId() : 0;
}

// Does nothing without a process, so it can be called repeatedly. Killing also ends a reader whose
// rows were not read to the end.
void JetReader::finish()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
}

// It must not return: callers carry on after it as if their check had passed. With done_ set, a
// later next() returns false.
void JetReader::failed(const QString& why)
{
    finish();
    done_ = true;
    throw JetError(QStringLiteral("%1 cannot be read: %2").arg(native(path_), why));
}

void JetReader::readerEnded()
{
    // Collected before failed() is called, which destroys the process together with its error
    // output and state.
    const QString errors = process_ ? QString::fromLocal8Bit(process_->readAllStandardError()).trimmed() : QString();
    QString why;
    // Failure to start is tested first. A process not yet ended at this point is one whose wait
    // ran out, in start() or need().
    if (process_ && process_->error() == QProcess::FailedToStart)
        why = QStringLiteral("the reader of old database files, %1, could not be started (%2).")
                  .arg(native(program()), process_->errorString());
    else if (process_ && process_->state() != QProcess::NotRunning)
        why = QStringLiteral("the reader of old database files stopped answering, so it was ended. The file may be "
                             "damaged.");
    else
        why = QStringLiteral("the reader of old database files ended before it had read everything. The file may be "
                             "damaged.");
    if (!errors.isEmpty())
        why += QStringLiteral(" (%1)").arg(errors.left(300));
    failed(why);
}

void JetReader::start(const QStringList& arguments)
{
    finish();
    buffer_.clear();
    at_ = 0;
    done_ = false;
    if (!QFileInfo(path_).isFile())
        failed(QStringLiteral("the file does not exist."));
    // Computed anew at each start, because select() lowers limits_.rows to the count of its own
    // table.
    limits_ = limitsFor(QFileInfo(path_).size());
    received_ = 0;
    rows_ = 0;
    damagedRows_ = 0;
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program());
    process_->setArguments(arguments);
    // Set in the new process before the reader runs: a file that makes it grow or spin ends it, and a crash
    // leaves no core file holding the file's contents.
    const Limits limits = limits_;
    // Runs in the child between fork and exec, so the limits bind the reader and not this program.
    process_->setChildProcessModifier([limits] {
        const auto set = [](int resource, rlim_t value) {
            // Soft and hard limit are equal, so a reader without privileges cannot raise it again.
            const struct rlimit limit = {value, value};
            setrlimit(resource, &limit);
        };
        if (limits.addressSpace > 0)
            set(RLIMIT_AS, rlim_t(limits.addressSpace));
        set(RLIMIT_CPU, rlim_t(limits.cpuSeconds));
        set(RLIMIT_CORE, 0);
    });
    process_->start(QIODevice::ReadOnly);
    if (!process_->waitForStarted(10000))
        readerEnded();
}

// Returns once n unread bytes stand at at_, and otherwise throws through readerEnded(). The
// silence limit applies to each wait, not to the whole answer, so a slow reader that keeps sending
// is left to run.
void JetReader::need(qsizetype n)
{
    if (at_ > (1 << 20)) { // drop what was read, so that the buffer stays small
        buffer_.remove(0, at_);
        at_ = 0;
    }
    while (buffer_.size() - at_ < n) {
        if (process_->bytesAvailable() > 0) {
            buffer_.append(process_->readAll());
            continue;
        }
        if (process_->state() == QProcess::NotRunning || !process_->waitForReadyRead(silenceLimit())) {
            // The reader may have written its last bytes just before it ended, so what is left is
            // taken before this counts as a failure.
            buffer_.append(process_->readAll());
            if (buffer_.size() - at_ >= n)
                return;
            readerEnded();
        }
    }
}

quint32 JetReader::take32()
{
    need(4);
    // Taken after need(), which may shift or reallocate the buffer. The low byte comes first: 10
    // 02 00 00 gives 528.
    const auto* p = reinterpret_cast<const uchar*>(buffer_.constData() + at_);
    at_ += 4;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

QByteArray JetReader::takeBytes(qsizetype n)
{
    need(n);
    QByteArray bytes = buffer_.mid(at_, n);
    at_ += n;
    return bytes;
}

QByteArray JetReader::takeValue(quint32 size)
{
    // The length is checked before its bytes are waited for, so an absurd one is refused at once.
    if (qint64(size) > limits_.valueBytes)
        failed(QStringLiteral("the reader sent a value longer than any the file can hold, so it was ended."));
    received_ += size;
    if (received_ > limits_.totalBytes)
        failed(QStringLiteral("the reader sent more than the file can hold, so it was ended."));
    return takeBytes(qsizetype(size));
}

QString JetReader::takeText()
{
    return QString::fromUtf8(takeValue(take32()));
}

// Each 'T' brings a name and a row count, 'E' ends the list and 'X' carries the reader's own error
// text.
QList<JetReader::TableInfo> JetReader::tables()
{
    start({QStringLiteral("tables"), path_});
    QList<TableInfo> list;
    for (;;) {
        const char tag = takeBytes(1).at(0);
        if (tag == 'E')
            break;
        if (tag == 'X')
            failed(takeText());
        if (tag != 'T')
            failed(QStringLiteral("the reader sent an answer that is not understood."));
        if (++rows_ > limits_.rows)
            failed(QStringLiteral("the reader sent more tables than the file can hold, so it was ended."));
        TableInfo info;
        info.name = takeText();
        info.rows = take32();
        list.append(info);
    }
    done_ = true;
    finish();
    return list;
}

// Reads only as far as the 'H' and its row count. next() then takes one value per requested
// column, so the reader must send them in that number and order.
void JetReader::select(const QString& table, const QStringList& columns)
{
    start(QStringList{QStringLiteral("rows"), path_, table} + columns);
    nulls_ = QList<bool>(columns.size(), true);
    values_ = QStringList(columns.size(), QString());
    const char tag = takeBytes(1).at(0);
    if (tag == 'X')
        failed(takeText());
    if (tag != 'H')
        failed(QStringLiteral("the reader sent an answer that is not understood."));
    expectedRows_ = take32();
    // A table announced with 12 rows is ended at the 13th, even if the file's size would allow
    // more.
    limits_.rows = std::min<qint64>(limits_.rows, expectedRows_);
}

bool JetReader::next()
{
    // process_ is gone once the end was reached or a read failed, and need() would dereference it.
    if (done_)
        return false;
    char tag = takeBytes(1).at(0);
    // The count of damaged rows, when sent, comes directly before the end tag.
    if (tag == 'D') {
        damagedRows_ = take32();
        tag = takeBytes(1).at(0);
        if (tag != 'E')
            failed(QStringLiteral("the reader sent an answer that is not understood."));
    }
    if (tag == 'E') {
        done_ = true;
        finish();
        return false;
    }
    if (tag == 'X')
        failed(takeText());
    if (tag != 'R')
        failed(QStringLiteral("the reader sent an answer that is not understood."));
    if (++rows_ > limits_.rows)
        failed(
            QStringLiteral("the reader sent more rows than the table holds (%1), so it was ended.").arg(expectedRows_));
    for (qsizetype i = 0; i < values_.size(); ++i) {
        const quint32 size = take32();
        nulls_[i] = size == kNull;
        if (size == kNull) {
            // values_ is reused from row to row; without this a null would show the previous row's
            // text.
            values_[i].clear();
            continue;
        }
        values_[i] = QString::fromUtf8(takeValue(size));
    }
    return true;
}
