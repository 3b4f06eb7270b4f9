/*
 * Grabs one key combination on the X11 root window and turns its presses into activated().
 * Registering first drops any earlier grab, asks for the key under the lock variants, and stores
 * the grab and installs the native event filter only when no request was refused. The filter
 * compares raw key presses with the stored keycode and mask; a non-zero keycode_ is the sign that
 * a grab is held.
 */
#include "shell/HotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// The grab is asked for with and without the lock modifiers, so that Caps Lock or Num Lock being on
// does not hide the key.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// A file-wide flag, because an Xlib error handler is a plain function that gets no user data; it
// is reset before each round of grabs.
bool grabFailed = false;

int recordGrabError(Display*, XErrorEvent* event)
{
    // BadAccess is the server's answer when another client already holds the same key and
    // modifiers.
    if (event->error_code == BadAccess)
        grabFailed = true;
    return 0;
}

} // namespace

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {}

GlobalHotKey::~GlobalHotKey()
{
    unregisterHotKey();
}

bool GlobalHotKey::registerHotKey(char letter)
{
    return registerHotKey(Qt::ControlModifier, QByteArray(1, letter).constData(),
                          QStringLiteral("Ctrl+%1").arg(QChar::fromLatin1(letter).toUpper()));
}

bool GlobalHotKey::registerHotKey(Qt::KeyboardModifiers modifiers, const char* keysymName, const QString& shown)
{
    // Comes before the checks, so a failed registration leaves the old key released too.
    unregisterHotKey();
    unsigned int mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) {
        error_ = QStringLiteral("The global hot key %1 is not available on this display (it needs X11).").arg(shown);
        return false;
    }
    const KeySym keysym = XStringToKeysym(keysymName);
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        error_ = QStringLiteral("The global hot key %1 is not available: the keyboard has no such key.").arg(shown);
        return false;
    }
    const Window root = DefaultRootWindow(display);

    // X errors arrive late: this round trip leaves those of earlier requests to the previous
    // handler, and the second one collects the grabs' own errors before that handler is put back.
    XSync(display, False);
    grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(recordGrabError);
    // For Ctrl (4) the masks asked for are 4, 6, 20 and 22.
    for (const unsigned int locks : kLockVariants)
        XGrabKey(display, keycode, mask | locks, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (grabFailed) {
        // Some variants may have been granted although another was refused; none may stay held.
        for (const unsigned int locks : kLockVariants)
            XUngrabKey(display, keycode, mask | locks, root);
        XSync(display, False);
        error_ = QStringLiteral("The global hot key %1 is taken by another program.").arg(shown);
        return false;
    }
    display_ = display;
    root_ = root;
    keycode_ = keycode;
    modifiers_ = mask;
    error_.clear();
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void GlobalHotKey::unregisterHotKey()
{
    if (!keycode_)
        return;
    auto* display = static_cast<Display*>(display_);
    for (const unsigned int locks : kLockVariants)
        XUngrabKey(display, keycode_, modifiers_ | locks, root_);
    XFlush(display);
    // The application object may be gone before this one.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    keycode_ = 0;
    display_ = nullptr;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!keycode_ || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // The lock bits are dropped, so a state of 22 compares as 4.
    const unsigned int modifiers = key->state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
    if (key->detail != keycode_ || modifiers != modifiers_)
        return false;
    emit activated();
    return true;
}
