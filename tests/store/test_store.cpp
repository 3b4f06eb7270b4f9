#include "common/Fixtures.h"
#include "settings/SettingsFile.h"
#include "store/Catalogue.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"
#include "store/LibrarySeeder.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using fixtures::Doc;
using sqlite::StoreError;

class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void catalogueFileRoundTrip();
    void catalogueReaderEdgeCases_data();
    void catalogueReaderEdgeCases();
    void placesFollowTheFilingRules_data();
    void placesFollowTheFilingRules();
    void syntaxOfLanguage();

    void backupPathRule_data();
    void backupPathRule();
    void openTakesAnEqualBackupAndCloseRestoresIt();
    void missingFileIsNotFoundAndKeepsTheOpenStore();
    void unusableFilesAreRefusedAndLeftUntouched_data();
    void unusableFilesAreRefusedAndLeftUntouched();
    void backupNamesThatCannotWorkAreRefused();
    void aFailedBackupIsNeverRestored();
    void readOnlyFileOpensReadOnlyAndIsNotRestored();
    void secondCopyCannotOpenALockedStore();
    void saveMakesTheBackupEqual();

    void dataSetFiltersMovesAndPosts();
    void settingsDatabasePath();
    void seedingMakesAWorkingLibraryOnce();

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
};

void TestStore::catalogueFileRoundTrip()
{
    Catalogue catalogue;
    for (int k = 0; k < 12; ++k) {
        LanguageEntry& language = catalogue.languages[static_cast<size_t>(k)];
        language.name = QStringLiteral("Lang %1 中文").arg(k);
        language.synColor = k % 2 ? QStringLiteral("C/C++") : QStringLiteral("Normaltext");
        language.categoryCount = k % 4;
        for (int i = 0; i < language.categoryCount; ++i)
            language.categories[static_cast<size_t>(i)] = QStringLiteral("Kind %1.%2").arg(k).arg(i);
    }
    catalogue.languageCount = 12;
    catalogue.languages[11].categoryCount = 12;
    for (int i = 0; i < 12; ++i)
        catalogue.languages[11].categories[static_cast<size_t>(i)] = QStringLiteral("K%1").arg(i);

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
    QVERIFY(back.read(path(QStringLiteral("Syntax.ini"))));
    QCOMPARE(back.languageCount, catalogue.languageCount);
    for (int k = 0; k < 12; ++k) {
        const auto& a = catalogue.languages[static_cast<size_t>(k)];
        const auto& b = back.languages[static_cast<size_t>(k)];
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.synColor, a.synColor);
        QCOMPARE(b.categoryCount, a.categoryCount);
        QCOMPARE(b.categories, a.categories);
    }
}

void TestStore::catalogueReaderEdgeCases_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("languages"); // "name|syncolor|cat,cat"

    const QByteArray longName(100, 'x');
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("header only") << QByteArray("[Syntax]\n") << QStringList{};
    QTest::newRow("first line is skipped whatever it holds")
        << QByteArray("Language[ 0]=Skipped\nLanguage[ 0]=C\nSynColor[ 0]=C/C++\n") << QStringList{"C|C/C++|"};
    QTest::newRow("CR LF line ends")
        << QByteArray("[Syntax]\r\nLanguage[ 0]=C\r\nSynColor[ 0]=C/C++\r\nKind[ 0][ 0]=Files\r\n")
        << QStringList{"C|C/C++|Files"};
    QTest::newRow("two-digit positions and no final line end")
        << QByteArray("[Syntax]\nLanguage[ 0]=A\nLanguage[ 1]=B\nKind[ 1][ 0]=x\nKind[ 1][10]=y")
        << QStringList{"A||", "B||x,y"};
    QTest::newRow("value cut to 86 characters")
        << QByteArray("[Syntax]\nLanguage[ 0]=" + longName + "\n") << QStringList{QString(86, u'x') + "||"};
    QTest::newRow("positions without digits or above 28 are ignored")
        << QByteArray("[Syntax]\nLanguage[ 0]=A\nLanguage[xx]=B\nLanguage[29]=C\nKind[ 0][ a]=k\nKind[ 0][99]=k\n"
                      "Kind[ 0][ 0]=ok\n")
        << QStringList{"A||ok"};
    QTest::newRow("gaps are closed in file order")
        << QByteArray("[Syntax]\nLanguage[ 3]=D\nLanguage[ 0]=A\nKind[ 3][ 5]=late\nKind[ 3][ 1]=early\n")
        << QStringList{"A||", "D||early,late"};
    QTest::newRow("short and unknown lines are ignored")
        << QByteArray("[Syntax]\nL\nKind\n; comment\nLanguage[ 0]=A\n\n") << QStringList{"A||"};
    QTest::newRow("categories of an unnamed language are dropped")
        << QByteArray("[Syntax]\nKind[ 2][ 0]=orphan\nLanguage[ 0]=A\n") << QStringList{"A||"};
    QTest::newRow("GB18030 bytes") << QByteArray("[Syntax]\nLanguage[ 0]=\xd6\xd0\xce\xc4\n")
                                   << QStringList{QStringLiteral("中文||")};
}

