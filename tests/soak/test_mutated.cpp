// Damaged libraries: a real library is changed the ways a disk, a copy or a person damages files, and the
// program opens each as it does at start (the main window's open, the catalogue tree, the full check), reads
// every document and closes. Each must either open or be refused with a message naming the file, never
// crash, and never be changed on disk.
//
// CODICARTA_MUTATIONS sets how many mutations are tried (100 by default); scripts/mutate.sh runs more.
// CODICARTA_MUTATION=i tries mutation i of each kind alone.

#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "editor/CodeEditor.h"
#include "exchange/TextExchange.h"
#include "shell/Commands.h"
#include "store/DocumentSession.h"

#include <QAction>
#include <QCryptographicHash>
#include <QTest>
#include <random>

class TestMutated : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mutatedLibrariesOpenOrAreRefusedUntouched_data();
    void mutatedLibrariesOpenOrAreRefusedUntouched();
    void cleanupTestCase();
    void nulBytesReachTheEditorWhole();
    void importIntoANewDocumentWithNothingSelectedSaysWhy();
    void textTooLargeForTheEditorIsRefusedBeforeAnythingChanges();
    void lineTooLongForTheEditorIsRefusedBeforeAnythingChanges();

private:
    QByteArray library_;
    int pageSize_ = 4096;
    int opened_ = 0;
    int refused_ = 0;
};

void TestMutated::initTestCase()
{
    // Documents of every size, some spilling over several pages, in a compacted file as the program keeps it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.dat"));
    QList<Doc> docs;
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const int size = i % 25 == 0 ? 6000 + static_cast<int>(random() % 20000) : static_cast<int>(random() % 1500);
        docs.push_back({i % 2 ? QStringLiteral("C") : QStringLiteral("Query"),
                        i % 3 ? QStringLiteral("Files") : QStringLiteral("Joins"), QStringLiteral("Document %1").arg(i),
                        QString(size, QChar(u'a' + i % 26))});
    }
    fixtures::makeStore(path, docs);
    {
        sqlite::Database db;
        db.open(path, sqlite::Database::Mode::ReadWrite);
        db.exec("VACUUM");
        db.close();
    }
    library_ = fixtures::readAll(path);
    pageSize_ = (static_cast<uchar>(library_[16]) << 8) | static_cast<uchar>(library_[17]);
    QVERIFY(library_.size() > 40 * pageSize_);
}

void TestMutated::mutatedLibrariesOpenOrAreRefusedUntouched_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("flipped bytes") << 0;
    QTest::newRow("truncated") << 1;
    QTest::newRow("zeroed page") << 2;
    QTest::newRow("swapped pages") << 3;
    QTest::newRow("wrong header") << 4;
}

namespace {

QByteArray mutate(QByteArray bytes, int kind, int pageSize, std::mt19937& random)
{
    const auto below = [&](qsizetype n) { return static_cast<qsizetype>(random() % static_cast<quint32>(n)); };
    const qsizetype pages = bytes.size() / pageSize;
    switch (kind) {
    case 0: // a few bytes anywhere, often in the first pages where the schema lives
        for (int n = 1 + static_cast<int>(below(16)); n > 0; --n) {
            const qsizetype at = random() % 2 ? below(bytes.size()) : below(3 * pageSize);
            bytes[at] = static_cast<char>(bytes[at] ^ (1 + below(255)));
        }
        break;
    case 1: // cut at a page boundary or anywhere
        bytes.truncate(random() % 2 ? below(pages) * pageSize : below(bytes.size()));
        break;
    case 2: {
        const qsizetype page = below(pages);
        std::fill(bytes.begin() + page * pageSize, bytes.begin() + (page + 1) * pageSize, '\0');
        break;
    }
    case 3: {
        const qsizetype a = below(pages);
        const qsizetype b = (a + 1 + below(pages - 1)) % pages;
        const QByteArray first = bytes.mid(a * pageSize, pageSize);
        bytes.replace(a * pageSize, pageSize, bytes.mid(b * pageSize, pageSize));
        bytes.replace(b * pageSize, pageSize, first);
        break;
    }
    default: { // the 100-byte header: the magic, page size, versions, counts, cookies, encoding
        static const int fields[] = {0, 5, 15, 16, 17, 18, 19, 20, 21, 22, 23, 27, 31, 35, 39, 43, 47, 52, 59, 67, 95};
        for (int n = 1 + static_cast<int>(below(3)); n > 0; --n) {
            const int at = random() % 4 ? fields[below(std::size(fields))] : static_cast<int>(below(100));
            bytes[at] = random() % 3 ? static_cast<char>(below(256)) : static_cast<char>(bytes[at] ^ 0xFF);
        }
        break;
    }
    }
    return bytes;
}

QByteArray hashOf(const QString& path)
{
    return QCryptographicHash::hash(fixtures::readAll(path), QCryptographicHash::Sha256);
}

} // namespace

