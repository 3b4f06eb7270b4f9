/*
 * Exercises text import and export, first as plain conversions in textfiles and then through a
 * main window built on a Library fixture. The window tests queue file names and answers in
 * lib.prompts, trigger a command, and compare the file, editor, database or status panel with what
 * was expected. Queued entries are used up in order, so the lists must match the dialogs that a
 * trigger opens. The drop tests call TextExchange directly or hand QMimeData to TMyDropTarget. A
 * test that starts a window ends with lib.close(), which must succeed.
 */
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "common/Unprivileged.h"
#include "exchange/TextExchange.h"
#include "exchange/TextFiles.h"
#include "shell/Commands.h"
#include "shell/DropTarget.h"
#include "shell/PopBtn.h"

#include <QAction>
#include <QMimeData>
#include <QTest>
#include <QUrl>

// Text files in and out of documents, and text dropped from other programs.
class TestExchange : public QObject
{
    Q_OBJECT

private slots:
    void importReadsEveryFileWithoutLoss_data();
    void importReadsEveryFileWithoutLoss();
    void exportWritesTheEditorsLines();
    void exportNeverTruncatesOnFailure();
    void importIntoTheCurrentOrANewDocument();
    void popWindowDropIsWrittenAtOnce();
    void onlyPlainTextIsTaken();
};

void TestExchange::importReadsEveryFileWithoutLoss_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\n") << QStringLiteral("a\nb\nc\n");
    // A lone CR is dropped and not turned into a line break, so the three lines run together as
    // abc.
    QTest::newRow("CR only makes one line") << QByteArray("a\rb\rc") << QStringLiteral("abc");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x1a
    // and the d of dropped would be read as \x1ad.
    QTest::newRow("Ctrl-Z ends the text") << QByteArray("kept\x1a"
                                                        "dropped")
                                          << QStringLiteral("kept");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe4\xb8\xad") << QStringLiteral("café 中");
    // D6 cannot be followed by D0 in UTF-8, which wants a byte from 80 to BF there, so the
    // importer has to go on to GB18030, where the four bytes make two characters.
    QTest::newRow("GB18030") << QByteArray("\xd6\xd0\xce\xc4") << QStringLiteral("中文");
    // Not valid in UTF-8 nor in GB18030: every byte is kept as Latin-1.
    QTest::newRow("Latin-1") << QByteArray("na\xefve \xff") << QStringLiteral("na\u00efve \u00ff");
}

void TestExchange::importReadsEveryFileWithoutLoss()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(textfiles::importText(bytes), text);
}

