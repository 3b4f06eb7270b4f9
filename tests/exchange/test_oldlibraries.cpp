/*
 * Tests what becomes of a library in the Jet format of the Windows program: converted at start,
 * merged into another library, or used as a template. Each test writes its Jet file with
 * jetwriter, then calls libraryfiles directly or starts a main form through the Library fixture,
 * whose prompts give out prepared answers and record what was asked. Files, answers and progress
 * callbacks have to be in place before start(), because the question and the conversion happen
 * inside it. Expected rows come from the jetwriter::Table that was written, and refused or failed
 * conversions are checked by comparing the file's bytes with those read before the start.
 */
#include "JetCheck.h"
#include "JetDamage.h"
#include "JetWriter.h"
#include "access/Login.h"
#include "access/PasswordHash.h"
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "exchange/JetReader.h"
#include "exchange/LibraryFiles.h"
#include "exchange/OldLibraries.h"

#include "shell/Commands.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <unistd.h>

namespace {

// A library of the Windows program: ids with gaps, Chinese titles, memos longer than a page, nulls.
jetwriter::Table windowsDocuments(int count)
{
    jetwriter::Table table = jetwriter::windowsDataTable();
    for (int i = 0; i < count; ++i) {
        // Ids run 3, 7, 11 and so on, up to 159 for 40 documents, so a conversion that renumbers
        // the rows is told apart from one that keeps them.
        const int id = 3 + i * 4;
        QVariant content = QStringLiteral("// 示例 %1\r\nint main() { return '%1'; }\r\n").arg(i);
        // Documents 1, 6, 11 and so on get a long memo; the length grows with i (6001 characters
        // for document 1), so two memos swapped with each other would not compare equal.
        if (i % 5 == 1)
            content = QString(6000 + i, QChar(u'码'));
        // This comes after the long memo on purpose of the result: document 16 meets both
        // conditions (16 % 5 is 1, 16 % 7 is 2) and ends up null.
        if (i % 7 == 2)
            content = QVariant();
        // The values stand in the order id, keywords, syntax, kind, title, content, which both
        // rowsOf() functions rely on. Keywords are null for documents 0, 3, 6 and so on.
        table.rows.append(QVariantList{id, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("键 %1").arg(i)),
                                       QStringLiteral("C"), QStringLiteral("Files"),
                                       QStringLiteral("文档 %1 it's").arg(i), content});
    }
    return table;
}

// id|keywords|syntax|kind|title|content of every document, nulls shown as <null>.
QStringList rowsOf(const QString& path)
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadOnly);
    // Sorting by id gives the order of windowsDocuments(), whose ids ascend, so the two lists can
    // be compared row by row.
    auto rows = db.prepare("SELECT id, keywords, syntax, kind, title, content FROM data ORDER BY id");
    QStringList list;
    while (rows.step()) {
        QStringList row{QString::number(rows.integer(0))};
        // Starts at 1 because the id is already in the row. Nulls are spelled out, since otherwise
        // a null and an empty text would look the same once joined.
        for (int c = 1; c < 6; ++c)
            row << (rows.isNull(c) ? QStringLiteral("<null>") : rows.text(c));
        list << row.join(u'|');
    }
    return list;
}

// The expected side of the comparison: renders the values handed to jetwriter exactly as the other
// overload renders the SQLite rows. It keeps the table's own order and does not sort, so the rows
// must already be in ascending id order.
QStringList rowsOf(const jetwriter::Table& table)
{
    QStringList list;
    for (const QVariantList& values : table.rows) {
        QStringList row{values.at(0).toString()};
        for (int c = 1; c < 6; ++c)
            row << (values.at(c).isNull() ? QStringLiteral("<null>") : values.at(c).toString());
        list << row.join(u'|');
    }
    return list;
}

