// A damaged or hostile Jet file read the way the program reads one: through JetReader and the reader process
// codicarta-jetreader (built here with the sanitizers too). The program's side must end every read with rows or
// a JetError carrying a message, whatever the file. The reader process is there so that libmdb (the system's
// library, not instrumented) may fault or hang on a damaged file without harm: such ends are counted and
// printed at exit; a sanitizer report from the reader's own code is a finding.
#include "FuzzFile.h"
#include "exchange/JetReader.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

namespace {

struct Reading
{
    const char* table;
    QStringList columns;
};

const QList<Reading>& readings()
{
    // The tables the program reads: a Windows-era library and the previous version's database.
    static const QList<Reading> list = {
        {"data", {"id", "keywords", "syntax", "kind", "title", "content"}},
        {"info", {"username", "usercode"}},
        {"数据", {"编号", "标题", "关键字", "环境", "分类", "内容"}},
    };
    return list;
}

int libmdbFaults = 0;
int silentReaders = 0;

QDir& reportFolder()
{
    static QTemporaryDir dir;
    static QDir folder(dir.path());
    return folder;
}

void noteFailure(const JetError& error)
{
    FUZZ_CHECK(error.what()[0] != '\0');
    if (std::strstr(error.what(), "stopped answering"))
        ++silentReaders;
}

// True when the first frame of a sanitizer report outside the sanitizer's own runtime is in libmdb.
bool faultIsInLibmdb(const QByteArray& report)
{
    for (const QByteArray& line : report.split('\n')) {
        const QByteArray frame = line.trimmed();
        if (!frame.startsWith('#'))
            continue;
        if (frame.contains("__asan") || frame.contains("__interceptor") || frame.contains("__sanitizer") ||
            frame.contains("libclang_rt") || frame.contains("compiler-rt"))
            continue;
        return frame.contains("libmdb.so");
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    JetReader::setProgram(QStringLiteral(CODICARTA_JETREADER));
    JetReader::setSilenceLimit(3000);
    std::atexit([] {
        std::fprintf(stderr, "stat::reader_faults_in_libmdb: %d\nstat::reader_ended_silent: %d\n", libmdbFaults,
                     silentReaders);
    });
    // The reader's sanitizer reports go to files, looked for after every input. It ends after each file, so
    // what it did not free then is no leak worth a report.
    const QByteArray options = "detect_leaks=0:abort_on_error=1:log_path=" +
                               QFile::encodeName(reportFolder().filePath(QStringLiteral("reader")));
    setenv("ASAN_OPTIONS", options.constData(), 1);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzFileWith(data, size, "-library.mdb");
    QStringList found;
    try {
        JetReader reader(path);
        for (const JetReader::TableInfo& table : reader.tables())
            found << table.name;
    } catch (const JetError& error) {
        noteFailure(error);
    }
    for (const Reading& reading : readings()) {
        if (!found.contains(QString::fromUtf8(reading.table)))
            continue;
        try {
            JetReader reader(path);
            reader.select(QString::fromUtf8(reading.table), reading.columns);
            while (reader.next()) {
                for (int column = 0; column < reading.columns.size(); ++column)
                    FUZZ_CHECK(!reader.isNull(column) || reader.value(column).isEmpty());
            }
        } catch (const JetError& error) {
            noteFailure(error);
        }
    }
    for (const QString& name : reportFolder().entryList(QDir::Files)) {
        QFile file(reportFolder().filePath(name));
        const QByteArray report = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        file.remove();
        if (faultIsInLibmdb(report)) {
            ++libmdbFaults;
            continue;
        }
        std::fprintf(stderr, "The reader process reported:\n%s\n", report.constData());
        FUZZ_CHECK(!"a sanitizer report from the reader's own code");
    }
    return 0;
}
