/*
 * Checks what happens to whole library files when they are merged, compacted, created from a
 * template or swapped for another while one is open. The first tests call libraryfiles and
 * DocumentStore directly on files in one shared temporary folder. The later ones start the main
 * form on a Library fixture and trigger commands, with file names and answers scripted before each
 * trigger. Results are judged from the file itself, either byte for byte or through a second
 * read-only connection, so a wrong state on disk shows even when the window looks right.
 */
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "exchange/DatabaseFiles.h"
#include "exchange/LibraryFiles.h"
#include "settings/Settings.h"
#include "shell/Commands.h"
#include "store/CatalogueTree.h"

#include <QAction>
#include <QLockFile>
#include <QTest>
#include <QToolButton>

using sqlite::StoreError;

namespace {

// Turns the documents into text, one line per row and ordered by id, so that one string comparison
// covers ids, order and every known column. A null becomes <null> and an empty text stays empty,
// which keeps the two apart: a row with empty keywords reads "1||C|Files|Open a file|fopen".
QString tableOf(const QString& path)
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadOnly);
    auto rows = db.prepare("SELECT id, keywords, syntax, kind, title, content FROM data ORDER BY id");
    QStringList lines;
    while (rows.step()) {
        QStringList row{QString::number(rows.integer(0))};
        // Starts at 1 because column 0, the id, is already in the row as a number.
        for (int column = 1; column < 6; ++column)
            row << (rows.isNull(column) ? QStringLiteral("<null>") : rows.text(column));
        lines << row.join(u'|');
    }
    return lines.join(u'\n');
}

// Counts through a connection of its own, so it sees what has reached the file. The -1 cannot be
// mistaken for a count and makes a comparison fail if no row comes back.
qint64 countOf(const QString& path)
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadOnly);
    auto count = db.prepare("SELECT count(*) FROM data");
    return count.step() ? count.integer(0) : -1;
}

// A library with free pages inside: many documents written, most of them deleted.
void makeHollowStore(const QString& path, int keep, int textLength = 3000)
{
    DocumentStore::createEmpty(path);
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadWrite);
    {
        // One transaction around all 200 inserts; without it SQLite would commit, and sync the
        // file, once per row.
        sqlite::Transaction transaction(db);
        auto insert = db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES('', 'C', 'Files', "
                                 "?1, ?2)");
        // Into the empty table the rows go in with ids 1 to 200, so "Doc 3" has id 4. The filler
        // letter cycles through the alphabet: i = 0 gives a text of a's, i = 27 one of b's.
        for (int i = 0; i < 200; ++i) {
            insert.bind(1, QStringLiteral("Doc %1").arg(i)).bind(2, QString(textLength, QChar(u'a' + i % 26)));
            insert.run();
            // A stepped statement must be reset before new values can be bound to it in the next
            // round.
            insert.reset();
        }
        transaction.commit();
    }
    // Keeps ids 1 to keep. The deletion runs after the commit and no vacuum follows, so the
    // emptied pages stay in the file: with keep = 20 and 3000 letters each, about 540,000 of
    // 600,000 letters' worth of space is free.
    auto remove = db.prepare("DELETE FROM data WHERE id > ?1");
    remove.bind(1, keep);
    remove.run();
}

// A valid header over a scribbled b-tree page: found only by a full check or a read of every row.
QByteArray damagedStoreBytes(const QString& scratch)
{
    fixtures::makeStore(scratch,
                        {{"C", "Files", "One", QString(5000, u'x')}, {"C", "Files", "Two", QString(5000, u'y')}});
    QByteArray bytes = fixtures::readAll(scratch);
    // With SQLite's default pages of 4096 bytes, page 1 with the file header and the schema stays
    // whole, and the 192 bytes from offset 4104 to 4295 are overwritten in page 2. The first 8
    // bytes of that page, its b-tree header, are spared too.
    for (int i = 4096 + 8; i < 4096 + 200; ++i)
        bytes[i] = static_cast<char>(0xA5);
    // The damaged bytes live on in memory alone; each caller writes them under the name it wants
    // to test.
    QFile::remove(scratch);
    return bytes;
}

// Names the temporary files still lying in a folder. The tests expect none after a replacement,
// whether it succeeded or failed.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files);
}

} // namespace

// Whole library files: new from the template, opening another, compacting, merging another.
class TestDatabases : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these private slots in the order of declaration. A slot whose name ends in
    // _data is called before its namesake and supplies the rows with which that test is repeated.
    void mergeTakesTitlesTheLibraryLacks();
    void unusableSourcesAreRefused_data();
    void unusableSourcesAreRefused();
    void mergeErrorOrStopLeavesTheLibraryAsItWas();
    void compactionKeepsEveryDocumentAndSavesIt();
    void failedCompactionLeavesTheFileByteIdentical_data();
    void failedCompactionLeavesTheFileByteIdentical();

    void optimizeAsksFirstAndKeepsThePlace();
    void optimizeFailureIsShownAndChangesNothing();
    void optimizeLetsGoOfTheLargeFileItReplaced();
    void autoOptimizeCompactsTheSavedStateAtClose();
    void newDatabaseFromTheTemplate();
    void openAnotherLibraryAndCloseLeavesBothSaved();
    void importThroughTheWindow();

private:
    // Shared by the tests that work without a window and kept until the test object goes. Files of
    // an earlier test or data row are still there, so names must differ or the old file must be
    // removed first.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

