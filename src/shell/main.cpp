#include "shell/Main.h"
#include "language/QtPrompts.h"
#include "shell/Application.h"
#include "shell/Logo.h"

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
    TMainForm mainForm(prompts);
    prompts.setParent(&mainForm);
    QObject::connect(&mainForm, &TMainForm::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    mainForm.FormCreate();
    mainForm.show();
    return app.exec();
}
