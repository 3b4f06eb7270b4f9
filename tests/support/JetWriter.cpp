/*
 * Builds a Jet 4 database as a list of 4096-byte pages in memory and writes it to disk only once
 * it is complete. Page numbers are handed out first: the database definition, a blank page, then
 * one page reserved for the catalogue and for each table, so that catalogue rows can name them.
 * Rows follow, with long memo values on pages of their own, then the usage maps that record which
 * pages hold a table's rows. The table definitions come last because they hold pointers to those
 * maps. Pages are only ever appended, so a page number stays valid once given.
 */
#include "JetWriter.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace jetwriter {

namespace {

constexpr int kPage = 4096;
constexpr int kDataHeader = 14; // type, 1, free space, owner, stamp, row count
constexpr int kCatalogPage = 2;
constexpr quint32 kStructureTag = 1625;

enum : quint8 { PageDefinition = 0x00, PageData = 0x01, PageTable = 0x02 };
enum : quint8 { TypeInt = 0x03, TypeLong = 0x04, TypeText = 0x0A, TypeOle = 0x0B, TypeMemo = 0x0C };

void put16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray& b, int at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

void append16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void append32(QByteArray& b, quint32 v)
{
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}

// Jet 4 keeps text as UCS-2, little endian.
QByteArray ucs2(const QString& text)
{
    // One 16-bit unit gives two bytes, so a character outside the basic plane goes out as its
    // surrogate pair, in four bytes.
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text)
        append16(out, c.unicode());
    return out;
}

