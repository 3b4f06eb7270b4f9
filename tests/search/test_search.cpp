/*
 * Checks how a document library is filtered and how the search tab, the tree and the editor of the
 * main window follow one another. Two tests drive the data set alone on a library file in a
 * temporary directory. The others build a fixture that writes settings, catalogue and library,
 * starts the main window on them and then acts as the user would, with keys, clicks and box
 * choices. Results are read back as grid titles, editor text or the content stored in the file.
 * Ids come from the order of insertion, starting at 1, so the expected values depend on the order
 * of the document lists.
 */
#include "common/Fixtures.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "editor/CodeEditor.h"
#include "editor/HighlighterTable.h"
#include "editor/SyntaxSelection.h"
#include "search/SearchTab.h"
#include "settings/ViewToggles.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/Main.h"
#include "store/CatalogueTree.h"
#include "store/ContentIndex.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentSession.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

// Filled by position, so the order of the members matters: {"C", "Files", "Open a file", "io
// file", "fopen"} has the title third and the keywords fourth, unlike the INSERT in makeLibrary,
// which names the keywords first.
struct Document
{
    QString syntax;
    QString kind;
    QString title;
    QString keywords;
    QString content;
};

// Creates a library file and inserts the documents in list order. No id is given, so SQLite
// numbers them 1, 2, 3 and so on, and the tests use these numbers as expected values. The
// connection is closed before returning, so the store under test opens a finished file.
void makeLibrary(const QString& path, const QList<Document>& documents)
{
    DocumentStore::createEmpty(path);
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadWrite);
    for (const Document& d : documents) {
        // Prepared anew in each pass, so no statement needs a reset and none is left when the
        // database is closed. Values are bound rather than pasted into the SQL, which lets a title
        // such as "Quote's place" go in unescaped.
        auto insert = db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES(?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, d.keywords).bind(2, d.syntax).bind(3, d.kind).bind(4, d.title).bind(5, d.content);
        insert.run();
    }
    db.close();
}

// Keeps the order of the set's rows, so a comparison with the result checks the sorting as well as
// the choice of documents.
QList<qint64> ids(const DocumentDataSet& set)
{
    QList<qint64> result;
    for (int i = 0; i < set.recordCount(); ++i)
        result << set.row(i).id;
    return result;
}

// The first index is the language, the second the category within it. The tests reach tree nodes
// by these positions: top-level item 1 is Query, its child 0 is Joins and its child 1 is Files.
// "Files" stands at position 0 under C but at 1 under Query.
const QByteArray kCatalogue = "[Syntax]\n"
                              "Language[ 0]=C\nSynColor[ 0]=C/C++\nKind[ 0][ 0]=Files\nKind[ 0][ 1]=Misc\n"
                              "Language[ 1]=Query\nSynColor[ 1]=SQL\nKind[ 1][ 0]=Joins\nKind[ 1][ 1]=Files\n"
                              "Language[ 2]=Notes\nSynColor[ 2]=Python\nKind[ 2][ 0]=Other\n";

// A start directory with a catalogue and a library: two C documents, two Query documents (a category
// "Files" under both languages) and 25 notes; and the main window on it, showing the Search tab.
class Library
{
public:
    // Enough rows for the wheel test to go from row 0 to 10 and 20 and then be stopped at 24, the
    // last one.
    static constexpr int Notes = 25;
    // The four documents written out in the constructor plus the notes: 29. Adding a document
    // there means changing the 4 here.
    static constexpr int All = 4 + Notes;

    // Writes the files first and creates the window afterwards, since the window reads them while
    // it starts. The documents get ids 1 to 4 for C and Query, and note i gets id 4 + i.
    Library()
    {
        // Language=English matters to the tests, which compare English captions, and Database
        // names the library file written further down.
        fixtures::writeAll(dir.filePath(QStringLiteral("Codicarta.ini")),
                           "[Option]\n[Main]\nLanguage=English\nSkin=WinXP\nReadOnly=0\nWordWrap=1\nSplitterLeft=220\n"
                           "PopWindowTop=205\nPopWindowLeft=666\n[Database]\nDatabase=lib.dat\n"
                           "SelectLanguage=Auto Select\n");
        fixtures::writeAll(dir.filePath(QStringLiteral("Syntax.ini")), kCatalogue);
        fixtures::copyShippedColours(dir.path());
        QList<Document> documents{{"C", "Files", "Open a file", "io file", "fopen"},
                                  {"C", "Misc", "Quote's place", "it's", "quote"},
                                  {"Query", "Joins", "Inner join", "join", "SELECT 1;"},
                                  {"Query", "Files", "Load a file", "io", "LOAD DATA"}};
        // The title is padded to two digits and the text is not: the third note is "Note 03" with
        // the text "note 3". Padding makes the order by title the same as the order by number, and
        // it lets a search for "Note 0" match titles without matching texts.
        for (int i = 1; i <= Notes; ++i)
            documents.append({"Notes", "Other", QStringLiteral("Note %1").arg(i, 2, 10, QLatin1Char('0')), "note",
                              QStringLiteral("note %1").arg(i)});
        makeLibrary(dir.filePath(QStringLiteral("lib.dat")), documents);

        // The current directory belongs to the whole process, so it is put back after the start;
        // otherwise the next test would begin in a directory that is deleted with this fixture.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        form = std::make_unique<TMainForm>(prompts, dir.path());
        form->FormCreate();
        probe(*form).FirstPaintTasks();
        QDir::setCurrent(previous);
        form->show();
        // Index 1 is the Search tab. Switching to it fills the language list, so it has to happen
        // before a test picks from the boxes.
        probe(*form).suiPageControl1()->setCurrentIndex(1);
    }

