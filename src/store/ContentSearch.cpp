#include "store/ContentIndex.h"

#include "store/ContentIndexFile.h"

#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>

// Content search: a term looked up in the index when it is ready, else in the documents' texts. The few
// documents too large for the index are read from the library at each search.

using sqlite::Database;
using sqlite::StoreError;

namespace {

// At most this many of a long term's trigrams are looked up; the texts of the candidates are then
// searched for the whole term.
constexpr int kMostTrigrams = 12;

// The start of every code point of text, and its end.
std::vector<qsizetype> codePointStarts(const QString& text)
{
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    starts.push_back(text.size());
    return starts;
}

// The full-text query for the documents that hold every one of term's chosen trigrams: each a quoted
// string, its quotes doubled, so that any character is an ordinary one.
QString trigramQuery(const QString& term, const std::vector<qsizetype>& starts)
{
    const int count = static_cast<int>(starts.size()) - 3; // trigrams in term
    QStringList grams;
    for (int i = 0; i < count; ++i) {
        const QString gram = term.mid(starts[static_cast<size_t>(i)],
                                      starts[static_cast<size_t>(i + 3)] - starts[static_cast<size_t>(i)]);
        if (!grams.contains(gram))
            grams << gram;
    }
    // The first and the last, and others spread between them.
    QStringList chosen;
    const int n = static_cast<int>(grams.size());
    const int want = std::min(n, kMostTrigrams);
    for (int k = 0; k < want; ++k) {
        const int at = want == 1 ? 0 : static_cast<int>(static_cast<qint64>(k) * (n - 1) / (want - 1));
        if (!chosen.contains(grams.at(at)))
            chosen << grams.at(at);
    }
    QString query;
    for (const QString& gram : std::as_const(chosen)) {
        if (!query.isEmpty())
            query += QStringLiteral(" AND ");
        query += u'"' + QString(gram).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return query;
}

// Whether needle occurs in text. Sixteen places at a time are tested for the needle's first and last byte
// together, and only where both are found is the rest compared: several times faster than memmem for the
// short needles of a search, which memmem walks byte by byte. GCC's vector types keep it portable.
bool containsBytes(QByteArrayView text, QByteArrayView needle)
{
    const auto* hay = reinterpret_cast<const unsigned char*>(text.data());
    const auto* pin = reinterpret_cast<const unsigned char*>(needle.data());
    const auto n = static_cast<size_t>(text.size());
    const auto m = static_cast<size_t>(needle.size());
    if (m == 0)
        return true;
    if (m > n)
        return false;
    if (m == 1)
        return std::memchr(hay, pin[0], n) != nullptr;
    using Bytes = unsigned char __attribute__((vector_size(16)));
    Bytes first, last;
    for (int k = 0; k < 16; ++k) {
        first[k] = pin[0];
        last[k] = pin[m - 1];
    }
    size_t at = 0;
    for (; at + m - 1 + 16 <= n; at += 16) {
        Bytes starts, ends;
        std::memcpy(&starts, hay + at, 16);
        std::memcpy(&ends, hay + at + m - 1, 16);
        const auto both = (starts == first) & (ends == last); // each place all ones or zero
        quint64 halves[2];
        std::memcpy(halves, &both, 16);
        if ((halves[0] | halves[1]) == 0)
            continue;
        for (size_t k = 0; k < 16; ++k) {
            if (both[k] && std::memcmp(hay + at + k + 1, pin + 1, m - 2) == 0)
                return true;
        }
    }
    for (; at + m <= n; ++at) {
        if (hay[at] == pin[0] && hay[at + m - 1] == pin[m - 1] && std::memcmp(hay + at + 1, pin + 1, m - 2) == 0)
            return true;
    }
    return false;
}

// Matches a folded term against unfolded document texts as stored (UTF-8). Texts of plain ASCII, the
// usual case for code, are folded byte by byte; others as the Search tab folds them.
class TextMatcher
{
public:
    explicit TextMatcher(const QString& folded) : folded_(folded), needle_(folded.toUtf8())
    {
        asciiNeedle_ = isAscii(needle_);
    }

    bool operator()(QByteArrayView text)
    {
        if (isAscii(text)) {
            // An ASCII text folds to ASCII: a term that folded to anything else is not in it.
            if (!asciiNeedle_)
                return false;
            buffer_.resize(static_cast<size_t>(text.size()));
            for (qsizetype i = 0; i < text.size(); ++i) {
                const char c = text[i];
                buffer_[static_cast<size_t>(i)] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
            }
            return containsBytes(QByteArrayView(buffer_.data(), text.size()), needle_);
        }
        return DocumentDataSet::fold(QString::fromUtf8(text)).contains(folded_);
    }

private:
    static bool isAscii(QByteArrayView text)
    {
        unsigned char any = 0;
        for (const char c : text)
            any |= static_cast<unsigned char>(c);
        return any < 0x80;
    }

    QString folded_;
    QByteArray needle_;
    bool asciiNeedle_ = true;
    std::string buffer_;
};

// Goes through the texts of the documents among the ids (ascending; every document when all), calling
// visit(id, text) for each. Few ids are looked up one by one; many are met in one pass over the table.
template <class Visit>
void visitTexts(Database& db, const char* lookup, const char* pass, const std::vector<qint64>& ids, bool all,
                qint64 rows, Visit&& visit)
{
    if (!all && static_cast<qint64>(ids.size()) * 3 < rows) {
        auto read = db.prepare(lookup);
        for (const qint64 id : ids) {
            read.bind(1, id);
            if (read.step())
                visit(id, read.utf8(0));
            read.reset();
        }
        return;
    }
    auto read = db.prepare(pass);
    auto next = ids.cbegin();
    while (read.step()) {
        const qint64 id = read.integer(0);
        if (!all) {
            next = std::lower_bound(next, ids.cend(), id);
            if (next == ids.cend())
                break;
            if (*next != id)
                continue;
        }
        visit(id, read.utf8(1));
    }
}

// The class of a byte in a pair of neighbouring bytes: each letter a-z its own, digits, blanks, line ends,
// the underscore, other ASCII, and the bytes of other characters.
constexpr std::array<unsigned char, 256> kByteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        classes[static_cast<size_t>(b)] = b >= 'a' && b <= 'z'     ? static_cast<unsigned char>(b - 'a')
                                          : b >= '0' && b <= '9'   ? 26
                                          : b == ' ' || b == '\t'  ? 27
                                          : b == '\n' || b == '\r' ? 28
                                          : b == '_'               ? 29
                                          : b < 0x80               ? 30
                                                                   : 31;
    }
    return classes;
}();

