#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "editor/HighlighterTable.h"
#include "editor/SynColorFile.h"
#include "editor/SyntaxSelection.h"
#include "exchange/RecentList.h"
#include "settings/ViewToggles.h"
#include "shell/Commands.h"
#include "shell/PopBtn.h"

#include <QAction>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

// What the program keeps between runs: the settings file, the colour file, the recent list and the
// view switches.
class TestPersistence : public QObject
{
    Q_OBJECT

private slots:
    void settingsComeBackAfterARestart();
    void colourFileRoundTrip();
    void colourFileIsReadByPosition();
    void missingColourFileFallsBackToTheDefault();
    void recentListKeepsTheNewestNine();
    void togglesFollowTheElement();
};

void TestPersistence::settingsComeBackAfterARestart()
{
    Library lib({{"C", "Files", "One", "first"}, {"Query", "Joins", "Two", "second"}});
    Settings wanted;
    wanted.database = QStringLiteral("lib.dat");
    wanted.skin = QStringLiteral("BlueGlass");
    wanted.readOnly = true;
    wanted.wordWrap = false;
    wanted.popWindowTop = 120;
    wanted.popWindowLeft = 130;
    wanted.selectLanguage = QStringLiteral("Python");
    wanted.autoSave = true;
    wanted.saveMinute = 0;
    wanted.document = 1;
    wanted.position = -1;
    wanted.toolBar = false;
    wanted.popWindow = false;
    wanted.recently = false;
    wanted.views[Settings::EditorStyle].fontName = QStringLiteral("DejaVu Sans Mono");
    wanted.views[Settings::EditorStyle].fontSize = 11;
    wanted.views[Settings::TitleViewStyle].backColor = -2147483633;
    wanted.recent[0] = QStringLiteral("&1 Two");
    settingsfile::write(lib.dir.filePath(QStringLiteral("Codicarta.ini")), wanted);

    TMainForm& form = lib.start();
    QVERIFY(probe(form).documentView().isLocked());
    QVERIFY(probe(form).commands().isChecked(Command::ReadOnly));
    QCOMPARE(probe(form).SynEdit1()->wrapMode(), QsciScintilla::WrapNone);
    QVERIFY(probe(form).commands().isChecked(Command::Skin, 4));
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    QCOMPARE(probe(form).syntaxSelection().selection(), QStringLiteral("Python"));
    QVERIFY(!probe(form).documentView().autoSaveTimer()->isActive()); // AutoSave 1 with 0 minutes starts no timer
    QVERIFY(probe(form).commands().toolBar(Place::MainToolBar)->isHidden());
    QVERIFY(!probe(form).commands().isChecked(Command::ToggleToolBar));
    QVERIFY(probe(form).PopForm()->isHidden());
    QVERIFY(!probe(form).commands().action(Command::TogglePopWindow, 0)->isChecked());
    QVERIFY(!probe(form).commands().action(Command::TogglePopWindow, 1)->isChecked());
    QCOMPARE(probe(form).PopForm()->pos(), QPoint(130, 120));
    QCOMPARE(probe(form).SynEdit1()->editorFont().family(), QStringLiteral("DejaVu Sans Mono"));
    // The first recent entry is shown again.
    QCOMPARE(probe(form).session().boundId(), qint64(2));
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("second"));

    QVERIFY(lib.close());
    const settingsfile::ReadResult back = settingsfile::read(lib.dir.filePath(QStringLiteral("Codicarta.ini")));
    Settings expected = wanted;
    expected.place = back.settings.place;
    expected.xy = back.settings.xy;
    QCOMPARE(back.settings, expected);
}

