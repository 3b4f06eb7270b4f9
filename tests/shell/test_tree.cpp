/*
 * Drives the whole main form with simulated clicks, key presses and menu commands, then compares
 * what the tree, editor, status panels and window title show. All tests but the one on repainting
 * build a Library from document rows, start the form on it, act and close it. Answers and file
 * names for dialogs go into lib.prompts before the step that asks for them, since the asking
 * happens inside that step. Checks reach the form's parts through probe(form) and look nodes up by
 * branch and index.
 */
#include "common/Fixtures.h"
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "editor/CodeEditor.h"
#include "language/UiLanguageSwitch.h"
#include "search/SearchTab.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/StatusPanels.h"
#include "store/CatalogueEditor.h"
#include "store/DocumentSession.h"

#include "shell/DocumentView.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

// Stories of the tree, the editor and the Search tab staying in step: whatever opened a document, the
// tree shows it, and every command acts on what is shown.
class TestTree : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test of its own, in the order declared. The class has no
    // data members, so no test can lean on what an earlier one left behind.
    void ctrlClickAddsToTheSelectionAndDeleteTakesWhatIsHighlighted();
    void aReopenedDocumentIsShownInTheTree();
    void aLetterKeyOpensTheNodeItHighlights();
    void theExpandArrowOnlyExpands();
    void theSettingsFilesSyntaxIsTicked();
    void commentLineFromTheSearchTabUsesTheDocumentsLanguage();
    void importIntoANewDocumentIsNamedInItsTitleEditor();
    void startNotesStayUntilRead();
    void panelsFitTheirLongestTextsInBothLanguages();
    void aPanelsTextRepaintsWhatItMoves();
    void switchingBackToALibraryCountsItsDocuments();
    void noTwoEntriesOfOnePlaceShareAMnemonic();
};

namespace {

// Clicks are aimed at coordinates, which mean something only once the window is laid out and on
// screen, so tests that use the mouse start here. The result of the wait is stored but not
// checked, so a timeout does not end the test at this point.
TMainForm& startShown(Library& lib)
{
    TMainForm& form = lib.start();
    form.show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&form);
    return form;
}

// The click goes to the viewport because an item view gets its mouse events there, and
// visualItemRect() uses the viewport's coordinates. Scrolling comes first: a row out of view has a
// rectangle outside the viewport, and the click would miss it.
void click(QTreeWidget* tree, QTreeWidgetItem* node, Qt::KeyboardModifiers modifiers = {})
{
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualItemRect(node).center());
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    // An entry appears at a widget's first paint, so a missing key means no paint since the last
    // clear().
    QHash<QObject*, int> painted;

protected:
    // Returning false passes the event on, so the watched widget still paints itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++painted[watched];
        return false;
    }
};

// The iterator walks the tree from top to bottom, so titles come in tree order, not in the order
// of the clicks: K2 clicked before K1 still gives K1, K2.
QStringList highlighted(QTreeWidget* tree)
{
    QStringList titles;
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::Selected); *it; ++it)
        titles << (*it)->text(0);
    return titles;
}

} // namespace

