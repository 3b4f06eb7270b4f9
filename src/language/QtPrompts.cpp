#include "language/QtPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

BilingualMessageBox::BilingualMessageBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("suiMessageDialog1"));
    setWindowTitle(texts::in(UiLanguage::English, Text::MessageCaption));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPixelSize(12);
    setFont(font);

    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setMinimumWidth(260);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    const Answer answers[3] = {Answer::Yes, Answer::No, Answer::Cancel};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        buttons_[i]->setCursor(Qt::PointingHandCursor);
        buttons_[i]->setMinimumWidth(75);
        const Answer answer = answers[i];
        connect(buttons_[i], &QPushButton::clicked, this, [this, answer] { finishWith(answer); });
        buttonRow->addWidget(buttons_[i]);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 12, 12);
    layout->setSpacing(14);
    layout->addWidget(text_);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BilingualMessageBox::prepare(UiLanguage language, const QString& english, const QString& chinese,
                                  MessageLayout layout)
{
    setWindowTitle(texts::in(language, Text::MessageCaption));
    text_->setText(language == UiLanguage::Chinese ? chinese : english);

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
    for (int i = 0; i < 3; ++i) {
        const bool used = i < captions.size();
        buttons_[i]->setVisible(used);
        buttons_[i]->setText(used ? texts::in(language, captions.at(i)) : QString());
        buttons_[i]->setDefault(i == 0);
        buttons_[i]->setAutoDefault(i == 0);
    }
    buttons_[0]->setFocus(Qt::OtherFocusReason);
    answer_ = Answer::Cancel;
}

QString BilingualMessageBox::text() const
{
    return text_->text();
}

QList<QPushButton*> BilingualMessageBox::visibleButtons() const
{
    QList<QPushButton*> visible;
    for (QPushButton* button : buttons_) {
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

void BilingualMessageBox::finishWith(Answer answer)
{
    answer_ = answer;
    done(static_cast<int>(answer));
}

Answer QtPrompts::ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout)
{
    BilingualMessageBox box(parent_);
    box.setStyleSheet(messageStyleSheet());
    box.prepare(language, english, chinese, layout);
    box.exec();
    return box.answer();
}

void QtPrompts::showError(const QString& text)
{
    // The program's own box: its caption, the fixed words and the button in the interface language, then the
    // error's own text.
    show(Text::ErrorOccurred, text);
}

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
    return QFileDialog::getSaveFileName(parent_, caption, suggested, shownFilter(filter, language()), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtPrompts::showPrintDialog(QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent_);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return dialog.exec() == QDialog::Accepted;
}

bool QtPrompts::getColor(QColor& colour)
{
    QColorDialog dialog(colour, parent_);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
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

void QtPrompts::showMessage(const QString& text)
{
    QMessageBox::information(parent_, QApplication::applicationName(), text);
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
        started_.start();
    }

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
            dialog_->setMinimumDuration(0);
            dialog_->setAutoReset(false);
            dialog_->setAutoClose(false);
            dialog_->show();
        } else if (shown_.isValid() && shown_.elapsed() < 50) {
            return !dialog_->wasCanceled();
        }
        shown_.start();
        const int scale = total > 1000000 ? 1000 : 1;
        dialog_->setMaximum(static_cast<int>(std::max<qint64>(total, 1) / scale));
        dialog_->setValue(static_cast<int>(std::min(done, std::max<qint64>(total, 1)) / scale));
        QApplication::processEvents();
        return !dialog_->wasCanceled();
    }

private:
    QPointer<QWidget> parent_;
    QString text_;
    QString cancel_;
    QElapsedTimer started_;
    QElapsedTimer shown_;
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace

std::unique_ptr<ProgressWindow> QtPrompts::showProgress(const QString& english, const QString& chinese)
{
    return std::make_unique<QtProgressWindow>(parent_, language(), english, chinese);
}
