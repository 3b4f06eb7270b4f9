#pragma once

#include "store/DocumentDataSet.h"

#include <QString>
#include <QStringList>
#include <optional>

class Catalogue;

// What the Search tab's boxes ask of the document data set, and what their lists offer.
namespace searchfilter {

// The list word that, like an empty text, leaves its field uncompared.
inline const QString All = QStringLiteral("All");

bool setsCondition(const QString& text);

// The filter of the language and category boxes: the language, the category or both; every document
// when neither sets a condition.
DocumentDataSet::Filter languageCategory(const QString& language, const QString& category);

// The filter of the keyword box; none for an empty text, which leaves the filter in force.
std::optional<DocumentDataSet::Filter> keyword(const QString& text);

// The filter of the keyword box with "Content" ticked: the keyword in keywords, titles or the documents'
// text, within the language and category of the two boxes, listed in catalogue order. None for an empty
// keyword, which leaves the filter in force.
std::optional<DocumentDataSet::Filter> content(const QString& text, const QString& language, const QString& category,
                                               const Catalogue& catalogue);

// Catalogue order: documents by the first place the tree files them at, language then category; those
// it files nowhere last.
DocumentDataSet::Filter::Rank catalogueOrder(const Catalogue& catalogue);

// "All" and the name of every language of the catalogue, in catalogue order.
QStringList languageItems(const Catalogue& catalogue);

// "All" and the categories of every language whose name equals language exactly, in catalogue order.
QStringList categoryItems(const Catalogue& catalogue, const QString& language);

} // namespace searchfilter