void TestPersistence::colourFileRoundTrip()
{
    HighlighterTable table;
    const int cpp = table.indexOfObjectName(QStringLiteral("Cpp"));
    const int text = table.indexOfObjectName(QStringLiteral("Normaltext"));
    const int css = table.indexOfObjectName(QStringLiteral("Css"));
    table.setAttribute(cpp, TokenClass::Symbol, {-2147483619, syncolor::None, true, false, true, true});
    table.setAttribute(table.indexOfObjectName(QStringLiteral("Cobol")), TokenClass::String,
                       {syncolor::rgb(1, 2, 3), -2147483640, false, true, false, false});
    table.setAttribute(text, TokenClass::Text,
                       {syncolor::rgb(9, 9, 9), syncolor::rgb(8, 8, 8), true, true, true, true});
    table.setAttribute(css, TokenClass::Comment,
                       {syncolor::rgb(7, 7, 7), syncolor::rgb(7, 7, 7), true, true, true, true});
    const QByteArray written = syncolorfile::serialize(table);
    QCOMPARE(written.count('\n'), syncolorfile::LineCount);

    HighlighterTable back;
    syncolorfile::parse(back, written);
    for (int i = 0; i < back.count(); ++i) {
        for (int c = 0; c < TokenClassCount; ++c) {
            const auto tokenClass = TokenClass(c);
            const bool notRead = (i == text && tokenClass == TokenClass::Text) || i == css;
            if (!notRead)
                QCOMPARE(back.at(i).attribute(tokenClass), table.at(i).attribute(tokenClass));
        }
    }
    // The Text class of the last block and the Css highlighter are never read back.
    QCOMPARE(back.at(text).attribute(TokenClass::Text), HighlighterTable().at(text).attribute(TokenClass::Text));
    QCOMPARE(back.at(css).attribute(TokenClass::Comment), HighlighterTable().at(css).attribute(TokenClass::Comment));

    // The shipped default file is what the built-in colours write.
    QFile shipped(QStringLiteral(SHIPPED_DATA_DIR "/default/SynColor.ini"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(shipped.readAll(), syncolorfile::serialize(HighlighterTable()));
}

void TestPersistence::colourFileIsReadByPosition()
{
    HighlighterTable table;
    QByteArray file = syncolorfile::serialize(table);
    // Background and Foreground of the first class swapped by hand, a word where a number belongs in the
    // second, CR LF line ends throughout: values are taken by position and unreadable ones keep theirs.
    file.replace("Comment\nBackground=536870911\nForeground=32768\n",
                 "Comment\nForeground=32768\nBackground=536870911\n");
    const int identifier = file.indexOf("Identifier\nBackground=") + 22;
    file.replace(identifier, 9, "blue12345");
    file.replace("\n", "\r\n");
    const int cpp = table.indexOfObjectName(QStringLiteral("Cpp"));
    const HighlighterAttribute before = table.at(cpp).attribute(TokenClass::Identifier);
    syncolorfile::parse(table, file);
    QCOMPARE(table.at(cpp).attribute(TokenClass::Comment).background, 32768);
    QCOMPARE(table.at(cpp).attribute(TokenClass::Comment).foreground, syncolor::None);
    QCOMPARE(table.at(cpp).attribute(TokenClass::Identifier).background, before.background);
    // Everything after the damaged value still lands in its place.
    QCOMPARE(table.at(table.indexOfObjectName(QStringLiteral("Java"))).attribute(TokenClass::Comment),
             HighlighterTable().at(table.indexOfObjectName(QStringLiteral("Java"))).attribute(TokenClass::Comment));
}

void TestPersistence::missingColourFileFallsBackToTheDefault()
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    HighlighterTable table;
    const int java = table.indexOfObjectName(QStringLiteral("Java"));
    table.setAttribute(java, TokenClass::Key, {1, 2, true, true, true, true});
    // No shipped data folder to fall back on.
    QTemporaryDir noData;
    const QByteArray dataDir = qgetenv("CODICARTA_DATA_DIR");
    qputenv("CODICARTA_DATA_DIR", QFile::encodeName(noData.path()));
    QVERIFY(syncolorfile::LoadSynColor(table, dir.path(), QStringLiteral("SynColor.ini"), prompts));
    QCOMPARE(prompts.asked.size(), 2); // the file and the default file are both lost
    QCOMPARE(prompts.asked.at(0).english, QStringLiteral("Configuration file SynColor.ini lost."));
    QCOMPARE(prompts.asked.at(0).chinese, QStringLiteral("配置文件SynColor.ini 丢失"));
    QCOMPARE(table.at(java).attribute(TokenClass::Key).foreground, 2); // kept what it had

    // A folder copied without default/: the shipped copy serves, and the one lost file is the only word.
    qputenv("CODICARTA_DATA_DIR", SHIPPED_DATA_DIR);
    QVERIFY(syncolorfile::LoadSynColor(table, dir.path(), QStringLiteral("SynColor.ini"), prompts));
    qputenv("CODICARTA_DATA_DIR", dataDir);
    QCOMPARE(prompts.asked.size(), 3);
    QCOMPARE(table.at(java).attribute(TokenClass::Key), HighlighterTable().at(java).attribute(TokenClass::Key));
    table.setAttribute(java, TokenClass::Key, {1, 2, true, true, true, true});

    // The folder given is read, wherever the process happens to be.
    QDir(dir.path()).mkdir(QStringLiteral("default"));
    QFile::copy(QStringLiteral(SHIPPED_DATA_DIR "/default/SynColor.ini"),
                dir.filePath(QStringLiteral("default/SynColor.ini")));
    QVERIFY(syncolorfile::LoadSynColor(table, dir.path(), QStringLiteral("SynColor.ini"), prompts));
    QCOMPARE(prompts.asked.size(), 4);
    QCOMPARE(table.at(java).attribute(TokenClass::Key), HighlighterTable().at(java).attribute(TokenClass::Key));
    // A colour file that exists but cannot be read is not loaded, so that it is never written over.
    QDir(dir.path()).mkdir(QStringLiteral("SynColor.ini"));
    QVERIFY(!syncolorfile::LoadSynColor(table, dir.path(), QStringLiteral("SynColor.ini"), prompts));
}

void TestPersistence::recentListKeepsTheNewestNine()
{
    QList<Doc> docs;
    for (int i = 1; i <= 10; ++i)
        docs << Doc{"C", "Files", QStringLiteral("Doc %1").arg(i), QString::number(i)};
    docs << Doc{"Query", "Joins", "Doc 3", "again"} << Doc{"C", "Misc", "", "untitled"};
    Library lib(docs);
    TMainForm& form = lib.start();
    RecentList& recent = probe(form).recentList();
    for (int i = 0; i < 10; ++i)
        lib.open(lib.node("C", "Files", i));
    QStringList captions = recent.captions();
    QCOMPARE(captions.first(), QStringLiteral("&1 Doc 10"));
    QCOMPARE(captions.last(), QStringLiteral("&9 Doc 2"));
    // A title already listed keeps its place.
    lib.open(lib.node("C", "Files", 4));
    QCOMPARE(recent.captions(), captions);

    // An entry opens every document of its title in catalogue order; the last one stays.
    probe(form).commands().action(Command::Recent, 7)->trigger(); // "&8 Doc 3"
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("again"));
    QCOMPARE(probe(form).TreeView1()->currentItem(), lib.node("Query", "Joins", 0));
    // An unfilled entry looks for an empty title.
    recent.setCaptions({QStringLiteral("&1")});
    probe(form).commands().action(Command::Recent, 0)->trigger();
    QCOMPARE(probe(form).SynEdit1()->text(), QStringLiteral("untitled"));
    lib.prompts.answers = {Answer::No};
    QVERIFY(lib.close());
}

