#pragma once

#include <QByteArray>
#include <QString>

// Our text files are UTF-8; files written by older versions or other tools may hold GB18030/GBK bytes.
namespace textcodec {

// Decodes UTF-8 (with or without a byte-order mark); bytes that are not valid UTF-8 are read as GB18030.
QString decode(const QByteArray& bytes);

// Decodes a text file of any origin without losing a byte: valid UTF-8 as it is, else GB18030 where every
// byte sequence is valid in it, else Latin-1 (every byte one character).
QString decodeForImport(const QByteArray& bytes);

} // namespace textcodec
