// The colour file (SynColor.ini): its reader fills the highlighters' table and shows every value in the
// lexers; what it read is written and read back the same.
#include "FuzzFile.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColorFile.h"

#include <QApplication>
#include <QFont>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once: a table takes most of the time of a run. The reader keeps earlier values where the file
    // has none, which the round trip below does not depend on.
    static const QFont font(QStringLiteral("Monospace"), 10);
    static HighlighterTable table(font);
    static HighlighterTable again(font);
    syncolorfile::parse(table, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray written = syncolorfile::serialize(table);
    syncolorfile::parse(again, written);
    FUZZ_CHECK(syncolorfile::serialize(again) == written);
    return 0;
}