void TestTree::ctrlClickAddsToTheSelectionAndDeleteTakesWhatIsHighlighted()
{
    // A row holds the top node, its branch, the title and the text. The last argument of
    // lib.node() is the child's index in the branch, so index 1 here is K2.
    Library lib({{"C", "Files", "K1", "one"}, {"C", "Files", "K2", "two"}, {"C", "Files", "K3", "three"}});
    TMainForm& form = startShown(lib);
    QTreeWidget* tree = probe(form).TreeView1();
    lib.node("C")->setExpanded(true);
    lib.node("C", "Files")->setExpanded(true);

    // K2 is clicked before K1 so that the two results differ: both nodes are highlighted, but the
    // editor holds "one", the text of the node clicked last.
    click(tree, lib.node("C", "Files", 1));
    click(tree, lib.node("C", "Files", 0), Qt::ControlModifier);
    QCOMPARE(highlighted(tree), (QStringList{"K1", "K2"}));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("one"));

    // The question names how many; No keeps both, Yes deletes exactly the highlighted two.
    lib.prompts.answers = {Answer::No};
    probe(form).commands().action(Command::Delete)->trigger();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.at(0).english, QStringLiteral("Delete the 2 highlighted nodes?"));
    QCOMPARE(lib.node("C", "Files")->childCount(), 3);
    lib.prompts.answers = {Answer::Yes};
    probe(form).commands().action(Command::Delete)->trigger();
    QCOMPARE(lib.node("C", "Files")->childCount(), 1);
    // With K1 and K2 gone, K3 has moved up from index 2 to index 0.
    QCOMPARE(lib.node("C", "Files", 0)->text(0), QStringLiteral("K3"));

    // Ctrl+click on a highlighted node takes it out of the selection again; a single node asks nothing.
    lib.prompts.asked.clear();
    click(tree, lib.node("C", "Files", 0));
    click(tree, lib.node("C", "Files"), Qt::ControlModifier);
    click(tree, lib.node("C", "Files"), Qt::ControlModifier);
    QCOMPARE(highlighted(tree), QStringList{"K3"});
    // A Ctrl+click also moves the current item, so it stands on Files while only K3 is
    // highlighted. NoUpdate brings it back to K3 without touching the selection.
    tree->setCurrentItem(lib.node("C", "Files", 0), 0, QItemSelectionModel::NoUpdate);
    probe(form).commands().action(Command::Delete)->trigger();
    // The list was cleared after the first two questions, so an empty one proves that this Delete
    // asked nothing.
    QVERIFY(lib.prompts.asked.isEmpty());
    QCOMPARE(lib.node("C", "Files")->childCount(), 0);
    // Set before close(), which can ask a question of its own about saving.
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestTree::aReopenedDocumentIsShownInTheTree()
{
    Library lib({{"C", "Files", "F1", "one"}, {"C", "Misc", "M1", "first line"}, {"Query", "Joins", "J1", "sel"}});
    TMainForm& first = lib.start();
    QCOMPARE(lib.panel(5), QStringLiteral("No document")); // nothing bound: the editor is locked and says so
    QVERIFY(probe(first).SynEdit1()->isReadOnly());
    lib.open(lib.node("C", "Misc", 0));
    QCOMPARE(lib.panel(5), QStringLiteral("Writable"));
    // Offset 6 lies just behind "first ", neither the start nor the end of the text, so finding it
    // again after the restart cannot be a default position.
    probe(first).SynEdit1()->setCaretOffset(6);
    // Closing and starting the same Library again plays a restart. References and nodes from the
    // first run are not used beyond this line; the second run fetches its own.
    QVERIFY(lib.close());

    // At start the most recent document is open, its node expanded to, highlighted and current, and the
    // caret where it was.
    TMainForm& form = startShown(lib);
    QTreeWidget* tree = probe(form).TreeView1();
    QTreeWidgetItem* m1 = lib.node("C", "Misc", 0);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("first line"));
    QCOMPARE(tree->currentItem(), m1);
    QCOMPARE(highlighted(tree), QStringList{"M1"});
    QVERIFY(lib.node("C")->isExpanded() && lib.node("C", "Misc")->isExpanded());
    // Being expanded to is not enough: the middle of the row must lie inside the viewport, so the
    // node has to be scrolled into view as well.
    QVERIFY(tree->viewport()->rect().contains(tree->visualItemRect(m1).center()));
    QCOMPARE(probe(form).SynEdit1()->caretOffset(), 6);

    // File › Recently on a folded tree does the same, and Delete then takes the document shown.
    lib.open(lib.node("Query", "Joins", 0));
    // Opening J1 pushed M1 to second place among the recent documents. Folding the tree and
    // clearing the highlight ensures that what is checked below was brought about by the Recent
    // command.
    tree->collapseAll();
    tree->clearSelection();
    // The index counts from 0 and the label from 1, so index 1 is the entry marked "&2".
    QAction* recent = probe(form).commands().actionFor(Command::Recent, 1);
    QCOMPARE(recent->text(), QStringLiteral("&2 M1"));
    recent->trigger();
    QCOMPARE(tree->currentItem(), m1);
    QCOMPARE(highlighted(tree), QStringList{"M1"});
    QVERIFY(lib.node("C")->isExpanded() && lib.node("C", "Misc")->isExpanded());
    probe(form).commands().action(Command::Delete)->trigger();
    // The three counts show that only M1 went: J1, open until the Recent command, and F1 are still
    // there. m1 is not used after the deletion.
    QCOMPARE(lib.node("C", "Misc")->childCount(), 0);
    QCOMPARE(lib.node("C", "Files")->childCount(), 1);
    QCOMPARE(lib.node("Query", "Joins")->childCount(), 1);
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestTree::aLetterKeyOpensTheNodeItHighlights()
{
    Library lib({{"C", "Files", "CPP", "c plus plus"}, {"C", "Files", "PHP", "php"}, {"C", "Files", "Perl", "pl"}});
    TMainForm& form = startShown(lib);
    QTreeWidget* tree = probe(form).TreeView1();
    lib.node("C")->setExpanded(true);
    lib.node("C", "Files")->setExpanded(true);
    click(tree, lib.node("C", "Files", 0));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("c plus plus"));
    // Each press moves on to the next node with that letter, and that node is the one opened.
    const std::pair<QString, QString> presses[] = {{"PHP", "php"}, {"Perl", "pl"}, {"PHP", "php"}};
    // From CPP the first P reaches PHP, the second Perl, and the third wraps round past CPP, which
    // starts with C, to PHP again. The view joins letters typed within the input interval into one
    // search text, hence the wait before each key.
    for (const auto& [title, text] : presses) {
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search, not "pp"
        QTest::keyClick(tree, Qt::Key_P);
        QCOMPARE(tree->currentItem()->text(0), title);
        QCOMPARE(highlighted(tree), QStringList{title});
        QCOMPARE(probe(form).SynEdit1()->text(), text);
        QCOMPARE(form.windowTitle(), title + QStringLiteral(" - Codicarta"));
    }
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestTree::theExpandArrowOnlyExpands()
{
    Library lib({{"C", "Files", "K1", "one"}, {"Query", "Joins", "J1", "sel"}});
    TMainForm& form = startShown(lib);
    QTreeWidget* tree = probe(form).TreeView1();
    // The arrow sits in the indentation left of the item's rectangle, so the click lands half an
    // indentation before its left edge: with a left edge at 40 and an indentation of 20, at x =
    // 30. Nothing is scrolled here, so the row must already be in view.
    const auto clickArrow = [tree](QTreeWidgetItem* node) {
        const QRect rect = tree->visualItemRect(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
    };
    clickArrow(lib.node("C"));
    QVERIFY(lib.node("C")->isExpanded());
    // No document was opened in this Library before, so there is no current item at the start, and
    // the arrow must not create one.
    QCOMPARE(tree->currentItem(), nullptr);
    QCOMPARE(probe(form).treeButtonMode(), static_cast<int>(DocumentView::TreeButtons::None));
    // This row exists on screen only because C was unfolded just before.
    clickArrow(lib.node("C", "Files"));
    QVERIFY(lib.node("C", "Files")->isExpanded());
    click(tree, lib.node("C", "Files", 0));
    // K1 is the first row of the fixture and has id 1. QCOMPARE wants both sides of one type,
    // hence the qint64.
    QCOMPARE(probe(form).session().boundId(), qint64(1));
    // With a document open, the arrow of another branch leaves the document, the node and the buttons.
    clickArrow(lib.node("Query"));
    QVERIFY(lib.node("Query")->isExpanded());
    // This second click on C folds it over K1, the open document's node. K1 must stay current
    // although its row is now hidden.
    clickArrow(lib.node("C"));
    QVERIFY(!lib.node("C")->isExpanded());
    QCOMPARE(probe(form).session().boundId(), qint64(1));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("K1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("K1 - Codicarta"));
    QCOMPARE(probe(form).treeButtonMode(), static_cast<int>(DocumentView::TreeButtons::AllButChild));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestTree::theSettingsFilesSyntaxIsTicked()
{
    // Each pair gives the syntax name written to the settings and the object name of the entry to
    // be ticked. "Klingon" stands for a name without an entry and must end at the same entry as
    // "Auto Select".
    const std::pair<QByteArray, QString> cases[] = {
        {"SQL", "SQL1"}, {"Auto Select", "AutoSelect1"}, {"Python", "Python1"}, {"Klingon", "AutoSelect1"}};
    for (const auto& [selection, ticked] : cases) {
        // A new Library for each case gives each its own directory and start. The settings must be
        // written before start(), or the form would come up without them.
        Library lib({{"C", "Files", "K1", "one"}});
        fixtures::writeAll(lib.dir.filePath(QStringLiteral("Codicarta.ini")), settingsFile("lib.dat", selection));
        TMainForm& form = lib.start();
        QStringList checked;
        // Every ticked entry is collected, so the comparison with a one-item list fails both when
        // nothing is ticked and when two entries are.
        for (const QAction* entry : probe(form).commands().actions(Command::SyntaxSelect)) {
            if (entry->isChecked())
                checked << entry->objectName();
        }
        QCOMPARE(checked, QStringList{ticked});
        QVERIFY(lib.close());
    }
}

void TestTree::commentLineFromTheSearchTabUsesTheDocumentsLanguage()
{
    Library lib({{"C", "Files", "Cdoc", "int x;"}, {"Query", "Joins", "Sel", "select 1"}});
    TMainForm& form = startShown(lib);
    QTreeWidget* tree = probe(form).TreeView1();
    lib.node("C")->setExpanded(true);
    lib.node("C", "Files")->setExpanded(true);
    click(tree, lib.node("C", "Files", 0));

    // The SQL document is found on the Search tab while the tree still has the C document current.
    probe(form).suiPageControl1()->setCurrentIndex(1);
    QComboBox* languages = probe(form).searchTab().ComboBox1();
    languages->setCurrentIndex(languages->findText(QStringLiteral("Query")));
    // Qt sends textActivated only when a user picks an entry, not on setCurrentIndex(), so the
    // test sends it itself to play the user's choice.
    emit languages->textActivated(QStringLiteral("Query"));
    QTableView* grid = probe(form).searchTab().suiDBGrid1();
    // The row is looked up by the title in column 0, so the test does not depend on the order of
    // the results. If "Sel" is not listed, row stays -1 and the check below stops the test before
    // the click.
    int row = -1;
    for (int i = 0; i < grid->model()->rowCount(); ++i) {
        if (grid->model()->index(i, 0).data().toString() == QStringLiteral("Sel"))
            row = i;
    }
    QVERIFY(row >= 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("select 1"));
    // Editor and tree now point at different documents, which is the state the command has to cope
    // with.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Cdoc"));

    // Offset 8 is the end of "select 1". The comment line goes in there, so the result is the old
    // text, a line break, 77 hyphens and another line break.
    probe(form).SynEdit1()->setCaretOffset(8);
    probe(form).commands().action(Command::CommentLine)->trigger();
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("select 1\n") + QString(77, u'-') + u'\n');
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestTree::importIntoANewDocumentIsNamedInItsTitleEditor()
{
    Library lib({{"C", "Files", "K1", "one"}});
    const QString file = lib.dir.filePath(QStringLiteral("in.txt"));
    fixtures::writeAll(file, "imported");
    TMainForm& form = startShown(lib);
    QTreeWidget* tree = probe(form).TreeView1();
    lib.node("C")->setExpanded(true);
    // The branch is made current first, as the new document is expected beneath it.
    click(tree, lib.node("C", "Files"));
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::No}; // into a new document
    probe(form).commands().action(Command::ImportText)->trigger();
    QVERIFY(probe(form).catalogueEditor().renaming());
    // Focus decides where the typing below goes: in the text editor it would change the imported
    // text, in the title editor it names the node. The view makes its editor as a child of the
    // viewport, which is where the line edit is looked for.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused && focused != probe(form).SynEdit1());
    QCOMPARE(focused, tree->viewport()->findChild<QLineEdit*>());
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("\nimported\n"));

    // Select-all and typing name the document; the imported text stays. Enter renames it everywhere.
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, QStringLiteral("Notes"));
    // The view disposes of its title editor once the edit is committed, so the focused pointer is
    // not used after this key.
    QTest::keyClick(focused, Qt::Key_Return);
    QTRY_VERIFY(!probe(form).catalogueEditor().renaming()); // the view commits a confirmed edit when idle
    // The new document stands in front of K1, at index 0, and keeps that place under its new name.
    QTreeWidgetItem* node = lib.node("C", "Files", 0);
    QCOMPARE(node->text(0), QStringLiteral("Notes"));
    QCOMPARE(tree->currentItem(), node);
    QCOMPARE(form.windowTitle(), QStringLiteral("Notes - Codicarta"));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("\nimported\n"));
    lib.prompts.answers = {Answer::Yes}; // saved at close
    QVERIFY(lib.close());
    // The file is opened only after close(), because the Yes above saves the document there. K1
    // has id 1, so the imported document is the row with id 2.
    sqlite::Database db;
    db.open(lib.dbPath(), sqlite::Database::Mode::ReadOnly);
    auto saved = db.prepare("SELECT title, content FROM data WHERE id = 2");
    QVERIFY(saved.step());
    QCOMPARE(saved.text(0), QStringLiteral("Notes"));
    QCOMPARE(saved.text(1), QStringLiteral("\nimported\n"));
}

