// codicarta-jetreader: reads Microsoft Jet and Access files (the libraries of the Windows program and the
// previous version's folianta.mdb) through libmdb, in a process of its own, so that a malformed file can at
// worst end this process and never a program holding unsaved work.
//
//   codicarta-jetreader tables FILE                  the user tables and their row counts
//   codicarta-jetreader rows FILE TABLE COLUMN...    the rows of TABLE, those columns as UTF-8 text
//
// The answer on standard output is a stream of frames, numbers as 32-bit little-endian:
//   'T' name rows      a table (tables)
//   'H' rows           the row count the table definition gives (rows), before the first row
//   'R' value...       a row: per column a length and that many bytes, or the length 0xFFFFFFFF for null
//   'D' rows           rows skipped as damaged (rows), before the end; only when there are any
//   'E'                the end: everything has been sent
//   'X' message        an error; nothing follows
// A text is a length and its bytes. Whatever ends without 'E' or 'X' failed.
//
// Jet keeps no checksums, so damage shows only where the structure contradicts itself: a row whose place on its
// page, whose values or whose long-value pointers do not fit is skipped and counted, never sent half read.

#include <glib.h> // before libmdb, which includes it inside extern "C"
#include <mdbtools.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::uint32_t kNull = 0xFFFFFFFFu;
constexpr size_t kDefaultBind = 16384;

void put32(std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF),
                                static_cast<unsigned char>((v >> 16) & 0xFF),
                                static_cast<unsigned char>((v >> 24) & 0xFF)};
    std::fwrite(b, 1, 4, stdout);
}

void putText(const char* text, size_t size)
{
    put32(static_cast<std::uint32_t>(size));
    std::fwrite(text, 1, size, stdout);
}

void putText(const std::string& text)
{
    putText(text.data(), text.size());
}

[[noreturn]] void fail(const std::string& message)
{
    std::fputc('X', stdout);
    putText(message);
    std::fflush(stdout);
    std::exit(1);
}

std::uint32_t get32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// What the first page says, checked before libmdb reads anything.
void checkHeader(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        fail(std::string("it cannot be read: ") + std::strerror(errno) + ".");
    std::vector<unsigned char> page(0x2A0, 0);
    const size_t got = std::fread(page.data(), 1, page.size(), f);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    const std::string engine(reinterpret_cast<const char*>(page.data()) + 4, 15);
    if (got < 0x20 || page[0] != 0 || (engine != "Standard Jet DB" && engine != "Standard ACE DB"))
        fail("it is not a Microsoft Jet or Access database file.");
    const bool ace = engine == "Standard ACE DB";
    const long pageSize = page[0x14] == 0 ? 2048 : 4096;
    if (size < 3 * pageSize || size % pageSize != 0)
        fail("the file is not made of whole pages: it seems to be cut off.");
    if (ace && got >= 0x29B && (page[0x299] | (page[0x29A] << 8)) != 0)
        fail("it is encrypted with the encryption of Access 2007 or later, which cannot be read here. Open it in "
             "Access, remove its password and save it again.");
}

// Jet 3 keeps text in the code page of the system that wrote it, named on the definition page at 0x3C under
// the page's RC4 mask; libmdb takes it from MDB_JET3_CHARSET. Jet 4 and later keep UCS-2 and need nothing.
void chooseJet3Charset(const char* path)
{
    if (std::getenv("MDB_JET3_CHARSET"))
        return;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return;
    unsigned char page[0x40] = {};
    const size_t got = std::fread(page, 1, sizeof page, f);
    std::fclose(f);
    if (got < sizeof page || page[0x14] != 0)
        return;
    // The mask: RC4 keyed with C7 DA 39 6B, from 0x18.
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0x18, i = 0, j = 0; n < 0x3E; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        page[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
    const int codePage = page[0x3C] | (page[0x3D] << 8);
    if (codePage == 874 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
        (codePage >= 1250 && codePage <= 1258))
        setenv("MDB_JET3_CHARSET", ("CP" + std::to_string(codePage)).c_str(), 1);
}

MdbHandle* openFile(const char* path)
{
    checkHeader(path);
    chooseJet3Charset(path);
    MdbHandle* mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb)
        fail("it could not be read as a Jet database: the file is damaged or of an unknown version.");
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        fail("its list of tables could not be read: the file is damaged.");
    return mdb;
}

MdbCatalogEntry* findTable(MdbHandle* mdb, const char* name)
{
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && g_ascii_strcasecmp(entry->object_name, name) == 0)
            return entry;
    }
    return nullptr;
}

int listTables(const char* path)
{
    MdbHandle* mdb = openFile(path);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entry))
            continue;
        MdbTableDef* table = mdb_read_table(entry);
        std::fputc('T', stdout);
        putText(entry->object_name, std::strlen(entry->object_name));
        put32(table ? table->num_rows : 0);
        mdb_free_tabledef(table);
    }
    std::fputc('E', stdout);
    std::fflush(stdout);
    mdb_close(mdb);
    return 0;
}

