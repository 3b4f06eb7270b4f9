// importer [FOLDER]: the Old Version Database Importer. It works in the library folder the main program would
// use (the folder given, else the same rule as codicarta), reading Codicarta.ini and lng/ from there.
#include "importer/ImporterForm.h"
#include "language/QtPrompts.h"
#include "store/LibraryLocation.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() > 1 || (arguments.size() == 1 && arguments.first().startsWith(u'-'))) {
        std::fputs("usage: importer [FOLDER]\n"
                   "Copies the documents of a previous-version database (folianta.mdb) into a Codicarta library.\n"
                   "FOLDER is the library folder (default: as for codicarta).\n",
                   arguments.contains(QStringLiteral("--help")) ? stdout : stderr);
        return arguments.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString folder = librarylocation::chooseFolder(arguments.value(0), QDir::currentPath(),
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
