#include "common/Fixtures.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "common/Unprivileged.h"
#include "search/QuickFind.h"
#include "search/QuickFindModel.h"
#include "settings/Skins.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "shell/StatusPanels.h"
#include "store/CatalogueTree.h"
#include "store/ContentIndex.h"
#include "store/DocumentSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using Status = ContentIndex::Status;

namespace {

constexpr int kWait = 30000;

struct Document
{
    QString syntax;
    QString kind;
    QString title;
    QString keywords;
    QString content;
};

QList<Document> documents()
{
    QList<Document> docs{
        {"C", "Files", "Open a file", "io file", "FILE *f = fopen(path, \"r\");\nfclose(f);"},
        {"C", "Misc", "Linked list", "list", "struct node { int value; };\n// walk the list, join the nodes\n"},
        {"Query", "Joins", "Inner join", "join", "SELECT * FROM a\r\nINNER JOIN b ON a.id = b.id;"},
        {"Query", "Files", "Load a file", "io", "LOAD DATA INFILE 'x';"},
        {"Notes", "Other", "快速排序", "排序 算法", "def quick_sort(a):\n    # 快速排序的实现\n"},
        {"C", "Files", "Open sockets", "", "socket(AF_INET, SOCK_STREAM, 0);\n/* open a file descriptor */"},
    };
    for (int i = 1; i <= 12; ++i)
        docs.append({"Notes", "Other", QStringLiteral("Note %1").arg(i, 2, 10, QLatin1Char('0')), "",
                     QStringLiteral("note %1\nshared text").arg(i)});
    return docs;
}

void makeLibrary(const QString& path)
{
    DocumentStore::createEmpty(path);
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadWrite);
    for (const Document& d : documents()) {
        auto insert = db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES(?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, d.keywords).bind(2, d.syntax).bind(3, d.kind).bind(4, d.title).bind(5, d.content);
        insert.run();
    }
    db.close();
}

// The catalogue's order: C (Files, Misc), Query (Joins, Files), Notes (Other).
int rank(const QString& syntax, const QString& kind)
{
    const QStringList order{"C/Files", "C/Misc", "Query/Joins", "Query/Files", "Notes/Other"};
    const qsizetype at = order.indexOf(syntax + u'/' + kind);
    return at < 0 ? 1000 : static_cast<int>(at);
}

