/*
 * Drives the main window and its helpers through Qt Test and checks what a user would see, what
 * reaches the disk and what is asked. In most tests a Library fixture writes its rows to a
 * database, starts a TMainForm on it and opens tree nodes. Typed text waits in the editor until
 * another node opens or a save runs, is then posted to its record, and stays open to being dropped
 * until the save succeeds. Answers must be queued in lib.prompts before the call that asks, while
 * the messages put up are recorded there for comparison afterwards. A second start() on the same
 * Library continues from the files the last run left, which is how the restart cases work.
 */
#include "common/Fixtures.h"
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "common/Unprivileged.h"
#include "editor/CodeEditor.h"
#include "editor/EditorCommands.h"
#include "editor/HighlighterTable.h"
#include "editor/SearchText.h"
#include "editor/SyntaxSelection.h"
#include "search/SearchTab.h"
#include "settings/Skins.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/HelpLinks.h"
#include "shell/Main.h"
#include "shell/SingleInstance.h"
#include "shell/StatusPanels.h"
#include "shell/SvgIcon.h"
#include "shell/TerminationSignals.h"
#include "shell/Tray.h"
#include "store/CatalogueTree.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <csignal>
#include <cstring>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using fixtures::Doc;

// Qt Test runs the private slots in the order they are declared, one test each; a slot ending in
// _data is no test but supplies the rows for its namesake. Every slot builds its own fixtures, so
// none relies on a state left by another. A new test needs its declaration here, since a method
// that is no private slot is not run.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void startShowsTheCatalogueTreeAndCloseRestoresTheFile();
    void treeFilingRules();
    void openingShowsTextTitleAndHighlighter();
    void typingIsKeptAcrossDocumentsAndNoDropsIt();
    void opensWithoutTypingAskNothing();
    void saveKeepsNodeAndCaretAndClosingAsksNothing();
    void cancelKeepsTheProgramOpenWithTheEdit();
    void saveFailureIsReportedAndTheFlagStays();
    void autoSaveSavesAndClearsTheFlag();
    void readOnlyLocksTheEditor();
    void goneRecordIsNotOpened();
    void highlighterPerSyntaxName_data();
    void highlighterPerSyntaxName();
    void syntaxSelectMenuFixesTheHighlighter();
    void caretPanels();
    void panelsFitTheSkinGivenAfterThem();
    void missingDatabaseStillShowsTheCatalogue();
    void damagedDatabaseIsReportedAndUntouched();
    void readOnlyDatabaseOpensLocked();
    void closingWhenTheEditCannotBeWritten();
    void unreadableCatalogueIsKeptAndSaid();
    void unreadableLanguageFolderIsSaidOnce();
    void shortSettingsOpenTheDefaultLibrary();
    void readOnlyFolderOpensForReading();
    void failedPostKeepsTheOldDocument();
    void autoSaveErrorsDoNotPileUp();
    void closeWithoutBackupSaysSo();
    void aRunThatDidNotCloseIsOfferedBack();
    void aDamagedBackupIsNeverPutBack();
    void windowFitsAnyScreen();
    void commandTableDeclaresEveryCommand();
    void helpPagesNameEveryCommand();
    void helpOpensThePageOfTheLanguage();
    void characterKeysOpenTheNode();
    void hideAndRestoreFromTheTray();
    void messagesFollowTheLanguageMenu();
    void editingCommandsWorkOnTheOpenDocument();
    void skinItemsSwitchEveryWindow();
    void dropDownsAndTheGridFollowTheSkin();
    void treeButtonsSayWhatTheyDoInBothLanguages();
    void menusShowPicturesOnAllEntriesOrNone();
    void svgIconsDrawAsQtsOwnSvgIcons();
    void aSecondStartHandsOverToTheFirst();
};

void TestShell::startShowsTheCatalogueTreeAndCloseRestoresTheFile()
{
    // Each row gives language, category, title and text. The records are numbered from 1 in the
    // order of the rows, which is what calls such as contentOf(path, 1) in the later tests count
    // on.
    Library lib({{"C", "Files", "Open a file", "fopen"}, {"Query", "Joins", "Inner join", "select"}});
    // Taken before the program has touched the file, so that the comparison after closing covers
    // every byte and not just the text of the edited record.
    const QByteArray original = fixtures::readAll(lib.dbPath());
    TMainForm& form = lib.start();

    QCOMPARE(form.windowTitle(), QStringLiteral("Codicarta"));
    QTreeWidget* tree = probe(form).TreeView1();
    // The counts come from the catalogue and not from the rows: only two languages have documents
    // here, yet all four are shown. The same four appear in missingDatabaseStillShowsTheCatalogue,
    // where there is no record at all.
    QCOMPARE(tree->topLevelItemCount(), 4);
    QCOMPARE(lib.node("C")->childCount(), 4);
    QCOMPARE(lib.node("C", "Files")->child(0)->text(0), QStringLiteral("Open a file"));
    // The backup is taken while opening, before any edit. It is the state that answering No at the
    // close prompt goes back to.
    QVERIFY(QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
    // Panels are read by position: 0 is the message, 1 the syntax choice, 2 and 3 the line and
    // column, 4 the insert mode and 5 the lock state.
    QCOMPARE(lib.panel(1), QStringLiteral("Auto Select"));
    QCOMPARE(lib.panel(5), QStringLiteral("No document"));
    QVERIFY(probe(form).commands().action(Command::Save)->isEnabled());
    QVERIFY(probe(form).commands().action(Command::Options)->isEnabled());

    // Edit, answer No at the prompt: the file is back to its opening state, the backup is gone.
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("changed "));
    // Opening another node is what posts the typed text to the first record. From here the file on
    // disk differs from its opening state although nothing was saved, so No at the prompt has to
    // restore the file and cannot just forget the edit.
    lib.open(lib.node("Query", "Joins", 0));
    QVERIFY(probe(form).session().documentChanged());
    QVERIFY(fixtures::readAll(lib.dbPath()) != original);
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.at(0).english, QStringLiteral("Save changes to the documents?"));
    QCOMPARE(lib.prompts.asked.at(0).chinese, QStringLiteral("文档已经被修改，要保存么?"));
    QCOMPARE(lib.prompts.asked.at(0).layout, MessageLayout::YesNoCancel);
    // The restored file equals the opening one byte for byte. The backup and the lock file must
    // both be gone after a normal close, because a backup that is left behind makes the next start
    // offer it back.
    QCOMPARE(fixtures::readAll(lib.dbPath()), original);
    QVERIFY(!QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
    QVERIFY(!QFileInfo::exists(lib.dbPath() + QStringLiteral(".lock")));

    // The catalogue file is written back in the start directory.
    const QByteArray written = fixtures::readAll(lib.dir.filePath(QStringLiteral("Syntax.ini")));
    // The match is exact, including the blank before a single-digit index and the order of the
    // lines, so a change in how the catalogue is written shows up here even if it could still be
    // read.
    QVERIFY(written.startsWith("[Syntax]\nLanguage[ 0]=C\nSynColor[ 0]=C/C++\nKind[ 0][ 0]=Files\n"));
    QVERIFY(written.contains("Language[ 3]=Notes\n"));
    // The settings file is written whole, with the place of the caret in the document last shown.
    const QList<QByteArray> settings = fixtures::readAll(lib.dir.filePath(QStringLiteral("Codicarta.ini"))).split('\n');
    // split() returns one piece more than there are line ends, so a final newline counts as an
    // empty last piece. The checks below go by position: a setting added or moved in the file
    // shifts the total and the places 10 and 18.
    QCOMPARE(settings.size(), 62);
    QCOMPARE(settings.at(10), QByteArray("Database=lib.dat"));
    QCOMPARE(settings.at(18), QByteArray("Xy=0"));
}

void TestShell::treeFilingRules()
{
    // The catalogue lists Dup twice under C, so the first row gets two nodes. Matching is by case:
    // "c" is no known language and its document falls to Other under Notes. A known language with
    // an unknown category uses its Misc. Empty has no categories at all, so its document gets no
    // node.
    Library lib({{"C", "Dup", "Twice", "t"},
                 {"c", "Files", "Wrong case", "w"},
                 {"C", "Nowhere", "Stray kind", "s"},
                 {"Empty", "x", "Lost", "l"},
                 {"Query", "Joins", "Twice", "second with the same title"}});
    TMainForm& form = lib.start();
    QCOMPARE(lib.node("C", "Dup")->childCount(), 1);
    QTreeWidgetItem* a = lib.node("C", "Dup", 0);
    // Looked up by position, because lib.node() with the name finds the first Dup only. The two
    // items differ but carry one document id.
    QTreeWidgetItem* b = probe(form).TreeView1()->topLevelItem(0)->child(2)->child(0);
    QVERIFY(a != b);
    QCOMPARE(CatalogueTree::documentIdOf(a), CatalogueTree::documentIdOf(b));
    QCOMPARE(lib.node("Notes", "Other", 0)->text(0), QStringLiteral("Wrong case"));
    QCOMPARE(lib.node("C", "Misc", 0)->text(0), QStringLiteral("Stray kind"));
    QCOMPARE(lib.node("Empty")->childCount(), 0);
    QCOMPARE(lib.node("Notes", "Other")->childCount(), 1); // "Lost" has no place

    // Both nodes of a document filed twice open the same record.
    lib.open(a);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("t"));
    // A document of the same title but with another text is opened in between. Without that step
    // the second "t" could simply be left over from the first opening, and a lookup by title would
    // go unnoticed.
    lib.open(lib.node("Query", "Joins", 0));
    lib.open(b);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("t"));
    lib.close();
}