void TestMutated::mutatedLibrariesOpenOrAreRefusedUntouched()
{
    QFETCH(int, kind);
    const int total = qEnvironmentVariableIntValue("CODICARTA_MUTATIONS");
    const int count = (total > 0 ? total : 100) / 5;
    // CODICARTA_MUTATION=i tries only mutation i of each kind, to look at one again.
    const bool one = qEnvironmentVariableIsSet("CODICARTA_MUTATION");
    const int first = one ? qEnvironmentVariableIntValue("CODICARTA_MUTATION") : 0;
    for (int i = first; i < (one ? first + 1 : count); ++i) {
        const int seed = kind * 1000003 + i;
        std::mt19937 random(static_cast<quint32>(seed));
        Library lib({});
        fixtures::writeAll(lib.dbPath(), mutate(library_, kind, pageSize_, random));
        const QByteArray before = hashOf(lib.dbPath());
        const QString where = QStringLiteral("mutation %1 (seed %2)").arg(i).arg(seed);

        // As the program starts: an error thrown out of the window's start is shown and ends it.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(lib.dir.path());
        bool read = false;
        const char* phase = "start";
        runGuarded(lib.prompts, [&] {
            lib.form = std::make_unique<TMainForm>(lib.prompts, lib.dir.path());
            lib.form->FormCreate();
            phase = "content index";
            DocumentSession& session = probe(*lib.form).session();
            QCoreApplication::processEvents();
            session.contentIndex().waitUntilSettled(5000);
            if (!session.isOpen())
                return;
            phase = "reading the documents";
            DocumentDataSet& documents = session.documents();
            for (documents.first(); !documents.eof(); documents.next())
                documents.content();
            read = true;
        });
        if (lib.form) {
            probe(*lib.form).session().contentIndex().waitUntilSettled(5000);
            lib.form->close();
            lib.form.reset();
        }
        QDir::setCurrent(previous);

        QVERIFY2(hashOf(lib.dbPath()) == before, qPrintable(where + QStringLiteral(": the file was changed")));
        if (read) {
            ++opened_;
            continue;
        }
        ++refused_;
        QStringList said = lib.prompts.errors;
        for (const auto& asked : lib.prompts.asked)
            said << asked.english;
        QVERIFY2(!said.isEmpty(), qPrintable(where + QStringLiteral(": refused without a word")));
        QVERIFY2(said.join(u'\n').contains(QStringLiteral("lib.dat")),
                 qPrintable(where +
                            QStringLiteral(": the message at %1 does not name the file: ").arg(QLatin1String(phase)) +
                            said.join(u'|')));
    }
}

void TestMutated::cleanupTestCase()
{
    qInfo("%d mutated libraries: %d opened, %d refused with a message", opened_ + refused_, opened_, refused_);
}