    // Replaces any answers a test left over with a single No, ready for a question asked on
    // closing. The window is closed here, while the prompts and the directory it uses still exist.
    ~Library()
    {
        prompts.answers = {Answer::No};
        form->close();
    }

    SearchTab& tab() const { return probe(*form).searchTab(); }
    QTableView* grid() const { return tab().suiDBGrid1(); }
    int rows() const { return grid()->model()->rowCount(); }
    // Column 0 holds the title. The order is that of the grid, which the tests compare too.
    QStringList titles() const
    {
        QStringList result;
        for (int i = 0; i < rows(); ++i)
            result << grid()->model()->index(i, 0).data().toString();
        return result;
    }
    // Gives -1 both when nothing is selected and when several rows are, so a comparison with a row
    // number also proves that the selection is single.
    int selectedRow() const
    {
        const QModelIndexList selected = grid()->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.first().row() : -1;
    }
    // The user picks an item from a box's list.
    static void pick(QComboBox* box, const QString& item)
    {
        // findText compares whole entries with their letter case. If the entry is missing,
        // QVERIFY2 marks the test as failed but leaves just this helper, and the calling test runs
        // on.
        const int index = box->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        // Setting the index from the program does not emit textActivated, which Qt sends for a
        // user's choice alone, so the signal is emitted by hand. The index comes first, so that
        // slots reading the box find the new entry.
        box->setCurrentIndex(index);
        emit box->textActivated(item);
    }
    // The user types a box's whole text anew.
    static void type(QComboBox* box, const QString& text)
    {
        // With the old text selected, the first key replaces it. The box then passes through every
        // beginning of the text, such as "N", "No" and "Nop" before "Nope", and its slots run for
        // each of them.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }
    // The click goes to the middle of the row in viewport coordinates, so the row has to be
    // scrolled into view.
    void clickRow(int row) const
    {
        const QRect rect = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The delta is an angle in eighths of a degree, of which a usual wheel notch gives 120;
    // negative values turn the wheel towards the user. sendEvent returns after the event has been
    // handled, so the result can be compared at once.
    void wheel(int delta) const
    {
        const QPoint at = grid()->viewport()->rect().center();
        QWheelEvent event(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid()->viewport(), &event);
    }
    // Turns a highlighter's object name, such as "Sql", into its index in the table, the form in
    // which attachedIndex() reports the highlighter in use.
    int attached(const char* highlighter) const
    {
        return probe(*form).highlighters().indexOfObjectName(QString::fromLatin1(highlighter));
    }

    // The directory and the prompts are declared before the form because members are destroyed in
    // reverse order: the form goes first, while both still exist.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TMainForm> form;
};

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration. A slot whose name ends in
// _data supplies the rows for the test it is named after.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void filterKinds_data();
    void filterKinds();
    void keptRowsFollowTheFile();

    void boxesAndKeywordNarrowTheGrid();
    void boxesFollowTheInterfaceLanguage();
    void treeSelectionListsThatDocument();
    void resultsFollowInTheEditor();
    void wheelMovesTenRowsPerNotch();
    void unwritableEditKeepsTheResult();
    void saveKeepsTheSearchList();
    void splitterWidensTheControls_data();
    void splitterWidensTheControls();
    void draggingTheSplitterHandle();
    void contentBoxSearchesTheTexts();
    void contentResultShowsEveryOccurrence();
    void findInAllDocumentsSearchesTheSelection();
};

// The expected ids refer to the eight documents that filterKinds() inserts, counted from 1.
// Changing their order or text there means going through these rows again.
void TestSearch::filterKinds_data()
{
    using Filter = DocumentDataSet::Filter;
    QTest::addColumn<Filter>("filter");
    QTest::addColumn<QList<qint64>>("expected");
    using Ids = QList<qint64>;
    QTest::newRow("none") << Filter::none() << Ids{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("id") << Filter::byId(3) << Ids{3};
    QTest::newRow("missing id") << Filter::byId(99) << Ids{};
    // Keywords must equal the whole field; a title need only contain the text.
    QTest::newRow("whole keywords field") << Filter::byKeyword("io file") << Ids{1};
    // Document 1 has the keywords "io file", which contain "io" but do not equal it, and no title
    // contains it.
    QTest::newRow("one keyword of several") << Filter::byKeyword("io") << Ids{};
    QTest::newRow("title contains") << Filter::byKeyword("file") << Ids{1};
    QTest::newRow("case of ASCII") << Filter::byKeyword("READ A") << Ids{1};
    // The user's text is a value: quotes, LIKE's wildcards and backslashes are ordinary characters.
    QTest::newRow("quote") << Filter::byKeyword("'") << Ids{2};
    // Taken as a wildcard, the sign would match every title; as a character it is found in "100%
    // sure" alone.
    QTest::newRow("percent") << Filter::byKeyword("%") << Ids{3};
    // No title contains an underscore, and the keywords "a_b" are more than this one character, so
    // nothing is left. A wildcard would have matched every title.
    QTest::newRow("underscore") << Filter::byKeyword("_") << Ids{};
    QTest::newRow("underscore keywords") << Filter::byKeyword("A_B") << Ids{3};
    QTest::newRow("backslash") << Filter::byKeyword("\\") << Ids{7};
    // Letter case is ignored in every script, not only in ASCII.
    QTest::newRow("umlaut lower") << Filter::byKeyword("ä") << Ids{4};
    QTest::newRow("umlaut upper") << Filter::byKeyword("Ä") << Ids{4};
    QTest::newRow("umlaut keywords") << Filter::byKeyword("äPFEL") << Ids{4};
    // The title is in capitals and ends in Σ, while the text ends in the final form ς. Plain
    // lower-casing of single letters would give σ and ς, so both have to be folded to the same
    // letter.
    QTest::newRow("greek final sigma") << Filter::byKeyword("σοφος") << Ids{5};
    QTest::newRow("cyrillic") << Filter::byKeyword("ПРИВЕТ") << Ids{6};
    QTest::newRow("no match") << Filter::byKeyword("zzz") << Ids{};
    // Languages and categories compare whole names; an empty one is not compared.
    QTest::newRow("language") << Filter::byLanguageCategory("Query", "") << Ids{3, 5};
    QTest::newRow("language any case") << Filter::byLanguageCategory("query", "") << Ids{3, 5};
    // Documents 1 and 6 are in C and document 5 is in Query; the result comes in id order and is
    // not grouped by language.
    QTest::newRow("category in two languages") << Filter::byLanguageCategory("", "Files") << Ids{1, 5, 6};
    QTest::newRow("language and category") << Filter::byLanguageCategory("C", "Files") << Ids{1, 6};
    QTest::newRow("unknown language") << Filter::byLanguageCategory("Nope", "") << Ids{};
    QTest::newRow("unknown category") << Filter::byLanguageCategory("C", "Nope") << Ids{};
    QTest::newRow("part of a name") << Filter::byLanguageCategory("Quer", "") << Ids{};
    QTest::newRow("cyrillic language") << Filter::byLanguageCategory("заметки", "") << Ids{8};
}

// Runs once per data row, each time with a new file, store and data set, so no rows kept from one
// filter reach the next data row.
void TestSearch::filterKinds()
{
    QFETCH(DocumentDataSet::Filter, filter);
    QFETCH(QList<qint64>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.dat"));
    // The content of each document is the id it will get, 1 to 8, which helps in reading the
    // expected lists.
    makeLibrary(path, {{"C", "Files", "Read a file", "io file", "1"},
                       {"C", "Misc", "Quote's place", "it's", "2"},
                       {"Query", "Joins", "100% sure", "a_b", "3"},
                       {"Notes", "Other", "Ärger", "Äpfel", "4"},
                       {"Query", "Files", "ΣΟΦΟΣ", "", "5"},
                       {"C", "Files", "Привет", "", "6"},
                       {"Notes", "Other", "back\\slash", "", "7"},
                       {"Заметки", "Other", "Z", "", "8"}});
    DocumentStore store;
    store.open(path);
    DocumentDataSet set(store);
    set.open();
    // The first filter that compares texts and the next ones, which use the kept rows, agree.
    set.setFilter(filter);
    QCOMPARE(ids(set), expected);
    // No title contains "x" and no keywords equal it, so the set is emptied in between and the
    // second comparison cannot succeed on rows left from the first.
    set.setFilter(DocumentDataSet::Filter::byKeyword("x"));
    set.setFilter(filter);
    QCOMPARE(ids(set), expected);
    // A new filter makes its first row the current one; an empty result has the current id 0.
    QCOMPARE(set.currentId(), expected.isEmpty() ? 0 : expected.first());
    // The set works on the store's connection, so it is closed before the store.
    set.close();
    store.closeAndRestore();
}

// Filters text after the file has changed in three ways: by the store's own connection, by another
// connection and by writing an edit. The rows kept in memory must follow the first two and must
// not hide either of them.
void TestSearch::keptRowsFollowTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.dat"));
    makeLibrary(path, {{"C", "Files", "Alpha", "", "a"}, {"C", "Files", "Beta", "", "b"}});
    DocumentStore store;
    store.open(path);
    DocumentDataSet set(store);
    set.open();
    // Applying a filter does two jobs here: it chooses the rows, and it writes an edit still
    // waiting for the current document before moving away from it.
    const auto keyword = [&](const char* text) {
        set.setFilter(DocumentDataSet::Filter::byKeyword(QString::fromUtf8(text)));
        return ids(set);
    };
    QCOMPARE(keyword("alpha"), QList<qint64>{1});

    // A title changed through the store's own connection.
    store.database().exec("UPDATE data SET title = 'Gamma' WHERE id = 1");
    // The old title must be gone as well as the new one found; rows kept from before the change
    // would still match "alpha".
    QCOMPARE(keyword("alpha"), QList<qint64>{});
    QCOMPARE(keyword("gamma"), QList<qint64>{1});

    // A document added by another connection while an edit waits: writing the edit does not hide it.
    set.setPendingContent(QStringLiteral("edited"));
    {
        // The current document is 1, found by "gamma", so the waiting edit belongs to it. The
        // second connection is closed within this block, before the filter writes the edit.
        sqlite::Database other;
        other.open(path, sqlite::Database::Mode::ReadWrite);
        other.exec("INSERT INTO data(keywords, syntax, kind, title, content) VALUES('', 'C', 'Files', 'Gamma 2', '')");
        other.close();
    }
    // The filter text is the same as the last time, and still the new document, which got id 3,
    // has to appear. The edit is written in the same step, as the next line checks.
    QCOMPARE(keyword("gamma"), (QList<qint64>{1, 3}));
    QCOMPARE(fixtures::contentOf(path, 1), QStringLiteral("edited"));

    // Writing an edit keeps the rows as they are.
    set.setPendingContent(QStringLiteral("edited again"));
    // This moves the set from document 1 to document 2, so the edit has to reach document 1 first.
    QCOMPARE(keyword("beta"), QList<qint64>{2});
    QCOMPARE(fixtures::contentOf(path, 1), QStringLiteral("edited again"));
    set.close();
    store.closeAndRestore();
}

// Follows one window through a chain of filters, so each step starts from the box texts and the
// list the step before has left.
void TestSearch::boxesAndKeywordNarrowTheGrid()
{
    Library lib;
    SearchTab& tab = lib.tab();
    QComboBox* language = tab.ComboBox1();
    QComboBox* category = tab.ComboBox2();
    QCOMPARE(tab.SnLabel1()->text(), QStringLiteral("Filter"));
    QCOMPARE(tab.SnLabel2()->text(), QStringLiteral("Document"));
    QCOMPARE(tab.SnEdit1()->placeholderText(), QStringLiteral("Keywords"));
    QCOMPARE(language->lineEdit()->placeholderText(), QStringLiteral("Language"));
    QCOMPARE(category->lineEdit()->placeholderText(), QStringLiteral("Class"));

    // Opening the tab fills the language list and leaves the category list at "All".
    QCOMPARE(lib.rows(), Library::All);
    // "All" and the three languages of the catalogue. "All" takes index 0, which puts Query,
    // language 1, at index 2.
    QCOMPARE(language->count(), 4);
    QCOMPARE(language->itemText(0), QStringLiteral("All"));
    QCOMPARE(language->itemText(2), QStringLiteral("Query"));
    QCOMPARE(category->count(), 1);

    // A category under two languages, with no language chosen, lists both; back to "All" lists everything.
    Library::type(category, QStringLiteral("Files"));
    // The order is that of the catalogue: the C document comes before the Query one.
    QCOMPARE(lib.titles(), (QStringList{"Open a file", "Load a file"}));
    Library::pick(category, QStringLiteral("All"));
    QCOMPARE(lib.rows(), Library::All);

    // Choosing a language empties the category box and lists that language's documents.
    Library::type(category, QStringLiteral("Misc"));
    // Misc exists under C alone, so keeping it would leave the grid empty for Query. The category
    // box is therefore emptied along with the change of language.
    Library::pick(language, QStringLiteral("Query"));
    QCOMPARE(category->currentText(), QString());
    // "All", Joins and Files: the list now holds the categories of Query alone.
    QCOMPARE(category->count(), 3);
    QCOMPARE(category->itemText(2), QStringLiteral("Files"));
    // The list opens as wide as its longest entry.
    QVERIFY(category->view()->sizeHintForColumn(0) > 0);
    QVERIFY(category->view()->minimumWidth() >= category->view()->sizeHintForColumn(0));
    QCOMPARE(lib.titles(), (QStringList{"Inner join", "Load a file"}));
    Library::pick(category, QStringLiteral("Joins"));
    QCOMPARE(lib.titles(), QStringList{"Inner join"});

    // A typed language that no catalogue entry has: no categories, an empty grid.
    Library::type(language, QStringLiteral("Nope"));
    // "All" is the one entry left when the language is unknown.
    QCOMPARE(category->count(), 1);
    QCOMPARE(lib.rows(), 0);

    // A keyword replaces the language filter; clearing it keeps the last list.
    QTest::keyClicks(tab.SnEdit1(), QStringLiteral("a FILE"));
    // The language box still says "Nope", which matches no document, so two results show that the
    // keyword is applied without it.
    QCOMPARE(lib.titles(), (QStringList{"Open a file", "Load a file"}));
    tab.SnEdit1()->clear();
    QCOMPARE(lib.rows(), 2);

    // Switching tabs keeps the texts and the list; the boxes are filled again.
    probe(*lib.form).suiPageControl1()->setCurrentIndex(0);
    probe(*lib.form).suiPageControl1()->setCurrentIndex(1);
    QCOMPARE(language->currentText(), QStringLiteral("Nope"));
    // The typed text survives the refill although it is not one of the four entries.
    QCOMPARE(language->count(), 4);
    QCOMPARE(category->count(), 1);
    QCOMPARE(lib.rows(), 2);

    // Both boxes "All" list everything.
    Library::pick(language, QStringLiteral("All"));
    Library::pick(category, QStringLiteral("All"));
    QCOMPARE(lib.rows(), Library::All);

    // A double click selects the whole keyword, so that typing replaces it.
    tab.SnEdit1()->setText(QStringLiteral("two words"));
    // The click lands on the first word. A plain line edit would select just "two", so the
    // comparison tells the two behaviours apart.
    QTest::mouseDClick(tab.SnEdit1(), Qt::LeftButton, {}, QPoint(4, tab.SnEdit1()->height() / 2));
    QCOMPARE(tab.SnEdit1()->selectedText(), QStringLiteral("two words"));
    QVERIFY(lib.prompts.errors.isEmpty());
}

// Switches a running window to Chinese and back. The first entry of each box is a word for "no
// filter", so its translation must change on show without ever being taken for the name of a
// language or category.
void TestSearch::boxesFollowTheInterfaceLanguage()
{
    Library lib;
    SearchTab& tab = lib.tab();
    QComboBox* language = tab.ComboBox1();
    QComboBox* category = tab.ComboBox2();
    Library::pick(language, QStringLiteral("All"));
    probe(*lib.form).ApplyUiLanguage(UiLanguage::Chinese);
    QCOMPARE(tab.SnEdit1()->placeholderText(), QStringLiteral("关键字"));
    QCOMPARE(language->lineEdit()->placeholderText(), QStringLiteral("语言"));
    QCOMPARE(category->lineEdit()->placeholderText(), QStringLiteral("类别"));
    // The word on show changes with the list; it still compares nothing.
    QCOMPARE(language->itemText(0), QStringLiteral("全部"));
    // The box had "All" chosen before the switch, so the text on show has to be translated along
    // with the list entry.
    QCOMPARE(language->currentText(), QStringLiteral("全部"));
    QCOMPARE(category->itemText(0), QStringLiteral("全部"));
    Library::pick(category, QStringLiteral("全部"));
    QCOMPARE(lib.rows(), Library::All);
    Library::pick(language, QStringLiteral("Query"));
    QCOMPARE(category->itemText(0), QStringLiteral("全部"));
    Library::pick(category, QStringLiteral("Files"));
    // Without a language, Files would list two documents; here Query is still in force and leaves
    // one.
    QCOMPARE(lib.titles(), QStringList{"Load a file"});
    Library::pick(category, QStringLiteral("全部"));
    QCOMPARE(lib.titles(), (QStringList{"Inner join", "Load a file"}));
    // The English word typed in still means every language; lists filled again speak Chinese.
    Library::type(language, QStringLiteral("All"));
    QCOMPARE(lib.rows(), Library::All);
    probe(*lib.form).suiPageControl1()->setCurrentIndex(0);
    probe(*lib.form).suiPageControl1()->setCurrentIndex(1);
    QCOMPARE(language->itemText(0), QStringLiteral("全部"));

    Library::pick(language, QStringLiteral("全部"));
    probe(*lib.form).ApplyUiLanguage(UiLanguage::English);
    QCOMPARE(tab.SnEdit1()->placeholderText(), QStringLiteral("Keywords"));
    QCOMPARE(language->currentText(), QStringLiteral("All"));
    QCOMPARE(category->itemText(0), QStringLiteral("All"));
    // The choice made in Chinese still means every document after the switch back.
    QCOMPARE(lib.rows(), Library::All);
    QVERIFY(lib.prompts.errors.isEmpty());
}

void TestSearch::treeSelectionListsThatDocument()
{
    Library lib;
    // Leaves a list of two results behind, so that the single title further down must come from
    // the tree.
    QTest::keyClicks(lib.tab().SnEdit1(), QStringLiteral("file"));
    QCOMPARE(lib.rows(), 2);
    probe(*lib.form).suiPageControl1()->setCurrentIndex(0);
    // Query, then Joins, then its first document: "Inner join".
    QTreeWidgetItem* node = probe(*lib.form).TreeView1()->topLevelItem(1)->child(0)->child(0);
    probe(*lib.form).documentView().OpenTreeNode(node);
    probe(*lib.form).suiPageControl1()->setCurrentIndex(1);
    QCOMPARE(lib.titles(), QStringList{"Inner join"});
    QCOMPARE(lib.selectedRow(), 0);
}

// The two results belong to different languages, so each move between rows has to change the text,
// the window title and the highlighter together.
void TestSearch::resultsFollowInTheEditor()
{
    Library lib;
    TMainForm& form = *lib.form;
    // The tree shows a C document while the Search tab lists a Query one.
    probe(form).suiPageControl1()->setCurrentIndex(0);
    probe(form).documentView().OpenTreeNode(probe(form).TreeView1()->topLevelItem(0)->child(0)->child(0));
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(), lib.attached("Cpp"));
    probe(form).suiPageControl1()->setCurrentIndex(1);
    QTest::keyClicks(lib.tab().SnEdit1(), QStringLiteral("a file"));
    QCOMPARE(lib.titles(), (QStringList{"Open a file", "Load a file"}));

    lib.clickRow(1);
    QCOMPARE(lib.selectedRow(), 1);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("LOAD DATA"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Load a file - Codicarta"));
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(), lib.attached("Sql"));
    QCOMPARE(lib.grid()->toolTip(), QStringLiteral("Load a file"));

    // The key moves from row 1 to row 0, which shows that the keyboard opens a document just as a
    // click does.
    QTest::keyClick(lib.grid(), Qt::Key_Up);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("fopen"));
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(), lib.attached("Cpp"));
    QCOMPARE(probe(form).session().boundId(), 1);
    QVERIFY(lib.prompts.errors.isEmpty());
}