void TestTree::startNotesStayUntilRead()
{
    Library lib({{"C", "Files", "K1", "one"}});
    TMainForm& form = startShown(lib);
    // Without a grabbed Ctrl+R (no X11 here) the start says so once, and a note coming right after (the
    // content index's) joins it instead of hiding it.
    QVERIFY(!probe(form).hotKeyRegistered());
    const QString hotKey = QStringLiteral("The global hot key Ctrl+R");
    QCOMPARE(lib.panel(0).count(hotKey), 1);
    // The test sends the session's signal itself, so the second note arrives at a known moment.
    // The count of 1 after it shows that the first note was neither lost nor repeated, and
    // endsWith() that the new one was put behind it.
    emit probe(form).session().note(QStringLiteral("Later note."));
    QCOMPARE(lib.panel(0).count(hotKey), 1);
    QVERIFY(lib.panel(0).endsWith(QStringLiteral("Later note.")));

    QVERIFY(lib.close());
}

void TestTree::panelsFitTheirLongestTextsInBothLanguages()
{
    const std::pair<StatusPanel, QString> longest[] = {{StatusPanel::Insert, QStringLiteral("Overwrite")},
                                                       {StatusPanel::Lock, QStringLiteral("No document")},
                                                       {StatusPanel::Lock, QStringLiteral("ReadOnly")},
                                                       {StatusPanel::Column, QStringLiteral("Array 3040")},
                                                       {StatusPanel::Line, QStringLiteral("Line 12345")}};
    // The same texts are measured in both rounds, each time on a new form started in that
    // language.
    for (const QByteArray language : {"English", "Chinese"}) {
        Library lib({{"C", "Files", "K1", "one"}});
        // The language is set by replacing text in the settings, which works only while they
        // contain exactly "Language=English". In the English round the replacement changes
        // nothing.
        fixtures::writeAll(lib.dir.filePath(QStringLiteral("Codicarta.ini")),
                           settingsFile("lib.dat").replace("Language=English", "Language=" + language));
        TMainForm& form = startShown(lib);
        StatusPanels* bar = probe(form).StatusBar1();
        // contentsRect() leaves out the label's frame, and the text is measured in the label's own
        // font. A text exactly as wide as the room still fits.
        const auto fits = [bar](StatusPanel panel, const QString& text) {
            const QLabel* label = bar->panel(panel);
            return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(text);
        };
        for (const auto& [panel, text] : longest)
            QVERIFY2(fits(panel, text), qPrintable(QString::fromLatin1(language) + u' ' + text));
        // A longer text than any foreseen widens its panel.
        bar->setPanelText(StatusPanel::Lock, QStringLiteral("只读 (这个库不能写入)"));
        // Panel 5 is the Lock panel. Its text is read back, so the width is checked against what
        // it now holds.
        QVERIFY(fits(StatusPanel::Lock, lib.panel(5)));
        QVERIFY(lib.close());
    }
}