// Two of the six source rows may come in. The first two match existing titles in another case, the
// null title counts as the empty one the target has, and "twice" repeats "Twice" from the same
// source, where the first one wins. The Ä row matters because SQLite's own NOCASE folds ASCII
// letters only.
void TestDatabases::mergeTakesTitlesTheLibraryLacks()
{
    const QString target = path(QStringLiteral("merge-target.dat"));
    const QString source = path(QStringLiteral("merge-source.dat"));
    fixtures::makeStore(
        target, {{"C", "Files", "Open a file", "fopen"}, {"C", "Files", "Ärger", "a"}, {"C", "Files", "", "e"}});
    fixtures::makeStore(source, {{"C", "Files", "OPEN A FILE", "same title in other ASCII case"},
                                 {"C", "Files", "äRGER", "same title in other non-ASCII case"},
                                 {"Query", "Joins", "It's here", "don't drop 'quotes'"},
                                 {"Query", "Joins", "Twice", "first"},
                                 {"Query", "Joins", "twice", "second"}});
    {
        // A null title and null values, and a column the program does not know.
        sqlite::Database db;
        db.open(source, sqlite::Database::Mode::ReadWrite);
        db.exec("ALTER TABLE data ADD COLUMN extra TEXT");
        db.exec("INSERT INTO data(keywords, syntax, kind, title, content, extra) VALUES(NULL, 'Notes', 'Other', NULL, "
                "NULL, 'x')");
    }
    // Read after the extra column and row are in, and compared at the end: merging must not write
    // to its source.
    const QByteArray sourceBytes = fixtures::readAll(source);

    sqlite::Database db;
    db.open(target, sqlite::Database::Mode::ReadWrite);
    QCOMPARE(libraryfiles::mergeFrom(db, source).imported, 2);
    db.close();
    // New rows continue the target's ids at 4 and 5, the rows already there keep theirs, and the
    // quotes in the texts arrive unchanged.
    QCOMPARE(tableOf(target), QStringLiteral("1||C|Files|Open a file|fopen\n"
                                             "2||C|Files|Ärger|a\n"
                                             "3||C|Files||e\n"
                                             "4||Query|Joins|It's here|don't drop 'quotes'\n"
                                             "5||Query|Joins|Twice|first"));

    // Into a library without an empty title the null title comes as an empty one; a second merge adds
    // nothing, and neither does a merge of the library into itself.
    const QString empty = path(QStringLiteral("merge-empty.dat"));
    fixtures::makeStore(empty, {});
    db.open(empty, sqlite::Database::Mode::ReadWrite);
    // Five of the six source rows come in here: nothing is in the way except that "twice" still
    // doubles "Twice".
    QCOMPARE(libraryfiles::mergeFrom(db, source).imported, 5);
    QCOMPARE(libraryfiles::mergeFrom(db, source).imported, 0);
    QCOMPARE(libraryfiles::mergeFrom(db, empty).imported, 0);
    db.close();
    // The null title and content have become empty texts; had they stayed null, tableOf would
    // print <null> in their places.
    QVERIFY(tableOf(empty).endsWith(QStringLiteral("\n5||Notes|Other||")));
    QCOMPARE(fixtures::readAll(source), sourceBytes);
}

void TestDatabases::unusableSourcesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    // True if problemOf must already name a problem from the outside; false if the fault may show
    // up only while the merge reads the rows.
    QTest::addColumn<bool>("seenBeforeOpening");
    QTest::newRow("folder") << "folder" << true;
    QTest::newRow("zero bytes") << "empty" << true;
    QTest::newRow("text file") << "text" << true;
    QTest::newRow("SQLite without documents") << "other" << true;
    QTest::newRow("documents without a title column") << "columns" << true;
    QTest::newRow("damaged inside") << "damaged" << false;
}

void TestDatabases::unusableSourcesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, seenBeforeOpening);
    const QString source = path(QStringLiteral("bad-") + kind + QStringLiteral(".dat"));
    if (kind == QStringLiteral("folder")) {
        QDir().mkpath(source);
    } else if (kind == QStringLiteral("empty")) {
        fixtures::writeAll(source, QByteArray());
    } else if (kind == QStringLiteral("text")) {
        // 15 bytes repeated 300 times make 4500, well over the 100 bytes of an SQLite header, so
        // the file is refused for its content and not for being short.
        fixtures::writeAll(source, QByteArray("not a database\n").repeated(300));
    } else if (kind == QStringLiteral("damaged")) {
        fixtures::writeAll(source, damagedStoreBytes(path(QStringLiteral("scratch.dat"))));
    } else {
        sqlite::Database other;
        other.open(source, sqlite::Database::Mode::Create);
        // The first table has another name altogether. The second is called data but lacks the
        // title column, on which the comparison of documents depends.
        other.exec(kind == QStringLiteral("other") ? "CREATE TABLE notes(x)"
                                                   : "CREATE TABLE data(id, keywords, syntax, kind, content)");
    }
    // For the damaged file no problem may be reported at this point, which proves that the refusal
    // below comes from the merge itself.
    QCOMPARE(libraryfiles::problemOf(source).isEmpty(), !seenBeforeOpening);

    const QString target = path(QStringLiteral("refusing.dat"));
    // The target name is used again for every data row, so the previous one goes first and each
    // row starts with a single document.
    QFile::remove(target);
    fixtures::makeStore(target, {{"C", "Files", "One", "x"}});
    const QByteArray before = fixtures::readAll(target);
    sqlite::Database db;
    db.open(target, sqlite::Database::Mode::ReadWrite);
    // The merge must refuse every kind by itself, including those problemOf would have caught, so
    // a caller that skips that check still leaves the target unchanged.
    QVERIFY_THROWS_EXCEPTION(ModelError, libraryfiles::mergeFrom(db, source));
    QVERIFY(db.close());
    QCOMPARE(fixtures::readAll(target), before);
}

