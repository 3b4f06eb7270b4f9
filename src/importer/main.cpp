// codicarta-importer [FOLDER]: the Old Version Database Importer. It works in the library folder the main
// program would use (the folder given, else the same rule as codicarta), reading Codicarta.ini and lng/ from
// there.
#include "importer/ImporterForm.h"
#include "language/QtPrompts.h"
#include "store/LibraryLocation.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

namespace {

const char usage[] = "Usage: codicarta-importer [OPTION]... [FOLDER]\n";

const char help[] =
    "Copies the documents of a previous-version database (folianta.mdb) into a Codicarta library.\n"
    "\n"
    "FOLDER is the library folder; without one, the folder codicarta would use (see codicarta --help).\n"
    "The source database is chosen in the window.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n"
    "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are accepted too.\n";

} // namespace

int main(int argc, char* argv[])
{
    using librarylocation::CommandLine;
    // Read before the application object exists, so that --help, --version and a wrong argument answer
    // without a display.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = librarylocation::parseCommandLine(librarylocation::withoutToolkitOptions(rawArguments));
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(usage, stdout);
        std::fputs(help, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs("codicarta-importer (Codicarta) " CODICARTA_VERSION "\n", stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fprintf(stderr, "codicarta-importer: %s\n%sTry 'codicarta-importer --help'.\n",
                     line.error.toLocal8Bit().constData(), usage);
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    QApplication app(argc, argv);
    const QString folder = librarylocation::chooseFolder(line.folder, QDir::currentPath(),
                                                         qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
    QtPrompts prompts;
    if (!QDir(folder).exists() || !QDir::setCurrent(folder)) {
        prompts.showError(
            QStringLiteral("The library folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
        return 1;
    }
    importer::TImporterForm form(folder, prompts);
    prompts.setParent(&form);
    form.FormCreate();
    form.show();
    const int code = app.exec();
    prompts.setParent(nullptr);
    return code;
}
