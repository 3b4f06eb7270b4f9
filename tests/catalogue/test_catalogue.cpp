#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "shell/Commands.h"
#include "store/Catalogue.h"
#include "store/CatalogueEditor.h"
#include "store/CatalogueTree.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Shaping the catalogue in the tree of the real main window.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void addLanguageAndCategoryAtTheTop();
    void addDocumentGoesToTheTopOfItsCategory();
    void renameStoresNamesAsTyped_data();
    void renameStoresNamesAsTyped();
    void deleteRemovesExactlyItsDocuments();
    void dragFilesDocumentsAndCategories();
    void movesLastOnlyWhereTheyAreStored();
    void limitsAndMissingTargetsAreSaid();
    void treeButtonsFollowTheNode();
    void theCatalogueIsSavedAndDroppedWithTheDocuments();
    void anEditTheLibraryRefusesChangesNothing();
    void aLibraryWithoutUniqueIdsTakesNoEdit();
    void documentNodesAnswerAsPlainItems();

private:
    static QString titleOf(const QString& db, qint64 id) { return field(db, id, "title"); }
    static QString field(const QString& db, qint64 id, const char* column)
    {
        sqlite::Database connection;
        connection.open(db, sqlite::Database::Mode::ReadOnly);
        auto query = connection.prepare("SELECT title, syntax, kind FROM data WHERE id = ?1");
        query.bind(1, id);
        if (!query.step())
            return QStringLiteral("<gone>");
        const QByteArray name(column);
        return query.text(name == "title" ? 0 : name == "syntax" ? 1 : 2);
    }
    static int rowCount(const QString& db)
    {
        sqlite::Database connection;
        connection.open(db, sqlite::Database::Mode::ReadOnly);
        auto query = connection.prepare("SELECT count(*) FROM data");
        return query.step() ? static_cast<int>(query.integer(0)) : -1;
    }
    // Types text into the open in-place editor and confirms it, as a user does.
    static void confirmEdit(TMainForm& form, const QString& text)
    {
        auto* editor = probe(form).TreeView1()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits and closes the editor from the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void cancelEdit(TMainForm& form)
    {
        auto* editor = probe(form).TreeView1()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void TestCatalogue::addLanguageAndCategoryAtTheTop()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    probe(form).commands().action(Command::AddLanguage)->trigger();
    QTreeWidget* tree = probe(form).TreeView1();
    QCOMPARE(tree->topLevelItemCount(), 5);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("New Language"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("C"));
    QCOMPARE(probe(form).catalogue().language(0).synColor, QStringLiteral("Normaltext"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(probe(form).session().documentChanged());
    confirmEdit(form, QStringLiteral("Rust"));
    QCOMPARE(probe(form).catalogue().languageName(0), QStringLiteral("Rust"));

    // A category comes first in the focused language; documents stay where they were.
    lib.open(lib.node("C", "Files", 0));
    probe(form).commands().action(Command::AddCategory)->trigger();
    QCOMPARE(lib.node("C")->child(0)->text(0), QStringLiteral("New Class"));
    cancelEdit(form);
    QCOMPARE(lib.node("C", "Files")->childCount(), 1);
    QCOMPARE(probe(form).catalogue().categoryCount(1), 5);

    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());
    const QByteArray written = fixtures::readAll(lib.dir.filePath(QStringLiteral("Syntax.ini")));
    QVERIFY(written.startsWith("[Syntax]\nLanguage[ 0]=Rust\nSynColor[ 0]=Normaltext\nLanguage[ 1]=C\n"
                               "SynColor[ 1]=C/C++\nKind[ 1][ 0]=New Class\nKind[ 1][ 1]=Files\n"));
}

void TestCatalogue::addDocumentGoesToTheTopOfItsCategory()
{
    Library lib({{"C", "Misc", "Old", "x"}});
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A language focused: its last category takes the document.
    lib.open(lib.node("C"));
    probe(form).commands().action(Command::AddDocument)->trigger();
    QTreeWidgetItem* added = lib.node("C", "Misc", 0);
    QCOMPARE(added->text(0), QStringLiteral("New document"));
    QCOMPARE(lib.node("C", "Misc", 1)->text(0), QStringLiteral("Old"));
    const qint64 id = CatalogueTree::documentIdOf(added);
    QCOMPARE(id, qint64(2));
    QCOMPARE(probe(form).session().boundId(), id);
    QCOMPARE(form.windowTitle(), QStringLiteral("New document - Codicarta"));
    // Cancelled: the stored title stays "New Document" while the node reads "New document".
    cancelEdit(form);
    QCOMPARE(titleOf(lib.dbPath(), id), QStringLiteral("New Document"));
    QCOMPARE(field(lib.dbPath(), id, "syntax"), QStringLiteral("C"));
    QCOMPARE(field(lib.dbPath(), id, "kind"), QStringLiteral("Misc"));
    QCOMPARE(added->text(0), QStringLiteral("New document"));

    // Typing goes into the new document; a document focused adds beside it.
    lib.type(QStringLiteral("fresh text"));
    probe(form).commands().button(Command::AddSibling)->click();
    confirmEdit(form, QStringLiteral("Third"));
    QCOMPARE(lib.node("C", "Misc", 0)->text(0), QStringLiteral("Third"));
    QCOMPARE(fixtures::contentOf(lib.dbPath(), id), QStringLiteral("fresh text"));
    QCOMPARE(titleOf(lib.dbPath(), 3), QStringLiteral("Third"));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestCatalogue::renameStoresNamesAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("apostrophe and quotes") << QStringLiteral("it's \"quoted\"");
    QTest::newRow("brackets, percent, backslash") << QStringLiteral("[x] 100% _a_ C:\\path");
    QTest::newRow("Chinese") << QStringLiteral("字符串处理");
    QTest::newRow("long") << QString(200, u'w');
}

void TestCatalogue::renameStoresNamesAsTyped()
{
    QFETCH(QString, name);
    Library lib({{"C", "Files", "One", "x"}, {"C", "Dup", "Two", "y"}, {"Query", "Joins", "Three", "z"}});
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // A document: its stored title, exactly.
    lib.open(lib.node("C", "Files", 0));
    probe(form).commands().button(Command::Rename)->click();
    confirmEdit(form, name);
    QCOMPARE(titleOf(lib.dbPath(), 1), name);
    QCOMPARE(lib.node("C", "Files", 0)->text(0), name);

    // A language and a category: the catalogue, and the documents filed under them, which therefore stay
    // where they are after a restart. Catalogue names keep at most 86 characters, as the file holds them.
    const QString stored = name.left(Catalogue::MaxNameLength);
    lib.open(lib.node("Query"));
    probe(form).commands().action(Command::Rename)->trigger();
    confirmEdit(form, name);
    QCOMPARE(probe(form).catalogue().languageName(1), stored);
    QCOMPARE(field(lib.dbPath(), 3, "syntax"), stored);
    lib.open(probe(form).TreeView1()->topLevelItem(0)->child(1)); // C › Dup, the first of two
    probe(form).commands().action(Command::Rename)->trigger();
    confirmEdit(form, name);
    QCOMPARE(probe(form).catalogue().categoryName(0, 1), stored);
    QCOMPARE(field(lib.dbPath(), 2, "kind"), stored);
    QCOMPARE(field(lib.dbPath(), 1, "kind"), QStringLiteral("Files"));

    // An empty name is refused and the old one stays.
    lib.open(lib.node("C"));
    probe(form).commands().action(Command::Rename)->trigger();
    confirmEdit(form, QStringLiteral("  "));
    QCOMPARE(probe(form).catalogue().languageName(0), QStringLiteral("C"));
    QCOMPARE(lib.node("C")->text(0), QStringLiteral("C"));
    QVERIFY(lib.prompts.asked.last().english.contains(QStringLiteral("cannot be empty")));

    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());
    lib.form.reset();
    lib.start();
    QCOMPARE(lib.node(stored, stored.isEmpty() ? QString() : QStringLiteral("Joins"), 0)->text(0),
             QStringLiteral("Three"));
    QVERIFY(lib.close());
}

void TestCatalogue::deleteRemovesExactlyItsDocuments()
{
    Library lib({{"C", "Files", "F1", "1"},
                 {"C", "Files", "F2", "2"},
                 {"C", "Files", "F3", "3"},
                 {"C", "Files", "F4", "4"},
                 {"C", "Misc", "M1", "5"},
                 {"Query", "Joins", "J1", "6"},
                 {"Query", "Joins", "J2", "7"}});
    TMainForm& form = lib.start();
    // The third document of a category: every other one still opens its own record.
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("posted "));
    lib.open(lib.node("C", "Files", 2));
    probe(form).commands().action(Command::Delete)->trigger();
    QCOMPARE(titleOf(lib.dbPath(), 3), QStringLiteral("<gone>"));
    QCOMPARE(lib.node("C", "Files")->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        lib.open(lib.node("C", "Files", i));
        QCOMPARE(probe(form).SynEdit1()->text(), i == 0 ? QStringLiteral("posted 1") : QString::number(i == 1 ? 2 : 4));
    }
    // A category: exactly its documents go; the category after it keeps its records and nodes.
    lib.open(lib.node("C", "Files"));
    probe(form).commands().action(Command::Delete)->trigger();
    QCOMPARE(rowCount(lib.dbPath()), 3);
    QCOMPARE(lib.node("C")->childCount(), 3);
    lib.open(lib.node("C", "Misc", 0));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("5"));
    // A multi-selection across levels acts on the focused node's level: two languages here.
    QTreeWidget* tree = probe(form).TreeView1();
    lib.node("C", "Misc", 0)->setSelected(true);
    lib.node("Notes")->setSelected(true);
    tree->setCurrentItem(lib.node("Query"), 0, QItemSelectionModel::Select);
    // Several nodes are named by number first; No keeps them all.
    lib.prompts.answers = {Answer::No};
    probe(form).commands().action(Command::Delete)->trigger();
    QCOMPARE(lib.prompts.asked.last().english, QStringLiteral("Delete the 2 highlighted nodes?"));
    QCOMPARE(probe(form).catalogue().languageCount(), 4);
    lib.prompts.answers = {Answer::Yes};
    probe(form).commands().action(Command::Delete)->trigger();
    QCOMPARE(rowCount(lib.dbPath()), 1);
    QCOMPARE(probe(form).catalogue().languageCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Empty"));
    QVERIFY(probe(form).session().documentChanged());
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(rowCount(lib.dbPath()), 7); // not saved: closing returned the library to its last save
}

