#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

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
class DocumentDataSet : public QObject
{
    Q_OBJECT
public:
    struct Filter
    {
        enum class Kind { None, Id };
        Kind kind = Kind::None;
        qint64 id = 0;

        static Filter none() { return {}; }
        static Filter byId(qint64 id) { return {Kind::Id, id}; }
        bool operator==(const Filter&) const = default;
    };

    explicit DocumentDataSet(DocumentStore& store, QObject* parent = nullptr);

    void open();
    void close();
    void refresh();
    bool isOpen() const { return open_; }

    void setFilter(const Filter& filter);
    Filter filter() const { return filter_; }

    int recordCount() const { return static_cast<int>(rows_.size()); }
    // 1-based; 0 when there is no current record.
    int recordNumber() const { return eof() ? 0 : cursor_ + 1; }
    bool eof() const { return !open_ || cursor_ < 0 || cursor_ >= recordCount(); }
    void first();
    void next();
    void moveBy(int count);
    void moveTo(int recordNumber);

    const std::vector<DocumentRow>& rows() const { return rows_; }
    const DocumentRow* current() const { return eof() ? nullptr : &rows_[static_cast<size_t>(cursor_)]; }
    qint64 currentId() const { return eof() ? 0 : rows_[static_cast<size_t>(cursor_)].id; }
    // The current record's content, or its pending content while it is being edited.
    QString content();

    void edit();
    bool isEditing() const { return editing_; }
    bool hasUserChange() const { return userChange_; }
    // Makes text the pending content of the current record (entering edit mode).
    void setPendingContent(const QString& text);
    // Marks the current record as changed by the user, its pending content to be taken from source when
    // it is needed (the editor's text: a large document is not copied at every key press).
    void setPendingSource(std::function<QString()> source);
    void post();
    // Drops the pending edit of the current record.
    void cancel();

    // Keeps the rows in step with changes written to the store beside the data set: a row's light
    // columns changed, or rows were deleted (the cursor stays on its record, or moves to the next).
    void updateRows(const QSet<qint64>& ids, const std::function<void(DocumentRow&)>& change);
    void dropRows(const QList<qint64>& ids);

signals:
    // The current record changed, or the data set was opened or reopened.
    void currentChanged();
    // The current record is about to be written; userChange tells whether it carries an edit.
    void aboutToPost(bool userChange);

private:
    void query();
    void moveCursor(int index);

    DocumentStore& store_;
    std::vector<DocumentRow> rows_;
    Filter filter_;
    int cursor_ = -1;
    bool open_ = false;
    bool editing_ = false;
    bool userChange_ = false;
    QString pending_;
    std::function<QString()> pendingSource_;
    qint64 contentId_ = 0;
    QString content_;
};
