#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

// Our text files are UTF-8; files written by older versions or other tools may hold GB18030/GBK bytes.
namespace textcodec {

// Decodes a text file beside the program. UTF-8 with a byte-order mark, or well-formed, or but for a few bad
// bytes, is read as UTF-8, each bad byte a replacement character (U+FFFD); bytes that read as Chinese text in
// GB18030 (GBK, GB2312) and not as UTF-8 are read as GB18030, where a bad byte is a replacement character too.
QString decode(const QByteArray& bytes);

// Decodes a text file of any origin without losing a byte: valid UTF-8 as it is, else GB18030 where every
// byte sequence is valid in it, else Latin-1 (every byte one character).
QString decodeForImport(const QByteArray& bytes);

// The number of bytes of text in UTF-8 (a lone surrogate as a replacement character, as QString::toUtf8
// writes it).
qsizetype utf8Size(QStringView text);

// Calls visit with the UTF-8 of text a piece at a time, each piece whole characters, in order: a large text
// is converted without a buffer of its size (QString::toUtf8 reserves three bytes for every character).
void forEachUtf8Piece(QStringView text, const std::function<void(QByteArrayView)>& visit);

} // namespace textcodec
