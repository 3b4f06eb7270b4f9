#pragma once

#include "store/ContentIndex.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class Prompts;

// The open library: the store with its backup, the one document data set, the index of the documents'
// text, the document-changed flag and the stored position (record number and caret offset). It is the
// only code that opens, saves, asks to save, closes, switches or reopens the store, and it tells the
// index of every write.
//
// Invariant: the editor is bound to exactly one current record, or to none, and then it is empty and
// locked. boundRecordChanged() tells the editor which; a bound record is always the data set's current
// record, and edits are taken only while a record is bound.
class DocumentSession : public QObject
{
    Q_OBJECT
public:
    enum class Decision { GoOn, Stop };

    explicit DocumentSession(Prompts& prompts, QObject* parent = nullptr);

    DocumentStore& store() { return store_; }
    const DocumentStore& store() const { return store_; }
    DocumentDataSet& documents() { return documents_; }
    ContentIndex& contentIndex() { return index_; }
    bool isOpen() const { return store_.isOpen(); }
    // The library folder: a library path given without a folder names a file there.
    void setFolder(const QString& folder) { folder_ = folder; }

    // Opens the store at path, closing the one that was open. Says why when it cannot (not found,
    // another copy holds it, damaged), says so when it opens read-only, and asks what to do with a
    // backup that a run which did not close left beside it. All documents, none bound.
    bool open(const QString& path);
    // Asked before a file is opened, to turn a library of another format into one of this version: false when
    // the file is not to be opened (the user declined, or the conversion failed and said why).
    using Converter = std::function<bool(const QString& path)>;
    void setConverter(Converter converter) { converter_ = std::move(converter); }
    // Awaits the full check of the file begun at open; a damaged file is closed untouched and reported.
    // Returns false when the store was closed.
    bool verify();

    // Makes the record with this id current and bound, posting the pending edit first (throws
    // sqlite::StoreError when that fails, and then nothing changes). A record that is gone binds none.
    bool bind(qint64 id);
    qint64 boundId() const { return boundId_; }
    // Binds the data set's current record, posting the pending edit of the bound one first (throws
    // sqlite::StoreError): a row of the search grid that is current but not shown was chosen.
    void bindCurrent();
    // Writes the pending edit of the bound record. Throws sqlite::StoreError.
    void post();
    // Writes the pending edit before the editor leaves its record; when it cannot, says why and returns
    // false, and the record stays bound.
    bool postOrSay();
    // All documents from the first, none bound: ready for a rebuild of the tree.
    void resetDocuments();
    // Reads the documents anew after the file was changed behind the data set (merge, compaction),
    // keeping the filter and the bound record. The documents written are named when known; otherwise
    // the index of their text is rebuilt unless the file is as it expects.
    void reopen(const QList<qint64>& written = {});

    // Replaces the library file with one that writer makes from it (a compacted copy), which becomes the
    // saved state too (DocumentStore::replaceFile): posts first, then reads the documents anew on the same
    // record. Throws sqlite::StoreError; the file is then as it was, and the documents are shown again.
    void replaceFile(const DocumentStore::FileWriter& writer);

    // Adds documents from elsewhere: merge writes them through the connection, all or none, and returns how
    // many it added. The pending edit is posted first; added documents mark the library changed. The data
    // set does not show them until it is read anew (resetDocuments). Throws sqlite::StoreError.
    qint64 importDocuments(const std::function<qint64(sqlite::Database&)>& merge);

    // Changes to documents beside the editor, each written at once (binding every value) and marking
    // the library changed. A pending edit is posted first. Throw sqlite::StoreError.
    enum class Field { Title, Syntax, Kind };
    // A new empty document of this language and category, titled "New Document"; returns its id.
    qint64 addDocument(const QString& syntax, const QString& kind);
    void deleteDocuments(const QList<qint64>& ids);
    // Sets the field of these records to value; with onlyWhere, only in those whose field holds it.
    void setField(const QList<qint64>& ids, Field field, const QString& value, const QString* onlyWhere = nullptr);
    // Files the document under this language and category, both in one write.
    void fileDocument(qint64 id, const QString& syntax, const QString& kind);

    bool documentChanged() const { return changed_; }
    void setDocumentChanged(bool changed) { changed_ = changed; }

    // The stored position: the record number and the caret offset, remembered by saving and at the close
    // query, written to the settings file and restored at start.
    int place() const { return place_; }
    int xy() const { return xy_; }
    void setStoredPosition(int place, int xy);

    // Makes the backup equal to the file: posts, closes, copies, reopens on the same record. Clears the
    // flag on success; otherwise the reason is in *error and a pending edit stays pending.
    bool save(int caretOffset, QString* error);

    // The save prompt. save runs the whole save (the view's, which keeps the caret); it returns true
    // when it saved. Where no backup exists the changes cannot be dropped, and the question says so.
    Decision askToSave(const std::function<bool()>& save);

    // The close query: remembers the position, posts (asking whether to close without an edit that cannot
    // be written), returns to the remembered record and asks to save.
    Decision closeQuery(int caretOffset, const std::function<bool()>& save);

    // Closes for good: the file goes back to its last saved state and the backup is deleted. Returns what
    // could not be done, one line each.
    QStringList close();
    // Ends without dropping anything: the pending edit is written and the backup stays, so that the next
    // start offers to restore it.
    void closeKeepingChanges();

signals:
    // The editor shows this record now (0: none; the editor is empty and locked).
    void boundRecordChanged(qint64 id);
    // A store was opened (read-only or not) or closed.
    void storeChanged();
    // A note for the status bar.
    void note(const QString& text);
    // The library's content became its saved state (a save, a compaction): what is saved with it follows.
    void saved();
    // The library that was open went back to its saved state (closed without saving): what is saved with it
    // goes back too.
    void returnedToSaved();

private:
    void setBound(qint64 id);
    // Drops the data set after the store closed itself (a damaged file).
    void dropDocuments();
    DocumentStore::LeftoverBackup askAboutLeftover(const QString& path);

    Prompts& prompts_;
    QString folder_;
    Converter converter_;
    DocumentStore store_;
    ContentIndex index_;
    DocumentDataSet documents_;
    qint64 boundId_ = 0;
    bool changed_ = false;
    int place_ = 1;
    int xy_ = 1;
    int operating_ = 0; // while the session moves the data set itself, it binds explicitly
};
