/*
 * Moves a window between the screen and the tray: hiding notes in wasMaximized_ whether the window
 * was maximised, and restoring brings it back that way. Minimising becomes hiding on the next turn
 * of the event loop. While held_ is set, restoring and toggling do nothing, but hiding still
 * works.
 */
#include "shell/Tray.h"

#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TrayIcon::TrayIcon(QMainWindow& window, QMenu* menu) : QObject(&window), window_(window)
{
    images_[0] = QIcon(QStringLiteral(":/icons/show.svg"));
    images_[1] = QIcon(QStringLiteral(":/icons/hide.svg"));
    icon_ = new QSystemTrayIcon(images_[0], this);
    icon_->setObjectName(QStringLiteral("TrayIcon1"));
    icon_->setToolTip(QStringLiteral("Codicarta"));
    icon_->setContextMenu(menu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            ToggleShowHide();
        else if (reason == QSystemTrayIcon::DoubleClick)
            RestoreFromTray();
    });
    icon_->show();
}

bool TrayIcon::isAvailable() const
{
    return available_ ? available_() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::HideToTray()
{
    // A window already hidden or minimised keeps the value noted earlier, from when it was last on
    // screen.
    if (!hidden_ && !window_.isMinimized())
        wasMaximized_ = window_.isMaximized();
    if (!isAvailable()) {
        window_.showMinimized();
        return;
    }
    icon_->setIcon(images_[1]);
    hidden_ = true;
    window_.hide();
}

void TrayIcon::RestoreFromTray()
{
    if (held_)
        return;
    icon_->setIcon(images_[0]);
    hidden_ = false;
    if (wasMaximized_)
        window_.showMaximized();
    else
        window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

void TrayIcon::ToggleShowHide()
{
    if (held_)
        return;
    if (hidden_ || window_.isHidden() || window_.isMinimized())
        RestoreFromTray();
    else
        HideToTray();
}

void TrayIcon::windowMinimised()
{
    if (!isAvailable())
        return;
    QTimer::singleShot(0, this, [this] {
        // Only the minimised flag is cleared: with it set, HideToTray would note nothing, and the
        // maximised flag must survive to be noted.
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
        HideToTray();
    });
}

void TrayIcon::hide()
{
    icon_->hide();
}