// Rows count from 0 and notes from 1, so row r shows "note r + 1": row 10 is "note 11".
void TestSearch::wheelMovesTenRowsPerNotch()
{
    Library lib;
    Library::pick(lib.tab().ComboBox1(), QStringLiteral("Notes"));
    QCOMPARE(lib.rows(), Library::Notes);
    lib.clickRow(0);
    const auto shown = [&lib] { return probe(*lib.form).SynEdit1()->text(); };
    QCOMPARE(shown(), QStringLiteral("note 1"));

    lib.wheel(-120); // towards the user: down
    QCOMPARE(lib.selectedRow(), 10);
    QCOMPARE(shown(), QStringLiteral("note 11"));
    // Half a notch each. Together with the full notch before, they lead from row 10 to row 20.
    lib.wheel(-60);
    lib.wheel(-60); // half notches add up
    QCOMPARE(shown(), QStringLiteral("note 21"));
    lib.wheel(-120); // stops at the last row
    // Ten rows on from 20 would be 30, but the last row is 24. Going back one notch then counts
    // from there: 24 - 10 = 14, which is "note 15".
    QCOMPARE(lib.selectedRow(), Library::Notes - 1);
    lib.wheel(120);
    QCOMPARE(shown(), QStringLiteral("note 15"));
    QCOMPARE(lib.grid()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Leaving a document writes its edit first. When that fails, the move is given up: the row, the
// list and the typed text stay, and the user is told.
void TestSearch::unwritableEditKeepsTheResult()
{
    Library lib;
    TMainForm& form = *lib.form;
    QTest::keyClicks(lib.tab().SnEdit1(), QStringLiteral("a file"));
    lib.clickRow(0);
    // The caret is at the start of the freshly opened text, so "fopen" becomes "typed fopen".
    probe(form).SynEdit1()->insert(QStringLiteral("typed "));
    fixtures::refuseWrites(probe(form).session().store().database());

    // Neither another row nor another filter: the edit could not be written.
    lib.clickRow(1);
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.at(0).english.startsWith(QStringLiteral("The last edit could not be written")));
    QCOMPARE(lib.selectedRow(), 0);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("typed fopen"));
    // The keyword becomes "a fil", which matches the same two titles. The second prompt and the
    // unchanged bound document are what show that the new filter was held back.
    QTest::keyClick(lib.tab().SnEdit1(), Qt::Key_Backspace);
    QCOMPARE(lib.prompts.asked.size(), 2);
    QCOMPARE(lib.titles(), (QStringList{"Open a file", "Load a file"}));
    QCOMPARE(probe(form).session().boundId(), 1);

    fixtures::allowWrites(probe(form).session().store().database());
    lib.clickRow(1);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("LOAD DATA"));
    // The edit refused twice was kept in the editor and reaches the file with the first move after
    // writing is allowed again.
    QCOMPARE(fixtures::contentOf(lib.dir.filePath(QStringLiteral("lib.dat")), 1), QStringLiteral("typed fopen"));
    QVERIFY(lib.prompts.errors.isEmpty());
}

