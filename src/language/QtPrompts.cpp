/*
 * Shows the modal dialogs behind the Prompts interface: the bilingual message box, Qt's file,
 * print, colour and font dialogs, and a delayed progress window. A message reaches QtPrompts::ask,
 * which builds a BilingualMessageBox on the stack, styles it, fills it with prepare, runs it and
 * returns the stored answer. The box creates its widgets once in the constructor; prepare then
 * chooses text, icon and buttons. Progress works the other way round: the running operation calls
 * step, which opens and updates the dialog and reports whether to go on.
 */
#include "language/QtPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

BilingualMessageBox::BilingualMessageBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("suiMessageDialog1"));
    setWindowTitle(texts::in(UiLanguage::English, Text::MessageCaption));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPixelSize(12);
    setFont(font);

    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("Icon"));
    icon_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("Text"));
    text_->setWordWrap(true);
    // Messages may carry file names and error texts, so "<" and "&" must appear as they are and
    // not be taken as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setMinimumWidth(260);
    text_->setMaximumWidth(MaximumTextWidth);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    // The order must agree with the captions in prepare, which fill the buttons from the first.
    // With a single OK button, OK therefore answers Yes.
    const Answer answers[3] = {Answer::Yes, Answer::No, Answer::Cancel};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        buttons_[i]->setCursor(Qt::PointingHandCursor);
        buttons_[i]->setMinimumWidth(75);
        // A copy for each turn of the loop, captured by value because the click comes long after
        // the loop has ended.
        const Answer answer = answers[i];
        connect(buttons_[i], &QPushButton::clicked, this, [this, answer] { finishWith(answer); });
        buttonRow->addWidget(buttons_[i]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 12, 12);
    layout->setSpacing(14);
    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(14);
    textRow->addWidget(icon_, 0, Qt::AlignTop);
    textRow->addWidget(text_, 1);
    layout->addLayout(textRow);
    layout->addLayout(buttonRow);
    // Ties the box to its layout's size hint, so it follows the text width set later in prepare.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Copies the text between matches unchanged and rewrites each match. In "Open /a/b.txt now" the
// match runs from 5 to 13, so "Open " is copied, the path is joined, and " now" follows after the
// loop. Text without a slash comes back as it was.
QString BilingualMessageBox::keepPathsWhole(const QString& text, const QFontMetrics& metrics, int width)
{
    // A path is a word with a slash in it: it is never broken at a slash or a dot, and a path wider than the
    // box loses its middle, so that its start and its file name stay readable.
    static const QRegularExpression word(QStringLiteral("\\S*/\\S*"));
    QString shown;
    qsizetype from = 0;
    QRegularExpressionMatchIterator words = word.globalMatch(text);
    while (words.hasNext()) {
        const QRegularExpressionMatch match = words.next();
        shown += text.mid(from, match.capturedStart() - from);
        QString path = match.captured();
        // Shortening is done on the plain path, before the joiners go in, so that they play no
        // part in where it is cut.
        if (metrics.horizontalAdvance(path) > width)
            path = metrics.elidedText(path, Qt::ElideMiddle, width);
        // Word joiners between the characters keep the line from breaking inside the path.
        QString joined;
        for (qsizetype i = 0; i < path.size(); ++i) {
            joined += path.at(i);
            // No joiner goes after the last character, where a break is welcome, nor after a high
            // surrogate, where it would split a character stored as two code units.
            if (i + 1 < path.size() && !path.at(i).isHighSurrogate())
                joined += QChar(0x2060);
        }
        shown += joined;
        from = match.capturedEnd();
    }
    shown += text.mid(from);
    return shown;
}