void TestShell::openingShowsTextTitleAndHighlighter()
{
    Library lib({{"Query", "Joins", "Inner join", "SELECT 1;"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("Query", "Joins", 0));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("SELECT 1;"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Inner join - Codicarta"));
    // The attached highlighter is compared as a position in the table, so the expected position is
    // looked up by object name and the order of the table may change freely.
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(),
             probe(form).highlighters().indexOfObjectName(QStringLiteral("Sql")));
    QVERIFY(!probe(form).session().documentChanged());

    // The same title in Chinese.
    probe(form).commands().action(Command::UiLanguage, 0)->setChecked(true);
    lib.open(lib.node("Query", "Joins", 0));
    QCOMPARE(form.windowTitle(), QStringLiteral("Inner join - Codicarta"));
    lib.close();
}

void TestShell::typingIsKeptAcrossDocumentsAndNoDropsIt()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("typed "));
    QVERIFY(!probe(form).session().documentChanged()); // pending until posted
    lib.open(lib.node("C", "Files", 1));
    QVERIFY(probe(form).session().documentChanged());
    // contentOf() is given the path of the file, so this passes only once the posted text has
    // arrived there. No save has run at this point.
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("typed first"));
    lib.open(lib.node("C", "Files", 0));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("typed first"));
    // Undo right after opening has nothing to undo: it cannot bring back another document's text.
    probe(form).SynEdit1()->undo();
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("typed first"));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    // The edit had been written to the record and read back from it, so this shows that No puts
    // back the record itself and not merely what the editor shows.
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("first"));
}

void TestShell::opensWithoutTypingAskNothing()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    using Buttons = DocumentView::TreeButtons;
    lib.open(lib.node("C", "Files", 0));
    // The mode follows the kind of node: a document allows everything but adding a child, a
    // language allows all, and no selection allows nothing. The casts are there because the probe
    // gives the mode as a plain number.
    QCOMPARE(probe(form).treeButtonMode(), int(Buttons::AllButChild));
    lib.open(lib.node("C", "Files", 1));
    lib.open(lib.node("C"));
    QCOMPARE(probe(form).treeButtonMode(), int(Buttons::All));
    lib.open(nullptr); // a click on empty space
    QCOMPARE(probe(form).treeButtonMode(), int(Buttons::None));
    // Walking through documents, a language and empty space posts nothing while the text is
    // untouched. If merely opening a node raised the flag, every session would end with a
    // question.
    QVERIFY(!probe(form).session().documentChanged());
    QVERIFY(lib.close());
    QVERIFY(lib.prompts.asked.isEmpty());
}

void TestShell::saveKeepsNodeAndCaretAndClosingAsksNothing()
{
    // Two documents with one title: saving must come back to the one that was selected.
    Library lib({{"C", "Files", "Same", "aaaa"}, {"C", "Files", "Same", "bbbb bbbb"}});
    TMainForm& form = lib.start();
    QTreeWidgetItem* second = lib.node("C", "Files", 1);
    lib.open(second);
    probe(form).SynEdit1()->setCaretOffset(4);
    lib.type(QStringLiteral("X"));
    // X was typed at offset 4, giving "bbbbX bbbb" and leaving the caret at 5. Moving it to 7 sets
    // it apart both from there and from the start, so the later check proves that the save brings
    // back the caret's own place.
    probe(form).SynEdit1()->setCaretOffset(7);
    // The save has to post the pending text itself, since no other node was opened after the
    // typing.
    probe(form).commands().action(Command::Save)->trigger();

    QCOMPARE(lib.panel(0), QStringLiteral("Documents have been saved..."));
    QVERIFY(!probe(form).session().documentChanged());
    QCOMPARE(probe(form).TreeView1()->currentItem(), second);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("bbbbX bbbb"));
    QCOMPARE(probe(form).SynEdit1()->caretOffset(), 7);
    // The titles are equal, so only the record number shows that the second document is the one
    // still selected: 2 is the second row.
    QCOMPARE(probe(form).session().documents().currentId(), 2);
    // A save renews the backup from the saved file. Were the opening backup kept, answering No
    // later in the session would also throw away what had been saved.
    QCOMPARE(fixtures::readAll(lib.dir.filePath(QStringLiteral("lib.bak"))), fixtures::readAll(lib.dbPath()));

    QVERIFY(lib.close());
    QVERIFY(lib.prompts.asked.isEmpty());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 2), QStringLiteral("bbbbX bbbb"));
}

void TestShell::cancelKeepsTheProgramOpenWithTheEdit()
{
    Library lib({{"C", "Files", "One", "first"}});
    TMainForm& form = lib.start();
    // Shown explicitly so that the visibility check after Cancel means something; the window is
    // not visible merely because it was started.
    form.show();
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("kept "));
    lib.prompts.answers = {Answer::Cancel};
    QVERIFY(!lib.close());
    QVERIFY(form.isVisible());
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("kept first"));
    // The backup must outlive a cancelled close, because the session goes on and the next close
    // may still be answered No.
    QVERIFY(QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));

    // Yes saves, then closes: the edit survives.
    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("kept first"));
}

void TestShell::saveFailureIsReportedAndTheFlagStays()
{
    Library lib({{"C", "Files", "One", "first"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("precious "));
    // The backup cannot be written: its name is taken by a folder.
    QFile::remove(lib.dir.filePath(QStringLiteral("lib.bak")));
    QDir(lib.dir.path()).mkdir(QStringLiteral("lib.bak"));

    // The edit is posted before the backup fails. That is why the changed flag is set afterwards
    // although typing alone does not set it, and why the text is already in the record while the
    // save counts as failed.
    QVERIFY(!probe(form).documentView().SaveDocuments());
    QVERIFY(lib.panel(0) != QStringLiteral("Documents have been saved..."));
    QVERIFY(probe(form).session().documentChanged());
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.at(0).english.startsWith(QStringLiteral("The documents could not be saved")));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("precious first"));

    // A failed save at the close prompt keeps the program open, and the edit with it.
    lib.prompts.answers = {Answer::Yes, Answer::Yes};
    QVERIFY(!lib.close());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("precious first"));
    // With the name free again the next save can write its backup. The program is the same one
    // that failed twice, so this also shows that a failed save leaves the session usable.
    QDir(lib.dir.path()).rmdir(QStringLiteral("lib.bak"));
    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("precious first"));
}

void TestShell::autoSaveSavesAndClearsTheFlag()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    DocumentView& view = probe(form).documentView();
    // The timer runs only if auto save is on and the number of minutes is above zero; each half is
    // tried alone first. Three minutes give 3 * 60 * 1000 = 180000 milliseconds.
    view.setAutoSave(true, 0);
    QVERIFY(!view.autoSaveTimer()->isActive());
    view.setAutoSave(false, 3);
    QVERIFY(!view.autoSaveTimer()->isActive());
    view.setAutoSave(true, 3);
    QVERIFY(view.autoSaveTimer()->isActive());
    QCOMPARE(view.autoSaveTimer()->interval(), 180000);

    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("auto "));
    lib.open(lib.node("C", "Files", 1));
    QVERIFY(probe(form).session().documentChanged());
    // Restarting the timer with 1 ms replaces the three minutes, so the real tick runs at once.
    // The check after it spins the event loop until the flag falls, as no tick could arrive
    // otherwise.
    view.autoSaveTimer()->start(1);
    QTRY_VERIFY(!probe(form).session().documentChanged());
    QCOMPARE(lib.panel(0), QStringLiteral("Documents have been saved..."));
    // The shortened timer goes on ticking by itself, so it is switched off before closing to keep
    // a further save out of the remaining checks.
    view.setAutoSave(false, 3);
    QVERIFY(lib.close());
    QVERIFY(lib.prompts.asked.isEmpty());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("auto first"));
}

void TestShell::readOnlyLocksTheEditor()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    form.show();
    lib.open(lib.node("C", "Files", 0));
    QAction* readOnly = probe(form).commands().action(Command::ReadOnly);
    readOnly->trigger();
    QVERIFY(readOnly->isChecked());
    QCOMPARE(lib.panel(0), QStringLiteral("The document has been locked..."));
    QCOMPARE(lib.panel(5), QStringLiteral("ReadOnly"));
    // Key events are sent to the editor instead of changing its text from code, so the lock is
    // tried on the way that a user's typing takes.
    QTest::keyClicks(probe(form).SynEdit1(), QStringLiteral("zzz"));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("first"));
    lib.open(lib.node("C", "Files", 1)); // the lock belongs to the editor, not the document
    QVERIFY(probe(form).SynEdit1()->isReadOnly());
    QVERIFY(!probe(form).session().documentChanged());

    readOnly->trigger();
    QVERIFY(!readOnly->isChecked());
    QCOMPARE(lib.panel(0), QStringLiteral("Documents have been unlocked..."));
    QCOMPARE(lib.panel(5), QStringLiteral("Writable"));
    QTest::keyClicks(probe(form).SynEdit1(), QStringLiteral("y"));
    // A document opens with the caret at its start, hence the y lands before "second". It also
    // shows that the unlocked editor takes keys again without the document being reopened.
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("ysecond"));
    lib.prompts.answers = {Answer::No};
    lib.close();
}

void TestShell::goneRecordIsNotOpened()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    form.show();
    // Nothing is bound at start: the editor is empty and takes no typing.
    QVERIFY(probe(form).SynEdit1()->isReadOnly());
    lib.open(lib.node("C", "Files", 0));
    QVERIFY(!probe(form).SynEdit1()->isReadOnly());
    lib.type(QStringLiteral("typed "));
    // Another writer removed the second record after the tree was built.
    probe(form).session().store().database().exec("DELETE FROM data WHERE id = 2");
    lib.open(lib.node("C", "Files", 1));

    // The edit went to its own record; the editor is bound to nothing, empty and locked; the title
    // names no document.
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("typed first"));
    // Opening the node posts the text of the first document before the second is found missing, so
    // the flag is up even though the opening itself failed.
    QVERIFY(probe(form).session().documentChanged());
    // 0 stands for no bound record; real records start at 1. An editor left bound to the old
    // record here would let typing meant for Two go into One.
    QCOMPARE(probe(form).session().boundId(), 0);
    QCOMPARE(probe(form).SynEdit1()->text(), QString());
    QVERIFY(probe(form).SynEdit1()->isReadOnly());
    QCOMPARE(form.windowTitle(), QStringLiteral("Codicarta"));
    QVERIFY(lib.panel(0).contains(QStringLiteral("Two")));
    QTest::keyClicks(probe(form).SynEdit1(), QStringLiteral("lost"));
    QCOMPARE(probe(form).SynEdit1()->text(), QString());

    // Going back shows the first document as written, and typing goes into it alone.
    lib.open(lib.node("C", "Files", 0));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("typed first"));
    QTest::keyClicks(probe(form).SynEdit1(), QStringLiteral("z"));
    // Posts directly, without moving to another node, so the record that receives the text is the
    // one bound at this moment.
    probe(form).session().post();
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("ztyped first"));
    // A category is no document, so the call is refused, and the refusal leaves the earlier
    // binding in place.
    QVERIFY(!probe(form).documentView().SelectDocumentRecord(lib.node("C", "Files")));
    QCOMPARE(probe(form).session().boundId(), 1);
    lib.prompts.answers = {Answer::No};
    lib.close();
}