void TestStore::catalogueReaderEdgeCases()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, languages);
    Catalogue catalogue;
    catalogue.parse(file);
    QStringList got;
    for (int k = 0; k < catalogue.languageCount; ++k) {
        const auto& language = catalogue.languages[static_cast<size_t>(k)];
        QStringList categories;
        for (int i = 0; i < language.categoryCount; ++i)
            categories << language.categories[static_cast<size_t>(i)];
        got << language.name + u'|' + language.synColor + u'|' + categories.join(u',');
    }
    QCOMPARE(got, languages);

    // Whatever was read is written back as a file that reads the same.
    Catalogue again;
    again.parse(catalogue.serialize());
    QCOMPARE(again.serialize(), catalogue.serialize());
}

void TestStore::placesFollowTheFilingRules_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("places");

    // Languages: 0 "C" (Files, Dup, Dup, Last), 1 "Empty" (none), 2 "C" again (Only), 3 "Misc" (Other).
    QTest::newRow("exact match") << "C"
                                 << "Files"
                                 << "0.0 2.0";
    QTest::newRow("duplicate category names give two places") << "C"
                                                              << "Dup"
                                                              << "0.1 0.2 2.0";
    QTest::newRow("unknown category lands in the last one") << "C"
                                                            << "Nope"
                                                            << "0.3 2.0";
    QTest::newRow("case differs: last language") << "c"
                                                 << "Files"
                                                 << "3.0";
    QTest::newRow("unknown language: last language") << "Rust"
                                                     << "Other"
                                                     << "3.0";
    QTest::newRow("language without categories gives no place") << "Empty"
                                                                << "x"
                                                                << "";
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
    QCOMPARE(catalogue.languageCount, 4);

    auto text = [](const std::vector<std::pair<int, int>>& list) {
        QStringList parts;
        for (const auto& [i, j] : list)
            parts << QStringLiteral("%1.%2").arg(i).arg(j);
        return parts.join(u' ');
    };
    QCOMPARE(text(catalogue.placesFor(syntax, kind)), places);
    CataloguePlacer placer(catalogue);
    QCOMPARE(text(placer.placesFor(syntax, kind)), places);
    QCOMPARE(text(placer.placesFor(syntax, kind)), places); // answered from its memory the second time
}

void TestStore::syntaxOfLanguage()
{
    Catalogue catalogue;
    catalogue.parse("[Syntax]\nLanguage[ 0]=Delphi\nSynColor[ 0]=Pascal\nLanguage[ 1]=Delphi\nSynColor[ 1]=SQL\n");
    QCOMPARE(catalogue.syntaxOfLanguage(QStringLiteral("Delphi")), QStringLiteral("Pascal"));
    QCOMPARE(catalogue.syntaxOfLanguage(QStringLiteral("delphi")), QStringLiteral("Wrong"));
    QCOMPARE(catalogue.syntaxOfLanguage(QStringLiteral("Pascal")), QStringLiteral("Wrong"));
    catalogue.setSyntaxOfLanguage(QStringLiteral("Delphi"), QStringLiteral("Python"));
    QCOMPARE(catalogue.languages[0].synColor, QStringLiteral("Python"));
    QCOMPARE(catalogue.languages[1].synColor, QStringLiteral("SQL"));
}

void TestStore::backupPathRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("backup");
    QTest::newRow("extension") << "/lib/codicarta.dat"
                               << "/lib/codicarta.bak";
    QTest::newRow("no extension loses four characters") << "mydb"
                                                        << ".bak";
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

