#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

// A system-wide hot key (Ctrl+R, Ctrl+Alt+Space) grabbed on the X11 root window, so that it works while another program
// has the focus. Where it cannot be grabbed (Wayland, no display, the key taken) it reports why.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject* parent = nullptr);
    ~GlobalHotKey() override;

    // Grabs Ctrl+<key> (an ASCII letter). Returns false and sets errorString() when it cannot.
    bool registerHotKey(char letter);
    // Grabs the key X11 names keysym ("space", "r") with the modifiers (Ctrl, Alt, Shift, Meta); shown
    // names the key in errorString().
    bool registerHotKey(Qt::KeyboardModifiers modifiers, const char* keysym, const QString& shown);
    void unregisterHotKey();
    bool isRegistered() const { return keycode_ != 0; }
    QString errorString() const { return error_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated();

private:
    void* display_ = nullptr;
    unsigned long root_ = 0;
    unsigned int keycode_ = 0;
    unsigned int modifiers_ = 0; // X11 modifier mask
    QString error_;
};