// Ends every reader process this test started.
int killReaders()
{
    int killed = 0;
    // On Linux each running process has a directory under /proc named after its pid; other
    // directories there drop out below because their stat gives no matching text.
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString dir = processes.next();
        const QByteArray stat = fixtures::readAll(dir + QStringLiteral("/stat"));
        // The process name stands in parentheses and may itself contain a closing one, so the last
        // one in the line marks its end.
        const qsizetype close = stat.lastIndexOf(')');
        // The kernel cuts process names in stat to 15 characters, which is why the name is matched
        // as "codicarta-jetre" and without a closing parenthesis.
        if (close < 0 || !stat.contains("(codicarta-jetre"))
            continue;
        // Skips the parenthesis and the space after it, leaving the state as field 0 and the
        // parent's pid as field 1. From "4711 (codicarta-jetre) S 4700 ..." remains "S 4700 ...",
        // and the process is ended only if 4700 is this test's own pid, so readers of tests
        // running in parallel are left alone.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == ::getpid()) {
            ::kill(pid_t(QFileInfo(dir).fileName().toLongLong()), SIGKILL);
            ++killed;
        }
    }
    return killed;
}

// Names of temporary files still in the folder; an empty list means that a conversion, finished or
// not, has tidied up after itself. Subfolders are not searched.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp-*"), QStringLiteral("*.new")}, QDir::Files);
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared, and calls a slot ending in
// _data first to get the rows for the test of the same name. initTestCase() runs once before them
// all, so every test finds the reader program already set.
class TestOldLibraries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM)); }

    void convertsAWindowsLibraryAtStart();
    void noConversionOpensNothing_data();
    void noConversionOpensNothing();
    void aWindowsFolderGainsNothingUntilConverted_data();
    void aWindowsFolderGainsNothingUntilConverted();
    void mergesAWindowsLibrary();
    void mergesAWindowsLibraryThroughTheWindow();
    void aDamagedWindowsLibrarySaysWhatWasLeftOut_data();
    void aDamagedWindowsLibrarySaysWhatWasLeftOut();
    void replacesAJetTemplate();
    void readsAWindowsEraFolderAndWritesItBackAsUtf8();
};

void TestOldLibraries::convertsAWindowsLibraryAtStart()
{
    Library library({});
    const jetwriter::Table documents = windowsDocuments(40);
    QCOMPARE(jetcheck::write(library.dbPath(),
                             {documents, jetwriter::windowsInfoTable(QStringLiteral("ann"), QStringLiteral("plain"))}),
             QString());
    // Read before start(), because the conversion puts another file at this path.
    const QByteArray original = fixtures::readAll(library.dbPath());
    library.prompts.answers = {Answer::Yes};

    // The converted library asks for the original's password: its login comes up, and passes.
    bool loggedIn = false;
    QTimer login;
    login.setInterval(10);
    // The login comes up while start() is still running, so it can be answered only from its event
    // loop. Each tick returns at once until the form exists and its login is visible.
    QObject::connect(&login, &QTimer::timeout, [&] {
        if (!library.form || !probe(*library.form).LoginForm()->isVisible())
            return;
        // Stopped before the wait below, which runs the event loop itself, so that the login is
        // filled in only once.
        login.stop();
        TLoginForm* dialog = probe(*library.form).LoginForm();
        dialog->SnEdit1->setText(QStringLiteral("ann"));
        dialog->SnEdit2->setText(QStringLiteral("plain"));
        // The button may be clicked only when the password check is no longer pending and the
        // button is enabled, which gets up to 10 seconds. On a timeout SnButton2 is clicked
        // instead. The result goes into a flag because a QVERIFY in here would leave the lambda
        // and not the test.
        loggedIn =
            QTest::qWaitFor([dialog] { return !dialog->check().isPending() && dialog->SnButton1->isEnabled(); }, 10000);
        (loggedIn ? dialog->SnButton1 : dialog->SnButton2)->click();
    });
    login.start();
    TMainForm& form = library.start();
    QVERIFY(loggedIn);
    // One question in all: the conversion asks before it begins and reports nothing afterwards
    // when every document was read.
    QCOMPARE(library.prompts.asked.size(), 1);
    QVERIFY(library.prompts.asked.first().english.contains(QStringLiteral("library of the Windows version")));
    QCOMPARE(library.prompts.asked.first().layout, MessageLayout::YesNo);
    QCOMPARE(library.prompts.progressWindows, 1);
    QVERIFY2(library.prompts.errors.isEmpty(), qPrintable(library.prompts.errors.join(u'\n')));

    // The original, byte for byte, beside the converted library, which is open with everything in it.
    QCOMPARE(fixtures::readAll(library.dbPath() + QStringLiteral(".jet")), original);
    // The path stays the same while the format behind it changes, so settings that name the
    // library remain valid.
    QVERIFY(!JetReader::isJetFile(library.dbPath()));
    QVERIFY(probe(form).session().isOpen());
    // The password the Windows program kept as typed is stored as our hash, which the login above verified.
    const QString usercode = probe(form).session().store().loginRecord().usercode;
    QVERIFY2(usercode.startsWith(QStringLiteral("$argon2id$")), qPrintable(usercode));
    QVERIFY(passwordhash::verify(QStringLiteral("plain"), usercode));
    QVERIFY(!passwordhash::needsRenewal(usercode));
    QCOMPARE(library.node(QStringLiteral("C"), QStringLiteral("Files"))->childCount(), 40);
    QVERIFY(probe(form).session().contentIndex().waitUntilSettled(30000)); // its rebuild file is not a leftover
    QVERIFY(leftovers(library.dir.path()).isEmpty());
    library.close();
    // Conversion keeps ids and nulls as they were, unlike a merge, which gives new ids and turns
    // nulls into empty text.
    QCOMPARE(rowsOf(library.dbPath()), rowsOf(documents));
    sqlite::Database db;
    db.open(library.dbPath(), sqlite::Database::Mode::ReadOnly);
    auto info = db.prepare("SELECT username, usercode FROM info");
    QVERIFY(info.step());
    QCOMPARE(info.text(0) + u'/' + info.text(1), QStringLiteral("ann/") + usercode);
    // The info table must hold exactly one row; a second would mean that the login was added and
    // not replaced.
    QVERIFY(!info.step());
}

