#pragma once

#include <QIcon>
#include <QObject>
#include <functional>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;

// The tray icon and hiding the main window to it: the icon shows SHOW while the window is shown and
// HIDE while it is hidden. Where the desktop has no tray, hiding only minimises, so that the window is
// never out of reach.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    TrayIcon(QMainWindow& window, QMenu* menu);

    void HideToTray();
    void RestoreFromTray();
    void ToggleShowHide();
    // The window was minimised by the user: it goes to the tray instead.
    void windowMinimised();

    // While held (a login is asked), nothing here shows the window.
    void setHeld(bool held) { held_ = held; }

    bool isHiddenInTray() const { return hidden_; }
    // 0 while the window is shown, 1 while it is hidden.
    int image() const { return hidden_ ? 1 : 0; }
    QSystemTrayIcon* icon() const { return icon_; }
    void hide();

    // Whether a tray exists: the desktop's answer, unless a test gives its own.
    void setAvailability(std::function<bool()> available) { available_ = std::move(available); }
    bool isAvailable() const;

private:
    QMainWindow& window_;
    QSystemTrayIcon* icon_;
    QIcon images_[2];
    std::function<bool()> available_;
    bool hidden_ = false;
    bool held_ = false;
    bool wasMaximized_ = true;
};