void TestShell::highlighterPerSyntaxName_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<QString>("highlighter"); // empty: the previous one stays
    QTest::newRow("SQL") << "SQL"
                         << "Sql";
    QTest::newRow("Jsp") << "Jsp"
                         << "Jsp";
    QTest::newRow("Text is TeX") << "Text"
                                 << "Normaltext";
    QTest::newRow("C#") << "C#"
                        << "Csharp";
    QTest::newRow("Basic") << "Basic"
                           << "Basic";
    // This and the rows after it give names that select nothing. The match is by case, so "Jsp" is
    // known and "JSP" is not, and the names are those of syntaxes, not of highlighters: "Text"
    // leads to Normaltext, while "Normaltext" itself is unknown.
    QTest::newRow("JSP keeps") << "JSP"
                               << "";
    QTest::newRow("VB keeps") << "VB"
                              << "";
    QTest::newRow("Normaltext keeps") << "Normaltext"
                                      << "";
    QTest::newRow("case keeps") << "sql"
                                << "";
}

void TestShell::highlighterPerSyntaxName()
{
    QFETCH(QString, syntax);
    QFETCH(QString, highlighter);
    Library lib({{"C", "Files", "One", "x"}, {"Notes", "Other", "Note", "y"}});
    TMainForm& form = lib.start();
    // A document of C comes first so that a known highlighter is attached. The rows that expect
    // the previous one to stay would otherwise have nothing definite to compare with.
    lib.open(lib.node("C", "Files", 0));
    const int cpp = probe(form).highlighters().indexOfObjectName(QStringLiteral("Cpp"));
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(), cpp);

    // The syntax is changed after the tree was built, so it has to be looked up again when a node
    // is opened and cannot be kept in the node.
    probe(form).catalogue().setSyntaxOfLanguage(QStringLiteral("Notes"), syntax);
    // Selecting the language node, a category node or a document node picks the same highlighter.
    for (QTreeWidgetItem* node : {lib.node("Notes"), lib.node("Notes", "Other"), lib.node("Notes", "Other", 0)}) {
        lib.open(node);
        // For the row "SQL" this is the position of Sql; for "VB", whose second column is empty,
        // it stays that of Cpp for all three nodes.
        const int expected = highlighter.isEmpty() ? cpp : probe(form).highlighters().indexOfObjectName(highlighter);
        QCOMPARE(probe(form).syntaxSelection().attachedIndex(), expected);
    }
    lib.close();
}

void TestShell::syntaxSelectMenuFixesTheHighlighter()
{
    Library lib({{"C", "Files", "One", "x"}, {"Query", "Joins", "Two", "y"}});
    TMainForm& form = lib.start();
    // The object name of the entry is spelt JSP1, but the panel and the selection show the
    // highlighter's name, Jsp.
    form.findChild<QAction*>(QStringLiteral("JSP1"))->trigger();
    QCOMPARE(lib.panel(1), QStringLiteral("Jsp"));
    QCOMPARE(probe(form).syntaxSelection().selection(), QStringLiteral("Jsp"));
    const int jsp = probe(form).highlighters().indexOfObjectName(QStringLiteral("Jsp"));
    lib.open(lib.node("Query", "Joins", 0));
    // A fixed choice outranks the language of the document: the SQL document and the C document
    // after it both keep Jsp.
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(), jsp);
    lib.open(lib.node("C", "Files", 0));
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(), jsp);

    QAction* autoSelect = form.findChild<QAction*>(QStringLiteral("AutoSelect1"));
    // Going back to automatic choice takes effect on the node already open. No node is opened
    // between this and the check for Cpp, which belongs to the C document opened last.
    autoSelect->trigger();
    QVERIFY(autoSelect->isChecked());
    QCOMPARE(lib.panel(1), QStringLiteral("Auto Select"));
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(),
             probe(form).highlighters().indexOfObjectName(QStringLiteral("Cpp")));
    lib.close();
}

void TestShell::caretPanels()
{
    QString text;
    for (int i = 1; i <= 15; ++i)
        text += QStringLiteral("line %1 text\n").arg(i);
    Library lib({{"C", "Files", "One", text}});
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    lib.open(lib.node("C", "Files", 0));
    CodeEditor* editor = probe(form).SynEdit1();
    editor->setFocus();
    editor->setCursorPosition(11, 4); // line 12, column 5
    // The panels are refreshed by input and not by setCursorPosition() alone, so a mouse release
    // follows it. Its point lies outside the viewport, which keeps it from naming a place in the
    // text.
    QTest::mouseRelease(editor->viewport(), Qt::LeftButton, {}, QPoint(-1, -1));
    QCOMPARE(lib.panel(2), QStringLiteral("Line 12"));
    QCOMPARE(lib.panel(3), QStringLiteral("Array 5"));

    // Key-down updates before the key acts: after Right the panel still shows column 5.
    QTest::keyClick(editor, Qt::Key_Right);
    QCOMPARE(lib.panel(3), QStringLiteral("Array 5"));
    // The first Right showed 5 and then moved the caret to column 6; this one shows 6 and then
    // moves it to 7. The panel is one key behind while keys are pressed.
    QTest::keyClick(editor, Qt::Key_Right);
    QCOMPARE(lib.panel(3), QStringLiteral("Array 6"));
    QCOMPARE(lib.panel(4), QStringLiteral("Insert"));
    // The insert mode lags in the same way: the Insert key still shows the old mode, and the next
    // key, whichever it is, shows the new one.
    QTest::keyClick(editor, Qt::Key_Insert);
    QCOMPARE(lib.panel(4), QStringLiteral("Insert"));
    QTest::keyClick(editor, Qt::Key_Left);
    QCOMPARE(lib.panel(4), QStringLiteral("Overwrite"));
    lib.close();
}

// The fixed panels take their longest texts whole in the fonts and frames of the skin, whether the skin's
// sheet came before the panels were made or after, and again after a switch to another skin.
void TestShell::panelsFitTheSkinGivenAfterThem()
{
    // The two sheets differ widely in font size and border, so panels measured under one cannot by
    // chance have the width they need under the other.
    const QString large = QStringLiteral("QStatusBar QLabel { font-size: 22px; border: 5px solid black; }");
    const QString small = QStringLiteral("QStatusBar QLabel { font-size: 9px; border: 1px solid black; }");
    const auto widths = [](const StatusPanels& bar) {
        QList<int> all;
        for (const StatusPanel p : {StatusPanel::Line, StatusPanel::Column, StatusPanel::Insert, StatusPanel::Lock})
            all << bar.panel(p)->width();
        return all;
    };
    // Makes a bar under one sheet, gives the window another before it is shown, and returns the
    // resulting widths. Equal results for different first sheets mean that only the sheet in force
    // counts, not the one the panels were made under.
    const auto shown = [&widths](const QString& before, const QString& after) {
        QWidget window;
        window.setStyleSheet(before);
        auto* bar = new StatusPanels(&window);
        bar->setPanelText(StatusPanel::Lock, QStringLiteral("No document at all"));
        window.setStyleSheet(after);
        window.resize(900, 40);
        bar->resize(900, 40);
        window.show();
        // The test macros return without a value, which a lambda that returns a list cannot do.
        // Failure is told by an empty list instead, and the caller checks for that.
        if (!QTest::qWaitForWindowExposed(&window))
            return QList<int>();
        QTest::qWait(20);
        return widths(*bar);
    };
    // The reference for the comparisons below: made and shown under the large sheet throughout.
    const QList<int> madeUnderLarge = shown(large, large);
    QVERIFY(!madeUnderLarge.isEmpty());
    QCOMPARE(shown(QString(), large), madeUnderLarge);
    QCOMPARE(shown(small, large), madeUnderLarge);
    // Shown first under the small sheet, then switched: the panels grow to the large one's.
    QWidget window;
    window.setStyleSheet(small);
    auto* bar = new StatusPanels(&window);
    bar->setPanelText(StatusPanel::Lock, QStringLiteral("No document at all"));
    window.resize(900, 40);
    bar->resize(900, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<int> underSmall = widths(*bar);
    // Guards the last check: if both sheets gave equal widths, the panels would pass it without
    // having grown.
    QVERIFY(underSmall != madeUnderLarge);
    window.setStyleSheet(large);
    // Retried for a while, because a visible window takes up the new sheet and lays itself out
    // again through events.
    QTRY_COMPARE(widths(*bar), madeUnderLarge);
}

void TestShell::missingDatabaseStillShowsTheCatalogue()
{
    // The settings name a database that was not made. The message then comes during start(),
    // before the test has done anything.
    Library lib({}, "nothere.dat");
    TMainForm& form = lib.start();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.at(0).english, QStringLiteral("File nothere.dat not found."));
    QCOMPARE(lib.prompts.asked.at(0).chinese, QStringLiteral("文件 nothere.dat 不存在"));
    QCOMPARE(lib.prompts.asked.at(0).layout, MessageLayout::Ok);
    // The tree needs only the catalogue file, so the languages and their categories are there,
    // empty of documents.
    QCOMPARE(probe(form).TreeView1()->topLevelItemCount(), 4);
    QCOMPARE(lib.node("C", "Files")->childCount(), 0);
    probe(form).commands().action(Command::Save)->trigger(); // nothing to save: says so, does not crash
    // One message came from the start and one from the save. The second must be a plain message
    // too, as no answer is queued here.
    QCOMPARE(lib.prompts.asked.size(), 2);
    QVERIFY(lib.prompts.asked.at(1).english.contains(QStringLiteral("No database is open")));
    QCOMPARE(lib.panel(0), QStringLiteral("Documents have not been saved."));
    QVERIFY(lib.close());
}

