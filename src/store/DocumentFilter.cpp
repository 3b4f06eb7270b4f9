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

void DocumentDataSet::forgetLookUpOrder()
{
    for (Table* table : {&table_, &lookUpTable_}) {
        table->folded.ranked.clear();
        table->folded.rankPlace.clear();
    }
}

std::vector<DocumentDataSet::Found> DocumentDataSet::lookUp(const QString& text, int most, const Filter::Rank& rank)
{
    std::vector<Found> found;
    const QString whole = fold(text.simplified());
    const QStringList words = whole.split(u' ', Qt::SkipEmptyParts);
    if (!open_ || most <= 0 || words.isEmpty() || !store_.isOpen())
        return found;
    Table& table = lookUpTable();
    foldTable(table);
    rankTable(table, rank);
    const Table::Folded& folded = table.folded;
    const auto count = table.rows.size();
    const auto inTitle = [&](size_t row, const QString& word) {
        return slice(folded.titles, folded.titleEnds, row).contains(word);
    };
    const auto titleHoldsAll = [&](size_t row) {
        for (const QString& word : words) {
            if (!inTitle(row, word))
                return false;
        }
        return true;
    };

    // Titles: equal to the text, beginning with it, holding every word; then rank order.
    std::vector<std::tuple<int, int, int>> titles; // tier, place in rank order, row
    for (size_t row = 0; row < count; ++row) {
        if (!inTitle(row, words.first()) || !titleHoldsAll(row))
            continue;
        const QStringView title = slice(folded.titles, folded.titleEnds, row);
        const int tier = title == whole ? 0 : title.startsWith(whole) ? 1 : 2;
        titles.emplace_back(tier, folded.rankPlace[row], static_cast<int>(row));
    }
    const auto firstTitles = std::min(titles.size(), static_cast<size_t>(most));
    std::partial_sort(titles.begin(), titles.begin() + static_cast<std::ptrdiff_t>(firstTitles), titles.end());
    for (size_t k = 0; k < firstTitles; ++k)
        found.push_back({table.rows[static_cast<size_t>(std::get<2>(titles[k]))], true});
    if (found.size() >= static_cast<size_t>(most))
        return found;

    // Keywords and texts: the title, the keywords and the text hold every word between them. A word of
    // three or more characters narrows the documents through the index; without one, texts are not read.
    bool searchTexts = false;
    std::vector<std::optional<std::vector<qint64>>> holders(static_cast<size_t>(words.size()));
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (words.at(w).size() >= 3) {
            searchTexts = true;
            if (contentIndex_)
                holders[static_cast<size_t>(w)] = contentIndex_->mayContain(words.at(w));
        }
    }
    // The documents in rank order that may match: those the light columns answer for, and those whose
    // text must be read (with the words it must hold).
    struct Candidate
    {
        int row;
        QStringList wanted; // empty: the light columns hold every word
    };
    std::vector<Candidate> candidates;
    for (const int position : folded.ranked) {
        const auto row = static_cast<size_t>(position);
        if (titleHoldsAll(row))
            continue;
        const QStringView keywords = slice(folded.keywords, folded.keywordEnds, row);
        QStringList wanted;
        bool possible = true;
        for (qsizetype w = 0; w < words.size() && possible; ++w) {
            const QString& word = words.at(w);
            if (inTitle(row, word) || keywords.contains(word))
                continue;
            const auto& holding = holders[static_cast<size_t>(w)];
            if (!searchTexts ||
                (holding && !std::binary_search(holding->cbegin(), holding->cend(), table.rows[row].id)))
                possible = false;
            else
                wanted << word;
        }
        if (possible)
            candidates.push_back({position, wanted});
    }
    size_t next = 0; // the next candidate not yet taken or passed over
    const auto takeLight = [&](size_t upTo) {
        for (; next < upTo && found.size() < static_cast<size_t>(most); ++next) {
            if (candidates[next].wanted.isEmpty())
                found.push_back({table.rows[static_cast<size_t>(candidates[next].row)], false});
        }
    };
    std::vector<qint64> toRead;
    std::vector<size_t> readAt;
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (!candidates[k].wanted.isEmpty()) {
            toRead.push_back(table.rows[static_cast<size_t>(candidates[k].row)].id);
            readAt.push_back(k);
        }
    }
    if (contentIndex_ && !toRead.empty()) {
        size_t read = 0;
        contentIndex_->visitFoldedTexts(toRead, [&](qint64 id, const QString& body) {
            while (read < readAt.size() && table.rows[static_cast<size_t>(candidates[readAt[read]].row)].id != id)
                ++read; // a document no longer in the file
            if (read == readAt.size())
                return false;
            const size_t at = readAt[read];
            takeLight(at);
            if (found.size() >= static_cast<size_t>(most))
                return false;
            bool holds = true;
            for (const QString& word : std::as_const(candidates[at].wanted))
                holds = holds && body.contains(word);
            if (holds)
                found.push_back({table.rows[static_cast<size_t>(candidates[at].row)], false});
            next = at + 1;
            ++read;
            return found.size() < static_cast<size_t>(most) && read < readAt.size();
        });
    }
    takeLight(candidates.size());
    return found;
}