void BilingualMessageBox::prepare(UiLanguage language, const QString& english, const QString& chinese,
                                  MessageLayout layout, MessageKind kind)
{
    setWindowTitle(texts::in(language, Text::MessageCaption));
    // The text is kept without joiners or shortening; text() returns this one, not what the label
    // shows.
    fullText_ = language == UiLanguage::Chinese ? chinese : english;
    // Has the style applied before the label's font metrics are read, since a style sheet can
    // change the font.
    ensurePolished();
    const int width = MaximumTextWidth - 8;
    const QString shown = keepPathsWhole(fullText_, text_->fontMetrics(), width);
    text_->setText(shown);
    // A box with a long path is as wide as the path needs, up to the widest box.
    int widest = 260;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, std::min(text_->fontMetrics().horizontalAdvance(line) + 8, MaximumTextWidth));
    text_->setMinimumWidth(widest);

    kind_ = texts::kindOf(layout, kind);
    // Information is the starting value, so the last two cases below need not set anything.
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    switch (kind_) {
    case MessageKind::Question:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case MessageKind::Warning:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case MessageKind::Error:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case MessageKind::ByLayout:
    case MessageKind::Information:
        break;
    }
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon_->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(side, side));

    QList<Text> captions;
    switch (layout) {
    case MessageLayout::Ok:
        captions = {Text::ButtonOk};
        break;
    case MessageLayout::YesNo:
        captions = {Text::ButtonYes, Text::ButtonNo};
        break;
    case MessageLayout::YesNoCancel:
        captions = {Text::ButtonYes, Text::ButtonNo, Text::ButtonCancel};
        break;
    }
    // All three buttons are set each time, the unused ones too, so nothing of an earlier layout
    // remains. An empty caption also takes away the unused button's shortcut letter.
    for (int i = 0; i < 3; ++i) {
        const bool used = i < captions.size();
        buttons_[i]->setVisible(used);
        buttons_[i]->setText(used ? texts::in(language, captions.at(i)) : QString());
        // Enter presses the first button, whatever the layout.
        buttons_[i]->setDefault(i == 0);
        buttons_[i]->setAutoDefault(i == 0);
    }
    buttons_[0]->setFocus(Qt::OtherFocusReason);
    // Stands until a button or reject() sets another value.
    answer_ = Answer::Cancel;
}

QString BilingualMessageBox::text() const
{
    return fullText_;
}

QList<QPushButton*> BilingualMessageBox::visibleButtons() const
{
    QList<QPushButton*> visible;
    for (QPushButton* button : buttons_) {
        // isHidden asks whether the button itself was hidden. isVisible would be false for all of
        // them until the box is on screen.
        if (!button->isHidden())
            visible << button;
    }
    return visible;
}

void BilingualMessageBox::keyPressEvent(QKeyEvent* event)
{
    // A button's underlined letter answers alone, as in every message box (Y, N, C).
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        for (QPushButton* button : visibleButtons()) {
            // The button takes its shortcut from the "&" in its caption, as Alt with the letter.
            // Comparing only the key part lets the bare letter match. Ctrl and Meta combinations
            // are left to QDialog.
            const QKeySequence mnemonic = button->shortcut();
            if (!mnemonic.isEmpty() && mnemonic[0].key() == static_cast<Qt::Key>(event->key())) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void BilingualMessageBox::reject()
{
    // Escape and the title bar's close button answer Cancel in every layout.
    answer_ = Answer::Cancel;
    QDialog::reject();
}

// Closes through done() and not reject(), which would replace the answer with Cancel. The answer
// is stored first, so it is in place when exec() returns.
void BilingualMessageBox::finishWith(Answer answer)
{
    answer_ = answer;
    done(static_cast<int>(answer));
}

Answer QtPrompts::ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout,
                      MessageKind kind)
{
    BilingualMessageBox box(parent_);
    // Must come before prepare, which measures the text with the styled font.
    box.setStyleSheet(messageStyleSheet());
    box.prepare(language, english, chinese, layout, kind);
    box.exec();
    return box.answer();
}

void QtPrompts::showError(const QString& text)
{
    // The program's own box: its caption, the fixed words and the button in the interface language, then the
    // error's own text.
    show(Text::ErrorOccurred, text);
}

// Only the exact filter "*.*" is replaced; any other one passes through unchanged.
QString QtPrompts::shownFilter(const QString& filter, UiLanguage language)
{
    // "*.*" means every file, as it does on Windows; on Linux that pattern would hide Makefile or README.
    return filter == QStringLiteral("*.*") ? texts::in(language, Text::AllFilesFilter) : filter;
}

QString QtPrompts::getOpenFileName(const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, QString(), QString(), shownFilter(filter, language()));
}

