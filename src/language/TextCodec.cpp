#include "language/TextCodec.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace textcodec {

namespace {

// Decodes GB18030; an invalid or cut sequence becomes a replacement character, or, when strict, makes
// the whole decoding fail. bad counts the sequences replaced.
std::optional<QString> fromGb18030(const QByteArray& bytes, bool strict, int* bad = nullptr)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return strict ? std::nullopt : std::optional<QString>(QString::fromLatin1(bytes));
    QByteArray out(bytes.size() * 2 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            const auto used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
        } else {
            if (strict) {
                iconv_close(cd);
                return std::nullopt;
            }
            // An invalid or cut sequence: keep the byte as a replacement character and go on.
            if (bad)
                ++*bad;
            ++in;
            --inLeft;
            if (outLeft < 3) {
                const auto used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = static_cast<size_t>(out.size() - used);
            }
            *outPtr++ = '\xEF';
            *outPtr++ = '\xBF';
            *outPtr++ = '\xBD';
            outLeft -= 3;
        }
    }
    iconv_close(cd);
    out.truncate(outPtr - out.data());
    return QString::fromUtf8(out);
}

struct Utf8Count
{
    int valid = 0; // well-formed sequences of two to four bytes
    int bad = 0;   // bytes that start no well-formed sequence
};

// How the bytes fare as UTF-8: overlong forms, surrogates and code points beyond U+10FFFF are bad.
Utf8Count countUtf8(const QByteArray& bytes)
{
    Utf8Count count;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool ok = length > 0 && i + length <= n;
        for (int k = 1; ok && k < length; ++k) {
            const unsigned char next = b[i + k];
            ok = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (ok) {
            ++count.valid;
            i += length;
        } else {
            ++count.bad;
            ++i;
        }
    }
    return count;
}

// The characters of the GB2312 area (both bytes from A1 to FE) that the bytes hold when read as GB18030:
// what Chinese text in that encoding is made of.
int countGb2312Characters(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    int characters = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = b[i];
        if (lead < 0x81 || lead == 0xFF || i + 1 >= n) {
            ++i;
            continue;
        }
        const unsigned char second = b[i + 1];
        if (second >= 0x30 && second <= 0x39) {
            i += i + 3 < n ? 4 : 1; // a four-byte sequence
            continue;
        }
        if (lead >= 0xA1 && lead <= 0xFE && second >= 0xA1 && second <= 0xFE)
            ++characters;
        i += second >= 0x40 && second != 0x7F && second != 0xFF ? 2 : 1;
    }
    return characters;
}

QString fromUtf8Replacing(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return utf8.decode(bytes);
}

} // namespace

QString decode(const QByteArray& bytes)
{
    // A byte-order mark says UTF-8, whatever follows.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return fromUtf8Replacing(QByteArrayView(bytes).sliced(3));
    const Utf8Count utf8 = countUtf8(bytes);
    if (utf8.bad == 0)
        return fromUtf8Replacing(bytes);
    // Mostly well-formed UTF-8 with a few bad bytes (a slip, a file cut inside a character) stays UTF-8: the
    // chance that GBK text forms that many well-formed sequences is small.
    if (utf8.valid >= 2 * utf8.bad)
        return fromUtf8Replacing(bytes);
    int gbBad = 0;
    std::optional<QString> gb = fromGb18030(bytes, false, &gbBad);
    // GB18030 only where the bytes hold Chinese characters of that encoding and read more cleanly that way.
    if (countGb2312Characters(bytes) == 0 || gbBad >= utf8.bad)
        return fromUtf8Replacing(bytes);
    return *gb;
}

QString decodeForImport(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (std::optional<QString> gb = fromGb18030(bytes, true))
        return *gb;
    return QString::fromLatin1(bytes);
}

qsizetype utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

void forEachUtf8Piece(QStringView text, const std::function<void(QByteArrayView)>& visit)
{
    constexpr qsizetype kPiece = 1 << 18; // characters
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + kPiece, text.size());
        // A surrogate pair stays in one piece.
        if (end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
            ++end;
        const QByteArray piece = text.sliced(start, end - start).toUtf8();
        visit(piece);
        start = end;
    }
}

} // namespace textcodec