// Saving must not rebuild the list or lose the place in it, though the edit changes the row's
// document.
void TestSearch::saveKeepsTheSearchList()
{
    Library lib;
    TMainForm& form = *lib.form;
    Library::pick(lib.tab().ComboBox1(), QStringLiteral("Notes"));
    lib.clickRow(3);
    // Offset 4 lies just after "note", so "note 4" becomes "note+ 4".
    probe(form).SynEdit1()->setCaretOffset(4);
    probe(form).SynEdit1()->insert(QStringLiteral("+"));
    QVERIFY(probe(form).documentView().SaveDocuments());
    QCOMPARE(lib.rows(), Library::Notes);
    QCOMPARE(lib.selectedRow(), 3);
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("note+ 4"));
    QVERIFY(!probe(form).session().documentChanged());
}

// The keyword box and the grid grow by half the distance and each combo box by a quarter. Both are
// divided as integers towards zero: -7 gives -3 and -1, where rounding down would give -4 and -2,
// and 3 gives 1 and 0.
void TestSearch::splitterWidensTheControls_data()
{
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("quarter");
    QTest::newRow("10 right") << 10 << 5 << 2;
    QTest::newRow("10 left") << -10 << -5 << -2;
    QTest::newRow("3 right") << 3 << 1 << 0;
    QTest::newRow("7 left") << -7 << -3 << -1;
    QTest::newRow("1 right") << 1 << 0 << 0;
}

