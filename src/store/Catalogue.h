#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

// One language of the catalogue: its name (the documents' syntax column), the syntax name that picks
// its highlighter, and its categories (the documents' kind column) in tree order.
struct LanguageEntry
{
    QString name;
    QString synColor;
    QStringList categories;
};

// The language table: up to 29 languages of up to 29 categories each (the catalogue file numbers them
// with two digits), read from and written to the catalogue file. Every change is announced, so that
// the tree binding can follow it; the table itself is changed only through these operations, which keep
// the counts and the limits.
class Catalogue : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLanguages = 29;
    static constexpr int MaxCategories = 29;
    static constexpr int MaxNameLength = 86;

    // Where a document is filed: a language and one of its categories.
    struct Place
    {
        int language = 0;
        int category = 0;
        bool operator==(const Place&) const = default;
    };

    enum class ReadStatus { Read, Missing, Unreadable };
    enum class WriteResult { Written, Unchanged, KeptUnreadable };

    explicit Catalogue(QObject* parent = nullptr);

    int languageCount() const { return static_cast<int>(languages_.size()); }
    const LanguageEntry& language(int language) const { return languages_.at(static_cast<size_t>(language)); }
    int categoryCount(int language) const;
    QString languageName(int language) const;
    QString categoryName(int language, int category) const;

    // Editing. Inserting fails (returns false) at the limit of 29; positions out of range do nothing.
    bool insertLanguage(int position, const QString& name, const QString& synColor);
    bool insertCategory(int language, int position, const QString& name);
    void removeLanguage(int language);
    void removeCategory(int language, int category);
    void moveLanguage(int from, int to);
    void moveCategory(int language, int from, int to);
    void renameLanguage(int language, const QString& name);
    void renameCategory(int language, int category, const QString& name);
    void clear();

    // The syntax name of the first language named language, or "Wrong".
    QString syntaxOfLanguage(const QString& language) const;
    void setSyntaxOfLanguage(const QString& language, const QString& syntax);

    // The one filing rule: the places of a document of this language and category. Every language but
    // the last whose name equals syntax exactly, else the last language; within each, every category but
    // the last whose name equals kind, else the last category. Languages without categories give no
    // place. Answers are remembered until the table changes.
    const std::vector<Place>& placesFor(const QString& syntax, const QString& kind) const;

    // Loads the catalogue file. Lines that cannot be placed are skipped (those of positions beyond the limits
    // are kept to be written back after the rest), and languages and categories
    // are numbered from 0 without gaps. A file that exists but cannot be read, or that holds bytes but
    // neither the catalogue header nor any language (binary, or another encoding), is Unreadable: the
    // catalogue is then empty and the file is never written over (see saveTo).
    ReadStatus read(const QString& fileName);
    // Why the last read found the file unreadable.
    QString readError() const { return readError_; }
    ReadStatus readStatus() const { return readStatus_; }
    void parse(const QByteArray& text);
    QByteArray serialize() const;
    // Writes the catalogue file anew, replacing it only once the new content is complete. Throws
    // sqlite::StoreError when it cannot.
    void write(const QString& fileName) const;
    // The shutdown write: leaves a file that was unreadable at start alone, and a file that already
    // holds this content untouched. Throws sqlite::StoreError when a needed write fails.
    WriteResult saveTo(const QString& fileName) const;

signals:
    // The whole table was replaced.
    void reset();
    void languageInserted(int language);
    void languageRemoved(int language);
    void languageMoved(int from, int to);
    void languageRenamed(int language);
    void categoryInserted(int language, int category);
    void categoryRemoved(int language, int category);
    void categoryMoved(int language, int from, int to);
    void categoryRenamed(int language, int category);

private:
    bool validLanguage(int language) const { return language >= 0 && language < languageCount(); }
    bool validCategory(int language, int category) const
    {
        return validLanguage(language) && category >= 0 && category < categoryCount(language);
    }
    void changed();
    void parseLines(const QStringList& lines);

    std::vector<LanguageEntry> languages_;
    // The file's lines of languages and categories at positions beyond the limits: not shown, written back
    // as they were, so that a file made elsewhere keeps them.
    QStringList beyondLimits_;
    ReadStatus readStatus_ = ReadStatus::Missing;
    QString readError_;

    // The filing rule's index and answers, made on first use after a change.
    struct Index
    {
        bool built = false;
        QHash<QString, std::vector<int>> languagesByName;
        std::vector<QHash<QString, std::vector<int>>> categoriesByName;
        QHash<std::pair<QString, QString>, std::vector<Place>> answers;
    };
    mutable Index index_;
};
