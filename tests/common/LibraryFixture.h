/*
 * Sets up a whole start directory in a temporary folder and runs the main window on it, so that
 * tests can work on a real library file. The constructor only writes files; start() then builds
 * the window and takes it through its start-up calls, and the helpers after it reach into the
 * window through probe(). They dereference form, so start() has to come before them.
 */
#pragma once

#include "common/Fixtures.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "editor/CodeEditor.h"
#include "shell/DocumentView.h"
#include "shell/Main.h"
#include "shell/StatusPanels.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

using fixtures::Doc;

namespace fixtures {

// Languages: 0 "C" (Files, Dup, Dup, Misc), 1 "Query" (Joins), 2 "Empty" (none), 3 "Notes" (Other).

inline const QByteArray kCatalogue = "[Syntax]\n"
                                     "Language[ 0]=C\nSynColor[ 0]=C/C++\nKind[ 0][ 0]=Files\nKind[ 0][ 1]=Dup\n"
                                     "Kind[ 0][ 2]=Dup\nKind[ 0][ 3]=Misc\n"
                                     "Language[ 1]=Query\nSynColor[ 1]=SQL\nKind[ 1][ 0]=Joins\n"
                                     "Language[ 2]=Empty\nSynColor[ 2]=Python\n"
                                     "Language[ 3]=Notes\nSynColor[ 3]=Normaltext\nKind[ 3][ 0]=Other\n";

inline QByteArray settingsFile(const QByteArray& database, const QByteArray& selection = "Auto Select")
{
    QByteArray lines = "[Option]\n[Main]\nLanguage=English\nSkin=WinXP\nReadOnly=0\nWordWrap=1\nSplitterLeft=220\n"
                       "PopWindowTop=205\nPopWindowLeft=666\n[Database]\n";
    return lines + "Database=" + database + "\nSelectLanguage=" + selection + "\n";
}

} // namespace fixtures

using fixtures::kCatalogue;
using fixtures::settingsFile;

// A start directory with a settings file, a catalogue and a small library, and the main window on it.
class Library
{
public:
    explicit Library(const QList<Doc>& docs, const QByteArray& database = "lib.dat")
    {
        // The files have to be there before start(), which hands this folder to the window. An
        // empty docs list writes no library file, so the window then starts without one.
        fixtures::writeAll(dir.filePath(QStringLiteral("Codicarta.ini")), settingsFile(database));
        fixtures::writeAll(dir.filePath(QStringLiteral("Syntax.ini")), kCatalogue);
        fixtures::copyShippedColours(dir.path());
        if (!docs.isEmpty())
            fixtures::makeStore(dbPath(), docs);
    }

    // The name is fixed: a test passing another database name gets settings that point away from
    // this file.
    QString dbPath() const { return dir.filePath(QStringLiteral("lib.dat")); }

    TMainForm& start()
    {
        // On a second call the new window is built while the old one still exists; the assignment
        // deletes the old one afterwards.
        form = std::make_unique<TMainForm>(prompts, dir.path());
        form->FormCreate();
        probe(*form).FirstPaintTasks();
        // The backup of the library as opened is written beside it while the window starts: tests go on once it
        // is there (or its failure said).
        probe(*form).session().store().hasValidBackup();
        return *form;
    }

    // The first match wins, so of the two "Dup" categories of "C" this gives the upper one. An
    // unknown language or category, or a document index out of range, gives null.
    QTreeWidgetItem* node(const QString& language, const QString& category = QString(), int document = -1) const
    {
        QTreeWidget* tree = probe(*form).TreeView1();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* l = tree->topLevelItem(i);
            if (l->text(0) != language)
                continue;
            if (category.isEmpty())
                return l;
            for (int j = 0; j < l->childCount(); ++j) {
                if (l->child(j)->text(0) == category)
                    return document < 0 ? l->child(j) : l->child(j)->child(document);
            }
        }
        return nullptr;
    }

    void open(QTreeWidgetItem* node) { probe(*form).documentView().OpenTreeNode(node); }
    void type(const QString& text)
    {
        probe(*form).SynEdit1()->setFocus();
        probe(*form).SynEdit1()->insert(text);
    }
    QString panel(int i) const { return probe(*form).StatusBar1()->panelText(static_cast<StatusPanel>(i)); }
    bool close()
    {
        const bool closed = form->close();
        return closed;
    }

    // Declared before form and so destroyed after it: the window never outlives its folder or its
    // prompts.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TMainForm> form;
};
