#include "store/DocumentDataSet.h"

#include "store/ContentIndex.h"
#include "store/DocumentStore.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <tuple>

// The data set's filter engine: the light columns held in memory, their texts folded once, and the rows
// that pass a filter found among them without going back to the file.

namespace {

// Appends text with its letter case folded. Plain ASCII folds A-Z alone, without a copy of its own.
void appendFolded(QString& buffer, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            buffer += DocumentDataSet::fold(text);
            return;
        }
    }
    const qsizetype at = buffer.size();
    buffer.resize(at + text.size());
    QChar* out = buffer.data() + at;
    for (const QChar c : text)
        *out++ = c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

QStringView slice(const QString& buffer, const std::vector<qsizetype>& ends, size_t row)
{
    const qsizetype begin = row == 0 ? 0 : ends[row - 1];
    return QStringView(buffer).sliced(begin, ends[row] - begin);
}

// A language or category name as a position among the folded names: an empty name is not compared, and
// a name that no document carries matches none.
constexpr int kAnyName = -1;
constexpr int kUnknownName = -2;

int namePosition(const QStringList& names, const QString& name)
{
    if (name.isEmpty())
        return kAnyName;
    const qsizetype at = names.indexOf(DocumentDataSet::fold(name));
    return at < 0 ? kUnknownName : static_cast<int>(at);
}

} // namespace

void DocumentDataSet::foldTable(Table& table)
{
    Table::Folded& folded = table.folded;
    if (folded.made)
        return;
    const size_t count = table.rows.size();
    qsizetype titleSize = 0;
    qsizetype keywordSize = 0;
    for (const DocumentRow& row : table.rows) {
        titleSize += row.title.size();
        keywordSize += row.keywords.size();
    }
    folded.titles.reserve(titleSize);
    folded.keywords.reserve(keywordSize);
    folded.titleEnds.reserve(count);
    folded.keywordEnds.reserve(count);
    folded.syntax.reserve(count);
    folded.kind.reserve(count);
    // Names read from the file share their text (see readAll): each is looked up once by its address.
    QHash<const QChar*, int> names;
    auto nameOf = [&](const QString& name) {
        auto it = names.constFind(name.constData());
        if (it != names.cend())
            return *it;
        const QString key = fold(name);
        int position = static_cast<int>(folded.names.indexOf(key));
        if (position < 0) {
            position = static_cast<int>(folded.names.size());
            folded.names << key;
        }
        names.insert(name.constData(), position);
        return position;
    };
    for (const DocumentRow& row : table.rows) {
        appendFolded(folded.titles, row.title);
        folded.titleEnds.push_back(folded.titles.size());
        appendFolded(folded.keywords, row.keywords);
        folded.keywordEnds.push_back(folded.keywords.size());
        folded.syntax.push_back(nameOf(row.syntax));
        folded.kind.push_back(nameOf(row.kind));
    }
    folded.made = true;
}

std::vector<int> DocumentDataSet::passingContent(Table& table, const Filter& filter)
{
    foldTable(table);
    const Table::Folded& folded = table.folded;
    std::vector<int> index;
    const int language = namePosition(folded.names, filter.language);
    const int category = namePosition(folded.names, filter.category);
    if (language == kUnknownName || category == kUnknownName)
        return index;
    std::vector<int> allowed;
    std::vector<qint64> ids;
    for (size_t row = 0; row < table.rows.size(); ++row) {
        if ((language == kAnyName || folded.syntax[row] == language) &&
            (category == kAnyName || folded.kind[row] == category)) {
            allowed.push_back(static_cast<int>(row));
            ids.push_back(table.rows[row].id);
        }
    }
    const QString keyword = fold(filter.keyword);
    std::vector<qint64> inText;
    if (contentIndex_ && !keyword.isEmpty() && !ids.empty())
        inText = contentIndex_->find(keyword, ids, static_cast<qint64>(table.rows.size()));
    auto text = inText.cbegin();
    for (const int i : allowed) {
        const auto row = static_cast<size_t>(i);
        text = std::lower_bound(text, inText.cend(), table.rows[row].id);
        if ((text != inText.cend() && *text == table.rows[row].id) ||
            slice(folded.keywords, folded.keywordEnds, row) == keyword ||
            slice(folded.titles, folded.titleEnds, row).contains(keyword))
            index.push_back(i);
    }
    if (filter.rank) {
        // Names read from the file share their text (see readAll): each pair is ranked once.
        QHash<std::pair<const QChar*, const QChar*>, int> ranks;
        std::vector<std::pair<int, int>> ranked; // rank, position
        ranked.reserve(index.size());
        for (const int i : index) {
            const DocumentRow& row = table.rows[static_cast<size_t>(i)];
            const std::pair<const QChar*, const QChar*> key{row.syntax.constData(), row.kind.constData()};
            auto it = ranks.constFind(key);
            if (it == ranks.cend())
                it = ranks.insert(key, filter.rank(row.syntax, row.kind));
            ranked.emplace_back(*it, i);
        }
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < ranked.size(); ++k)
            index[k] = ranked[k].second;
    }
    return index;
}