// The value of a text or memo column as UTF-8, with a conversion buffer large enough for all of it.
std::string textOf(MdbHandle* mdb, MdbColumn* col)
{
    size_t bytes = size_t(std::max(col->cur_value_len, 0));
    if (col->col_type == MDB_MEMO && col->cur_value_len >= MDB_MEMO_OVERHEAD)
        bytes = get32(mdb->pg_buf + col->cur_value_start) & 0x3FFFFFFFu;
    // Two bytes of UCS-2 make at most three of UTF-8; a compressed byte at most two.
    mdb_set_bind_size(mdb, std::max(kDefaultBind, bytes * 2 + 16));
    char* text = mdb_col_to_string(mdb, mdb->pg_buf, col->cur_value_start, col->col_type, col->cur_value_len);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// What a row's structure can be checked against: the page it is on and the size of the file.
class RowCheck
{
public:
    RowCheck(MdbHandle* mdb, const char* path) : mdb_(mdb)
    {
        struct stat st = {};
        if (stat(path, &st) == 0)
            pages_ = std::uint64_t(st.st_size) / std::uint64_t(mdb->fmt->pg_size);
    }

    // The slots of the page in the page buffer fit on it.
    bool pageFits() const { return slotsEnd() <= pageSize(); }
    int rowsOnPage() const { return get16(mdb_->pg_buf, rco()); }

    // Where row r of the page lies, when its slot points inside the page, behind the slots and before the row
    // stored ahead of it. False for a slot that does not; deleted tells a row deleted as it should be.
    bool rowPlace(int r, int& start, size_t& size, bool& deleted) const
    {
        const int slot = get16(mdb_->pg_buf, rco() + 2 + 2 * r);
        deleted = (slot & 0x4000) != 0;
        if (deleted)
            return true;
        if (slot & 0x8000) // a pointer to a row moved elsewhere, which is not read here
            return false;
        start = slot & 0x1FFF;
        const int end = r == 0 ? pageSize() : get16(mdb_->pg_buf, rco() + 2 * r) & 0x1FFF;
        if (start < slotsEnd() || start >= end || end > pageSize())
            return false;
        size = size_t(end - start);
        return true;
    }

    // Every value lies inside the row, a text has whole characters, and each memo's data is where its pointer
    // says, inside the file, as long as its length says.
    bool valuesFit(MdbTableDef* table, const std::vector<MdbField>& fields, int cracked, int start, size_t size)
    {
        for (int f = 0; f < cracked && f < int(table->num_cols); ++f) {
            const MdbField& field = fields[size_t(f)];
            if (field.colnum < 0 || field.colnum >= int(table->num_cols))
                return false;
            if (field.is_null || field.siz == 0)
                continue;
            if (field.siz < 0 || field.start < start || size_t(field.start - start) + size_t(field.siz) > size)
                return false;
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, unsigned(field.colnum)));
            if (col->col_type == MDB_TEXT && mdb_->f->jet_version != MDB_VER_JET3 && field.siz % 2 != 0 &&
                !(field.siz >= 2 && mdb_->pg_buf[field.start] == 0xFF && mdb_->pg_buf[field.start + 1] == 0xFE))
                return false;
            if (col->col_type == MDB_MEMO && !memoFits(field))
                return false;
        }
        return true;
    }

private:
    static int get16(const unsigned char* p, int at) { return p[at] | (p[at + 1] << 8); }
    int rco() const { return mdb_->fmt->row_count_offset; }
    int pageSize() const { return int(mdb_->fmt->pg_size); }
    int slotsEnd() const { return rco() + 2 + 2 * rowsOnPage(); }

    // The length of the long-value row at pgRow, when it lies on a long-value page inside the file.
    bool longValueRow(std::uint32_t pgRow, const unsigned char*& data, size_t& size)
    {
        const std::uint32_t page = pgRow >> 8;
        if (page == 0 || page >= pages_)
            return false;
        void* buffer = nullptr;
        int start = 0;
        if (mdb_find_pg_row(mdb_, int(pgRow), &buffer, &start, &size) != 0)
            return false;
        const auto* p = static_cast<const unsigned char*>(buffer);
        if (p[0] != MDB_PAGE_DATA || std::memcmp(p + 4, "LVAL", 4) != 0)
            return false;
        const int rows = get16(p, rco());
        if (start < rco() + 2 + 2 * rows || start + int(size) > pageSize())
            return false;
        data = p + start;
        return true;
    }

    bool memoFits(const MdbField& field)
    {
        if (field.siz < MDB_MEMO_OVERHEAD)
            return false;
        const unsigned char* head = mdb_->pg_buf + field.start;
        const std::uint32_t word = get32(head);
        const size_t length = word & 0x3FFFFFFFu;
        const std::uint32_t pointer = get32(head + 4);
        const unsigned char* data = nullptr;
        size_t size = 0;
        if (word & 0x80000000u)
            return length == size_t(field.siz - MDB_MEMO_OVERHEAD);
        if (word & 0x40000000u)
            return longValueRow(pointer, data, size) && length <= size;
        if (word & 0xFF000000u) // no form of memo the reader knows
            return false;
        // A chain of long-value rows, each beginning with the pointer to the next: it must end, inside the file,
        // with exactly the length given.
        size_t total = 0;
        std::uint32_t next = pointer;
        for (std::uint64_t hops = 0; next != 0; ++hops) {
            if (hops > pages_ || !longValueRow(next, data, size) || size < 4)
                return false;
            total += size - 4;
            if (total > length)
                return false;
            next = get32(data);
        }
        return total == length;
    }

    MdbHandle* mdb_;
    std::uint64_t pages_ = 0;
};

