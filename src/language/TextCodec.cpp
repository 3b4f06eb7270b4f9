#include "language/TextCodec.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace textcodec {

namespace {

// Decodes GB18030; an invalid or cut sequence becomes a replacement character, or, when strict, makes
// the whole decoding fail.
std::optional<QString> fromGb18030(const QByteArray& bytes, bool strict)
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

} // namespace

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return *fromGb18030(bytes, false);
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

} // namespace textcodec