void TestShell::damagedDatabaseIsReportedAndUntouched()
{
    Library lib({});
    // The text and the zero byte form the 16 bytes that open every SQLite 3 file, so the damage is
    // found only behind the header. The zero is appended by itself, because a byte array built
    // from a literal stops before the terminator.
    QByteArray junk = "SQLite format 3";
    junk.append('\0');
    junk += QByteArray(5000, 'x');
    fixtures::writeAll(lib.dbPath(), junk);
    TMainForm& form = lib.start();
    // Errors are recorded in a list of their own, apart from the questions and messages in asked.
    QCOMPARE(lib.prompts.errors.size(), 1);
    QVERIFY(lib.prompts.errors.at(0).contains(QStringLiteral("lib.dat")));
    QVERIFY(!probe(form).session().store().isOpen());
    QCOMPARE(probe(form).TreeView1()->topLevelItemCount(), 4);
    QVERIFY(lib.close());
    // Neither opening nor closing may write to a file that could not be read, and no backup is
    // made of it: its bytes stay as they were for whoever wants to recover them.
    QCOMPARE(fixtures::readAll(lib.dbPath()), junk);
    QVERIFY(!QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
}

void TestShell::readOnlyDatabaseOpensLocked()
{
    // Write protection does not hold back the superuser, so the outcome checked here exists only
    // for an ordinary user.
    RUN_UNPRIVILEGED();
    Library lib({{"C", "Files", "One", "first"}});
    const QByteArray before = fixtures::readAll(lib.dbPath());
    {
        // Held for the whole block, so that the window starts, works and closes while the file is
        // protected. The check of applied() keeps the test from passing on a file that was
        // writable all the time.
        fixtures::ReadOnlyFile readOnly(lib.dbPath());
        QVERIFY(readOnly.applied());
        TMainForm& form = lib.start();
        QCOMPARE(lib.prompts.asked.size(), 1);
        QVERIFY(lib.prompts.asked.at(0).english.contains(QStringLiteral("read-only")));
        QCOMPARE(lib.panel(5), QStringLiteral("ReadOnly"));
        QVERIFY(probe(form).commands().action(Command::ReadOnly)->isChecked());
        lib.open(lib.node("C", "Files", 0));
        QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("first"));
        // Triggering a checkable action flips its mark before the program can object, so the check
        // mark must be put back. The last check of this group looks for exactly that.
        probe(form).commands().action(Command::ReadOnly)->trigger(); // cannot be unlocked: nothing could be written
        QCOMPARE(lib.prompts.asked.size(), 2);
        QVERIFY(probe(form).SynEdit1()->isReadOnly());
        QVERIFY(probe(form).commands().action(Command::ReadOnly)->isChecked());
        QVERIFY(lib.close());
    }
    QCOMPARE(fixtures::readAll(lib.dbPath()), before);
    QVERIFY(!QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
}

void TestShell::closingWhenTheEditCannotBeWritten()
{
    Library lib({{"C", "Files", "One", "first"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("unwritten "));
    // The file refuses writes from now on, as a full or failing disk would.
    fixtures::refuseWrites(probe(form).session().store().database());
    QVERIFY(!probe(form).documentView().SaveDocuments());
    QCOMPARE(lib.prompts.asked.size(), 1);
    const auto& saveFailure = lib.prompts.asked.at(0);
    QVERIFY(saveFailure.english.startsWith(QStringLiteral("The documents could not be saved.\n\n")));
    QVERIFY(saveFailure.chinese.startsWith(QStringLiteral("文档保存失败。\n\n")));
    // The reason is SQLite's own wording, which follows the translated sentence untranslated.
    QVERIFY(saveFailure.chinese.endsWith(QStringLiteral("disk I/O error")));
    // Unlike a failed backup, a failed post leaves the record unwritten. The data set therefore
    // stays in editing with the typed text, and a later attempt can still write it.
    QVERIFY(probe(form).session().documents().isEditing()); // the edit waits in the data set

    lib.prompts.answers = {Answer::No};
    // No refuses to close without the edit, so the window stays. The question whether to save is
    // not reached: of the two messages counted, one is from the failed save and one from this
    // close.
    QVERIFY(!lib.close());
    QCOMPARE(lib.prompts.asked.size(), 2);
    QVERIFY(lib.prompts.asked.at(1).english.startsWith(QStringLiteral("The last edit could not be written")));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("unwritten first"));

    // Once the file takes writes again, the edit is written and saved.
    fixtures::allowWrites(probe(form).session().store().database());
    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("unwritten first"));
}

void TestShell::unreadableCatalogueIsKeptAndSaid()
{
    // Saved as UTF-16 by a Windows editor: no language can be read from it.
    QByteArray utf16 = "\xff\xfe";
    for (const char c : kCatalogue)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    Library lib({{"C", "Files", "One", "x"}});
    fixtures::writeAll(lib.dir.filePath(QStringLiteral("Syntax.ini")), utf16);
    TMainForm& form = lib.start();
    QVERIFY(lib.panel(0).contains(QStringLiteral("catalogue file Syntax.ini could not be read")));
    QCOMPARE(probe(form).TreeView1()->topLevelItemCount(), 0);
    QVERIFY(lib.close());
    // A normal close writes the catalogue back. After a failed reading that would replace the
    // user's file with an empty one, so here the file must be left as it was found.
    QCOMPARE(fixtures::readAll(lib.dir.filePath(QStringLiteral("Syntax.ini"))), utf16);
}

void TestShell::unreadableLanguageFolderIsSaidOnce()
{
    RUN_UNPRIVILEGED();
    Library lib({{"C", "Files", "One", "x"}});
    const QString folder = lib.dir.filePath(QStringLiteral("lng"));
    QVERIFY(QDir().mkpath(folder));
    // Without the right to read it the folder exists but cannot be listed, which is a different
    // case from a folder that is missing.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner));
    // Runs on every way out, including the early return of a failed check, so the folder is not
    // left unreadable when the fixture is cleaned up. The permissions are copied from the folder
    // above it.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, QFile::permissions(lib.dir.path())); });
    TMainForm& form = lib.start();
    const QString note = QStringLiteral("The language folder ") + QDir::toNativeSeparators(folder);
    // Counted instead of merely looked for, so a note that is added twice to the same panel text
    // fails.
    QCOMPARE(lib.panel(0).count(note), 1);
    // Switching to Chinese finds nothing to read and says nothing more.
    const qsizetype asked = lib.prompts.asked.size();
    const qsizetype errors = lib.prompts.errors.size();
    // This time the entry is found by its language value. Both lists and the panel are compared
    // with their state before the switch, as the note could come back through any of the three.
    probe(form).commands().actionFor(Command::UiLanguage, static_cast<int>(UiLanguage::Chinese))->trigger();
    QCOMPARE(lib.prompts.asked.size(), asked);
    QCOMPARE(lib.prompts.errors.size(), errors);
    QCOMPARE(lib.panel(0).count(note), 1);
    QVERIFY(lib.close());
}

void TestShell::shortSettingsOpenTheDefaultLibrary()
{
    Library lib({{"C", "Files", "One", "x"}});
    // The database is given the name the program falls back on. The short settings below have no
    // Database line, so an empty answer list and one document under Files show that the default
    // name was used.
    QFile::rename(lib.dbPath(), lib.dir.filePath(QStringLiteral("codicarta.dat")));
    fixtures::writeAll(lib.dir.filePath(QStringLiteral("Codicarta.ini")), "[Option]\n[Main]\nLanguage=English\n");
    TMainForm& form = lib.start();
    QVERIFY(lib.prompts.asked.isEmpty());
    QVERIFY(probe(form).session().isOpen());
    QCOMPARE(lib.node("C", "Files")->childCount(), 1);
    QVERIFY(lib.close());
}

void TestShell::readOnlyFolderOpensForReading()
{
    RUN_UNPRIVILEGED();
    Library unchanged({{"C", "Files", "One", "x"}});
    const QByteArray before = fixtures::readAll(unchanged.dbPath());
    {
        // The file itself stays writable here, only its folder does not. That is enough to stop
        // writing, since SQLite needs to create a journal beside the database.
        fixtures::ReadOnlyFolder readOnly(unchanged.dir.path());
        QVERIFY(readOnly.applied());
        TMainForm& form = unchanged.start();
        QCOMPARE(unchanged.prompts.asked.size(), 1);
        QVERIFY(unchanged.prompts.asked.at(0).english.contains(QStringLiteral("is read-only")));
        QVERIFY(unchanged.prompts.asked.at(0).english.contains(QStringLiteral("no file can be made beside it")));
        // The lock file cannot be made either. That must not be reported as the library being held
        // by another copy of the program.
        QVERIFY(!unchanged.prompts.asked.at(0).english.contains(QStringLiteral("another copy")));
        QCOMPARE(unchanged.panel(5), QStringLiteral("ReadOnly"));
        QCOMPARE(probe(form).TreeView1()->topLevelItemCount(), 4);
        // Nothing changed (not even the recent list), so closing writes nothing and says nothing.
        QVERIFY(unchanged.close());
        QCOMPARE(unchanged.prompts.asked.size(), 1);
    }
    QCOMPARE(fixtures::readAll(unchanged.dbPath()), before);

    // A change that cannot be written is said once, in one box, when closing.
    Library changed({{"C", "Files", "One", "x"}});
    // This guard lasts to the end of the test, so the closing and the file comparisons below all
    // happen in the protected folder.
    fixtures::ReadOnlyFolder readOnly(changed.dir.path());
    TMainForm& form = changed.start();
    const QByteArray settingsBefore = fixtures::readAll(changed.dir.filePath(QStringLiteral("Codicarta.ini")));
    // Line numbers are a setting, so this gives the close something to write. Without such a
    // change it would pass silently, as in the first half.
    probe(form).commands().action(Command::ToggleLineNumbers)->trigger();
    QVERIFY(changed.close());
    // The first message is the one about the folder at the start; everything that could not be
    // written at the close shares the second.
    QCOMPARE(changed.prompts.asked.size(), 2);
    QVERIFY(changed.prompts.asked.at(1).english.startsWith(QStringLiteral("Some changes could not be written")));
    QVERIFY(changed.prompts.asked.at(1).english.contains(QStringLiteral("Codicarta.ini")));
    QCOMPARE(fixtures::readAll(changed.dir.filePath(QStringLiteral("Codicarta.ini"))), settingsBefore);
    QCOMPARE(fixtures::readAll(changed.dir.filePath(QStringLiteral("Syntax.ini"))), kCatalogue);
}

void TestShell::failedPostKeepsTheOldDocument()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // An item under a collapsed parent has no rectangle on the screen, and a click at its centre
    // would miss it.
    probe(form).TreeView1()->expandAll();
    QTreeWidgetItem* one = lib.node("C", "Files", 0);
    QTreeWidgetItem* two = lib.node("C", "Files", 1);
    lib.open(one);
    lib.type(QStringLiteral("typed "));
    // Refused only after the typing, so the document opens normally and the post is the first
    // thing to fail.
    fixtures::refuseWrites(probe(form).session().store().database());

    // A click on the second document: the edit cannot be written, so nothing moves.
    QTest::mouseClick(probe(form).TreeView1()->viewport(), Qt::LeftButton, {},
                      probe(form).TreeView1()->visualItemRect(two).center());
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.at(0).english.startsWith(QStringLiteral("The last edit could not be written")));
    // The tree moves its own selection on a click, so it has to be set back to the first document.
    // Otherwise the tree would point at one document while the editor held another.
    QCOMPARE(probe(form).TreeView1()->currentItem(), one);
    QCOMPARE(form.windowTitle(), QStringLiteral("One - Codicarta"));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("typed first"));
    QCOMPARE(probe(form).session().boundId(), 1);

    fixtures::allowWrites(probe(form).session().store().database());
    // The very same click succeeds once writes are allowed: the pending text is posted first, and
    // then the second document opens.
    QTest::mouseClick(probe(form).TreeView1()->viewport(), Qt::LeftButton, {},
                      probe(form).TreeView1()->visualItemRect(two).center());
    QCOMPARE(probe(form).TreeView1()->currentItem(), two);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("second"));
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("typed first"));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestShell::autoSaveErrorsDoNotPileUp()
{
    Library lib({{"C", "Files", "One", "first"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("C", "Files", 0));
    // The backup cannot be written: its name is taken by a folder.
    QFile::remove(lib.dir.filePath(QStringLiteral("lib.bak")));
    QDir(lib.dir.path()).mkdir(QStringLiteral("lib.bak"));
    // Calls the timer's handler directly, so each tick happens at a known moment and nothing has
    // to wait for minutes.
    auto fire = [&form] { probe(form).documentView().Timer2Timer(); };

    for (int i = 0; i < 3; ++i)
        fire();
    // Three ticks fail for the same reason and only the first says so. New typing makes the next
    // failure news again, which brings the count to 2.
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.panel(0), QStringLiteral("Documents have not been saved."));
    lib.type(QStringLiteral("more "));
    fire();
    QCOMPARE(lib.prompts.asked.size(), 2);

    // No tick runs while a modal window is up.
    QDialog modal(&form);
    modal.setModal(true);
    modal.show();
    // With the folder gone a save would succeed, so if nothing is saved by the next tick, the
    // modal window is the only thing that held it back.
    QDir(lib.dir.path()).rmdir(QStringLiteral("lib.bak"));
    fire();
    // After the failed tick the text may be posted already or still be waiting in the data set;
    // either way it is unsaved. The missing backup on the next line confirms that no save ran.
    QVERIFY(probe(form).session().documentChanged() || probe(form).session().documents().isEditing());
    QVERIFY(!QFileInfo(lib.dir.filePath(QStringLiteral("lib.bak"))).exists());
    modal.hide();
    fire();
    QVERIFY(!probe(form).session().documentChanged());
    QCOMPARE(lib.panel(0), QStringLiteral("Documents have been saved..."));
    QVERIFY(lib.close());
}

void TestShell::closeWithoutBackupSaysSo()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    // Made before the start, so even the opening backup fails. In the other tests with such a
    // folder the session begins with a good backup that is then replaced.
    QDir(lib.dir.path()).mkdir(QStringLiteral("lib.bak"));
    TMainForm& form = lib.start();
    QVERIFY(lib.panel(0).contains(QStringLiteral("No backup could be taken")));
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("kept "));
    lib.open(lib.node("C", "Files", 1));

    lib.prompts.answers = {Answer::Cancel};
    QVERIFY(!lib.close());
    QCOMPARE(lib.prompts.asked.at(0).layout, MessageLayout::YesNoCancel);
    // The question still has three answers but must say that No cannot go back, as there is
    // nothing to go back to. The text found in the file after No below bears this out.
    QVERIFY(lib.prompts.asked.at(0).english.contains(QStringLiteral("cannot be dropped")));
    QVERIFY(probe(form).session().isOpen());
    // No: the program closes and says truthfully that the changes stay in the file.
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("kept first"));
}

