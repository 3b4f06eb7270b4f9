/*
 * Runs the store layer against real files: the catalogue's text format and filing rules, the open,
 * backup, save and close cycle of DocumentStore, the session and data set built on it, first-start
 * seeding, and the folder and command line rules. A typical test makes a library with
 * fixtures::makeStore, changes it through a store or session, and then compares bytes or rows read
 * back from disk. Opening takes a lock and a backup, saveBackup makes the present state the saved
 * one, and closeAndRestore puts the backup back over later changes and clears up. The file-call
 * table and compactedTarget are global state, so a test that sets the table takes it back through
 * a scope guard.
 */
#include "common/Fixtures.h"
#include "common/ScriptedPrompts.h"
#include "common/Unprivileged.h"
#include "exchange/LibraryFiles.h"
#include "store/Catalogue.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentSession.h"
#include "store/DocumentStore.h"
#include "store/FileCalls.h"
#include "store/LibraryLocation.h"
#include "store/LibrarySeeder.h"
#include "store/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

using fixtures::Doc;
using sqlite::StoreError;

// Qt Test calls the private slots in the order they are declared. A slot whose name ends in _data
// only fills the table for the slot named before the suffix, which then runs once for each row.
class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void catalogueFileRoundTrip();
    void catalogueEditingKeepsCountsAndLimits();
    void unreadableCatalogueIsNeverWrittenOver_data();
    void unreadableCatalogueIsNeverWrittenOver();
    void catalogueReaderEdgeCases_data();
    void catalogueReaderEdgeCases();
    void placesFollowTheFilingRules_data();
    void placesFollowTheFilingRules();
    void syntaxOfLanguage();

    void backupPathRule_data();
    void backupPathRule();
    void openTakesAnEqualBackupAndCloseRestoresIt();
    void changesRightAfterOpenWaitForTheBackup();
    void missingFileIsNotFoundAndKeepsTheOpenStore();
    void unusableFilesAreRefusedAndLeftUntouched_data();
    void unusableFilesAreRefusedAndLeftUntouched();
    void backupNamesThatCannotWorkAreRefused();
    void aFailedBackupIsNeverRestored();
    void readOnlyFileOpensReadOnlyAndIsNotRestored();
    void secondCopyCannotOpenALockedStore();
    void saveMakesTheBackupEqual();
    void lockOnlyRefusesALiveCopy();
    void leftoverBackupIsOfferedAtTheNextOpen();
    void aBackupThatFailsItsCheckIsNeverPutBack_data();
    void aBackupThatFailsItsCheckIsNeverPutBack();
    void aBackupGoneDuringTheRunIsSaidSo();
    void aKilledCompactionLeavesNoUnsavedChanges();
    void idsThatAreNotKeptUniqueOpenReadOnly_data();
    void idsThatAreNotKeptUniqueOpenReadOnly();
    void whatAKilledRunLeftIsCleared_data();
    void whatAKilledRunLeftIsCleared();
    void anotherStoreOpensOnlyAfterTheFirstClosed();
    void closingWithoutChangesLeavesTheFileInPlace();
    void sessionBindsOneRecordOrNone_data();
    void sessionBindsOneRecordOrNone();

    void dataSetFiltersMovesAndPosts();
    void textAsUtf8IsTheTextAsShown_data();
    void textAsUtf8IsTheTextAsShown();
    void seedingMakesAWorkingLibraryOnce();
    void libraryFolderRule_data();
    void libraryFolderRule();
    void commandLine_data();
    void commandLine();

private:
    // One folder serves the whole run, so files of one test are still there for the next. Tests
    // that write here use file names of their own, and those that run once per row on one name
    // remove the old file first. Tests that need a folder to themselves make another
    // QTemporaryDir.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

void TestStore::textAsUtf8IsTheTextAsShown_data()
{
    // The column is bytes, not QString, because several rows hold sequences that no QString would
    // give back unchanged.
    QTest::addColumn<QByteArray>("stored");
    const QByteArray large(3 << 20, 'a'); // beyond what the data set keeps of a text
    QTest::newRow("ASCII") << QByteArray("plain text");
    // The last four bytes are one character beyond the basic plane, U+10400: a four-byte sequence
    // in UTF-8 and a surrogate pair in UTF-16.
    QTest::newRow("many scripts") << QByteArray("Crème 中文 Привет \xF0\x90\x90\x80");
    // The length is given because a QByteArray made from a plain C string would end at the NUL and
    // hold just "a".
    QTest::newRow("NUL inside") << QByteArray("a\0b", 3);
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the b would become part of the escape.
    QTest::newRow("a byte that is no UTF-8") << QByteArray("a\xFF"
                                                           "b");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFtext");
    QTest::newRow("large") << large + "\xE4\xB8\xAD";
    // E4 B8 are the first two of the three bytes of 中, so this large text ends in the middle of a
    // character, where the row above completes it with AD.
    QTest::newRow("large, no UTF-8 at its end") << large + "\xE4\xB8";
    QTest::newRow("large, byte-order mark") << "\xEF\xBB\xBF" + large;
}

// A text read as UTF-8 for the editor is the text read as UTF-16 for anything else, whatever bytes the file
// holds; and what a UTF-8 source gives is written as it is.
void TestStore::textAsUtf8IsTheTextAsShown()
{
    QFETCH(QByteArray, stored);
    const QString db = path(QStringLiteral("utf8.dat"));
    // Each row starts from a new file of the same name.
    QFile::remove(db);
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    {
        sqlite::Database raw;
        raw.open(db, sqlite::Database::Mode::ReadWrite);
        {
            // The statement lives in a block of its own so that it is finished before the
            // connection closes; SQLite does not close a connection cleanly while a statement on
            // it is still open.
            auto update = raw.prepare("UPDATE data SET content = ?1 WHERE id = 1");
            // Binding the raw bytes as text puts even broken UTF-8 into the column unchanged,
            // which binding a QString could not do.
            update.bindUtf8(1, stored);
            update.run();
        }
        QVERIFY(raw.close());
    }
    DocumentSession session;
    QVERIFY(session.open(db));
    QVERIFY(session.bind(1));
    DocumentDataSet& documents = session.documents();
    const QString text = documents.content();
    // Both ways of reading must treat broken bytes alike. For "a", FF, "b" the QString holds
    // U+FFFD in the middle, so the UTF-8 reading has to give EF BF BD there and not the stored FF.
    QCOMPARE(documents.contentUtf8(), text.toUtf8());
    QCOMPARE(documents.contentUtf8(), text.toUtf8()); // again, from what it kept (or not)

    // Half of the stored bytes can end inside a character. The "many scripts" text is 31 bytes
    // long, so the first 15 end with the lone lead byte D0 of П, and "typed" follows an unfinished
    // sequence.
    const QByteArray typed = stored.left(stored.size() / 2) + "typed";
    // The source is a function that captures typed by reference, so typed has to live until the
    // edit is posted.
    documents.setPendingSource([&typed] { return typed; });
    // While the edit is pending its bytes are handed out exactly as the source gave them, with
    // broken sequences still in place.
    QCOMPARE(documents.contentUtf8(), typed);
    session.post();
    // After the post the text comes from the store again, so it is decoded like any stored text,
    // and its UTF-8 form is that of the decoded text rather than the typed bytes.
    QCOMPARE(documents.content(), QString::fromUtf8(typed));
    QCOMPARE(documents.contentUtf8(), QString::fromUtf8(typed).toUtf8());
    session.close();
    sqlite::Database raw;
    raw.open(db, sqlite::Database::Mode::ReadOnly);
    auto read = raw.prepare("SELECT content FROM data WHERE id = 1");
    QVERIFY(read.step());
    // The comparison is by bytes, since two different broken sequences could decode to the same
    // QString.
    QCOMPARE(read.utf8(0).toByteArray(), stored); // closing without a save returned it
}

// Builds a catalogue through its editing calls, checks single lines of the text it produces, and
// then reads the written file into a second catalogue, which must agree in names, syntax colours
// and categories.
void TestStore::catalogueFileRoundTrip()
{
    Catalogue catalogue;
    // Twelve languages bring the positions to two digits, so both the padded form "[ 0]" and the
    // full form "[10]" are written.
    for (int k = 0; k < 12; ++k) {
        QVERIFY(catalogue.insertLanguage(k, QStringLiteral("Lang %1 中文").arg(k),
                                         k % 2 ? QStringLiteral("C/C++") : QStringLiteral("Normaltext")));
        // Languages 0 to 10 get k % 4 categories, from none to three, and language 11 gets twelve.
        // Language 3 therefore ends with "Kind 3.2", and the last language has a category at
        // position 10.
        for (int i = 0; i < (k == 11 ? 12 : k % 4); ++i)
            QVERIFY(catalogue.insertCategory(
                k, i, k == 11 ? QStringLiteral("K%1").arg(i) : QStringLiteral("Kind %1.%2").arg(k).arg(i)));
    }

    const QByteArray text = catalogue.serialize();
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.at(0), QByteArray("[Syntax]"));
    QVERIFY(lines.contains("Language[ 0]=Lang 0 中文"));
    QVERIFY(lines.contains("SynColor[ 1]=C/C++"));
    QVERIFY(lines.contains("Language[10]=Lang 10 中文"));
    QVERIFY(lines.contains("Kind[ 3][ 2]=Kind 3.2"));
    QVERIFY(lines.contains("Kind[11][10]=K10"));
    QVERIFY(text.endsWith('\n'));

    catalogue.write(path(QStringLiteral("Syntax.ini")));
    Catalogue back;
    QCOMPARE(back.read(path(QStringLiteral("Syntax.ini"))), Catalogue::ReadStatus::Read);
    QCOMPARE(back.languageCount(), catalogue.languageCount());
    for (int k = 0; k < 12; ++k) {
        QCOMPARE(back.language(k).name, catalogue.language(k).name);
        QCOMPARE(back.language(k).synColor, catalogue.language(k).synColor);
        QCOMPARE(back.language(k).categories, catalogue.language(k).categories);
    }
}

