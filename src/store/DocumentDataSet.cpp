/*
 * Gives a filtered, cursor-based view of the documents held in memory and writes the current one's
 * text back to the file. Opening, refreshing and filtering end in select(), which reads or reuses
 * the table of light columns, has it turned into index_, a list of positions in that table, and
 * only then swaps the members and signals. The current record is therefore
 * table_.rows[index_[cursor_]]. A change stamp of the database, taken with each full read, decides
 * whether that table still answers. Post writes to the record under the cursor, so moves and
 * filter changes call it before they touch the cursor.
 */
#include "store/DocumentDataSet.h"

#include "store/ContentIndex.h"
#include "store/DocumentStore.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using sqlite::StoreError;

// The store is held by reference and must outlive the data set.
DocumentDataSet::DocumentDataSet(DocumentStore& store, QObject* parent) : QObject(parent), store_(store) {}

void DocumentDataSet::open()
{
    if (open_)
        post();
    // The kept filter is applied, so one set while closed, or left from before a close, takes
    // effect here.
    select(filter_, false, 0);
}

void DocumentDataSet::close()
{
    // The edit is written while the cursor still stands on its record; the lines below lose that
    // position.
    if (open_)
        post();
    emit rowsAboutToChange();
    table_ = Table();
    lookUpTable_ = Table();
    index_.clear();
    index_.shrink_to_fit();
    open_ = false;
    cursor_ = -1;
    contentId_ = 0;
    content_.clear();
    emit rowsChanged();
}

DocumentDataSet::KeptRows DocumentDataSet::keepForReplacedFile()
{
    if (!open_ || !store_.isOpen())
        return {};
    const auto stamp = store_.database().changeStamp();
    // Both answers are worked out against the old file's stamp, so this must run before the file
    // is replaced.
    return {tableIsCurrent(), lookUpTable_.complete && lookUpTable_.stamp == stamp};
}

void DocumentDataSet::followReplacedFile(KeptRows kept)
{
    if (!open_ || !store_.isOpen())
        return;
    const auto stamp = store_.database().changeStamp();
    // Only the stamp moves to the new file. A table that was already behind keeps its old stamp.
    if (kept.table)
        table_.stamp = stamp;
    if (kept.lookUp)
        lookUpTable_.stamp = stamp;
}

void DocumentDataSet::refresh()
{
    if (!open_)
        return;
    post();
    // The id is taken after the post and before the rows are replaced. It is 0 when there is no
    // current record, which select() takes as no record to keep.
    select(filter_, true, currentId());
}

void DocumentDataSet::setFilter(const Filter& filter)
{
    if (!open_) {
        filter_ = filter;
        return;
    }
    post();
    select(filter, false, 0);
}

void DocumentDataSet::select(const Filter& filter, bool reread, qint64 keepId)
{
    // Everything that can fail happens before the rows change.
    Table read;
    bool replace = false;
    std::vector<int> index;
    // A single row is read only when the whole table would have to be read otherwise. That table
    // is not marked complete, so the next filter of another kind reads every row.
    if (filter.kind == Filter::Kind::Id && (reread || !tableIsCurrent())) {
        read = readOne(filter.id);
        replace = true;
        if (!read.rows.empty())
            index.push_back(0);
    } else {
        if (reread || !tableIsCurrent()) {
            read = readAll();
            replace = true;
        }
        // The table is passed by reference, so texts folded while filtering stay with it when it
        // is moved into table_ below.
        index = passing(replace ? read : table_, filter);
    }

    emit rowsAboutToChange();
    if (replace)
        table_ = std::move(read);
    index_ = std::move(index);
    filter_ = filter;
    open_ = true;
    // The kept text is dropped even when the record stays the same, so that after a refresh the
    // content comes from the file again.
    contentId_ = 0;
    content_.clear();
    cursor_ = index_.empty() ? -1 : 0;
    // Searched one by one because a ranked filter leaves the ids unsorted. With ids 4, 9, 12,
    // keeping 9 puts the cursor at 1; keeping 10 finds nothing and leaves it at 0.
    if (keepId != 0) {
        for (size_t i = 0; i < index_.size(); ++i) {
            if (row(static_cast<int>(i)).id == keepId) {
                cursor_ = static_cast<int>(i);
                break;
            }
        }
    }
    emit rowsChanged();
    emit currentChanged();
}

