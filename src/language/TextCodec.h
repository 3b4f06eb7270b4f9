#pragma once

#include <QByteArray>
#include <QString>

// Our text files are UTF-8; files written by older versions or other tools may hold GB18030/GBK bytes.
namespace textcodec {

// Decodes UTF-8 (with or without a byte-order mark); bytes that are not valid UTF-8 are read as GB18030.
QString decode(const QByteArray& bytes);

} // namespace textcodec