// Carries out a chain of edits and compares the whole catalogue as one string, then fills it to
// its limits, and last checks that filing places follow a move of languages.
void TestStore::catalogueEditingKeepsCountsAndLimits()
{
    Catalogue catalogue;
    catalogue.parse("[Syntax]\nLanguage[ 0]=A\nKind[ 0][ 0]=a1\nKind[ 0][ 1]=a2\nLanguage[ 1]=B\nLanguage[ 2]=C\n");
    QSignalSpy inserted(&catalogue, &Catalogue::languageInserted);
    QSignalSpy moved(&catalogue, &Catalogue::categoryMoved);
    // Gives each language as "name:cat,cat", joined by blanks. A language without categories still
    // shows its colon, as in "C:".
    auto names = [&catalogue] {
        QStringList out;
        for (int k = 0; k < catalogue.languageCount(); ++k)
            out << catalogue.language(k).name + u':' + catalogue.language(k).categories.join(u',');
        return out.join(u' ');
    };

    // Inserting at 0 moves the others down: New Language, A, B, C. The calls below count by these
    // new positions, so A is 1, B is 2 and C is 3.
    QVERIFY(catalogue.insertLanguage(0, QStringLiteral("New Language"), QStringLiteral("Normaltext")));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(0).toInt(), 0);
    catalogue.moveCategory(1, 1, 0);
    QCOMPARE(moved.size(), 1);
    catalogue.renameCategory(1, 0, QStringLiteral("x"));
    catalogue.removeLanguage(2);
    catalogue.moveLanguage(2, 0);
    // Step by step: moving category 1 of A to the front gives a2,a1; the rename gives x,a1;
    // removing language 2 takes B out; moving language 2 to 0 puts C first.
    QCOMPARE(names(), QStringLiteral("C: New Language: A:x,a1"));
    // Out of range: nothing happens, nothing is announced.
    catalogue.moveLanguage(0, 9);
    // C stands at 0 and has no categories, so even position 0 is out of range here.
    catalogue.removeCategory(0, 0);
    QCOMPARE(names(), QStringLiteral("C: New Language: A:x,a1"));
    QCOMPARE(moved.size(), 1);

    // The limits of 29 hold; the file numbers what remains without gaps.
    while (catalogue.languageCount() < Catalogue::MaxLanguages)
        QVERIFY(catalogue.insertLanguage(catalogue.languageCount(), QStringLiteral("L"), QString()));
    // A refused insertion returns false, and the count checked further down shows that nothing was
    // added.
    QVERIFY(!catalogue.insertLanguage(0, QStringLiteral("30th"), QString()));
    for (int i = catalogue.categoryCount(0); i < Catalogue::MaxCategories; ++i)
        QVERIFY(catalogue.insertCategory(0, 0, QStringLiteral("k")));
    QVERIFY(!catalogue.insertCategory(0, 0, QStringLiteral("30th")));
    Catalogue back;
    back.parse(catalogue.serialize());
    // A full catalogue has to survive its own file format: 29 languages take positions 0 to 28,
    // and 28 is the highest position the reader accepts.
    QCOMPARE(back.languageCount(), Catalogue::MaxLanguages);
    QCOMPARE(back.categoryCount(0), Catalogue::MaxCategories);

    // The filing rule follows every change: the old last language no longer takes in strays.
    Catalogue filing;
    filing.parse("[Syntax]\nLanguage[ 0]=A\nKind[ 0][ 0]=x\nLanguage[ 1]=B\nKind[ 1][ 0]=y\n");
    using Places = std::vector<Catalogue::Place>;
    // "Rust" is not in the catalogue, so it is filed under the last language, B at position 1, in
    // that language's last category.
    QVERIFY(filing.placesFor(QStringLiteral("Rust"), QStringLiteral("q")) == Places({{1, 0}}));
    filing.moveLanguage(1, 0);
    QVERIFY(filing.placesFor(QStringLiteral("Rust"), QStringLiteral("q")) == Places({{1, 0}}));
    // After the move B stands at 0 and is found there by name. The stray "Rust" still gets {1, 0},
    // but that place now belongs to A.
    QVERIFY(filing.placesFor(QStringLiteral("B"), QStringLiteral("y")) == Places({{0, 0}}));
}

// Each row is something that stands where the catalogue file should be and cannot be read as one.
// With folder true a directory is made and content stays unused.
void TestStore::unreadableCatalogueIsNeverWrittenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    // UTF-16 in little-endian order is made by hand: each ASCII character is followed by a zero
    // byte, and the row puts the byte-order mark FF FE in front.
    QByteArray utf16;
    for (const char c : QByteArray("[Syntax]\r\nLanguage[ 0]=C\r\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("a folder in its place") << QByteArray() << true;
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\0\x03\0>\0",
                                          16)
                            << false;
    QTest::newRow("UTF-16 from a Windows editor") << (QByteArray("\xff\xfe") + utf16) << false;
}

// An unreadable file has to come through both reading and saving unchanged, so that a catalogue
// left empty by a failed read does not replace it. The second half shows the opposite case, a
// readable file that follows its catalogue's changes.
void TestStore::unreadableCatalogueIsNeverWrittenOver()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Syntax.ini"));
    if (folder)
        QDir(dir.path()).mkdir(QStringLiteral("Syntax.ini"));
    else
        fixtures::writeAll(file, content);

    Catalogue catalogue;
    QCOMPARE(catalogue.read(file), Catalogue::ReadStatus::Unreadable);
    QVERIFY(!catalogue.readError().isEmpty());
    QCOMPARE(catalogue.languageCount(), 0);
    // The catalogue is changed after the failed read so that saveTo has something to write;
    // refusing it then depends on the file, not on a lack of changes.
    catalogue.insertLanguage(0, QStringLiteral("Added"), QStringLiteral("Text"));
    QCOMPARE(catalogue.saveTo(file), Catalogue::WriteResult::KeptUnreadable);
    if (!folder)
        QCOMPARE(fixtures::readAll(file), content);

    // A readable file is written only when its content changes; its permissions stay.
    const QString good = dir.filePath(QStringLiteral("good.ini"));
    fixtures::writeAll(good, "[Syntax]\nLanguage[ 0]=C\nSynColor[ 0]=C/C++\n");
    QFile::setPermissions(good, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    Catalogue readable;
    QCOMPARE(readable.read(good), Catalogue::ReadStatus::Read);
    // Nothing was changed since the read, so the file is left alone. After the rename below the
    // same call writes.
    QCOMPARE(readable.saveTo(good), Catalogue::WriteResult::Unchanged);
    readable.renameLanguage(0, QStringLiteral("C++"));
    QCOMPARE(readable.saveTo(good), Catalogue::WriteResult::Written);
    QCOMPARE(fixtures::readAll(good), QByteArray("[Syntax]\nLanguage[ 0]=C++\nSynColor[ 0]=C/C++\n"));
    // QFile reports the rights of the user running the test next to those of the owner, so the
    // expected set holds ReadUser and WriteUser as well. The mask 0x7777 keeps the bits for owner,
    // user, group and others.
    QCOMPARE(QFile::permissions(good) & 0x7777,
             (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadUser |
              QFileDevice::WriteUser) &
                 0x7777);
    // Missing and empty files are no catalogue to keep.
    Catalogue empty;
    // A missing file and an empty one are told apart, and neither counts as Unreadable.
    QCOMPARE(empty.read(dir.filePath(QStringLiteral("none.ini"))), Catalogue::ReadStatus::Missing);
    fixtures::writeAll(dir.filePath(QStringLiteral("empty.ini")), QByteArray());
    QCOMPARE(empty.read(dir.filePath(QStringLiteral("empty.ini"))), Catalogue::ReadStatus::Read);
}

