#include "store/Catalogue.h"

#include "language/TextCodec.h"
#include "store/SafeFile.h"

#include <QFile>
#include <map>

namespace {

// A two-character position field: a blank and a digit, or two digits. -1 when it holds anything else.
int positionAt(const QString& line, int at)
{
    if (line.size() < at + 2)
        return -1;
    const QChar tens = line.at(at);
    const QChar ones = line.at(at + 1);
    if (!ones.isDigit() || ones.unicode() > '9')
        return -1;
    int value = ones.unicode() - '0';
    if (tens != u' ') {
        if (!tens.isDigit() || tens.unicode() > '9')
            return -1;
        value += 10 * (tens.unicode() - '0');
    }
    return value;
}

QString valueOf(const QString& line)
{
    return line.mid(13, Catalogue::MaxNameLength);
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char(' '));
}

} // namespace

void Catalogue::clear()
{
    languages = {};
    languageCount = 0;
}

bool Catalogue::read(const QString& fileName)
{
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(file.readAll());
    return true;
}

void Catalogue::parse(const QByteArray& text)
{
    clear();
    struct Found
    {
        QString name;
        QString synColor;
        std::map<int, QString> categories;
    };
    std::map<int, Found> found;

    const QStringList lines = textcodec::decode(text).split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QChar kind = line.at(0);
        if (kind == u'L' || kind == u'S') {
            const int language = positionAt(line, 9);
            if (language < 0 || language >= MaxLanguages)
                continue;
            if (kind == u'L')
                found[language].name = valueOf(line);
            else
                found[language].synColor = valueOf(line);
        } else if (kind == u'K') {
            const int language = positionAt(line, 5);
            const int category = positionAt(line, 9);
            if (language < 0 || language >= MaxLanguages || category < 0 || category >= MaxCategories)
                continue;
            found[language].categories[category] = valueOf(line);
        }
    }

    // Entries without a name cannot be written back; the rest keep their order without gaps.
    for (const auto& [position, entry] : found) {
        if (entry.name.isEmpty())
            continue;
        LanguageEntry& language = languages[static_cast<size_t>(languageCount++)];
        language.name = entry.name;
        language.synColor = entry.synColor;
        for (const auto& [categoryPosition, name] : entry.categories) {
            if (!name.isEmpty())
                language.categories[static_cast<size_t>(language.categoryCount++)] = name;
        }
    }
}

QByteArray Catalogue::serialize() const
{
    QString out = QStringLiteral("[Syntax]\n");
    for (int k = 0; k < MaxLanguages; ++k) {
        const LanguageEntry& language = languages[static_cast<size_t>(k)];
        if (language.name.isEmpty())
            continue;
        out += QStringLiteral("Language[%1]=%2\n").arg(twoDigits(k), language.name);
        out += QStringLiteral("SynColor[%1]=%2\n").arg(twoDigits(k), language.synColor);
        for (int i = 0; i < MaxCategories; ++i) {
            const QString& category = language.categories[static_cast<size_t>(i)];
            if (!category.isEmpty())
                out += QStringLiteral("Kind[%1][%2]=%3\n").arg(twoDigits(k), twoDigits(i), category);
        }
    }
    return out.toUtf8();
}

void Catalogue::write(const QString& fileName) const
{
    safefile::writeFile(fileName, serialize());
}

std::vector<std::pair<int, int>> Catalogue::placesFor(const QString& syntax, const QString& kind) const
{
    std::vector<std::pair<int, int>> places;
    if (languageCount == 0)
        return places;
    std::vector<int> targets;
    for (int i = 0; i < languageCount - 1; ++i) {
        if (languages[static_cast<size_t>(i)].name == syntax)
            targets.push_back(i);
    }
    if (targets.empty())
        targets.push_back(languageCount - 1);
    for (const int i : targets) {
        const LanguageEntry& language = languages[static_cast<size_t>(i)];
        if (language.categoryCount == 0)
            continue;
        const size_t before = places.size();
        for (int j = 0; j < language.categoryCount - 1; ++j) {
            if (language.categories[static_cast<size_t>(j)] == kind)
                places.emplace_back(i, j);
        }
        if (places.size() == before)
            places.emplace_back(i, language.categoryCount - 1);
    }
    return places;
}

QString Catalogue::syntaxOfLanguage(const QString& language) const
{
    for (int i = 0; i < MaxLanguages; ++i) {
        if (languages[static_cast<size_t>(i)].name == language)
            return languages[static_cast<size_t>(i)].synColor;
    }
    return QStringLiteral("Wrong");
}

void Catalogue::setSyntaxOfLanguage(const QString& language, const QString& syntax)
{
    for (int i = 0; i < MaxLanguages; ++i) {
        if (languages[static_cast<size_t>(i)].name == language) {
            languages[static_cast<size_t>(i)].synColor = syntax;
            return;
        }
    }
}

CataloguePlacer::CataloguePlacer(const Catalogue& catalogue) : catalogue_(catalogue)
{
    const int count = catalogue.languageCount;
    categoriesByName_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const LanguageEntry& language = catalogue.languages[static_cast<size_t>(i)];
        if (i < count - 1)
            languagesByName_[language.name].push_back(i);
        for (int j = 0; j < language.categoryCount - 1; ++j)
            categoriesByName_[static_cast<size_t>(i)][language.categories[static_cast<size_t>(j)]].push_back(j);
    }
}

const std::vector<std::pair<int, int>>& CataloguePlacer::placesFor(const QString& syntax, const QString& kind)
{
    const auto key = std::make_pair(syntax, kind);
    auto it = cache_.find(key);
    if (it != cache_.end())
        return *it;

    std::vector<std::pair<int, int>> places;
    const int count = catalogue_.languageCount;
    if (count > 0) {
        const auto byName = languagesByName_.constFind(syntax);
        const std::vector<int> targets = byName != languagesByName_.cend() ? *byName : std::vector<int>{count - 1};
        for (const int i : targets) {
            const int categories = catalogue_.languages[static_cast<size_t>(i)].categoryCount;
            if (categories == 0)
                continue;
            const auto& names = categoriesByName_[static_cast<size_t>(i)];
            const auto match = names.constFind(kind);
            if (match == names.cend()) {
                places.emplace_back(i, categories - 1);
            } else {
                for (const int j : *match)
                    places.emplace_back(i, j);
            }
        }
    }
    return *cache_.insert(key, std::move(places));
}
