// Hostile text and names: SQL and LIKE metacharacters, every script, megabyte values, NUL and control
// characters go through the store (saved, closed, opened again), the searches, an export and import, and the
// catalogue file, in a folder and files whose names hold blanks, quotes and non-ASCII characters. Each comes
// back as it went in, and a search finds exactly the document that holds it.

#include "common/Fixtures.h"
#include "common/ScriptedPrompts.h"
#include "common/Unprivileged.h"
#include "exchange/TextFiles.h"
#include "settings/SettingsFiles.h"
#include "store/Catalogue.h"
#include "store/ContentIndex.h"
#include "store/DocumentSession.h"
#include "store/DocumentStore.h"
#include "store/Sqlite.h"

#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>

// The tests share no fixture. Each makes its own temporary folder, so a damaged file or a left
// lock can't reach the next one.
class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void textComesBackAndIsFoundExactly_data();
    void textComesBackAndIsFoundExactly();
    void invalidUtf8InAFileIsImportedWithoutLoss();
    void nullAndEmptyContentIsEmptyTextToTheIndex();
    void lockOrLibraryThatIsNoFileIsNamedAndNeverWaitedOn_data();
    void lockOrLibraryThatIsNoFileIsNamedAndNeverWaitedOn();
    void lockOfAnEndedCopyIsTakenOverOrNamed_data();
    void lockOfAnEndedCopyIsTakenOverOrNamed();
    void settingsFilesNotReadWholeAreNeverWrittenOver_data();
    void settingsFilesNotReadWholeAreNeverWrittenOver();
    void readOnlySettingsFileIsReportedNotReplaced();
    void languagesBeyondTheLimitStayInTheCatalogueFile();
};

void TestHostile::textComesBackAndIsFoundExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("SQL quotes") << QStringLiteral("O'Brien'); DROP TABLE data; --");
    QTest::newRow("double quotes and comments") << QStringLiteral("say \"hi\" -- /* */ ;");
    // Read as a LIKE pattern this also matches "100 percent off", the title of one of the other
    // documents, so a forgotten escape shows as a second hit.
    QTest::newRow("LIKE wildcards") << QStringLiteral("100%_off");
    // Holds the usual escape character itself, in front of a wildcard and at the end. Escaping the
    // wildcards but not the backslash would change what is searched for.
    QTest::newRow("LIKE escapes") << QStringLiteral("a\\%b\\_c\\\\");
    // As a pattern this would match any text, so all four documents of the library would be found.
    QTest::newRow("percent alone") << QStringLiteral("%");
    QTest::newRow("underscore alone") << QStringLiteral("_");
    QTest::newRow("glob and brackets") << QStringLiteral("[abc]^*?{}");
    QTest::newRow("Arabic") << QStringLiteral("مرحبا بالعالم");
    QTest::newRow("Hebrew") << QStringLiteral("שלום עולם");
    QTest::newRow("CJK") << QStringLiteral("代码片段ライブラリ코드");
    QTest::newRow("Devanagari") << QStringLiteral("नमस्ते दुनिया");
    QTest::newRow("Thai") << QStringLiteral("สวัสดีชาวโลก");
    QTest::newRow("emoji and joiners") << QStringLiteral("😀👍🏽 family 👨‍👩‍👧");
    // The accents are separate characters after their letters. A step that normalised the text
    // would join them and the comparison would fail.
    QTest::newRow("combining marks") << QStringLiteral("e\u0301 a\u0308 n\u0303");
    QTest::newRow("case folding") << QStringLiteral("ΣΊΣΥΦΟΣ İstanbul STRASSE");
    // The length is given because the text would otherwise end at the NUL. A search that stops
    // there looks for "a", and one that drops the NUL looks for "ab"; the other documents contain
    // both.
    QTest::newRow("NUL inside") << QString::fromUtf8("a\0b", 3);
    // Eight bytes: four control characters, then the escape character followed by "[0m".
    QTest::newRow("control characters") << QString::fromUtf8("\x01\x02\t\x7f\x1b[0m", 8);
    // 1,048,576 letters with a different ending, so that a text cut at the end is noticed.
    QTest::newRow("one megabyte") << QString(1 << 20, u'x') + QStringLiteral("end");
}

