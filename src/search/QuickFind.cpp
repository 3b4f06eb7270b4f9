/*
 * Runs the quick search window: typed text becomes a model query, and keys become moves in the
 * list, clipboard copies or a request to show a document. Each change of the text goes through
 * search() to the model, and fitList() then sizes the window to the rows found. The keyboard focus
 * stays in the edit box, whose event filter moves the list's current row on its behalf.
 * RowDelegate paints the rows, and its row height is also the basis for the window's height and
 * position.
 */
#include "search/QuickFind.h"

#include "search/QuickFindModel.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kWidth = 640;
constexpr int kMargin = 8;

// A row of the list: the title with its language and category on the right, and below it the matching
// line in the editor's kind of type.
class RowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Two lines of text and 10 pixels of air. A font 16 high gives 42; paint() takes 4 off the top
    // and bottom, leaving 34, or 17 for each line. fitList() and open() reckon with this height,
    // so a change to the layout in paint() has to be matched here.
    static int rowHeight(const QFont& font) { return QFontMetrics(font).height() * 2 + 10; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), rowHeight(option.font)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // The style is to draw only the background and the selection. initStyleOption() has just
        // filled in the title, so clearing must come after it, or the title would be painted
        // twice.
        plain.text.clear();
        plain.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
        const QRect area = option.rect.adjusted(6, 4, -6, -4);
        const int lineHeight = area.height() / 2;
        QFont titleFont = option.font;
        titleFont.setBold(true);
        const QString place = index.data(QuickFindModel::LanguageRole).toString() + QStringLiteral(" \u203A ") +
                              index.data(QuickFindModel::CategoryRole).toString();

        // The view uses the same painter for other rows, so the pen and fonts set below are undone
        // by restore().
        painter->save();
        painter->setPen(option.palette.color(QPalette::Normal, textRole));
        painter->setFont(option.font);
        const QFontMetrics placeMetrics(option.font);
        const QFontMetrics titleMetrics(titleFont);
        const QString title = index.data().toString();
        // The title keeps what it needs; the place takes the rest, at least a third of the row.
        const int placeRoom = std::max(area.width() / 3, area.width() - titleMetrics.horizontalAdvance(title) - 16);
        // In an area 600 wide, a title of 300 leaves room for 284, and a title of 700 leaves the
        // minimum of 200. A place needing less than its room takes only what it needs, and the
        // title gains the difference.
        const int placeWidth =
            std::min(placeMetrics.horizontalAdvance(place) + 2, placeRoom); // +2: rounding of elision
        const QRect placeRect(area.right() - placeWidth, area.top(), placeWidth, lineHeight);
        painter->drawText(placeRect, Qt::AlignRight | Qt::AlignVCenter,
                          placeMetrics.elidedText(place, Qt::ElideRight, placeWidth));
        painter->setFont(titleFont);
        // The 16 is the gap already set aside in placeRoom. A title of 300 beside a place of 284
        // therefore still fits exactly into 600.
        const QRect titleRect(area.left(), area.top(), area.width() - placeWidth - 16, lineHeight);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(title, Qt::ElideRight, titleRect.width()));
        QFont lineFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // A font sized in pixels reports a point size of -1; the fixed font then keeps its own
        // size.
        lineFont.setPointSizeF(option.font.pointSizeF() > 0 ? option.font.pointSizeF() : lineFont.pointSizeF());
        painter->setFont(lineFont);
        QColor lineColour = option.palette.color(QPalette::Normal, textRole);
        // Only unselected rows are dimmed; on the highlight the line keeps its full colour.
        if (!selected)
            lineColour.setAlphaF(0.7f);
        painter->setPen(lineColour);
        const QRect lineRect(area.left(), area.top() + lineHeight, area.width(), lineHeight);
        // Indentation is dropped for display only. The model keeps it, so Ctrl+Enter copies the
        // line with it.
        const QString line = index.data(QuickFindModel::LineRole).toString().trimmed();
        painter->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(lineFont).elidedText(line, Qt::ElideRight, lineRect.width()));
        painter->restore();
    }
};

} // namespace

QuickFindWindow::QuickFindWindow(QuickFindModel& model, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), model_(model)
{
    setObjectName(QStringLiteral("QuickFindForm"));
    // Keeps this window out of the windows whose closing lets Qt end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(6);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("QuickFindEdit"));
    QFont large = edit_->font();
    // Half as large again, 10 points becoming 15. A font sized in pixels reports -1, so 9 is used
    // as its base.
    large.setPointSizeF((large.pointSizeF() > 0 ? large.pointSizeF() : 9) * 1.5);
    edit_->setFont(large);
    edit_->setClearButtonEnabled(true);
    edit_->installEventFilter(this);
    layout->addWidget(edit_);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("QuickFindList"));
    list_->setModel(&model_);
    list_->setItemDelegate(new RowDelegate(list_));
    // Holds because RowDelegate gives each row the same height; rows of differing heights would
    // need this removed.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // fitList() makes the list exactly as tall as its rows, so there is nothing to scroll to.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click on a row must not take the focus from the edit box, where the key handling sits.
    list_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list_);

    keys_ = new QLabel(this);
    keys_->setObjectName(QStringLiteral("QuickFindKeys"));
    keys_->setAlignment(Qt::AlignRight);
    layout->addWidget(keys_);

    connect(edit_, &QLineEdit::textChanged, this, &QuickFindWindow::search);
    // A click on a row chooses it; a double click copies it as Enter does.
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        copy(model_.textAt(index.row()));
        hide();
    });
    // English stands until the owner sets another language. Texts and width come before fitList(),
    // because adjustSize() measures the window with them.
    setUiLanguage(UiLanguage::English);
    setFixedWidth(kWidth);
    fitList();
}

