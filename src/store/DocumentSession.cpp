#include "store/DocumentSession.h"

#include "language/Prompts.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

using sqlite::StoreError;

namespace {

// Counts the session's own moves of the data set while it lives.
class Operating
{
public:
    explicit Operating(int& depth) : depth_(depth) { ++depth_; }
    Operating(const Operating&) = delete;
    Operating& operator=(const Operating&) = delete;
    ~Operating() { --depth_; }

private:
    int& depth_;
};

using safefile::native;

} // namespace

DocumentSession::DocumentSession(Prompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts), index_(store_), documents_(store_)
{
    documents_.setContentIndex(&index_);
    connect(&index_, &ContentIndex::note, this, &DocumentSession::note);
    connect(&documents_, &DocumentDataSet::aboutToPost, this, [this](bool userChange) {
        if (userChange)
            changed_ = true;
    });
    // Moves made by others (the search grid) bind the record they land on.
    connect(&documents_, &DocumentDataSet::currentChanged, this, [this] {
        if (operating_ == 0)
            setBound(documents_.currentId());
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
    Operating operating(operating_);
    documents_.cancel();
    documents_.close();
    setBound(0);
    index_.release();
}

bool DocumentSession::open(const QString& path)
{
    const auto notFound = [&] {
        prompts_.ShowBilingualMessage(QStringLiteral("File ") + path + QStringLiteral(" not found."),
                                      QStringLiteral("文件 ") + path + QStringLiteral(" 不存在"), MessageLayout::Ok);
        return false;
    };
    // A path without its folder names a file in the library folder; messages show it as given.
    const QString file = path.isEmpty() ? QString() : QDir(folder_).absoluteFilePath(path);
    if (path.isEmpty() || !QFileInfo::exists(file))
        return notFound();
    if (const QString what = DocumentStore::notAFile(file); !what.isEmpty()) {
        prompts_.showError(
            QStringLiteral("%1 is %2, not a library file. Choose the library's .dat file.").arg(native(path), what));
        return false;
    }
    if (converter_ && !converter_(file))
        return false;

    Operating operating(operating_);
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
    } catch (const StoreError&) {
        // The store is closed and returned to its saved state below; a pending edit goes with it.
        documents_.cancel();
        documents_.close();
    }
    index_.release(); // after the last edit was written, and before the file goes back
    documents_.setFilter(DocumentDataSet::Filter::none());

    DocumentStore::OpenResult result = DocumentStore::OpenResult::NotFound;
    bool storeOpened = false;
    try {
        result = store_.open(file, [this, &path] { return askAboutLeftover(path); });
        storeOpened = true;
        if (result != DocumentStore::OpenResult::NotFound)
            documents_.open();
    } catch (const StoreError& error) {
        // The store that was open may still be open (it could not be closed): show its documents again.
        if (store_.isOpen() && store_.path() != file)
            documents_.open();
        else if (store_.isOpen())
            store_.closeAndRestore();
        // The store's own refusals name the file; a failure to read its documents (damage deeper in the
        // file) is said together with the file's name.
        prompts_.showError(storeOpened ? QStringLiteral("%1 cannot be opened: its documents cannot be read (%2).")
                                             .arg(native(path), error.message())
                                       : error.message());
        emit storeChanged();
        return false;
    }
    if (result == DocumentStore::OpenResult::NotFound) // gone between the look and the opening
        return notFound();

    changed_ = store_.hasLeftoverChanges();
    if (result == DocumentStore::OpenResult::OpenedReadOnly) {
        prompts_.ShowBilingualMessage(
            QStringLiteral("The database ") + path +
                QStringLiteral(" is read-only. It has been opened for reading, and the documents are locked.") +
                QStringLiteral("\n\n") + store_.readOnlyReason(),
            QStringLiteral("数据库 ") + path + QStringLiteral(" 是只读文件，已以只读方式打开，文档已锁定。") +
                QStringLiteral("\n\n") + store_.readOnlyReason(),
            MessageLayout::Ok);
    } else if (!store_.backupError().isEmpty()) {
        emit note(QStringLiteral("No backup could be taken: ") + store_.backupError());
    }
    emit storeChanged();
    return true;
}

DocumentStore::LeftoverBackup DocumentSession::askAboutLeftover(const QString& path)
{
    const Answer answer = prompts_.ShowBilingualMessage(
        QStringLiteral("Codicarta did not close normally the last time it used ") + path +
            QStringLiteral(", and the documents hold changes that were not saved.\n"
                           "Restore the last saved state? Yes drops those changes; No keeps them, not yet "
                           "saved, so that you can save them."),
        QStringLiteral("上次使用 ") + path +
            QStringLiteral(" 时 Codicarta 没有正常关闭，文档中有未保存的修改。\n"
                           "恢复到上次保存的状态吗? 选“是”放弃这些修改；选“否”保留它们（尚未保存），可以再保存。"),
        MessageLayout::YesNo);
    return answer == Answer::Yes ? DocumentStore::LeftoverBackup::Restore : DocumentStore::LeftoverBackup::KeepChanges;
}

bool DocumentSession::verify()
{
    try {
        store_.verify();
        return true;
    } catch (const StoreError& error) {
        dropDocuments();
        prompts_.showError(error.message());
        emit storeChanged();
        return false;
    }
}

void DocumentSession::post()
{
    try {
        documents_.moveBy(0);
    } catch (const StoreError&) {
        // A damaged file closes itself when it is to be written: nothing of it can be shown any more.
        if (!store_.isOpen())
            dropDocuments();
        throw;
    }
}

bool DocumentSession::postOrSay()
{
    try {
        post();
        return true;
    } catch (const StoreError& error) {
        prompts_.ShowBilingualMessage(QStringLiteral("The last edit could not be written.\n\n") + error.message(),
                                      QStringLiteral("最后的修改无法写入。\n\n") + error.message(), MessageLayout::Ok);
        return false;
    }
}

bool DocumentSession::bind(qint64 id)
{
    if (id == 0)
        return false;
    post();
    Operating operating(operating_);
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
    Operating operating(operating_);
    documents_.setFilter(DocumentDataSet::Filter::none());
    if (documents_.isOpen())
        documents_.refresh();
    documents_.first();
    setBound(0);
}

void DocumentSession::reopen(const QList<qint64>& written)
{
    post();
    Operating operating(operating_);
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

bool DocumentSession::save(int caretOffset, QString* error)
{
    place_ = documents_.recordNumber();
    xy_ = caretOffset;
    const qint64 id = boundId_;
    try {
        post();
    } catch (const StoreError& failure) {
        *error = failure.message();
        return false;
    }

    Operating operating(operating_);
    QString failure;
    try {
        documents_.close();
        store_.saveBackup();
        index_.saved();
    } catch (const StoreError& e) {
        failure = e.message();
    }
    if (store_.isOpen()) {
        try {
            documents_.open();
            // Back on the same record, within the same filter when it still passes (a search keeps its list).
            if (id != 0 && documents_.currentId() != id && !documents_.locate(id))
                documents_.setFilter(DocumentDataSet::Filter::byId(id));
        } catch (const StoreError& e) {
            if (failure.isEmpty())
                failure = e.message();
        }
        setBound(id != 0 && documents_.currentId() == id ? id : 0);
    } else {
        dropDocuments();
        emit storeChanged();
    }
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    changed_ = false;
    return true;
}

void DocumentSession::replaceFile(const DocumentStore::FileWriter& writer)
{
    post();
    Operating operating(operating_);
    const qint64 id = boundId_;
    documents_.close();
    std::exception_ptr failure;
    try {
        store_.replaceFile(writer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (store_.isOpen()) {
        // The file and its backup now hold the same documents, rewritten: the content index only takes
        // the new file's stamp.
        if (!failure)
            index_.saved();
        documents_.open();
        if (id != 0 && documents_.currentId() != id && !documents_.locate(id))
            documents_.setFilter(DocumentDataSet::Filter::byId(id));
        setBound(id != 0 && documents_.currentId() == id ? id : 0);
    } else {
        dropDocuments();
        emit storeChanged();
    }
    if (failure)
        std::rethrow_exception(failure);
}

DocumentSession::Decision DocumentSession::askToSave(const std::function<bool()>& save)
{
    if (!changed_)
        return Decision::GoOn;
    Answer answer;
    if (store_.isOpen() && !store_.isReadOnly() && !store_.hasValidBackup()) {
        // Without a backup the changes are already the file's content: they cannot be dropped.
        answer = prompts_.ShowBilingualMessage(
            QStringLiteral("Save changes to the documents?\nNo backup of the last saved state could be taken, so "
                           "the changes already written to ") +
                native(store_.path()) +
                QStringLiteral(" cannot be dropped: No goes on and keeps them in the file, Cancel stays."),
            QStringLiteral("文档已经被修改，要保存么?\n未能备份上次保存的状态，已写入 ") + native(store_.path()) +
                QStringLiteral(" 的修改无法放弃：选“否”继续并将修改保留在文件中，选“取消”留在这里。"),
            MessageLayout::YesNoCancel);
    } else {
        answer = prompts_.ShowBilingualMessage(QStringLiteral("Save changes to the documents?"),
                                               QStringLiteral("文档已经被修改，要保存么?"), MessageLayout::YesNoCancel);
    }
    if (answer == Answer::Cancel)
        return Decision::Stop;
    if (answer == Answer::Yes)
        return save() ? Decision::GoOn : Decision::Stop;
    return Decision::GoOn;
}

DocumentSession::Decision DocumentSession::closeQuery(int caretOffset, const std::function<bool()>& save)
{
    place_ = documents_.recordNumber();
    xy_ = caretOffset;
    try {
        post();
    } catch (const StoreError& error) {
        // The edit could not be written: the user decides whether to close without it.
        const Answer answer = prompts_.ShowBilingualMessage(
            QStringLiteral("The last edit could not be written. Close without it?\n\n") + error.message(),
            QStringLiteral("最后的修改无法写入。不保存它而关闭吗?\n\n") + error.message(), MessageLayout::YesNo);
        if (answer != Answer::Yes)
            return Decision::Stop;
        documents_.cancel();
    }
    {
        Operating operating(operating_);
        documents_.moveTo(place_);
    }
    return askToSave(save);
}

QStringList DocumentSession::close()
{
    QStringList problems;
    Operating operating(operating_);
    try {
        documents_.edit();
        documents_.post();
    } catch (const StoreError&) {
        // Closing returns the file to its last save below in any case.
        documents_.cancel();
    }
    documents_.close();
    setBound(0);
    const QString path = store_.path();
    const QString backup = store_.backupPath();
    index_.release();
    if (!store_.closeAndRestore())
        problems << QStringLiteral("%1 could not be returned to its last saved state; its backup %2 stays beside it.")
                        .arg(native(path), native(backup));
    ContentIndex::followClose(path);
    emit storeChanged();
    return problems;
}

void DocumentSession::closeKeepingChanges()
{
    Operating operating(operating_);
    try {
        documents_.moveBy(0);
    } catch (const StoreError&) {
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
    Operating operating(operating_);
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
