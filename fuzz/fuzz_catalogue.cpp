// The catalogue file (Syntax.ini): read, file every document name against it, write it and read it back.
#include "FuzzFile.h"
#include "store/Catalogue.h"

#include <QStringList>

// Puts each input through one Catalogue read from the scratch file, then through a second one
// parsed from the first one's serialized text, and requires the two to agree. A failed check
// aborts the process, which libFuzzer records as a finding. Results of the lookups are dropped, so
// those calls are only exercised for crashes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzFileWith(data, size, "-Syntax.ini");
    Catalogue catalogue;
    const Catalogue::ReadStatus status = catalogue.read(path);
    // The scratch file exists even for an input of size 0, so Missing can't be right; any other
    // status goes on to the same checks.
    FUZZ_CHECK(status != Catalogue::ReadStatus::Missing);
    FUZZ_CHECK(catalogue.languageCount() <= Catalogue::MaxLanguages);
    for (int i = 0; i < catalogue.languageCount(); ++i) {
        FUZZ_CHECK(catalogue.categoryCount(i) <= Catalogue::MaxCategories);
        const LanguageEntry& language = catalogue.language(i);
        for (const QString& category : language.categories)
            (void)catalogue.placesFor(language.name, category);
        (void)catalogue.placesFor(language.synColor, QString());
        (void)catalogue.syntaxOfLanguage(language.name);
    }
    (void)catalogue.placesFor(QStringLiteral("C++"), QStringLiteral("Else"));

    // What was read is written back as it was read.
    const QByteArray written = catalogue.serialize();
    Catalogue again;
    again.parse(written);
    // Must come before the loop, which uses one index for both catalogues.
    FUZZ_CHECK(again.languageCount() == catalogue.languageCount());
    for (int i = 0; i < catalogue.languageCount(); ++i) {
        FUZZ_CHECK(again.language(i).name == catalogue.language(i).name);
        FUZZ_CHECK(again.language(i).synColor == catalogue.language(i).synColor);
        FUZZ_CHECK(again.language(i).categories == catalogue.language(i).categories);
    }
    // Byte equality also covers whatever serialize() writes beyond the three fields compared
    // above.
    FUZZ_CHECK(again.serialize() == written);
    return 0;
}
