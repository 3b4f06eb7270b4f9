#include "search/SearchTab.h"

#include "language/Prompts.h"
#include "search/DocumentGridModel.h"
#include "search/SearchFilter.h"
#include "store/Catalogue.h"
#include "store/DocumentSession.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// Where the controls sit on the tab (its left pane 220 pixels wide); only dragging the splitter
// changes their widths afterwards.
constexpr int kLeft = 6;
constexpr int kEditTop = 26;
constexpr int kBoxTop = 54;
constexpr int kGridTop = 102;
constexpr int kMargin = 6;
constexpr int kWideWidth = 204; // the keyword box with "Content" beside it, and the grid
constexpr int kContentWidth = 74;
constexpr int kBoxWidth = 100; // each of the two boxes
constexpr int kBoxGap = 4;
constexpr int kLineHeight = 22;
// No drag makes a control narrower than this.
constexpr int kMinimumWidth = 16;

// The result grid: each notch of the mouse wheel moves the current row ten rows, down for a wheel
// turned towards the user, as ten clicks on the scroll arrow of a grid bound to a data set.
class ResultGrid : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        event->accept();
        const int rows = model() ? model()->rowCount() : 0;
        if (rows == 0)
            return;
        // Fine-grained wheels and touchpads add up to whole rows: a notch is 120, a row 12.
        wheelRest_ += event->angleDelta().y();
        const int steps = wheelRest_ / 12;
        wheelRest_ -= steps * 12;
        if (steps == 0)
            return;
        const int from = currentIndex().isValid() ? currentIndex().row() : 0;
        setCurrentIndex(model()->index(std::clamp(from - steps, 0, rows - 1), 0));
    }

private:
    int wheelRest_ = 0;
};

void widen(QWidget* widget, int by)
{
    widget->resize(std::max(kMinimumWidth, widget->width() + by), widget->height());
}

} // namespace

SearchTab::SearchTab(const Catalogue& catalogue, DocumentSession& session, Prompts& prompts, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue), session_(session), prompts_(prompts)
{
    setObjectName(QStringLiteral("TabSheet2"));

    SnLabel1_ = new QLabel(QStringLiteral("Filter"), this);
    SnLabel1_->setObjectName(QStringLiteral("SnLabel1"));
    SnLabel1_->setGeometry(kLeft, 6, kWideWidth, 18);

    // The initial words are shown greyed until the user types, so that they never act as a filter.
    SnEdit1_ = new QLineEdit(this);
    SnEdit1_->setObjectName(QStringLiteral("SnEdit1"));
    SnEdit1_->setClearButtonEnabled(false);
    SnEdit1_->setGeometry(kLeft, kEditTop, kWideWidth - kContentWidth - kBoxGap, kLineHeight);
    SnEdit1_->installEventFilter(this);

    SnCheckBox10_ = new QCheckBox(QStringLiteral("Content"), this);
    SnCheckBox10_->setObjectName(QStringLiteral("SnCheckBox10"));
    SnCheckBox10_->setToolTip(QStringLiteral("Find the keyword in the documents' text too"));
    SnCheckBox10_->setGeometry(kLeft + SnEdit1_->width() + kBoxGap, kEditTop, kContentWidth, kLineHeight);

    const auto makeBox = [this](const char* name, int left) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr); // the text is what the user typed, never a completion of it
        box->setMaxVisibleItems(30);
        box->setGeometry(left, kBoxTop, kBoxWidth, kLineHeight);
        return box;
    };
    ComboBox1_ = makeBox("ComboBox1", kLeft);
    ComboBox2_ = makeBox("ComboBox2", kLeft + kBoxWidth + kBoxGap);
    // A box's list opens as wide as its longest entry, however narrow the box.
    for (QComboBox* box : {ComboBox1_, ComboBox2_}) {
        const auto fit = [box] {
            QAbstractItemView* list = box->view();
            const int entries = list->sizeHintForColumn(0);
            const int frame = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + 8;
            list->setMinimumWidth(std::max(box->width(), entries + frame));
        };
        connect(box->model(), &QAbstractItemModel::rowsInserted, box, fit);
        connect(box->model(), &QAbstractItemModel::rowsRemoved, box, fit);
        connect(box->model(), &QAbstractItemModel::modelReset, box, fit);
    }

    setUiLanguage(UiLanguage::English);

    SnLabel2_ = new QLabel(QStringLiteral("Document"), this);
    SnLabel2_->setObjectName(QStringLiteral("SnLabel2"));
    SnLabel2_->setGeometry(kLeft, kBoxTop + kLineHeight + 6, kWideWidth, 18);

    model_ = new DocumentGridModel(session_.documents(), this);
    suiDBGrid1_ = new ResultGrid(this);
    QTableView* grid = suiDBGrid1_;
    grid->setObjectName(QStringLiteral("suiDBGrid1"));
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    grid->setFont(font);
    grid->setModel(model_);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The title column fills the grid, so that a selected row is marked from edge to edge.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 5);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(true);
    grid->setWordWrap(false);
    grid->setTabKeyNavigation(false);
    grid->setCornerButtonEnabled(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setGeometry(kLeft, kGridTop, kWideWidth, 200);
    grid->viewport()->installEventFilter(this);

    connect(SnEdit1_, &QLineEdit::textChanged, this, &SearchTab::SnEdit1Change);
    connect(SnCheckBox10_, &QCheckBox::clicked, this, &SearchTab::SnCheckBox10Click);
    // A box acts when the user picks an item (by mouse, keys or wheel) or types, never when the program
    // fills it.
    connect(ComboBox1_, &QComboBox::textActivated, this, &SearchTab::ComboBox1Change);
    connect(ComboBox1_->lineEdit(), &QLineEdit::textEdited, this, &SearchTab::ComboBox1Change);
    connect(ComboBox2_, &QComboBox::textActivated, this, &SearchTab::ComboBox2Change);
    connect(ComboBox2_->lineEdit(), &QLineEdit::textEdited, this, &SearchTab::ComboBox2Change);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridRowChosen(current.isValid() ? current.row() : -1); });

    const DocumentDataSet& documents = session_.documents();
    connect(&documents, &DocumentDataSet::currentChanged, this, &SearchTab::showCurrentRecord);
    connect(&documents, &DocumentDataSet::rowsChanged, this, &SearchTab::showCurrentRecord);
    connect(&session_, &DocumentSession::boundRecordChanged, this, &SearchTab::showCurrentRecord);
}

