/*
 * Keeps an ordered list of languages, each with ordered categories, and turns it into text and
 * back. read and parse both fill the list through parseLines; write and saveTo both store what
 * serialize makes of it. An edit to names or order checks its positions, alters the list, calls
 * changed to drop the lookup index, and only then emits its signal, so that a slot calling
 * placesFor gets an answer from the new list. placesFor builds that index when first asked and
 * remembers its answers.
 */
#include "store/Catalogue.h"

#include "language/TextLines.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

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
    if (ones < u'0' || ones > u'9')
        return -1;
    // " 3" gives 3, and "12" gives 2 + 10 * 1 = 12, so the result lies between 0 and 99.
    int value = ones.unicode() - '0';
    if (tens != u' ') {
        if (tens < u'0' || tens > u'9')
            return -1;
        value += 10 * (tens.unicode() - '0');
    }
    return value;
}

// A CR cannot end a value in the file (the reader drops it before the line end), so none ends a name:
// what is read is what a save writes back.
QString valueOf(const QString& line)
{
    // The value starts at column 13 in all three kinds of line: "Language[ 3]=" and "SynColor[
    // 3]=" are as long as "Kind[ 3][ 7]=".
    QString value = line.mid(13, Catalogue::MaxNameLength);
    while (value.endsWith(u'\r'))
        value.chop(1);
    // Cut at fixed places, a value may begin or end inside a character of two UTF-16 units. The half left
    // could not be written back as it was read: it stands as the replacement character for the one cut.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
            ++i;
        else if (value.at(i).isSurrogate())
            value[i] = QChar::ReplacementCharacter;
    }
    return value;
}

// A number right-aligned in two places, as the file writes its indexes: " 3", "12".
void appendTwoDigits(QString& out, int n)
{
    // The blank keeps the columns fixed, which positionAt and valueOf count on when the line is
    // read back.
    if (n >= 0 && n < 10)
        out += QLatin1Char(' ');
    out += QString::number(n);
}

} // namespace

Catalogue::Catalogue(QObject* parent) : QObject(parent) {}

int Catalogue::categoryCount(int language) const
{
    return validLanguage(language) ? static_cast<int>(languages_[static_cast<size_t>(language)].categories.size()) : 0;
}

QString Catalogue::languageName(int language) const
{
    return validLanguage(language) ? languages_[static_cast<size_t>(language)].name : QString();
}

QString Catalogue::categoryName(int language, int category) const
{
    return validCategory(language, category) ? languages_[static_cast<size_t>(language)].categories.at(category)
                                             : QString();
}

void Catalogue::changed()
{
    // The remembered answers go with the index, so a reference got from placesFor ends here; a
    // caller that needs the places after an edit must copy them.
    index_ = Index();
}

bool Catalogue::insertLanguage(int position, const QString& name, const QString& synColor)
{
    // A position equal to the count is allowed and appends. A refused insertion changes nothing
    // and emits no signal.
    if (languageCount() >= MaxLanguages || position < 0 || position > languageCount())
        return false;
    languages_.insert(languages_.begin() + position, LanguageEntry{name.left(MaxNameLength), synColor, {}});
    changed();
    emit languageInserted(position);
    return true;
}

bool Catalogue::insertCategory(int language, int position, const QString& name)
{
    if (!validLanguage(language) || categoryCount(language) >= MaxCategories || position < 0 ||
        position > categoryCount(language))
        return false;
    languages_[static_cast<size_t>(language)].categories.insert(position, name.left(MaxNameLength));
    changed();
    emit categoryInserted(language, position);
    return true;
}

void Catalogue::removeLanguage(int language)
{
    if (!validLanguage(language))
        return;
    languages_.erase(languages_.begin() + language);
    changed();
    emit languageRemoved(language);
}

void Catalogue::removeCategory(int language, int category)
{
    if (!validCategory(language, category))
        return;
    languages_[static_cast<size_t>(language)].categories.removeAt(category);
    changed();
    emit categoryRemoved(language, category);
}

void Catalogue::moveLanguage(int from, int to)
{
    if (!validLanguage(from) || !validLanguage(to) || from == to)
        return;
    // The target is the place after the move. With A, B, C, D, moving 0 to 2 first leaves B, C, D
    // and then gives B, C, A, D. Moving to the last place works too, as it then equals the
    // shortened list's size.
    LanguageEntry entry = std::move(languages_[static_cast<size_t>(from)]);
    languages_.erase(languages_.begin() + from);
    languages_.insert(languages_.begin() + to, std::move(entry));
    changed();
    emit languageMoved(from, to);
}

