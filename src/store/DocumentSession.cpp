#include "store/DocumentSession.h"

#include "store/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

using sqlite::StoreError;

namespace {

using safefile::native;

} // namespace

DocumentSession::DocumentSession(QObject* parent) : QObject(parent), index_(store_), documents_(store_)
{
    documents_.setContentIndex(&index_);
    connect(&index_, &ContentIndex::note, this, &DocumentSession::note);
    connect(&documents_, &DocumentDataSet::aboutToPost, this, [this](bool userChange) {
        if (userChange)
            changed_ = true;
    });
    // The backup of a library as opened is written beside it while its documents are shown; a failure is said
    // once it is known (when the worker is done, or earlier when a first change waits for it).
    store_.setBackupFailureNotice(
        [this](const QString& why) { emit note(QStringLiteral("No backup could be taken: ") + why); });
    backupWatch_.setInterval(25);
    connect(&backupWatch_, &QTimer::timeout, this, [this] {
        if (store_.backupPending())
            return;
        backupWatch_.stop();
        store_.hasValidBackup();
    });
}

void DocumentSession::setBound(qint64 id)
{
    if (id == boundId_)
        return;
    boundId_ = id;
    emit boundRecordChanged(id);
}

void DocumentSession::dropDocuments()
{
    documents_.cancel();
    documents_.close();
    setBound(0);
    index_.release();
}

Outcome DocumentSession::open(const QString& path, const LeftoverAnswer& leftover)
{
    const Outcome notFound = Outcome::refused(Message(Text::FileNotFound, {path}));
    // A path without its folder names a file in the library folder; messages show it as given.
    const QString file = path.isEmpty() ? QString() : QDir(folder_).absoluteFilePath(path);
    if (path.isEmpty() || !QFileInfo::exists(file))
        return notFound;
    // Something that is there but is no file (a folder, a FIFO, a link to a device) is said as what it is.
    if (const std::optional<Text> what = DocumentStore::notAFile(file))
        return Outcome::refused(Message(Text::NotALibraryFile, {path, *what}));

    // Opening closes the library that was open, which returns it to its saved state: its index follows,
    // and the index of whichever library is open afterwards is taken up.
    const QString previous = store_.path();
    const auto followIndex = qScopeGuard([this, previous] {
        if (!previous.isEmpty() && (!store_.isOpen() || store_.path() != previous))
            ContentIndex::followClose(previous);
        if (store_.isOpen())
            index_.attach();
    });
    setBound(0);
    try {
        documents_.close();
    } catch (const ModelError&) {
        // The store is closed and returned to its saved state below; a pending edit goes with it.
        documents_.cancel();
        documents_.close();
    }
    index_.release(); // after the last edit was written, and before the file goes back
    documents_.setFilter(DocumentDataSet::Filter::none());

    DocumentStore::OpenResult result = DocumentStore::OpenResult::NotFound;
    bool storeOpened = false;
    try {
        result = store_.open(file, [&leftover, &path] {
            return leftover ? leftover(path) : DocumentStore::LeftoverBackup::KeepChanges;
        });
        storeOpened = true;
        if (result != DocumentStore::OpenResult::NotFound)
            documents_.open();
    } catch (const ModelError& error) {
        // The store that was open may still be open (it could not be closed): show its documents again.
        if (store_.isOpen() && store_.path() != file)
            documents_.open();
        else if (store_.isOpen())
            store_.closeAndRestore();
        emit storeChanged();
        // The store's own refusals name the file; a failure to read its documents (damage deeper in the
        // file) is said together with the file's name.
        if (!previous.isEmpty() && store_.path() != previous && store_.closeProblem().isEmpty())
            emit returnedToSaved();
        return Outcome::failed(storeOpened ? QStringLiteral("%1 cannot be opened: its documents cannot be read (%2).")
                                                 .arg(native(path), error.message())
                                           : error.message());
    }
    if (result == DocumentStore::OpenResult::NotFound) // gone between the look and the opening
        return notFound;

    changed_ = store_.hasLeftoverChanges();
    // The library that was open was closed on the way: what could not be done there is said first.
    if (!store_.closeProblem().isEmpty())
        emit problem(store_.closeProblem());
    else if (!previous.isEmpty())
        emit returnedToSaved();
    if (result != DocumentStore::OpenResult::OpenedReadOnly && !store_.rejectedBackup().isEmpty())
        emit problem(store_.rejectedBackup());
    else if (result != DocumentStore::OpenResult::OpenedReadOnly && !store_.backupErrorAtOpen().isEmpty())
        emit note(QStringLiteral("No backup could be taken: ") + store_.backupErrorAtOpen());
    if (store_.backupPending())
        backupWatch_.start();
    emit storeChanged();
    if (result == DocumentStore::OpenResult::OpenedReadOnly)
        return Outcome::done(Message(Text::OpenedReadOnly, {path, store_.readOnlyReason()}));
    return Outcome::done();
}