bool DocumentDataSet::tableIsCurrent()
{
    return table_.complete && store_.isOpen() && table_.stamp == store_.database().changeStamp();
}

DocumentDataSet::Table DocumentDataSet::readOne(qint64 id)
{
    Table table;
    if (!store_.isOpen())
        return table;
    auto statement = store_.database().prepare("SELECT id, title, syntax, kind, keywords FROM data WHERE id = ?1");
    statement.bind(1, id);
    while (statement.step())
        table.rows.push_back(
            {statement.integer(0), statement.text(1), statement.text(2), statement.text(3), statement.text(4)});
    return table;
}

DocumentDataSet::Table DocumentDataSet::readAll()
{
    Table table;
    if (!store_.isOpen())
        return table;
    auto& db = store_.database();
    // Taken before the scan: a commit that lands in between leaves the table with an older stamp,
    // so it is read again rather than wrongly taken as current.
    table.stamp = db.changeStamp();
    // The id order is a rule for the whole class: locate() and the filter code search these rows
    // by halving.
    auto statement = db.prepare("SELECT id, title, syntax, kind, keywords FROM data ORDER BY id");
    // Language and category names repeat across thousands of rows: keep one shared copy of each.
    QHash<QString, QString> names;
    auto shared = [&names](QString text) {
        auto it = names.constFind(text);
        if (it != names.cend())
            return *it;
        names.insert(text, text);
        return text;
    };
    while (statement.step())
        table.rows.push_back({statement.integer(0), statement.text(1), shared(statement.text(2)),
                              shared(statement.text(3)), statement.text(4)});
    table.complete = true;
    // The scan filled the page cache with pages of every document, which the next reads hardly need:
    // what it holds goes back to the heap for the tree that is built next.
    statement.reset();
    db.releaseCache();
    return table;
}

void DocumentDataSet::first()
{
    moveCursor(0);
}

void DocumentDataSet::next()
{
    moveCursor(cursor_ + 1);
}

void DocumentDataSet::moveBy(int count)
{
    // A move by nothing still writes the pending edit.
    if (count == 0) {
        post();
        return;
    }
    moveCursor(cursor_ + count);
}

void DocumentDataSet::moveTo(int recordNumber)
{
    moveCursor(recordNumber - 1);
}

bool DocumentDataSet::locate(qint64 id)
{
    if (!open_)
        return false;
    if (filter_.kind == Filter::Kind::Content && filter_.rank) {
        // Rows in the filter's order: looked for one by one.
        for (size_t i = 0; i < index_.size(); ++i) {
            if (table_.rows[static_cast<size_t>(index_[i])].id == id) {
                moveCursor(static_cast<int>(i));
                return true;
            }
        }
        return false;
    }
    // Positions in index_ rise here and the table is in id order, so the ids rise too. With ids 4,
    // 9, 12, looking for 10 stops at 12 and fails, without posting or moving.
    const auto it = std::lower_bound(index_.cbegin(), index_.cend(), id, [this](int position, qint64 wanted) {
        return table_.rows[static_cast<size_t>(position)].id < wanted;
    });
    if (it == index_.cend() || table_.rows[static_cast<size_t>(*it)].id != id)
        return false;
    moveCursor(static_cast<int>(it - index_.cbegin()));
    return true;
}

void DocumentDataSet::moveCursor(int index)
{
    if (!open_)
        return;
    post();
    // The upper bound is one past the last row, which is the end-of-rows state. With three rows, 5
    // becomes 3 and eof() holds, while -2 becomes 0; with no rows the cursor stays at -1.
    const int bounded = index_.empty() ? -1 : std::clamp(index, 0, recordCount());
    if (bounded == cursor_)
        return;
    cursor_ = bounded;
    // Reaching the end sends no signal, since no record is current there.
    if (!eof())
        emit currentChanged();
}

QString DocumentDataSet::content()
{
    if (editing_ && pendingSet_)
        return pendingSource_ ? QString::fromUtf8(pendingSource_()) : pending_;
    const qint64 id = currentId();
    if (id == 0)
        return QString();
    // The kept text is matched by id, so moving the cursor needs no clearing: text kept for
    // another record is simply not used.
    if (contentId_ != id) {
        auto statement = store_.database().prepare("SELECT content FROM data WHERE id = ?1");
        statement.bind(1, id);
        QString text = statement.step() ? statement.text(0) : QString();
        if (text.size() > kMostKept)
            return text;
        content_ = std::move(text);
        contentId_ = id;
    }
    return content_;
}

