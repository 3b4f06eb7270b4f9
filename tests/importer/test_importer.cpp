/*
 * Runs the Importer window on real files: a source database and a target library are made in a
 * temporary folder, the button's handler is called, and the target, the backup and the recorded
 * messages are compared with what is expected. The same Old rows can become a Jet or a SQLite
 * source, and documentsOf reads the target back as plain strings. Settings have to be on disk
 * before FormCreate, which fills the form from them. The path of the Jet reader program is shared
 * by the whole process, so a test that changes it must put it back.
 */
#include "JetCheck.h"
#include "JetDamage.h"
#include "JetWriter.h"
#include "common/Fixtures.h"
#include "common/ScriptedPrompts.h"
#include "exchange/JetReader.h"
#include "importer/ImporterForm.h"
#include "settings/Skins.h"
#include "store/DocumentSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One document of a previous-version database: title, keywords, content (a null QVariant is null).
struct Old
{
    // A QVariant, because a null title and an empty one are different inputs; the other two fields
    // have no null case here.
    QVariant title;
    QString keywords;
    QString content;
};

// Numbers the rows 1, 2, 3 in list order. jetcheck::write returns an empty string on success. A
// failed QCOMPARE leaves just this helper, and the calling test runs on.
void makeOldJet(const QString& path, const QList<Old>& docs)
{
    jetwriter::Table table = jetwriter::oldVersionTable();
    int id = 0;
    // The values must stand in the column order of oldVersionTable: number, title, keywords,
    // language, category, content.
    for (const Old& doc : docs)
        table.rows.append(
            QVariantList{++id, doc.title, doc.keywords, QStringLiteral("C/C++"), QStringLiteral("Files"), doc.content});
    QCOMPARE(jetcheck::write(path, {table}), QString());
}

// The same table in a SQLite file, which the Importer accepts as well.
void makeOldSqlite(const QString& path, const QList<Old>& docs)
{
    // Each row gets the number 1. The table declares no key, so SQLite accepts the repetition.
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::Create);
    db.exec("CREATE TABLE \"数据\"(\"编号\" INTEGER, \"标题\" TEXT, \"关键字\" TEXT, \"环境\" TEXT, \"分类\" TEXT, "
            "\"内容\" TEXT)");
    for (const Old& doc : docs) {
        // The statement lives for one row and is gone before the database is closed. Title,
        // keywords and content are bound as values, so quotes in them need no escaping.
        auto insert = db.prepare("INSERT INTO \"数据\" VALUES(1, ?1, ?2, 'C/C++', 'Files', ?3)");
        // toString on a null QVariant gives an empty string, which would turn the null title into
        // an empty one; it is therefore bound as NULL explicitly.
        if (doc.title.isNull())
            insert.bindNull(1);
        else
            insert.bind(1, doc.title.toString());
        insert.bind(2, doc.keywords).bind(3, doc.content);
        insert.run();
    }
    db.close();
}

// Title|keywords|content of every document, in id order.
QStringList documentsOf(const QString& path)
{
    // A document with title One, keywords k1 and content a becomes "One|k1|a". The separator is
    // not escaped, so test data must not contain it. Ordering by id shows added documents after
    // those the library already had.
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadOnly);
    auto rows = db.prepare("SELECT title, keywords, content FROM data ORDER BY id");
    QStringList list;
    while (rows.step())
        list << rows.text(0) + u'|' + rows.text(1) + u'|' + rows.text(2);
    return list;
}

// Writes the file with Windows line ends. The values go in as given, which lets a test store an
// unknown language or skin, or an overlong path, and see what the form makes of it.
void writeSettings(const QString& folder, const QString& language, const QString& skin, const QString& database)
{
    fixtures::writeAll(QDir(folder).filePath(QStringLiteral("Codicarta.ini")),
                       (QStringLiteral("[Option]\r\n[Main]\r\nLanguage=") + language + QStringLiteral("\r\nSkin=") +
                        skin +
                        QStringLiteral("\r\nReadOnly=0\r\nWordWrap=1\r\nSplitterLeft=220\r\nPopWindowTop=205\r\n"
                                       "PopWindowLeft=666\r\n[Database]\r\nDatabase=") +
                        database + QStringLiteral("\r\nSelectLanguage=Auto Select\r\n"))
                           .toUtf8());
}