// The definition page is masked with RC4 under a fixed key from 0x18 for 128 bytes.
void rc4Mask(QByteArray& page)
{
    // Key setup first, then 128 bytes of key stream XORed over 0x18 to 0x97. Since it is an XOR,
    // running it a second time would undo the mask.
    const std::array<quint8, 4> key{0xC7, 0xDA, 0x39, 0x6B};
    std::array<quint8, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < 128; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        page[0x18 + n] = char(quint8(page[0x18 + n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// A pointer to a row: the page number in the upper 24 bits, the row number in the low 8, so row 3
// of page 5 is 0x503. The row must stay below 256 or it would change the page.
quint32 pageRow(int page, int row)
{
    return (quint32(page) << 8) | quint32(row);
}

// The pages of the file, numbered from 0, and the rows placed on them.
class PageFile
{
public:
    int add(QByteArray page)
    {
        pages_.push_back(std::move(page));
        return int(pages_.size()) - 1;
    }
    // Takes a page number now for contents that are filled in later through at().
    int reserve() { return add(QByteArray(kPage, '\0')); }
    // The reference points into the vector, so a later add() may leave it dangling; fetch it again
    // after adding a page.
    QByteArray& at(int number) { return pages_[size_t(number)]; }
    int count() const { return int(pages_.size()); }
    const std::vector<QByteArray>& pages() const { return pages_; }

    // A fresh page of rows belonging to owner (a table definition page, or 'LVAL').
    int newRowPage(quint32 owner)
    {
        QByteArray page(kPage, '\0');
        page[0] = char(PageData);
        page[1] = 1;
        put32(page, 4, owner);
        put16(page, 2, kPage - kDataHeader);
        return add(page);
    }
    static int rowCount(const QByteArray& page) { return quint8(page[12]) | (quint8(page[13]) << 8); }
    // Rows are stacked from the end of the page downwards while their slots grow upwards from the
    // header, so the last slot holds the lowest row start. The mask keeps the 13 offset bits of
    // the slot. An empty page gives 4096.
    static int rowsEnd(const QByteArray& page)
    {
        const int n = rowCount(page);
        if (n == 0)
            return kPage;
        const int at = kDataHeader + 2 * (n - 1);
        return (quint8(page[at]) | (quint8(page[at + 1]) << 8)) & 0x1FFF;
    }
    // The new row needs its own two-byte slot as well, hence the count plus one. An empty page
    // takes a row of up to 4096 - 16 = 4080 bytes.
    static bool fits(const QByteArray& page, int size)
    {
        return rowsEnd(page) - size >= kDataHeader + 2 * (rowCount(page) + 1);
    }
    // Places row on page (which must have room) and returns its row number.
    int place(int number, const QByteArray& row)
    {
        QByteArray& page = at(number);
        const int n = rowCount(page);
        // A 100-byte row on an empty page starts at 3996, becomes row 0 and leaves 3996 - 16 =
        // 3980 bytes free. The start has to be worked out before the row count is raised, because
        // rowsEnd() reads the last counted slot.
        const int start = rowsEnd(page) - int(row.size());
        page.replace(start, row.size(), row);
        put16(page, kDataHeader + 2 * n, quint32(start));
        put16(page, 12, quint32(n + 1));
        put16(page, 2, quint32(start - (kDataHeader + 2 * (n + 1))));
        return n;
    }

private:
    std::vector<QByteArray> pages_;
};

QByteArray usageMap(const std::vector<int>& pages)
{
    // Map type 0: the first page it covers, then one bit per page from there.
    QByteArray map;
    map.append('\0');
    // For pages 5, 6 and 9 the map starts at 5 and has one byte with bits 0, 1 and 4 set, 0x13.
    // With no pages it starts at 0 and has a single zero byte.
    const int first = pages.empty() ? 0 : *std::min_element(pages.begin(), pages.end());
    append32(map, quint32(first));
    const int last = pages.empty() ? 0 : *std::max_element(pages.begin(), pages.end());
    QByteArray bits((last - first) / 8 + 1, '\0');
    for (int p : pages)
        bits[(p - first) / 8] = char(quint8(bits[(p - first) / 8]) | (1 << ((p - first) % 8)));
    map.append(bits);
    // The size depends on the distance between the lowest and highest page, not on how many there
    // are. The limit of 4064 bytes leaves 4059 for bits, a span of 32472 pages.
    if (map.size() > kPage - kDataHeader - 2 - 16)
        throw std::runtime_error("the table's data pages are spread too far for its usage map");
    return map;
}

// Where a column's value goes in a row: fixed columns use fixedOffset, the others varIndex, and
// the unused one stays 0. Both row() and fillDefinition() take it from layout(), so that the rows
// and the definition describing them agree.
struct LaidColumn
{
    Column::Type type;
    quint8 code;
    bool fixed;
    int fixedOffset = 0;
    int varIndex = 0;
    int size = 0;
};

class Writer
{
public:
    void writeTables(const QList<Table>& tables, Engine engine);
    void save(const QString& path);

private:
    // Holds a pointer to the table, not a copy, so the table must outlive it. The pointers usage
    // and free are in pageRow() form and are 0 until the maps are placed.
    struct Placed
    {
        int definitionPage;
        const Table* table;
        std::vector<int> dataPages;
        quint32 usage = 0, free = 0;
    };
    QByteArray memoValue(const QByteArray& bytes);
    QByteArray row(const std::vector<LaidColumn>& laid, const QVariantList& values);
    void fillDefinition(const Placed& placed, bool system);
    static std::vector<LaidColumn> layout(const QList<Column>& columns);

    PageFile file_;
    // The long-value page now being filled, shared by the single-row memos of all tables; -1 until
    // the first one is needed.
    int lvalPage_ = -1;
};

std::vector<LaidColumn> Writer::layout(const QList<Column>& columns)
{
    std::vector<LaidColumn> laid;
    int fixedOffset = 0, varIndex = 0;
    for (const Column& column : columns) {
        LaidColumn c{column.type, TypeText, false};
        switch (column.type) {
        case Column::Type::Long:
            c.code = TypeLong;
            c.fixed = true;
            c.size = 4;
            c.fixedOffset = fixedOffset;
            fixedOffset += 4;
            break;
        case Column::Type::Text:
            c.code = TypeText;
            // In bytes: 255 UCS-2 units. row() cuts longer text off here without an error.
            c.size = 510;
            c.varIndex = varIndex++;
            break;
        case Column::Type::Memo:
            c.code = TypeMemo;
            c.varIndex = varIndex++;
            break;
        }
        laid.push_back(c);
    }
    return laid;
}

// Returns what the row itself stores for a memo: a 12-byte header, followed by the text only when
// it is short. The top two bits of the length tell the three forms apart. Longer text is put on
// pages added to file_ during the call.
QByteArray Writer::memoValue(const QByteArray& bytes)
{
    QByteArray header;
    const quint32 length = quint32(bytes.size());
    if (bytes.size() <= 256) { // kept in the row
        append32(header, length | 0x80000000u);
        append32(header, 0);
        append32(header, 0);
        return header + bytes;
    }
    // Only the latest page is tried; once a value does not fit there, a new page takes over and
    // the older one is not filled further.
    const auto lvalPageWith = [this](int size) {
        if (lvalPage_ < 0 || !PageFile::fits(file_.at(lvalPage_), size))
            lvalPage_ = file_.newRowPage(0x4C41564C); // 'LVAL'
        return lvalPage_;
    };
    // 4076 bytes: a page less its header, one slot and the four-byte pointer that leads each piece
    // of a chain. A full piece with its pointer is 4080 bytes, just what an empty page holds.
    constexpr int kChunk = kPage - kDataHeader - 2 - 4;
    if (bytes.size() <= kChunk) { // one row of a long-value page
        const int page = lvalPageWith(int(bytes.size()));
        const int r = file_.place(page, bytes);
        append32(header, length | 0x40000000u);
        append32(header, pageRow(page, r));
        append32(header, 0);
        return header;
    }
    // A chain of long-value rows, each with the pointer to the next; written from the last piece back.
    quint32 next = 0;
    // Rounds up: 10000 bytes make three pieces of 4076, 4076 and 1848. Going backwards means the
    // address of the following piece is already known; the last piece keeps 0 as the end mark.
    const int pieces = int((bytes.size() + kChunk - 1) / kChunk);
    for (int i = pieces - 1; i >= 0; --i) {
        QByteArray piece;
        append32(piece, next);
        piece.append(bytes.mid(qsizetype(i) * kChunk, kChunk));
        const int page = file_.newRowPage(0x4C41564C);
        next = pageRow(page, file_.place(page, piece));
    }
    // No flag bits here, which marks the chained form; next now points to the first piece.
    append32(header, length);
    append32(header, next);
    append32(header, 0);
    return header;
}

// Lays a row out as column count, fixed values, variable values, their offsets, the number of
// variable columns and the null mask. A Long 7 and a Text "ab" take 2 + 4 + 4 bytes, then the end
// offset 10, the offset 6, the count 1 and the mask 0x03, 17 bytes in all.
QByteArray Writer::row(const std::vector<LaidColumn>& laid, const QVariantList& values)
{
    const int columns = int(laid.size());
    int fixedSize = 0, varCount = 0;
    for (const LaidColumn& c : laid) {
        if (c.fixed)
            fixedSize = std::max(fixedSize, c.fixedOffset + c.size);
        else
            ++varCount;
    }
    QByteArray out;
    append16(out, quint32(columns));
    QByteArray fixed(fixedSize, '\0');
    QByteArray nullMask((columns + 7) / 8, '\0');
    std::vector<QByteArray> vars(static_cast<size_t>(varCount));
    for (int i = 0; i < columns; ++i) {
        const LaidColumn& c = laid[size_t(i)];
        // Values are matched to columns by position, and a list that is too short counts as null
        // for the rest.
        const QVariant value = i < values.size() ? values[i] : QVariant();
        // A null keeps its place: zeros in the fixed part, or no bytes in the variable part. Only
        // its clear mask bit tells it from a real 0 or an empty text.
        if (value.isNull())
            continue;
        nullMask[i / 8] = char(quint8(nullMask[i / 8]) | (1 << (i % 8)));
        if (c.fixed) {
            // Going through 64 bits keeps the low 32 bits of values above the signed range, such
            // as the catalogue's flags 0x80000002.
            put32(fixed, c.fixedOffset, quint32(value.toLongLong()));
            continue;
        }
        const QByteArray text = ucs2(value.toString());
        vars[size_t(c.varIndex)] = c.type == Column::Type::Memo ? memoValue(text) : text.left(c.size);
    }
    out.append(fixed);
    // Offsets count from the start of the row, including the two bytes of the column count.
    std::vector<int> offsets;
    for (int v = 0; v < varCount; ++v) {
        offsets.push_back(int(out.size()));
        out.append(vars[size_t(v)]);
    }
    const int eod = int(out.size());
    // The end of the data comes first and the offsets follow from the last column to the first. A
    // table without variable columns has no offsets at all, only the count 0.
    if (varCount > 0) {
        append16(out, quint32(eod));
        for (int v = varCount - 1; v >= 0; --v)
            append16(out, quint32(offsets[size_t(v)]));
    }
    append16(out, quint32(varCount));
    out.append(nullMask);
    return out;
}

// Needs placed.usage and placed.free already set, and replaces the page reserved for the table.
// The layout is recomputed from the same columns, so it matches the one the rows were written
// with.
void Writer::fillDefinition(const Placed& placed, bool system)
{
    const Table& table = *placed.table;
    const std::vector<LaidColumn> laid = layout(table.columns);
    QByteArray d(kPage, '\0');
    d[0] = char(PageTable);
    d[1] = 1;
    put32(d, 4, 0);
    put32(d, 12, kStructureTag);
    put32(d, 16, quint32(table.rows.size()));
    d[40] = char(system ? 0x53 : 0x4E);
    int varCount = 0;
    for (const LaidColumn& c : laid)
        varCount += c.fixed ? 0 : 1;
    put16(d, 41, quint32(laid.size()));
    put16(d, 43, quint32(varCount));
    put16(d, 45, quint32(laid.size()));
    put32(d, 47, 0);
    put32(d, 51, 0);
    put32(d, 55, placed.usage);
    put32(d, 59, placed.free);
    // Column entries of 25 bytes start at 63, all of them ahead of the names; with six columns the
    // names start at 213.
    int at = 63;
    for (size_t i = 0; i < laid.size(); ++i) {
        const LaidColumn& c = laid[i];
        d[at] = char(c.code);
        put32(d, at + 1, kStructureTag);
        put16(d, at + 5, quint32(i));
        put16(d, at + 7, quint32(c.fixed ? 0 : c.varIndex));
        put16(d, at + 9, quint32(i));
        if (c.code == TypeText || c.code == TypeMemo)
            put16(d, at + 11, 0x0409);
        // The low bit marks a fixed-length column. It has to agree with layout(), since it tells a
        // reader which part of the row to look in.
        d[at + 15] = char(c.fixed ? 0x03 : 0x02);
        put16(d, at + 21, quint32(c.fixed ? c.fixedOffset : 0));
        put16(d, at + 23, quint32(c.size));
        at += 25;
    }
    for (const Column& column : table.columns) {
        const QByteArray name = ucs2(column.name);
        put16(d, at, quint32(name.size()));
        d.replace(at + 2, name.size(), name);
        at += 2 + int(name.size());
    }
    put16(d, at, 0xFFFF); // no usage maps of their own for the long-value columns
    at += 2;
    if (at > kPage)
        throw std::runtime_error("the table definition does not fit on one page");
    put32(d, 8, quint32(at - 8));
    put16(d, 2, quint32(kPage - at));
    file_.at(placed.definitionPage) = d;
}

void Writer::writeTables(const QList<Table>& tables, Engine engine)
{
    // Page 0: the database definition.
    QByteArray definition(kPage, '\0');
    definition[0] = char(PageDefinition);
    definition[1] = 1;
    // Both names are 15 bytes long, so the replacement keeps the page at its full size.
    definition.replace(4, 15, engine == Engine::Jet4 ? "Standard Jet DB" : "Standard ACE DB");
    put32(definition, 0x14, engine == Engine::Jet4 ? 1 : 2);
    put16(definition, 0x3C, 1252);
    put32(definition, 0x6E, 0x0409);
    // The fields at 0x3C and 0x6E lie in the masked range and must be set before this; 0x14 and
    // 0x299 lie outside it and stay readable.
    rc4Mask(definition);
    if (engine == Engine::Ace2007Encrypted) // the length of the Office encryption description
        put16(definition, 0x299, 0x00A0);
    file_.add(definition);
    file_.reserve(); // page 1: the global page map, unused by readers

    Table catalogue;
    catalogue.name = QStringLiteral("MSysObjects");
    catalogue.columns = {
        {QStringLiteral("Id"), Column::Type::Long},    {QStringLiteral("ParentId"), Column::Type::Long},
        {QStringLiteral("Name"), Column::Type::Text},  {QStringLiteral("Type"), Column::Type::Long},
        {QStringLiteral("Flags"), Column::Type::Long}, {QStringLiteral("LvProp"), Column::Type::Memo}};
    std::vector<Placed> placed;
    // The entry points at the local catalogue, so the rows appended to it below are still picked
    // up when the rows are laid out.
    placed.push_back({file_.reserve(), &catalogue, {}});
    if (placed.front().definitionPage != kCatalogPage)
        throw std::runtime_error("the catalogue is not on page 2");
    // All definition pages are reserved before any row is written, because the catalogue rows hold
    // their numbers.
    for (const Table& table : tables)
        placed.push_back({file_.reserve(), &table, {}});
    // The catalogue: its own entry, then one per user table (type 1, flags 0).
    constexpr quint32 kSystemFlags = 0x80000002u;
    catalogue.rows.append(QVariantList{kCatalogPage, 0x0F000000, catalogue.name, 1, qint64(kSystemFlags), QVariant()});
    for (size_t i = 1; i < placed.size(); ++i)
        catalogue.rows.append(
            QVariantList{placed[i].definitionPage, 0x0F000000, placed[i].table->name, 1, 0, QVariant()});

    for (Placed& p : placed) {
        const std::vector<LaidColumn> laid = layout(p.table->columns);
        // Long values first, so that the data pages of a table lie together.
        std::vector<QByteArray> rows;
        // row() may add long-value pages to the file, so all rows are built before the first data
        // page is made. The data pages then have consecutive numbers and the usage map needs just
        // one bit for each.
        rows.reserve(size_t(p.table->rows.size()));
        for (const QVariantList& values : p.table->rows) {
            rows.push_back(row(laid, values));
            // The same 4080 bytes that fits() allows on an empty page. A longer row would run into
            // the header and slots of even a fresh page.
            if (rows.back().size() > kPage - kDataHeader - 2)
                throw std::runtime_error("a row is longer than a page");
        }
        // A table without rows never gets a data page, and its usage map is then the empty one.
        int page = -1;
        for (const QByteArray& r : rows) {
            if (page < 0 || !PageFile::fits(file_.at(page), int(r.size()))) {
                page = file_.newRowPage(quint32(p.definitionPage));
                p.dataPages.push_back(page);
            }
            file_.place(page, r);
        }
    }
    // The usage maps, on pages of their own.
    int mapPage = -1;
    // Maps of different tables share a page while there is room. Its owner is 0, as it belongs to
    // no single table.
    const auto placeMap = [&](const QByteArray& map) {
        if (mapPage < 0 || !PageFile::fits(file_.at(mapPage), int(map.size())))
            mapPage = file_.newRowPage(0);
        return pageRow(mapPage, file_.place(mapPage, map));
    };
    for (Placed& p : placed) {
        p.usage = placeMap(usageMap(p.dataPages));
        // The map of pages with free space is left empty, whatever room the data pages still have.
        p.free = placeMap(usageMap({}));
    }
    for (size_t i = 0; i < placed.size(); ++i)
        fillDefinition(placed[i], i == 0);
}

void Writer::save(const QString& path)
{
    // QSaveFile writes to a temporary file and replaces path only in commit(), so a throw before
    // that leaves a file already there as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    for (const QByteArray& page : file_.pages()) {
        if (out.write(page) != page.size())
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    if (!out.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

// The whole image is built before path is opened, so tables that do not fit the format throw
// without touching the disk.
void write(const QString& path, const QList<Table>& tables, Engine engine)
{
    Writer writer;
    writer.writeTables(tables, engine);
    writer.save(path);
}

// Comes without rows; the caller appends them with values in exactly this column order.
Table windowsDataTable()
{
    return {QStringLiteral("data"),
            {{QStringLiteral("id"), Column::Type::Long},
             {QStringLiteral("keywords"), Column::Type::Text},
             {QStringLiteral("syntax"), Column::Type::Text},
             {QStringLiteral("kind"), Column::Type::Text},
             {QStringLiteral("title"), Column::Type::Text},
             {QStringLiteral("content"), Column::Type::Memo}},
            {}};
}

Table windowsInfoTable(const QString& username, const QString& usercode)
{
    return {QStringLiteral("info"),
            {{QStringLiteral("username"), Column::Type::Text}, {QStringLiteral("usercode"), Column::Type::Text}},
            {QVariantList{username, usercode}}};
}

// The column types run in the same order as in windowsDataTable(), but the meanings do not: the
// title is second here and fifth there. A row made for one table would be accepted by the other
// with its texts in the wrong columns.
Table oldVersionTable()
{
    return {QStringLiteral("数据"),
            {{QStringLiteral("编号"), Column::Type::Long},
             {QStringLiteral("标题"), Column::Type::Text},
             {QStringLiteral("关键字"), Column::Type::Text},
             {QStringLiteral("环境"), Column::Type::Text},
             {QStringLiteral("分类"), Column::Type::Text},
             {QStringLiteral("内容"), Column::Type::Memo}},
            {}};
}

} // namespace jetwriter
