/*
 * Works out which folder the library lives in and what the command line asks for, using only its
 * arguments and file existence checks. The raw arguments are meant to pass through the toolkit
 * filter first, then through the parser, whose folder result, possibly empty, suits the folder
 * choice as its first argument. The functions share no changing state and create nothing on disk,
 * so a folder that is returned may not exist yet. Errors come back as text in the result.
 */
#include "store/LibraryLocation.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace librarylocation {

// Either file is enough, and only its existence is tested, not its content or whether it can be
// read.
bool holdsLibrary(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(QStringLiteral("Codicarta.ini"))) ||
           QFileInfo::exists(dir.filePath(QStringLiteral("codicarta.dat")));
}

QString chooseFolder(const QString& argument, const QString& currentDir, const QString& xdgDataHome,
                     const QString& homeDir)
{
    // An absolute argument ignores currentDir. The path is cleaned as text only, without resolving
    // links: "../b/" from /home/a gives /home/b.
    if (!argument.isEmpty())
        return QDir::cleanPath(QDir(currentDir).absoluteFilePath(argument));
    if (holdsLibrary(currentDir))
        return QDir::cleanPath(currentDir);
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base directory rules say.
    const QString dataHome = !xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome)
                                 ? xdgDataHome
                                 : QDir(homeDir).filePath(QStringLiteral(".local/share"));
    return QDir::cleanPath(QDir(dataHome).filePath(QStringLiteral("codicarta-library")));
}

QStringList withoutToolkitOptions(const QStringList& arguments)
{
    // Qt's documented options for every application; each is also accepted with two dashes.
    static const QStringList withValue{QStringLiteral("style"),           QStringLiteral("stylesheet"),
                                       QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                                       QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
                                       QStringLiteral("display"),         QStringLiteral("geometry")};
    static const QStringList flags{QStringLiteral("reverse"), QStringLiteral("widgetcount")};
    static const QStringList withJoinedValue{QStringLiteral("style="), QStringLiteral("stylesheet="),
                                             QStringLiteral("qmljsdebugger="), QStringLiteral("dialogs="),
                                             QStringLiteral("fontengine=")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A view into the list's own string, valid because arguments is not changed during the
        // loop.
        QStringView name(argument);
        // The two-dash test has to come first, or "--style" would be reduced to "-style" and match
        // no name below.
        if (name.startsWith(u"--"))
            name = name.mid(2);
        else if (name.startsWith(u'-'))
            name = name.mid(1);
        else {
            kept << argument;
            continue;
        }
        // Names match whole here, so "-style=fusion" falls through to the joined prefixes and
        // takes no further argument. With "-platform xcb lib", i steps onto "xcb" and the loop
        // moves on to "lib". If the option comes last, i reaches the size and the loop ends.
        if (withValue.contains(name))
            ++i; // its value goes with it
        else if (flags.contains(name))
            ;
        else if (std::any_of(withJoinedValue.cbegin(), withJoinedValue.cend(),
                             [&](const QString& prefix) { return name.startsWith(prefix); }))
            ;
        else
            kept << argument;
    }
    return kept;
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    // Holds the first error apart from the result, because a later --help or --version still has
    // to win: "--bad --help" gives Help with an empty error.
    QString problem;
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (argument == QStringLiteral("--version") || argument == QStringLiteral("-v")) {
            line.action = CommandLine::Action::Version;
            return line;
        }
        // After an error the remaining arguments are scanned only for help and version.
        if (!problem.isEmpty())
            continue;
        // The order of these tests matters. A lone "-" counts as a folder name, while a folder
        // whose name starts with a dash has to be written like "./-x". An empty argument is
        // refused because an empty folder means that none was named, and chooseFolder would then
        // silently pick another place.
        if (argument == QStringLiteral("--quick-find"))
            line.quickFind = true;
        else if (argument.startsWith(u'-') && argument != QStringLiteral("-"))
            problem = QStringLiteral("Unknown option: %1").arg(argument);
        else if (!line.folder.isEmpty())
            problem = QStringLiteral("Only one library folder can be named: %1").arg(argument);
        else if (argument.isEmpty())
            problem = QStringLiteral("The library folder name is empty.");
        else
            line.folder = argument;
    }
    if (!problem.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.error = problem;
    }
    return line;
}

QString versionText()
{
    // CODICARTA_VERSION must be a string literal, since it is joined to the name at compile time.
    return QStringLiteral("Codicarta " CODICARTA_VERSION);
}

QString helpText()
{
    // This text repeats the order in chooseFolder, the file names in holdsLibrary and the options
    // in parseCommandLine, so a change to those has to be made here too.
    return QStringLiteral(
        "Usage: codicarta [--quick-find] [FOLDER]\n"
        "A library of code snippets, kept in a tree Language > Category > Document.\n"
        "\n"
        "The library folder is, in this order:\n"
        "  1. FOLDER, when one is named (it is made when missing);\n"
        "  2. the current folder, when it already holds a library (Codicarta.ini or codicarta.dat);\n"
        "  3. $XDG_DATA_HOME/codicarta-library, or ~/.local/share/codicarta-library when XDG_DATA_HOME is\n"
        "     not set (the folder the menu entry uses).\n"
        "A folder without a library is set up on first start with the shipped settings and a sample library.\n"
        "A second start on a library that is already open shows the running window instead.\n"
        "Ctrl+Alt+Space opens Quick Find from any program (X11): type words of a document's title, keywords or\n"
        "text, then Enter copies the document's text.\n"
        "\n"
        "Options:\n"
        "  --quick-find   Open the Quick Find window: in the program already running on the library, or in\n"
        "                 this one once it has started (bind it to a key where Ctrl+Alt+Space is not grabbed,\n"
        "                 as on Wayland).\n"
        "  -h, --help     Show this help and exit.\n"
        "  -v, --version  Show the version and exit.\n"
        "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are accepted too.\n");
}

} // namespace librarylocation
