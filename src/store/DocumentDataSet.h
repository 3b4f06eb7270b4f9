#pragma once

#include "store/Sqlite.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ContentIndex;
class DocumentStore;

// The light columns of one document; its content is read only while it is the current record.
struct DocumentRow
{
    qint64 id = 0;
    QString title;
    QString syntax;
    QString kind;
    QString keywords;
};

// The one data set over the documents table, shared by the tree, the editor and the search grid.
//
// It holds the rows that pass its filter in id order and a cursor on one of them. While in edit mode it
// keeps the pending content of the current record, which is written when the record is posted; moving,
// filtering, refreshing and closing post first.
//
// The light columns of every document are read once and kept while the file is unchanged (any row
// written through the store's connection, or a commit by another, makes the next filter read them
// anew), so that a filter typed key by key never goes back to the file.
class DocumentDataSet : public QObject
{
    Q_OBJECT
public:
    // Which documents pass. Texts compare ignoring letter case in every script (both sides case-folded);
    // they are values, never part of a statement or a pattern: quotes, % and _ are ordinary characters.
    struct Filter
    {
        enum class Kind {
            None,             // every document
            Id,               // the document with this id
            Keyword,          // keywords equal to the keyword, or a title that contains it
            LanguageCategory, // syntax equal to the language and kind equal to the category; empty: not compared
            Content           // as Keyword, or a text that contains the keyword; and as LanguageCategory
        };
        // Where a document of this language and category stands in the list (smaller first); documents
        // of one place stand in id order.
        using Rank = std::function<int(const QString& syntax, const QString& kind)>;

        Kind kind = Kind::None;
        qint64 id = 0;
        QString keyword;
        QString language;
        QString category;
        Rank rank; // Content only; without it, id order

        static Filter none() { return {}; }
        static Filter byId(qint64 id) { return {Kind::Id, id, {}, {}, {}, {}}; }
        static Filter byKeyword(const QString& keyword) { return {Kind::Keyword, 0, keyword, {}, {}, {}}; }
        static Filter byLanguageCategory(const QString& language, const QString& category)
        {
            return {Kind::LanguageCategory, 0, {}, language, category, {}};
        }
        static Filter byContent(const QString& keyword, const QString& language, const QString& category,
                                Rank rank = {})
        {
            return {Kind::Content, 0, keyword, language, category, std::move(rank)};
        }
        // The order is not compared.
        bool operator==(const Filter& other) const
        {
            return kind == other.kind && id == other.id && keyword == other.keyword && language == other.language &&
                   category == other.category;
        }
    };

    // The form in which texts are compared: letter case folded for every script.
    static QString fold(const QString& text) { return text.toCaseFolded(); }

    explicit DocumentDataSet(DocumentStore& store, QObject* parent = nullptr);

    // The index that finds the documents' texts for Content filters and learns of every posted text.
    // Without one, a Content filter compares keywords and titles only.
    void setContentIndex(ContentIndex* index) { contentIndex_ = index; }

    void open();
    void close();
    // Reads the rows anew from the file, keeping the filter and the current record.
    void refresh();
    // The file is about to be replaced by a copy of the same documents (a compaction): which of the rows kept
    // are the file's as it stands. Once the copy is in place, followReplacedFile keeps those as the copy's,
    // without reading them again; the others are read again when next needed, as they would have been.
    struct KeptRows
    {
        bool table = false;
        bool lookUp = false;
    };
    KeptRows keepForReplacedFile();
    void followReplacedFile(KeptRows kept);
    bool isOpen() const { return open_; }

    // Replaces the filter in force; the first row that passes becomes current. A pending edit is posted
    // first; when that or the reading fails (sqlite::StoreError), the filter and the rows stay as they were.
    void setFilter(const Filter& filter);
    Filter filter() const { return filter_; }

    int recordCount() const { return static_cast<int>(index_.size()); }
    // The row at a 0-based position among the rows that pass the filter.
    const DocumentRow& row(int position) const { return table_.rows[static_cast<size_t>(index_[position])]; }
    // 1-based; 0 when there is no current record.
    int recordNumber() const { return eof() ? 0 : cursor_ + 1; }
    bool eof() const { return !open_ || cursor_ < 0 || cursor_ >= recordCount(); }
    void first();
    void next();
    void moveBy(int count);
    void moveTo(int recordNumber);
    // Makes the row with this id current when it passes the filter; returns whether it does.
    bool locate(qint64 id);

    const DocumentRow* current() const { return eof() ? nullptr : &row(cursor_); }
    qint64 currentId() const { return eof() ? 0 : row(cursor_).id; }
    // The current record's content, or its pending content while it is being edited.
    QString content();
    // The same as UTF-8, a large text read without a UTF-16 copy (bytes that are no valid UTF-8 are
    // replaced as content() replaces them).
    QByteArray contentUtf8();

