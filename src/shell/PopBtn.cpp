/*
 * Shows a small picture in a frameless window that stays on top, and turns mouse input on it into
 * a drag, a signal or a menu. A left press stores where the window was grabbed, and later moves
 * place the window by that offset. A double click is only signalled, so its effect is up to
 * whoever connects to it.
 */
#include "shell/PopBtn.h"

#include "shell/DropTarget.h"
#include "shell/SvgIcon.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

TPopForm::TPopForm(QMenu* trayMenu)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), trayMenu_(trayMenu)
{
    setObjectName(QStringLiteral("PopForm"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Codicarta"));
    Image1_ = new QLabel(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setPixmap(svgIcon(QStringLiteral(":/icons/default.svg")).pixmap(36, 36));
    Image1_->setFixedSize(36, 36);
    Image1_->setToolTip(QStringLiteral("Codicarta"));
    // The picture fills the window, so mouse events pass through it to the handlers below.
    Image1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(36, 36);
    setToolTip(QStringLiteral("Codicarta"));
    setStyleSheet(QStringLiteral("TPopForm { background: black; }"));
    setWindowOpacity(95.0 / 255.0);
    dropTarget_ = new TMyDropTarget(*this);
}

void TPopForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        grab_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TPopForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || grab_.isNull())
        return;
    // Grabbed at (10, 12) with the window at (500, 300), a pointer now at (530, 312) gives the
    // target (520, 300), 20 pixels away.
    const QPoint target = event->globalPosition().toPoint() - grab_;
    if ((target - pos()).manhattanLength() < QApplication::startDragDistance())
        return;
    // Once the pointer really moves, the window manager moves the window where it can (a press alone
    // must stay a click, so that a double click works); elsewhere the window follows the pointer itself.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        // With grab_ null, further moves return early until the next left press.
        grab_ = QPoint();
        return;
    }
    move(target);
}

void TPopForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void TPopForm::contextMenuEvent(QContextMenuEvent* event)
{
    if (trayMenu_)
        trayMenu_->popup(event->globalPos());
}