// Breaks a merge in two ways after documents have already been inserted: by an error at the third
// insert, then by a stop from the progress callback. In both cases the target must end with the
// bytes it had before.
void TestDatabases::mergeErrorOrStopLeavesTheLibraryAsItWas()
{
    const QString target = path(QStringLiteral("half.dat"));
    const QString source = path(QStringLiteral("half-source.dat"));
    fixtures::makeStore(target, {{"C", "Files", "One", "x"}});
    fixtures::makeStore(source,
                        {{"C", "Files", "First", "1"}, {"C", "Files", "Second", "2"}, {"C", "Files", "Third", "3"}});
    const QByteArray before = fixtures::readAll(target);
    sqlite::Database db;
    db.open(target, sqlite::Database::Mode::ReadWrite);
    // The third insert fails, as a full disk would make it.
    db.exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON data WHEN NEW.title = 'Third' BEGIN SELECT RAISE(FAIL, "
            "'disk I/O error'); END");
    // RAISE(FAIL) ends the failing statement but rolls nothing back, so "First" and "Second" are
    // still pending at that moment and the merge has to undo them. The trigger is a TEMP one, kept
    // outside the library file, so it does not disturb the byte comparison.
    QVERIFY_THROWS_EXCEPTION(StoreError, libraryfiles::mergeFrom(db, source));
    QCOMPARE(fixtures::readAll(target), before);
    db.exec("DROP TRIGGER temp.refuse");

    qint64 steps = 0;
    // The callback agrees at 1 of 3 and 2 of 3 and returns false at 3 of 3. This is the latest
    // possible stop: all three documents have been handled, yet imported must be 0.
    const auto result = libraryfiles::mergeFrom(db, source, [&steps](qint64 done, qint64 total) {
        steps = done;
        return done < total;
    });
    QVERIFY(result.stopped);
    QCOMPARE(result.imported, 0);
    QCOMPARE(steps, 3);
    QVERIFY(db.close());
    QCOMPARE(fixtures::readAll(target), before);
}

// Compacts an open library through replaceFile and a closed one through compactFile. Both must
// shrink the file and keep the documents; the second must also refuse while another store holds
// the library.
void TestDatabases::compactionKeepsEveryDocumentAndSavesIt()
{
    const QString db = path(QStringLiteral("hollow.dat"));
    makeHollowStore(db, 20);
    const QString table = tableOf(db);
    const qint64 before = QFileInfo(db).size();
    DocumentStore store;
    QCOMPARE(store.open(db), DocumentStore::OpenResult::Opened);
    // Opening has already made a backup, which is overwritten below with bytes that match no
    // library.
    QVERIFY(store.hasValidBackup());
    // A backup that holds something else (left by an earlier run) does not stand in the way.
    fixtures::writeAll(store.backupPath(), "stale");
    // replaceFile decides on the target path and hands it to the writer, which only fills it.
    // Inside the lambda, db is the open database and hides the path of the same name outside.
    store.replaceFile([](sqlite::Database& db, const QString& target) { libraryfiles::compactInto(db, target); });
    QVERIFY(store.isOpen());
    // 20 of 200 equal documents remain, roughly a tenth of the size; a third leaves room for pages
    // that are partly filled.
    QVERIFY(QFileInfo(db).size() < before / 3);
    QCOMPARE(tableOf(db), table); // ids, texts and order kept
    // The backup must follow the replacement. If it kept the older content, closeAndRestore below
    // would bring back something other than the compacted file.
    QCOMPARE(fixtures::readAll(store.backupPath()), fixtures::readAll(db));
    QVERIFY(leftovers(dir_.path()).isEmpty());
    // The compacted state is the saved state: closing returns to it.
    store.database().exec("DELETE FROM data");
    // The deletion above was made in the open library and not saved, so restoring must bring all
    // 20 documents back.
    QVERIFY(store.closeAndRestore());
    QCOMPARE(tableOf(db), table);

    // A library closed for good compacts the same way, under its lock.
    makeHollowStore(path(QStringLiteral("closed.dat")), 20);
    const qint64 closedBefore = QFileInfo(path(QStringLiteral("closed.dat"))).size();
    libraryfiles::compactFile(path(QStringLiteral("closed.dat")));
    QVERIFY(QFileInfo(path(QStringLiteral("closed.dat"))).size() < closedBefore / 3);
    QCOMPARE(countOf(path(QStringLiteral("closed.dat"))), 20);
    DocumentStore holder;
    // From here the library is held by an open store. compactFile has to fail on that and leave
    // the file as the store has it, hence the bytes are read after opening.
    holder.open(path(QStringLiteral("closed.dat")));
    const QByteArray held = fixtures::readAll(path(QStringLiteral("closed.dat")));
    QVERIFY_THROWS_EXCEPTION(StoreError, libraryfiles::compactFile(path(QStringLiteral("closed.dat"))));
    QCOMPARE(fixtures::readAll(path(QStringLiteral("closed.dat"))), held);
    QVERIFY(holder.closeAndRestore());
}

// The rows stop the replacement at successive stages: after a complete copy exists, at the check
// of a damaged copy, and when the backup is to be written.
void TestDatabases::failedCompactionLeavesTheFileByteIdentical_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("fails after writing the whole copy") << "writer";
    QTest::newRow("the copy fails its check") << "check";
    QTest::newRow("the backup cannot be written") << "backup";
}