void TestStore::openTakesAnEqualBackupAndCloseRestoresIt()
{
    const QString db = path(QStringLiteral("codicarta.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "first"}, {"C", "Files", "Two", "second"}});
    const QByteArray original = fixtures::readAll(db);

    {
        DocumentStore store;
        QCOMPARE(store.open(db), DocumentStore::OpenResult::Opened);
        QCOMPARE(store.backupPath(), path(QStringLiteral("codicarta.bak")));
        QCOMPARE(fixtures::readAll(store.backupPath()), original);
        QVERIFY(store.hasValidBackup());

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
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".bak"))));
    QVERIFY(store.closeAndRestore());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral(".bak"))));
}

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

void TestStore::unusableFilesAreRefusedAndLeftUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file") << QByteArray("this is not a database\n").repeated(200);
    QTest::newRow("empty-table database") << QByteArray(); // a valid SQLite file without our tables, made below

    const QString db = dir_.filePath(QStringLiteral("template.tmp"));
    fixtures::makeStore(db, {{"C", "Files", "One", QString(5000, u'x')}, {"C", "Files", "Two", QString(5000, u'y')}});
    QByteArray damaged = fixtures::readAll(db);
    // Scribble over the second page (a b-tree page) but keep the header valid.
    for (int i = 4096 + 8; i < 4096 + 200; ++i)
        damaged[i] = static_cast<char>(0xA5);
    QTest::newRow("damaged database") << damaged;
    QFile::remove(db);
}

void TestStore::unusableFilesAreRefusedAndLeftUntouched()
{
    QFETCH(QByteArray, content);
    const QString db = path(QStringLiteral("bad.dat"));
    QFile::remove(db);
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
    QVERIFY(store.closeAndRestore());
    QCOMPARE(fixtures::readAll(db), content);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("bad.bak"))));
    QVERIFY(!QFileInfo::exists(db + QStringLiteral(".lock")));
}

void TestStore::backupNamesThatCannotWorkAreRefused()
{
    const QString own = path(QStringLiteral("x.bak"));
    fixtures::makeStore(own, {});
    const QByteArray before = fixtures::readAll(own);
    DocumentStore store;
    QVERIFY_THROWS_EXCEPTION(StoreError, store.open(own));
    QCOMPARE(fixtures::readAll(own), before);

    const QString tiny = path(QStringLiteral("abc"));
    fixtures::makeStore(tiny, {});
    QVERIFY_THROWS_EXCEPTION(StoreError, store.open(tiny));
    QVERIFY(!QFileInfo::exists(dir_.path() + QStringLiteral(".bak")));
}

void TestStore::aFailedBackupIsNeverRestored()
{
    QTemporaryDir sub;
    const QString db = sub.filePath(QStringLiteral("lib.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "original"}});
    // The backup name is taken by a folder, so no backup can be written.
    QDir().mkpath(sub.filePath(QStringLiteral("lib.bak")));

    DocumentStore store;
    QCOMPARE(store.open(db), DocumentStore::OpenResult::Opened);
    QVERIFY(!store.hasValidBackup());
    QVERIFY(!store.backupError().isEmpty());
    store.database().exec("UPDATE data SET content = 'kept' WHERE id = 1");
    QVERIFY_THROWS_EXCEPTION(StoreError, store.saveBackup());
    QVERIFY(store.isOpen()); // the connection is back after the failed copy
    store.closeAndRestore();
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("kept"));
    QVERIFY(QFileInfo(sub.filePath(QStringLiteral("lib.bak"))).isDir());
}

void TestStore::readOnlyFileOpensReadOnlyAndIsNotRestored()
{
    const QString db = path(QStringLiteral("ro.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    const QByteArray before = fixtures::readAll(db);
    fixtures::ReadOnlyFile readOnly(db);
    if (!readOnly.applied())
        QSKIP("this file system cannot make the file read-only for this user");

    DocumentStore store;
    QCOMPARE(store.open(db), DocumentStore::OpenResult::OpenedReadOnly);
    store.verify();
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("ro.bak"))));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.database().exec("UPDATE data SET title = 'y'"));
    QVERIFY_THROWS_EXCEPTION(StoreError, store.saveBackup());
    QVERIFY(store.closeAndRestore());
    QCOMPARE(fixtures::readAll(db), before);
}