void TestPersistence::togglesFollowTheElement()
{
    Library lib({{"C", "Files", "One", "x"}});
    TMainForm& form = lib.start();
    ViewToggles& toggles = probe(form).viewToggles();
    const Command commands[] = {Command::ToggleToolBar,   Command::ToggleStatusBar,   Command::ToggleTitleView,
                                Command::TogglePopWindow, Command::ToggleLineNumbers, Command::ToggleRecently};
    for (int e = 0; e < ViewToggles::Count; ++e) {
        const auto element = static_cast<ViewToggles::Element>(e);
        const bool before = toggles.isShown(element);
        probe(form).commands().action(commands[e])->trigger();
        QCOMPARE(toggles.isShown(element), !before);
        QCOMPARE(probe(form).commands().isChecked(commands[e]), !before);
        probe(form).commands().action(commands[e])->trigger();
        QCOMPARE(toggles.isShown(element), before);
        QCOMPARE(probe(form).commands().isChecked(commands[e]), before);
    }
    // A mark that drifted from its element is put right by the first toggle; both Pop Window items follow.
    probe(form).commands().setChecked(Command::TogglePopWindow, true);
    QVERIFY(probe(form).PopForm()->isHidden());
    probe(form).commands().action(Command::TogglePopWindow, 1)->trigger(); // the tray menu's
    QVERIFY(!probe(form).PopForm()->isHidden());
    QVERIFY(probe(form).commands().isChecked(Command::TogglePopWindow, 0));
    QVERIFY(probe(form).commands().isChecked(Command::TogglePopWindow, 1));
    QVERIFY(lib.close());
}

QTEST_MAIN(TestPersistence)
#include "test_persistence.moc"
