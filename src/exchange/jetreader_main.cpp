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
//   'E'                the end: everything has been sent
//   'X' message        an error; nothing follows
// A text is a length and its bytes. Whatever ends without 'E' or 'X' failed.

#include <glib.h> // before libmdb, which includes it inside extern "C"
#include <mdbtools.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
    std::fputc('H', stdout);
    put32(table->num_rows);

    std::vector<MdbField> fields(table->num_cols + 1);
    std::vector<unsigned char> isNull(table->num_cols, 1);
    mdb_rewind_table(table);
    std::uint32_t count = 0;
    while (mdb_fetch_row(table)) {
        ++count;
        // Which values are null: read from the row's null mask, since empty and null text look alike once
        // converted.
        int start = 0;
        size_t size = 0;
        std::fill(isNull.begin(), isNull.end(), 1);
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) == 0) {
            const int cracked = mdb_crack_row(table, start & 0x1FFF, size, fields.data());
            for (int f = 0; f < cracked && f < int(table->num_cols); ++f) {
                if (fields[size_t(f)].colnum >= 0 && fields[size_t(f)].colnum < int(table->num_cols))
                    isNull[size_t(fields[size_t(f)].colnum)] = fields[size_t(f)].is_null;
            }
        }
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
            if (col->col_type == MDB_OLE) {
                putText("", 0);
                continue;
            }
            if (col->cur_value_len == 0) {
                putText("", 0);
                continue;
            }
            putText(textOf(mdb, col));
        }
    }
    // A page that cannot be read ends the table early: fewer rows than its definition counts is damage.
    if (count < table->num_rows)
        fail("only " + std::to_string(count) + " of the " + std::to_string(table->num_rows) + " rows of the table " +
             tableName + " could be read: the file is damaged.");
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