void copyLanguageFiles(const QString& folder)
{
    // The folder has to exist first, because QFile::copy does not create it. The source is the
    // data folder named by the environment variable; when a copy fails, the comparison of the
    // window caption shows it.
    QDir(folder).mkdir(QStringLiteral("lng"));
    const QString data = qEnvironmentVariable("CODICARTA_DATA_DIR");
    for (const char* name : {"lng/ImporterFormEng.lng", "lng/ImporterFormChn.lng"})
        QFile::copy(data + u'/' + QLatin1String(name), QDir(folder).filePath(QLatin1String(name)));
}

} // namespace

class TestImporter : public QObject
{
    Q_OBJECT

private slots:
    // The build supplies the path as a macro. It is set once, before the first test needs a Jet
    // file read.
    void initTestCase() { JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM)); }

    void importCases_data();
    void importCases();
    void settingsGiveLanguageSkinAndTarget_data();
    void settingsGiveLanguageSkinAndTarget();
    void refusalsLeaveTheTargetAsItWas_data();
    void refusalsLeaveTheTargetAsItWas();
};

// The target column lists titles alone: the test stores them with content "x" and no keywords, so
// README reads back as "README||x". lastCount is the number in the message of the final run, not a
// total over the runs.
void TestImporter::importCases_data()
{
    QTest::addColumn<bool>("jet");
    QTest::addColumn<QList<Old>>("source");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("lastCount");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("damaged"); // the title of a row whose slot is damaged in the source

    // Shared by the Jet and the SQLite rows, so both formats are held to the same result.
    const QList<Old> two{{QStringLiteral("One"), QStringLiteral("k1"), QStringLiteral("a")},
                         {QStringLiteral("两个"), QStringLiteral("k2"), QStringLiteral("b")}};
    // The second run finds both titles in the library already and reports 0, while the documents
    // of the first run stay.
    QTest::newRow("the same source twice")
        << true << two << QStringList() << 2 << 0 << QStringList{"One|k1|a", "两个|k2|b"} << QString();
    // readme meets README in the library: nothing is added, the count is 0 and the old content "x"
    // is kept.
    QTest::newRow("a title differing in letter case is skipped")
        << true << QList<Old>{{QStringLiteral("readme"), QString(), QStringLiteral("new")}} << QStringList{"README"}
        << 1 << 0 << QStringList{"README||x"} << QString();
    QTest::newRow("apostrophes stay in title, keywords and content")
        << true << QList<Old>{{QStringLiteral("it's"), QStringLiteral("o'k"), QStringLiteral("printf('%d', x);")}}
        << QStringList() << 1 << 1 << QStringList{"it's|o'k|printf('%d', x);"} << QString();
    // The comparison has to cover titles added in the same run too. Dup is stored, then DUP counts
    // as the same title and is dropped, so the count is 1.
    QTest::newRow("a title twice in the source comes once")
        << true
        << QList<Old>{{QStringLiteral("Dup"), QString(), QStringLiteral("first")},
                      {QStringLiteral("DUP"), QString(), QStringLiteral("second")}}
        << QStringList() << 1 << 1 << QStringList{"Dup||first"} << QString();
    // Both nulls become the empty title, so the second is a duplicate of the first. "||n1" is an
    // empty title, no keywords and the content n1.
    QTest::newRow("a null title is the empty one")
        << true
        << QList<Old>{{QVariant(), QString(), QStringLiteral("n1")}, {QVariant(), QString(), QStringLiteral("n2")}}
        << QStringList() << 1 << 1 << QStringList{"||n1"} << QString();
    // One is skipped because the library has one; the other document is added, hence the count 1.
    QTest::newRow("a SQLite source") << false << two << QStringList{"one"} << 1 << 1
                                     << QStringList{"one||x", "两个|k2|b"} << QString();
    // The damaged row costs just its own document: the other two of the three arrive, and the
    // message gives 2 imported and 1 unreadable.
    QTest::newRow("a damaged row is left out, and said")
        << true
        << QList<Old>{{QStringLiteral("One"), QString(), QStringLiteral("a")},
                      {QStringLiteral("Three"), QString(), QStringLiteral("c")},
                      {QStringLiteral("Broken"), QString(), QStringLiteral("b")}}
        << QStringList() << 1 << 2 << QStringList{"One||a", "Three||c"} << QStringLiteral("Broken");
}