// Passes the distance straight to the tab, so the splitter itself stays put and the arithmetic is
// checked without mouse events.
void TestSearch::splitterWidensTheControls()
{
    QFETCH(int, d);
    QFETCH(int, half);
    QFETCH(int, quarter);
    Library lib;
    SearchTab& tab = lib.tab();
    const QRect edit = tab.SnEdit1()->geometry();
    const QRect language = tab.ComboBox1()->geometry();
    const QRect category = tab.ComboBox2()->geometry();
    const QRect grid = tab.suiDBGrid1()->geometry();
    // The title column fills the grid: a selected row is marked from edge to edge.
    const auto fillsTheGrid = [&tab] {
        QTableView* g = tab.suiDBGrid1();
        // Brings the column widths up to date at once, instead of relying on a layout that may
        // still be waiting.
        g->horizontalHeader()->resizeSections(QHeaderView::Stretch);
        return g->columnWidth(0) == g->viewport()->width();
    };
    tab.suiDBGrid1()->show();
    QVERIFY(fillsTheGrid());
    const int column = tab.suiDBGrid1()->columnWidth(0);

    tab.Splitter1Moved(d);
    QCOMPARE(tab.SnEdit1()->geometry(), edit.adjusted(0, 0, half, 0));
    QCOMPARE(tab.ComboBox1()->geometry(), language.adjusted(0, 0, quarter, 0));
    // The second box is pushed right by the growth of the first and grows by as much itself. For
    // 10 its left edge moves 2 and its right edge 4, which keeps the gap between the boxes.
    QCOMPARE(tab.ComboBox2()->geometry(), category.adjusted(quarter, 0, 2 * quarter, 0));
    QCOMPARE(tab.suiDBGrid1()->geometry(), grid.adjusted(0, 0, half, 0));
    QVERIFY(fillsTheGrid());
    QCOMPARE(tab.suiDBGrid1()->columnWidth(0), column + half);
    // A new list must fill the grid as well; this keyword lists the notes.
    QTest::keyClicks(tab.SnEdit1(), QStringLiteral("note"));
    QVERIFY(fillsTheGrid());
}