void TestMutated::nulBytesReachTheEditorWhole()
{
    // A record, an imported file and dropped text holding NUL: every character after it arrives as well.
    const QString stored = QString::fromUtf8("stored\0kept\nend", 15);
    Library lib({{"C", "Files", "One", stored}});
    TMainForm& form = lib.start();
    CodeEditor& editor = *probe(form).SynEdit1();
    // What the editor holds, read by length.
    const auto held = [&editor] {
        const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        QByteArray bytes(length + 1, '\0');
        editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1), bytes.data());
        bytes.chop(1);
        return QString::fromUtf8(bytes);
    };
    lib.open(lib.node("C", "Files", 0));
    QCOMPARE(held(), stored);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nul.txt"));
    fixtures::writeAll(file, QByteArray("before\0after\nline 2\n", 20));
    editor.setCaretOffset(0);
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::Yes};
    probe(form).commands().action(Command::ImportText)->trigger();
    QCOMPARE(held(),
             QStringLiteral("\n") + QString::fromUtf8("before\0after\nline 2\n", 20) + QStringLiteral("\n") + stored);

    editor.setCaretOffset(0);
    probe(form).textExchange().dropOnEditor(QString::fromUtf8("x\0y", 3));
    QVERIFY(held().startsWith(QString::fromUtf8("x\0y\nbefore\0after", 16)));
    lib.prompts.answers = {Answer::No}; // the changes are not saved
    QVERIFY(lib.close());
}

void TestMutated::importIntoANewDocumentWithNothingSelectedSaysWhy()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.txt"));
    fixtures::writeAll(file, "text\n");
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    probe(form).TreeView1()->setCurrentItem(nullptr);
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::No};
    probe(form).commands().action(Command::ImportText)->trigger();
    QVERIFY2(lib.prompts.asked.last().english.startsWith(QStringLiteral("Select a language, category or document")),
             qPrintable(lib.prompts.asked.last().english));
    QVERIFY(!probe(form).SynEdit1()->text().contains(QStringLiteral("text")));
    QVERIFY(lib.close());
}

void TestMutated::textTooLargeForTheEditorIsRefusedBeforeAnythingChanges()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(CodeEditor::maxTextBytes + 1)); // sparse
    }
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    CodeEditor& editor = *probe(form).SynEdit1();
    lib.open(lib.node("C", "Files", 0));
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::No}; // would make a new document, were it asked
    const qsizetype asked = lib.prompts.asked.size();
    probe(form).commands().action(Command::ImportText)->trigger();
    QCOMPARE(lib.prompts.asked.size(), asked + 1);
    QVERIFY2(lib.prompts.asked.last().english.startsWith(QStringLiteral("The file ") + file +
                                                         QStringLiteral(" is larger than the 64 MB")),
             qPrintable(lib.prompts.asked.last().english));
    QCOMPARE(editor.text(), QStringLiteral("x"));
    QVERIFY(!probe(form).session().documentChanged());

    // Dropped: three bytes of UTF-8 for each character, just over the limit.
    probe(form).textExchange().dropOnEditor(QString(int(CodeEditor::maxTextBytes / 3 + 1), QChar(0x4e2d)));
    QVERIFY(lib.prompts.asked.last().english.startsWith(QStringLiteral("The dropped text is larger")));
    QCOMPARE(editor.text(), QStringLiteral("x"));
    QVERIFY(lib.close());

    // A record holding one: not given to the editor, which takes nothing typed while it is bound, and the
    // record stays as it is.
    const QString huge = QString(int(CodeEditor::maxTextBytes), u'x') + QStringLiteral("end");
    Library big({{"C", "Files", "Huge", huge}, {"C", "Files", "Small", "small"}});
    TMainForm& bigForm = big.start();
    CodeEditor& bigEditor = *probe(bigForm).SynEdit1();
    QTreeWidgetItem* files = big.node("C", "Files");
    QTreeWidgetItem* hugeNode = files->child(0)->text(0) == QStringLiteral("Huge") ? files->child(0) : files->child(1);
    big.open(hugeNode);
    QVERIFY2(big.prompts.asked.last().english.startsWith(QStringLiteral("The document Huge is larger than the 64 MB")),
             qPrintable(big.prompts.asked.last().english));
    QVERIFY(bigEditor.text().isEmpty());
    QVERIFY(bigEditor.isReadOnly());
    QCOMPARE(big.panel(5), QStringLiteral("ReadOnly"));
    probe(bigForm).textExchange().dropOnEditor(QStringLiteral("dropped"));
    big.open(files->child(0) == hugeNode ? files->child(1) : files->child(0));
    QCOMPARE(bigEditor.text(), QStringLiteral("small"));
    QVERIFY(!bigEditor.isReadOnly());
    QVERIFY(!probe(bigForm).session().documentChanged());
    QVERIFY(big.close());
    QCOMPARE(fixtures::contentOf(big.dbPath(), 1), huge);
}

