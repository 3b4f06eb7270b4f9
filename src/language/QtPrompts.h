#pragma once

#include "language/Prompts.h"

#include <QDialog>
#include <QPointer>

class QKeyEvent;
class QFontMetrics;
class QLabel;
class QPushButton;
class QWidget;

// The bilingual message box: its caption in the interface language, the text, and one to three buttons at
// the bottom right that always answer Yes, No and Cancel in that order. Closing it answers Cancel.
class BilingualMessageBox : public QDialog
{
    Q_OBJECT
public:
    explicit BilingualMessageBox(QWidget* parent = nullptr);

    void prepare(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout,
                 MessageKind kind = MessageKind::ByLayout);
    Answer answer() const { return answer_; }
    QString text() const;
    // The kind the box shows by its icon.
    MessageKind kind() const { return kind_; }
    const QLabel* icon() const { return icon_; }
    // The text as shown: each path kept on one line, elided in the middle where it is wider than the box.
    static QString keepPathsWhole(const QString& text, const QFontMetrics& metrics, int width);
    static constexpr int MaximumTextWidth = 520;
    QList<QPushButton*> visibleButtons() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void finishWith(Answer answer);

    QLabel* icon_;
    QLabel* text_;
    QString fullText_;
    MessageKind kind_ = MessageKind::Information;
    QPushButton* buttons_[3];
    Answer answer_ = Answer::Cancel;
};

class QtPrompts : public Prompts
{
public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void showError(const QString& text) override;
    QString getOpenFileName(const QString& filter) override;
    QString getSaveFileName(const QString& filter, const QString& caption, const QString& suggested) override;
    bool showPrintDialog(QPrinter& printer) override;
    bool getColor(QColor& colour) override;
    bool getFont(QFont& font) override;
    // The filter a file dialog is given for a filter as the program names it ("*.*": every file).
    static QString shownFilter(const QString& filter, UiLanguage language);
    using Prompts::showProgress;
    std::unique_ptr<ProgressWindow> showProgress(const QString& english, const QString& chinese) override;

protected:
    Answer ask(UiLanguage language, const QString& english, const QString& chinese, MessageLayout layout,
               MessageKind kind) override;

private:
    QPointer<QWidget> parent_;
};
