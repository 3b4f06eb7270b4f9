// The settings file (Codicarta.ini): read it whole and by the single-value readers, then write what was read
// and read it back.
#include "FuzzFile.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzFileWith(data, size, "-Codicarta.ini");
    const settingsfile::ReadResult result = settingsfile::read(path);
    // A file that cannot be read whole (UTF-16, NUL in its first line) is refused, never half read.
    if (result.status != textlines::FileStatus::Read) {
        FUZZ_CHECK(result.status == textlines::FileStatus::Unreadable);
        return 0;
    }
    FUZZ_CHECK(result.linesRead >= 0 && result.linesRead <= settingsfile::LineCount);
    FUZZ_CHECK(settingsfile::readDatabasePath(path) == result.settings.database);
    (void)settingsfile::readSyntaxSelection(path);

    // What was read is written back as it was read.
    const QByteArray written = settingsfile::serialize(result.settings);
    const QString again =
        fuzzFileWith(reinterpret_cast<const uint8_t*>(written.constData()), size_t(written.size()), "-Codicarta.ini");
    const settingsfile::ReadResult back = settingsfile::read(again);
    FUZZ_CHECK(back.status == textlines::FileStatus::Read);
    FUZZ_CHECK(back.linesRead == settingsfile::LineCount);
    FUZZ_CHECK(back.settings == result.settings);
    return 0;
}
