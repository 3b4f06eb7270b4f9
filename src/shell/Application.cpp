/*
 * Sets the application's identity and wraps event delivery, so that a C++ exception leaving an
 * event handler is caught here instead of going on into the event loop.
 */
#include "shell/Application.h"

#include "language/Prompts.h"

#include <QIcon>
#include <exception>

CodicartaApplication::CodicartaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Codicarta"));
    setApplicationVersion(QStringLiteral(CODICARTA_VERSION));
    // Wayland compositors find the icon and the name of the window through the desktop entry.
    setDesktopFileName(QStringLiteral("codicarta"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/default.svg")));
}

bool CodicartaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (prompts_)
            prompts_->showError(QString::fromStdString(error.what()));
    } catch (...) {
        if (prompts_)
            prompts_->showError(QStringLiteral("An unknown error occurred."));
    }
    // Reached only after an exception; false reports the event as not handled. Before setPrompts()
    // is called, the exception is dropped without a box.
    return false;
}
