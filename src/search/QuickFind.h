#pragma once

#include "language/Texts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QuickFindModel;

// Quick Find: a small frameless window over everything, like a launcher, that finds a document from any
// program and takes its text along. Typing lists the documents (QuickFindModel); Up and Down choose one;
// Enter copies its whole text to the clipboard (and the X11 selection) and closes; Ctrl+Enter copies the
// matching line; Shift+Enter asks for the document in the main window; Esc closes, as does leaving the
// window. The words stay for the next opening, selected, so that typing replaces them. It is a dialog that
// is never run modally, so that the skins dress it as they dress the program's dialogs.
class QuickFindWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QuickFindWindow(QuickFindModel& model, QWidget* parent = nullptr);

    // Shows the window in the middle of the screen, above other windows and focused, its list made anew
    // for the words kept.
    void open();
    // The caption and the greyed words follow the interface language.
    void setUiLanguage(UiLanguage language);

    QLineEdit* edit() const { return edit_; }
    QListView* list() const { return list_; }

signals:
    // Shift+Enter on a document: the main window is to show it.
    void showRequested(qint64 id, const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void search(const QString& text);
    void copy(const QString& text);
    void fitList();
    int currentRow() const;

    QuickFindModel& model_;
    QLineEdit* edit_;
    QListView* list_;
    QLabel* keys_;
    bool wasActive_ = false;         // active since it was opened: leaving it closes it
    bool prepareAfterPaint_ = false; // opened: the look-up's reading ahead waits for the first paint
};