void TestHostile::textComesBackAndIsFoundExactly()
{
    QFETCH(QString, text);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("my 'library' \"q\" ü 中文"));
    QVERIFY(QDir().mkpath(folder));
    const QString db = QDir(folder).filePath(QStringLiteral("lib 'ü' \"x\".dat"));
    // Documents that a search reading its term as a pattern, or ignoring part of it, would find as well.
    fixtures::makeStore(db, {{"C", "Files", "abc", "plain text"},
                             {"C", "Files", "100 percent off", "nothing here"},
                             {"C", "Files", "ab", "a b c x"}});

    const QString content = QStringLiteral("before ") + text + QStringLiteral(" after");
    qint64 id = 0;
    {
        // The first session writes and is closed in this scope. What is checked below therefore
        // comes from the file and not from anything the session still held.
        DocumentSession session;
        QVERIFY(session.open(db) && session.verify());
        id = session.addDocument(QStringLiteral("C"), QStringLiteral("Files"));
        session.setField({id}, DocumentSession::Field::Title, text);
        {
            // The keywords are bound as a value straight into the table, past the session. It has
            // to read its documents again before the row can be bound with them.
            auto keywords = session.store().database().prepare("UPDATE data SET keywords = ?1 WHERE id = ?2");
            keywords.bind(1, text).bind(2, id);
            keywords.run();
        }
        session.resetDocuments();
        QVERIFY(session.bind(id));
        // The content takes the way of typed text: it is pending until save() writes it.
        session.documents().setPendingContent(content);
        const Outcome saved = session.save(0);
        QVERIFY2(saved, qPrintable(saved.systemReason));
        QVERIFY(session.close());
    }

    DocumentSession session;
    QVERIFY(session.open(db) && session.verify());
    {
        auto row = session.store().database().prepare("SELECT title, keywords, content FROM data WHERE id = ?1");
        row.bind(1, id);
        QVERIFY(row.step());
        // QVERIFY is used here where QCOMPARE would print both values, which for one row are a
        // megabyte long.
        QVERIFY(row.text(0) == text);
        QVERIFY(row.text(1) == text);
        QVERIFY(row.text(2) == content);
    }
    DocumentDataSet& documents = session.documents();
    // Sets the filter and returns the ids of the rows that remain. The filter stays set on the
    // documents until the next call replaces it.
    const auto found = [&](const DocumentDataSet::Filter& filter) {
        documents.setFilter(filter);
        QList<qint64> ids;
        for (int i = 0; i < documents.recordCount(); ++i)
            ids << documents.row(i).id;
        return ids;
    };
    // The list must hold this id and no other. A missing document means that the term was altered,
    // an extra one that it was read as a pattern or cut short.
    QCOMPARE(found(DocumentDataSet::Filter::byKeyword(text)), QList<qint64>{id});
    // Two empty strings leave language and category open; the next search narrows to the pair the
    // document is in and must give the same answer.
    QCOMPARE(found(DocumentDataSet::Filter::byContent(text, QString(), QString())), QList<qint64>{id});
    QCOMPARE(found(DocumentDataSet::Filter::byContent(text, QStringLiteral("C"), QStringLiteral("Files"))),
             QList<qint64>{id});
    QVERIFY(session.close());

    // Out to a file and back in.
    const QString exported = QDir(folder).filePath(QStringLiteral("export 'ü' \"x\" 中.txt"));
    // The text makes the full round: to bytes, to a file with an awkward name, and back through
    // the import.
    textfiles::writeExport(exported, textfiles::exportBytes(content), textfiles::ExportMode::Replace);
    QVERIFY(textfiles::importText(fixtures::readAll(exported)) == content);

    // The catalogue file keeps names as long as a name may be, one per line.
    const QString name = text.left(Catalogue::MaxNameLength);
    Catalogue catalogue;
    QVERIFY(catalogue.insertLanguage(0, name, QStringLiteral("C/C++")));
    QVERIFY(catalogue.insertCategory(0, 0, name));
    const QString file = QDir(folder).filePath(QStringLiteral("Syntax 'ü'.ini"));
    catalogue.write(file);
    // A second catalogue reads the file, so the names can't come from the one that wrote them.
    Catalogue read;
    QCOMPARE(read.read(file), Catalogue::ReadStatus::Read);
    QCOMPARE(read.languageCount(), 1);
    QVERIFY2(read.languageName(0) == name, qPrintable(read.languageName(0)));
    QVERIFY(read.categoryName(0, 0) == name);
}

