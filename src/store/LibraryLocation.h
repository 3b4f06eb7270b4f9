#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its library, and what its command line asks for.
namespace librarylocation {

// The library folder for one start: the folder named on the command line (relative to the current folder);
// else the current folder when it already holds a library (Codicarta.ini or codicarta.dat); else
// $XDG_DATA_HOME/codicarta-library, or ~/.local/share/codicarta-library when that variable is unset, empty
// or relative. (The installed shipped files are in share/codicarta; the library's name differs from it in
// more than letter case, so that a prefix of ~/.local keeps the two apart.)
QString chooseFolder(const QString& argument, const QString& currentDir, const QString& xdgDataHome,
                     const QString& homeDir);

// True when the folder holds the settings file or the store file of a library.
bool holdsLibrary(const QString& folder);

struct CommandLine
{
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString folder;         // the folder argument, empty when none was given
    bool quickFind = false; // --quick-find: the Quick Find window is opened (by the running program, if any)
    QString error;          // what was wrong, for Action::Error
};

// The arguments without the toolkit's own options (-platform NAME, -style NAME, -reverse, ...), which Qt takes
// out when the application object is made. The command line is read before that, so that --help, --version
// and a wrong option answer without a display.
QStringList withoutToolkitOptions(const QStringList& arguments);

// Reads the arguments after the program name (the toolkit's options already taken out): --help/-h and --version/-v win
// over everything else; --quick-find may be given; one folder may be named; any other option or a second folder is
// an error.
CommandLine parseCommandLine(const QStringList& arguments);

// The text printed by --help, with the library location rule.
QString helpText();

// "Codicarta <version>".
QString versionText();

} // namespace librarylocation