void TestMutated::lineTooLongForTheEditorIsRefusedBeforeAnythingChanges()
{
    const qsizetype limit = CodeEditor::maxLineBytes;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("minified.js"));
    {
        // Small as a whole, one line over the limit.
        QFile longLine(file);
        QVERIFY(longLine.open(QIODevice::WriteOnly));
        longLine.write("// header\n" + QByteArray(limit + 1, 'x') + "\n// end\n");
    }
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    CodeEditor& editor = *probe(form).SynEdit1();
    lib.open(lib.node("C", "Files", 0));
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::No}; // would make a new document, were it asked
    const qsizetype asked = lib.prompts.asked.size();
    probe(form).commands().action(Command::ImportText)->trigger();
    QCOMPARE(lib.prompts.asked.size(), asked + 1);
    QVERIFY2(lib.prompts.asked.last().english.startsWith(QStringLiteral("The file ") + file +
                                                         QStringLiteral(" has a line longer than the 1 MB")),
             qPrintable(lib.prompts.asked.last().english));
    QCOMPARE(lib.node("C", "Files")->childCount(), 1);
    QCOMPARE(editor.text(), QStringLiteral("x"));

    // Dropped: three bytes of UTF-8 for each character, one line just over the limit; the same at the limit
    // is taken.
    const QString line(int(limit / 3), QChar(0x4e2d));
    probe(form).textExchange().dropOnEditor(QStringLiteral("a\r\n") + line + QChar(0x4e2d));
    QVERIFY(lib.prompts.asked.last().english.startsWith(QStringLiteral("The dropped text has a line longer")));
    QCOMPARE(editor.text(), QStringLiteral("x"));
    probe(form).textExchange().dropOnEditor(line + QStringLiteral("\r") + line);
    QCOMPARE(editor.text().size(), 2 * line.size() + 2);
    lib.prompts.answers = {Answer::No}; // the drop is not kept
    QVERIFY(lib.close());
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("x"));

    // A record holding one: not shown, read-only, kept as it is.
    const QString record = QStringLiteral("start\n") + QString(int(limit + 1), u'y');
    Library big({{"C", "Files", "Long", record}});
    TMainForm& bigForm = big.start();
    big.open(big.node("C", "Files", 0));
    QVERIFY2(big.prompts.asked.last().english.startsWith(
                 QStringLiteral("The document Long has a line longer than the 1 MB")),
             qPrintable(big.prompts.asked.last().english));
    QVERIFY(probe(bigForm).SynEdit1()->text().isEmpty());
    QVERIFY(probe(bigForm).SynEdit1()->isReadOnly());
    QVERIFY(!probe(bigForm).session().documentChanged());
    QVERIFY(big.close());
    QCOMPARE(fixtures::contentOf(big.dbPath(), 1), record);
}

QTEST_MAIN(TestMutated)
#include "test_mutated.moc"
