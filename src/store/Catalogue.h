#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <utility>
#include <vector>

// One language of the catalogue: its name (the documents' syntax column), the syntax name that picks
// its highlighter, and its categories (the documents' kind column) in tree order.
struct LanguageEntry
{
    QString name;
    QString synColor;
    std::array<QString, 30> categories;
    int categoryCount = 0;
};

// The language table: up to 29 languages of up to 29 categories each (the catalogue file numbers them
// with two digits), with one spare entry each for shifting.
class Catalogue
{
public:
    static constexpr int MaxLanguages = 29;
    static constexpr int MaxCategories = 29;
    static constexpr int MaxNameLength = 86;

    std::array<LanguageEntry, 30> languages;
    int languageCount = 0;

    void clear();

    // Loads the catalogue file. Lines that cannot be placed are skipped, and languages and categories are
    // numbered from 0 without gaps afterwards. Returns false when the file cannot be read (the catalogue
    // is then empty).
    bool read(const QString& fileName);
    void parse(const QByteArray& text);
    QByteArray serialize() const;
    // Writes the catalogue file anew, replacing it only once the new content is complete.
    void write(const QString& fileName) const;

    // The places (language, category) where a document of this language and category is filed: every
    // language but the last whose name equals syntax exactly, else the last language; within each, every
    // category but the last whose name equals kind, else the last category. Languages without categories
    // give no place.
    std::vector<std::pair<int, int>> placesFor(const QString& syntax, const QString& kind) const;

    // The syntax name of the first of the first 29 languages named language, or "Wrong".
    QString syntaxOfLanguage(const QString& language) const;
    void setSyntaxOfLanguage(const QString& language, const QString& syntax);
};

// Answers placesFor() for many documents at once, remembering the answer per language and category.
class CataloguePlacer
{
public:
    explicit CataloguePlacer(const Catalogue& catalogue);
    const std::vector<std::pair<int, int>>& placesFor(const QString& syntax, const QString& kind);

private:
    const Catalogue& catalogue_;
    QHash<QString, std::vector<int>> languagesByName_;
    std::vector<QHash<QString, std::vector<int>>> categoriesByName_;
    QHash<std::pair<QString, QString>, std::vector<std::pair<int, int>>> cache_;
};