void TestHostile::invalidUtf8InAFileIsImportedWithoutLoss()
{
    // Bytes that are no UTF-8: every byte still comes back as a character, none dropped.
    const QByteArray bytes("abc\xff\xfe\x80 def \xc3( \xed\xa0\x80 end");
    // The bytes hold three that can't begin a UTF-8 character, a two-byte character cut off by a
    // bracket, and the three-byte form of a surrogate. A strict decoder refuses each of them.
    const QString text = textfiles::importText(bytes);
    QVERIFY(text.startsWith(QStringLiteral("abc")));
    QVERIFY(text.endsWith(QStringLiteral("end")));
    // A replacement character would stand for a byte whose value is gone, so its absence shows
    // that another way of reading was used.
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
}

void TestHostile::nullAndEmptyContentIsEmptyTextToTheIndex()
{
    // Libraries of the Windows era hold documents whose content is NULL; a save may leave one empty.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("lib.dat"));
    fixtures::makeStore(
        db, {{"C", "Files", "Null", "x"}, {"C", "Files", "Text", "needle here"}, {"C", "Files", "Empty", "y"}});
    {
        // The content is set to NULL before the session opens, so the index meets it while it is
        // being built. The scope keeps the two connections apart.
        sqlite::Database raw;
        raw.open(db, sqlite::Database::Mode::ReadWrite);
        raw.exec("UPDATE data SET content = NULL WHERE title = 'Null'");
        raw.close();
    }
    DocumentSession session;
    QVERIFY(session.open(db) && session.verify());
    ContentIndex& index = session.contentIndex();
    // Gives work waiting in the event loop its turn first; a wait that blocks this thread would
    // otherwise hold up what it waits for.
    QCoreApplication::processEvents();
    QVERIFY(index.waitUntilSettled(10000));
    QCOMPARE(index.status(), ContentIndex::Status::Ready);

    qint64 empty = 0;
    std::vector<qint64> all;
    DocumentDataSet& documents = session.documents();
    for (int i = 0; i < documents.recordCount(); ++i) {
        all.push_back(documents.row(i).id);
        if (documents.row(i).title == QStringLiteral("Empty"))
            empty = all.back();
    }
    // The rows come in the order of the display, so the ids are put in ascending order before they
    // are passed to the index.
    std::sort(all.begin(), all.end());
    QVERIFY(session.bind(empty));
    // Replaces the "y" of that document with nothing, which covers the empty text beside the NULL
    // one.
    session.documents().setPendingContent(QString());
    const Outcome saved = session.save(0);
    QVERIFY2(saved, qPrintable(saved.systemReason));
    // The index must take in the empty text with the save and stay ready, not fall back to
    // building.
    QCOMPARE(index.status(), ContentIndex::Status::Ready);
    // Three candidates go in and one comes out. The NULL and the empty content must not stop the
    // search or count as hits.
    QCOMPARE(index.find(QStringLiteral("needle"), all, qint64(all.size())).size(), size_t(1));
    QVERIFY(index.find(QStringLiteral("nothing of it"), all, qint64(all.size())).empty());
    QVERIFY(session.close());
}

void TestHostile::lockOrLibraryThatIsNoFileIsNamedAndNeverWaitedOn_data()
{
    // This is the start of a shell command. The test adds the quoted path, which gives for
    // instance mkfifo '/tmp/x/codicarta.dat.lock'.
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("what");
    QTest::newRow("FIFO") << QStringLiteral("mkfifo") << QStringLiteral("a FIFO (named pipe)");
    QTest::newRow("folder") << QStringLiteral("mkdir") << QStringLiteral("a folder");
    // This device never reaches an end, so code that reads the lock to its end would not come
    // back.
    QTest::newRow("link to /dev/zero") << QStringLiteral("ln -s /dev/zero") << QStringLiteral("a device");
}