void Catalogue::moveCategory(int language, int from, int to)
{
    if (!validCategory(language, from) || !validCategory(language, to) || from == to)
        return;
    languages_[static_cast<size_t>(language)].categories.move(from, to);
    changed();
    emit categoryMoved(language, from, to);
}

void Catalogue::renameLanguage(int language, const QString& name)
{
    if (!validLanguage(language))
        return;
    languages_[static_cast<size_t>(language)].name = name.left(MaxNameLength);
    changed();
    emit languageRenamed(language);
}

void Catalogue::renameCategory(int language, int category, const QString& name)
{
    if (!validCategory(language, category))
        return;
    languages_[static_cast<size_t>(language)].categories[category] = name.left(MaxNameLength);
    changed();
    emit categoryRenamed(language, category);
}

void Catalogue::clear()
{
    // readStatus_ is left alone: emptying a catalogue whose file was unreadable does not make
    // saveTo write over that file.
    languages_.clear();
    beyondLimits_.clear();
    changed();
    emit reset();
}

QString Catalogue::syntaxOfLanguage(const QString& language) const
{
    // Where two languages share a name, the first one answers; setSyntaxOfLanguage picks the same
    // one.
    for (const LanguageEntry& entry : languages_) {
        if (entry.name == language)
            return entry.synColor;
    }
    return QStringLiteral("Wrong");
}

void Catalogue::setSyntaxOfLanguage(const QString& language, const QString& syntax)
{
    for (LanguageEntry& entry : languages_) {
        if (entry.name == language) {
            // The index holds names and positions only, so it stays valid without a call to
            // changed. No signal is emitted either.
            entry.synColor = syntax;
            return;
        }
    }
}

// Finds the places where a document of this syntax and kind belongs. Names that occur twice give
// several places. With the languages C, Pascal and Other, where Pascal has Sort and Misc, "Pascal"
// and "Sort" give {1, 0}, "Pascal" and "Graphics" give {1, 1}, and the syntax "Ada" goes to Other.
const std::vector<Catalogue::Place>& Catalogue::placesFor(const QString& syntax, const QString& kind) const
{
    const int count = languageCount();
    if (!index_.built) {
        index_.categoriesByName.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const LanguageEntry& entry = languages_[static_cast<size_t>(i)];
            // The last language and each language's last category take in every stray document, so
            // they are never compared by name.
            if (i < count - 1)
                index_.languagesByName[entry.name].push_back(i);
            // The size is signed: a language without categories gives -1 as the bound, and the
            // loop does not run.
            for (int j = 0; j < entry.categories.size() - 1; ++j)
                index_.categoriesByName[static_cast<size_t>(i)][entry.categories.at(j)].push_back(j);
        }
        index_.built = true;
    }
    const auto key = std::make_pair(syntax, kind);
    auto it = index_.answers.find(key);
    if (it != index_.answers.end())
        return *it;

    std::vector<Place> places;
    if (count > 0) {
        const auto byName = index_.languagesByName.constFind(syntax);
        // The last language is not in the index, so its own name reaches it by this default as
        // well, unless an earlier language has the same name; then only the earlier ones are
        // searched.
        const std::vector<int> targets =
            byName != index_.languagesByName.cend() ? *byName : std::vector<int>{count - 1};
        for (const int i : targets) {
            // A language without categories has nowhere to put a document and adds no place, so
            // the answer may be empty.
            const int categories = categoryCount(i);
            if (categories == 0)
                continue;
            const auto& names = index_.categoriesByName[static_cast<size_t>(i)];
            const auto match = names.constFind(kind);
            if (match == names.cend()) {
                places.push_back({i, categories - 1});
            } else {
                for (const int j : *match)
                    places.push_back({i, j});
            }
        }
    }
    return *index_.answers.insert(key, std::move(places));
}

Catalogue::ReadStatus Catalogue::read(const QString& fileName)
{
    const textlines::FileLines file = textlines::readFile(fileName);
    readError_ = file.error;
    if (file.status == textlines::FileStatus::Read) {
        parseLines(file.lines);
        // Text that yields no language still counts as a catalogue when it has the header or is
        // blank: that is an empty one. The header is not required once a language was found.
        const bool header = !file.lines.isEmpty() && file.lines.first().trimmed() == QStringLiteral("[Syntax]");
        const bool blank = file.lines.join(QString()).trimmed().isEmpty();
        if (languageCount() == 0 && !header && !blank)
            readError_ = QStringLiteral("it holds no catalogue (a damaged file, or text in another encoding)");
    }
    if (file.status == textlines::FileStatus::Missing) {
        // A missing file leaves an empty catalogue that saveTo may write, whereas Unreadable
        // blocks saveTo, so the contents of a file that could not be understood are not replaced
        // by an empty list.
        clear();
        readStatus_ = ReadStatus::Missing;
    } else if (readError_.isEmpty()) {
        readStatus_ = ReadStatus::Read;
    } else {
        clear();
        readStatus_ = ReadStatus::Unreadable;
    }
    return readStatus_;
}