bool isLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// What occurs in text: its bytes, and its pairs of neighbouring bytes by class, one bit each.
template <class Set> Set byteSetOf(QByteArrayView text)
{
    std::array<unsigned char, 256> seen{};
    std::array<unsigned char, 1024> pairs{};
    unsigned last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned kind = kByteClasses[byte];
        seen[byte] = 1;
        if (i > 0)
            pairs[(last << 5) | kind] = 1;
        last = kind;
    }
    Set set;
    for (size_t b = 0; b < seen.size(); ++b)
        set.bytes[b >> 6] |= quint64(seen[b]) << (b & 63);
    for (size_t p = 0; p < pairs.size(); ++p)
        set.pairs[p >> 6] |= quint64(pairs[p]) << (p & 63);
    return set;
}

template <size_t N> bool holdsAll(const std::array<quint64, N>& set, const std::array<quint64, N>& wanted)
{
    for (size_t k = 0; k < N; ++k) {
        if ((set[k] & wanted[k]) != wanted[k])
            return false;
    }
    return true;
}

std::vector<qint64> intersect(const std::vector<qint64>& a, const std::vector<qint64>& b)
{
    std::vector<qint64> both;
    std::set_intersection(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(both));
    return both;
}

std::vector<qint64> unite(const std::vector<qint64>& a, const std::vector<qint64>& b)
{
    std::vector<qint64> either;
    either.reserve(a.size() + b.size());
    std::set_union(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(either));
    return either;
}

} // namespace

std::vector<qint64> ContentIndex::find(const QString& term, const std::vector<qint64>& among, qint64 documents)
{
    const QString folded = DocumentDataSet::fold(term);
    if (folded.isEmpty() || among.empty())
        return {};
    const bool all = static_cast<qint64>(among.size()) >= documents;
    if (status_ == Status::Ready) {
        try {
            return findInIndex(folded, among, all, documents);
        } catch (const StoreError& error) {
            rebuild(QStringLiteral("The index for Content search could not be read (%1): it is being rebuilt.")
                        .arg(error.message()));
        }
    }
    return findInLibrary(folded, among, all, documents);
}

std::vector<qint64> ContentIndex::findInIndex(const QString& folded, const std::vector<qint64>& among, bool all,
                                              qint64 documents)
{
    std::vector<qint64> found = findInIndexed(folded, among, all, documents);
    std::vector<qint64> large = contentindex::largeDocuments(live_);
    if (!all)
        large = intersect(large, among);
    if (large.empty())
        return found;
    return unite(found, findInLibrary(folded, large, false, documents));
}

