#include "search/SearchFilter.h"

#include "store/Catalogue.h"

namespace searchfilter {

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
    return DocumentDataSet::Filter::byLanguageCategory(byLanguage ? language : QString(),
                                                       byCategory ? category : QString());
}

std::optional<DocumentDataSet::Filter> keyword(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return DocumentDataSet::Filter::byKeyword(text);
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