void SearchTab::suiPageControl1TabActive(int index)
{
    if (index != 1)
        return;
    const QString language = ComboBox1_->currentText();
    const QString category = ComboBox2_->currentText();
    ComboBox1_->clear();
    ComboBox2_->clear();
    ComboBox1_->addItems(listItems(searchfilter::languageItems(catalogue_)));
    ComboBox2_->addItem(allWord_);
    // The texts come back as they were; the filter and the category list stay as they are.
    ComboBox1_->setCurrentIndex(ComboBox1_->findText(language, Qt::MatchExactly | Qt::MatchCaseSensitive));
    ComboBox1_->setEditText(language);
    ComboBox2_->setCurrentIndex(ComboBox2_->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive));
    ComboBox2_->setEditText(category);
}

void SearchTab::ComboBox1Change()
{
    ComboBox2_->clear();
    ComboBox2_->addItems(listItems(searchfilter::categoryItems(catalogue_, boxValue(ComboBox1_))));
    ComboBox2_->setCurrentIndex(-1);
    ComboBox2_->setEditText(QString());
    ApplyLanguageCategoryFilter();
}

void SearchTab::ComboBox2Change()
{
    ApplyLanguageCategoryFilter();
}

void SearchTab::ApplyLanguageCategoryFilter()
{
    // With "Content" ticked a keyword stays in force and the boxes narrow it.
    if (SnCheckBox10_->isChecked() && applyContentFilter())
        return;
    applyFilter(searchfilter::languageCategory(boxValue(ComboBox1_), boxValue(ComboBox2_)));
}

QString SearchTab::boxValue(const QComboBox* box) const
{
    const QString text = box->currentText();
    return text == allWord_ ? searchfilter::All : text;
}

QStringList SearchTab::listItems(QStringList items) const
{
    if (!items.isEmpty() && items.first() == searchfilter::All)
        items.first() = allWord_;
    return items;
}

void SearchTab::setUiLanguage(UiLanguage language)
{
    SnEdit1_->setPlaceholderText(texts::in(language, Text::SearchKeywords));
    ComboBox1_->lineEdit()->setPlaceholderText(texts::in(language, Text::SearchLanguage));
    ComboBox2_->lineEdit()->setPlaceholderText(texts::in(language, Text::SearchClass));
    const QString all = texts::in(language, Text::SearchAll);
    for (QComboBox* box : {ComboBox1_, ComboBox2_}) {
        const bool showsAll = !allWord_.isEmpty() && box->currentText() == allWord_;
        if (box->count() > 0 && box->itemText(0) == allWord_)
            box->setItemText(0, all);
        if (showsAll)
            box->setEditText(all);
    }
    allWord_ = all;
}

void SearchTab::SnEdit1Change()
{
    if (SnCheckBox10_->isChecked()) {
        applyContentFilter();
        return;
    }
    if (const auto filter = searchfilter::keyword(SnEdit1_->text()))
        applyFilter(*filter);
}

bool SearchTab::applyContentFilter()
{
    const auto filter = searchfilter::content(SnEdit1_->text(), boxValue(ComboBox1_), boxValue(ComboBox2_), catalogue_);
    if (!filter)
        return false;
    applyFilter(*filter);
    // The document on screen may be the same as before the keyword changed.
    recordShown(session_.boundId());
    return true;
}