std::vector<int> DocumentDataSet::passing(Table& table, const Filter& filter)
{
    std::vector<int> index;
    const int count = static_cast<int>(table.rows.size());
    const Table::Folded& folded = table.folded;
    switch (filter.kind) {
    case Filter::Kind::None:
        index.resize(table.rows.size());
        for (int i = 0; i < count; ++i)
            index[static_cast<size_t>(i)] = i;
        break;
    case Filter::Kind::Id: {
        const auto it = std::lower_bound(table.rows.cbegin(), table.rows.cend(), filter.id,
                                         [](const DocumentRow& row, qint64 id) { return row.id < id; });
        if (it != table.rows.cend() && it->id == filter.id)
            index.push_back(static_cast<int>(it - table.rows.cbegin()));
        break;
    }
    case Filter::Kind::Keyword: {
        foldTable(table);
        const QString keyword = fold(filter.keyword);
        for (int i = 0; i < count; ++i) {
            const auto row = static_cast<size_t>(i);
            if (slice(folded.keywords, folded.keywordEnds, row) == keyword ||
                slice(folded.titles, folded.titleEnds, row).contains(keyword))
                index.push_back(i);
        }
        break;
    }
    case Filter::Kind::LanguageCategory: {
        foldTable(table);
        const int language = namePosition(folded.names, filter.language);
        const int category = namePosition(folded.names, filter.category);
        if (language == kUnknownName || category == kUnknownName)
            break;
        for (int i = 0; i < count; ++i) {
            const auto row = static_cast<size_t>(i);
            if ((language == kAnyName || folded.syntax[row] == language) &&
                (category == kAnyName || folded.kind[row] == category))
                index.push_back(i);
        }
        break;
    }
    case Filter::Kind::Content:
        return passingContent(table, filter);
    }
    return index;
}

// Look-ups across the whole library (Quick Find): a few documents, found without touching the filter.

DocumentDataSet::Table& DocumentDataSet::lookUpTable()
{
    if (tableIsCurrent()) {
        lookUpTable_ = Table();
        return table_;
    }
    if (!lookUpTable_.complete || lookUpTable_.stamp != store_.database().changeStamp())
        lookUpTable_ = readAll();
    return lookUpTable_;
}