// The caret's column changes at every key: its panel repaints, and the rest of the bar only when the new text
// moves a panel.
void TestTree::aPanelsTextRepaintsWhatItMoves()
{
    // The bar stands alone here, without a form, so no other part of the program can cause a
    // repaint.
    StatusPanels bar;
    bar.resize(1000, bar.sizeHint().height());
    bar.show();
    // A window that is not exposed gets no paint events, and the counts below would stay at zero.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    PaintCounter counter;
    for (int panel = 0; panel < StatusPanels::PanelCount; ++panel)
        bar.panel(StatusPanel(panel))->installEventFilter(&counter);
    QLabel* column = bar.panel(StatusPanel::Column);
    QLabel* after = bar.panel(StatusPanel::Insert);
    // The cases build on each other, so their order matters. The long number widens the column
    // panel and pushes the next one along; "Array 4" then moves nothing, which means that the
    // panel keeps its wider size when the text gets short again.
    const struct
    {
        QString text;
        bool moves;
    } cases[] = {{QStringLiteral("Array 2"), false},
                 {QStringLiteral("Array 3"), false},
                 {QStringLiteral("Array 1234567890123"), true},
                 {QStringLiteral("Array 4"), false}};
    for (const auto& [text, moves] : cases) {
        // Paints still waiting from show() or the case before are worked off first; otherwise they
        // would be counted for this text.
        QCoreApplication::processEvents();
        counter.painted.clear();
        const int left = after->x();
        bar.setPanelText(StatusPanel::Column, text);
        // The column's own paint is waited for, as it may come late. The events after it are then
        // handled too, so that a missing paint on the other panels is a real result and not just
        // an early look.
        QTRY_VERIFY(counter.painted.value(column) > 0);
        QCoreApplication::processEvents();
        QCOMPARE(after->x() != left, moves);
        QVERIFY2((counter.painted.value(after) > 0) == moves, qPrintable(text));
        // Moved panels take the bar's repaint, its frames drawn anew.
        QVERIFY2(counter.painted.contains(bar.panel(StatusPanel::Line)) == moves, qPrintable(text));
        QCOMPARE(bar.panelText(StatusPanel::Column), text);
    }
}