void TestImporter::importCases()
{
    QFETCH(bool, jet);
    QFETCH(QList<Old>, source);
    QFETCH(QStringList, target);
    QFETCH(int, runs);
    QFETCH(int, lastCount);
    QFETCH(QStringList, after);
    QFETCH(QString, damaged);

    QTemporaryDir dir;
    const QString start = dir.path();
    // A relative name, which has to be resolved against the start folder: the library lies there,
    // and the test does not change the working directory.
    writeSettings(start, QStringLiteral("English"), QStringLiteral("WinXP"), QStringLiteral("codicarta.dat"));
    const QString targetPath = dir.filePath(QStringLiteral("codicarta.dat"));
    QList<fixtures::Doc> docs;
    for (const QString& title : target)
        docs.append({QStringLiteral("C/C++"), QStringLiteral("Files"), title, QStringLiteral("x")});
    // Called for an empty list as well, since an import into a library that does not exist is
    // refused.
    fixtures::makeStore(targetPath, docs);
    // The bytes before the first run, which the backup has to match exactly.
    const QByteArray before = fixtures::readAll(targetPath);
    // The SQLite source gets the same .mdb name, so the Importer has to tell the formats apart by
    // content and not by the extension.
    const QString sourcePath = dir.filePath(QStringLiteral("folianta.mdb"));
    jet ? makeOldJet(sourcePath, source) : makeOldSqlite(sourcePath, source);
    QString damageEnglish, damageChinese;
    if (!damaged.isEmpty()) {
        QByteArray bytes = fixtures::readAll(sourcePath);
        // Changes the slot of the row with this title in the bytes held in memory; the source file
        // is replaced afterwards.
        QVERIFY(jetdamage::damage(bytes, damaged, jetdamage::Kind::SlotOutsidePage));
        fixtures::writeAll(sourcePath, bytes);
        // Appended to the expected count message in both languages. Without damage the two strings
        // stay empty, so one comparison serves both situations.
        damageEnglish = QStringLiteral("\n\n1 document(s) could not be read because the source is damaged there; they "
                                       "have not been imported.");
        damageChinese = QStringLiteral("\n\n源数据库有 1 篇文档因所在位置损坏而无法读取，未被导入。");
    }

    ScriptedPrompts prompts;
    importer::TImporterForm form(start, prompts);
    form.FormCreate();
    QCOMPARE(form.SnEdit2->text(), QStringLiteral("codicarta.dat"));
    // Expected to be on after FormCreate. The test leaves it so, and the cases run with the
    // default.
    QVERIFY(form.SnCheckBox1->isChecked());
    form.SnEdit1->setText(QStringLiteral("folianta.mdb"));
    for (int run = 0; run < runs; ++run) {
        form.SnButton1Click();
        // The backup is taken before anything is added: after the first run it holds the library as it was.
        if (run == 0)
            QCOMPARE(fixtures::readAll(dir.filePath(QStringLiteral("codicarta.import.bak"))), before);
    }
    // Checked first and with the error text, so a failed import names its reason instead of a
    // wrong number of messages.
    QVERIFY2(prompts.errors.isEmpty(), qPrintable(prompts.errors.join(u'\n')));
    QCOMPARE(prompts.asked.size(), runs);
    QCOMPARE(prompts.asked.last().english,
             QStringLiteral("Import %1 document(s) in total").arg(lastCount) + damageEnglish);
    QCOMPARE(prompts.asked.last().chinese, QStringLiteral("共导入 %1 篇文档").arg(lastCount) + damageChinese);
    QCOMPARE(documentsOf(targetPath), after);

    // Codicarta opens the library afterwards without a question, with the imported documents.
    {
        // The callback would be asked about a backup left over from an interrupted change. It must
        // stay uncalled, which shows that the import leaves the library in a finished state. The
        // block ends the session before the file is read again.
        DocumentSession session;
        bool asked = false;
        const Outcome opened = session.open(targetPath, [&asked](const QString&) {
            asked = true;
            return DocumentStore::LeftoverBackup::KeepChanges;
        });
        QVERIFY(opened);
        QVERIFY2(!opened.message, qPrintable(opened.message ? opened.message->in(UiLanguage::English) : QString()));
        QVERIFY(!asked);
        QVERIFY(session.close());
    }
    // Opening and closing the library must not have changed its documents.
    QCOMPARE(documentsOf(targetPath), after);
}