void TestDatabases::failedCompactionLeavesTheFileByteIdentical()
{
    QFETCH(QString, failure);
    // A folder of its own for each row, since one row puts a directory in place of the backup and
    // the check for leftovers should see this run alone.
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("lib.dat"));
    makeHollowStore(db, 20);
    DocumentStore store;
    store.open(db);
    QVERIFY(store.hasValidBackup());
    const QByteArray before = fixtures::readAll(db);
    const QByteArray backup = fixtures::readAll(store.backupPath());
    // The writer that works. The "backup" row uses it unchanged, so its failure can only come from
    // what replaceFile does around the writer.
    DocumentStore::FileWriter writer = [](sqlite::Database& db, const QString& target) {
        libraryfiles::compactInto(db, target);
    };
    if (failure == QStringLiteral("writer")) {
        writer = [](sqlite::Database& library, const QString& target) {
            libraryfiles::compactInto(library, target);
            throw StoreError(QStringLiteral("injected"));
        };
    } else if (failure == QStringLiteral("check")) {
        writer = [](sqlite::Database& library, const QString& target) {
            // Writes the copy directly with SQLite, so that it can be spoiled before checkCopy
            // sees it.
            library.exec(("VACUUM INTO '" + target.toUtf8() + "'").constData());
            QFile copy(target);
            // Half of the file is cut away, which checkCopy must notice by throwing.
            QVERIFY(copy.resize(copy.size() / 2));
            libraryfiles::checkCopy(library, target);
        };
    } else {
        // A directory under the backup's name cannot be overwritten by a file, so writing the
        // backup fails without any change to permissions.
        QFile::remove(store.backupPath());
        QVERIFY(QDir().mkdir(store.backupPath()));
    }
    QVERIFY_THROWS_EXCEPTION(ModelError, store.replaceFile(writer));
    QCOMPARE(fixtures::readAll(db), before);
    // In the "backup" row the path is now a directory and there are no bytes to compare.
    if (failure != QStringLiteral("backup"))
        QCOMPARE(fixtures::readAll(store.backupPath()), backup);
    QVERIFY(leftovers(folder.path()).isEmpty());
    QVERIFY(store.isOpen());
    // The store must still be usable after the failure, and the file readable by a second
    // connection at the same time.
    QCOMPARE(countOf(db), 20);
    // Closes without restoring, because in the "backup" row there is no backup file to restore
    // from.
    QVERIFY(store.closeKeepingBackup());
}

// ---------------------------------------------------------------------------------------------------
// Through the main window

void TestDatabases::optimizeAsksFirstAndKeepsThePlace()
{
    Library lib({}, "x.accdb");
    // Must come before start(), which opens the library; replacing the file afterwards would pull
    // it from under the open connection.
    makeHollowStore(lib.dir.filePath(QStringLiteral("x.accdb")), 20);
    TMainForm& form = lib.start();
    const QString db = probe(form).session().store().path();
    const QString backup = lib.dir.filePath(QStringLiteral("x.a.bak"));
    // The backup's name replaces the last four characters, whatever the length of the extension:
    // "x.accdb" loses "ccdb" and becomes "x.a.bak", just as "lib.dat" becomes "lib.bak" in the
    // other tests.
    QCOMPARE(probe(form).session().store().backupPath(), backup);
    QAction* optimize = probe(form).commands().action(Command::OptimizeDatabase);

    // An unsaved change and No: nothing happens, not even a new connection.
    QTreeWidgetItem* node = lib.node("C", "Files", 3);
    lib.open(node);
    lib.type(QStringLiteral("typed "));
    // Remembered to prove that answering No does not even reopen the database: a new connection
    // would have another number.
    const quint64 connection = probe(form).session().store().database().changeStamp().connection;
    lib.prompts.answers = {Answer::No};
    optimize->trigger();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.at(0).english, QStringLiteral("The document must be saved first,continue?"));
    QCOMPARE(lib.prompts.asked.at(0).chinese, QStringLiteral("要执行优化操作要首先保存已经更改的文档,要继续么"));
    QCOMPARE(lib.prompts.asked.at(0).layout, MessageLayout::YesNo);
    QVERIFY(probe(form).session().documentChanged());
    QCOMPARE(probe(form).session().store().database().changeStamp().connection, connection);
    // The typed text is already in the library file while the backup still holds the state before
    // it. That difference is what makes the change unsaved, and No must leave it so.
    QVERIFY(fixtures::readAll(backup) != fixtures::readAll(db));

    // Yes saves, then compacts: the file holds the compacted, saved state, the backup taken by the save (the
    // same documents) stays as it is, and the node, the record and the caret are where they were.
    const qint64 before = QFileInfo(db).size();
    probe(form).SynEdit1()->setCaretOffset(4);
    lib.prompts.answers = {Answer::Yes, Answer::Yes};
    optimize->trigger();
    // One prompt from the run answered with No, then two from this run: the question at index 1
    // and the success message at index 2.
    QCOMPARE(lib.prompts.asked.size(), 3);
    QCOMPARE(lib.prompts.asked.at(2).english, QStringLiteral("The database has been optimized."));
    QCOMPARE(lib.prompts.asked.at(2).chinese, QStringLiteral("数据库优化压缩成功"));
    QVERIFY(lib.prompts.errors.isEmpty());
    QVERIFY(!probe(form).session().documentChanged());
    QVERIFY(QFileInfo(db).size() < before / 3);
    // Same documents but different sizes: the backup comes from the save, before compaction, and
    // still carries the free pages.
    QCOMPARE(tableOf(backup), tableOf(db));
    QVERIFY(QFileInfo(backup).size() > QFileInfo(db).size());
    QCOMPARE(probe(form).TreeView1()->currentItem(), node);
    QCOMPARE(probe(form).session().boundId(), CatalogueTree::documentIdOf(node));
    QCOMPARE(probe(form).SynEdit1()->caretOffset(), 4);
    QVERIFY(probe(form).SynEdit1()->text().startsWith(QStringLiteral("typed ")));
    QCOMPARE(probe(form).session().xy(), 4);

    // Nothing unsaved, and a backup changed by something else: no question, and it is written anew.
    fixtures::writeAll(backup, "stale");
    optimize->trigger();
    QCOMPARE(lib.prompts.asked.size(), 4);
    QCOMPARE(lib.prompts.asked.at(3).english, QStringLiteral("The database has been optimized."));
    // The stale backup no longer matched the library, so it is replaced by a copy of the compacted
    // file. Had it stayed, a later restore would have put those bytes in place of the library.
    QCOMPARE(fixtures::readAll(backup), fixtures::readAll(db));
    QVERIFY(leftovers(lib.dir.path()).isEmpty());

    // The rows read before go on serving the compacted file: an edit after it is saved into it, and
    // another document opens with its own text.
    probe(form).SynEdit1()->setCaretOffset(0);
    lib.type(QStringLiteral("again "));
    probe(form).commands().action(Command::Save)->trigger();
    // "again typed " is 12 characters long; the rest of the content is the filler of the document.
    // Index 3 in the tree is id 4, since ids start at 1.
    QCOMPARE(fixtures::contentOf(db, 4).left(12), QStringLiteral("again typed "));
    QTreeWidgetItem* other = lib.node("C", "Files", 6);
    lib.open(other);
    QCOMPARE(probe(form).session().boundId(), CatalogueTree::documentIdOf(other));
    QCOMPARE(probe(form).SynEdit1()->text(), fixtures::contentOf(db, CatalogueTree::documentIdOf(other)));
    // The last edit was saved before, so closing has nothing to ask and the text must survive it.
    QVERIFY(lib.close());
    QCOMPARE(countOf(db), 20);
    QCOMPARE(fixtures::contentOf(db, 4).left(12), QStringLiteral("again typed "));
}

