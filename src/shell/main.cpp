#include "shell/Main.h"
#include "language/QtPrompts.h"
#include "shell/Application.h"
#include "shell/Logo.h"
#include "shell/SingleInstance.h"
#include "shell/TerminationSignals.h"
#include "store/LibraryLocation.h"

#include <QDir>
#include <cstdio>
#include <memory>

namespace {

QStringList rawArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    using librarylocation::CommandLine;
    // The command line is read before the application object exists, so that --help, --version and a wrong
    // argument answer without a display; Qt's own options are left for Qt.
    const CommandLine line =
        librarylocation::parseCommandLine(librarylocation::withoutToolkitOptions(rawArguments(argc, argv)));
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(librarylocation::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs((librarylocation::versionText() + u'\n').toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fprintf(stderr, "codicarta: %s\nUsage: codicarta [OPTION]... [FOLDER]\nTry 'codicarta --help'.\n",
                     line.error.toLocal8Bit().constData());
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    CodicartaApplication app(argc, argv);
    // The program lives on in the tray while its window is hidden; it ends when the main window closes.
    app.setQuitOnLastWindowClosed(false);

    QtPrompts prompts;
    app.setPrompts(&prompts);
    const QString library = librarylocation::chooseFolder(line.folder, QDir::currentPath(),
                                                          qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
    if (!QDir().mkpath(library) || !QDir::setCurrent(library)) {
        prompts.showError(
            QStringLiteral("The library folder %1 cannot be made or opened.").arg(QDir::toNativeSeparators(library)));
        return 1;
    }

    // One program per library: a second start shows the running window and ends. Of two started at one
    // moment, the one that comes second to listen hands over to the other.
    SingleInstance instance(library);
    const auto request = line.quickFind ? SingleInstance::Request::QuickFind : SingleInstance::Request::Show;
    if (instance.handOver(request) || (!instance.listen() && instance.handOver(request))) {
        std::fputs(line.quickFind ? "Codicarta is already running on this library: its Quick Find window is shown.\n"
                                  : "Codicarta is already running on this library: its window is shown.\n",
                   stdout);
        return 0;
    }

    TLogoForm splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    std::unique_ptr<TMainForm> mainForm;
    const bool started = runGuarded(prompts, [&] {
        mainForm = std::make_unique<TMainForm>(prompts, library);
        prompts.setParent(mainForm.get());
        mainForm->FormCreate();
    });
    if (!started)
        return 1;
    QObject::connect(mainForm.get(), &TMainForm::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::showRequested, mainForm.get(), &TMainForm::RestoreFromTray);
    QObject::connect(&instance, &SingleInstance::quickFindRequested, mainForm.get(), &TMainForm::openQuickFind);
    if (line.quickFind)
        mainForm->openQuickFind(); // once the window has started (and the login, if any, is passed)
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, mainForm.get(), &TMainForm::terminate);
    mainForm->show();
    const int code = app.exec();
    prompts.setParent(nullptr);
    return code;
}