// A library and a session on it, as the main window holds them, with the Quick Find model.
class Library
{
public:
    Library() { makeLibrary(path()); }
    QString path() const { return dir.filePath(QStringLiteral("lib.dat")); }
    bool open() { return prompts.report(session.open(path())) && session.contentIndex().waitUntilSettled(kWait); }
    QStringList titles() const
    {
        QStringList result;
        for (int i = 0; i < model.rowCount(); ++i)
            result << model.index(i).data().toString();
        return result;
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    DocumentSession session;
    QuickFindModel model{session.documents(), rank};
};

QString clipboard(QClipboard::Mode mode = QClipboard::Clipboard)
{
    return QGuiApplication::clipboard()->text(mode);
}

// A start directory with a small catalogue and the library, and the main window on it.
class Program
{
public:
    Program()
    {
        fixtures::writeAll(dir.filePath(QStringLiteral("Codicarta.ini")),
                           "[Option]\n[Main]\nLanguage=English\nSkin=WinXP\nReadOnly=0\nWordWrap=1\nSplitterLeft=220\n"
                           "PopWindowTop=205\nPopWindowLeft=666\n[Database]\nDatabase=lib.dat\n"
                           "SelectLanguage=Auto Select\n");
        fixtures::writeAll(dir.filePath(QStringLiteral("Syntax.ini")),
                           "[Syntax]\n"
                           "Language[ 0]=C\nSynColor[ 0]=C/C++\nKind[ 0][ 0]=Files\nKind[ 0][ 1]=Misc\n"
                           "Language[ 1]=Query\nSynColor[ 1]=SQL\nKind[ 1][ 0]=Joins\nKind[ 1][ 1]=Files\n");
        fixtures::copyShippedColours(dir.path());
        makeLibrary(dir.filePath(QStringLiteral("lib.dat")));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        form = std::make_unique<TMainForm>(prompts, dir.path());
        form->FormCreate();
        QDir::setCurrent(previous);
    }
    ~Program()
    {
        prompts.answers = {Answer::No};
        form->close();
    }
    QuickFindWindow& window() const { return *probe(*form).QuickFindForm(); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TMainForm> form;
};

} // namespace

class TestQuickFind : public QObject
{
    Q_OBJECT

private slots:
    void wordsFindTitlesFirst_data();
    void wordsFindTitlesFirst();
    void findsWithoutTheIndex_data() { wordsFindTitlesFirst_data(); }
    void findsWithoutTheIndex();
    void rowsTellWhereTheWordsAre();
    void readOnlyLibraryIsSearched();
    void keysCopyAndClose();
    void openedFromTheTrayAndShownInTheTree();
};

void TestQuickFind::wordsFindTitlesFirst_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // Titles first, in the catalogue's order; then keywords and texts.
    QTest::newRow("titles, then a text") << "file" << QStringList{"Open a file", "Load a file", "Open sockets"};
    QTest::newRow("title ahead of an earlier place") << "JOIN" << QStringList{"Inner join", "Linked list"};
    // A title that begins with the words comes before one that only holds them.
    QTest::newRow("beginning of a title first") << "note 1" << QStringList{"Note 10", "Note 11", "Note 12", "Note 01"};
    // Every word, each in the title, the keywords or the text.
    QTest::newRow("words in title and text") << "list walk" << QStringList{"Linked list"};
    QTest::newRow("words in one text") << "walk  node" << QStringList{"Linked list"};
    QTest::newRow("a word missing") << "walk zebra" << QStringList{};
    QTest::newRow("quotes are characters") << "\"r\"" << QStringList{"Open a file"};
    QTest::newRow("Chinese title and keywords") << "排序" << QStringList{"快速排序"};
    QTest::newRow("Chinese text") << "排序的实现" << QStringList{"快速排序"};
    QTest::newRow("case of a text") << "QUICK_SORT" << QStringList{"快速排序"};
    // One or two characters find titles and keywords, never a text.
    QTest::newRow("one character") << "k" << QStringList{"Open sockets", "Linked list"};
    QTest::newRow("two characters in keywords") << "io" << QStringList{"Open a file", "Load a file"};
    QTest::newRow("two Chinese characters of a text") << "实现" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blank") << "  \t" << QStringList{};
    // At most ten, titles first.
    QTest::newRow("more than ten") << "note" << QStringList{"Note 01", "Note 02", "Note 03", "Note 04", "Note 05",
                                                            "Note 06", "Note 07", "Note 08", "Note 09", "Note 10"};
    QTest::newRow("ten from texts") << "shared text"
                                    << QStringList{"Note 01", "Note 02", "Note 03", "Note 04", "Note 05",
                                                   "Note 06", "Note 07", "Note 08", "Note 09", "Note 10"};
}

void TestQuickFind::wordsFindTitlesFirst()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    Library lib;
    QVERIFY(lib.open());
    QCOMPARE(lib.session.contentIndex().status(), Status::Ready);
    // The look-up leaves the data set's filter and current record alone.
    DocumentDataSet& set = lib.session.documents();
    set.setFilter(DocumentDataSet::Filter::byKeyword(QStringLiteral("Note 05")));
    QVERIFY(lib.model.setQuery(query));
    QCOMPARE(lib.titles(), expected);
    QCOMPARE(lib.model.query(), query);
    QCOMPARE(set.recordCount(), 1);
    QCOMPARE(set.current()->title, QStringLiteral("Note 05"));
    lib.session.close();
}

void TestQuickFind::findsWithoutTheIndex()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    Library lib;
    QVERIFY(lib.open());
    // While the index is not in step, the texts are read from the library: the answer is the same.
    lib.session.contentIndex().release();
    QVERIFY(lib.session.contentIndex().status() != Status::Ready);
    QVERIFY(lib.model.setQuery(query));
    QCOMPARE(lib.titles(), expected);
    lib.session.close();
}