// The rows fix how the reader treats odd input. The expected column shows a catalogue as strings,
// so "B||x,y" is a language B without a syntax colour and with the categories x and y.
void TestStore::catalogueReaderEdgeCases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("languages"); // "name|syncolor|cat,cat"

    const QByteArray longName(100, 'x');
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("header only") << QByteArray("[Syntax]\n") << QStringList{};
    // Both lines name position 0, and only the second counts, since the first line of a file is
    // taken for the header without being looked at.
    QTest::newRow("first line is skipped whatever it holds")
        << QByteArray("Language[ 0]=Skipped\nLanguage[ 0]=C\nSynColor[ 0]=C/C++\n") << QStringList{"C|C/C++|"};
    QTest::newRow("CR LF line ends")
        << QByteArray("[Syntax]\r\nLanguage[ 0]=C\r\nSynColor[ 0]=C/C++\r\nKind[ 0][ 0]=Files\r\n")
        << QStringList{"C|C/C++|Files"};
    // The category at position 10 becomes the second one, because the gap between 0 and 10 is
    // closed. The last line counts although no line end follows it.
    QTest::newRow("two-digit positions and no final line end")
        << QByteArray("[Syntax]\nLanguage[ 0]=A\nLanguage[ 1]=B\nKind[ 1][ 0]=x\nKind[ 1][10]=y")
        << QStringList{"A||", "B||x,y"};
    // Of the 100 letters 86 are kept; the rest of the line is dropped without an error.
    QTest::newRow("value cut to 86 characters")
        << QByteArray("[Syntax]\nLanguage[ 0]=" + longName + "\n") << QStringList{QString(86, u'x') + "||"};
    QTest::newRow("positions without digits or above 28 are ignored")
        << QByteArray("[Syntax]\nLanguage[ 0]=A\nLanguage[xx]=B\nLanguage[29]=C\nKind[ 0][ a]=k\nKind[ 0][99]=k\n"
                      "Kind[ 0][ 0]=ok\n")
        << QStringList{"A||ok"};
    // The order comes from the numbers in the brackets, not from the order of the lines: D at 3 is
    // read first but follows A at 0, and early at 1 comes before late at 5.
    QTest::newRow("gaps are closed in file order")
        << QByteArray("[Syntax]\nLanguage[ 3]=D\nLanguage[ 0]=A\nKind[ 3][ 5]=late\nKind[ 3][ 1]=early\n")
        << QStringList{"A||", "D||early,late"};
    QTest::newRow("short and unknown lines are ignored")
        << QByteArray("[Syntax]\nL\nKind\n; comment\nLanguage[ 0]=A\n\n") << QStringList{"A||"};
    // The category names position 2, for which no Language line exists, so there is nothing it
    // could belong to.
    QTest::newRow("categories of an unnamed language are dropped")
        << QByteArray("[Syntax]\nKind[ 2][ 0]=orphan\nLanguage[ 0]=A\n") << QStringList{"A||"};
    // The cut to 86 characters comes before the CRs are dropped. In the last name 85 letters and
    // one CR survive the cut, then that CR goes, leaving 85 letters; the y behind it was already
    // cut off. A CR inside a value stays, as in "a\rb".
    QTest::newRow("CRs that end a value are dropped, a name of CRs alone is no name")
        << QByteArray("[Syntax]\r\nLanguage[ 0]=A\r\r\nKind[ 0][ 0]=a\rb\r\r\nLanguage[ 1]=\r\r\nLanguage[ 2]=" +
                      QByteArray(85, 'x') + "\r\ry\n")
        << QStringList{"A||a\rb", QString(85, u'x') + "||"};
    // The four bytes are not valid UTF-8 and are read as GB18030 instead, where D6 D0 is 中 and CE
    // C4 is 文.
    QTest::newRow("GB18030 bytes") << QByteArray("[Syntax]\nLanguage[ 0]=\xd6\xd0\xce\xc4\n")
                                   << QStringList{QStringLiteral("中文||")};
    // U+1F600 takes two UTF-16 units: at the value's first place (where "=" belongs) and at its last one.
    QTest::newRow("a character of two units cut by the fixed places stands as a replacement character")
        << QByteArray("[Syntax]\nLanguage[ 0]=A\nKind[ 0][ 0]\xf0\x9f\x98\x80" "ab\nLanguage[ 1]=" + QByteArray(85, 'x') +
                      "\xf0\x9f\x98\x80\nKind[ 1][ 0]=\xf0\x9f\x98\x80\n")
        << QStringList{QStringLiteral("A||\uFFFDab"), QString(85, u'x') + QStringLiteral("\uFFFD||\U0001F600")};
}

void TestStore::catalogueReaderEdgeCases()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, languages);
    Catalogue catalogue;
    catalogue.parse(file);
    QStringList got;
    for (int k = 0; k < catalogue.languageCount(); ++k) {
        const LanguageEntry& language = catalogue.language(k);
        got << language.name + u'|' + language.synColor + u'|' + language.categories.join(u',');
    }
    QCOMPARE(got, languages);

    // Whatever was read is written back as a file that reads the same.
    Catalogue again;
    // The first reading may have cut values and closed gaps, so the result is not compared with
    // the input file. Once written, the text must be stable: reading it and writing it again gives
    // the same bytes.
    again.parse(catalogue.serialize());
    QCOMPARE(again.serialize(), catalogue.serialize());
}

// A place is written "language.category", both counted from 0, and several places are joined by
// blanks. The rules work on names, so one document can appear under every language that carries
// its name.
void TestStore::placesFollowTheFilingRules_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("places");

    // Languages: 0 "C" (Files, Dup, Dup, Last), 1 "Empty" (none), 2 "C" again (Only), 3 "Misc" (Other).
    QTest::newRow("exact match") << "C"
                                 << "Files"
                                 << "0.0 2.0";
    // Both categories named Dup in the first C match. The second C has only one category, which is
    // its last and so takes in whatever is unknown there, giving 2.0.
    QTest::newRow("duplicate category names give two places") << "C"
                                                              << "Dup"
                                                              << "0.1 0.2 2.0";
    // Each of the two languages named C files the unknown category under its own last one: Last at
    // 0.3 and Only at 2.0.
    QTest::newRow("unknown category lands in the last one") << "C"
                                                            << "Nope"
                                                            << "0.3 2.0";
    // Names are compared with their case. "c" matches no language and goes to Misc, where Files is
    // unknown too and lands in Other.
    QTest::newRow("case differs: last language") << "c"
                                                 << "Files"
                                                 << "3.0";
    QTest::newRow("unknown language: last language") << "Rust"
                                                     << "Other"
                                                     << "3.0";
    // Empty is matched by name but has no last category to fall back on, and the document does not
    // move on to the last language either.
    QTest::newRow("language without categories gives no place") << "Empty"
                                                                << "x"
                                                                << "";
    // The last language takes whatever no earlier one took, so its own documents need no match by
    // name.
    QTest::newRow("the last language is never compared") << "Misc"
                                                         << "Other"
                                                         << "3.0";
    QTest::newRow("the last category is never compared") << "C"
                                                         << "Last"
                                                         << "0.3 2.0";
}

void TestStore::placesFollowTheFilingRules()
{
    QFETCH(QString, syntax);
    QFETCH(QString, kind);
    QFETCH(QString, places);
    Catalogue catalogue;
    catalogue.parse("[Syntax]\nLanguage[ 0]=C\nKind[ 0][ 0]=Files\nKind[ 0][ 1]=Dup\nKind[ 0][ 2]=Dup\n"
                    "Kind[ 0][ 3]=Last\nLanguage[ 1]=Empty\nLanguage[ 2]=C\nKind[ 2][ 0]=Only\n"
                    "Language[ 3]=Misc\nKind[ 3][ 0]=Other\n");
    QCOMPARE(catalogue.languageCount(), 4);

    auto text = [](const std::vector<Catalogue::Place>& list) {
        QStringList parts;
        for (const auto& [i, j] : list)
            parts << QStringLiteral("%1.%2").arg(i).arg(j);
        return parts.join(u' ');
    };
    QCOMPARE(text(catalogue.placesFor(syntax, kind)), places);
    // The repeated question guards the remembered answer, which has to be equal to the computed
    // one.
    QCOMPARE(text(catalogue.placesFor(syntax, kind)), places); // answered from its memory the second time
}

// Looking up by name compares case and uses the first language of that name. The fallback for no
// match is the word "Wrong", so callers get a string either way.
void TestStore::syntaxOfLanguage()
{
    Catalogue catalogue;
    catalogue.parse("[Syntax]\nLanguage[ 0]=Delphi\nSynColor[ 0]=Pascal\nLanguage[ 1]=Delphi\nSynColor[ 1]=SQL\n");
    QCOMPARE(catalogue.syntaxOfLanguage(QStringLiteral("Delphi")), QStringLiteral("Pascal"));
    QCOMPARE(catalogue.syntaxOfLanguage(QStringLiteral("delphi")), QStringLiteral("Wrong"));
    // "Pascal" is a syntax colour here and not the name of a language, so it finds nothing.
    QCOMPARE(catalogue.syntaxOfLanguage(QStringLiteral("Pascal")), QStringLiteral("Wrong"));
    // With two languages named Delphi only the first is changed; the second keeps SQL.
    catalogue.setSyntaxOfLanguage(QStringLiteral("Delphi"), QStringLiteral("Python"));
    QCOMPARE(catalogue.language(0).synColor, QStringLiteral("Python"));
    QCOMPARE(catalogue.language(1).synColor, QStringLiteral("SQL"));
}

// The rule replaces the last four characters of the path with ".bak", whatever they are. It does
// not look for the dot of an extension.
void TestStore::backupPathRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("backup");
    QTest::newRow("extension") << "/lib/codicarta.dat"
                               << "/lib/codicarta.bak";
    QTest::newRow("no extension loses four characters") << "mydb"
                                                        << ".bak";
    // "lite" is cut from "b.sqlite", which leaves "b.sq" and gives "b.sq.bak".
    QTest::newRow("long extension") << "/a/b.sqlite"
                                    << "/a/b.sq.bak";
    QTest::newRow("relative") << "data/x.db3"
                              << "data/x.bak";
}

void TestStore::backupPathRule()
{
    QFETCH(QString, path);
    QFETCH(QString, backup);
    QCOMPARE(DocumentStore::backupPathFor(path), backup);
}

// Follows one whole run: open, equal backup, change, close. Afterwards the library has its first
// bytes again, and neither the backup nor the lock file remains.
void TestStore::openTakesAnEqualBackupAndCloseRestoresIt()
{
    const QString db = path(QStringLiteral("codicarta.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    const QByteArray original = fixtures::readAll(db);

    {
        DocumentStore store;
        QCOMPARE(store.open(db), DocumentStore::OpenResult::Opened);
        QCOMPARE(store.backupPath(), path(QStringLiteral("codicarta.bak")));
        QVERIFY(store.hasValidBackup());
        // Asking for the valid backup first matters, since the backup may still be under way when
        // open returns.
        QCOMPARE(fixtures::readAll(store.backupPath()), original);

        // The change goes straight through the connection and is not followed by saveBackup, so
        // closing treats it as unsaved and drops it.
        store.database().exec("UPDATE data SET content = 'changed' WHERE id = 1");
        QVERIFY(store.closeAndRestore());
    }
    QCOMPARE(fixtures::readAll(db), original);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("codicarta.bak"))));
    QVERIFY(!QFileInfo::exists(db + QStringLiteral(".lock")));

    // A name without extension: its backup is ".bak" in the same folder.
    const QString bare = path(QStringLiteral("mydb"));
    fixtures::makeStore(bare, {});
    DocumentStore store;
    QCOMPARE(store.open(bare), DocumentStore::OpenResult::Opened);
    QVERIFY(store.hasValidBackup());
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".bak"))));
    QVERIFY(store.closeAndRestore());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral(".bak"))));
}