void DocumentDataSet::rankTable(Table& table, const Filter::Rank& rank)
{
    Table::Folded& folded = table.folded;
    if (!folded.ranked.empty() || table.rows.empty())
        return;
    const size_t count = table.rows.size();
    std::vector<std::pair<int, int>> ranked; // rank, row
    ranked.reserve(count);
    // Names read from the file share their text (see readAll): each pair is ranked once.
    QHash<std::pair<const QChar*, const QChar*>, int> ranks;
    for (size_t i = 0; i < count; ++i) {
        const DocumentRow& row = table.rows[i];
        int place = 0;
        if (rank) {
            const std::pair<const QChar*, const QChar*> key{row.syntax.constData(), row.kind.constData()};
            auto it = ranks.constFind(key);
            if (it == ranks.cend())
                it = ranks.insert(key, rank(row.syntax, row.kind));
            place = *it;
        }
        ranked.emplace_back(place, static_cast<int>(i));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    folded.ranked.resize(count);
    folded.rankPlace.resize(count);
    for (size_t k = 0; k < count; ++k) {
        folded.ranked[k] = ranked[k].second;
        folded.rankPlace[static_cast<size_t>(ranked[k].second)] = static_cast<int>(k);
    }
}

void DocumentDataSet::prepareLookUp(const Filter::Rank& rank)
{
    if (!open_ || !store_.isOpen())
        return;
    Table& table = lookUpTable();
    foldTable(table);
    rankTable(table, rank);
}

void DocumentDataSet::forgetLookUpOrder()
{
    for (Table* table : {&table_, &lookUpTable_}) {
        table->folded.ranked.clear();
        table->folded.rankPlace.clear();
    }
}

namespace {

// Marks the rows whose slice of buffer holds word: one pass over the buffer, each hit placed by its row.
void markRows(const QString& buffer, const std::vector<qsizetype>& ends, const QString& word, std::vector<char>& marks)
{
    qsizetype from = 0;
    while (from < buffer.size()) {
        const qsizetype at = buffer.indexOf(word, from);
        if (at < 0)
            return;
        const auto row = static_cast<size_t>(std::upper_bound(ends.cbegin(), ends.cend(), at) - ends.cbegin());
        if (row >= ends.size())
            return;
        if (at + word.size() <= ends[row]) {
            marks[row] = 1;
            from = ends[row];
        } else {
            from = at + 1; // a hit across two rows' texts
        }
    }
}

// Texts read one by one before the index is asked: a common word is found among the first of them.
constexpr size_t kReadBeforeIndex = 64;

} // namespace

std::vector<DocumentDataSet::Found> DocumentDataSet::lookUp(const QString& text, int most, const Filter::Rank& rank)
{
    std::vector<Found> found;
    const QString whole = fold(text.simplified());
    QStringList words = whole.split(u' ', Qt::SkipEmptyParts);
    words.removeDuplicates();
    // A word is a bit of a mask below; more words than that narrow nothing a user would notice.
    constexpr qsizetype kMostWords = 32;
    if (words.size() > kMostWords)
        words.resize(kMostWords);
    if (!open_ || most <= 0 || words.isEmpty() || !store_.isOpen())
        return found;
    const auto wanted = static_cast<size_t>(most);
    Table& table = lookUpTable();
    foldTable(table);
    rankTable(table, rank);
    const Table::Folded& folded = table.folded;
    const size_t count = table.rows.size();
    const auto wordCount = static_cast<size_t>(words.size());

    // Which rows hold each word in their title, and in their title or keywords.
    std::vector<std::vector<char>> inTitle(wordCount, std::vector<char>(count, 0));
    std::vector<std::vector<char>> light(wordCount);
    for (size_t w = 0; w < wordCount; ++w) {
        markRows(folded.titles, folded.titleEnds, words.at(static_cast<qsizetype>(w)), inTitle[w]);
        light[w] = inTitle[w];
        markRows(folded.keywords, folded.keywordEnds, words.at(static_cast<qsizetype>(w)), light[w]);
    }
    const auto titleHoldsAll = [&](size_t row) {
        for (size_t w = 0; w < wordCount; ++w) {
            if (!inTitle[w][row])
                return false;
        }
        return true;
    };

    // Titles: equal to the text, beginning with it, holding every word; then rank order.
    std::vector<std::tuple<int, int, int>> titles; // tier, place in rank order, row
    for (size_t row = 0; row < count; ++row) {
        if (!inTitle[0][row] || !titleHoldsAll(row))
            continue;
        const QStringView title = slice(folded.titles, folded.titleEnds, row);
        const int tier = title == whole ? 0 : title.startsWith(whole) ? 1 : 2;
        titles.emplace_back(tier, folded.rankPlace[row], static_cast<int>(row));
    }
    const size_t firstTitles = std::min(titles.size(), wanted);
    std::partial_sort(titles.begin(), titles.begin() + static_cast<std::ptrdiff_t>(firstTitles), titles.end());
    for (size_t k = 0; k < firstTitles; ++k)
        found.push_back({table.rows[static_cast<size_t>(std::get<2>(titles[k]))], true});
    if (found.size() >= wanted)
        return found;

    // Keywords and texts: the title, the keywords and the text hold every word between them. Texts are read
    // only for a text with a word of three or more characters.
    quint32 longWords = 0;
    for (size_t w = 0; w < wordCount && contentIndex_; ++w) {
        if (words.at(static_cast<qsizetype>(w)).size() >= 3)
            longWords |= 1u << w;
    }
    // The documents in rank order that may match, each with the words its text must hold (none: the
    // title and keywords hold them all).
    struct Candidate
    {
        int row;
        quint32 inText;
    };
    std::vector<Candidate> candidates;
    for (const int position : folded.ranked) {
        const auto row = static_cast<size_t>(position);
        if (titleHoldsAll(row))
            continue;
        quint32 inText = 0;
        for (size_t w = 0; w < wordCount; ++w) {
            if (!light[w][row])
                inText |= 1u << w;
        }
        if (inText == 0 || longWords != 0)
            candidates.push_back({position, inText});
    }

    size_t next = 0;
    // Takes the candidates in order up to end; texts are read for those that need it, a batch at a time.
    const auto take = [&](size_t end) {
        std::vector<qint64> ids;
        std::vector<size_t> at;
        for (; next < end && found.size() < wanted; ++next) {
            const Candidate& candidate = candidates[next];
            if (candidate.inText == 0) {
                if (ids.empty())
                    found.push_back({table.rows[static_cast<size_t>(candidate.row)], false});
                else {
                    ids.push_back(0); // kept in its place among the texts read
                    at.push_back(next);
                }
                continue;
            }
            ids.push_back(table.rows[static_cast<size_t>(candidate.row)].id);
            at.push_back(next);
        }
        if (ids.empty())
            return;
        // The texts of the batch in order; a candidate that needs none is taken when its turn comes.
        std::vector<qint64> toRead;
        for (const qint64 id : ids) {
            if (id != 0)
                toRead.push_back(id);
        }
        size_t k = 0;
        const auto takeLightUpTo = [&](qint64 id) {
            for (; k < ids.size() && ids[k] != id && found.size() < wanted; ++k) {
                if (ids[k] == 0)
                    found.push_back({table.rows[static_cast<size_t>(candidates[at[k]].row)], false});
            }
        };
        contentIndex_->visitFoldedTexts(toRead, [&](qint64 id, const QString& body) {
            takeLightUpTo(id);
            if (found.size() >= wanted || k == ids.size())
                return false;
            const Candidate& candidate = candidates[at[k]];
            bool holds = true;
            for (size_t w = 0; w < wordCount && holds; ++w) {
                if (candidate.inText & (1u << w))
                    holds = body.contains(words.at(static_cast<qsizetype>(w)));
            }
            if (holds)
                found.push_back({table.rows[static_cast<size_t>(candidate.row)], false});
            ++k;
            return found.size() < wanted;
        });
        takeLightUpTo(-1);
        if (found.size() >= wanted)
            next = candidates.size();
    };

    // The first candidates are read as they come: a common word is found among them at once.
    size_t reading = 0;
    size_t end = 0;
    while (end < candidates.size() && reading < kReadBeforeIndex) {
        if (candidates[end].inText != 0)
            ++reading;
        ++end;
    }
    take(end);
    if (found.size() >= wanted || next >= candidates.size())
        return found;

    // The others: the index names the documents that may hold each long word in their text.
    std::vector<std::optional<std::vector<qint64>>> holders(wordCount);
    if (contentIndex_) {
        for (size_t w = 0; w < wordCount; ++w) {
            if (longWords & (1u << w))
                holders[w] = contentIndex_->mayContain(words.at(static_cast<qsizetype>(w)));
        }
    }
    std::vector<Candidate> rest;
    for (size_t k = next; k < candidates.size(); ++k) {
        const Candidate& candidate = candidates[k];
        const qint64 id = table.rows[static_cast<size_t>(candidate.row)].id;
        bool possible = true;
        for (size_t w = 0; w < wordCount && possible; ++w) {
            if ((candidate.inText & (1u << w)) && holders[w])
                possible = std::binary_search(holders[w]->cbegin(), holders[w]->cend(), id);
        }
        if (possible)
            rest.push_back(candidate);
    }
    candidates = std::move(rest);
    next = 0;
    take(candidates.size());
    return found;
}