void TestQuickFind::rowsTellWhereTheWordsAre()
{
    Library lib;
    QVERIFY(lib.open());
    QVERIFY(lib.model.setQuery(QStringLiteral("inner join")));
    QCOMPARE(lib.model.rowCount(), 1);
    const QModelIndex row = lib.model.index(0);
    QCOMPARE(row.data(QuickFindModel::LanguageRole).toString(), QStringLiteral("Query"));
    QCOMPARE(row.data(QuickFindModel::CategoryRole).toString(), QStringLiteral("Joins"));
    QVERIFY(row.data(QuickFindModel::ByTitleRole).toBool());
    // The line that holds every word, without its line end.
    QCOMPARE(lib.model.lineAt(0), QStringLiteral("INNER JOIN b ON a.id = b.id;"));
    QCOMPARE(lib.model.textAt(0), QStringLiteral("SELECT * FROM a\r\nINNER JOIN b ON a.id = b.id;"));

    const QStringList words{"walk", "node"};
    QCOMPARE(QuickFindModel::matchingLine(QStringLiteral("struct node {};\n// walk\n"), words),
             QStringLiteral("struct node {};")); // no line holds both: the first with one
    QCOMPARE(QuickFindModel::matchingLine(QStringLiteral("\n  \nfirst\nsecond"), QStringList{"zzz"}),
             QStringLiteral("first")); // a title match: the first line that is not blank
    QCOMPARE(QuickFindModel::matchingLine(QStringLiteral("a\nWALK NODE\nnode"), words), QStringLiteral("WALK NODE"));

    // An edit not yet written is what a copy takes.
    QVERIFY(lib.session.bind(3));
    lib.session.documents().setPendingContent(QStringLiteral("SELECT 2; -- inner join"));
    QVERIFY(lib.model.setQuery(QStringLiteral("inner join")));
    QCOMPARE(lib.model.textAt(0), QStringLiteral("SELECT 2; -- inner join"));
    lib.session.close();
}

void TestQuickFind::readOnlyLibraryIsSearched()
{
    RUN_UNPRIVILEGED();
    Library lib;
    const QByteArray before = fixtures::readAll(lib.path());
    {
        fixtures::ReadOnlyFolder readOnly(lib.dir.path());
        QVERIFY(readOnly.applied());
        QVERIFY(lib.open());
        QVERIFY(lib.session.store().isReadOnly());
        QVERIFY(lib.model.setQuery(QStringLiteral("file")));
        QCOMPARE(lib.titles(), (QStringList{"Open a file", "Load a file", "Open sockets"}));
        QCOMPARE(lib.model.textAt(2), QStringLiteral("socket(AF_INET, SOCK_STREAM, 0);\n/* open a file descriptor */"));
        lib.session.close();
    }
    QCOMPARE(fixtures::readAll(lib.path()), before);
}