void TestOldLibraries::noConversionOpensNothing_data()
{
    // An empty message stands for a refusal, after which nothing more is said; the other rows
    // expect a second message containing this text.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("answered No") << "no"
                                 << "";
    QTest::newRow("the reader killed half way") << "killed"
                                                << "could not be converted";
    QTest::newRow("stopped by the user") << "stopped"
                                         << "The conversion was stopped";
    QTest::newRow("documents table missing a column") << "no column"
                                                      << "has no column content";
}

void TestOldLibraries::noConversionOpensNothing()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    Library library({});
    // 3000 documents carry the progress past both marks used below, 512 and 1000. The missing
    // column is a matter of the table's definition, so 5 documents are enough there.
    jetwriter::Table documents = windowsDocuments(how == QStringLiteral("no column") ? 5 : 3000);
    if (how == QStringLiteral("no column")) {
        // Takes away content, the last column. The rows must lose their last value too, so that
        // they still match the columns.
        documents.columns.removeLast();
        for (QVariantList& row : documents.rows)
            row.removeLast();
    }
    QCOMPARE(jetcheck::write(library.dbPath(), {documents, jetwriter::windowsInfoTable({}, {})}), QString());
    const QByteArray original = fixtures::readAll(library.dbPath());
    library.prompts.answers = {how == QStringLiteral("no") ? Answer::No : Answer::Yes};
    int killed = 0;
    if (how == QStringLiteral("killed"))
        library.prompts.progress = [&killed](qint64 done, qint64) {
            // Kills the reader once some documents have been handed over, so the failure falls in
            // the middle of the work. While killReaders() finds nothing, killed stays 0 and the
            // next report tries again.
            if (done >= 512 && killed == 0)
                killed = killReaders();
            // Returning true lets the conversion go on, so what ends it is the death of the reader
            // and not a stop by the user.
            return true;
        };
    // Returning false asks for a stop: reports below 1000 let the work continue, the first one at
    // 1000 or more ends it.
    if (how == QStringLiteral("stopped"))
        library.prompts.progress = [](qint64 done, qint64) { return done < 1000; };

    TMainForm& form = library.start();
    // Without this check the row could pass for the wrong reason, with no reader found; it also
    // shows that a single reader process was at work.
    if (how == QStringLiteral("killed"))
        QCOMPARE(killed, 1);
    QVERIFY(!probe(form).session().isOpen());
    QCOMPARE(fixtures::readAll(library.dbPath()), original);
    QVERIFY(!QFileInfo::exists(library.dbPath() + QStringLiteral(".jet")));
    QVERIFY(leftovers(library.dir.path()).isEmpty());
    // The first entry is the question whether to convert, the second the reason why it came to
    // nothing.
    QCOMPARE(library.prompts.asked.size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty())
        QVERIFY2(library.prompts.asked.last().english.contains(message),
                 qPrintable(library.prompts.asked.last().english));
    library.close();
    // Compared once more after closing, since a write on the way out would damage the original
    // just as well.
    QCOMPARE(fixtures::readAll(library.dbPath()), original);
}