void TestHostile::lockOrLibraryThatIsNoFileIsNamedAndNeverWaitedOn()
{
    QFETCH(QString, make);
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("codicarta.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    const QString lock = db + QStringLiteral(".lock");
    // The single quotes protect blanks in the path. Anything but 0 means the object was not made,
    // and the rest would prove nothing.
    QCOMPARE(std::system(qPrintable(make + QStringLiteral(" '") + lock + u'\'')), 0);
    const QByteArray before = fixtures::readAll(db);

    DocumentStore store;
    QString message;
    // If open() doesn't throw, the message stays empty and the check of its text fails, so no
    // separate check for the exception is needed.
    try {
        store.open(db);
    } catch (const sqlite::StoreError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(lock + QStringLiteral(" is ") + what), qPrintable(message));
    // A message about a process would send the user looking for a running copy, although no copy
    // made this object.
    QVERIFY(!message.contains(QStringLiteral("process")));
    QVERIFY(!store.isOpen());
    QCOMPARE(fixtures::readAll(db), before);
    // exists() follows a link to its target, so the second test also accepts a link as still
    // present when its target can't be seen.
    QVERIFY(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink());

    // The same things as the library path: said as what they are, not "not found".
    const QString library = dir.filePath(QStringLiteral("other.dat"));
    QCOMPARE(std::system(qPrintable(make + QStringLiteral(" '") + library + u'\'')), 0);
    DocumentSession session;
    // The session returns an outcome where the store throws, so here the refusal and its text are
    // read from the result.
    const Outcome opened = session.open(library);
    QCOMPARE(opened.kind, Outcome::Kind::Refused);
    const QString said = opened.shownMessage()->in(UiLanguage::English);
    QVERIFY2(said.contains(library + QStringLiteral(" is ") + what), qPrintable(said));
    QVERIFY(!session.isOpen());
}

void TestHostile::lockOfAnEndedCopyIsTakenOverOrNamed_data()
{
    // The three flags show that the folder decides. Removing a file needs write permission on its
    // folder and not on the file, so a read-only lock in a writable folder can be taken over; with
    // both read-only it can't.
    QTest::addColumn<bool>("lockWritable");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("taken");
    QTest::newRow("lock of this user") << true << true << true;
    QTest::newRow("lock of another user, folder writable") << false << true << true;
    QTest::newRow("lock of another user, folder read-only") << false << false << false;
}

void TestHostile::lockOfAnEndedCopyIsTakenOverOrNamed()
{
    // A copy that ended without removing its lock (killed, or a copy run by root): as an ordinary user.
    RUN_UNPRIVILEGED();
    QFETCH(bool, lockWritable);
    QFETCH(bool, folderWritable);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("codicarta.dat"));
    fixtures::makeStore(db, {{"C", "Files", "One", "x"}});
    const QString lockPath = db + QStringLiteral(".lock");

    // A lock as a copy makes it, naming a process that has ended.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    // Read while the process still counts as started, because QProcess gives 0 once it has
    // finished.
    const QByteArray deadPid = QByteArray::number(ended.processId());
    QVERIFY(ended.waitForFinished());
    QByteArray content;
    {
        // A real lock is made to borrow its layout. unlock() removes the file again, which is why
        // the changed content is written afresh.
        QLockFile made(lockPath);
        QVERIFY(made.tryLock(0));
        content = fixtures::readAll(lockPath);
        made.unlock();
    }
    // The first line of the lock is the process number. With content "812\napp\nhost\n" and an
    // ended process 4321 the result is "4321\napp\nhost\n", the same lock owned by nobody.
    content = deadPid + content.mid(content.indexOf('\n'));
    fixtures::writeAll(lockPath, content);
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Remembered before any change, for the guard below.
    const QFileDevice::Permissions folder = QFile::permissions(dir.path());
    if (!lockWritable)
        QVERIFY(QFile::setPermissions(lockPath, readable));
    // The execute bits stay, since without them the files in the folder could not be reached at
    // all and open() would fail for another reason.
    if (!folderWritable)
        QVERIFY(QFile::setPermissions(dir.path(), readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther));
    // The guard is declared after the temporary folder and so runs before its destructor, which
    // could not delete the files in a read-only folder. It also runs when a check below ends the
    // test early.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(dir.path(), folder); });

    DocumentStore store;
    QString message;
    try {
        store.open(db);
    } catch (const sqlite::StoreError& error) {
        message = error.message();
    }
    QCOMPARE(store.isOpen(), taken);
    if (taken) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        // Taking over must give full access; opening the library for reading only would avoid the
        // lock without solving it.
        QVERIFY(!store.isReadOnly());
        qint64 pid = 0;
        QString host, app;
        // The lock must now name this process. The old number would mean the stale lock was
        // ignored and a second copy could open the library.
        QVERIFY(QLockFile(lockPath).getLockInfo(&pid, &host, &app));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QVERIFY(store.closeAndRestore());
        QVERIFY(!QFileInfo::exists(lockPath));
    } else {
        // Not "in use": the file is named, and what to do.
        QVERIFY2(message.contains(lockPath) && message.contains(QStringLiteral("names no running copy")) &&
                     message.contains(QStringLiteral("remove ") + lockPath),
                 qPrintable(message));
        // The refused lock is left byte for byte as found.
        QCOMPARE(fixtures::readAll(lockPath), content);
    }
}