void TestImporter::settingsGiveLanguageSkinAndTarget_data()
{
    QTest::addColumn<QString>("language"); // "-" writes no settings file
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("expectedSkin");
    QTest::addColumn<QString>("languageFile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("chineseMessages");

    QTest::newRow("English, BlueGlass") << "English"
                                        << "BlueGlass" << skins::BlueGlass << "lng/ImporterFormEng.lng"
                                        << "Old Version Database Importer" << false;
    // An unknown skin name falls back to WinXP, while the language of the same file still counts.
    QTest::newRow("Chinese, a skin that is none") << "Chinese"
                                                  << "Aqua" << skins::WinXP << "lng/ImporterFormChn.lng"
                                                  << "旧版本数据库导入器" << true;
    // Any other language name selects the file without a suffix and gives Chinese messages.
    QTest::newRow("neither Chinese nor English") << "Deutsch"
                                                 << "Protein" << skins::Protein << "lng/ImporterForm.lng"
                                                 << "Ohne Endung" << true;
    // With no file the form takes WinXP, the English language file, English messages and the name
    // Codicarta.dat.
    QTest::newRow("no settings file") << "-"
                                      << "" << skins::WinXP << "lng/ImporterFormEng.lng"
                                      << "Old Version Database Importer" << false;
}

void TestImporter::settingsGiveLanguageSkinAndTarget()
{
    QFETCH(QString, language);
    QFETCH(QString, skin);
    QFETCH(int, expectedSkin);
    QFETCH(QString, languageFile);
    QFETCH(QString, caption);
    QFETCH(bool, chineseMessages);

    QTemporaryDir dir;
    copyLanguageFiles(dir.path());
    // The language file without a suffix, as a translator might leave one.
    fixtures::writeAll(dir.filePath(QStringLiteral("lng/ImporterForm.lng")),
                       "[MainForm]\nMainForm.Caption=Ohne Endung\nSnButton1.Caption=Importieren\n");
    // The path is cut after the 199th character of its line, as the line buffer of the settings file allows.
    const QString longPath = QStringLiteral("lib/") + QString(240, u'd') + QStringLiteral(".dat");
    if (language != QStringLiteral("-"))
        writeSettings(dir.path(), language, skin, longPath);

    ScriptedPrompts prompts;
    importer::TImporterForm form(dir.path(), prompts);
    form.FormCreate();
    QCOMPARE(form.skin(), expectedSkin);
    QCOMPARE(form.styleSheet(), skins::styleSheet(expectedSkin));
    QCOMPARE(form.languageFile(), dir.filePath(languageFile));
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.SnEdit2->text(),
             language == QStringLiteral("-") ? QStringLiteral("Codicarta.dat") : longPath.left(199 - 9));

    // Provokes a message to see its language. The target is missing as well, but the message names
    // the source, so the source is checked first.
    form.SnEdit1->setText(QStringLiteral("missing.mdb"));
    form.SnButton1Click();
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.asked.first().language, chineseMessages ? UiLanguage::Chinese : UiLanguage::English);
    QCOMPARE(prompts.asked.first().english, QStringLiteral("File missing.mdb not found."));
    QCOMPARE(prompts.asked.first().chinese, QStringLiteral("文件 missing.mdb 不存在"));
}