void TestOldLibraries::aWindowsFolderGainsNothingUntilConverted_data()
{
    QTest::addColumn<QString>("folder"); // what was copied: "settings" (Codicarta.ini naming lib.dat) or not
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<bool>("library"); // a library of the Windows program, or another Access file
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message"); // the first message, in English

    QTest::newRow("Chinese settings, conversion refused")
        << "settings" << QByteArray("Chinese") << true << int(Answer::No) << "library of the Windows version";
    QTest::newRow("no settings, conversion refused")
        << "none" << QByteArray() << true << int(Answer::No) << "library of the Windows version";
    // The answer is Yes here although nothing may be converted: the one message expected is that
    // the file is no library, so the prepared Yes must have no effect.
    QTest::newRow("another Access file") << "settings" << QByteArray("Chinese") << false << int(Answer::Yes)
                                         << "is an Access file, but not a library of Codicarta";
    QTest::newRow("no settings, converted")
        << "none" << QByteArray() << true << int(Answer::Yes) << "library of the Windows version";
}

void TestOldLibraries::aWindowsFolderGainsNothingUntilConverted()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, language);
    QFETCH(bool, library);
    QFETCH(int, answer);
    QFETCH(QString, message);
    Library copied({});
    QString database = copied.dbPath();
    // With settings, the language line is swapped for the row's own and the database is lib.dat.
    // Without them, the fixture's Codicarta.ini has to go, and the library must bear the default
    // name to be found at all.
    if (folder == QStringLiteral("settings")) {
        fixtures::writeAll(copied.dir.filePath(QStringLiteral("Codicarta.ini")),
                           settingsFile("lib.dat").replace("Language=English", "Language=" + language));
    } else {
        QVERIFY(QFile::remove(copied.dir.filePath(QStringLiteral("Codicarta.ini"))));
        database = copied.dir.filePath(QStringLiteral("codicarta.dat")); // the name a library has by default
    }
    // A valid Access file with neither a data nor an info table, so it can be recognized as
    // foreign only by its contents.
    jetwriter::Table other{QStringLiteral("Customers"),
                           {{QStringLiteral("name"), jetwriter::Column::Type::Text}},
                           {QVariantList{QStringLiteral("Ann")}}};
    QCOMPARE(jetcheck::write(database,
                             library ? QList<jetwriter::Table>{windowsDocuments(3), jetwriter::windowsInfoTable({}, {})}
                                     : QList<jetwriter::Table>{other}),
             QString());
    const QByteArray original = fixtures::readAll(database);
    // Listed after the database is written and before the start, so any entry that differs later
    // was added or removed by the program.
    const QStringList before = QDir(copied.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    copied.prompts.answers = {Answer(answer)};

    TMainForm& form = copied.start();
    QVERIFY(!copied.prompts.asked.isEmpty());
    QVERIFY2(copied.prompts.asked.first().english.contains(message), qPrintable(copied.prompts.asked.first().english));
    // The settings' language speaks from the first question on.
    QCOMPARE(copied.prompts.asked.first().language, language == "Chinese" ? UiLanguage::Chinese : UiLanguage::English);
    const QString status = probe(form).StatusBar1()->panelText(StatusPanel::Message);
    // Only a real library with the answer Yes is converted; the foreign file also has the answer
    // Yes and belongs in the other branch.
    if (library && answer == int(Answer::Yes)) {
        QVERIFY(probe(form).session().isOpen());
        // The program's own files are added to the folder only now that the conversion was agreed
        // to.
        QVERIFY(QFileInfo::exists(copied.dir.filePath(QStringLiteral("lng/SearchFormChn.lng"))));
        QVERIFY2(status.contains(QStringLiteral("A new library has been set up")), qPrintable(status));
        QCOMPARE(probe(form).catalogue().languageName(0), QStringLiteral("C"));
    } else {
        // Refused: not a file added to the folder, no word of a new library, the file as it was.
        QCOMPARE(copied.prompts.asked.size(), 1);
        QVERIFY(!probe(form).session().isOpen());
        QCOMPARE(QDir(copied.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY2(!status.contains(QStringLiteral("new library")), qPrintable(status));
        QCOMPARE(fixtures::readAll(database), original);
    }
    copied.close();
}

void TestOldLibraries::mergesAWindowsLibrary()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("codicarta.dat"));
    fixtures::makeStore(target, {{"C", "Files", "文档 1 IT'S", "mine"}});
    const QString source = dir.filePath(QStringLiteral("windows.dat"));
    const jetwriter::Table documents = windowsDocuments(6);
    QCOMPARE(jetcheck::write(source, {documents, jetwriter::windowsInfoTable({}, {})}), QString());

    sqlite::Database db;
    db.open(target, sqlite::Database::Mode::ReadWrite);
    // Of the six titles, "文档 1 it's" equals the target's "文档 1 IT'S" except for case, so five are
    // imported and the target's own text stays.
    QCOMPARE(libraryfiles::mergeFrom(db, source).imported, 5); // the title held already, in another case
    // A second merge finds all six titles present, so repeating an import adds no duplicates.
    QCOMPARE(libraryfiles::mergeFrom(db, source).imported, 0);
    db.close();
    const QStringList rows = rowsOf(target);
    QCOMPARE(rows.size(), 6);
    // New ids of their own; a null value comes as empty text, apostrophes stay.
    QCOMPARE(rows.first(), QStringLiteral("1||C|Files|文档 1 IT'S|mine"));
    QCOMPARE(rows.at(1), QStringLiteral("2||C|Files|文档 0 it's|// 示例 0\r\nint main() { return '0'; }\r\n"));
    // Document 2 gets id 3 because document 1 was skipped: id 1 was there before and document 0
    // took id 2. Its content was null and is now empty.
    QCOMPARE(rows.at(2), QStringLiteral("3|键 2|C|Files|文档 2 it's|"));
    QCOMPARE(rows.at(5), QStringLiteral("6|键 5|C|Files|文档 5 it's|") + documents.rows.at(5).at(5).toString());
}