void TestQuickFind::keysCopyAndClose()
{
    Library lib;
    QVERIFY(lib.open());
    QuickFindWindow window(lib.model);
    window.setUiLanguage(UiLanguage::Chinese);
    QCOMPARE(window.windowTitle(), QStringLiteral("快速查找 - Codicarta"));
    window.setUiLanguage(UiLanguage::English);
    QCOMPARE(window.windowTitle(), QStringLiteral("Quick Find - Codicarta"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QSignalSpy shown(&window, &QuickFindWindow::showRequested);
    QClipboard* clip = QGuiApplication::clipboard();

    // Enter copies the whole text of the chosen document and closes.
    window.open();
    QVERIFY(window.isVisible());
    QTest::keyClicks(window.edit(), QStringLiteral("file"));
    QCOMPARE(lib.titles(), (QStringList{"Open a file", "Load a file", "Open sockets"}));
    QCOMPARE(window.list()->currentIndex().row(), 0);
    QTest::keyClick(window.edit(), Qt::Key_Down);
    QTest::keyClick(window.edit(), Qt::Key_Down);
    QTest::keyClick(window.edit(), Qt::Key_Down); // stays on the last row
    QTest::keyClick(window.edit(), Qt::Key_Up);
    QTest::keyClick(window.edit(), Qt::Key_Return);
    QVERIFY(!window.isVisible());
    QCOMPARE(clipboard(), QStringLiteral("LOAD DATA INFILE 'x';"));
    if (clip->supportsSelection())
        QCOMPARE(clipboard(QClipboard::Selection), QStringLiteral("LOAD DATA INFILE 'x';"));

    // The next opening keeps the words, selected: typing replaces them.
    window.open();
    QCOMPARE(window.edit()->text(), QStringLiteral("file"));
    QCOMPARE(window.edit()->selectedText(), QStringLiteral("file"));
    QCOMPARE(lib.model.rowCount(), 3);
    QCOMPARE(window.list()->currentIndex().row(), 0);
    QTest::keyClicks(window.edit(), QStringLiteral("walk"));
    QCOMPARE(lib.titles(), QStringList{"Linked list"});
    // Ctrl+Enter copies the matching line alone.
    QTest::keyClick(window.edit(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(clipboard(), QStringLiteral("// walk the list, join the nodes"));

    // Nothing found: Enter copies nothing and the window stays; Esc closes it.
    window.open();
    QTest::keyClicks(window.edit(), QStringLiteral("zebra"));
    QCOMPARE(lib.model.rowCount(), 0);
    QTest::keyClick(window.edit(), Qt::Key_Return);
    QVERIFY(window.isVisible());
    QCOMPARE(clipboard(), QStringLiteral("// walk the list, join the nodes"));
    QTest::keyClick(window.edit(), Qt::Key_Escape);
    QVERIFY(!window.isVisible());
    QCOMPARE(shown.count(), 0);

    // Shift+Enter asks for the document in the main window, copying nothing.
    window.open();
    window.edit()->insert(QStringLiteral("排序")); // typed through an input method
    QTest::keyClick(window.edit(), Qt::Key_Enter, Qt::ShiftModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toLongLong(), qint64(5));
    QCOMPARE(clipboard(), QStringLiteral("// walk the list, join the nodes"));
    lib.session.close();
}

void TestQuickFind::openedFromTheTrayAndShownInTheTree()
{
    Program program;
    TMainForm& form = *program.form;
    QuickFindWindow& window = program.window();
    // Asked for before the window's first paint (and a login): it opens once that is done.
    form.openQuickFind();
    QVERIFY(!window.isVisible());
    probe(form).FirstPaintTasks();
    QVERIFY(window.isVisible());
    window.hide();

    // The tray menu's entry; the window takes the skin and the language of the main window.
    QAction* entry = probe(form).commands().action(Command::QuickFind);
    QCOMPARE(entry->objectName(), QStringLiteral("QuickFind1"));
    QVERIFY(probe(form).commands().menu(Place::TrayMenu)->actions().contains(entry));
    QVERIFY(entry->isEnabled());
    probe(form).ApplyUiLanguage(UiLanguage::Chinese);
    QCOMPARE(entry->text(), QStringLiteral("快速查找(&Q)"));
    // The window's own ground (its margin) shows the skin's colour.
    const auto ground = [&window] { return window.grab().toImage().pixelColor(3, 3); };
    const QColor plain = ground();
    probe(form).skins().ApplySkin(skins::DeepBlue);
    QCOMPARE(window.styleSheet(), skins::styleSheet(skins::DeepBlue));
    QVERIFY(ground() != plain);
    probe(form).HideToTray();
    entry->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("快速查找 - Codicarta"));

    // Shift+Enter: the main window comes back with the document's node current and open.
    QTest::keyClicks(window.edit(), QStringLiteral("load"));
    QTest::keyClick(window.edit(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(!window.isVisible());
    QVERIFY(form.isVisible());
    QCOMPARE(probe(form).suiPageControl1()->currentIndex(), 0);
    QCOMPARE(CatalogueTree::documentIdOf(probe(form).TreeView1()->currentItem()), qint64(4));
    QCOMPARE(probe(form).session().boundId(), qint64(4));

    // A document the tree files nowhere (a catalogue without categories): the status bar says why.
    probe(form).catalogue().clear();
    probe(form).catalogueTree().BuildCatalogueTree();
    entry->trigger();
    window.edit()->setText(QStringLiteral("Note 03"));
    QTest::keyClick(window.edit(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(probe(form).session().boundId(), qint64(4));
    QVERIFY(probe(form).StatusBar1()->panelText(StatusPanel::Message).contains(QStringLiteral("“Note 03”")));
    QVERIFY(program.prompts.errors.isEmpty());
}

QTEST_MAIN(TestQuickFind)
#include "test_quickfind.moc"
