/*
 * Keeps the result of the latest look-up as list rows, each joining a document's data with the
 * line that best shows the match. setQuery() builds the new rows completely before it resets the
 * model, so views do not see a half-filled list. refresh() drops the data set's look-up order and
 * repeats the kept query. setQuery() and prepare() catch store errors, while textAt() leaves them
 * to its caller.
 */
#include "search/QuickFindModel.h"

#include "store/Sqlite.h"

namespace {

// The start of a document read for its matching line: enough for the lines a search shows, without
// reading a large document whole at every key.
constexpr qsizetype kReadForLine = 200000;

QStringList foldedWords(const QString& text)
{
    // Folded by the same function as the lines in matchingLine(), so both sides compare alike.
    return DocumentDataSet::fold(text.simplified()).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

QuickFindModel::QuickFindModel(DocumentDataSet& documents, DocumentDataSet::Filter::Rank rank, QObject* parent)
    : QAbstractListModel(parent), documents_(documents), rank_(std::move(rank))
{
}

bool QuickFindModel::setQuery(const QString& text)
{
    // Kept even if the look-up fails, so that refresh() can try it again.
    query_ = text;
    std::vector<Entry> entries;
    bool read = true;
    try {
        const QStringList words = foldedWords(text);
        for (DocumentDataSet::Found& found : documents_.lookUp(text, MostRows, rank_)) {
            Entry entry{std::move(found.row), found.byTitle, QString()};
            // The id comes from entry because found.row has been moved from. A word that occurs
            // only beyond the part read leaves the choice to matchingLine()'s fallbacks.
            entry.line = matchingLine(documents_.textOf(entry.row.id, kReadForLine), words);
            entries.push_back(std::move(entry));
        }
    } catch (const sqlite::StoreError&) {
        // Rows gathered before the failure are dropped: the list turns empty, and false tells the
        // caller why.
        entries.clear();
        read = false;
    }
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
    return read;
}

bool QuickFindModel::refresh()
{
    documents_.forgetLookUpOrder();
    return setQuery(query_);
}

void QuickFindModel::prepare()
{
    try {
        documents_.prepareLookUp(rank_);
    } catch (const sqlite::StoreError&) {
        // The look-up itself meets the failure again and lists nothing.
    }
}

int QuickFindModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant QuickFindModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& entry = entries_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.row.title;
    case LanguageRole:
        return entry.row.syntax;
    case CategoryRole:
        return entry.row.kind;
    case LineRole:
        return entry.line;
    case IdRole:
        return entry.row.id;
    case ByTitleRole:
        return entry.byTitle;
    default:
        return {};
    }
}

qint64 QuickFindModel::idAt(int row) const
{
    // 0 stands for a row outside the list, and textAt() passes it on as it is.
    return row >= 0 && row < rowCount() ? entries_[static_cast<size_t>(row)].row.id : 0;
}

QString QuickFindModel::textAt(int row) const
{
    // Reads the document from the store at each call, without the kReadForLine limit.
    return documents_.textOf(idAt(row));
}

QString QuickFindModel::lineAt(int row) const
{
    return row >= 0 && row < rowCount() ? entries_[static_cast<size_t>(row)].line : QString();
}

// For given words, the first line holding all of them wins, then the first holding one, then the
// first that is not blank. With "open" and "file", the lines "open it", "read file", "open file"
// give "open file"; without the last, "open it". Words also match inside longer words.
QString QuickFindModel::matchingLine(const QString& text, const QStringList& words)
{
    const QStringList lines = text.split(u'\n');
    const auto clean = [](QString line) {
        // Splitting at the line feed leaves the carriage return of Windows line ends behind.
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    };
    // Both point into lines, which must stay unchanged until the return.
    const QString* firstWithOne = nullptr;
    const QString* firstNotBlank = nullptr;
    for (const QString& line : lines) {
        if (!firstNotBlank && !line.trimmed().isEmpty()) {
            firstNotBlank = &line;
            if (words.isEmpty())
                break;
        }
        const QString folded = DocumentDataSet::fold(line);
        int held = 0;
        for (const QString& word : words)
            held += folded.contains(word) ? 1 : 0;
        if (held == words.size())
            return clean(line);
        if (held > 0 && !firstWithOne)
            firstWithOne = &line;
    }
    if (firstWithOne)
        return clean(*firstWithOne);
    return firstNotBlank ? clean(*firstNotBlank) : QString();
}