// A path that leads to no file is answered before the open store is touched: the earlier library
// stays open under its old path and can still be closed as usual.
void TestStore::missingFileIsNotFoundAndKeepsTheOpenStore()
{
    const QString db = path(QStringLiteral("keep.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    DocumentStore store;
    QCOMPARE(store.open(db), DocumentStore::OpenResult::Opened);
    QCOMPARE(store.open(path(QStringLiteral("nowhere.dat"))), DocumentStore::OpenResult::NotFound);
    QCOMPARE(store.open(QString()), DocumentStore::OpenResult::NotFound);
    QVERIFY(store.isOpen());
    QCOMPARE(store.path(), db);
    QVERIFY(store.closeAndRestore());
}

// The rows range from no database at all, over a database without the expected table, to a store
// that is damaged behind an intact header.
void TestStore::unusableFilesAreRefusedAndLeftUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file") << QByteArray("this is not a database\n").repeated(200);
    QTest::newRow("empty-table database") << QByteArray(); // a valid SQLite file without our tables, made below

    const QString db = dir_.filePath(QStringLiteral("template.tmp"));
    // The two long texts make the file larger than one page, so the second page overwritten below
    // belongs to the database.
    fixtures::makeStore(db, {{"C", "Files", "One", QString(5000, u'x')}, {"C", "Files", "Two", QString(5000, u'y')}});
    QByteArray damaged = fixtures::readAll(db);
    // Scribble over the second page (a b-tree page) but keep the header valid.
    for (int i = 4096 + 8; i < 4096 + 200; ++i)
        damaged[i] = static_cast<char>(0xA5);
    // The bytes are kept in the row and the template file is removed, so the test writes them
    // under its own name.
    QTest::newRow("damaged database") << damaged;
    QFile::remove(db);
}

// Whichever step refuses the file, the outcome has to be the same: the store is closed, the bytes
// are unchanged, and no backup or lock file stays behind.
void TestStore::unusableFilesAreRefusedAndLeftUntouched()
{
    QFETCH(QByteArray, content);
    const QString db = path(QStringLiteral("bad.dat"));
    QFile::remove(db);
    // An empty content is the sign to build the SQLite file here. Its bytes are then kept in
    // content, so that the comparison at the end works for every row.
    if (content.isEmpty()) {
        sqlite::Database other;
        other.open(db, sqlite::Database::Mode::Create);
        other.exec("CREATE TABLE notes(x)");
        other.close();
        content = fixtures::readAll(db);
    } else {
        fixtures::writeAll(db, content);
    }

    DocumentStore store;
    // A file that is not a store is refused at once; damage deeper inside is found by the full check,
    // which runs beside the reading of the documents and is waited for before anything is written.
    QVERIFY_THROWS_EXCEPTION(StoreError, {
        store.open(db);
        store.verify();
    });
    QVERIFY(!store.isOpen());
    // Closing a store that is not open succeeds and does nothing, so callers need not ask first.
    QVERIFY(store.closeAndRestore());
    QCOMPARE(fixtures::readAll(db), content);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("bad.bak"))));
    QVERIFY(!QFileInfo::exists(db + QStringLiteral(".lock")));
}

// Covers two names for which the four-character rule gives no usable backup path; both have to be
// refused before anything is written.
void TestStore::backupNamesThatCannotWorkAreRefused()
{
    const QString own = path(QStringLiteral("x.bak"));
    fixtures::makeStore(own, {});
    const QByteArray before = fixtures::readAll(own);
    DocumentStore store;
    // The path already ends in ".bak", so the library would be its own backup.
    QVERIFY_THROWS_EXCEPTION(StoreError, store.open(own));
    QCOMPARE(fixtures::readAll(own), before);

    const QString tiny = path(QStringLiteral("abc"));
    fixtures::makeStore(tiny, {});
    // A name of three letters is shorter than the four characters cut off. From "folder/abc" the
    // separator goes too and leaves "folder.bak", a file outside the library's folder, which the
    // next line checks for.
    QVERIFY_THROWS_EXCEPTION(StoreError, store.open(tiny));
    QVERIFY(!QFileInfo::exists(dir_.path() + QStringLiteral(".bak")));
}