void TestHostile::settingsFilesNotReadWholeAreNeverWrittenOver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QString text = QStringLiteral("[Option]\n[Main]\nLanguage=English\n");
    // Two bytes for each character, and for these plain letters one of the two is zero. That is
    // why the expected reason is NUL bytes.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QByteArray binary = QByteArray::fromHex("7f454c4602010100000000000000000003003e00");
    // 10,485,760 letters in a single line. It is plain text, so the size must be what stops the
    // reading.
    const QByteArray longLine = "[Syntax]\nLanguage[00]=" + QByteArray(10 << 20, 'x') + "\n";
    const QString nul = QStringLiteral("NUL bytes");
    const QString large = QStringLiteral("larger than");
    // Both files get the same three contents, which makes six rows.
    for (const QString& name : {SettingsFiles::SettingsFile, SettingsFiles::CatalogueFile}) {
        QTest::newRow(qPrintable(name + QStringLiteral(" UTF-16"))) << name << QByteArray("\xff\xfe") + utf16 << nul;
        QTest::newRow(qPrintable(name + QStringLiteral(" binary"))) << name << binary << nul;
        QTest::newRow(qPrintable(name + QStringLiteral(" 10 MB line"))) << name << longLine << large;
    }
}

void TestHostile::settingsFilesNotReadWholeAreNeverWrittenOver()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    Catalogue catalogue;
    SettingsFiles files(catalogue, dir.path());
    // The damaged file is in place before the first read, because what is found then decides
    // whether it may be written later.
    fixtures::writeAll(files.path(name), content);

    Settings settings;
    QStringList notes = files.readSettings(settings);
    notes << files.readCatalogue();
    // With a damaged settings file there are two notes, its own and the one for the absent
    // catalogue. With a damaged catalogue there is one, as an absent settings file brings none. In
    // both cases the note under test comes first.
    QCOMPARE(notes.size(), 1 + (name == SettingsFiles::SettingsFile ? 1 : 0)); // no Syntax.ini: "not found"
    QVERIFY2(notes.first().contains(name) && notes.first().contains(reason) &&
                 notes.first().contains(QStringLiteral("left as it is")),
             qPrintable(notes.first()));
    // Nothing of the damaged file may have seeped into the settings: they keep their default.
    QCOMPARE(settings.database, Settings().database);

    // Both the settings and the catalogue are changed, so that writeAll() has a reason to write
    // either file. Without a change the file would stay the same for the wrong reason.
    settings.language = QStringLiteral("Chinese");
    QVERIFY(catalogue.insertLanguage(0, QStringLiteral("New"), QStringLiteral("C/C++")));
    files.writeAll(settings, QByteArray("colours\n"));
    QVERIFY(fixtures::readAll(files.path(name)) == content);
}