void TestShell::aRunThatDidNotCloseIsOfferedBack()
{
    Library lib({{"C", "Files", "One", "saved"}, {"C", "Files", "Two", "second"}});
    // Killed after an edit was written: the window is gone without closing, its backup stays.
    lib.start();
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("unsaved "));
    lib.open(lib.node("C", "Files", 1));
    // Destroying the window without close() skips the prompt, the restoring and the removal of the
    // backup, which leaves the folder as a killed program would.
    lib.form.reset();
    QVERIFY(QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));

    // The offer is made while start() runs, so its answer is queued beforehand. Yes puts the
    // backup back: "unsaved saved" in the record becomes "saved" again.
    lib.prompts.answers = {Answer::Yes};
    lib.start();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.at(0).english.contains(QStringLiteral("did not close normally")));
    QCOMPARE(lib.prompts.asked.at(0).layout, MessageLayout::YesNo);
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("saved"));
    QVERIFY(lib.close());

    // Ended by SIGTERM while typing: the edit is written, the backup kept, and nothing is lost.
    TMainForm& form = lib.start();
    TerminationSignals termination;
    // The signal is raised in the test's own process, so the handler has to be in place first; by
    // default SIGTERM would end the test run.
    connect(&termination, &TerminationSignals::terminationRequested, &form, &TMainForm::terminate);
    QSignalSpy closed(&form, &TMainForm::closed);
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("typed "));
    ::raise(SIGTERM);
    // The request reaches the window through the event loop and not within raise() itself, so the
    // test keeps it running until the window reports that it has closed.
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("typed saved"));
    // Nobody can be asked while being terminated, so the edit is written but not treated as saved.
    // The kept backup is what lets the next start offer the choice; the lock is released, as the
    // program did end in order.
    QVERIFY(QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
    QVERIFY(!QFileInfo::exists(lib.dbPath() + QStringLiteral(".lock")));
    lib.form.reset();

    // Keeping the changes leaves them unsaved: closing asks, and No returns to the saved state.
    lib.prompts.asked.clear();
    lib.prompts.answers = {Answer::No};
    TMainForm& again = lib.start();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("typed saved"));
    // Declining the offer must keep the old backup. A fresh one would already hold "typed saved",
    // and No at the close below would then bring back that text instead of "saved".
    QVERIFY(probe(again).session().documentChanged());
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(lib.prompts.asked.size(), 2);
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("saved"));
}

void TestShell::aDamagedBackupIsNeverPutBack()
{
    Library lib({{"C", "Files", "One", "saved"}, {"C", "Files", "Two", "second"}});
    const QString backup = lib.dir.filePath(QStringLiteral("lib.bak"));
    // Cuts the backup to half its length and returns what is left, so that later checks can tell
    // whether the program touched it.
    const auto tear = [&] {
        QByteArray bytes = fixtures::readAll(backup);
        bytes.truncate(bytes.size() / 2);
        fixtures::writeAll(backup, bytes);
        return bytes;
    };
    // Killed after an edit, and the backup torn afterwards: the next start asks nothing, says that the
    // backup was not put back, and shows the library as it is.
    lib.start();
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("unsaved "));
    lib.open(lib.node("C", "Files", 1));
    lib.form.reset();
    const QByteArray torn = tear();
    // Yes is queued although no question is expected. Should the program ask after all, it would
    // be told to put the torn backup back, and the check of the record would fail along with the
    // count.
    lib.prompts.answers = {Answer::Yes};
    lib.start();
    QCOMPARE(lib.prompts.asked.size(), 0);
    QCOMPARE(lib.prompts.errors.size(), 1);
    QVERIFY2(lib.prompts.errors.at(0).contains(QStringLiteral("was not put back")),
             qPrintable(lib.prompts.errors.at(0)));
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("unsaved saved"));
    QVERIFY(lib.close());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("unsaved saved"));
    // The torn file survives even a normal close, which removes a good backup: it is not the
    // program's to delete once it has refused to use it.
    QCOMPARE(fixtures::readAll(backup), torn);

    // Torn while the program runs: No at close keeps the library as it is and says why.
    QVERIFY(QFile::remove(backup));
    lib.prompts.errors.clear();
    lib.start();
    QVERIFY(lib.prompts.errors.isEmpty());
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("more "));
    lib.open(lib.node("C", "Files", 1));
    const QByteArray tornWhileOpen = tear();
    lib.prompts.asked.clear();
    lib.prompts.answers = {Answer::No};
    // No is still accepted and the window closes, but the restore is refused. Two messages are
    // counted: the question, and the explanation that the edit stays in the file.
    QVERIFY(lib.close());
    QCOMPARE(lib.prompts.asked.size(), 2);
    QVERIFY2(lib.prompts.asked.at(1).english.contains(QStringLiteral("was not put back")),
             qPrintable(lib.prompts.asked.at(1).english));
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("more unsaved saved"));
    QCOMPARE(fixtures::readAll(backup), tornWhileOpen);

    // Deleted while the program runs: the message does not claim that a backup stays.
    QVERIFY(QFile::remove(backup));
    lib.start();
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("last "));
    lib.open(lib.node("C", "Files", 1));
    // The backup was good when the start took it, so its absence is found only when No tries to
    // use it. The message has to fit that case and not the torn one.
    QVERIFY(QFile::remove(backup));
    lib.prompts.asked.clear();
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(lib.prompts.asked.size(), 2);
    QVERIFY2(lib.prompts.asked.at(1).english.contains(QStringLiteral("is gone")),
             qPrintable(lib.prompts.asked.at(1).english));
    QVERIFY(!lib.prompts.asked.at(1).english.contains(QStringLiteral("stays beside")));
}