void TestCatalogue::dragFilesDocumentsAndCategories()
{
    Library lib({{"C", "Files", "F1", "1"}, {"C", "Misc", "M1", "2"}, {"Query", "Joins", "J1", "3"}});
    TMainForm& form = lib.start();
    CatalogueEditor& editor = probe(form).catalogueEditor();

    // Only one level down: a document on a category, a category on a language.
    lib.open(lib.node("C", "Files", 0));
    QVERIFY(!editor.canDrop(lib.node("Query")));
    QVERIFY(!editor.canDrop(lib.node("C", "Misc", 0)));
    QVERIFY(editor.canDrop(lib.node("Query", "Joins")));
    editor.dropOn(lib.node("Query", "Joins"));
    QCOMPARE(lib.node("Query", "Joins", 0)->text(0), QStringLiteral("F1"));
    QCOMPARE(lib.node("C", "Files")->childCount(), 0);
    QCOMPARE(field(lib.dbPath(), 1, "syntax"), QStringLiteral("Query"));
    QCOMPARE(field(lib.dbPath(), 1, "kind"), QStringLiteral("Joins"));

    lib.open(lib.node("C", "Misc"));
    QVERIFY(!editor.canDrop(lib.node("C", "Files")));
    QVERIFY(editor.canDrop(lib.node("Notes")));
    editor.dropOn(lib.node("Notes"));
    QCOMPARE(lib.node("Notes")->child(0)->text(0), QStringLiteral("Misc"));
    QCOMPARE(lib.node("Notes", "Misc", 0)->text(0), QStringLiteral("M1"));
    QCOMPARE(probe(form).catalogue().categoryCount(0), 3);
    QCOMPARE(field(lib.dbPath(), 2, "syntax"), QStringLiteral("Notes"));
    QCOMPARE(field(lib.dbPath(), 2, "kind"), QStringLiteral("Misc"));
    QVERIFY(probe(form).session().documentChanged());

    // After a save and a restart everything is where it was dropped.
    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());
    lib.form.reset();
    lib.start();
    QCOMPARE(lib.node("Query", "Joins")->childCount(), 2);
    QCOMPARE(lib.node("Notes", "Misc", 0)->text(0), QStringLiteral("M1"));
    QVERIFY(lib.close());
}