void TestOldLibraries::mergesAWindowsLibraryThroughTheWindow()
{
    Library library({{"C", "Files", "文档 1 IT'S", "mine"}});
    const QString source = library.dir.filePath(QStringLiteral("windows.dat"));
    QCOMPARE(jetcheck::write(source, {windowsDocuments(6), jetwriter::windowsInfoTable({}, {})}), QString());
    const QString encrypted = library.dir.filePath(QStringLiteral("encrypted.accdb"));
    // Written with an engine whose encryption the reader is expected to refuse, to get a failing
    // import ahead of the good one.
    jetwriter::write(encrypted, {windowsDocuments(2)}, jetwriter::Engine::Ace2007Encrypted);
    TMainForm& form = library.start();
    QToolButton* import = probe(form).commands().button(Command::ImportDatabase);

    // Each click on the import button takes the next name: the encrypted file first, the readable
    // one second.
    library.prompts.fileNames = {encrypted, source};
    import->click();
    QVERIFY(library.prompts.asked.last().english.startsWith(QStringLiteral("Can not open the file.")));
    QVERIFY(library.prompts.asked.last().english.contains(QStringLiteral("encryption of Access 2007")));
    // The failed import must leave the tree with the one document it had, and must not hinder the
    // import that follows.
    QCOMPARE(library.node(QStringLiteral("C"), QStringLiteral("Files"))->childCount(), 1);
    import->click();
    QCOMPARE(library.prompts.asked.last().english, QStringLiteral("Import 5 document(s) in all."));
    QCOMPARE(library.node(QStringLiteral("C"), QStringLiteral("Files"))->childCount(), 6);
    QVERIFY(JetReader::isJetFile(source)); // only read
}

