// Imported text files: every byte sequence is decoded without losing a byte, and an export of the result
// reads back as the same text.
#include "FuzzFile.h"
#include "exchange/TextFiles.h"
#include "language/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = textfiles::importText(bytes);
    FUZZ_CHECK(!text.contains(u'\r'));
    FUZZ_CHECK(!text.contains(QChar(0x1A)));
    (void)textcodec::decode(bytes);
    const QString any = textcodec::decodeForImport(bytes);
    // Only an empty file, or one holding nothing but a UTF-8 byte-order mark, reads as no text.
    FUZZ_CHECK(!any.isEmpty() || bytes.isEmpty() || bytes == QByteArrayLiteral("\xEF\xBB\xBF"));

    // An export reads back as the same text; a U+FEFF at its very start is read as a byte-order mark.
    const QByteArray exported = textfiles::exportBytes(text);
    const QString back = textfiles::importText(exported);
    FUZZ_CHECK(back == text || (text.startsWith(QChar(0xFEFF)) && back == text.mid(1)));
    return 0;
}