void TestDatabases::optimizeFailureIsShownAndChangesNothing()
{
    Library lib({{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("C", "Files", 1));
    const QByteArray before = fixtures::readAll(lib.dbPath());
    // Half way: the compacted copy is written and checked, then its backup cannot be written.
    const QString backup = probe(form).session().store().backupPath();
    // Puts a directory where the backup belongs, so the failure comes late, when the compacted
    // copy already exists.
    QFile::remove(backup);
    QVERIFY(QDir().mkdir(backup));
    probe(form).commands().action(Command::OptimizeDatabase)->trigger();
    // The failure is said in the program's box, and no success message follows.
    QVERIFY(lib.prompts.errors.isEmpty());
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.at(0).english.contains(QStringLiteral("has not been optimized")));
    QVERIFY(lib.prompts.asked.at(0).chinese.startsWith(QStringLiteral("数据库")));
    QCOMPARE(fixtures::readAll(lib.dbPath()), before);
    QVERIFY(leftovers(lib.dir.path()).isEmpty());
    // The document opened before the failure must still be shown and editable, as if the command
    // had not been triggered.
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("second"));
    QVERIFY(!probe(form).SynEdit1()->isReadOnly());
    // The obstacle is taken away before closing, since the store deals with its backup path again
    // at that point.
    QDir().rmdir(backup);
    QVERIFY(lib.close());
}

// The files of a folder that this process still holds open although they have no name any more.
QStringList openDeletedFilesIn(const QString& folder)
{
    // On Linux each open descriptor is a link in /proc/self/fd, and the target of a file that has
    // been unlinked ends in " (deleted)". QDir::System is needed because such a link points to
    // nothing and would otherwise be left out. Where /proc does not exist the list is simply
    // empty.
    QStringList held;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(folder) && target.endsWith(QStringLiteral(" (deleted)")))
            held << target;
    }
    return held;
}

void TestDatabases::optimizeLetsGoOfTheLargeFileItReplaced()
{
    Library lib({});
    // Some 20 MB, nearly all of it free pages once most documents are gone.
    makeHollowStore(lib.dbPath(), 5, 100000);
    // 200 texts of 100,000 letters are 20,000,000 bytes, above the limit of 18,874,368. This makes
    // sure the file is really large before the result is judged.
    QVERIFY(QFileInfo(lib.dbPath()).size() > 18 * 1024 * 1024);
    TMainForm& form = lib.start();
    probe(form).commands().action(Command::OptimizeDatabase)->trigger();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.at(0).english, QStringLiteral("The database has been optimized."));
    // The five documents left need about 500,000 bytes, a quarter of this limit. An unlinked file
    // that is still open keeps its disk space, so the size alone does not show that the old file
    // was given up.
    QVERIFY(QFileInfo(lib.dbPath()).size() < 2 * 1024 * 1024);
    // The replaced file is freed by a worker, soon; nothing of the folder stays held without a name.
    QTRY_COMPARE_WITH_TIMEOUT(openDeletedFilesIn(lib.dir.path()), QStringList(), 5000);
    QCOMPARE(countOf(lib.dbPath()), 5);
    QVERIFY(lib.close());
}

// With the setting on, closing first drops the unsaved edit and then compacts. The order matters:
// compacting before the restore would either keep the dropped text or lose the compaction.
void TestDatabases::autoOptimizeCompactsTheSavedStateAtClose()
{
    Library lib({});
    makeHollowStore(lib.dbPath(), 20);
    // Taken before the form starts, so it cannot contain the text typed later.
    const QString saved = tableOf(lib.dbPath());
    const qint64 before = QFileInfo(lib.dbPath()).size();
    // Line 13 of the settings file: AutoOptimize.
    fixtures::writeAll(lib.dir.filePath(QStringLiteral("Codicarta.ini")), settingsFile("lib.dat") + "AutoOptimize=1\n");
    TMainForm& form = lib.start();
    QVERIFY(probe(form).settings().autoOptimize);
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("dropped "));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QCOMPARE(lib.prompts.asked.size(), 1); // the save question; nothing is said about the compaction
    QVERIFY(QFileInfo(lib.dbPath()).size() < before / 3);
    // Same ids and texts as before the start: the typed "dropped " was not compacted into the
    // file.
    QCOMPARE(tableOf(lib.dbPath()), saved);
    QVERIFY(!QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
    QVERIFY(!QFileInfo::exists(lib.dbPath() + QStringLiteral(".lock")));
    QVERIFY(leftovers(lib.dir.path()).isEmpty());
}

