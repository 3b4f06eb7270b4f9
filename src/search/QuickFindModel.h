#pragma once

#include "store/DocumentDataSet.h"

#include <QAbstractListModel>
#include <QString>
#include <vector>

// The list of Quick Find: the documents of the whole library that a few typed words find, titles first,
// at most MostRows. Each row gives the document's title, language, category and the line of its text
// where the words are. It reads the one document data set without changing its filter or current record,
// and changes no document.
class QuickFindModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int MostRows = 10;

    enum Role { LanguageRole = Qt::UserRole + 1, CategoryRole, LineRole, IdRole, ByTitleRole };

    QuickFindModel(DocumentDataSet& documents, DocumentDataSet::Filter::Rank rank, QObject* parent = nullptr);

    // Finds the documents for text. Returns false (and lists nothing) when the library could not be read.
    bool setQuery(const QString& text);
    QString query() const { return query_; }
    // The list is made anew for the same words (a new opening: documents or the catalogue may have changed).
    bool refresh();
    // Reads ahead what the first look-up needs, so that the first key typed answers at once.
    void prepare();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    qint64 idAt(int row) const;
    // The document's whole text, as it is now (an edit not yet written included).
    QString textAt(int row) const;
    // The line of the document's text where the words are, without its line end; the first line that holds
    // every word, else the first that holds one, else the first line that is not blank.
    QString lineAt(int row) const;

    // The line of text chosen as lineAt does, for the folded words.
    static QString matchingLine(const QString& text, const QStringList& words);

private:
    struct Entry
    {
        DocumentRow row;
        bool byTitle = false;
        QString line;
    };

    DocumentDataSet& documents_;
    DocumentDataSet::Filter::Rank rank_;
    QString query_;
    std::vector<Entry> entries_;
};