void TestTree::switchingBackToALibraryCountsItsDocuments()
{
    Library lib({{"C", "Files", "K1", "one"}, {"C", "Files", "K2", "two"}, {"Query", "Joins", "J1", "sel"}});
    const QString empty = lib.dir.filePath(QStringLiteral("empty.dat"));
    fixtures::makeStore(empty, {});
    TMainForm& form = startShown(lib);
    // The reference is taken once and used again after each switch, so the session must keep the
    // same index object from library to library.
    ContentIndex& index = probe(form).session().contentIndex();
    // The count in the note is final only when the index has settled; the limit is ten seconds.
    QVERIFY(index.waitUntilSettled(10000));
    // The index's progress gave way to its end; the start's note stays before it.
    const QString ready = QStringLiteral("The index for Content search is ready (%1 documents).");
    QVERIFY2(lib.panel(0).startsWith(QStringLiteral("The global hot key Ctrl+R")), qPrintable(lib.panel(0)));
    // Notes in the panel are joined with two spaces, so the start's note, its full stop and the
    // gap come right before the index's "(3 documents)" text.
    QVERIFY2(lib.panel(0).endsWith(QStringLiteral(".  ") + ready.arg(3)), qPrintable(lib.panel(0)));
    QVERIFY(!lib.panel(0).contains(QStringLiteral("Indexing")));

    // Each library's notes go with it: back on the first library, nothing speaks of the empty one.
    const std::pair<QString, QString> switches[] = {{empty, ready.arg(0)}, {lib.dbPath(), QString()}};
    // After the switch to the empty library the panel must hold the text for 0 documents and
    // nothing else, so the start's hot key note has to go as well.
    for (const auto& [path, said] : switches) {
        lib.prompts.fileNames = {path};
        probe(form).commands().action(Command::OpenDatabase)->trigger();
        // Makes sure that the switch took place before the panel is judged; a refused one would
        // leave the old library's text to be compared.
        QCOMPARE(probe(form).session().store().path(), path);
        QVERIFY(index.waitUntilSettled(10000));
        QCOMPARE(lib.panel(0), said);
    }
    QVERIFY(lib.close());
}