// Without a valid backup there is nothing to go back to, so closing has to leave the changes in
// the file rather than restore something unproven.
void TestStore::aFailedBackupIsNeverRestored()
{
    QTemporaryDir sub;
    const QString db = sub.filePath(QStringLiteral("lib.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "original"}});
    // The backup name is taken by a folder, so no backup can be written.
    QDir().mkpath(sub.filePath(QStringLiteral("lib.bak")));

    DocumentStore store;
    // Opening succeeds even though the backup failed; the failure is told only through
    // hasValidBackup and backupError.
    QCOMPARE(store.open(db), DocumentStore::OpenResult::Opened);
    QVERIFY(!store.hasValidBackup());
    QVERIFY(!store.backupError().isEmpty());
    store.database().exec("UPDATE data SET content = 'kept' WHERE id = 1");
    // Saving tries the copy again and fails for the same reason, since the folder still holds the
    // name.
    QVERIFY_THROWS_EXCEPTION(FileError, store.saveBackup());
    QVERIFY(store.isOpen()); // the connection is back after the failed copy
    store.closeAndRestore();
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("kept"));
    QVERIFY(QFileInfo(sub.filePath(QStringLiteral("lib.bak"))).isDir());
}

// Permission bits do not stop the superuser, so this test needs the rights of an ordinary user to
// mean anything.
void TestStore::readOnlyFileOpensReadOnlyAndIsNotRestored()
{
    RUN_UNPRIVILEGED();
    const QString db = path(QStringLiteral("ro.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    const QByteArray before = fixtures::readAll(db);
    fixtures::ReadOnlyFile readOnly(db);
    QVERIFY(readOnly.applied());

    DocumentStore store;
    QCOMPARE(store.open(db), DocumentStore::OpenResult::OpenedReadOnly);
    store.verify();
    // A file that cannot change needs no way back, so no backup is made. Writing and saving are
    // both refused with StoreError, and closing succeeds because there is nothing to restore.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("ro.bak"))));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.database().exec("UPDATE data SET title = 'y'"));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.saveBackup());
    QVERIFY(store.closeAndRestore());
    QCOMPARE(fixtures::readAll(db), before);
}

// While one store holds the library a second one is refused, even within the same process, and its
// failed attempt must not disturb the first one's work.
void TestStore::secondCopyCannotOpenALockedStore()
{
    const QString db = path(QStringLiteral("shared.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    DocumentStore first;
    QCOMPARE(first.open(db), DocumentStore::OpenResult::Opened);
    first.database().exec("UPDATE data SET content = 'first copy work' WHERE id = 1");
    // Read after the edit, so the comparison below would also show a second store that put the
    // first one's backup back.
    const QByteArray during = fixtures::readAll(db);

    DocumentStore second;
    QVERIFY_THROWS_EXCEPTION(StoreError, second.open(db));
    QVERIFY(!second.isOpen());
    // The refused store owns neither lock nor backup, so closing it must not clean up those of the
    // first.
    QVERIFY(second.closeAndRestore());
    QCOMPARE(fixtures::readAll(db), during);
    first.saveBackup();
    // The first store can still save and close normally, and the saved edit is what remains in the
    // file.
    QVERIFY(first.closeAndRestore());
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("first copy work"));
}

// A lock file alone does not prove that another copy is running, and a folder without write access
// does not either. The two blocks check that each case is told apart from a library in use.
void TestStore::lockOnlyRefusesALiveCopy()
{
    RUN_UNPRIVILEGED();
    QTemporaryDir sub;
    const QString db = sub.filePath(QStringLiteral("lib.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    const QByteArray before = fixtures::readAll(db);

    // A lock left by a copy that is gone is taken over.
    fixtures::writeAll(db + QStringLiteral(".lock"), "999999999\n" + QCoreApplication::applicationName().toUtf8() +
                                                         "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    {
        DocumentStore store;
        QCOMPARE(store.open(db), DocumentStore::OpenResult::Opened);
        QVERIFY(store.closeAndRestore());
    }

    // A folder where no lock can be made: not "in use by another copy", but opened for reading, with
    // the reason, and nothing is written beside the file or into it.
    {
        fixtures::ReadOnlyFolder readOnly(sub.path());
        QVERIFY(readOnly.applied());
        DocumentStore store;
        QCOMPARE(store.open(db), DocumentStore::OpenResult::OpenedReadOnly);
        QVERIFY(store.readOnlyReason().contains(QStringLiteral("no file can be made beside it")));
        QVERIFY(!store.hasValidBackup());
        QVERIFY_THROWS_EXCEPTION(StoreError, store.saveBackup());
        QVERIFY(store.closeAndRestore());
    }
    // The listing covers both blocks: the first cleared its lock, backup and stamp when it closed,
    // and the second made none.
    QCOMPARE(QDir(sub.path()).entryList(QDir::Files), QStringList{QStringLiteral("lib.dat")});
    QCOMPARE(fixtures::readAll(db), before);
}

// Plays several starts in a row on one file. The counter asked runs through all of them, so each
// check also shows whether the latest start put its question: 1, 2 and 3 for the three crashes,
// and still 3 after an unchanged run.
void TestStore::leftoverBackupIsOfferedAtTheNextOpen()
{
    const QString db = path(QStringLiteral("crash.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "saved"}});
    // Leaving the scope destroys the store without closeAndRestore. The destructor must not
    // restore anything, as this is how the test stands in for a run that was killed.
    auto crashAfterEdit = [&] {
        DocumentStore store;
        store.open(db);
        store.database().exec("UPDATE data SET content = 'unsaved' WHERE id = 1");
        // The run ends without closing: the backup stays beside the file.
    };

    crashAfterEdit();
    int asked = 0;
    {
        DocumentStore store;
        store.open(db, [&] {
            ++asked;
            return DocumentStore::LeftoverBackup::Restore;
        });
        // The question is put during open, and the answer has taken effect when open returns: the
        // file already holds the saved text.
        QCOMPARE(asked, 1);
        QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("saved"));
        QVERIFY(!store.hasLeftoverChanges());
        QVERIFY(store.closeAndRestore());
    }

    crashAfterEdit();
    {
        DocumentStore store;
        store.open(db, [&] {
            ++asked;
            return DocumentStore::LeftoverBackup::KeepChanges;
        });
        QCOMPARE(asked, 2);
        QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("unsaved"));
        // The changes are kept but not saved: the backup is still the last saved state.
        QVERIFY(store.hasLeftoverChanges());
        QVERIFY(store.hasValidBackup());
        // Keeping the changes does not save them. Unless saveBackup is called, this close goes
        // back to the older saved state.
        QVERIFY(store.closeAndRestore());
    }
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("saved"));

    // A backup stamped with SHA-256, as earlier versions stamped them, is still proven and offered.
    crashAfterEdit();
    {
        const QString backup = DocumentStore::backupPathFor(db);
        const QByteArray bytes = fixtures::readAll(backup);
        // The stamp is text in three lines: the library's absolute path in percent encoding, the
        // size of the backup in bytes, and its hash in hex. The hash is taken from the backup as
        // it stands, so only the kind of hash differs.
        const QByteArray stamp = "library=" + QFile::encodeName(QFileInfo(db).absoluteFilePath()).toPercentEncoding() +
                                 "\nsize=" + QByteArray::number(bytes.size()) +
                                 "\nsha256=" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() +
                                 "\n";
        fixtures::writeAll(backup + QStringLiteral(".stamp"), stamp);
        DocumentStore store;
        store.open(db, [&] {
            ++asked;
            return DocumentStore::LeftoverBackup::Restore;
        });
        QCOMPARE(asked, 3);
        QVERIFY(store.rejectedBackup().isEmpty());
        QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("saved"));
        QVERIFY(store.closeAndRestore());
    }

    // A backup equal to the file (ended right after a save) asks nothing.
    {
        // This store is also dropped without closing, but nothing was changed, so the backup left
        // behind has the same content as the file.
        DocumentStore store;
        store.open(db);
    }
    DocumentStore store;
    store.open(db, [&] {
        ++asked;
        return DocumentStore::LeftoverBackup::Restore;
    });
    QCOMPARE(asked, 3);
    QVERIFY(store.closeAndRestore());
}

namespace {

// What can become of a backup between the run that wrote it and the restore.
enum class BackupDamage { Torn, ZeroedPage, Unstamped, Foreign };

// Changes the backup in place, and its stamp where the case asks for it. The folder scratch is
// used only for Foreign, which needs a second library.
void damageBackup(BackupDamage damage, const QString& backup, const QString& scratch)
{
    QByteArray bytes = fixtures::readAll(backup);
    switch (damage) {
    case BackupDamage::Torn:
        bytes.truncate(bytes.size() / 2);
        fixtures::writeAll(backup, bytes);
        break;
    case BackupDamage::ZeroedPage:
        // The second 4096 bytes are zeroed and the length stays the same, so comparing the size
        // with the stamp would not show the damage; the content itself has to be checked.
        bytes.replace(4096, 4096, QByteArray(4096, '\0'));
        fixtures::writeAll(backup, bytes);
        break;
    case BackupDamage::Unstamped:
        QVERIFY(QFile::remove(backup + QStringLiteral(".stamp")));
        break;
    case BackupDamage::Foreign: {
        // A sound backup, with its stamp, that this program wrote for another library.
        QDir().mkpath(scratch);
        // The file has the same name as the library under test and differs only in its folder, so
        // a check of the bare file name would take this backup for the right one.
        const QString other = QDir(scratch).filePath(QStringLiteral("crash.dat"));
        fixtures::makeStore(other, {{"C", "Files", "One", "other library"}});
        DocumentStore store;
        store.open(other);
        QVERIFY(store.hasValidBackup());
        // Backup and stamp are copied while the other store is open, because closing it removes
        // both. The targets are removed first since QFile::copy does not overwrite a file.
        for (const QString& suffix : {QString(), QStringLiteral(".stamp")}) {
            QFile::remove(backup + suffix);
            QVERIFY(QFile::copy(store.backupPath() + suffix, backup + suffix));
        }
        QVERIFY(store.closeAndRestore());
        break;
    }
    }
}

} // namespace

// The second column is a part of the message that names the cause. Torn and zeroed share one text,
// as both fail the comparison with the stamp.
void TestStore::aBackupThatFailsItsCheckIsNeverPutBack_data()
{
    QTest::addColumn<BackupDamage>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("torn") << BackupDamage::Torn << "changed or cut short";
    QTest::newRow("zeroed page") << BackupDamage::ZeroedPage << "changed or cut short";
    QTest::newRow("no stamp") << BackupDamage::Unstamped << "stamp";
    QTest::newRow("another library's") << BackupDamage::Foreign << "another library";
}

// Damages the backup at the two moments when it could be used, at the next start after a crash and
// at the close of the same run. In both the library must keep its unsaved text and the damaged
// backup must stay for the user.
void TestStore::aBackupThatFailsItsCheckIsNeverPutBack()
{
    QFETCH(BackupDamage, damage);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString db = folder.filePath(QStringLiteral("crash.dat"));
    const QString backup = folder.filePath(QStringLiteral("crash.bak"));
    fixtures::makeStore(db, {{"C", "Files", "One", "saved"}});
    // Pages beyond the first, so that a zeroed page is one the documents use.
    {
        sqlite::Database fill;
        fill.open(db, sqlite::Database::Mode::ReadWrite);
        // The table holds one row, so joining it with itself three times gives one filler of 6000
        // characters. The next statement doubles the two rows to four, which makes about 12000
        // characters of filler and several pages.
        fill.exec("INSERT INTO data(keywords, syntax, kind, title, content) "
                  "SELECT '', 'C', 'Files', 'Filler', hex(zeroblob(3000)) FROM data, data AS b, data AS c");
        fill.exec("INSERT INTO data(keywords, syntax, kind, title, content) SELECT keywords, syntax, kind, title, "
                  "content FROM data");
        fill.close();
    }

    // At the next start: a run was killed after an edit, and its backup was then damaged.
    {
        DocumentStore store;
        store.open(db);
        store.database().exec("UPDATE data SET content = 'unsaved' WHERE id = 1");
    }
    damageBackup(damage, backup, folder.filePath(QStringLiteral("other")));
    const QByteArray damaged = fixtures::readAll(backup);
    {
        int asked = 0;
        DocumentStore store;
        QCOMPARE(store.open(db,
                            [&] {
                                ++asked;
                                return DocumentStore::LeftoverBackup::Restore;
                            }),
                 DocumentStore::OpenResult::Opened);
        // A backup that fails its check is not offered at all, so the callback, which would answer
        // Restore, is not called.
        QCOMPARE(asked, 0);
        QVERIFY2(store.rejectedBackup().contains(QStringLiteral("was not put back")),
                 qPrintable(store.rejectedBackup()));
        QVERIFY2(store.rejectedBackup().contains(reason), qPrintable(store.rejectedBackup()));
        // The damaged file also keeps its name, so this run goes on without a backup of its own.
        // Closing then has nothing to put back and leaves both files as they are.
        QVERIFY(!store.hasValidBackup());
        QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("unsaved"));
        QVERIFY(store.closeAndRestore());
    }
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("unsaved"));
    QCOMPARE(fixtures::readAll(backup), damaged);

    // At close: the backup of this run is damaged while it runs.
    QVERIFY(QFile::remove(backup));
    // The result is not checked, because in the row without a stamp this file is already gone.
    QFile::remove(backup + QStringLiteral(".stamp"));
    sqlite::Database reset;
    reset.open(db, sqlite::Database::Mode::ReadWrite);
    reset.exec("UPDATE data SET content = 'saved' WHERE id = 1");
    reset.close();
    DocumentStore store;
    store.open(db);
    QVERIFY(store.hasValidBackup());
    QVERIFY(store.backupProblem().isEmpty());
    // From here on the backup was good when it was taken, so open has no complaint, and only the
    // check made at closing can find the damage.
    store.database().exec("UPDATE data SET content = 'unsaved' WHERE id = 1");
    damageBackup(damage, backup, folder.filePath(QStringLiteral("other2")));
    const QByteArray damagedWhileOpen = fixtures::readAll(backup);
    // False says that the changes were not undone. The store is closed all the same and gives up
    // its lock, so the library can be opened again.
    QVERIFY(!store.closeAndRestore());
    QVERIFY(!store.isOpen());
    QVERIFY2(store.closeProblem().contains(QStringLiteral("was not put back")) &&
                 store.closeProblem().contains(QStringLiteral("stays beside it")),
             qPrintable(store.closeProblem()));
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("unsaved"));
    QCOMPARE(fixtures::readAll(backup), damagedWhileOpen);
    QVERIFY(!QFileInfo::exists(db + QStringLiteral(".lock")));
}

// Differs from a damaged backup in what the user is told: there is no file left to point to, so
// the message must not say that one stays beside the library.
void TestStore::aBackupGoneDuringTheRunIsSaidSo()
{
    const QString db = path(QStringLiteral("gone.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "saved"}});
    DocumentStore store;
    store.open(db);
    store.database().exec("UPDATE data SET content = 'unsaved' WHERE id = 1");
    QVERIFY(QFile::remove(store.backupPath()));
    QVERIFY(!store.closeAndRestore());
    QVERIFY2(store.closeProblem().contains(QStringLiteral("is gone")), qPrintable(store.closeProblem()));
    QVERIFY(!store.closeProblem().contains(QStringLiteral("stays beside")));
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("unsaved"));
    // A stamp without its backup is of no use, so closing removes it as well.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("gone.bak.stamp"))));
}

namespace {

// Fails the rename that puts a compacted file in place of the store file, as a kill right before it would.
QByteArray compactedTarget;
// Only a rename onto compactedTarget fails. Others pass through, so the compacted backup still
// reaches its place and the run stops between the two steps.
int renameUnlessStoreFile(const char* from, const char* to)
{
    if (compactedTarget == to) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}
// ::open takes a variable number of arguments, so its address does not fit a table entry with
// three fixed parameters; this wrapper has the needed form.
int plainOpen(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}
// With null offsets the kernel reads and writes at the current position of both files and moves it
// on, so repeated calls copy the file piece by piece.
ssize_t plainCopy(int in, int out, size_t size)
{
    return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}
// The entries are given by position, so their order has to match the members of filecalls::Table.
// All but the rename do their real work.
const filecalls::Table killedBeforeRename{
    plainOpen, ::mkstemp, ::write, plainCopy, ::fsync, ::close, renameUnlessStoreFile};

} // namespace

namespace {

// The copy of a file slowed down, so that the backup taken at open is still being written when the test goes on.
ssize_t slowCopy(int in, int out, size_t size)
{
    // The pause comes before each piece is copied, so even a library that fits in one call keeps
    // its backup pending for at least 300 milliseconds.
    QThread::msleep(300);
    return ::copy_file_range(in, nullptr, out, nullptr, size, 0);
}
const filecalls::Table slowBackup{plainOpen, ::mkstemp, ::write, slowCopy, ::fsync, ::close, ::rename};

} // namespace

void TestStore::changesRightAfterOpenWaitForTheBackup()
{
    // The backup of the library as opened is written beside it while the library is already in use; a change
    // made meanwhile, through the store's writers or straight into the file, waits for it and is never in it.
    const QString db = path(QStringLiteral("slow.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "saved"}, {"C", "Files", "Two", "also saved"}});
    const QByteArray original = fixtures::readAll(db);
    // The table has to be set before the sessions open the library. The guard is declared before
    // them and so runs after they are gone, also when a failed check leaves the test early.
    filecalls::setTable(&slowBackup);
    const auto restore = qScopeGuard([] { filecalls::setTable(nullptr); });

    // True only if open has returned while the backup is still being written. Without that the
    // blocks below would pass and prove nothing about waiting.
    const auto opened = [&db](DocumentSession& session) {
        session.setFolder(QFileInfo(db).absolutePath());
        return session.open(db).isDone() && session.store().backupPending();
    };
    {
        DocumentSession session;
        QVERIFY(opened(session));
        // The new document has to wait for the copy. Once the call returns the backup is complete,
        // so its bytes can be compared at once, and they must be those from before the change.
        session.addDocument(QStringLiteral("C"), QStringLiteral("Files"));
        QCOMPARE(fixtures::readAll(session.store().backupPath()), original);
        QVERIFY(session.close().isDone());
        QCOMPARE(fixtures::readAll(db), original);
    }
    {
        DocumentSession session;
        QVERIFY(opened(session));
        // Another connection cannot commit before the copy is done.
        sqlite::Database other;
        other.open(db, sqlite::Database::Mode::ReadWrite);
        // This writer knows nothing of the session, so what holds it back has to work between
        // connections on the file itself. It waits and then succeeds rather than failing.
        other.exec("UPDATE data SET content = 'straight in' WHERE id = 2");
        QVERIFY(other.close());
        QVERIFY(session.store().hasValidBackup());
        QCOMPARE(fixtures::readAll(session.store().backupPath()), original);
        QVERIFY(session.close().isDone());
        // A change made from outside counts as unsaved like any other, and closing takes it back.
        QCOMPARE(fixtures::readAll(db), original);
    }
    QVERIFY(!QFileInfo::exists(DocumentStore::backupPathFor(db)));
}

void TestStore::aKilledCompactionLeavesNoUnsavedChanges()
{
    // Killed between writing the compacted backup and putting the compacted file in place: the bytes
    // differ, the rows do not, and the next start asks nothing and finds nothing unsaved.
    const QString db = path(QStringLiteral("vacuum.dat"));
    // The second document is long so that deleting it leaves free pages in the file. The compacted
    // copy then differs in bytes while the remaining row is the same.
    fixtures::makeStore(db, {{"C", "Files", "One", "kept"}, {"C", "Files", "Two", QString(20000, u'x')}});
    {
        sqlite::Database edit;
        edit.open(db, sqlite::Database::Mode::ReadWrite);
        edit.exec("DELETE FROM data WHERE id = 2");
        edit.close();
    }
    {
        DocumentStore store;
        store.open(db);
        // A change since the backup was taken, which keeps the rows: the compacted copy becomes the backup.
        store.database().exec("UPDATE data SET title = title WHERE id = 1");
        // The path is encoded as the file calls receive it, so the failing rename can compare it
        // byte by byte.
        compactedTarget = QFile::encodeName(store.path());
        filecalls::setTable(&killedBeforeRename);
        const auto restore = qScopeGuard([] { filecalls::setTable(nullptr); });
        // VACUUM INTO writes a compacted copy to the target path and leaves the open file alone.
        // The failure comes afterwards, when replaceFile renames that copy over the library.
        QVERIFY_THROWS_EXCEPTION(ModelError, store.replaceFile([](sqlite::Database& connection, const QString& target) {
            auto vacuum = connection.prepare("VACUUM INTO ?1");
            vacuum.bind(1, target);
            vacuum.run();
        }));
        // Shows that the kill was placed as intended: the backup already has the compacted form
        // and the library does not.
        QVERIFY(fixtures::readAll(db) != fixtures::readAll(store.backupPath()));
        // The run ends here, without closing.
    }
    int asked = 0;
    DocumentStore store;
    store.open(db, [&] {
        ++asked;
        return DocumentStore::LeftoverBackup::KeepChanges;
    });
    // A comparison of bytes alone would take this for unsaved changes and ask. The two files have
    // to be compared by their rows to find them equal.
    QCOMPARE(asked, 0);
    QVERIFY(!store.hasLeftoverChanges());
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("kept"));
    QVERIFY(store.closeAndRestore());
}

// The rows are table layouts, and only the last one is fit for writing, because an INTEGER PRIMARY
// KEY in SQLite is the row's own key and is filled in when an insert leaves it out.
void TestStore::idsThatAreNotKeptUniqueOpenReadOnly_data()
{
    // New documents are written without an id: only the row's own key gives them one of their own.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("unique");
    QTest::newRow("no key") << QByteArray("CREATE TABLE data(id INTEGER, keywords, syntax, kind, title, content)")
                            << false;
    // A key over id and title lets two rows share an id as long as their titles differ.
    QTest::newRow("key of two columns")
        << QByteArray("CREATE TABLE data(id INTEGER, keywords, syntax, kind, title, content, PRIMARY KEY(id, title))")
        << false;
    QTest::newRow("text key") << QByteArray("CREATE TABLE data(id TEXT PRIMARY KEY, keywords, syntax, kind, title, "
                                            "content)")
                              << false;
    // A unique index in SQLite accepts any number of NULLs, so documents added without an id would
    // all be left without one.
    QTest::newRow("unique index, which lets ids be empty")
        << QByteArray("CREATE TABLE data(id INTEGER, keywords, syntax, kind, title, content); "
                      "CREATE UNIQUE INDEX data_id ON data(id)")
        << false;
    QTest::newRow("row key") << QByteArray("CREATE TABLE data(id INTEGER PRIMARY KEY, keywords, syntax, kind, title, "
                                           "content)")
                             << true;
}

void TestStore::idsThatAreNotKeptUniqueOpenReadOnly()
{
    QFETCH(QByteArray, table);
    QFETCH(bool, unique);
    const QString db = path(QStringLiteral("keys.dat"));
    QFile::remove(db);
    {
        sqlite::Database made;
        made.open(db, sqlite::Database::Mode::Create);
        made.exec(table.constData());
        made.exec("INSERT INTO data VALUES(1, '', 'C', 'Files', 'One', 'first');"
                  "INSERT INTO data VALUES(2, '', 'C', 'Files', 'Two', 'second')");
        // The twin repeats id 1. Where the layout keeps ids unique, OR IGNORE skips it quietly.
        // With no key, or with a key that includes the title, it goes in and the table really
        // holds the id twice.
        made.exec("INSERT OR IGNORE INTO data VALUES(1, '', 'C', 'Files', 'Twin', 'same id')");
        made.close();
    }
    const QByteArray before = fixtures::readAll(db);
    DocumentStore store;
    QCOMPARE(store.open(db), unique ? DocumentStore::OpenResult::Opened : DocumentStore::OpenResult::OpenedReadOnly);
    if (!unique) {
        // The reason names the ids, so the user can tell this case from a file or folder without
        // write access.
        QVERIFY2(store.readOnlyReason().contains(QStringLiteral("ids")), qPrintable(store.readOnlyReason()));
        QVERIFY_THROWS_EXCEPTION(StoreError, store.database().exec("UPDATE data SET content = 'x' WHERE id = 1"));
        QVERIFY(!QFileInfo::exists(store.backupPath()));
    }
    QVERIFY(store.closeAndRestore());
    if (!unique)
        QCOMPARE(fixtures::readAll(db), before);
}

void TestStore::whatAKilledRunLeftIsCleared_data()
{
    QTest::addColumn<bool>("unsavedChanges");
    QTest::newRow("killed while writing after a save") << false;
    QTest::newRow("killed with unsaved changes") << true;
}

// A run killed while SQLite filled its journal (the header still zero: nothing of the file changed yet) or
// while a copy was under way leaves those files beside the library; the next start opens it all the same.
void TestStore::whatAKilledRunLeftIsCleared()
{
    // Each row runs in a folder of its own, since the test is about files lying beside the
    // library.
    QFETCH(bool, unsavedChanges);
    QTemporaryDir folder;
    // Hides the member function of the same name, so the paths below lead to this folder and not
    // to dir_.
    const auto path = [&](const QString& name) { return folder.filePath(name); };
    const QString db = path(QStringLiteral("killed.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "saved"}});
    {
        DocumentStore store;
        store.open(db);
        if (unsavedChanges)
            store.database().exec("UPDATE data SET content = 'unsaved' WHERE id = 1");
    }
    // SQLite does not play back a journal whose header is zero, so this file must not keep the
    // library from opening or change its content.
    fixtures::writeAll(db + QStringLiteral("-journal"), QByteArray(4608, '\0'));
    // Leftovers have the name of the library or of its backup, then ".tmp-" and six characters as
    // mkstemp fills them in, and possibly SQLite's "-journal". The name with "notes.txt" further
    // down has the prefix but not that form and has to stay.
    const QStringList temporary = {QStringLiteral("killed.dat.tmp-a1B2c3"), QStringLiteral("killed.bak.tmp-Zz9yX8"),
                                   QStringLiteral("killed.dat.tmp-q7W8e9-journal")};
    for (const QString& name : temporary)
        fixtures::writeAll(path(name), "half a copy");
    // Files of other names are not the program's to remove.
    fixtures::writeAll(path(QStringLiteral("killed.dat.tmp-notes.txt")), "mine");
    // Killed between making its lock file and writing its name in it.
    fixtures::writeAll(db + QStringLiteral(".lock"), QByteArray());
    // The check made without opening the store must also find nothing wrong, even with all these
    // leftovers in place.
    QCOMPARE(libraryfiles::problemOf(db), QString());

    DocumentStore store;
    // The answer matters only in the row with unsaved changes. In the other row the backup equals
    // the file, and both end with the saved text.
    store.open(db, [] { return DocumentStore::LeftoverBackup::Restore; });
    store.verify();
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("saved"));
    QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
    for (const QString& name : temporary)
        QVERIFY2(!QFileInfo::exists(path(name)), qPrintable(name));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("killed.dat.tmp-notes.txt"))));
    // Clearing up must leave a library that works in full: it can be changed, saved with a new
    // backup, and closed.
    store.database().exec("UPDATE data SET content = 'edited' WHERE id = 1");
    store.saveBackup();
    QVERIFY(store.closeAndRestore());
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("edited"));
}