// The same widening through a real drag, to show that the handle's movement reaches the controls
// and that a change made by the program does not.
void TestSearch::draggingTheSplitterHandle()
{
    Library lib;
    // The sizes and the handle's place are read next, so the window has to be on screen and laid
    // out first.
    QVERIFY(QTest::qWaitForWindowExposed(lib.form.get()));
    QSplitter* splitter = probe(*lib.form).Splitter1();
    // Handle 1 lies between the two panes; QSplitter keeps handle 0, left of the first pane,
    // hidden.
    QSplitterHandle* handle = splitter->handle(1);
    const int editWidth = lib.tab().SnEdit1()->width();
    const int languageWidth = lib.tab().ComboBox1()->width();
    const int paneWidth = splitter->sizes().at(0);

    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // The event is built by hand to carry the held left button, without which the splitter would
    // not take the move as a drag.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(10, 0), handle->mapToGlobal(from + QPoint(10, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(10, 0));
    QCOMPARE(splitter->sizes().at(0), paneWidth + 10);
    // The controls may follow after the event handler has returned, so the comparison is repeated
    // for a while. The 10 pixels dragged give 10 / 2 = 5 here and 10 / 4 = 2 for the language box.
    QTRY_COMPARE(lib.tab().SnEdit1()->width(), editWidth + 5);
    QCOMPARE(lib.tab().ComboBox1()->width(), languageWidth + 2);

    // Moving the splitter from the program (the stored settings) leaves the controls as they are.
    splitter->setSizes({paneWidth + 40, splitter->sizes().at(1) - 40});
    // Gives a delayed change the time to arrive; comparing at once could succeed before it
    // happened.
    QTest::qWait(10);
    QCOMPARE(lib.tab().SnEdit1()->width(), editWidth + 5);
}

