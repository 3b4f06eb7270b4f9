#include "language/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

BilingualMessageBox::BilingualMessageBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("suiMessageDialog1"));
    setWindowTitle(QStringLiteral("Information"));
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
    const bool chineseUi = language == UiLanguage::Chinese;
    setWindowTitle(chineseUi ? QStringLiteral("信息") : QStringLiteral("Information"));
    text_->setText(chineseUi ? chinese : english);

    QStringList captions;
    switch (layout) {
    case MessageLayout::Ok:
        captions = chineseUi ? QStringList{QStringLiteral("确定")} : QStringList{QStringLiteral("OK")};
        break;
    case MessageLayout::YesNo:
        captions = chineseUi ? QStringList{QStringLiteral("是"), QStringLiteral("否")}
                             : QStringList{QStringLiteral("Yes"), QStringLiteral("No")};
        break;
    case MessageLayout::YesNoCancel:
        captions = chineseUi ? QStringList{QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")}
                             : QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
        break;
    }
    for (int i = 0; i < 3; ++i) {
        const bool used = i < captions.size();
        buttons_[i]->setVisible(used);
        buttons_[i]->setText(used ? captions.at(i) : QString());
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
    QMessageBox::critical(parent_, QApplication::applicationName(), text);
}

QString QtPrompts::getOpenFileName(const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, QString(), QString(), filter);
}

QString QtPrompts::getSaveFileName(const QString& filter, const QString& caption, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent_, caption, suggested, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtPrompts::showPrintDialog(QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent_);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    return dialog.exec() == QDialog::Accepted;
}