QByteArray DocumentDataSet::contentUtf8()
{
    if (editing_ && pendingSet_)
        return pendingSource_ ? pendingSource_() : pending_.toUtf8();
    const qint64 id = currentId();
    if (id == 0)
        return QByteArray();
    if (contentId_ == id)
        return content_.toUtf8();
    auto statement = store_.database().prepare("SELECT content FROM data WHERE id = ?1");
    statement.bind(1, id);
    if (!statement.step())
        return QByteArray();
    const QByteArrayView utf8 = statement.utf8(0);
    // Anything but plain valid UTF-8 (a byte-order mark too) goes the way of content().
    if (utf8.size() <= kMostKept || !utf8.isValidUtf8() || utf8.startsWith("\xEF\xBB\xBF")) {
        QString text = QString::fromUtf8(utf8);
        if (text.size() <= kMostKept) {
            content_ = text;
            contentId_ = id;
        }
        return text.toUtf8();
    }
    // The view does not own its bytes, so they are copied before the statement goes.
    return utf8.toByteArray();
}

QString DocumentDataSet::textOf(qint64 id, qsizetype most)
{
    if (id == 0 || !open_ || !store_.isOpen())
        return QString();
    // Only the current record can have pending text. Any other id is read from the file, whether
    // or not it passes the filter, and the kept text is left alone.
    if (editing_ && pendingSet_ && id == currentId()) {
        const QString text = content();
        return most < 0 ? text : text.left(most);
    }
    auto statement = most < 0 ? store_.database().prepare("SELECT content FROM data WHERE id = ?1")
                              : store_.database().prepare("SELECT substr(content, 1, ?2) FROM data WHERE id = ?1");
    statement.bind(1, id);
    if (most >= 0)
        statement.bind(2, static_cast<qint64>(most));
    return statement.step() ? statement.text(0) : QString();
}

void DocumentDataSet::edit()
{
    // The record's text is not read for it: until a pending text is set, content() reads the record.
    if (editing_ || eof())
        return;
    pending_.clear();
    pendingSource_ = nullptr;
    pendingSet_ = false;
    editing_ = true;
    userChange_ = false;
}

void DocumentDataSet::setPendingContent(const QString& text)
{
    if (eof())
        return;
    // Edit mode comes first, because entering it clears the pending text that is set next.
    edit();
    pending_ = text;
    pendingSource_ = nullptr;
    pendingSet_ = true;
    userChange_ = true;
}

void DocumentDataSet::setPendingSource(std::function<QByteArray()> source)
{
    if (eof())
        return;
    edit();
    pending_.clear();
    // The source is not run here but by content(), contentUtf8() and post(), perhaps several
    // times. What it captures must live until the edit is posted or cancelled.
    pendingSource_ = std::move(source);
    pendingSet_ = true;
    userChange_ = true;
}

void DocumentDataSet::post()
{
    if (!editing_)
        return;
    // Sent while still in edit mode and before userChange_ is tested, so content that a directly
    // connected listener sets here is written too.
    emit aboutToPost(userChange_);
    if (userChange_) {
        store_.verify();
        // The text written: the source's UTF-8, or the pending text.
        QByteArray utf8;
        const bool fromSource = static_cast<bool>(pendingSource_);
        if (fromSource) {
            // The text kept of this record is replaced below: it goes first, so that a huge text is not
            // held twice while the new one is made and written.
            if (contentId_ == currentId()) {
                contentId_ = 0;
                content_.clear();
            }
            utf8 = pendingSource_();
        }
        // The content is no light column: the kept table stays current when it was.
        const bool current = tableIsCurrent();
        // Both checks come before the UPDATE, which changes the stamp. A table that matched before
        // it is given the new stamp afterwards; one that was behind stays behind and is read
        // again.
        const bool lookUpCurrent = lookUpTable_.complete && lookUpTable_.stamp == store_.database().changeStamp();
        {
            auto statement = store_.database().prepare("UPDATE data SET content = ?1 WHERE id = ?2");
            if (fromSource)
                statement.bindUtf8Unowned(1, utf8); // utf8 outlives the statement
            else
                statement.bind(1, pending_);
            statement.bind(2, currentId());
            statement.run();
        }
        if (current)
            table_.stamp = store_.database().changeStamp();
        if (lookUpCurrent)
            lookUpTable_.stamp = store_.database().changeStamp();
        if (contentIndex_) {
            if (fromSource)
                contentIndex_->written(currentId(), QByteArrayView(utf8));
            else
                contentIndex_->written(currentId(), pending_);
        }
        // A small source text is decoded into pending_, so that both kinds of edit are kept by the
        // same lines below.
        if (fromSource && utf8.size() <= kMostKept)
            pending_ = QString::fromUtf8(utf8);
        if ((fromSource && utf8.size() <= kMostKept) || (!fromSource && pending_.size() <= kMostKept)) {
            // A text over the limit takes the other branch: when 2,000,000 characters replace a
            // short text, the short one is dropped, so content() reads the new text from the file.
            content_ = pending_;
            contentId_ = currentId();
        } else if (contentId_ == currentId()) {
            contentId_ = 0;
            content_.clear();
        }
    }
    // Cleared last: when a step above throws, the record stays in edit mode with its pending text
    // and can be posted again.
    editing_ = false;
    userChange_ = false;
    pendingSet_ = false;
    pending_.clear();
    pendingSource_ = nullptr;
}

