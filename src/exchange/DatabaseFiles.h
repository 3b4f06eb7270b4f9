#pragma once

#include "editor/StatusPanel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class CatalogueTree;
class CodeEditor;
class DocumentSession;
class Prompts;
class QTreeWidget;
class QTreeWidgetItem;
class RecentList;

// The library files as a whole: a new library from the template, opening another library in place of the
// open one, compacting the open library, and merging the documents of another library into it.
class DatabaseFiles : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        DocumentSession& session;
        CatalogueTree& catalogueTree;
        QTreeWidget& tree;
        CodeEditor& editor;
        RecentList& recent;
        Prompts& prompts;
        std::function<void(StatusPanel, const QString&)> setPanel;
        // The document lock (View > Read Only).
        std::function<bool()> locked;
        // The whole save, which keeps the node and the caret; true when it saved.
        std::function<bool()> saveDocuments;
        std::function<bool(QTreeWidgetItem*)> openNode;
        // Records the library chosen as the one the next start opens.
        std::function<void(const QString&)> recordPath;
        // The empty library that new ones are copied from.
        QString templatePath;
        // The library folder, where a path typed without a folder is found.
        QString folder;
    };

    explicit DatabaseFiles(Deps deps, QObject* parent = nullptr);

    void CreateNewDatabase();
    void OpenOtherDatabase();
    void OptimizeDatabase();
    void ImportFromDatabase();
    // Makes the library at path the open one, as the options dialog's OK does when its path changed: a
    // path that names the open library opens nothing; one that names no usable library is said and the open
    // one stays; otherwise the user is asked to save (Cancel counts as No) and the library is switched.
    // True when path is the open library afterwards.
    bool OpenDatabasePath(const QString& path);

    // Closes the library for good, as closing the program does; with autoOptimize the file is then compacted
    // in its saved state. Returns what could not be done, one line each.
    QStringList closeLibrary(bool autoOptimize);

    // Opens the library at path in place of the open one, as at start and when switching: a library of the
    // Windows program is offered for conversion first, the user decides about a backup that a run which did
    // not close left beside it, and what came of it is said. True when it opened.
    bool openLibrary(const QString& path);

    // Offers to convert a library of the Windows program at path into one of this version, and converts it on
    // Yes. True when path can now be opened as a library (it was one already, or it was converted).
    bool convertOldLibrary(const QString& path);

private:
    // Posts and asks to save; false only when the edit or the save failed, so that nothing unsaved is lost.
    bool askToSave();
    // Says so and returns true when path is the open library, or its backup or lock.
    bool belongsToOpenLibrary(const QString& path);
    // Opens path in place of the open library; when it cannot be opened, says why and stays on (or returns
    // to) the library that was open.
    bool switchTo(const QString& path);

    Deps p_;
};