int readRows(const char* path, const char* tableName, const std::vector<std::string>& wanted)
{
    MdbHandle* mdb = openFile(path);
    MdbCatalogEntry* entry = findTable(mdb, tableName);
    if (!entry)
        fail(std::string("it has no table ") + tableName + ".");
    MdbTableDef* table = mdb_read_table(entry);
    if (!table || !mdb_read_columns(table))
        fail(std::string("the definition of the table ") + tableName + " could not be read: the file is damaged.");
    std::vector<int> index; // position in table->columns of each wanted column
    for (const std::string& name : wanted) {
        int found = -1;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (g_ascii_strcasecmp(col->name, name.c_str()) == 0)
                found = int(i);
        }
        if (found < 0)
            fail(std::string("the table ") + tableName + " has no column " + name + ".");
        index.push_back(found);
    }
    const std::uint32_t expected = table->num_rows;
    std::fputc('H', stdout);
    put32(expected);

    // The rows are walked page by page and slot by slot, so that every row that cannot be read is counted.
    RowCheck check(mdb, path);
    std::vector<MdbField> fields(table->num_cols + 1);
    std::vector<unsigned char> isNull(table->num_cols, 1);
    mdb_rewind_table(table);
    std::uint64_t sent = 0;
    std::uint64_t skipped = 0;
    while (mdb_read_next_dpg(table)) {
        if (!check.pageFits())
            continue; // its rows are counted below, as missing
        const int rows = check.rowsOnPage();
        for (int r = 0; r < rows; ++r) {
            int start = 0;
            size_t size = 0;
            bool deleted = false;
            if (!check.rowPlace(r, start, size, deleted)) {
                ++skipped;
                continue;
            }
            if (deleted)
                continue;
            const int cracked = mdb_crack_row(table, start, size, fields.data());
            if (cracked < 0 || !check.valuesFit(table, fields, cracked, start, size) ||
                !mdb_read_row(table, unsigned(r))) {
                ++skipped;
                continue;
            }
            if (sent == expected)
                fail("the table " + std::string(tableName) + " holds more rows than its definition counts (" +
                     std::to_string(expected) + "): the file is damaged.");
            ++sent;
            // Which values are null: read from the row's null mask, since empty and null text look alike once
            // converted.
            std::fill(isNull.begin(), isNull.end(), 1);
            for (int f = 0; f < cracked && f < int(table->num_cols); ++f)
                isNull[size_t(fields[size_t(f)].colnum)] = fields[size_t(f)].is_null;
            std::fputc('R', stdout);
            for (int i : index) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, unsigned(i)));
                if (col->col_type == MDB_BOOL) {
                    putText(isNull[size_t(i)] ? "0" : "1", 1);
                    continue;
                }
                if (isNull[size_t(i)]) {
                    put32(kNull);
                    continue;
                }
                if (col->col_type == MDB_OLE || col->cur_value_len == 0) {
                    putText("", 0);
                    continue;
                }
                putText(textOf(mdb, col));
            }
        }
    }
    // Rows the definition counts that were not found (a page that could not be read, a page of the table that
    // lost its place) are damage as well.
    if (sent + skipped < expected)
        skipped = expected - sent;
    if (skipped > 0) {
        std::fputc('D', stdout);
        put32(std::uint32_t(std::min<std::uint64_t>(skipped, 0xFFFFFFFEu)));
    }
    std::fputc('E', stdout);
    std::fflush(stdout);
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // Text comes out as UTF-8 whatever the locale.
    setenv("MDBICONV", "UTF-8", 1);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (argc >= 3 && std::strcmp(argv[1], "tables") == 0)
        return listTables(argv[2]);
    if (argc >= 5 && std::strcmp(argv[1], "rows") == 0)
        return readRows(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
    std::fputs("usage: codicarta-jetreader tables FILE | rows FILE TABLE COLUMN...\n", stderr);
    return 2;
}
