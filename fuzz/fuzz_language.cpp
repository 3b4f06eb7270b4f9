// The language files (*.lng): read as the language switch reads them, every section and key looked up, a
// value changed and the text read back.
#include "FuzzFile.h"
#include "language/IniFile.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzFileWith(data, size, "-Form.lng");
    std::optional<IniFile> file = IniFile::load(path);
    FUZZ_CHECK(file.has_value());
    QStringList sections{QStringLiteral("General"), QStringLiteral("TMainForm")};
    for (const QString& line : file->toText().split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && sections.size() < 64)
            sections << trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
    }
    for (const QString& section : sections) {
        if (!file->hasSection(section))
            continue;
        for (const IniFile::Entry& entry : file->entries(section))
            FUZZ_CHECK(file->value(section, entry.key) == entry.value);
    }
    (void)file->value(QStringLiteral("General"), QStringLiteral("FontSize")).toInt();

    // A value set is the value read back, from the text as it would be saved.
    file->setValue(QStringLiteral("General"), QStringLiteral("FontName"), QStringLiteral("Fuzz Sans"));
    const IniFile back = IniFile::parse(file->toText());
    FUZZ_CHECK(back.value(QStringLiteral("General"), QStringLiteral("FontName")) == QStringLiteral("Fuzz Sans"));
    return 0;
}