void TestShell::windowFitsAnyScreen()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    // 242 letters without a blank give the panel no place to break the line. If the message set
    // the panel's least width, it would force the whole window to be as wide.
    const QString note = QStringLiteral("No backup could be taken: ") + QString(242, u'p');
    probe(form).StatusBar1()->setPanelText(StatusPanel::Message, note);
    QVERIFY2(form.minimumSizeHint().width() < 900, qPrintable(QString::number(form.minimumSizeHint().width())));
    // What the narrow panel cuts off remains readable in full as its tool tip.
    QCOMPARE(probe(form).StatusBar1()->panel(StatusPanel::Message)->toolTip(), note);
    QVERIFY(lib.close());
}

void TestShell::commandTableDeclaresEveryCommand()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    CommandTable& commands = probe(form).commands();
    QSet<QString> names;
    for (const ControlDef& def : CommandTable::definitions()) {
        // Separators are skipped, as they need no object name; everything else in the table is
        // held to having one of its own.
        if (def.kind == ControlDef::Kind::Separator)
            continue;
        QVERIFY(def.objectName && *def.objectName);
        // Object names serve as keys, for findChild() and for the translations. With a duplicate,
        // one of the two controls would be out of reach by name.
        QVERIFY2(!names.contains(QString::fromLatin1(def.objectName)), def.objectName);
        names.insert(QString::fromLatin1(def.objectName));
        QVERIFY2(form.findChild<QObject*>(QString::fromLatin1(def.objectName)), def.objectName);
    }
    // Goes through the command numbers themselves and not the table, so a command added before
    // Count without a row or a handler is noticed.
    for (int i = 0; i < static_cast<int>(Command::Count); ++i) {
        const auto command = static_cast<Command>(i);
        const QList<QObject*> controls = commands.controls(command);
        QVERIFY2(!controls.isEmpty(), qPrintable(QString::number(i)));
        // One state wherever the command appears, and enabled only with a handler.
        const bool enabled = controls.first()->property("enabled").toBool();
        QVERIFY2(commands.hasHandler(command), qPrintable(controls.first()->objectName()));
        for (QObject* control : controls)
            QVERIFY2(control->property("enabled").toBool() == enabled, qPrintable(control->objectName()));
    }
    QVERIFY(commands.button(Command::Find)->isEnabled());
    QCOMPARE(commands.button(Command::Find)->objectName(), QStringLiteral("ToolButton10"));
    // Tool buttons are enabled like their menu twins.
    for (const Command command : {Command::SyntaxColor, Command::Options}) {
        QVERIFY(commands.button(command)->isEnabled());
        for (QAction* action : commands.actions(command))
            QVERIFY(action->isEnabled());
    }
    QVERIFY(commands.button(Command::Save)->isEnabled());
    QCOMPARE(commands.button(Command::Save)->toolTip(), QStringLiteral("Save document"));
    QCOMPARE(commands.action(Command::Save)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(commands.actions(Command::Recent).last()->objectName(), QStringLiteral("R9"));
    // Rows of a command with several meanings each carry their own value, whatever their order.
    for (const Command command : {Command::UiLanguage, Command::Skin, Command::SyntaxSelect, Command::Recent}) {
        // A set drops repeated values, so its size equals the number of entries only if all values
        // differ. With a repeated one, actionFor() could not tell the two entries apart.
        QSet<int> values;
        for (const ControlDef& def : CommandTable::definitions()) {
            if (def.kind == ControlDef::Kind::Control && def.command == command)
                values.insert(def.value);
        }
        QCOMPARE(values.size(), commands.actions(command).size());
    }
    QCOMPARE(commands.actionFor(Command::Skin, skins::DeepBlue)->objectName(), QStringLiteral("DeepBlue1"));
    QCOMPARE(commands.actionFor(Command::UiLanguage, static_cast<int>(UiLanguage::Chinese))->objectName(),
             QStringLiteral("Chinese1"));
    QVERIFY(lib.close());
}

namespace {

// A shipped help page as a reader sees it: tags gone, entities decoded, blanks folded.
QString helpText(const QString& name)
{
    QFile file(QStringLiteral(SHIPPED_DATA_DIR "/help/") + name);
    // A page that cannot be read gives an empty text, so the caller's checks for captions fail
    // instead of passing.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextDocument page;
    page.setHtml(QString::fromUtf8(file.readAll()));
    return page.toPlainText().simplified();
}

// A caption as the reader sees it: without its mnemonic, "(&S)" in Chinese or "&" in English.
QString withoutMnemonic(QString caption)
{
    // The bracketed form has to go first. If the & were removed before it, "(&S)" would become
    // "(S)" and stay in the caption. The second step then turns "&Save" into "Save".
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    caption.remove(u'&');
    return caption.simplified();
}

} // namespace

void TestShell::helpPagesNameEveryCommand()
{
    const QString english = helpText(QStringLiteral("Codicarta.html"));
    const QString chinese = helpText(QStringLiteral("CodicartaChn.html"));
    QVERIFY(english.contains(QStringLiteral("Codicarta Help")));
    QVERIFY(chinese.contains(QStringLiteral("Codicarta 帮助")));
    // The main window's Chinese captions and hints, by object name.
    QHash<QString, QString> chineseTexts;
    QFile lng(QStringLiteral(SHIPPED_DATA_DIR "/lng/MainFormChn.lng"));
    QVERIFY(lng.open(QIODevice::ReadOnly));
    // Takes the object name and the text from lines such as Name.Caption=text or Name.Hint=text
    // and passes over all others. When a name has both, the later line replaces the earlier one in
    // the hash.
    const QRegularExpression entry(QStringLiteral("^(\\w+)\\.(?:Caption|Hint)=(.*)$"));
    for (const QString& line : QString::fromUtf8(lng.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = entry.match(line.trimmed());
        if (match.hasMatch())
            chineseTexts.insert(match.captured(1), match.captured(2));
    }
    int checked = 0;
    for (const ControlDef& def : CommandTable::definitions()) {
        // The recent entries are captioned with the titles of the documents they open.
        if (!def.text || def.command == Command::Recent)
            continue;
        const QString name = QString::fromLatin1(def.objectName);
        const QString caption = withoutMnemonic(QString::fromUtf8(def.text));
        QVERIFY2(english.contains(caption), qPrintable(name + QStringLiteral(": ") + caption));
        QVERIFY2(chineseTexts.contains(name), qPrintable(name));
        const QString translated = withoutMnemonic(chineseTexts.value(name));
        QVERIFY2(chinese.contains(translated), qPrintable(name + QStringLiteral(": ") + translated));
        ++checked;
    }
    // The loop skips rows without text, so with an empty or textless table it would pass having
    // checked nothing. This sets a floor.
    QVERIFY(checked > 50);
}

void TestShell::helpOpensThePageOfTheLanguage()
{
    // Works on a folder of its own, because the shipped one holds both pages and the fallback
    // could not be tried there.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString english = dir.filePath(QStringLiteral("help/Codicarta.html"));
    const QString chinese = dir.filePath(QStringLiteral("help/CodicartaChn.html"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("help"))));
    QVERIFY(QFile::copy(QStringLiteral(SHIPPED_DATA_DIR "/help/Codicarta.html"), english));
    // Without the Chinese page, Chinese falls back to the English one.
    QCOMPARE(helplinks::helpPage(dir.path(), UiLanguage::Chinese), english);
    // The same call now gives the other page, so the choice has to be made from the files present
    // at each call and not remembered.
    QVERIFY(QFile::copy(QStringLiteral(SHIPPED_DATA_DIR "/help/CodicartaChn.html"), chinese));
    QCOMPARE(helplinks::helpPage(dir.path(), UiLanguage::Chinese), chinese);
    QCOMPARE(helplinks::helpPage(dir.path(), UiLanguage::English), english);
}

void TestShell::characterKeysOpenTheNode()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTreeWidget* tree = probe(form).TreeView1();
    tree->setFocus();
    // Each key is paired with a document other than the one opened just before, so a key that does
    // nothing leaves the wrong record bound and is found out: records 1, 2 and 1 are expected in
    // turn.
    const std::pair<int, Qt::Key> keys[] = {{0, Qt::Key_Return}, {1, Qt::Key_Backspace}, {0, Qt::Key_Escape}};
    for (const auto& [document, key] : keys) {
        tree->setCurrentItem(lib.node("C", "Files", document));
        QTest::keyClick(tree, key);
        QCOMPARE(probe(form).session().boundId(), qint64(document + 1));
    }
    QVERIFY(lib.close());
}