void TestExchange::exportWritesTheEditorsLines()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.txt"));
    QCOMPARE(textfiles::exportBytes(QStringLiteral("a\nb")), QByteArray("a\nb"));
    // Export turns CR LF and a lone CR alike into one LF, whereas import drops a lone CR.
    QCOMPARE(textfiles::exportBytes(QStringLiteral("a\r\nb\rc\n")), QByteArray("a\nb\nc\n"));

    Library lib({{"C", "Files", "One", "a\nb"}, {"C", "Files", "Empty", ""}});
    TMainForm& form = lib.start();
    QAction* exportCommand = probe(form).commands().action(Command::Export);
    lib.open(lib.node("C", "Files", 0));
    lib.prompts.fileNames = {file};
    exportCommand->trigger();
    QCOMPARE(fixtures::readAll(file), QByteArray("a\nb"));
    QCOMPARE(lib.prompts.asked.last().english,
             QStringLiteral("The document has been exported to ") + file + QStringLiteral(" ."));
    QCOMPARE(lib.prompts.asked.last().chinese, QStringLiteral("当前文档已成功导出到 ") + file + QStringLiteral(" ."));
    QCOMPARE(lib.panel(0), QStringLiteral("The selected document has been exported..."));

    // Over an existing file: No appends right after its last byte, Yes replaces, Cancel writes nothing.
    lib.prompts.fileNames = {file};
    // No answers the question about the existing file and Yes the success message after it, which
    // is why the question is then found at size - 2.
    lib.prompts.answers = {Answer::No, Answer::Yes};
    exportCommand->trigger();
    QCOMPARE(fixtures::readAll(file), QByteArray("a\nba\nb"));
    QCOMPARE(lib.prompts.asked.at(lib.prompts.asked.size() - 2).layout, MessageLayout::YesNoCancel);
    const int asked = lib.prompts.asked.size();
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::Cancel};
    exportCommand->trigger();
    // Only the question was added: after Cancel no success message follows.
    QCOMPARE(lib.prompts.asked.size(), asked + 1);
    QCOMPARE(fixtures::readAll(file), QByteArray("a\nba\nb"));
    // An empty document: appended it changes nothing, replacing it empties the file.
    lib.open(lib.node("C", "Files", 1));
    lib.prompts.fileNames = {file, file};
    // Two exports with two prompts each: No and its message, then Yes and its message.
    lib.prompts.answers = {Answer::No, Answer::Yes, Answer::Yes, Answer::Yes};
    exportCommand->trigger();
    QCOMPARE(fixtures::readAll(file), QByteArray("a\nba\nb"));
    exportCommand->trigger();
    QCOMPARE(QFileInfo(file).size(), 0);
    // A cancelled dialog does nothing and says nothing.
    const int before = lib.prompts.asked.size();
    // Both queued names are used up by now, so the dialog gives back no file.
    exportCommand->trigger();
    QCOMPARE(lib.prompts.asked.size(), before);
    QVERIFY(!probe(form).session().documentChanged());
    QVERIFY(lib.close());
}

void TestExchange::exportNeverTruncatesOnFailure()
{
    // Permission bits do not hold back root, for whom the writes below would succeed and the
    // expected exceptions would not come.
    RUN_UNPRIVILEGED();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.txt"));
    fixtures::writeAll(file, "precious");
    {
        fixtures::ReadOnlyPath readOnly(file);
        QVERIFY(readOnly.applied());
        QVERIFY_THROWS_EXCEPTION(FileError, textfiles::writeExport(file, "new", textfiles::ExportMode::Append));
        QCOMPARE(fixtures::readAll(file), QByteArray("precious"));
    }
    {
        // Writing into an existing file needs no write permission on its folder, so demanding a
        // FileError here rules out a Replace that truncates kept.txt in place.
        fixtures::ReadOnlyPath readOnly(dir.path());
        QVERIFY_THROWS_EXCEPTION(FileError, textfiles::writeExport(file, "new", textfiles::ExportMode::Replace));
        QCOMPARE(fixtures::readAll(file), QByteArray("precious"));
    }
    // Through the window: a clear message naming the file, and no success.
    Library lib({{"C", "Files", "One", "a"}});
    TMainForm& form = lib.start();
    lib.open(lib.node("C", "Files", 0));
    const QString blocked = dir.filePath(QStringLiteral("folder-in-the-way"));
    // A directory under the chosen name can be neither appended to nor replaced by a text file, so
    // this export fails whatever rights the user has.
    QDir(dir.path()).mkdir(QStringLiteral("folder-in-the-way"));
    lib.prompts.fileNames = {blocked};
    lib.prompts.answers = {Answer::Yes, Answer::Yes};
    probe(form).commands().action(Command::Export)->trigger();
    QVERIFY(lib.prompts.asked.last().english.startsWith(QStringLiteral("The document could not be exported to ") +
                                                        blocked));
    QVERIFY(lib.panel(0) != QStringLiteral("The selected document has been exported..."));
    QVERIFY(lib.close());
}