void TestOldLibraries::aDamagedWindowsLibrarySaysWhatWasLeftOut_data()
{
    QTest::addColumn<bool>("convert"); // converted at start, or merged by Import from datebase
    QTest::newRow("converted at start") << true;
    QTest::newRow("merged by Import from datebase") << false;
}

void TestOldLibraries::aDamagedWindowsLibrarySaysWhatWasLeftOut()
{
    QFETCH(bool, convert);
    Library library({{"C", "Files", "mine", "x"}});
    // When converting, the Jet file takes the place of the fixture's own library, and with it of
    // the document "mine". When merging, it lies beside the library under another name.
    const QString source = convert ? library.dbPath() : library.dir.filePath(QStringLiteral("windows.dat"));
    jetwriter::write(source, {windowsDocuments(6), jetwriter::windowsInfoTable({}, {})});
    QByteArray bytes = fixtures::readAll(source);
    // Damages the stored row of this one document and leaves the rest of the file readable; the
    // check makes sure the title was found in the bytes at all.
    QVERIFY(jetdamage::damage(bytes, QStringLiteral("文档 5 it's"), jetdamage::Kind::SlotOutsidePage));
    fixtures::writeAll(source, bytes);

    library.prompts.answers = {Answer::Yes};
    TMainForm& form = library.start();
    // The conversion has already taken place inside start(); the merge has to be set off by hand.
    if (!convert) {
        library.prompts.fileNames = {source};
        probe(form).commands().button(Command::ImportDatabase)->click();
    }
    QVERIFY(probe(form).session().isOpen());
    // The last message is the one wanted, because in a conversion the question whether to convert
    // comes before it.
    const QString said = library.prompts.asked.last().english;
    QVERIFY2(said.contains(QStringLiteral("1 document(s) could not be read because the file is damaged")),
             qPrintable(said));
    QVERIFY(!library.prompts.asked.last().chinese.isEmpty());
    // The other five are all there; the damaged one is not, in any form.
    const QTreeWidgetItem* files = library.node(QStringLiteral("C"), QStringLiteral("Files"));
    QStringList titles;
    for (int i = 0; i < files->childCount(); ++i)
        titles << files->child(i)->text(0);
    QVERIFY2(!titles.contains(QStringLiteral("文档 5 it's")), qPrintable(titles.join(u',')));
    // Five of the six documents survive. A merge adds them to "mine", which makes six; a
    // conversion has replaced the library that held "mine", which leaves five.
    QCOMPARE(titles.size(), convert ? 5 : 6);
    library.prompts.answers = {Answer::No};
    library.close();
}

void TestOldLibraries::replacesAJetTemplate()
{
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("Codicarta.dll"));
    // A template has both tables but no documents, so the copy made from it must be empty as well.
    QCOMPARE(jetcheck::write(templatePath, {jetwriter::windowsDataTable(), jetwriter::windowsInfoTable({}, {})}),
             QString());
    const QByteArray original = fixtures::readAll(templatePath);
    const QString made = dir.filePath(QStringLiteral("new.dat"));
    // Making a library from a Jet template converts the template itself first, keeping the
    // original under .jet, and then copies it. That is why the new file equals the converted
    // template byte for byte.
    libraryfiles::copyTemplate(templatePath, made);
    QCOMPARE(fixtures::readAll(templatePath + QStringLiteral(".jet")), original);
    QVERIFY(!JetReader::isJetFile(templatePath));
    QVERIFY(libraryfiles::problemOf(made).isEmpty());
    QVERIFY(rowsOf(made).isEmpty());
    QCOMPARE(fixtures::readAll(made), fixtures::readAll(templatePath));
}