QString QtPrompts::getSaveFileName(const QString& filter, const QString& caption, const QString& suggested)
{
    // The flag keeps the dialog from asking about an existing file, which would put the question
    // to the user twice when the caller asks too.
    return QFileDialog::getSaveFileName(parent_, caption, suggested, shownFilter(filter, language()), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtPrompts::showPrintDialog(QPrinter& printer)
{
    // The dialog works on the caller's printer through the pointer, so there is nothing to copy
    // back.
    QPrintDialog dialog(&printer, parent_);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrompts::getColor(QColor& colour)
{
    QColorDialog dialog(colour, parent_);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    // The argument is written only after a confirmed, valid choice; on cancel the caller's colour
    // stays as it was.
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    colour = dialog.selectedColor();
    return true;
}

bool QtPrompts::getFont(QFont& font)
{
    QFontDialog dialog(font, parent_);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = dialog.selectedFont();
    return true;
}

namespace {

// A modal progress dialog that appears only once the operation has run for a moment. Events are handled
// only while it is up, so nothing else can start meanwhile (the auto-save waits for modal windows).
class QtProgressWindow : public ProgressWindow
{
public:
    QtProgressWindow(QWidget* parent, UiLanguage language, QString english, QString chinese)
        : parent_(parent), text_(language == UiLanguage::Chinese ? std::move(chinese) : std::move(english)),
          cancel_(texts::in(language, Text::ButtonCancel))
    {
        // The clock starts when the object is made, so the 300 ms below count from the start of
        // the operation and not from its first step.
        started_.start();
    }

    // Passes through three phases: for the first 300 ms it returns true and does nothing; the
    // first call after that opens the dialog; later calls update it at most every 50 ms. The
    // dialog appears only from inside a call, so an operation that makes none shows nothing.
    bool step(qint64 done, qint64 total) override
    {
        if (!dialog_) {
            if (started_.elapsed() < 300)
                return true;
            dialog_ = std::make_unique<QProgressDialog>(parent_);
            dialog_->setObjectName(QStringLiteral("ProgressDialog"));
            dialog_->setWindowTitle(QStringLiteral("Codicarta"));
            dialog_->setLabelText(text_);
            dialog_->setCancelButtonText(cancel_);
            dialog_->setWindowModality(Qt::ApplicationModal);
            // The waiting is already done above, so the dialog's own delay is turned off.
            dialog_->setMinimumDuration(0);
            // With these two on, reaching the maximum would reset and hide the dialog while
            // further steps may still come.
            dialog_->setAutoReset(false);
            dialog_->setAutoClose(false);
            dialog_->show();
        } else if (shown_.isValid() && shown_.elapsed() < 50) {
            // Between updates only the flag is read, which keeps frequent calls cheap. A click is
            // noticed once processEvents has run again.
            return !dialog_->wasCanceled();
        }
        shown_.start();
        // The bar takes int values, so large totals are counted in thousands: a total of
        // 5,000,000,000 gives a maximum of 5,000,000. A total of 0 is raised to 1, and done is
        // held to the total.
        const int scale = total > 1000000 ? 1000 : 1;
        dialog_->setMaximum(static_cast<int>(std::max<qint64>(total, 1) / scale));
        dialog_->setValue(static_cast<int>(std::min(done, std::max<qint64>(total, 1)) / scale));
        // Lets the dialog repaint and take a click on Cancel while the operation holds the thread.
        // Other handlers can run here too, inside the caller's loop.
        QApplication::processEvents();
        return !dialog_->wasCanceled();
    }

private:
    // Becomes null if the parent window goes before the dialog is created; the dialog then opens
    // without a parent.
    QPointer<QWidget> parent_;
    QString text_;
    QString cancel_;
    QElapsedTimer started_;
    // Time of the last update of the bar, started for the first time when the dialog opens.
    QElapsedTimer shown_;
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace

std::unique_ptr<ProgressWindow> QtPrompts::showProgress(const QString& english, const QString& chinese)
{
    // The language is read once here, so a change during the operation does not affect this
    // window.
    return std::make_unique<QtProgressWindow>(parent_, language(), english, chinese);
}