Outcome DocumentSession::verify()
{
    try {
        store_.checkFile();
        return Outcome::done();
    } catch (const ModelError& error) {
        dropDocuments();
        emit storeChanged();
        return Outcome::failed(error.message());
    }
}

void DocumentSession::post()
{
    try {
        documents_.moveBy(0);
    } catch (const ModelError&) {
        // A damaged file closes itself when it is to be written: nothing of it can be shown any more.
        if (!store_.isOpen())
            dropDocuments();
        throw;
    }
}

Outcome DocumentSession::postEdit()
{
    try {
        post();
        return Outcome::done();
    } catch (const ModelError& error) {
        return Outcome::failed(Message(Text::LastEditNotWritten), error.message());
    }
}

void DocumentSession::setFilter(const DocumentDataSet::Filter& filter)
{
    moveForOthers([&] { documents_.setFilter(filter); });
}

void DocumentSession::moveTo(int recordNumber)
{
    moveForOthers([&] { documents_.moveTo(recordNumber); });
}

void DocumentSession::moveForOthers(const std::function<void()>& move)
{
    post();
    // The record the data set says it landed on is bound; a move that lands nowhere new binds nothing.
    bool landed = false;
    const QMetaObject::Connection listening =
        connect(&documents_, &DocumentDataSet::currentChanged, this, [&landed] { landed = true; });
    const auto stopListening = qScopeGuard([&listening] { disconnect(listening); });
    move();
    if (landed)
        setBound(documents_.currentId());
}

bool DocumentSession::bind(qint64 id)
{
    if (id == 0)
        return false;
    post();
    if (!store_.isOpen()) {
        setBound(0);
        return false;
    }
    documents_.setFilter(DocumentDataSet::Filter::byId(id));
    if (!documents_.isOpen())
        documents_.open();
    const bool found = documents_.currentId() == id;
    setBound(found ? id : 0);
    return found;
}

void DocumentSession::bindCurrent()
{
    post();
    setBound(documents_.currentId());
}

void DocumentSession::resetDocuments()
{
    post();
    documents_.setFilter(DocumentDataSet::Filter::none());
    if (documents_.isOpen())
        documents_.refresh();
    documents_.first();
    setBound(0);
}

void DocumentSession::reopen(const QList<qint64>& written)
{
    post();
    if (!written.isEmpty())
        index_.written(written);
    index_.reread();
    const qint64 id = boundId_;
    if (documents_.isOpen())
        documents_.refresh();
    else if (store_.isOpen())
        documents_.open();
    setBound(id != 0 && documents_.currentId() == id ? id : 0);
}

void DocumentSession::setStoredPosition(int place, int xy)
{
    place_ = place;
    xy_ = xy;
}