void TestDatabases::newDatabaseFromTheTemplate()
{
    Library lib({{"C", "Files", "One", "saved"}});
    // The template is an ordinary library file despite its extension; createEmpty writes it next
    // to the library, where the command looks for it.
    const QString templatePath = lib.dir.filePath(QStringLiteral("Codicarta.dll"));
    DocumentStore::createEmpty(templatePath);
    const QByteArray original = fixtures::readAll(lib.dbPath());
    TMainForm& form = lib.start();
    QAction* create = probe(form).commands().action(Command::NewDatabase);
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("unsaved "));
    // The edit still counts as unsaved after post(), as documentChanged() confirms below once the
    // command has been declined.
    probe(form).session().post();

    // Cancel at the save question goes on; No at the last question leaves the copy, and the library open.
    const QString first = lib.dir.filePath(QStringLiteral("first.dat"));
    lib.prompts.fileNames = {first};
    lib.prompts.answers = {Answer::Cancel, Answer::No};
    create->trigger();
    QCOMPARE(lib.prompts.asked.at(0).english, QStringLiteral("Save changes to the documents?"));
    QCOMPARE(lib.prompts.asked.at(1).english, QStringLiteral("Turn to new database ") + first + QStringLiteral(" ?"));
    QCOMPARE(lib.prompts.asked.at(1).chinese, QStringLiteral("转向新数据库 ") + first + QStringLiteral(" ?"));
    // The new library is a plain byte copy of the template, and it stays on disk even though the
    // program does not turn to it.
    QCOMPARE(fixtures::readAll(first), fixtures::readAll(templatePath));
    QCOMPARE(probe(form).session().store().path(), lib.dbPath());
    QVERIFY(probe(form).session().documentChanged());

    // An existing file is replaced only after Yes; the open library, its backup and lock never.
    const QString other = lib.dir.filePath(QStringLiteral("other.dat"));
    fixtures::writeAll(other, "precious");
    lib.prompts.asked.clear();
    // One name for each of the three triggers below: a foreign file, the open library, and that
    // library's backup.
    lib.prompts.fileNames = {other, lib.dbPath(), lib.dir.filePath(QStringLiteral("lib.bak"))};
    lib.prompts.answers = {Answer::No, Answer::No, Answer::No, Answer::No};
    create->trigger();
    create->trigger();
    create->trigger();
    // Each run shows two prompts. The save question stands at 0, 2 and 4; at 1 comes the overwrite
    // question, at 3 and 5 the refusals, for which no overwriting is offered.
    QCOMPARE(lib.prompts.asked.size(), 6);
    QCOMPARE(lib.prompts.asked.at(1).english, QStringLiteral("The file is existent,overwrite it?"));
    QCOMPARE(lib.prompts.asked.at(1).chinese, QStringLiteral("文件已经存在，要覆盖么?"));
    QVERIFY(lib.prompts.asked.at(3).english.contains(QStringLiteral("is the one open now")));
    QVERIFY(lib.prompts.asked.at(5).english.contains(QStringLiteral("belongs to the database open now")));
    QCOMPARE(fixtures::readAll(other), QByteArray("precious"));
    QCOMPARE(probe(form).session().store().path(), lib.dbPath());

    // A template that cannot be copied is said, and nothing changes.
    QVERIFY(QFile::rename(templatePath, templatePath + QStringLiteral(".away")));
    lib.prompts.asked.clear();
    lib.prompts.fileNames = {lib.dir.filePath(QStringLiteral("none.dat"))};
    lib.prompts.answers = {Answer::No};
    create->trigger();
    QVERIFY(lib.prompts.asked.last().english.startsWith(QStringLiteral("The new database ")));
    QVERIFY(!QFileInfo::exists(lib.dir.filePath(QStringLiteral("none.dat"))));
    // The template returns to its name, because the last part creates a library from it again.
    QVERIFY(QFile::rename(templatePath + QStringLiteral(".away"), templatePath));

    // Yes, Yes: the old library goes back to its saved state and is released, the new one opens empty.
    lib.prompts.fileNames = {other};
    // In order: do not save the edit, overwrite the existing other.dat, turn to the new library.
    lib.prompts.answers = {Answer::No, Answer::Yes, Answer::Yes};
    create->trigger();
    QCOMPARE(probe(form).session().store().path(), other);
    QCOMPARE(probe(form).session().documents().recordCount(), 0);
    QCOMPARE(lib.node("C", "Files")->childCount(), 0);
    QVERIFY(!probe(form).session().documentChanged());
    QCOMPARE(probe(form).commands().action(Command::Recent, 0)->text(), QStringLiteral("&1 New Document"));
    // The text typed at the start was not saved, so the old library must be back to its first
    // bytes, with its backup and lock file gone.
    QCOMPARE(fixtures::readAll(lib.dbPath()), original);
    QVERIFY(!QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
    QVERIFY(!QFileInfo::exists(lib.dbPath() + QStringLiteral(".lock")));
    QVERIFY(lib.close());
    const QList<QByteArray> settings = fixtures::readAll(lib.dir.filePath(QStringLiteral("Codicarta.ini"))).split('\n');
    // Index 10 is the eleventh line of the settings file. It must name the library open at close,
    // not the one the program started with.
    QCOMPARE(settings.at(10), "Database=" + other.toUtf8());
    QCOMPARE(countOf(other), 0);
}