// The second column is a fragment of the expected text, since some messages also carry paths or
// reasons.
void TestImporter::refusalsLeaveTheTargetAsItWas_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message"); // in a message box, or else in the error box
    QTest::newRow("missing target") << "missing target"
                                    << "File codicarta.dat not found.";
    QTest::newRow("source is a text file") << "text source"
                                           << "not a Microsoft Jet or Access database";
    QTest::newRow("source without the table") << "no table"
                                              << "has no table 数据";
    QTest::newRow("target open in Codicarta") << "locked"
                                              << "is open in Codicarta";
    QTest::newRow("target of the Windows version") << "jet target"
                                                   << "is a library of the Windows version";
    QTest::newRow("backup cannot be written") << "no backup"
                                              << "could not be written, so nothing has been imported";
    QTest::newRow("reader missing") << "no reader"
                                    << "could not be started";
}

void TestImporter::refusalsLeaveTheTargetAsItWas()
{
    QFETCH(QString, problem);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString targetPath = dir.filePath(QStringLiteral("codicarta.dat"));
    const QString sourcePath = dir.filePath(QStringLiteral("folianta.mdb"));
    // Source and target start out valid, and each problem then spoils one thing, so the refusal
    // can be traced to it.
    makeOldJet(sourcePath, {{QStringLiteral("New"), QString(), QStringLiteral("n")}});
    fixtures::makeStore(targetPath, {{"C", "Files", "Old", "o"}});
    // Lives until the test returns. The lock has to be held while the import is attempted.
    std::unique_ptr<QLockFile> lock;
    if (problem == QStringLiteral("missing target")) {
        QFile::remove(targetPath);
    } else if (problem == QStringLiteral("text source")) {
        fixtures::writeAll(sourcePath, "just text\r\n");
    } else if (problem == QStringLiteral("no table")) {
        QCOMPARE(jetcheck::write(sourcePath, {jetwriter::windowsDataTable()}), QString());
    } else if (problem == QStringLiteral("locked")) {
        lock = std::make_unique<QLockFile>(targetPath + QStringLiteral(".lock"));
        QVERIFY(lock->tryLock(0));
    } else if (problem == QStringLiteral("jet target")) {
        QFile::remove(targetPath);
        QCOMPARE(jetcheck::write(targetPath, {jetwriter::windowsDataTable(), jetwriter::windowsInfoTable({}, {})}),
                 QString());
    } else if (problem == QStringLiteral("no backup")) {
        // A file cannot be written over a folder of the same name, so making the backup fails.
        QDir(dir.path()).mkdir(QStringLiteral("codicarta.import.bak")); // a folder where the backup goes
    } else if (problem == QStringLiteral("no reader")) {
        JetReader::setProgram(dir.filePath(QStringLiteral("nothing-here")));
    }
    // Taken after the problem is set up, because this is the state the refused import has to
    // leave.
    const QByteArray before = fixtures::readAll(targetPath);

    ScriptedPrompts prompts;
    importer::TImporterForm form(dir.path(), prompts);
    form.FormCreate();
    form.SnEdit1->setText(sourcePath);
    form.SnEdit2->setText(QStringLiteral("codicarta.dat"));
    form.SnButton1Click();
    // Put back before the checks: a failed check returns from the function at once, and later
    // tests would be left with the wrong reader path.
    JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM));

    // Gathers message boxes and error boxes into one list, so a refusal has to be told exactly
    // once, in whichever box.
    QStringList said = prompts.errors;
    for (const ScriptedPrompts::Asked& asked : prompts.asked)
        said << asked.english;
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(message), qPrintable(said.first()));
    QCOMPARE(fixtures::readAll(targetPath), before);
    // A refusal must not leave a backup behind. The one exception is the case whose folder already
    // occupies that name.
    if (problem != QStringLiteral("no backup"))
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("codicarta.import.bak"))));
}

QTEST_MAIN(TestImporter)
#include "test_importer.moc"