Outcome DocumentSession::save(int caretOffset)
{
    place_ = documents_.recordNumber();
    xy_ = caretOffset;
    const qint64 id = boundId_;
    try {
        post();
    } catch (const ModelError& failure) {
        return Outcome::failed(Message(Text::DocumentsNotSaved), failure.message());
    }

    QString failure;
    try {
        documents_.close();
        store_.saveBackup();
        index_.saved();
    } catch (const ModelError& e) {
        failure = e.message();
    }
    if (store_.isOpen()) {
        try {
            documents_.open();
            // Back on the same record, within the same filter when it still passes (a search keeps its list).
            if (id != 0 && documents_.currentId() != id && !documents_.locate(id))
                documents_.setFilter(DocumentDataSet::Filter::byId(id));
        } catch (const ModelError& e) {
            if (failure.isEmpty())
                failure = e.message();
        }
        setBound(id != 0 && documents_.currentId() == id ? id : 0);
    } else {
        dropDocuments();
        emit storeChanged();
    }
    if (!failure.isEmpty())
        return Outcome::failed(Message(Text::DocumentsNotSaved), failure);
    changed_ = false;
    emit saved();
    return Outcome::done();
}

Outcome DocumentSession::replaceFile(const DocumentStore::FileWriter& writer)
{
    try {
        post();
    } catch (const ModelError& error) {
        return Outcome::failed(error.message());
    }
    const qint64 id = boundId_;
    // The new file holds the same documents under the same ids: the rows read of the old one stay.
    const DocumentDataSet::KeptRows kept = documents_.keepForReplacedFile();
    std::optional<QString> failure;
    std::exception_ptr unforeseen;
    try {
        store_.replaceFile(writer);
    } catch (const ModelError& error) {
        failure = error.message();
    } catch (...) {
        unforeseen = std::current_exception();
    }
    if (store_.isOpen()) {
        // The file and its backup now hold the same documents, rewritten: the content index only takes
        // the new file's stamp.
        if (!failure && !unforeseen) {
            index_.saved();
            emit saved();
        }
        if (documents_.isOpen())
            documents_.followReplacedFile(kept);
        else
            documents_.open();
        if (id != 0 && documents_.currentId() != id && !documents_.locate(id))
            documents_.setFilter(DocumentDataSet::Filter::byId(id));
        setBound(id != 0 && documents_.currentId() == id ? id : 0);
    } else {
        dropDocuments();
        emit storeChanged();
    }
    if (unforeseen)
        std::rethrow_exception(unforeseen);
    return failure ? Outcome::failed(*failure) : Outcome::done();
}

std::optional<Message> DocumentSession::saveQuestion() const
{
    if (!changed_)
        return std::nullopt;
    // Without a backup the changes are already the file's content: they cannot be dropped.
    if (store_.isOpen() && !store_.isReadOnly() && !store_.hasValidBackup())
        return Message(Text::SaveChangesWithoutBackup, {native(store_.path())});
    return Message(Text::SaveChanges);
}

Outcome DocumentSession::rememberAndPost(int caretOffset)
{
    place_ = documents_.recordNumber();
    xy_ = caretOffset;
    try {
        post();
    } catch (const ModelError& error) {
        return Outcome::failed(error.message());
    }
    return Outcome::done();
}

void DocumentSession::dropEdit()
{
    documents_.cancel();
}

void DocumentSession::returnToStoredPlace()
{
    documents_.moveTo(place_);
}

Outcome DocumentSession::close()
{
    try {
        documents_.edit();
        documents_.post();
    } catch (const ModelError&) {
        // Closing returns the file to its last save below in any case.
        documents_.cancel();
    }
    documents_.close();
    setBound(0);
    const QString path = store_.path();
    index_.release();
    const bool restored = store_.closeAndRestore();
    const QString closeProblem = store_.closeProblem();
    if (closeProblem.isEmpty())
        emit returnedToSaved();
    ContentIndex::followClose(path);
    emit storeChanged();
    if (!closeProblem.isEmpty())
        return Outcome::failed(closeProblem);
    if (!restored) // closed without a word from the store: say what is known
        return Outcome::failed(QStringLiteral("%1 could not be returned to its last saved state.").arg(native(path)));
    return Outcome::done();
}

void DocumentSession::closeKeepingChanges()
{
    try {
        documents_.moveBy(0);
    } catch (const ModelError&) {
        documents_.cancel();
    }
    documents_.close();
    setBound(0);
    index_.release();
    store_.closeKeepingBackup();
}

