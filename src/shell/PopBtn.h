#pragma once

#include <QWidget>

class QLabel;
class QMenu;
class TMyDropTarget;

// The pop window: a tiny half-transparent picture that floats above all windows, even while the main
// window is hidden. Text dropped on it is filed into a document; a left-button drag moves it, a right
// click opens the tray menu and a double click shows or hides the main window.
class TPopForm : public QWidget
{
    Q_OBJECT
public:
    explicit TPopForm(QMenu* trayMenu);

    TMyDropTarget& dropTarget() const { return *dropTarget_; }

signals:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QLabel* Image1_;
    QMenu* trayMenu_;
    TMyDropTarget* dropTarget_;
    QPoint grab_;
};