// Opening a second library includes closing the first. If that fails the switch must not happen
// halfway, so the first stays open with its lock and the second gets none.
void TestStore::anotherStoreOpensOnlyAfterTheFirstClosed()
{
    const QString first = path(QStringLiteral("first.dat"));
    const QString second = path(QStringLiteral("second.dat"));
    fixtures::makeStore(first, {{"C", "Files", "One", "x"}});
    fixtures::makeStore(second, {});
    DocumentStore store;
    store.open(first);
    {
        // A statement still running keeps the first file busy: it cannot be closed and restored.
        auto busy = store.database().prepare("SELECT id FROM data");
        // A step that returned a row leaves the read open until the statement ends, which happens
        // at the end of this block. The same call to open then succeeds.
        QVERIFY(busy.step());
        QVERIFY_THROWS_EXCEPTION(StoreError, store.open(second));
        QVERIFY(store.isOpen());
        QCOMPARE(store.path(), first);
        QVERIFY(QFileInfo::exists(first + QStringLiteral(".lock")));
        QVERIFY(!QFileInfo::exists(second + QStringLiteral(".lock")));
    }
    QCOMPARE(store.open(second), DocumentStore::OpenResult::Opened);
    QVERIFY(!QFileInfo::exists(first + QStringLiteral(".lock")));
    QVERIFY(store.closeAndRestore());
}

