#include "store/DocumentDataSet.h"

#include "store/DocumentStore.h"

#include <QHash>
#include <QSet>

using sqlite::StoreError;

DocumentDataSet::DocumentDataSet(DocumentStore& store, QObject* parent) : QObject(parent), store_(store) {}

void DocumentDataSet::open()
{
    if (open_)
        post();
    query();
    open_ = true;
    cursor_ = rows_.empty() ? -1 : 0;
    emit currentChanged();
}

void DocumentDataSet::close()
{
    if (open_)
        post();
    rows_.clear();
    rows_.shrink_to_fit();
    open_ = false;
    cursor_ = -1;
    contentId_ = 0;
    content_.clear();
}

void DocumentDataSet::refresh()
{
    if (!open_)
        return;
    post();
    const qint64 id = currentId();
    query();
    int index = rows_.empty() ? -1 : 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) {
            index = static_cast<int>(i);
            break;
        }
    }
    cursor_ = index;
    emit currentChanged();
}

void DocumentDataSet::setFilter(const Filter& filter)
{
    if (open_)
        post();
    filter_ = filter;
    if (open_)
        open();
}

void DocumentDataSet::query()
{
    rows_.clear();
    contentId_ = 0;
    content_.clear();
    if (!store_.isOpen())
        return;
    auto& db = store_.database();
    if (filter_.kind == Filter::Kind::Id) {
        auto statement = db.prepare("SELECT id, title, syntax, kind, keywords FROM data WHERE id = ?1");
        statement.bind(1, filter_.id);
        while (statement.step())
            rows_.push_back(
                {statement.integer(0), statement.text(1), statement.text(2), statement.text(3), statement.text(4)});
        return;
    }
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
        rows_.push_back({statement.integer(0), statement.text(1), shared(statement.text(2)), shared(statement.text(3)),
                         statement.text(4)});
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

void DocumentDataSet::moveCursor(int index)
{
    if (!open_)
        return;
    post();
    const int bounded = rows_.empty() ? -1 : std::clamp(index, 0, recordCount());
    if (bounded == cursor_)
        return;
    cursor_ = bounded;
    if (!eof())
        emit currentChanged();
}

QString DocumentDataSet::content()
{
    if (editing_)
        return pendingSource_ ? pendingSource_() : pending_;
    const qint64 id = currentId();
    if (id == 0)
        return QString();
    if (contentId_ != id) {
        auto statement = store_.database().prepare("SELECT content FROM data WHERE id = ?1");
        statement.bind(1, id);
        content_ = statement.step() ? statement.text(0) : QString();
        contentId_ = id;
    }
    return content_;
}

void DocumentDataSet::edit()
{
    if (editing_ || eof())
        return;
    pending_ = content();
    pendingSource_ = nullptr;
    editing_ = true;
    userChange_ = false;
}

void DocumentDataSet::setPendingContent(const QString& text)
{
    if (eof())
        return;
    edit();
    pending_ = text;
    pendingSource_ = nullptr;
    userChange_ = true;
}

void DocumentDataSet::setPendingSource(std::function<QString()> source)
{
    if (eof())
        return;
    edit();
    pendingSource_ = std::move(source);
    userChange_ = true;
}

void DocumentDataSet::post()
{
    if (!editing_)
        return;
    emit aboutToPost(userChange_);
    if (userChange_) {
        store_.verify();
        if (pendingSource_)
            pending_ = pendingSource_();
        auto statement = store_.database().prepare("UPDATE data SET content = ?1 WHERE id = ?2");
        statement.bind(1, pending_).bind(2, currentId());
        statement.run();
        content_ = pending_;
        contentId_ = currentId();
    }
    editing_ = false;
    userChange_ = false;
    pending_.clear();
    pendingSource_ = nullptr;
}

void DocumentDataSet::cancel()
{
    editing_ = false;
    userChange_ = false;
    pending_.clear();
    pendingSource_ = nullptr;
}

void DocumentDataSet::updateRows(const QSet<qint64>& ids, const std::function<void(DocumentRow&)>& change)
{
    for (DocumentRow& row : rows_) {
        if (ids.contains(row.id))
            change(row);
    }
}

void DocumentDataSet::dropRows(const QList<qint64>& ids)
{
    if (!open_)
        return;
    const QSet<qint64> gone(ids.begin(), ids.end());
    const qint64 current = currentId();
    if (gone.contains(current))
        cancel();
    int before = 0; // rows dropped before the cursor
    for (int i = 0; i < cursor_ && i < recordCount(); ++i)
        before += gone.contains(rows_[static_cast<size_t>(i)].id) ? 1 : 0;
    std::erase_if(rows_, [&gone](const DocumentRow& row) { return gone.contains(row.id); });
    const int moved = cursor_ < 0 ? -1 : std::min(cursor_ - before, recordCount() - 1);
    const bool changed = gone.contains(current);
    cursor_ = rows_.empty() ? -1 : std::max(moved, 0);
    if (gone.contains(contentId_)) {
        contentId_ = 0;
        content_.clear();
    }
    if (changed)
        emit currentChanged();
}