qint64 DocumentSession::importDocuments(const std::function<qint64(sqlite::Database&)>& merge)
{
    post();
    if (!store_.isOpen())
        throw StoreError(QStringLiteral("No database is open."));
    store_.verify();
    sqlite::Database& db = store_.database();
    auto highest = db.prepare("SELECT coalesce(max(id), 0) FROM data");
    const qint64 before = highest.step() ? highest.integer(0) : 0;
    highest.reset();
    const qint64 added = merge(db);
    if (added > 0) {
        changed_ = true;
        // The merged documents are the rows after the highest id there was: the content index reads them.
        QList<qint64> ids;
        auto merged = db.prepare("SELECT id FROM data WHERE id > ?1 ORDER BY id");
        merged.bind(1, before);
        while (merged.step())
            ids << merged.integer(0);
        index_.written(ids);
    }
    return added;
}

qint64 DocumentSession::addDocument(const QString& syntax, const QString& kind)
{
    post();
    if (!store_.isOpen())
        throw StoreError(QStringLiteral("No database is open."));
    store_.verify();
    auto insert = store_.database().prepare(
        "INSERT INTO data(keywords, syntax, kind, title, content) VALUES('', ?1, ?2, ?3, '')");
    insert.bind(1, syntax).bind(2, kind).bind(3, QStringLiteral("New Document"));
    insert.run();
    // Ids only grow and this program is the only writer: the newest id is the new document's.
    auto newest = store_.database().prepare("SELECT id FROM data ORDER BY id DESC LIMIT 1");
    const qint64 id = newest.step() ? newest.integer(0) : 0;
    changed_ = true;
    index_.written(QList<qint64>{id});
    return id;
}

void DocumentSession::deleteDocuments(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    post();
    store_.verify();
    {
        sqlite::Transaction transaction(store_.database());
        auto remove = store_.database().prepare("DELETE FROM data WHERE id = ?1");
        for (const qint64 id : ids) {
            remove.bind(1, id);
            remove.run();
            remove.reset();
        }
        transaction.commit();
    }
    changed_ = true;
    index_.written(ids);
    documents_.dropRows(ids);
    if (ids.contains(boundId_))
        setBound(0);
}

void DocumentSession::setField(const QList<qint64>& ids, Field field, const QString& value, const QString* onlyWhere)
{
    if (ids.isEmpty())
        return;
    post();
    store_.verify();
    static const char* const plain[] = {"UPDATE data SET title = ?1 WHERE id = ?2",
                                        "UPDATE data SET syntax = ?1 WHERE id = ?2",
                                        "UPDATE data SET kind = ?1 WHERE id = ?2"};
    static const char* const guarded[] = {"UPDATE data SET title = ?1 WHERE id = ?2 AND title = ?3",
                                          "UPDATE data SET syntax = ?1 WHERE id = ?2 AND syntax = ?3",
                                          "UPDATE data SET kind = ?1 WHERE id = ?2 AND kind = ?3"};
    const int column = static_cast<int>(field);
    {
        sqlite::Transaction transaction(store_.database());
        auto update = store_.database().prepare(onlyWhere ? guarded[column] : plain[column]);
        for (const qint64 id : ids) {
            update.bind(1, value).bind(2, id);
            if (onlyWhere)
                update.bind(3, *onlyWhere);
            update.run();
            update.reset();
        }
        transaction.commit();
    }
    changed_ = true;
    index_.touched();
    documents_.updateRows(QSet<qint64>(ids.begin(), ids.end()), [&](DocumentRow& row) {
        QString& held = field == Field::Title ? row.title : field == Field::Syntax ? row.syntax : row.kind;
        if (!onlyWhere || held == *onlyWhere)
            held = value;
    });
}

void DocumentSession::fileDocument(qint64 id, const QString& syntax, const QString& kind)
{
    post();
    store_.verify();
    auto update = store_.database().prepare("UPDATE data SET syntax = ?1, kind = ?2 WHERE id = ?3");
    update.bind(1, syntax).bind(2, kind).bind(3, id);
    update.run();
    changed_ = true;
    index_.touched();
    documents_.updateRows({id}, [&](DocumentRow& row) {
        row.syntax = syntax;
        row.kind = kind;
    });
}