void SearchTab::SnCheckBox10Click()
{
    SnEdit1Change();
}

void SearchTab::findInAllDocuments(const QString& text)
{
    // A selection of several lines gives its first.
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
        ++end;
    const QString keyword = text.left(end);
    SnCheckBox10_->setChecked(true);
    if (!keyword.isEmpty() && keyword != SnEdit1_->text())
        SnEdit1_->setText(keyword); // searches
    else
        SnEdit1Change();
    SnEdit1_->setFocus();
    SnEdit1_->selectAll();
}

void SearchTab::recordShown(qint64 id)
{
    const DocumentDataSet& documents = session_.documents();
    if (!findOccurrences_ || id == 0 || id != documents.currentId())
        return;
    const DocumentDataSet::Filter filter = documents.filter();
    if (filter.kind == DocumentDataSet::Filter::Kind::Content)
        findOccurrences_(filter.keyword);
}

void SearchTab::SnEdit1DblClick()
{
    SnEdit1_->selectAll();
}

void SearchTab::applyFilter(const DocumentDataSet::Filter& filter)
{
    runGuarded(prompts_, [&] {
        // The edit of the document on screen is written first; when it cannot be, nothing changes.
        if (prompts_.report(session_.postEdit()))
            session_.setFilter(filter);
    });
}

void SearchTab::gridRowChosen(int row)
{
    if (syncing_ || row < 0)
        return;
    DocumentDataSet& documents = session_.documents();
    runGuarded(prompts_, [&] {
        if (!prompts_.report(session_.postEdit()))
            return;
        if (row + 1 != documents.recordNumber())
            session_.moveTo(row + 1);
        else if (session_.boundId() != documents.currentId())
            session_.bindCurrent();
    });
    // The grid shows the record that is current now, also when the move could not be made.
    showCurrentRecord();
}

void SearchTab::showCurrentRecord()
{
    // The row is selected while its record is the one on screen; before any is, no row is.
    const DocumentDataSet& documents = session_.documents();
    const bool shown = session_.boundId() != 0 && session_.boundId() == documents.currentId();
    const int row = shown ? documents.recordNumber() - 1 : -1;
    QTableView* grid = suiDBGrid1_;
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        const QModelIndex index = model_->index(row, 0);
        if (grid->currentIndex() != index || !grid->selectionModel()->isRowSelected(row))
            grid->selectionModel()->setCurrentIndex(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(index);
        grid->setToolTip(documents.current()->title);
    } else {
        grid->selectionModel()->clear();
        grid->setToolTip(QString());
    }
    syncing_ = false;
}

QString SearchTab::currentLanguage() const
{
    const DocumentRow* row = session_.documents().current();
    return row ? row->syntax : QString();
}

void SearchTab::Splitter1Moved(int d)
{
    // Integer division in C++ rounds towards zero, as the widths must.
    const int half = d / 2;
    const int quarter = d / 4;
    widen(SnEdit1_, half);
    SnCheckBox10_->move(SnEdit1_->x() + SnEdit1_->width() + kBoxGap, SnCheckBox10_->y());
    widen(ComboBox1_, quarter);
    ComboBox2_->move(ComboBox2_->x() + quarter, ComboBox2_->y());
    widen(ComboBox2_, quarter);
    widen(suiDBGrid1_, half);
}

void SearchTab::followSplitter(QSplitter& splitter)
{
    splitter_ = &splitter;
    if (QSplitterHandle* handle = splitter.handle(1))
        handle->installEventFilter(this);
}

bool SearchTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SnEdit1_ && event->type() == QEvent::MouseButtonDblClick) {
        SnEdit1DblClick();
        return true;
    }
    if (watched == suiDBGrid1_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click on another row first writes the edit on screen; when it cannot be written, the click
        // selects nothing.
        const QModelIndex index = suiDBGrid1_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid() && index.row() + 1 != session_.documents().recordNumber()) {
            bool written = false;
            runGuarded(prompts_, [&] { written = prompts_.report(session_.postEdit()); });
            return !written;
        }
    }
    if (splitter_ && watched == splitter_->handle(1)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            dragStartWidth_ = splitter_->sizes().value(0);
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                   dragStartWidth_ >= 0) {
            // The pane has its new width once the handle has dealt with the release.
            const int start = std::exchange(dragStartWidth_, -1);
            QTimer::singleShot(0, this, [this, start] {
                const int d = splitter_->sizes().value(0) - start;
                if (d != 0)
                    Splitter1Moved(d);
            });
        }
    }
    return false;
}

void SearchTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeGrid();
}

void SearchTab::placeGrid()
{
    // The grid reaches down to the bottom of the tab; its width changes only with the splitter.
    suiDBGrid1_->resize(suiDBGrid1_->width(), std::max(kLineHeight, height() - kGridTop - kMargin));
}