    // Edit mode; the pending text is the record's own until one is set.
    void edit();
    bool isEditing() const { return editing_; }
    bool hasUserChange() const { return userChange_; }
    // Makes text the pending content of the current record (entering edit mode).
    void setPendingContent(const QString& text);
    // Marks the current record as changed by the user, its pending content to be taken from source when
    // it is needed (the editor's text: a large document is not copied at every key press). The source
    // gives UTF-8, which is written as it is: a large text is not converted on its way into the file.
    void setPendingSource(std::function<QByteArray()> source);
    void post();
    // Drops the pending edit of the current record.
    void cancel();

    // One document a look-up found: its light columns, and whether its title holds every word.
    struct Found
    {
        DocumentRow row;
        bool byTitle = false;
    };
    // Looks for documents in the whole library, whatever the filter in force, leaving the filter, the rows
    // and the current record as they are. The words of text (parted at white space) compare ignoring letter
    // case. First come the documents whose title holds every word (a title equal to text, then one that
    // begins with it, then the others), then those whose title, keywords and text hold every word between
    // them; texts are searched only for a text with a word of three or more characters, through the content
    // index. Each group in rank order (id order without a rank); at most `most` documents in all.
    std::vector<Found> lookUp(const QString& text, int most, const Filter::Rank& rank);
    // The rank order kept for look-ups is made anew at the next one (the catalogue may have changed).
    void forgetLookUpOrder();
    // Makes ready what look-ups keep (the light columns read and folded, the rank order), so that the next
    // one answers at once. Throws sqlite::StoreError when the library cannot be read.
    void prepareLookUp(const Filter::Rank& rank);
    // The text of a document: its pending content while it is the current record being edited, else the
    // file's; its first `most` characters (negative: all of it). Empty when there is no such document.
    QString textOf(qint64 id, qsizetype most = -1);

    // Keeps the rows in step with changes written to the store beside the data set: a row's light
    // columns changed, or rows were deleted (the cursor stays on its record, or moves to the next).
    void updateRows(const QSet<qint64>& ids, const std::function<void(DocumentRow&)>& change);
    void dropRows(const QList<qint64>& ids);

signals:
    // The rows that pass are about to be replaced, and have been (opening, filtering, refreshing, closing).
    void rowsAboutToChange();
    void rowsChanged();
    // The current record changed, or the data set was opened or reopened.
    void currentChanged();
    // The current record is about to be written; userChange tells whether it carries an edit.
    void aboutToPost(bool userChange);

private:
    // Light columns read from the file: every document's in id order (complete), or the one an id
    // filter asked for.
    struct Table
    {
        // The texts with their letter case folded: the titles and the keywords each in one buffer (row
        // i's text ends where row i + 1's begins), every language and category name once.
        struct Folded
        {
            bool made = false;
            QString titles;
            std::vector<qsizetype> titleEnds;
            QString keywords;
            std::vector<qsizetype> keywordEnds;
            QStringList names;
            std::vector<int> syntax; // positions in names
            std::vector<int> kind;
            // Look-ups: the rows in rank order, and each row's place in it; made on the first look-up.
            std::vector<int> ranked;
            std::vector<int> rankPlace;
        };
        std::vector<DocumentRow> rows;
        bool complete = false;
        sqlite::Database::ChangeStamp stamp;
        Folded folded; // made on the first filter that compares texts
    };

    // Makes the rows that pass filter the data set's rows, reading the file only when the kept table
    // cannot answer (or always, with reread), and puts the cursor on the row of keepId or the first row.
    void select(const Filter& filter, bool reread, qint64 keepId);
    bool tableIsCurrent();
    void absorbOwnWrite();
    Table readAll();
    Table readOne(qint64 id);
    static void foldTable(Table& table);
    std::vector<int> passing(Table& table, const Filter& filter);
    // The rows that pass a Content filter, in its order.
    std::vector<int> passingContent(Table& table, const Filter& filter);
    void moveCursor(int index);
    // The kept table when it is current, else one read for look-ups and kept while the file is unchanged.
    Table& lookUpTable();
    static void rankTable(Table& table, const Filter::Rank& rank);

    DocumentStore& store_;
    ContentIndex* contentIndex_ = nullptr;
    Table table_;
    Table lookUpTable_;      // while table_ holds fewer rows or is out of step with the file
    std::vector<int> index_; // the rows that pass: positions in table_.rows, in id order or the filter's rank
    Filter filter_;
    int cursor_ = -1;
    bool open_ = false;
    bool editing_ = false;
    bool userChange_ = false;
    bool pendingSet_ = false; // pending_ or pendingSource_ holds the pending text; else it is the record's
    QString pending_;
    std::function<QByteArray()> pendingSource_;
    // The text of the current record as last read or written, unless it is longer than kMostKept
    // characters: a huge text is read anew when it is asked for, rather than held beside the editor's copy.
    static constexpr qsizetype kMostKept = 1 << 20;
    qint64 contentId_ = 0;
    QString content_;
};