void TestTree::noTwoEntriesOfOnePlaceShareAMnemonic()
{
    Library lib({{"C", "Files", "K1", "one"}});
    TMainForm& form = startShown(lib);
    // The dialogs made at first use, all made.
    probe(form).languages().windows();
    // Every place a key reaches by its underlined letter: the menu bar, each menu of the command table,
    // and the controls of each dialog.
    const auto places = [&form] {
        QList<std::pair<QString, QStringList>> found;
        // Separators and hidden entries are left out, since no key can reach them and their
        // letters cannot clash.
        const auto captions = [](const QList<QAction*>& entries) {
            QStringList texts;
            for (const QAction* entry : entries) {
                if (!entry->isSeparator() && entry->isVisible())
                    texts << entry->text();
            }
            return texts;
        };
        found.push_back({QStringLiteral("menu bar"), captions(form.menuBar()->actions())});
        for (int place = 0; place < static_cast<int>(Place::Count); ++place) {
            // A place without a menu gives null and is skipped. Object name and title together
            // tell in a failure message which menu is meant.
            if (const QMenu* menu = probe(form).commands().menu(static_cast<Place>(place)))
                found.push_back({menu->objectName() + u' ' + menu->title(), captions(menu->actions())});
        }
        // findChildren() searches at every depth, so buttons and labels inside nested containers
        // are found too.
        for (const QDialog* dialog : form.findChildren<QDialog*>()) {
            QStringList texts;
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                texts << button->text();
            // A label's letter works only through its buddy, the control that receives the focus,
            // so labels without one are passed over.
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->buddy())
                    texts << label->text();
            }
            found.push_back({dialog->objectName(), texts});
        }
        return found;
    };
    // Captions change with the language, so a clash can exist in one and not in the other.
    // places() is called after each switch to read the texts afresh.
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Chinese}) {
        probe(form).ApplyUiLanguage(language);
        QStringList shared;
        int counted = 0;
        for (const auto& [place, texts] : places()) {
            QHash<int, QString> taken;
            for (const QString& text : texts) {
                // "&File" gives Alt+F, and a caption without a marked letter gives an empty
                // sequence. That case has to be skipped before key[0] is read.
                const QKeySequence key = QKeySequence::mnemonic(text);
                if (key.isEmpty())
                    continue;
                const int letter = key[0].toCombined();
                // With "&File" and "&Find" in the menu bar, the second finds Alt+F taken and is
                // noted as "menu bar: &File / &Find". The later caption then replaces the earlier
                // one, so a third is reported against the second.
                if (taken.contains(letter))
                    shared << place + QStringLiteral(": ") + taken.value(letter) + QStringLiteral(" / ") + text;
                taken.insert(letter, text);
            }
            ++counted;
        }
        // An empty list of clashes would also come from finding no menus or dialogs at all; this
        // check rules that out.
        QVERIFY(counted > 20);
        // Kept on purpose: none.
        QCOMPARE(shared, QStringList());
    }
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

// Makes a main() that sets up the QApplication widgets need and runs the slots. The moc output is
// included after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestTree)
#include "test_tree.moc"