// Compares the keyword search with and without the texts, then with the boxes narrowing it.
void TestSearch::contentBoxSearchesTheTexts()
{
    Library lib;
    TMainForm& form = *lib.form;
    // The index of the texts settles in the background, so the test waits up to 30 seconds for it
    // before relying on its results.
    QVERIFY(probe(form).session().contentIndex().waitUntilSettled(30000));
    QCOMPARE(probe(form).session().contentIndex().status(), ContentIndex::Status::Ready);
    // A C document added after the Query one: catalogue order puts it first, id order last.
    const qint64 added = probe(form).session().addDocument(QStringLiteral("C"), QStringLiteral("Files"));
    QVERIFY(probe(form).session().bind(added));
    probe(form).SynEdit1()->setText(QStringLiteral("load it here"));
    // Writes the new text, which the search then has to find although the index was ready before
    // the document existed.
    probe(form).session().post();

    SearchTab& tab = lib.tab();
    QCheckBox* content = tab.SnCheckBox10();
    QCOMPARE(content->text(), QStringLiteral("Content"));
    QVERIFY(!content->isChecked());
    QTest::keyClicks(tab.SnEdit1(), QStringLiteral("LOAD"));
    QCOMPARE(lib.titles(), QStringList{"Load a file"});

    // Ticked, the texts count too, in catalogue order; the language box narrows the keyword.
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(4, content->height() / 2));
    QVERIFY(content->isChecked());
    // "New Document" is found by its text "load it here", and "Load a file" by both its title and
    // its text.
    QCOMPARE(lib.titles(), (QStringList{"New Document", "Load a file"}));
    QTest::keyClick(tab.SnEdit1(), Qt::Key_Backspace);
    // The keyword is now "LOAD D", found in "LOAD DATA" but not in "load it here". The space and
    // the letter after it count as part of one text.
    QTest::keyClicks(tab.SnEdit1(), QStringLiteral("D D"));
    QCOMPARE(lib.titles(), QStringList{"Load a file"});
    tab.SnEdit1()->setText(QStringLiteral("o"));
    // Every document has an "o" in its title or text, so this gives the 29 of the fixture and the
    // added one.
    QCOMPARE(lib.rows(), Library::All + 1);
    Library::pick(tab.ComboBox1(), QStringLiteral("Query"));
    QCOMPARE(lib.titles(), (QStringList{"Inner join", "Load a file"}));
    Library::pick(tab.ComboBox2(), QStringLiteral("Files"));
    QCOMPARE(lib.titles(), QStringList{"Load a file"});
    // An empty keyword leaves the boxes to filter as without "Content".
    tab.SnEdit1()->clear();
    Library::pick(tab.ComboBox2(), QStringLiteral("Joins"));
    QCOMPARE(lib.titles(), QStringList{"Inner join"});

    // Unticked, the keyword filters titles and keywords alone again.
    Library::pick(tab.ComboBox1(), QStringLiteral("All"));
    tab.SnEdit1()->setText(QStringLiteral("here"));
    // Choosing "All" as the language has also emptied the category box; had Joins stayed there,
    // this document, which is in Files, would be left out.
    QCOMPARE(lib.titles(), QStringList{"New Document"});
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(4, content->height() / 2));
    // No title contains "here" and no keywords equal it, so unticking the box must filter again by
    // itself, without a key being typed.
    QCOMPARE(lib.rows(), 0);
    QVERIFY(lib.prompts.errors.isEmpty());
}