void TestShell::hideAndRestoreFromTheTray()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    form.show();
    TrayIcon& tray = probe(form).tray();
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Codicarta"));

    // With a tray: hidden, and the icon shows HIDE; every way back restores it.
    tray.setAvailability([] { return true; });
    probe(form).HideToTray();
    QVERIFY(form.isHidden() && tray.isHiddenInTray());
    // Image 1 is shown while the window is in the tray and image 0 otherwise, so the icon and the
    // hidden state have to change together.
    QCOMPARE(tray.image(), 1);
    probe(form).ToggleShowHide();
    QVERIFY(form.isVisible() && !form.isMinimized() && !tray.isHiddenInTray());
    QCOMPARE(tray.image(), 0);
    probe(form).commands().action(Command::ShowHide)->trigger();
    QVERIFY(form.isHidden());
    probe(form).commands().action(Command::ShowHide)->trigger();
    QVERIFY(form.isVisible());
    probe(form).commands().button(Command::Hide)->click();
    QVERIFY(form.isHidden());
    // Brings the window back before the second half, which has to begin with a visible one.
    form.RestoreFromTray();

    // Without a tray the window is only minimised, so that it stays reachable.
    tray.setAvailability([] { return false; });
    probe(form).HideToTray();
    // Minimising does not count as hidden in the tray, so the image stays 0. The toggle must then
    // go by the minimised state as well, or it could not bring this window back.
    QVERIFY(form.isMinimized() && !tray.isHiddenInTray());
    QCOMPARE(tray.image(), 0);
    probe(form).ToggleShowHide();
    QVERIFY(form.isVisible() && !form.isMinimized());
    lib.close();
}

void TestShell::messagesFollowTheLanguageMenu()
{
    Library lib({}, "missing.dat");
    TMainForm& form = lib.start();
    QCOMPARE(lib.prompts.asked.at(0).language, UiLanguage::English);
    probe(form).commands().action(Command::UiLanguage, 0)->setChecked(true);
    // The entries exclude each other: checking one clears the other.
    QVERIFY(!probe(form).commands().action(Command::UiLanguage, 1)->isChecked());
    // Opens the missing file once more to get a second failure. The language is taken when the
    // message is given, so the same text now comes in Chinese while the one recorded at the start
    // stays English.
    lib.prompts.report(probe(form).session().open(QStringLiteral("missing.dat")));
    QCOMPARE(lib.prompts.asked.at(1).language, UiLanguage::Chinese);
    lib.close();
}

void TestShell::editingCommandsWorkOnTheOpenDocument()
{
    Library lib({{"C", "Files", "One", "int x;"}, {"Query", "Joins", "Two", "select a from t"}});
    TMainForm& form = lib.start();
    CommandTable& commands = probe(form).commands();
    CodeEditor* editor = probe(form).SynEdit1();

    // Comment Line with Auto Select: the document's language gives the SQL ruler below the selection; undo,
    // redo, and the next document opened, keep the record in step.
    const QString ruler(77, u'-');
    // Offsets 0 to 6 select "select". The ruler goes on a line of its own after the selection, and
    // the rest of the text keeps its leading blank.
    const QString commented = QStringLiteral("select\n") + ruler + QStringLiteral("\n a from t");
    lib.open(lib.node("Query", "Joins", 0));
    editor->selectOffsets(0, 6);
    commands.action(Command::CommentLine)->trigger();
    QCOMPARE(editor->text(), commented);
    commands.action(Command::Undo)->trigger();
    QCOMPARE(editor->text(), QStringLiteral("select a from t"));
    commands.action(Command::Redo)->trigger();
    QCOMPARE(editor->text(), commented);
    // Leaving the document posts the text as it stands after undo and redo; coming back reads it
    // from the record. A record that had missed one of those steps would give another text here.
    lib.open(lib.node("C", "Files", 0));
    QVERIFY(probe(form).session().documentChanged());
    lib.open(lib.node("Query", "Joins", 0));
    QCOMPARE(editor->text(), commented);

    // Ctrl+L in the editor reaches the menu, not the editor's own "cut line".
    form.show();
    // Shortcuts are delivered only to the active window, so being visible is not enough for the
    // key press below.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    editor->setFocus();
    editor->setCaretOffset(0);
    QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier);
    // With the caret at 0 and nothing selected, the ruler follows an empty selection and the whole
    // text moves below it. Had the editor cut its line, "select" would be missing.
    QCOMPARE(editor->text(), QStringLiteral("\n") + ruler + QStringLiteral("\n") + commented);

    // Word Wrap: the check mark follows the editor.
    QAction* wrap = commands.action(Command::WordWrap);
    // The first trigger turns wrapping off, so it is on at the start; the third shows that the
    // switch works in both directions.
    for (const bool on : {false, true, false}) {
        wrap->trigger();
        QCOMPARE(wrap->isChecked(), on);
        QCOMPARE(editor->wrapMode(), on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    }

    // Find Next waits for a search that finds something.
    QAction* findNext = commands.action(Command::FindNext);
    QVERIFY(!findNext->isEnabled());
    TSearchForm* find = probe(form).editing().SearchForm();
    QCOMPARE(find->parentWidget(), &form);
    find->Edit1->setText(QStringLiteral("from"));
    // Runs the search as the button of the form would, on the text put into its field just before.
    // Its outcome is what switches Find Next on, and a later miss switches it off again.
    find->SnButton1Click();
    QVERIFY(findNext->isEnabled());
    QCOMPARE(editor->selectedText(), QStringLiteral("from"));
    find->Edit1->setText(QStringLiteral("nowhere"));
    find->SnButton1Click();
    QVERIFY(!findNext->isEnabled());

    // The print job is named after the selected node.
    QString job;
    // Stands in for the print dialog and returns false, as if it had been cancelled, so nothing is
    // printed. The job's name must be set on the printer before the dialog opens, or it would be
    // missing here.
    lib.prompts.printDialog = [&](QPrinter& printer) {
        job = printer.docName();
        return false;
    };
    commands.action(Command::Print)->trigger();
    QCOMPARE(job, QStringLiteral("Two"));

    // Locked: Comment Line says so and changes nothing.
    commands.action(Command::ReadOnly)->trigger();
    const QString before = editor->text();
    commands.action(Command::CommentLine)->trigger();
    QCOMPARE(editor->text(), before);
    QCOMPARE(lib.prompts.asked.last().english, QStringLiteral("The document has been locked."));

    // The editor's context menu is the table's, Import and Export included.
    QMenu* menu = commands.menu(Place::EditorMenu);
    QCOMPARE(editor->contextMenu(), menu);
    QCOMPARE(menu->objectName(), QStringLiteral("suiPopupMenu4"));
    QStringList entries;
    // Separators have no object name and show up as empty entries, so the comparison covers the
    // grouping too. A disabled entry would carry the mark and fail.
    for (QAction* action : menu->actions())
        entries << action->objectName() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    QCOMPARE(entries, (QStringList{"Cut2", "Copy2", "Paste2", "SelectAll2", "", "ImpotDocument1", "ExportDo1", "",
                                   "CommentLine1"}));
    QPointer<QWidget> shown;
    // An open popup can hold the caller in an event loop of its own, so the timer is set before
    // the event is sent. It fires inside that loop, notes which popup is up and closes it, and
    // sendEvent() can return.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), editor->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(editor->viewport(), &click);
    QCOMPARE(shown.data(), menu);

    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestShell::skinItemsSwitchEveryWindow()
{
    // Qt only warns about a sheet it cannot read; rendering each skin below would bring the warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Ss]tyle ?[Ss]heet")));
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    CommandTable& commands = probe(form).commands();
    // Has no parent on purpose: a child of the main window would inherit its style sheet, and
    // nothing would show that the skin reaches windows registered with addWindow().
    auto* dialog = new QDialog(nullptr);
    const std::unique_ptr<QDialog> owner(dialog);
    probe(form).skins().addWindow(dialog);
    QCOMPARE(commands.checkedValue(Command::Skin), skins::WinXP);
    QCOMPARE(dialog->styleSheet(), skins::styleSheet(skins::WinXP));

    QSet<QString> sheets;
    for (int skin = skins::MacOS; skin <= skins::BlueGlass; ++skin) {
        const QString sheet = skins::styleSheet(skin);
        QVERIFY(!sheet.isEmpty());
        sheets.insert(sheet);
        // Name and number must lead back to each other for every skin.
        QCOMPARE(skins::number(skins::name(skin)), skin);
        commands.actionFor(Command::Skin, skin)->trigger();
        QCOMPARE(commands.checkedValue(Command::Skin), skin);
        QCOMPARE(form.styleSheet(), sheet);
        QCOMPARE(dialog->styleSheet(), sheet);
        QCOMPARE(lib.prompts.messageStyleSheet(), sheet);
        form.grab();
    }
    // A set of all the sheets reaches the full count only if no two skins share one. It also
    // proves that the loop from MacOS to BlueGlass leaves no skin out.
    QCOMPARE(sheets.size(), skins::Count);

    // The same skin again changes nothing; a name or number that is no skin is refused.
    const QImage before = form.grab().toImage();
    commands.actionFor(Command::Skin, skins::BlueGlass)->trigger();
    // Valid numbers run from 1 to Count, so these two lie just outside at either end. 0 is also
    // what an unknown name gives, as the differently cased "deepblue" shows below.
    probe(form).skins().ApplySkin(0);
    probe(form).skins().ApplySkin(skins::Count + 1);
    QCOMPARE(form.grab().toImage(), before);
    QCOMPARE(commands.checkedValue(Command::Skin), skins::BlueGlass);
    QCOMPARE(skins::number(QStringLiteral("deepblue")), 0);
    QVERIFY(skins::name(0).isEmpty());
    lib.close();
}

void TestShell::treeButtonsSayWhatTheyDoInBothLanguages()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    QToolBar* bar = probe(form).commands().toolBar(Place::TreeToolBar);
    // The pattern keeps out the button that a QToolBar adds by itself for entries that do not fit.
    const QList<QToolButton*> buttons =
        bar->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^ToolButton")));
    QCOMPARE(buttons.size(), 6);
    QStringList english;
    for (QToolButton* button : buttons)
        english << button->toolTip();
    // Switched on the running window: the same button objects must take on the new texts, with no
    // restart and no new tool bar.
    probe(form).ApplyUiLanguage(UiLanguage::Chinese);
    QStringList chinese;
    for (QToolButton* button : buttons)
        chinese << button->toolTip();
    for (int i = 0; i < buttons.size(); ++i) {
        QVERIFY2(!english[i].isEmpty() && !chinese[i].isEmpty(), qPrintable(buttons[i]->objectName()));
        QVERIFY(english[i] != chinese[i]);
    }
    // Six different hints: no two buttons may say the same.
    QCOMPARE(QSet<QString>(english.begin(), english.end()).size(), 6);
    probe(form).ApplyUiLanguage(UiLanguage::English);
    QCOMPARE(probe(form).commands().button(Command::AddSibling)->toolTip(), english.first());
    // Adding a sibling and adding a child do not look alike.
    QVERIFY(probe(form).commands().button(Command::AddSibling)->icon().pixmap(16).toImage() !=
            probe(form).commands().button(Command::AddChild)->icon().pixmap(16).toImage());
    lib.close();
}