void TestDatabases::openAnotherLibraryAndCloseLeavesBothSaved()
{
    Library lib({{"C", "Files", "One", "saved"}});
    const QString second = lib.dir.filePath(QStringLiteral("second.dat"));
    fixtures::makeStore(second, {{"Query", "Joins", "Inner join", "select"}, {"Query", "Joins", "Outer join", "o"}});
    // Both files are read before the program touches them; the comparisons at the very end use
    // these bytes.
    const QByteArray first = fixtures::readAll(lib.dbPath());
    const QByteArray secondBytes = fixtures::readAll(second);
    TMainForm& form = lib.start();
    QAction* open = probe(form).commands().action(Command::OpenDatabase);
    QCOMPARE(probe(form).commands().actions(Command::OpenDatabase).size(),
             3); // File > Open, "Open..." and Database Path
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("unsaved "));

    // A missing file, a text file and a library another copy holds: said, and the library stays open
    // with its unsaved change.
    const QString text = lib.dir.filePath(QStringLiteral("notes.txt"));
    fixtures::writeAll(text, "just text\n");
    DocumentStore otherCopy;
    // A second store in the same process holds the lock and plays the part of another running
    // copy.
    QCOMPARE(otherCopy.open(second), DocumentStore::OpenResult::Opened);
    lib.prompts.fileNames = {lib.dir.filePath(QStringLiteral("gone.dat")), text, second};
    lib.prompts.answers = {Answer::No, Answer::No, Answer::No};
    open->trigger();
    open->trigger();
    open->trigger();
    // Index 0 is the save question, which comes before the chosen file is looked at; the message
    // about the missing file follows it.
    QCOMPARE(lib.prompts.asked.at(1).english,
             QStringLiteral("File ") + lib.dir.filePath(QStringLiteral("gone.dat")) + QStringLiteral(" not found."));
    // The files that cannot be opened are said after the fixed words of the interface language.
    QStringList cannotOpen;
    for (const ScriptedPrompts::Asked& asked : lib.prompts.asked) {
        if (asked.english.startsWith(QStringLiteral("Can not open the file.")))
            cannotOpen << asked.english;
    }
    // Two and not three, since the missing file has a message of its own.
    QCOMPARE(cannotOpen.size(), 2);
    QVERIFY(cannotOpen.at(0).contains(QStringLiteral("notes.txt")));
    QVERIFY(cannotOpen.at(1).contains(QStringLiteral("in use by another copy")));
    QVERIFY(lib.prompts.errors.isEmpty());
    QCOMPARE(probe(form).session().store().path(), lib.dbPath());
    QVERIFY(probe(form).session().documentChanged());
    // The typed text is still in the library file. A failed attempt must not restore the backup,
    // or the unsaved edit would be lost although the library stays open.
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("unsaved saved"));
    // Releases the lock, without which the next attempt to open this file would be refused again.
    QVERIFY(otherCopy.closeAndRestore());

    // Cancel at the save question goes on: the first library returns to its saved state and is released.
    lib.prompts.fileNames = {second};
    lib.prompts.answers = {Answer::Cancel};
    open->trigger();
    QCOMPARE(probe(form).session().store().path(), second);
    QCOMPARE(lib.node("Query", "Joins")->childCount(), 2);
    // The new library stands on its first record, but no document is bound to the editor until one
    // is opened.
    QCOMPARE(probe(form).session().documents().recordNumber(), 1);
    QCOMPARE(probe(form).session().boundId(), 0);
    QCOMPARE(fixtures::readAll(lib.dbPath()), first);
    QVERIFY(!QFileInfo::exists(lib.dir.filePath(QStringLiteral("lib.bak"))));
    QVERIFY(!QFileInfo::exists(lib.dbPath() + QStringLiteral(".lock")));

    // A library damaged inside is found once opened: back to the library that was open.
    const QString damaged = lib.dir.filePath(QStringLiteral("damaged.dat"));
    fixtures::writeAll(damaged, damagedStoreBytes(lib.dir.filePath(QStringLiteral("scratch.dat"))));
    lib.open(lib.node("Query", "Joins", 0));
    lib.type(QStringLiteral("dropped "));
    lib.prompts.fileNames = {damaged};
    lib.prompts.answers = {Answer::No};
    open->trigger();
    // This failure arrives in the errors list and not among the questions: the file passed the
    // first look and broke only when its documents were read.
    QCOMPARE(lib.prompts.errors.size(), 1);
    QVERIFY(lib.prompts.errors.at(0).contains(QStringLiteral("damaged")));
    // By this time the second library had been left, so the program has to open it anew and fill
    // the tree again.
    QCOMPARE(probe(form).session().store().path(), second);
    QCOMPARE(lib.node("Query", "Joins")->childCount(), 2);

    // A read-only library opens for reading, as at start-up, with its documents locked.
    const QString readOnly = lib.dir.filePath(QStringLiteral("readonly.dat"));
    fixtures::makeStore(readOnly, {{"Notes", "Other", "Read me", "r"}});
    const QByteArray readOnlyBytes = fixtures::readAll(readOnly);
    {
        fixtures::ReadOnlyFile locked(readOnly);
        // Runs only if the file could really be made read-only; otherwise the checks inside would
        // have nothing to test.
        if (locked.applied()) {
            // Two names for two triggers: into the read-only library and back to the second one.
            lib.prompts.fileNames = {readOnly, second};
            open->trigger();
            QVERIFY(probe(form).session().store().isReadOnly());
            QVERIFY(lib.prompts.asked.last().english.contains(QStringLiteral("is read-only")));
            QVERIFY(probe(form).documentView().isLocked());
            QCOMPARE(lib.node("Notes", "Other")->childCount(), 1);
            open->trigger(); // and back
            QCOMPARE(probe(form).session().store().path(), second);
        }
    }
    QCOMPARE(fixtures::readAll(readOnly), readOnlyBytes);

    QVERIFY(lib.close());
    QCOMPARE(fixtures::readAll(lib.dbPath()), first);
    // The "dropped " edit was answered with No before the damaged file was tried, so it must not
    // be in the second library either.
    QCOMPARE(fixtures::readAll(second), secondBytes);
    const QList<QByteArray> settings = fixtures::readAll(lib.dir.filePath(QStringLiteral("Codicarta.ini"))).split('\n');
    QCOMPARE(settings.at(10), "Database=" + second.toUtf8());
}