// Uses the inode to see whether closing replaced the file, which its content alone could not show
// when the backup is equal to it.
void TestStore::closingWithoutChangesLeavesTheFileInPlace()
{
    const QString db = path(QStringLiteral("still.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "saved"}});
    const auto inode = [&db] {
        struct stat st
        {
        };
        // Gives 0 when the file cannot be examined.
        return ::stat(QFile::encodeName(db).constData(), &st) == 0 ? st.st_ino : 0;
    };
    // Closing writes the backup back over the file only when the file changed after it: a copy put in
    // place gets a new inode.
    const auto closedInPlace = [&](const std::function<void(DocumentStore&)>& work) {
        DocumentStore store;
        store.open(db);
        const auto before = inode();
        work(store);
        const bool sameFile = inode() == before;
        // QVERIFY returns without a value when it fails, which a lambda that returns bool does not
        // allow, so each check sits in a small lambda of its own. A failure is still recorded, but
        // the code after it goes on.
        [&] { QVERIFY(store.closeAndRestore()); }();
        [&] { QVERIFY(!QFileInfo::exists(path(QStringLiteral("still.bak")))); }();
        return sameFile && inode() == before;
    };
    QVERIFY(closedInPlace([](DocumentStore& store) { store.database().exec("SELECT * FROM data"); }));
    // A saved change makes the backup equal to the file again, so closing has nothing to put back.
    QVERIFY(closedInPlace([](DocumentStore& store) {
        store.database().exec("UPDATE data SET content = 'kept' WHERE id = 1");
        store.saveBackup();
    }));
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("kept"));
    QVERIFY(!closedInPlace(
        [](DocumentStore& store) { store.database().exec("UPDATE data SET content = 'dropped' WHERE id = 1"); }));
    // The change is made through another connection, so the store has to notice it from the file
    // and cannot rely on what went through its own connection.
    QVERIFY(!closedInPlace([&db](DocumentStore&) {
        sqlite::Database other;
        other.open(db, sqlite::Database::Mode::ReadWrite);
        other.exec("UPDATE data SET content = 'dropped too' WHERE id = 1");
    }));
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("kept"));
}

// Each row names an operation and the id that must be bound after it, with 0 for none. Saving, a
// failed save and reopening keep the record, while opening, switching and closing leave none.
void TestStore::sessionBindsOneRecordOrNone_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<qint64>("bound");
    QTest::newRow("open") << "open" << qint64(0);
    QTest::newRow("bind") << "bind" << qint64(2);
    QTest::newRow("save") << "save" << qint64(2);
    QTest::newRow("failed save") << "failed save" << qint64(2);
    QTest::newRow("switch") << "switch" << qint64(0);
    QTest::newRow("reopen") << "reopen" << qint64(2);
    QTest::newRow("record gone") << "record gone" << qint64(0);
    QTest::newRow("close") << "close" << qint64(0);
}