void TestOldLibraries::readsAWindowsEraFolderAndWritesItBackAsUtf8()
{
    // The folder as the Windows program left it: CR LF lines, Chinese names in GBK, a Jet library.
    Library library({});
    QStringEncoder gbk("GB18030");
    // Expects text with plain LF, since a CR already there would be doubled. The explicit
    // QByteArray matters: encode() returns a proxy that does its work only on conversion and would
    // refer to the local text after the lambda has returned.
    const auto windowsText = [&gbk](QString text) {
        text.replace(u'\n', QStringLiteral("\r\n"));
        return QByteArray(gbk.encode(text));
    };
    // The shipped settings are the starting point, so CODICARTA_DATA_DIR must be set in the
    // environment of the test.
    QString settings = QString::fromUtf8(
        fixtures::readAll(qEnvironmentVariable("CODICARTA_DATA_DIR") + QStringLiteral("/Codicarta.ini")));
    // Points the settings at the name under which the Jet library is written below. The font name
    // then puts Chinese characters into a file that would be misread if its encoding were taken
    // for UTF-8.
    settings.replace(QStringLiteral("Database=codicarta.dat"), QStringLiteral("Database=lib.dat"));
    settings.replace(QStringLiteral("FontName=MS Sans Serif"), QStringLiteral("FontName=新宋体"));
    fixtures::writeAll(library.dir.filePath(QStringLiteral("Codicarta.ini")), windowsText(settings));
    fixtures::writeAll(library.dir.filePath(QStringLiteral("Syntax.ini")),
                       windowsText(QStringLiteral("[Syntax]\nLanguage[ 0]=汇编语言\nSynColor[ 0]=ASM\n"
                                                  "Kind[ 0][ 0]=中断调用\nKind[ 0][ 1]=宏\n")));
    QString colours = QString::fromUtf8(fixtures::readAll(library.dir.filePath(QStringLiteral("SynColor.ini"))));
    fixtures::writeAll(library.dir.filePath(QStringLiteral("SynColor.ini")), windowsText(colours));
    jetwriter::Table documents = jetwriter::windowsDataTable();
    // Odd numbers go to 中断调用 and even ones to 宏, so 300 documents make 150 under each. Syntax and
    // kind must match the names in Syntax.ini, which are read from another file in another
    // encoding.
    for (int i = 0; i < 300; ++i)
        documents.rows.append(QVariantList{i + 1, QString(), QStringLiteral("汇编语言"),
                                           i % 2 ? QStringLiteral("中断调用") : QStringLiteral("宏"),
                                           QStringLiteral("例子 %1").arg(i), QStringLiteral("mov ax, %1\r\n").arg(i)});
    QCOMPARE(jetcheck::write(library.dbPath(), {documents, jetwriter::windowsInfoTable({}, {})}), QString());
    library.prompts.answers = {Answer::Yes};

    library.start();
    QVERIFY2(library.prompts.errors.isEmpty(), qPrintable(library.prompts.errors.join(u'\n')));
    QTreeWidgetItem* interrupts = library.node(QStringLiteral("汇编语言"), QStringLiteral("中断调用"));
    // Fails here if the names from Syntax.ini were decoded wrongly and the node does not exist,
    // before childCount() is called on a null pointer.
    QVERIFY(interrupts);
    QCOMPARE(interrupts->childCount(), 150);
    QCOMPARE(library.node(QStringLiteral("汇编语言"), QStringLiteral("宏"))->childCount(), 150);
    // The files are looked at only after closing, when the program has written its settings back.
    QVERIFY(library.close());

    for (const char* name : {"Codicarta.ini", "Syntax.ini", "SynColor.ini"}) {
        const QByteArray bytes = fixtures::readAll(library.dir.filePath(QLatin1String(name)));
        QVERIFY2(!bytes.contains('\r'), name);
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Storing the result in a QString makes the decoding happen; only then does hasError() say
        // anything about the bytes. Chinese names left in GBK would show up as invalid UTF-8.
        const QString text = utf8.decode(bytes);
        QVERIFY2(!utf8.hasError(), name);
        // Valid UTF-8 alone does not prove the names survived, so one Chinese value is compared in
        // each of two files, with the LF that ends its line.
        if (qstrcmp(name, "Syntax.ini") == 0)
            QVERIFY(text.contains(QStringLiteral("Kind[ 0][ 0]=中断调用\n")));
        if (qstrcmp(name, "Codicarta.ini") == 0)
            QVERIFY(text.contains(QStringLiteral("FontName=新宋体\n")));
    }
}

// Supplies main() with the application object the forms need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestOldLibraries)
#include "test_oldlibraries.moc"