void TestDatabases::importThroughTheWindow()
{
    Library lib({{"C", "Files", "One", "x"}, {"Query", "Joins", "Inner join", "select"}});
    const QString source = lib.dir.filePath(QStringLiteral("source.dat"));
    fixtures::makeStore(source, {{"C", "Files", "ONE", "skipped"}, {"Query", "Joins", "Outer join", "it's kept"}});
    const QByteArray original = fixtures::readAll(lib.dbPath());
    TMainForm& form = lib.start();
    QToolButton* import = probe(form).commands().button(Command::ImportDatabase);
    QCOMPARE(import->toolTip(), QStringLiteral("Import from datebase"));

    // Locked, cancelled, missing: said, and nothing else.
    probe(form).documentView().setLocked(true);
    import->click();
    QCOMPARE(lib.prompts.asked.last().english, QStringLiteral("The document has been locked."));
    // The lock is checked first: no file dialog may have been shown.
    QCOMPARE(lib.prompts.fileDialogs, 0);
    probe(form).documentView().setLocked(false);
    import->click();
    // The click before this one had no file name waiting, which stands for a cancelled dialog.
    // This one names a file that does not exist.
    lib.prompts.fileNames = {lib.dir.filePath(QStringLiteral("gone.dat"))};
    import->click();
    QCOMPARE(lib.prompts.asked.last().english, QStringLiteral("The file is not existent."));
    QCOMPARE(lib.prompts.asked.last().chinese, QStringLiteral("指定的文件不存在"));

    // Not a library, an error half way, a stop: "Can not open the file." or the stop is said, and the
    // library is as it was.
    fixtures::writeAll(lib.dir.filePath(QStringLiteral("text.txt")), "text\n");
    // The first name is for the click that follows, the second for the click after the trigger has
    // been set up.
    lib.prompts.fileNames = {lib.dir.filePath(QStringLiteral("text.txt")), source};
    import->click();
    QVERIFY(lib.prompts.asked.last().english.startsWith(QStringLiteral("Can not open the file.")));
    QVERIFY(lib.prompts.asked.last().chinese.startsWith(QStringLiteral("文件无法打开")));
    // The trigger goes in through the program's own connection, because a TEMP trigger exists only
    // for the connection that created it.
    probe(form).session().store().database().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON data BEGIN SELECT "
                                                  "RAISE(FAIL, 'disk I/O error'); END");
    import->click();
    // The source opened: the message says that adding its documents failed, not that it could not be opened.
    QVERIFY2(
        lib.prompts.asked.last().english.startsWith(QStringLiteral("The documents of the file could not be added")),
        qPrintable(lib.prompts.asked.last().english));
    QVERIFY(lib.prompts.asked.last().english.contains(QStringLiteral("disk I/O error")));
    // Has to go before the next click, which must be ended by the stop and not by this error.
    probe(form).session().store().database().exec("DROP TRIGGER temp.refuse");
    lib.prompts.fileNames = {source};
    // Returns false at the very first report, so the import is stopped as early as the callback
    // allows.
    lib.prompts.progress = [](qint64, qint64) { return false; };
    import->click();
    QVERIFY(lib.prompts.asked.last().english.startsWith(QStringLiteral("The import was stopped")));
    lib.prompts.progress = {};
    // Covers all failed attempts so far at once: none may have left a trace in the file or an
    // unsaved change.
    QCOMPARE(fixtures::readAll(lib.dbPath()), original);
    QVERIFY(!probe(form).session().documentChanged());

    // The merge: new titles only, the count, the status texts, the new documents in the tree.
    lib.open(lib.node("C", "Files", 0));
    // "ONE" equals the existing "One" apart from case and is skipped, so only "Outer join" comes
    // in and the count is 1.
    lib.prompts.fileNames = {source};
    const int windows = lib.prompts.progressWindows;
    import->click();
    QCOMPARE(lib.prompts.progressWindows, windows + 1);
    QCOMPARE(lib.prompts.asked.last().english, QStringLiteral("Import 1 document(s) in all."));
    QCOMPARE(lib.prompts.asked.last().chinese, QStringLiteral("共导入 1 篇文档"));
    QCOMPARE(lib.panel(0), QStringLiteral("Import document from database completely..."));
    QCOMPARE(lib.node("Query", "Joins")->childCount(), 2);
    QCOMPARE(lib.node("Query", "Joins", 1)->text(0), QStringLiteral("Outer join"));
    // A document was open before the import. Reopening the library unbinds it, so code that runs
    // after a merge cannot rely on the earlier document.
    QCOMPARE(probe(form).session().boundId(), 0);
    // The library was reopened: the merged documents are its saved state.
    QVERIFY(!probe(form).session().documentChanged());
    lib.open(lib.node("Query", "Joins", 1));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("it's kept"));

    // The open library itself adds nothing.
    lib.prompts.fileNames = {lib.dbPath()};
    import->click();
    QCOMPARE(lib.prompts.asked.last().english, QStringLiteral("Import 0 document(s) in all."));

    // An edit made before a merge is saved with it; one made after it is dropped by No at close, and the
    // merged documents stay.
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("before "));
    // Its only title is new to the library and will get id 4, after "One" 1, "Inner join" 2 and
    // "Outer join" 3.
    fixtures::makeStore(lib.dir.filePath(QStringLiteral("second.dat")), {{"C", "Files", "Third", "3"}});
    lib.prompts.fileNames = {lib.dir.filePath(QStringLiteral("second.dat"))};
    import->click();
    QCOMPARE(lib.prompts.asked.last().english, QStringLiteral("Import 1 document(s) in all."));
    lib.open(lib.node("C", "Files", 0));
    lib.type(QStringLiteral("after "));
    lib.open(lib.node("Query", "Joins", 0));
    // Answers the save question at close: "after " is dropped, and the library returns to the
    // state the last merge saved.
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
    QVERIFY(fixtures::readAll(lib.dbPath()) != original);
    // "before " was typed ahead of the merge and became part of the saved state with it; "after "
    // is missing because it came later.
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("before x"));
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 4), QStringLiteral("3"));
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 3), QStringLiteral("it's kept"));
}

// Supplies main() with the application object the window tests need. The moc file is included
// below because the class with Q_OBJECT is declared in a .cpp file, and without it the meta-object
// code would be missing at link time.
QTEST_MAIN(TestDatabases)
#include "test_databases.moc"