void QuickFindWindow::setUiLanguage(UiLanguage language)
{
    setWindowTitle(texts::in(language, Text::QuickFindCaption));
    edit_->setPlaceholderText(texts::in(language, Text::QuickFindHint));
    keys_->setText(texts::in(language, Text::QuickFindKeys));
}

void QuickFindWindow::open()
{
    // A window already on screen keeps its list and position; it is only raised, with its words
    // selected again.
    if (!isVisible()) {
        // Runs the kept words again, since documents may have changed while the window was hidden.
        model_.refresh();
        if (model_.rowCount() > 0)
            list_->setCurrentIndex(model_.index(0));
        fitList();
        // The window opens on the screen with the mouse pointer; screenAt() gives null when no
        // screen lies there.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // The full height is everything except the list, plus MostRows rows. With 1000
            // available and a full height of 600, the window starts 200 below the top; one taller
            // than the screen starts at the top edge.
            const QRect available = screen->availableGeometry();
            // The top stays where a full list would centre the window, so that the list grows downwards.
            const int fullHeight =
                height() - list_->height() + RowDelegate::rowHeight(font()) * QuickFindModel::MostRows;
            move(available.center().x() - width() / 2,
                 available.top() + std::max(0, (available.height() - fullHeight) / 2));
        }
    }
    edit_->selectAll();
    // Reset before show(), so that losing activation cannot hide the window until it has been
    // active once in this opening.
    wasActive_ = false;
    show();
    raise();
    activateWindow();
    edit_->setFocus(Qt::OtherFocusReason);
    prepareAfterPaint_ = true;
}

void QuickFindWindow::search(const QString& text)
{
    model_.setQuery(text);
    // The query resets the model, which clears the list's current row, so the first row is chosen
    // again.
    if (model_.rowCount() > 0)
        list_->setCurrentIndex(model_.index(0));
    fitList();
}

void QuickFindWindow::fitList()
{
    const int rows = model_.rowCount();
    list_->setVisible(rows > 0);
    // Three rows of 42 with a frame of 1 make 128. An empty list is hidden, so the window shrinks
    // to the edit box and the key hints.
    list_->setFixedHeight(rows * RowDelegate::rowHeight(list_->font()) + 2 * list_->frameWidth());
    adjustSize();
}

int QuickFindWindow::currentRow() const
{
    const QModelIndex current = list_->currentIndex();
    // Without a current row the first one counts, so Enter works at once; -1 means the list is
    // empty.
    return current.isValid() ? current.row() : (model_.rowCount() > 0 ? 0 : -1);
}

void QuickFindWindow::copy(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
}

bool QuickFindWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Other modifiers are masked out. Enter on the keypad carries KeypadModifier and would
    // otherwise not equal NoModifier below.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const int rows = model_.rowCount();
    switch (key->key()) {
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (rows > 0) {
            // Moves stop at the ends without wrapping: among 5 rows, Down on row 4 stays there.
            // Page Up and Page Down go straight to the first and last row.
            int row = currentRow();
            if (key->key() == Qt::Key_Up)
                row = std::max(0, row - 1);
            else if (key->key() == Qt::Key_Down)
                row = std::min(rows - 1, row + 1);
            else
                row = key->key() == Qt::Key_PageUp ? 0 : rows - 1;
            list_->setCurrentIndex(model_.index(row));
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int row = currentRow();
        if (row < 0)
            return true;
        if (modifiers == Qt::ShiftModifier) {
            // Read before the signal goes out, so nothing the receiver does to the model can
            // change what is sent.
            const qint64 id = model_.idAt(row);
            const QString title = model_.data(model_.index(row)).toString();
            hide();
            emit showRequested(id, title);
        } else if (modifiers == Qt::ControlModifier) {
            copy(model_.lineAt(row));
            hide();
        } else if (modifiers == Qt::NoModifier) {
            copy(model_.textAt(row));
            hide();
        }
        // Ctrl+Shift+Enter matches none of the cases and is swallowed without effect, leaving the
        // window open.
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void QuickFindWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The skin's background, then, without a frame of its own, a line that keeps the window apart from what
    // lies under it.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is made
    // one smaller to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // What the first look-up needs is read once the window is drawn, while the user starts typing.
    if (prepareAfterPaint_) {
        // Cleared first, so later repaints do not schedule the reading again; open() sets it anew.
        // The zero timer fires after this paint has returned to the event loop, and is dropped if
        // the window is destroyed before.
        prepareAfterPaint_ = false;
        QTimer::singleShot(0, this, [this] { model_.prepare(); });
    }
}

void QuickFindWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Like a launcher, the window goes when another window takes the focus.
    if (isActiveWindow())
        wasActive_ = true;
    else if (wasActive_ && isVisible())
        hide();
}
