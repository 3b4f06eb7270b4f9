#include "shell/Main.h"
#include "language/QtPrompts.h"
#include "shell/Application.h"
#include "shell/Logo.h"
#include "shell/TerminationSignals.h"

#include <memory>

int main(int argc, char* argv[])
{
    CodicartaApplication app(argc, argv);
    // The program lives on in the tray while its window is hidden; it ends when the main window closes.
    app.setQuitOnLastWindowClosed(false);

    TLogoForm splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    QtPrompts prompts;
    app.setPrompts(&prompts);
    std::unique_ptr<TMainForm> mainForm;
    const bool started = runGuarded(prompts, [&] {
        mainForm = std::make_unique<TMainForm>(prompts);
        prompts.setParent(mainForm.get());
        mainForm->FormCreate();
    });
    if (!started)
        return 1;
    QObject::connect(mainForm.get(), &TMainForm::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, mainForm.get(), &TMainForm::terminate);
    mainForm->show();
    const int code = app.exec();
    prompts.setParent(nullptr);
    return code;
}
