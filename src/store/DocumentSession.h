#pragma once

#include "language/Outcome.h"
#include "store/ContentIndex.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// The open library: the store with its backup, the one document data set, the index of the documents'
// text, the document-changed flag and the stored position (record number and caret offset). It is the
// only code that opens, saves, closes, switches or reopens the store, and it tells the index of every
// write. It never asks or tells the user anything: it returns what came of each step (Outcome), and the
// window says it and asks the questions.
//
// Invariant: the editor is bound to exactly one current record, or to none, and then it is empty and
// locked. boundRecordChanged() tells the editor which; a bound record is always the data set's current
// record, and edits are taken only while a record is bound. The data set is moved only by the session:
// others move it through setFilter() and moveTo(), which bind the record they land on.
class DocumentSession : public QObject
{
    Q_OBJECT
public:
    explicit DocumentSession(QObject* parent = nullptr);

    DocumentStore& store() { return store_; }
    const DocumentStore& store() const { return store_; }
    DocumentDataSet& documents() { return documents_; }
    ContentIndex& contentIndex() { return index_; }
    bool isOpen() const { return store_.isOpen(); }
    // The library folder: a library path given without a folder names a file there.
    void setFolder(const QString& folder) { folder_ = folder; }

    // Decides about the backup that a run which did not close left beside the library at path.
    using LeftoverAnswer = std::function<DocumentStore::LeftoverBackup(const QString& path)>;

    // Opens the store at path, closing the one that was open. Refused when there is no such file (nothing
    // else changes); Failed with the store's reason (another copy holds it, damaged); Done with a note when
    // it opened read-only. leftover decides about a backup left by a run that did not close; without it the
    // changes are kept. All documents, none bound.
    Outcome open(const QString& path, const LeftoverAnswer& leftover = {});
    // Awaits the full check of the file begun at open; a damaged file is closed untouched: Failed. (The backup
    // begun at open may still be being written: every change waits for it.)
    Outcome verify();

    // Makes the record with this id current and bound, posting the pending edit first (throws
    // ModelError when that fails, and then nothing changes). A record that is gone binds none.
    bool bind(qint64 id);
    qint64 boundId() const { return boundId_; }
    // Binds the data set's current record, posting the pending edit of the bound one first (throws
    // ModelError): a row of the search grid that is current but not shown was chosen.
    void bindCurrent();
    // Writes the pending edit of the bound record. Throws ModelError.
    void post();
    // Writes the pending edit before the editor leaves its record; when it cannot (Failed, with the
    // reason), the record stays bound.
    Outcome postEdit();
    // Moves the data set for others (the search grid, the stored position at start), posting first
    // (throws like post()), and binds the record it lands on.
    void setFilter(const DocumentDataSet::Filter& filter);
    void moveTo(int recordNumber);
    // All documents from the first, none bound: ready for a rebuild of the tree.
    void resetDocuments();
    // Reads the documents anew after the file was changed behind the data set (merge, compaction),
    // keeping the filter and the bound record. The documents written are named when known; otherwise
    // the index of their text is rebuilt unless the file is as it expects.
    void reopen(const QList<qint64>& written = {});

    // Replaces the library file with one that writer makes from it (a compacted copy), which becomes the
    // saved state too (DocumentStore::replaceFile): posts first, then reads the documents anew on the same
    // record. Failed with the reason when the edit could not be posted or the file could not be replaced
    // (the file is then as it was, and the documents are shown again, or the store was closed).
    Outcome replaceFile(const DocumentStore::FileWriter& writer);

    // Adds documents from elsewhere: merge writes them through the connection, all or none, and returns how
    // many it added. The pending edit is posted first; added documents mark the library changed. The data
    // set does not show them until it is read anew (resetDocuments). Throws ModelError.
    qint64 importDocuments(const std::function<qint64(sqlite::Database&)>& merge);

    // Changes to documents beside the editor, each written at once (binding every value) and marking
    // the library changed. A pending edit is posted first. Throw ModelError.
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
    // flag when Done; when Failed (with the reason), a pending edit stays pending.
    Outcome save(int caretOffset);

    // The question to ask before the changes could be dropped (Yes saves, No goes on, Cancel stays);
    // none when nothing changed. Where no backup exists the changes cannot be dropped, and it says so.
    std::optional<Message> saveQuestion() const;

    // The close query's first step: remembers the position and writes the pending edit. Failed, with the
    // reason alone, when the edit cannot be written; the window then asks whether to close without it
    // (dropEdit()). Before the save question the data set goes back to the remembered record
    // (returnToStoredPlace()).
    Outcome rememberAndPost(int caretOffset);
    void dropEdit();
    void returnToStoredPlace();

    // Closes for good: the file goes back to its last saved state and the backup is deleted. Failed, with
    // what could not be done, when the file could not be returned to its saved state.
    Outcome close();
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
    // Something went wrong beside the operation asked for (the library that was open could not be returned
    // to its saved state, a backup was not put back): the window shows it as an error.
    void problem(const QString& reason);

private:
    void setBound(qint64 id);
    // Runs a move of the data set asked for by others and binds the record it reports as its new current one.
    void moveForOthers(const std::function<void()>& move);
    // Drops the data set after the store closed itself (a damaged file).
    void dropDocuments();

    QString folder_;
    DocumentStore store_;
    ContentIndex index_;
    DocumentDataSet documents_;
    // Looks, while the backup of the library as opened is being written, for the moment it is done.
    QTimer backupWatch_;
    qint64 boundId_ = 0;
    bool changed_ = false;
    int place_ = 1;
    int xy_ = 1;
};
