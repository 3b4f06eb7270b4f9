#pragma once

#include <QByteArray>
#include <QString>

// Damages one structure of a Jet 4 file the Jet writer made, the way a flipped byte or a half-written page
// would: the slot of a row, the pointer or length of a memo, the owner of a page of rows. The row is found
// by a text it holds (written as UCS-2, as the writer writes text).
namespace jetdamage {

enum class Kind {
    SlotOutsidePage,   // the row's slot points behind the row stored ahead of it (the row after it on its page,
                       // which that slot bounds, is damaged too)
    MemoPastFile,      // the row's memo, kept on a long-value page, points past the end of the file
    MemoLengthOff,     // the row's memo (in the row or on a chain of pages) gives two bytes more than it holds
    PageOfAnotherTable // the page of rows that holds the row names another table as its owner
};

constexpr int kPage = 4096;

inline quint32 get32(const QByteArray& bytes, qsizetype at)
{
    return quint8(bytes[at]) | (quint32(quint8(bytes[at + 1])) << 8) | (quint32(quint8(bytes[at + 2])) << 16) |
           (quint32(quint8(bytes[at + 3])) << 24);
}

inline void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

inline int get16(const QByteArray& bytes, qsizetype at)
{
    return quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8);
}

// Damages the row holding text; false when no such row was found, or it has no memo of that form.
inline bool damage(QByteArray& file, const QString& text, Kind kind)
{
    const QByteArray wanted(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (qsizetype page = kPage; page + kPage <= file.size(); page += kPage) {
        if (file[page] != 0x01 || file.mid(page + 4, 4) == "LVAL")
            continue;
        const QByteArray bytes = file.mid(page, kPage);
        const int rows = get16(bytes, 12);
        for (int r = 0; r < rows; ++r) {
            const int start = get16(bytes, 14 + 2 * r) & 0x1FFF;
            const int end = r == 0 ? kPage : get16(bytes, 14 + 2 * (r - 1)) & 0x1FFF;
            const QByteArray row = bytes.mid(start, end - start);
            if (!row.contains(wanted))
                continue;
            switch (kind) {
            case Kind::SlotOutsidePage:
                file[page + 14 + 2 * r] = char(0xFF);
                file[page + 15 + 2 * r] = char(0x0F);
                return true;
            case Kind::PageOfAnotherTable:
                put32(file, page + 4, get32(file, page + 4) + 1);
                return true;
            case Kind::MemoPastFile:
            case Kind::MemoLengthOff:
                // A memo header: its length with the flags in the top bits, then the page and row of its data.
                for (qsizetype at = 0; at + 12 <= row.size(); ++at) {
                    const quint32 word = get32(row, at);
                    const quint32 flags = word & 0xC0000000u;
                    const quint32 length = word & 0x3FFFFFFFu;
                    const qsizetype in = page + start + at;
                    if (kind == Kind::MemoPastFile && flags == 0x40000000u && length > 256 && length < kPage) {
                        put32(file, in + 4, (0x7FFFu << 8) | (get32(file, in + 4) & 0xFF));
                        return true;
                    }
                    if (kind == Kind::MemoLengthOff &&
                        ((flags == 0x80000000u && length > 0 && at + 12 + length <= quint32(row.size()) &&
                          get32(row, at + 4) == 0 && get32(row, at + 8) == 0) ||
                         (flags == 0 && length > kPage && length < 1u << 20 && (get32(row, at + 4) >> 8) > 0 &&
                          (get32(row, at + 4) >> 8) * kPage < quint32(file.size())))) {
                        put32(file, in, word + 2);
                        return true;
                    }
                }
                return false;
            }
        }
    }
    return false;
}

} // namespace jetdamage