void TestHostile::readOnlySettingsFileIsReportedNotReplaced()
{
    // The user's mode 0444 is respected even by a process that could write the file (root).
    QTemporaryDir dir;
    Catalogue catalogue;
    SettingsFiles files(catalogue, dir.path());
    const QString file = files.path(SettingsFiles::SettingsFile);
    Settings settings;
    settings.language = QStringLiteral("English");
    fixtures::writeAll(file, settingsfile::serialize(settings));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray before = fixtures::readAll(file);

    // Being read-only is no obstacle to reading, so there is no note yet.
    QVERIFY(files.readSettings(settings).isEmpty());
    // Unchanged: nothing to say.
    QVERIFY(files.writeAll(settings, QByteArray()).filter(SettingsFiles::SettingsFile).isEmpty());
    settings.language = QStringLiteral("Chinese");
    const QStringList problems = files.writeAll(settings, QByteArray());
    // Messages are filtered by the file name, so a remark about another file doesn't disturb the
    // count.
    QCOMPARE(problems.filter(SettingsFiles::SettingsFile).size(), 1);
    QVERIFY2(problems.filter(SettingsFiles::SettingsFile).first().contains(QStringLiteral("is read-only")),
             qPrintable(problems.join(u'|')));
    QCOMPARE(fixtures::readAll(file), before);
    // The content alone would not reveal a file made writable, or replaced by a new one with
    // ordinary permissions; the missing write bit does.
    QCOMPARE(QFileInfo(file).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
}

void TestHostile::languagesBeyondTheLimitStayInTheCatalogueFile()
{
    QTemporaryDir dir;
    Catalogue catalogue;
    SettingsFiles files(catalogue, dir.path());
    QByteArray content = "[Syntax]\n";
    // Three languages more than the table takes, each with its colours and one category. The
    // number has two digits, so 7 is written as "07".
    for (int k = 0; k < Catalogue::MaxLanguages + 3; ++k) {
        const QByteArray n = QByteArray::number(k).rightJustified(2, '0');
        content += "Language[" + n + "]=L" + n + "\nSynColor[" + n + "]=C/C++\nKind[" + n + "][00]=Files\n";
    }
    // A line beyond the table whose Windows line end was converted twice: kept, and written with the others'
    // line end, so that reading it back gives what was written.
    content += "Kind[00][30]=Far\r\r\n";
    fixtures::writeAll(files.path(SettingsFiles::CatalogueFile), content);
    // Languages beyond the limit are no fault of the file, so nothing is reported. A note here
    // could also mean that the file won't be written later.
    QVERIFY(files.readCatalogue().isEmpty());
    QCOMPARE(catalogue.languageCount(), Catalogue::MaxLanguages);

    // The change makes the catalogue differ from its file, so the next call writes it. Position 1
    // follows "Files", the one category the language has.
    QVERIFY(catalogue.insertCategory(0, 1, QStringLiteral("Added")));
    QVERIFY(files.writeAll(Settings(), QByteArray()).filter(SettingsFiles::CatalogueFile).isEmpty());
    const QByteArray written = fixtures::readAll(files.path(SettingsFiles::CatalogueFile));

    // Each language is looked for as one block, so its lines must also stay together and in order.
    // The last entry, with a single line end, shows that the doubled one was not carried over.
    for (const QByteArray& kept :
         {QByteArray("Language[29]=L29\nSynColor[29]=C/C++\nKind[29][00]=Files\n"),
          QByteArray("Language[31]=L31\nSynColor[31]=C/C++\nKind[31][00]=Files\n"), QByteArray("Kind[00][30]=Far\n")})
        QVERIFY2(written.contains(kept), kept.constData());
    // Read again, the same table and the same lines beyond it.
    Catalogue again;
    QCOMPARE(again.read(files.path(SettingsFiles::CatalogueFile)), Catalogue::ReadStatus::Read);
    // Writing what was just read must give the same bytes; otherwise the file would change a
    // little with each save.
    QCOMPARE(again.serialize(), written);
    QCOMPARE(again.categoryName(0, 1), QStringLiteral("Added"));
}

// Runs with a core application and no window system, which is enough for stores, sessions and
// settings.
QTEST_GUILESS_MAIN(TestHostile)
#include "test_hostile.moc"