void TestStore::sessionBindsOneRecordOrNone()
{
    QFETCH(QString, operation);
    QFETCH(qint64, bound);
    QTemporaryDir sub;
    const QString db = sub.filePath(QStringLiteral("lib.dat"));
    const QString other = sub.filePath(QStringLiteral("other.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    fixtures::makeStore(other, {{"C", "Files", "Other", "o"}});

    DocumentSession session;
    QList<qint64> shown;
    // Connected before the session opens, so the list holds every id announced from the start. Its
    // last entry is what an editor listening to the signal would be showing now.
    connect(&session, &DocumentSession::boundRecordChanged, &session, [&](qint64 id) { shown << id; });
    QVERIFY(session.open(db));
    if (operation != QStringLiteral("open"))
        QVERIFY(session.bind(2));
    if (operation == QStringLiteral("save")) {
        session.documents().setPendingContent(QStringLiteral("edited"));
        QVERIFY(session.save(0));
        QVERIFY(!session.documentChanged());
    } else if (operation == QStringLiteral("failed save")) {
        session.documents().setPendingContent(QStringLiteral("edited"));
        // Writes are made to fail after the edit is pending, so the failure comes from the save.
        // They are allowed again below, because the session still has to close.
        fixtures::refuseWrites(session.store().database());
        const Outcome saved = session.save(0);
        QCOMPARE(saved.kind, Outcome::Kind::Failed);
        QVERIFY(saved.systemReason.contains(QStringLiteral("disk I/O error")));
        // The message the window shows carries the reason.
        QVERIFY(saved.shownMessage()->in(UiLanguage::English).endsWith(saved.systemReason));
        QVERIFY(session.documents().isEditing()); // the edit waits
        fixtures::allowWrites(session.store().database());
    } else if (operation == QStringLiteral("switch")) {
        QVERIFY(session.open(other));
        QCOMPARE(session.store().path(), other);
    } else if (operation == QStringLiteral("reopen")) {
        // The row is added without the session knowing, and reopening has to find the bound record
        // again by its id.
        session.store().database().exec("INSERT INTO data(syntax, kind, title, content) VALUES('C','Files','New','n')");
        session.reopen();
    } else if (operation == QStringLiteral("record gone")) {
        // Record 2 is bound when the attempt on the deleted record 1 fails. The session then binds
        // nothing rather than staying on 2 while the caller asked for something else.
        session.store().database().exec("DELETE FROM data WHERE id = 1");
        QVERIFY(!session.bind(1));
    } else if (operation == QStringLiteral("close")) {
        QVERIFY(session.close());
    }

    // The invariant: one bound record, the data set's current one, or none; the editor was told.
    QCOMPARE(session.boundId(), bound);
    if (bound != 0)
        QCOMPARE(session.documents().currentId(), bound);
    // If nothing was announced the editor is taken to show no record, which fits the row where the
    // library is only opened.
    QCOMPARE(shown.isEmpty() ? qint64(0) : shown.last(), bound);
    session.close();
}

// Separates changes before and after a save: closing goes back to the last save and not to the
// state found at opening.
void TestStore::saveMakesTheBackupEqual()
{
    const QString db = path(QStringLiteral("save.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    DocumentStore store;
    store.open(db);
    store.database().exec("UPDATE data SET content = 'saved' WHERE id = 1");
    store.saveBackup();
    QVERIFY(store.isOpen());
    QCOMPARE(fixtures::readAll(store.backupPath()), fixtures::readAll(db));
    store.database().exec("UPDATE data SET content = 'dropped' WHERE id = 1");
    QVERIFY(store.closeAndRestore());
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("saved"));
}

// Walks one data set through moving, filtering and editing. The two spies show what a listener is
// told: when another record becomes current, and whether a post carries a change by the user.
void TestStore::dataSetFiltersMovesAndPosts()
{
    const QString db = path(QStringLiteral("set.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "1"}, {"C", "Files", "Two", "2"}, {"Py", "Io", "Three", "3"}});
    DocumentStore store;
    store.open(db);
    DocumentDataSet set(store);
    QSignalSpy changed(&set, &DocumentDataSet::currentChanged);
    QSignalSpy posted(&set, &DocumentDataSet::aboutToPost);

    set.open();
    QCOMPARE(set.recordCount(), 3);
    QCOMPARE(set.recordNumber(), 1);
    QCOMPARE(set.content(), QStringLiteral("1"));
    set.next();
    QCOMPARE(set.current()->title, QStringLiteral("Two"));
    set.next();
    set.next();
    // The set is on record 2 of 3. One step leads to the last record and the next one past it,
    // which is what eof reports.
    QVERIFY(set.eof());

    set.setFilter(DocumentDataSet::Filter::byId(2));
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.currentId(), 2);
    QCOMPARE(set.content(), QStringLiteral("2"));

    // Editing without a user change posts nothing that counts.
    set.edit();
    // Moving by 0 stays on the record but still ends the edit. A post is announced with false, as
    // no content was set.
    set.moveBy(0);
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.last().at(0).toBool(), false);

    // A pending edit is written when the filter changes, before the next record becomes current.
    changed.clear();
    // The pending text is what content returns from now on, although the file still has the old
    // one until the post.
    set.setPendingContent(QStringLiteral("edited two"));
    QCOMPARE(set.content(), QStringLiteral("edited two"));
    set.setFilter(DocumentDataSet::Filter::byId(3));
    QCOMPARE(posted.last().at(0).toBool(), true);
    // Changing the filter announces a new current record once, not a second time for the post that
    // comes first.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(set.content(), QStringLiteral("3"));
    QCOMPARE(fixtures::contentOf(db, 2), QStringLiteral("edited two")); // posted means written to the file
    set.close();

    // The filter is set while the data set is closed and takes effect at the next open. No
    // document has id 99, so the set is empty and its content is an empty string.
    set.setFilter(DocumentDataSet::Filter::byId(99));
    set.open();
    QVERIFY(set.eof());
    QCOMPARE(set.content(), QString());
    store.closeAndRestore();
}

// Builds a small data folder, seeds an empty start folder from it and opens the result as a normal
// library. A second call on the same folder must then do nothing.
void TestStore::seedingMakesAWorkingLibraryOnce()
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("samples/C_C++/Files"));
    QDir(data.path()).mkpath(QStringLiteral("lng"));
    fixtures::writeAll(data.filePath(QStringLiteral("Syntax.ini")), "[Syntax]\nLanguage[ 0]=C/C++\n");
    fixtures::writeAll(data.filePath(QStringLiteral("Codicarta.ini")), "[Option]\n");
    fixtures::writeAll(data.filePath(QStringLiteral("lng/Main.English.lng")), "x");
    // The path gives the document its fields: language folder, category folder, and the file name
    // without its extension as the title. A slash cannot stand in a folder name, so "C_C++" has to
    // become the catalogue's "C/C++".
    fixtures::writeAll(data.filePath(QStringLiteral("samples/C_C++/Files/Read a file.txt")), "int main() {}\n");

    QTemporaryDir start;
    const QStringList created = libraryseeder::seedIfFirstStart(start.path(), data.path());
    QVERIFY(created.contains(QStringLiteral("Codicarta.ini")));
    QVERIFY(created.contains(QStringLiteral("lng/Main.English.lng")));
    QVERIFY(created.contains(QStringLiteral("codicarta.dat")));
    QVERIFY(created.contains(QStringLiteral("Codicarta.dll")));
    // The samples go into the library as documents and are not copied as files.
    QVERIFY(!QFileInfo::exists(start.filePath(QStringLiteral("samples"))));

    DocumentStore store;
    QCOMPARE(store.open(start.filePath(QStringLiteral("codicarta.dat"))), DocumentStore::OpenResult::Opened);
    DocumentDataSet set(store);
    set.open();
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.current()->syntax, QStringLiteral("C/C++"));
    QCOMPARE(set.current()->kind, QStringLiteral("Files"));
    QCOMPARE(set.current()->title, QStringLiteral("Read a file"));
    QCOMPARE(set.content(), QStringLiteral("int main() {}\n"));
    set.close();
    store.closeAndRestore();

    // A later start seeds nothing, even when files were removed.
    QFile::remove(start.filePath(QStringLiteral("codicarta.dat")));
    // The settings and the other seeded files are still there, so this is no first start, and the
    // removed library is not made again.
    QVERIFY(libraryseeder::seedIfFirstStart(start.path(), data.path()).isEmpty());
    QVERIFY(!QFileInfo::exists(start.filePath(QStringLiteral("codicarta.dat"))));
}

// The rows follow the order of precedence: a folder given as argument, then the current folder if
// it holds a library, then the XDG data folder, and last the home folder.
void TestStore::libraryFolderRule_data()
{
    // In the paths, "CUR" stands for the current folder and "HOME" for the home folder.
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("currentHolds"); // file the current folder holds, empty for none
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute argument wins") << "/srv/snippets"
                                            << "Codicarta.ini"
                                            << "/xdg"
                                            << "/srv/snippets";
    // The path is made absolute and cleaned, so "lib/.." disappears even though no folder named
    // lib exists.
    QTest::newRow("relative argument, current folder") << "lib/../mine"
                                                       << ""
                                                       << "/xdg"
                                                       << "CUR/mine";
    QTest::newRow("dot argument is the current folder") << "."
                                                        << ""
                                                        << ""
                                                        << "CUR";
    QTest::newRow("folder with settings") << ""
                                          << "Codicarta.ini"
                                          << "/xdg"
                                          << "CUR";
    QTest::newRow("folder with a store only") << ""
                                              << "codicarta.dat"
                                              << "/xdg"
                                              << "CUR";
    QTest::newRow("other files are no library") << ""
                                                << "notes.txt"
                                                << "/xdg"
                                                << "/xdg/codicarta-library";
    // The slash at the end of the variable must not show up twice in the result.
    QTest::newRow("empty folder, XDG set") << ""
                                           << ""
                                           << "/xdg/"
                                           << "/xdg/codicarta-library";
    QTest::newRow("empty folder, XDG unset") << ""
                                             << ""
                                             << ""
                                             << "HOME/.local/share/codicarta-library";
    // The XDG rules call for an absolute path, so a relative value is treated as if none was set.
    QTest::newRow("relative XDG is ignored") << ""
                                             << ""
                                             << "xdg"
                                             << "HOME/.local/share/codicarta-library";
}

void TestStore::libraryFolderRule()
{
    QFETCH(QString, argument);
    QFETCH(QString, currentHolds);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, expected);
    QTemporaryDir root;
    // Only the current folder is made, because the rule looks for files in it. The home folder is
    // just text to build a path from.
    const QString current = root.filePath(QStringLiteral("current"));
    const QString home = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(current));
    if (!currentHolds.isEmpty())
        fixtures::writeAll(QDir(current).filePath(currentHolds), QByteArray("x"));
    expected.replace(QStringLiteral("CUR"), current).replace(QStringLiteral("HOME"), home);
    QCOMPARE(librarylocation::chooseFolder(argument, current, xdgDataHome, home), expected);
}

// The action is kept as int, which QTest can store and print without the enum being made known to
// it.
void TestStore::commandLine_data()
{
    using Action = librarylocation::CommandLine::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("quickFind");
    QTest::newRow("nothing") << QStringList() << int(Action::Run) << "" << false;
    QTest::newRow("folder") << QStringList{"~/lib"} << int(Action::Run) << "~/lib" << false;
    // A request for help wins over an earlier mistake on the line, and no error text remains.
    QTest::newRow("help after an error") << QStringList{"--bad", "--help"} << int(Action::Help) << "" << false;
    QTest::newRow("short version") << QStringList{"a", "-v"} << int(Action::Version) << "a" << false;
    QTest::newRow("unknown option") << QStringList{"--bad"} << int(Action::Error) << "" << false;
    // The second folder makes the line an error, but the first one is still reported.
    QTest::newRow("two folders") << QStringList{"a", "b"} << int(Action::Error) << "a" << false;
    QTest::newRow("empty folder name") << QStringList{""} << int(Action::Error) << "" << false;
    // Qt's own options, with their values, are left for Qt; the folder is what remains.
    QTest::newRow("toolkit options with values")
        << QStringList{"-platform", "offscreen", "--style", "Fusion", "lib", "-display", ":0"} << int(Action::Run)
        << "lib" << false;
    QTest::newRow("toolkit flags and joined values")
        << QStringList{"-reverse", "-style=Fusion", "--qmljsdebugger=port:1", "lib"} << int(Action::Run) << "lib"
        << false;
    // Without knowing that -session takes a value, "s1" would be read as the library folder.
    QTest::newRow("a toolkit option's value is no folder")
        << QStringList{"-session", "s1"} << int(Action::Run) << "" << false;
    QTest::newRow("quick find") << QStringList{"--quick-find"} << int(Action::Run) << "" << true;
    QTest::newRow("quick find with a folder")
        << QStringList{"lib", "--quick-find"} << int(Action::Run) << "lib" << true;
    // A dash option that is not one of Qt's is refused here rather than passed over, and "lib" is
    // not taken as the folder.
    QTest::newRow("unknown one-dash option") << QStringList{"-bogus", "lib"} << int(Action::Error) << "" << false;
}

void TestStore::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, folder);
    QFETCH(bool, quickFind);
    // The toolkit's options have to be removed first, since the parser would report them as
    // unknown.
    const librarylocation::CommandLine line =
        librarylocation::parseCommandLine(librarylocation::withoutToolkitOptions(arguments));
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.folder, folder);
    QCOMPARE(line.quickFind, quickFind);
    // An error text is there exactly when the action is Error, so a caller may test either one.
    QCOMPARE(line.error.isEmpty(), action != int(librarylocation::CommandLine::Action::Error));
    QVERIFY(librarylocation::helpText().contains(QStringLiteral("XDG_DATA_HOME")));
}

// The guiless main sets up a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