// Ties a search in the texts to Find Next: opening a result starts a find for the keyword, and
// opening one without an occurrence in its text ends it.
void TestSearch::contentResultShowsEveryOccurrence()
{
    Library lib;
    TMainForm& form = *lib.form;
    CodeEditor* editor = probe(form).SynEdit1();
    const qint64 added = probe(form).session().addDocument(QStringLiteral("Notes"), QStringLiteral("Other"));
    QVERIFY(probe(form).session().bind(added));
    // Three occurrences in three spellings, at offsets 4, 16 and 30, the last on another line. The
    // keyword is typed in a fourth spelling, so letter case has to be ignored throughout.
    editor->setText(QStringLiteral("one Needle, two needle,\nthree NEEDLE"));
    probe(form).session().post();
    lib.tab().SnCheckBox10()->setChecked(true);
    lib.tab().SnEdit1()->setText(QStringLiteral("nEEDLE"));
    QCOMPARE(lib.titles(), QStringList{"New Document"});

    // The document shown has the first occurrence selected; Find Next goes through the others.
    lib.clickRow(0);
    QCOMPARE(editor->selectionStartOffset(), 4);
    QCOMPARE(editor->selectedText(), QStringLiteral("Needle"));
    QAction* findNext = probe(form).commands().action(Command::FindNext);
    QVERIFY(findNext->isEnabled());
    findNext->trigger();
    QCOMPARE(editor->selectionStartOffset(), 16);
    findNext->trigger();
    QCOMPARE(editor->selectedText(), QStringLiteral("NEEDLE"));
    QVERIFY(lib.prompts.asked.isEmpty());
    // The third occurrence was the last, so this step reports the end; the check before it shows
    // that no question came earlier.
    findNext->trigger();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.at(0).english, QStringLiteral("Search completely."));

    // A document listed for its title alone shows nothing selected, and Find Next waits for a search.
    lib.tab().SnEdit1()->setText(QStringLiteral("Note 0"));
    // The titles "Note 01" to "Note 09" match, while their texts, such as "note 2", have no zero.
    // Row 1 is therefore listed for its title alone.
    QCOMPARE(lib.rows(), 9);
    lib.clickRow(1);
    QCOMPARE(editor->text(), QStringLiteral("note 2"));
    QVERIFY(editor->selectedText().isEmpty());
    QVERIFY(!findNext->isEnabled());
    QVERIFY(lib.prompts.errors.isEmpty());
}

// The command has to work from any state of the window, so it starts with the tree on show, the
// title view hidden and "Content" unticked.
void TestSearch::findInAllDocumentsSearchesTheSelection()
{
    Library lib;
    TMainForm& form = *lib.form;
    probe(form).suiPageControl1()->setCurrentIndex(0);
    probe(form).viewToggles().set(ViewToggles::TitleView, false);
    probe(form).documentView().OpenTreeNode(probe(form).TreeView1()->topLevelItem(1)->child(1)->child(0));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("LOAD DATA"));
    // Four characters from offset 5 select "DATA" in "LOAD DATA".
    probe(form).SynEdit1()->selectOffsets(5, 4);

    QAction* command = probe(form).commands().action(Command::FindInAll);
    QCOMPARE(command->objectName(), QStringLiteral("FindInAll1"));
    QCOMPARE(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    command->trigger();
    QVERIFY(probe(form).viewToggles().isShown(ViewToggles::TitleView));
    QCOMPARE(probe(form).suiPageControl1()->currentIndex(), 1);
    QVERIFY(lib.tab().SnCheckBox10()->isChecked());
    QCOMPARE(lib.tab().SnEdit1()->text(), QStringLiteral("DATA"));
    // The keyword is selected in its box, so that typing replaces it.
    QCOMPARE(lib.tab().SnEdit1()->selectedText(), QStringLiteral("DATA"));
    QCOMPARE(lib.titles(), QStringList{"Load a file"});

    // Without a selection the box keeps its keyword and searches the texts with it.
    probe(form).SynEdit1()->selectOffsets(0, 0);
    lib.tab().SnCheckBox10()->setChecked(false);
    lib.tab().SnEdit1()->setText(QStringLiteral("select"));
    // Titles and keywords do not match "select", so the result found after the command comes from
    // the text "SELECT 1;".
    QCOMPARE(lib.rows(), 0);
    command->trigger();
    QCOMPARE(lib.tab().SnEdit1()->text(), QStringLiteral("select"));
    QCOMPARE(lib.titles(), QStringList{"Inner join"});
    QVERIFY(lib.prompts.errors.isEmpty());
}

// Supplies main() with the application object that the widgets need. The class with Q_OBJECT is
// defined in a source file, so the code generated by moc is included after it.
QTEST_MAIN(TestSearch)
#include "test_search.moc"