void TestShell::menusShowPicturesOnAllEntriesOrNone()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    int withPictures = 0;
    for (QMenu* menu : form.findChildren<QMenu*>()) {
        int shown = 0, entries = 0;
        for (QAction* action : menu->actions()) {
            // Separators and entries that open a submenu are left out of the count, as the rule
            // concerns entries that carry out something.
            if (action->isSeparator() || action->menu())
                continue;
            ++entries;
            // A picture counts only if it is really shown: the action may have an icon and still
            // be told to hide it in menus, since the tool bar can use the same action.
            shown += !action->icon().isNull() && action->isIconVisibleInMenu() ? 1 : 0;
        }
        QVERIFY2(shown == 0 || shown == entries, qPrintable(menu->objectName()));
        withPictures += shown > 0 ? 1 : 0;
    }
    // The two drop-downs of the tool bar keep theirs, and are told apart by them.
    QMenu* newMenu = probe(form).commands().menu(Place::NewDropDown);
    QMenu* openMenu = probe(form).commands().menu(Place::OpenDropDown);
    QVERIFY(newMenu->actions().first()->isIconVisibleInMenu() && !newMenu->actions().first()->icon().isNull());
    QVERIFY(openMenu->actions().first()->isIconVisibleInMenu() && !openMenu->actions().first()->icon().isNull());
    QVERIFY(newMenu->actions().first()->icon().pixmap(16).toImage() !=
            openMenu->actions().first()->icon().pixmap(16).toImage());
    // Menus without any pictures satisfy the rule as well, so this makes sure that the two
    // drop-downs are really among those counted.
    QVERIFY(withPictures >= 2);
    lib.close();
}

// The program's icons read their pictures only when drawn, and then look exactly as Qt's own SVG icons would:
// in every mode, at several sizes and for a size of another shape, with a second picture for the selected
// mode or without one.
void TestShell::svgIconsDrawAsQtsOwnSvgIcons()
{
    const QString normal = QStringLiteral(":/icons/tree0.svg");
    const QString selected = QStringLiteral(":/icons/tree1.svg");
    QIcon qtPlain(normal);
    QIcon qtPair(normal);
    // The second file is added for the selected mode only and without a size, so the other modes
    // go on using the first picture.
    qtPair.addFile(selected, QSize(), QIcon::Selected);
    const std::pair<QIcon, QIcon> icons[] = {{svgIcon(normal), qtPlain}, {svgIcon(normal, selected), qtPair}};
    for (const auto& [ours, theirs] : icons) {
        QVERIFY(!ours.isNull());
        // The last size is twice as high as it is wide, which shows whether the picture keeps its
        // proportions. actualSize() is compared as well, since layouts go by it before anything is
        // drawn.
        for (const QSize size : {QSize(16, 16), QSize(24, 24), QSize(16, 32)}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                const QString what = QStringLiteral("%1x%2 mode %3").arg(size.width()).arg(size.height()).arg(mode);
                QCOMPARE(ours.actualSize(size, mode), theirs.actualSize(size, mode));
                const QImage drawn = ours.pixmap(size, mode).toImage();
                QVERIFY2(!drawn.isNull(), qPrintable(what));
                QVERIFY2(drawn == theirs.pixmap(size, mode).toImage(), qPrintable(what));
            }
        }
    }
    // The modes do differ: greyed when disabled, the other picture when selected.
    const QIcon pair = svgIcon(normal, selected);
    QVERIFY(pair.pixmap(16, QIcon::Disabled).toImage() != pair.pixmap(16).toImage());
    QVERIFY(pair.pixmap(16, QIcon::Selected).toImage() == QIcon(selected).pixmap(16).toImage());
    // A picture that is not there draws nothing, as Qt's icon does.
    QVERIFY(svgIcon(QStringLiteral(":/icons/no-such-picture.svg")).pixmap(16).isNull());
}

void TestShell::dropDownsAndTheGridFollowTheSkin()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Ss]tyle ?[Ss]heet")));
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    QMenu* newMenu = probe(form).commands().menu(Place::NewDropDown);
    QMenu* openMenu = probe(form).commands().menu(Place::OpenDropDown);
    // One entry is made the active one, so the skin's way of marking it is part of the picture
    // that is compared.
    newMenu->setActiveAction(probe(form).commands().action(Command::AddLanguage, 1));
    QTableView* grid = probe(form).searchTab().suiDBGrid1();
    // The style has to be applied and the size worked out anew before the picture is taken.
    // Otherwise a hidden menu could be drawn with the measures of the skin before.
    const auto look = [](QWidget* widget) {
        widget->ensurePolished();
        widget->adjustSize();
        return widget->grab().toImage();
    };
    // Each skin draws the two drop-downs and the grid in its own way; none keeps another skin's look.
    QSet<QByteArray> newLooks, openLooks, gridLooks;
    // Turns the pixels into a key for the sets. The bytes are copied, so the key stays valid after
    // the image is gone.
    const auto key = [](const QImage& image) {
        return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    };
    for (int skin = skins::MacOS; skin <= skins::BlueGlass; ++skin) {
        probe(form).skins().ApplySkin(skin);
        newLooks.insert(key(look(newMenu)));
        openLooks.insert(key(look(openMenu)));
        gridLooks.insert(key(grid->grab().toImage()));
    }
    QCOMPARE(newLooks.size(), skins::Count);
    QCOMPARE(openLooks.size(), skins::Count);
    QCOMPARE(gridLooks.size(), skins::Count);

    // Under the dark skin they are dark: their background is darker than their text.
    probe(form).skins().ApplySkin(skins::DeepBlue);
    for (QWidget* widget : QList<QWidget*>{newMenu, openMenu, grid}) {
        const QImage image = look(widget);
        // Four pixels in from the lower right corner lie within the frame and away from the text,
        // so the colour found is the background. Lightness runs from 0 to 255.
        const QColor ground = image.pixelColor(image.width() - 4, image.height() - 4);
        QVERIFY2(ground.lightness() < 100, qPrintable(widget->objectName()));
    }
    lib.close();
}

namespace {

// Runs handOver() on another thread, as a second program would, while this one answers.
bool handOverFromAnotherThread(const SingleInstance& second,
                               SingleInstance::Request request = SingleInstance::Request::Show)
{
    // The hand-over waits for an answer that the first instance gives from this thread's event
    // loop, so calling it here directly would leave nobody to answer. Capturing by reference is
    // sound because the result is waited for before returning, and a temporary argument lives
    // until then.
    std::future<bool> result = std::async(std::launch::async, [&second, request] { return second.handOver(request); });
    // Asks every 10 ms whether the other thread is done and handles pending events in between; the
    // request is answered inside processEvents().
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

} // namespace

void TestShell::aSecondStartHandsOverToTheFirst()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("library"));
    const QString other = root.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(other));
    // A link to the same folder gives the library a second path, which is needed for the spellings
    // tried further down.
    QVERIFY(QFile::link(folder, root.filePath(QStringLiteral("link"))));

    // A socket file left by a program that crashed: nobody answers, and the next start takes the name.
    const QString name = SingleInstance::serverName(folder);
    // Local sockets are files in the temporary folder here, so this is where a server of that name
    // would listen.
    const QByteArray stalePath = QDir(QDir::tempPath()).filePath(name).toLocal8Bit();
    // Binding makes the socket file, and closing the descriptor does not remove it. What remains
    // is a name that exists with nobody listening, just as after a crash.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The structure starts out zeroed and one byte less than its size is copied, so the path stays
    // terminated however long it is.
    std::strncpy(address.sun_path, stalePath.constData(), sizeof(address.sun_path) - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(!SingleInstance(folder).handOver());

    auto first = std::make_unique<SingleInstance>(folder);
    // Must succeed although the stale file still holds the name. The second listen() further down
    // must fail, because there the name belongs to a server that answers.
    QVERIFY(first->listen());
    QSignalSpy shown(first.get(), &SingleInstance::showRequested);
    // A start at the same moment finds the name held by a live program and leaves it to it.
    QVERIFY(!SingleInstance(folder).listen());

    // The same library, however its path is spelt, hands over; another library does not.
    QVERIFY(handOverFromAnotherThread(SingleInstance(root.filePath(QStringLiteral("link/../library/.")))));
    QVERIFY(handOverFromAnotherThread(SingleInstance(root.filePath(QStringLiteral("link")))));
    QCOMPARE(shown.count(), 2);
    QVERIFY(!handOverFromAnotherThread(SingleInstance(other)));
    // The count is checked again after the refused hand-over, so a request that was denied but
    // still delivered would be seen.
    QCOMPARE(shown.count(), 2);
    // codicarta --quick-find asks for the Quick Find window instead.
    QSignalSpy quickFind(first.get(), &SingleInstance::quickFindRequested);
    QVERIFY(handOverFromAnotherThread(SingleInstance(folder), SingleInstance::Request::QuickFind));
    QCOMPARE(quickFind.count(), 1);
    // The two requests have a signal each; asking for the quick search must not bring up the main
    // window too.
    QCOMPARE(shown.count(), 2);
    QVERIFY(!handOverFromAnotherThread(SingleInstance(other), SingleInstance::Request::QuickFind));
    QCOMPARE(quickFind.count(), 1);

    // Once the first has ended, the next start runs by itself.
    first.reset();
    QVERIFY(!SingleInstance(folder).handOver());
    SingleInstance next(folder);
    QVERIFY(next.listen());
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its meta-object code has to be included after it, on the next line.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
