#include "store/DocumentDataSet.h"

#include "store/ContentIndex.h"

#include <QHash>
#include <algorithm>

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