std::vector<qint64> ContentIndex::findInIndexed(const QString& folded, const std::vector<qint64>& among, bool all,
                                                qint64 documents)
{
    const QByteArray needle = folded.toUtf8();
    const std::vector<qsizetype> starts = codePointStarts(folded);
    const qsizetype length = static_cast<qsizetype>(starts.size()) - 1; // in code points
    std::vector<qint64> found;
    const auto keepIfFound = [&](qint64 id, QByteArrayView text) {
        if (containsBytes(text, needle))
            found.push_back(id);
    };
    if (length < 3) {
        // No trigram in the term: the texts are searched, but only those that hold each of its bytes and
        // pairs of bytes (noted as a text is read). A term of one byte, or of two letters a-z, is in exactly
        // the texts that hold them.
        const ByteSet wanted = byteSetOf<ByteSet>(needle);
        const bool exact = needle.size() == 1 || (needle.size() == 2 && isLetter(needle[0]) && isLetter(needle[1]));
        std::vector<qint64> byBytes;
        std::vector<qint64> toRead;
        for (const qint64 id : among) {
            const auto known = bytesOf_.constFind(id);
            if (known == bytesOf_.cend())
                toRead.push_back(id);
            else if (holdsAll(known->bytes, wanted.bytes) && holdsAll(known->pairs, wanted.pairs))
                (exact ? byBytes : toRead).push_back(id);
        }
        visitTexts(live_, "SELECT body FROM folded WHERE id = ?1", "SELECT id, body FROM folded", toRead,
                   all && toRead.size() == among.size(), documents, [&](qint64 id, QByteArrayView text) {
                       bytesOf_.insert(id, byteSetOf<ByteSet>(text));
                       keepIfFound(id, text);
                   });
        return byBytes.empty() ? found : unite(found, byBytes);
    }
    std::vector<qint64> candidates;
    {
        auto match = live_.prepare("SELECT rowid FROM grams WHERE grams MATCH ?1");
        match.bind(1, trigramQuery(folded, starts));
        while (match.step())
            candidates.push_back(match.integer(0));
    }
    std::sort(candidates.begin(), candidates.end());
    if (!all)
        candidates = intersect(candidates, among);
    // A term of three characters is its one trigram; a longer one may hold its trigrams apart.
    if (length == 3 || candidates.empty())
        return candidates;
    visitTexts(live_, "SELECT body FROM folded WHERE id = ?1", "SELECT id, body FROM folded", candidates, false,
               documents, keepIfFound);
    return found;
}

std::vector<qint64> ContentIndex::findInLibrary(const QString& folded, const std::vector<qint64>& among, bool all,
                                                qint64 documents)
{
    std::vector<qint64> found;
    if (!store_.isOpen())
        return found;
    TextMatcher matches(folded);
    visitTexts(store_.database(), "SELECT content FROM data WHERE id = ?1", "SELECT id, content FROM data ORDER BY id",
               among, all, documents, [&](qint64 id, QByteArrayView text) {
                   if (matches(text))
                       found.push_back(id);
               });
    return found;
}

std::optional<std::vector<qint64>> ContentIndex::mayContain(const QString& folded)
{
    if (status_ != Status::Ready)
        return std::nullopt;
    const std::vector<qsizetype> starts = codePointStarts(folded);
    if (starts.size() < 4) // fewer than three characters: no trigram
        return std::nullopt;
    try {
        std::vector<qint64> candidates;
        auto match = live_.prepare("SELECT rowid FROM grams WHERE grams MATCH ?1");
        match.bind(1, trigramQuery(folded, starts));
        while (match.step())
            candidates.push_back(match.integer(0));
        std::sort(candidates.begin(), candidates.end());
        // The large documents may hold anything.
        return unite(candidates, contentindex::largeDocuments(live_));
    } catch (const StoreError& error) {
        rebuild(QStringLiteral("The index for Content search could not be read (%1): it is being rebuilt.")
                    .arg(error.message()));
        return std::nullopt;
    }
}

void ContentIndex::visitFoldedTexts(const std::vector<qint64>& ids,
                                    const std::function<bool(qint64, const QString&)>& visit)
{
    if (ids.empty())
        return;
    size_t done = 0;
    if (status_ == Status::Ready) {
        try {
            const std::vector<qint64> large = contentindex::largeDocuments(live_);
            auto read = live_.prepare("SELECT body FROM folded WHERE id = ?1");
            std::optional<sqlite::Statement> readLarge;
            for (; done < ids.size(); ++done) {
                const qint64 id = ids[done];
                bool found = false;
                QString text;
                if (std::binary_search(large.cbegin(), large.cend(), id)) {
                    // Too large for the index: read from the library.
                    if (!readLarge)
                        readLarge.emplace(store_.database().prepare("SELECT content FROM data WHERE id = ?1"));
                    readLarge->bind(1, id);
                    found = readLarge->step();
                    if (found)
                        text = DocumentDataSet::fold(readLarge->text(0));
                    readLarge->reset();
                } else {
                    read.bind(1, id);
                    found = read.step();
                    if (found)
                        text = QString::fromUtf8(read.utf8(0));
                    read.reset();
                }
                if (found && !visit(id, text))
                    return;
            }
            return;
        } catch (const StoreError& error) {
            rebuild(QStringLiteral("The index for Content search could not be read (%1): it is being rebuilt.")
                        .arg(error.message()));
        }
    }
    if (!store_.isOpen())
        return;
    auto read = store_.database().prepare("SELECT content FROM data WHERE id = ?1");
    for (; done < ids.size(); ++done) {
        read.bind(1, ids[done]);
        const bool found = read.step();
        const QString text = found ? DocumentDataSet::fold(read.text(0)) : QString();
        read.reset();
        if (found && !visit(ids[done], text))
            return;
    }
}
