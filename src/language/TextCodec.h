#pragma once

#include <QByteArray>
#include <QString>

// Our text files are UTF-8; files written by older versions or other tools may hold GB18030/GBK bytes.
namespace textcodec {

// Decodes a text file beside the program. UTF-8 with a byte-order mark, or well-formed, or but for a few bad
// bytes, is read as UTF-8, each bad byte a replacement character (U+FFFD); bytes that read as Chinese text in
// GB18030 (GBK, GB2312) and not as UTF-8 are read as GB18030, where a bad byte is a replacement character too.
QString decode(const QByteArray& bytes);

// Decodes a text file of any origin without losing a byte: valid UTF-8 as it is, else GB18030 where every
// byte sequence is valid in it, else Latin-1 (every byte one character).
QString decodeForImport(const QByteArray& bytes);

} // namespace textcodec
