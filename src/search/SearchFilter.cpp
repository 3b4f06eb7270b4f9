/*
 * Turns the texts of the keyword, language and category boxes into document filters, and the
 * catalogue into the lists those boxes offer. Both filters that read the boxes go through
 * setsCondition, so an empty text and "All" count alike. The functions keep no state; the rank
 * made by catalogueOrder is handed on inside the content filter.
 */
#include "search/SearchFilter.h"

#include "store/Catalogue.h"

#include <limits>

namespace searchfilter {

// The match is exact: "all" or "All " with a space is a condition like any other name.
bool setsCondition(const QString& text)
{
    return !text.isEmpty() && text != All;
}

DocumentDataSet::Filter languageCategory(const QString& language, const QString& category)
{
    const bool byLanguage = setsCondition(language);
    const bool byCategory = setsCondition(category);
    if (!byLanguage && !byCategory)
        return DocumentDataSet::Filter::none();
    // The side without a condition goes in as an empty string, so the word "All" is never compared
    // with a document's language or category.
    return DocumentDataSet::Filter::byLanguageCategory(byLanguage ? language : QString(),
                                                       byCategory ? category : QString());
}

std::optional<DocumentDataSet::Filter> keyword(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return DocumentDataSet::Filter::byKeyword(text);
}

std::optional<DocumentDataSet::Filter> content(const QString& text, const QString& language, const QString& category,
                                               const Catalogue& catalogue)
{
    if (text.isEmpty())
        return std::nullopt;
    return DocumentDataSet::Filter::byContent(text, setsCondition(language) ? language : QString(),
                                              setsCondition(category) ? category : QString(),
                                              catalogueOrder(catalogue));
}

DocumentDataSet::Filter::Rank catalogueOrder(const Catalogue& catalogue)
{
    // The catalogue is captured by reference and read at each call, so it must outlive every
    // filter that carries this rank.
    return [&catalogue](const QString& syntax, const QString& kind) {
        const std::vector<Catalogue::Place>& places = catalogue.placesFor(syntax, kind);
        if (places.empty())
            return std::numeric_limits<int>::max();
        // The factor is one more than MaxCategories, so the language decides first: language 1,
        // category 0 ranks just after language 0, category MaxCategories.
        return places.front().language * (Catalogue::MaxCategories + 1) + places.front().category;
    };
}

QStringList languageItems(const Catalogue& catalogue)
{
    QStringList items{All};
    for (int i = 0; i < catalogue.languageCount() && i < Catalogue::MaxLanguages; ++i) {
        if (!catalogue.languageName(i).isEmpty())
            items << catalogue.languageName(i);
    }
    return items;
}

QStringList categoryItems(const Catalogue& catalogue, const QString& language)
{
    QStringList items{All};
    for (int i = 0; i < catalogue.languageCount() && i < Catalogue::MaxLanguages; ++i) {
        // The loop goes on after a match, so two languages of the same name both add their
        // categories.
        if (catalogue.languageName(i).isEmpty() || catalogue.languageName(i) != language)
            continue;
        for (int j = 0; j < catalogue.categoryCount(i) && j < Catalogue::MaxCategories; ++j) {
            if (!catalogue.categoryName(i, j).isEmpty())
                items << catalogue.categoryName(i, j);
        }
    }
    return items;
}

} // namespace searchfilter