// Nothing is written and no signal is sent; content() gives the record's own text again.
void DocumentDataSet::cancel()
{
    editing_ = false;
    userChange_ = false;
    pendingSet_ = false;
    pending_.clear();
    pendingSource_ = nullptr;
}

// Call this after the store has been written, since the table takes the stamp of that moment. The
// change must leave ids alone, as the order rests on them. The filter is not applied again, so the
// same rows stay listed.
void DocumentDataSet::updateRows(const QSet<qint64>& ids, const std::function<void(DocumentRow&)>& change)
{
    emit rowsAboutToChange();
    for (DocumentRow& row : table_.rows) {
        if (ids.contains(row.id))
            change(row);
    }
    absorbOwnWrite();
    emit rowsChanged();
}

void DocumentDataSet::dropRows(const QList<qint64>& ids)
{
    if (!open_)
        return;
    const QSet<qint64> gone(ids.begin(), ids.end());
    // Read before the rows are moved out below, as it goes through index_ into the table.
    const qint64 current = currentId();
    // The edit is dropped, not posted, because its record is already deleted.
    if (gone.contains(current))
        cancel();
    emit rowsAboutToChange();
    // Old positions in the table map to new ones; the rows that pass keep their order.
    std::vector<int> moved(table_.rows.size(), -1);
    std::vector<DocumentRow> kept;
    kept.reserve(table_.rows.size());
    for (size_t i = 0; i < table_.rows.size(); ++i) {
        if (!gone.contains(table_.rows[i].id)) {
            moved[i] = static_cast<int>(kept.size());
            kept.push_back(std::move(table_.rows[i]));
        }
    }
    table_.rows = std::move(kept);
    // With ids 4, 9, 12 all listed and 9 dropped, moved is {0, -1, 1} and index_ goes from {0, 1,
    // 2} to {0, 1}. A cursor on 9 stays at 1, which is now 12.
    std::vector<int> index;
    int cursor = -1;
    for (size_t i = 0; i < index_.size(); ++i) {
        const int position = moved[static_cast<size_t>(index_[i])];
        if (position < 0)
            continue;
        // The cursor stays on its record, or goes to the next one that is left.
        if (cursor < 0 && static_cast<int>(i) >= cursor_)
            cursor = static_cast<int>(index.size());
        index.push_back(position);
    }
    index_ = std::move(index);
    // When no row is left at or after the old cursor, the last remaining one becomes current.
    cursor_ = index_.empty() ? -1 : (cursor < 0 ? static_cast<int>(index_.size()) - 1 : cursor);
    if (gone.contains(contentId_)) {
        contentId_ = 0;
        content_.clear();
    }
    absorbOwnWrite();
    emit rowsChanged();
    // Sent after the rows are in place, so that listeners read the new current record, or none
    // when the list is empty.
    if (gone.contains(current))
        emit currentChanged();
}

void DocumentDataSet::absorbOwnWrite()
{
    // The rows were changed as the file was: the kept table is current again, its folded texts not.
    table_.folded = Table::Folded();
    // A table of one row is never marked current. The look-up table did not get these changes, so
    // it keeps its old stamp.
    if (table_.complete && store_.isOpen())
        table_.stamp = store_.database().changeStamp();
}