void Catalogue::parse(const QByteArray& text)
{
    // readStatus_ stays as the last read left it, so parsing text does not lift a block on saving.
    parseLines(textlines::split(text));
}

void Catalogue::parseLines(const QStringList& lines)
{
    struct Found
    {
        QString name;
        QString synColor;
        std::map<int, QString> categories;
    };
    // Gathered by position first, because the lines may come in any order: a category may stand
    // before its language's name. The map also sorts them, so languages at 0, 2 and 5 become 0, 1
    // and 2. Of two lines for the same place, the later wins.
    std::map<int, Found> found;
    beyondLimits_.clear();

    // The first line is the header and is passed over without a check; read looks at it.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A CR that ends a line is its line end, not part of it: a line kept as it was is written with the
        // line end of the other lines.
        QString line = lines.at(i);
        while (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QChar kind = line.at(0);
        if (kind == u'L' || kind == u'S') {
            const int language = positionAt(line, 9);
            // A position too high for the list is well formed, so its line is kept for serialize
            // to write back. One that cannot be read (-1) is dropped.
            if (language >= MaxLanguages)
                beyondLimits_ << line;
            if (language < 0 || language >= MaxLanguages)
                continue;
            if (kind == u'L')
                found[language].name = valueOf(line);
            else
                found[language].synColor = valueOf(line);
        } else if (kind == u'K') {
            const int language = positionAt(line, 5);
            const int category = positionAt(line, 9);
            if (language >= MaxLanguages || category >= MaxCategories)
                beyondLimits_ << line;
            if (language < 0 || language >= MaxLanguages || category < 0 || category >= MaxCategories)
                continue;
            // This makes an entry even where the language has no name line; such an entry is left
            // out below with its categories.
            found[language].categories[category] = valueOf(line);
        }
    }

    // Entries without a name cannot be written back; the rest keep their order without gaps.
    languages_.clear();
    for (const auto& [position, entry] : found) {
        if (entry.name.isEmpty())
            continue;
        LanguageEntry language{entry.name, entry.synColor, {}};
        for (const auto& [categoryPosition, name] : entry.categories) {
            if (!name.isEmpty())
                language.categories << name;
        }
        languages_.push_back(std::move(language));
    }
    changed();
    emit reset();
}

QByteArray Catalogue::serialize() const
{
    QString out = QStringLiteral("[Syntax]\n");
    for (int k = 0; k < languageCount() && k < MaxLanguages; ++k) {
        const LanguageEntry& language = languages_[static_cast<size_t>(k)];
        if (language.name.isEmpty())
            continue;
        // Written piece by piece: the file has a line for each of up to a thousand categories.
        const auto line = [&out, k](QLatin1StringView key, const QString& value, int category) {
            // Language 3 with category 12 named Sort becomes "Kind[ 3][12]=Sort"; a category of -1
            // leaves out the second index.
            out += key;
            out += QLatin1Char('[');
            appendTwoDigits(out, k);
            if (category >= 0) {
                out += QLatin1String("][");
                appendTwoDigits(out, category);
            }
            out += QLatin1String("]=");
            out += value;
            out += QLatin1Char('\n');
        };
        line(QLatin1StringView("Language"), language.name, -1);
        line(QLatin1StringView("SynColor"), language.synColor, -1);
        for (int i = 0; i < language.categories.size() && i < MaxCategories; ++i) {
            const QString& category = language.categories.at(i);
            // A category without a name is skipped but still uses up its index; parseLines closes
            // the gap on the next reading.
            if (!category.isEmpty())
                line(QLatin1StringView("Kind"), category, i);
        }
    }
    // Written unaltered, these lines are again beyond the limits when read, and so last through
    // repeated loading and saving.
    for (const QString& line : beyondLimits_)
        out += line + u'\n';
    return out.toUtf8();
}

void Catalogue::write(const QString& fileName) const
{
    // Unlike saveTo, this does not look at readStatus_ and writes even after an unreadable file.
    safefile::writeFile(fileName, serialize());
}

Catalogue::WriteResult Catalogue::saveTo(const QString& fileName) const
{
    // The block lasts until another read succeeds or finds no file; edits made meanwhile do not
    // lift it.
    if (readStatus_ == ReadStatus::Unreadable)
        return WriteResult::KeptUnreadable;
    return safefile::writeIfChanged(fileName, serialize()) ? WriteResult::Written : WriteResult::Unchanged;
}