void TestStore::secondCopyCannotOpenALockedStore()
{
    const QString db = path(QStringLiteral("shared.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    DocumentStore first;
    QCOMPARE(first.open(db), DocumentStore::OpenResult::Opened);
    first.database().exec("UPDATE data SET content = 'first copy work' WHERE id = 1");
    const QByteArray during = fixtures::readAll(db);

    DocumentStore second;
    QVERIFY_THROWS_EXCEPTION(StoreError, second.open(db));
    QVERIFY(!second.isOpen());
    QVERIFY(second.closeAndRestore());
    QCOMPARE(fixtures::readAll(db), during);
    first.saveBackup();
    QVERIFY(first.closeAndRestore());
    QCOMPARE(fixtures::contentOf(db, 1), QStringLiteral("first copy work"));
}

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
    QVERIFY(set.eof());

    set.setFilter(DocumentDataSet::Filter::byId(2));
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.currentId(), 2);
    QCOMPARE(set.content(), QStringLiteral("2"));

    // Editing without a user change posts nothing that counts.
    set.edit();
    set.moveBy(0);
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.last().at(0).toBool(), false);

    // A pending edit is written when the filter changes, before the next record becomes current.
    changed.clear();
    set.setPendingContent(QStringLiteral("edited two"));
    QCOMPARE(set.content(), QStringLiteral("edited two"));
    set.setFilter(DocumentDataSet::Filter::byId(3));
    QCOMPARE(posted.last().at(0).toBool(), true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(set.content(), QStringLiteral("3"));
    QCOMPARE(fixtures::contentOf(db, 2), QStringLiteral("edited two")); // posted means written to the file
    set.close();

    set.setFilter(DocumentDataSet::Filter::byId(99));
    set.open();
    QVERIFY(set.eof());
    QCOMPARE(set.content(), QString());
    store.closeAndRestore();
}

void TestStore::settingsDatabasePath()
{
    const QString ini = path(QStringLiteral("Codicarta.ini"));
    QByteArray lines;
    for (int i = 1; i <= 10; ++i)
        lines += "line" + QByteArray::number(i) + "\r\n";
    fixtures::writeAll(ini, lines + "Database=/home/me/My Library/codicarta.dat\r\nSelectLanguage=Auto Select\r\n");
    QCOMPARE(settingsfile::readDatabasePath(ini), QStringLiteral("/home/me/My Library/codicarta.dat"));
    fixtures::writeAll(ini, lines + "Database=" + QByteArray(120, 'p') + "\n");
    QCOMPARE(settingsfile::readDatabasePath(ini), QString(90, u'p'));
    fixtures::writeAll(ini, lines);
    QCOMPARE(settingsfile::readDatabasePath(ini), QString());
    QCOMPARE(settingsfile::readDatabasePath(path(QStringLiteral("missing.ini"))), QString());
}

void TestStore::seedingMakesAWorkingLibraryOnce()
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("samples/C_C++/Files"));
    QDir(data.path()).mkpath(QStringLiteral("lng"));
    fixtures::writeAll(data.filePath(QStringLiteral("Syntax.ini")), "[Syntax]\nLanguage[ 0]=C/C++\n");
    fixtures::writeAll(data.filePath(QStringLiteral("Codicarta.ini")), "[Option]\n");
    fixtures::writeAll(data.filePath(QStringLiteral("lng/Main.English.lng")), "x");
    fixtures::writeAll(data.filePath(QStringLiteral("samples/C_C++/Files/Read a file.txt")), "int main() {}\n");

    QTemporaryDir start;
    const QStringList created = libraryseeder::seedIfFirstStart(start.path(), data.path());
    QVERIFY(created.contains(QStringLiteral("Codicarta.ini")));
    QVERIFY(created.contains(QStringLiteral("lng/Main.English.lng")));
    QVERIFY(created.contains(QStringLiteral("codicarta.dat")));
    QVERIFY(created.contains(QStringLiteral("Codicarta.dll")));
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
    QVERIFY(libraryseeder::seedIfFirstStart(start.path(), data.path()).isEmpty());
    QVERIFY(!QFileInfo::exists(start.filePath(QStringLiteral("codicarta.dat"))));
}

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