void TestCatalogue::movesLastOnlyWhereTheyAreStored()
{
    Library lib({{"C", "Files", "F1", "1"}, {"C", "Files", "F2", "2"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("C", "Files", 1));
    probe(form).commands().action(Command::MoveUp)->trigger();
    QCOMPARE(lib.node("C", "Files", 0)->text(0), QStringLiteral("F2"));
    probe(form).commands().action(Command::MoveUp)->trigger(); // at the top: nothing happens
    QCOMPARE(lib.node("C", "Files", 0)->text(0), QStringLiteral("F2"));
    lib.open(lib.node("Query"));
    probe(form).commands().action(Command::MoveUp)->trigger();
    lib.open(lib.node("C", "Misc"));
    probe(form).commands().action(Command::MoveDown)->trigger(); // the last: nothing happens
    probe(form).commands().action(Command::MoveUp)->trigger();
    QCOMPARE(probe(form).catalogue().languageName(0), QStringLiteral("Query"));
    QCOMPARE(
        probe(form).catalogue().language(1).categories,
        (QStringList{QStringLiteral("Files"), QStringLiteral("Dup"), QStringLiteral("Misc"), QStringLiteral("Dup")}));
    // A new order of the tree is a change to save, like any other edit of it.
    QVERIFY(probe(form).session().documentChanged());
    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());

    // Languages and categories keep their order through the catalogue file; documents are listed by id.
    lib.form.reset();
    lib.start();
    QCOMPARE(probe(*lib.form).TreeView1()->topLevelItem(0)->text(0), QStringLiteral("Query"));
    QCOMPARE(lib.node("C")->child(2)->text(0), QStringLiteral("Misc"));
    QCOMPARE(lib.node("C", "Files", 0)->text(0), QStringLiteral("F1"));
    QVERIFY(lib.close());
}

void TestCatalogue::limitsAndMissingTargetsAreSaid()
{
    Library lib({{"C", "Files", "F1", "1"}});
    TMainForm& form = lib.start();
    // A document needs a category.
    lib.open(lib.node("Empty"));
    probe(form).commands().action(Command::AddDocument)->trigger();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.at(0).english.contains(QStringLiteral("no category")));
    QCOMPARE(rowCount(lib.dbPath()), 1);
    // The 30th language is refused with a word, and nothing changes.
    while (probe(form).catalogue().languageCount() < Catalogue::MaxLanguages)
        probe(form).catalogue().insertLanguage(probe(form).catalogue().languageCount(), QStringLiteral("L"), QString());
    probe(form).commands().action(Command::AddLanguage)->trigger();
    QCOMPARE(lib.prompts.asked.size(), 2);
    QVERIFY(lib.prompts.asked.at(1).english.contains(QStringLiteral("at most 29 languages")));
    QCOMPARE(probe(form).TreeView1()->topLevelItemCount(), Catalogue::MaxLanguages);
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestCatalogue::treeButtonsFollowTheNode()
{
    Library lib({{"C", "Files", "F1", "1"}});
    TMainForm& form = lib.start();
    CommandTable& commands = probe(form).commands();
    const Command buttons[] = {Command::AddSibling, Command::AddChild, Command::Rename,
                               Command::Delete,     Command::MoveUp,   Command::MoveDown};
    auto states = [&] {
        QString out;
        for (const Command command : buttons)
            out += commands.button(command)->isEnabled() ? u'1' : u'0';
        return out;
    };
    QCOMPARE(states(), QStringLiteral("000000"));
    lib.open(lib.node("C"));
    QCOMPARE(states(), QStringLiteral("111111"));
    lib.open(lib.node("C", "Files", 0));
    QCOMPARE(states(), QStringLiteral("101111"));
    lib.open(nullptr);
    QCOMPARE(states(), QStringLiteral("000000"));
    QVERIFY(lib.close());
}

QTEST_MAIN(TestCatalogue)
void TestCatalogue::theCatalogueIsSavedAndDroppedWithTheDocuments()
{
    Library lib({{"C", "Files", "One", "x"}, {"Query", "Joins", "Two", "y"}});
    const QString catalogueFile = lib.dir.filePath(QStringLiteral("Syntax.ini"));
    const auto renameFirstLanguage = [&](TMainForm& form, const QString& name) {
        lib.open(lib.node(probe(form).catalogue().languageName(0)));
        probe(form).commands().action(Command::Rename)->trigger();
        confirmEdit(form, name);
        QCOMPARE(probe(form).catalogue().languageName(0), name);
    };

    // No at close: the documents and the catalogue both go back, and the documents stay filed under it.
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    renameFirstLanguage(form, QStringLiteral("CPP"));
    // The highlighter given to a language in Syntax Color is a setting: it stays whatever the answer.
    probe(form).catalogue().setSyntaxOfLanguage(QStringLiteral("Query"), QStringLiteral("Python"));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(fixtures::readAll(catalogueFile).contains("Language[ 0]=C\n"));
    QVERIFY(fixtures::readAll(catalogueFile).contains("Language[ 1]=Query\nSynColor[ 1]=Python\n"));
    QCOMPARE(field(lib.dbPath(), 1, "syntax"), QStringLiteral("C"));
    lib.form.reset();

    // An edit of the catalogue alone is a change to save as well.
    lib.prompts.asked.clear();
    TMainForm& again = lib.start();
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(lib.node("C", "Files", 0)->text(0), QStringLiteral("One"));
    probe(again).catalogue().insertCategory(2, 0, QStringLiteral("Fresh"));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(!fixtures::readAll(catalogueFile).contains("Fresh"));
    lib.form.reset();

    // Saved, then changed again and dropped: the saved catalogue stays with the saved documents.
    TMainForm& third = lib.start();
    third.show();
    QVERIFY(QTest::qWaitForWindowExposed(&third));
    renameFirstLanguage(third, QStringLiteral("CPP"));
    probe(third).documentView().SaveDocuments();
    const QByteArray saved = fixtures::readAll(catalogueFile);
    QVERIFY(saved.contains("Language[ 0]=CPP"));
    renameFirstLanguage(third, QStringLiteral("Later"));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(fixtures::readAll(catalogueFile), saved);
    QCOMPARE(field(lib.dbPath(), 1, "syntax"), QStringLiteral("CPP"));
    lib.form.reset();

    // Yes keeps both.
    TMainForm& last = lib.start();
    last.show();
    QVERIFY(QTest::qWaitForWindowExposed(&last));
    QCOMPARE(lib.node("CPP", "Files", 0)->text(0), QStringLiteral("One"));
    renameFirstLanguage(last, QStringLiteral("Kept"));
    lib.prompts.answers = {Answer::Yes};
    QVERIFY(lib.close());
    QVERIFY(fixtures::readAll(catalogueFile).contains("Language[ 0]=Kept"));
    QCOMPARE(field(lib.dbPath(), 1, "syntax"), QStringLiteral("Kept"));
}

void TestCatalogue::anEditTheLibraryRefusesChangesNothing()
{
    Library lib({{"C", "Files", "F1", "1"}, {"C", "Misc", "M1", "2"}, {"Query", "Joins", "J1", "3"}});
    TMainForm& form = lib.start();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QByteArray catalogue = probe(form).catalogue().serialize();
    // The disk is full from here on: every change of a document fails in the store.
    fixtures::refuseWrites(probe(form).session().store().database());

    lib.open(lib.node("C"));
    probe(form).commands().action(Command::Rename)->trigger();
    confirmEdit(form, QStringLiteral("CPP"));
    lib.open(lib.node("C", "Misc"));
    probe(form).commands().action(Command::Rename)->trigger();
    confirmEdit(form, QStringLiteral("Other"));
    QCOMPARE(lib.prompts.errors.size(), 2);
    lib.open(lib.node("C", "Files", 0));
    QVERIFY_THROWS_EXCEPTION(sqlite::StoreError, probe(form).catalogueEditor().dropOn(lib.node("Query", "Joins")));
    lib.open(lib.node("C", "Misc"));
    QVERIFY_THROWS_EXCEPTION(sqlite::StoreError, probe(form).catalogueEditor().dropOn(lib.node("Notes")));

    // Nothing moved: not the catalogue, not the tree, not the documents.
    QCOMPARE(probe(form).catalogue().serialize(), catalogue);
    QCOMPARE(lib.node("C", "Misc", 0)->text(0), QStringLiteral("M1"));
    QCOMPARE(lib.node("C", "Files", 0)->text(0), QStringLiteral("F1"));
    QCOMPARE(lib.node("Query", "Joins")->childCount(), 1);
    QCOMPARE(field(lib.dbPath(), 1, "syntax"), QStringLiteral("C"));
    QCOMPARE(field(lib.dbPath(), 2, "kind"), QStringLiteral("Misc"));
    fixtures::allowWrites(probe(form).session().store().database());
    lib.prompts.answers = {Answer::No, Answer::No};
    QVERIFY(lib.close());
    QVERIFY(fixtures::readAll(lib.dir.filePath(QStringLiteral("Syntax.ini"))).contains("Language[ 0]=C\n"));
}

void TestCatalogue::aLibraryWithoutUniqueIdsTakesNoEdit()
{
    // Made by another tool without the key: two documents share an id.
    Library lib({});
    {
        sqlite::Database made;
        made.open(lib.dbPath(), sqlite::Database::Mode::Create);
        made.exec("CREATE TABLE data(id INTEGER, keywords, syntax, kind, title, content);"
                  "INSERT INTO data VALUES(1, '', 'C', 'Files', 'One', 'first');"
                  "INSERT INTO data VALUES(1, '', 'C', 'Files', 'Twin', 'second')");
        made.close();
    }
    const QByteArray before = fixtures::readAll(lib.dbPath());
    TMainForm& form = lib.start();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY2(lib.prompts.asked.at(0).english.contains(QStringLiteral("ids of its documents unique")),
             qPrintable(lib.prompts.asked.at(0).english));
    QVERIFY(probe(form).session().store().isReadOnly());

    // The tree takes no edit, as the editor takes none.
    CommandTable& commands = probe(form).commands();
    lib.open(lib.node("C"));
    for (const Command command : {Command::AddLanguage, Command::AddSibling, Command::AddChild, Command::Rename,
                                  Command::Delete, Command::MoveUp, Command::MoveDown})
        QVERIFY2(!commands.isEnabled(command), qPrintable(QString::number(static_cast<int>(command))));
    QVERIFY(lib.close());
    QCOMPARE(fixtures::readAll(lib.dbPath()), before);
}

// Document nodes keep their title, picture and id themselves: through the view's model, and after
// changes, they must answer as the plain items of languages and categories do.
void TestCatalogue::documentNodesAnswerAsPlainItems()
{
    Library lib({{"C", "Files", "One", "x"}, {"C", "Files", "Two", "y"}});
    TMainForm& form = lib.start();
    QTreeWidget* tree = probe(form).TreeView1();
    const CatalogueTree& catalogueTree = probe(form).catalogueTree();
    QTreeWidgetItem* node = lib.node("C", "Files", 1);
    const QModelIndex index = tree->model()->index(1, 0, tree->model()->index(0, 0, tree->model()->index(0, 0)));
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QStringLiteral("Two"));
    QCOMPARE(index.data(Qt::EditRole).toString(), QStringLiteral("Two"));
    QCOMPARE(index.data(Qt::DecorationRole).value<QIcon>().cacheKey(), catalogueTree.image(4).cacheKey());
    QCOMPARE(CatalogueTree::documentIdOf(node), qint64(2));
    QCOMPARE(index.data(CatalogueTree::IdRole).toLongLong(), qint64(2));
    QVERIFY(!index.data(Qt::ToolTipRole).isValid());

    // A change is said once, an unchanged text not at all; other roles and columns are kept as given.
    int changes = 0;
    QTreeWidgetItem* changed = nullptr;
    connect(tree, &QTreeWidget::itemChanged, this, [&changes, &changed](QTreeWidgetItem* item, int column) {
        changes += column == 0 ? 1 : 100;
        changed = item;
    });
    node->setText(0, QStringLiteral("Two"));
    QCOMPARE(changes, 0);
    node->setText(0, QStringLiteral("Renamed"));
    QCOMPARE(changes, 1);
    QCOMPARE(changed, node);
    QCOMPARE(index.data().toString(), QStringLiteral("Renamed"));
    QVERIFY(tree->model()->setData(index, QStringLiteral("Typed"), Qt::EditRole));
    QCOMPARE(changes, 2);
    QCOMPARE(node->text(0), QStringLiteral("Typed"));
    node->setIcon(0, catalogueTree.image(0));
    QCOMPARE(changes, 3);
    QCOMPARE(node->icon(0).cacheKey(), catalogueTree.image(0).cacheKey());
    node->setToolTip(0, QStringLiteral("tip"));
    QCOMPARE(changes, 4);
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    node->setData(0, CatalogueTree::IdRole, qint64(1));
    QCOMPARE(changes, 5);
    QCOMPARE(CatalogueTree::documentIdOf(node), qint64(1));
    // A first change of the picture keeps the title and the id.
    QTreeWidgetItem* first = lib.node("C", "Files", 0);
    first->setIcon(0, catalogueTree.image(0));
    QCOMPARE(changes, 6);
    QCOMPARE(changed, first);
    QCOMPARE(first->text(0), QStringLiteral("One"));
    QCOMPARE(CatalogueTree::documentIdOf(first), qint64(1));
    QCOMPARE(first->icon(0).cacheKey(), catalogueTree.image(0).cacheKey());
    QVERIFY(lib.close());
}

#include "test_catalogue.moc"