void TestExchange::importIntoTheCurrentOrANewDocument()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.txt"));
    fixtures::writeAll(file, "a\r\nb\r\nc\r\n");
    Library lib({{"C", "Files", "One", "xSELy"}});
    TMainForm& form = lib.start();
    QAction* importCommand = probe(form).commands().action(Command::ImportText);
    lib.open(lib.node("C", "Files", 0));

    // Into the current document, after the selection, which stays.
    probe(form).SynEdit1()->setSelection(0, 1, 0, 4);
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::Yes};
    importCommand->trigger();
    // The text a\nb\nc\n goes in behind SEL, which ends at column 4, with a line break added on
    // either side. As it ends in a break itself, an empty line is left before y.
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("xSEL\na\nb\nc\n\ny"));
    QVERIFY(probe(form).session().documentChanged());
    QCOMPARE(lib.panel(0), QStringLiteral("Import document completely..."));
    probe(form).session().post();
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("xSEL\na\nb\nc\n\ny"));

    // Into a new document beside the selected one.
    lib.prompts.fileNames = {file};
    lib.prompts.answers = {Answer::No};
    importCommand->trigger();
    QCOMPARE(probe(form).session().boundId(), qint64(2));
    // The same two line breaks are added in an empty document, although there is nothing to part
    // the text from.
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("\na\nb\nc\n\n"));
    // The new document is listed ahead of One, so index 0 now names it.
    QCOMPARE(lib.node("C", "Files", 0)->text(0), QStringLiteral("New document"));

    // A missing file, and a locked document, are said and change nothing.
    const int asked = lib.prompts.asked.size();
    lib.prompts.fileNames = {dir.filePath(QStringLiteral("none.txt"))};
    importCommand->trigger();
    QCOMPARE(lib.prompts.asked.at(asked).english, QStringLiteral("The file is not existent."));
    probe(form).documentView().setLocked(true);
    importCommand->trigger();
    QCOMPARE(lib.prompts.asked.at(asked + 1).english, QStringLiteral("The document has been locked."));
    // Two imports and the missing file make three dialogs. The lock is checked before a file is
    // asked for, so it adds none.
    QCOMPARE(lib.prompts.fileDialogs, 3);
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestExchange::popWindowDropIsWrittenAtOnce()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    TextExchange& exchange = probe(form).textExchange();
    lib.open(lib.node("C", "Files", 0));
    probe(form).SynEdit1()->setCaretOffset(1);
    exchange.dropOnPopWindow(QStringLiteral("abc"));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("x\nabc\n"));
    // The database holds the text without a call to post(), yet the session still counts the
    // document as changed.
    QCOMPARE(fixtures::contentOf(lib.dbPath(), 1), QStringLiteral("x\nabc\n"));
    QVERIFY(probe(form).session().documentChanged());

    // The lock ignores drops on the pop window, but not on the editor.
    probe(form).documentView().setLocked(true);
    exchange.dropOnPopWindow(QStringLiteral("ignored"));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("x\nabc\n"));
    // The selection covers the x. The dropped text must land in front of it and not replace it,
    // even while the editor is read-only.
    probe(form).SynEdit1()->setSelection(0, 0, 0, 1);
    exchange.dropOnEditor(QStringLiteral("in front "));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("in front x\nabc\n"));
    QVERIFY(probe(form).SynEdit1()->isReadOnly());
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestExchange::onlyPlainTextIsTaken()
{
    QMimeData text;
    text.setText(QStringLiteral("snippet"));
    QVERIFY(TMyDropTarget::acceptsText(&text));
    // Dragged files can carry their path as text as well. The local URL has to decide, or the path
    // would be inserted like a snippet.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    files.setText(QStringLiteral("/tmp/a.txt"));
    QVERIFY(!TMyDropTarget::acceptsText(&files));
    // QMimeData can offer URLs as text too, so asking it merely whether it has text is not enough
    // to turn down a bare link.
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/"))});
    QVERIFY(!TMyDropTarget::acceptsText(&link));
    QMimeData linkWithText;
    linkWithText.setUrls({QUrl(QStringLiteral("https://example.org/"))});
    linkWithText.setText(QStringLiteral("example"));
    QVERIFY(TMyDropTarget::acceptsText(&linkWithText));
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QVERIFY(!TMyDropTarget::acceptsText(&image));
}

// QTEST_MAIN sets up an application object with a GUI, which the main window needs. The moc
// include has to stay, because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestExchange)
#include "test_exchange.moc"
