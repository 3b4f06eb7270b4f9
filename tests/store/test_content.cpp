#include "common/Fixtures.h"
#include "common/ScriptedPrompts.h"
#include "common/Unprivileged.h"
#include "exchange/LibraryFiles.h"
#include "store/ContentIndex.h"
#include "store/ContentIndexFile.h"
#include "store/DocumentSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

using Filter = DocumentDataSet::Filter;
using Ids = QList<qint64>;
using Status = ContentIndex::Status;

namespace {

constexpr int kWait = 30000;

// Titles say nothing of the texts, so that only a text can match.
QList<fixtures::Doc> scripts()
{
    return {
        {"C", "Files", "D1", "Hello World, hello again"},
        {"C", "Files", "D2", "Crème BRÛLÉE au café"},
        {"C", "Files", "D3", "Καλημέρα ΚΌΣΜΕ, ο λόγος"},
        {"C", "Files", "D4", "Привет, МИР!"},
        {"C", "Files", "D5", "中文搜索功能，简体中文。"},
        {"C", "Files", "D6", "100% of a_b: it's \"quoted\" in C:\\path\\file"},
        {"C", "Files", "D7", "abc then bcd"},
        {"C", "Files", "D8", "\U00010400\U00010401\U00010402 Deseret"},
        {"C", "Files", "D9", "plain text with xyzzy"},
        {"C", "Files", "D10", ""},
    };
}

Ids ids(const DocumentDataSet& set)
{
    Ids result;
    for (int i = 0; i < set.recordCount(); ++i)
        result << set.row(i).id;
    return result;
}

// A library folder and a session on it.
class Library
{
public:
    explicit Library(const QList<fixtures::Doc>& docs)
    {
        fixtures::makeStore(path(), docs);
        QObject::connect(&session, &DocumentSession::note, &session, [this](const QString& note) { notes << note; });
    }
    QString path() const { return dir.filePath(QStringLiteral("lib.dat")); }
    QString indexPath() const { return ContentIndex::indexPathFor(path()); }
    ContentIndex& index() { return session.contentIndex(); }
    // Opens as the window does: what came of it is told through prompts, which also answer the question
    // about a backup left by a run that did not close.
    bool open(const QString& file)
    {
        return prompts.report(session.open(file, [this](const QString& library) {
            return prompts.show(Text::RestoreLeftover, library) == Answer::Yes
                       ? DocumentStore::LeftoverBackup::Restore
                       : DocumentStore::LeftoverBackup::KeepChanges;
        }));
    }
    bool openReady() { return open(path()) && index().waitUntilSettled(kWait) && index().status() == Status::Ready; }
    Ids search(const QString& term, const QString& language = QString(), const QString& category = QString())
    {
        session.documents().setFilter(Filter::byContent(term, language, category));
        return ids(session.documents());
    }
    void edit(qint64 id, const QString& text)
    {
        QVERIFY(session.bind(id));
        session.documents().setPendingContent(text);
        session.post();
    }
    bool rebuilt() const
    {
        return std::any_of(notes.cbegin(), notes.cend(), [](const QString& n) { return n.startsWith(u"Indexing"); });
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    DocumentSession session;
    QStringList notes;
};

// Writes into the library beside the session, as a merge of another library does.
qint64 insertBehind(const QString& path, const QString& title, const QString& content)
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadWrite);
    auto insert =
        db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES('', 'C', 'Files', ?1, ?2)");
    insert.bind(1, title).bind(2, content);
    insert.run();
    const qint64 id = db.lastInsertId();
    db.close();
    return id;
}

// The text the index file holds for a document, as folded.
QString indexedText(const QString& index, qint64 id)
{
    sqlite::Database db;
    db.open(index, sqlite::Database::Mode::ReadWrite);
    db.exec("PRAGMA locking_mode=EXCLUSIVE");
    auto read = db.prepare("SELECT body FROM folded WHERE id = ?1");
    read.bind(1, id);
    return read.step() ? read.text(0) : QStringLiteral("<none>");
}

} // namespace

class TestContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void termsMatchInEveryScript_data();
    void termsMatchInEveryScript();
    void termsMatchWithoutTheIndex_data() { termsMatchInEveryScript_data(); }
    void termsMatchWithoutTheIndex();
    void resultsFollowTheStore();
    void keywordsTitlesLanguagesAndOrder();
    void aCloseThatDidNotEndIsFollowed_data();
    void aCloseThatDidNotEndIsFollowed();
    void lostIndexIsRebuiltAndSearchesStayRight_data();
    void lostIndexIsRebuiltAndSearchesStayRight();
    void writesWhileRebuildingAreKept();
    void readOnlyFolderSearchesWithoutAnIndex();
    void switchingLibrariesFollowsEach();
    void mergeAndCompactionKeepTheIndexInStep();
    void largeTextsAreFoundAsAnyOther();
    void termsAreFoundAtEveryPlace();

private:
    std::unique_ptr<Library> scripts_; // the table's library, its index ready
};

void TestContent::initTestCase()
{
    scripts_ = std::make_unique<Library>(scripts());
    QVERIFY(scripts_->openReady());
}

void TestContent::cleanupTestCase()
{
    scripts_->session.close();
    QVERIFY(scripts_->prompts.errors.isEmpty());
}

void TestContent::termsMatchInEveryScript_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<Ids>("expected");
    QTest::newRow("ASCII") << "hello" << Ids{1};
    QTest::newRow("ASCII other case") << "WORLD" << Ids{1};
    QTest::newRow("accented Latin, lower") << "crème brûlée" << Ids{2};
    QTest::newRow("accented Latin, upper") << "CAFÉ" << Ids{2};
    QTest::newRow("Greek") << "καλημέρα" << Ids{3};
    QTest::newRow("Greek capitals with tonos") << "κόσμε" << Ids{3};
    QTest::newRow("Greek final sigma") << "ΛΌΓΟΣ" << Ids{3};
    QTest::newRow("Cyrillic") << "мир" << Ids{4};
    QTest::newRow("Cyrillic with punctuation") << "привет, мир!" << Ids{4};
    QTest::newRow("Chinese, one character") << "中" << Ids{5};
    QTest::newRow("Chinese, two characters") << "搜索" << Ids{5};
    QTest::newRow("Chinese, three characters") << "文搜索" << Ids{5};
    QTest::newRow("Chinese with full-width stop") << "简体中文。" << Ids{5};
    QTest::newRow("percent alone") << "%" << Ids{6};
    QTest::newRow("percent inside") << "0% o" << Ids{6};
    QTest::newRow("underscore alone") << "_" << Ids{6};
    QTest::newRow("underscore inside") << "A_B" << Ids{6};
    QTest::newRow("quote") << "it's" << Ids{6};
    QTest::newRow("double quotes") << "\"quoted\"" << Ids{6};
    QTest::newRow("backslash alone") << "\\" << Ids{6};
    QTest::newRow("backslashes inside") << "c:\\path\\" << Ids{6};
    QTest::newRow("one letter") << "H" << Ids{1, 6, 7, 9};
    QTest::newRow("one accented letter") << "É" << Ids{2};
    QTest::newRow("two letters") << "zZ" << Ids{9};
    QTest::newRow("two letters together") << "EX" << Ids{9};
    // Both letters are in a text, never side by side.
    QTest::newRow("two letters apart") << "xz" << Ids{};
    QTest::newRow("a letter and a blank") << "O " << Ids{1};
    QTest::newRow("three letters") << "bcd" << Ids{7};
    // Every trigram of the term is in the text, but not together.
    QTest::newRow("trigrams apart") << "abcd" << Ids{};
    // Characters beyond the basic plane fold too, and count as one character each.
    QTest::newRow("beyond the basic plane, one") << "\U00010428" << Ids{8};
    QTest::newRow("beyond the basic plane, three") << "\U00010428\U00010429\U0001042A" << Ids{8};
    QTest::newRow("nowhere") << "nothing here" << Ids{};
}

void TestContent::termsMatchInEveryScript()
{
    QFETCH(QString, term);
    QFETCH(Ids, expected);
    QCOMPARE(scripts_->index().status(), Status::Ready);
    QCOMPARE(scripts_->search(term), expected);
}

void TestContent::termsMatchWithoutTheIndex()
{
    QFETCH(QString, term);
    QFETCH(Ids, expected);
    // Without the index the documents themselves are read, with the same answers.
    scripts_->index().release();
    QCOMPARE(scripts_->search(term), expected);
}

void TestContent::resultsFollowTheStore()
{
    Library lib(
        {{"C", "Files", "One", "alpha text"}, {"C", "Misc", "Two", "beta text"}, {"Query", "Joins", "Three", "gamma"}});
    QVERIFY(lib.openReady());
    QCOMPARE(lib.search("TEXT"), (Ids{1, 2}));

    // Terms of one and two characters, once the texts were read for one: edits are followed.
    QCOMPARE(lib.search("x"), (Ids{1, 2}));
    QCOMPARE(lib.search("EX"), (Ids{1, 2}));
    lib.edit(3, QStringLiteral("gamma ex"));
    QCOMPARE(lib.search("x"), (Ids{1, 2, 3}));
    QCOMPARE(lib.search("ex"), (Ids{1, 2, 3}));
    lib.edit(3, QStringLiteral("gamma"));
    QCOMPARE(lib.search("x"), (Ids{1, 2}));
    QCOMPARE(lib.search("ex"), (Ids{1, 2}));

    // A saved edit: the old words are gone, the new ones found.
    lib.edit(1, QStringLiteral("delta words"));
    QCOMPARE(lib.search("alpha"), Ids{});
    QCOMPARE(lib.search("delta"), Ids{1});
    QVERIFY(lib.session.save(0));
    QCOMPARE(lib.search("delta"), Ids{1});
    QCOMPARE(lib.search("alpha"), Ids{});

    // Unsaved changes: an edit, a deletion, an added document, a drag to another category.
    lib.edit(2, QStringLiteral("epsilon"));
    QCOMPARE(lib.search("beta"), Ids{});
    QCOMPARE(lib.search("epsilon"), Ids{2});
    lib.session.deleteDocuments({3});
    QCOMPARE(lib.search("gamma"), Ids{});
    const qint64 added = lib.session.addDocument(QStringLiteral("Query"), QStringLiteral("Joins"));
    lib.edit(added, QStringLiteral("zeta"));
    QCOMPARE(lib.search("zeta"), Ids{added});
    lib.session.setField({1}, DocumentSession::Field::Kind, QStringLiteral("Misc"));
    QCOMPARE(lib.search("delta", "C", "Misc"), Ids{1});
    QCOMPARE(lib.search("delta", "C", "Files"), Ids{});

    // A merge that names what it wrote keeps the index in step.
    const qint64 merged = insertBehind(lib.path(), "Merged", "eta merged");
    lib.session.reopen({merged});
    QCOMPARE(lib.index().status(), Status::Ready);
    QCOMPARE(lib.search("eta merged"), Ids{merged});

    // Closing drops what was not saved; the index file follows at once, and is used without a rebuild.
    QVERIFY(lib.session.close());
    QCOMPARE(indexedText(lib.indexPath(), 2), QStringLiteral("beta text"));
    QCOMPARE(indexedText(lib.indexPath(), 3), QStringLiteral("gamma"));
    QCOMPARE(indexedText(lib.indexPath(), added), QStringLiteral("<none>"));
    lib.notes.clear();
    QVERIFY(lib.openReady());
    QVERIFY2(!lib.rebuilt(), qPrintable(lib.notes.join(u'\n')));
    QCOMPARE(lib.search("epsilon"), Ids{});
    QCOMPARE(lib.search("beta"), Ids{2});
    QCOMPARE(lib.search("gamma"), Ids{3});
    QCOMPARE(lib.search("zeta"), Ids{});
    QCOMPARE(lib.search("eta merged"), Ids{});
    QCOMPARE(lib.search("delta", "C", "Files"), Ids{1});

    // A change behind the session that names nothing has the index rebuilt; answers stay right.
    const qint64 unnamed = insertBehind(lib.path(), "Unnamed", "theta");
    lib.session.reopen();
    QCOMPARE(lib.index().status(), Status::Preparing);
    QCOMPARE(lib.search("theta"), Ids{unnamed});
    QVERIFY(lib.index().waitUntilSettled(kWait));
    QCOMPARE(lib.index().status(), Status::Ready);
    QCOMPARE(lib.search("theta"), Ids{unnamed});
    // Closing cannot be followed then: the next opening rebuilds, and the dropped document is gone.
    QVERIFY(lib.session.close());
    lib.notes.clear();
    QVERIFY(lib.openReady());
    QVERIFY(lib.rebuilt());
    QCOMPARE(lib.search("theta"), Ids{});
    QCOMPARE(lib.search("beta"), Ids{2});
    QVERIFY(lib.prompts.errors.isEmpty());
    lib.session.close();
}

void TestContent::keywordsTitlesLanguagesAndOrder()
{
    Library lib({{"Query", "Joins", "Joined", "needle in a join"},
                 {"C", "Files", "Needle title", "nothing"},
                 {"C", "Files", "Plain", "a NEEDLE"},
                 {"Notes", "Other", "Note", "needle"}});
    QVERIFY(lib.openReady());
    // Titles match as with the keyword alone; texts too; the language and category narrow.
    QCOMPARE(lib.search("needle"), (Ids{1, 2, 3, 4}));
    QCOMPARE(lib.search("needle", "c"), (Ids{2, 3}));
    QCOMPARE(lib.search("needle", "", "Other"), Ids{4});
    QCOMPARE(lib.search("needle", "Nope"), Ids{});
    // In the order given: here C before Notes before Query, documents of one place by id.
    const QStringList order{"C", "Notes", "Query"};
    lib.session.documents().setFilter(Filter::byContent(
        "needle", "", "", [&order](const QString& syntax, const QString&) { return int(order.indexOf(syntax)); }));
    QCOMPARE(ids(lib.session.documents()), (Ids{2, 3, 4, 1}));
    QCOMPARE(lib.session.documents().currentId(), 2);
    QVERIFY(lib.session.documents().locate(1));
    QCOMPARE(lib.session.documents().recordNumber(), 4);
    lib.session.close();
}

void TestContent::aCloseThatDidNotEndIsFollowed_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("found");
    // The next start offers the last saved state back: taken, or the changes kept (not saved).
    QTest::newRow("saved state restored") << Answer::Yes << "first";
    QTest::newRow("changes kept") << Answer::No << "second";
}

void TestContent::aCloseThatDidNotEndIsFollowed()
{
    QFETCH(Answer, answer);
    QFETCH(QString, found);
    Library lib({{"C", "Files", "One", "first"}});
    QVERIFY(lib.openReady());
    lib.edit(1, QStringLiteral("second"));
    lib.session.closeKeepingChanges(); // as a signal ends the program

    lib.prompts.answers = {answer};
    lib.notes.clear();
    QVERIFY(lib.openReady());
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(!lib.rebuilt());
    QCOMPARE(lib.search(found), Ids{1});
    QCOMPARE(lib.search(found == u"first" ? QStringLiteral("second") : QStringLiteral("first")), Ids{});

    // Closing now returns the file to the old saved state, and the index follows it too.
    QVERIFY(lib.session.close());
    QVERIFY(lib.openReady());
    QVERIFY(!lib.rebuilt());
    QCOMPARE(lib.search("first"), Ids{1});
    QCOMPARE(lib.search("second"), Ids{});
    lib.session.close();
}

void TestContent::lostIndexIsRebuiltAndSearchesStayRight_data()
{
    QTest::addColumn<QString>("loss");
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("overwritten") << "overwritten";
    QTest::newRow("cut short") << "cut short";
    QTest::newRow("another library's") << "another library's";
    QTest::newRow("library changed by another program") << "library changed";
}

void TestContent::lostIndexIsRebuiltAndSearchesStayRight()
{
    QFETCH(QString, loss);
    Library lib(scripts());
    QVERIFY(lib.openReady());
    QVERIFY(lib.session.close());
    QVERIFY(QFileInfo::exists(lib.indexPath()));

    QFile file(lib.indexPath());
    if (loss == u"deleted") {
        QVERIFY(file.remove());
    } else if (loss == u"overwritten" || loss == u"cut short") {
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (loss == u"cut short") {
            QVERIFY(file.resize(file.size() / 2));
        } else {
            QVERIFY(file.seek(100));
            file.write(QByteArray(8192, '\xff'));
        }
        file.close();
    } else if (loss == u"another library's") {
        Library other({{"C", "Files", "Other", "xyzzy and hello"}});
        QVERIFY(other.openReady());
        QVERIFY(other.session.close());
        QVERIFY(file.remove());
        QVERIFY(QFile::copy(other.indexPath(), lib.indexPath()));
    } else {
        insertBehind(lib.path(), "Added", "xyzzy added");
    }
    const Ids xyzzy = loss == u"library changed" ? Ids{9, 11} : Ids{9};

    lib.notes.clear();
    QVERIFY(lib.open(lib.path()));
    // Until the index is in step the documents are read: the answers are right all along.
    QCOMPARE(lib.search("xyzzy"), xyzzy);
    QCOMPARE(lib.search("文搜索"), Ids{5});
    QCOMPARE(lib.search("h"), (Ids{1, 6, 7, 9}));
    QVERIFY(lib.index().waitUntilSettled(kWait));
    QCOMPARE(lib.index().status(), Status::Ready);
    QVERIFY2(lib.rebuilt(), qPrintable(lib.notes.join(u'\n')));
    QVERIFY(lib.notes.last().startsWith(u"The index for Content search is ready"));
    QCOMPARE(lib.search("xyzzy"), xyzzy);
    QCOMPARE(lib.search("文搜索"), Ids{5});
    QCOMPARE(lib.search("h"), (Ids{1, 6, 7, 9}));
    QVERIFY(lib.prompts.errors.isEmpty());
    lib.session.close();
}

void TestContent::writesWhileRebuildingAreKept()
{
    Library lib(scripts());
    QVERIFY(lib.open(lib.path()));
    QCOMPARE(lib.index().status(), Status::Preparing); // no index yet: built in the background
    lib.edit(1, QStringLiteral("rewritten while indexing"));
    lib.session.deleteDocuments({9});
    QVERIFY(lib.index().waitUntilSettled(kWait));
    QCOMPARE(lib.index().status(), Status::Ready);
    QCOMPARE(lib.search("rewritten"), Ids{1});
    QCOMPARE(lib.search("hello"), Ids{});
    QCOMPARE(lib.search("xyzzy"), Ids{});
    lib.session.close();
}

void TestContent::readOnlyFolderSearchesWithoutAnIndex()
{
    RUN_UNPRIVILEGED();
    Library lib(scripts());
    fixtures::ReadOnlyFolder readOnly(lib.dir.path());
    QVERIFY(readOnly.applied());
    QVERIFY(lib.open(lib.path()));
    QVERIFY(lib.session.store().isReadOnly());
    QVERIFY(lib.index().waitUntilSettled(kWait));
    QCOMPARE(lib.index().status(), Status::Unavailable);
    QVERIFY(lib.notes.last().startsWith(u"No index for Content search can be kept beside"));
    QVERIFY(!QFileInfo::exists(lib.indexPath()));
    QCOMPARE(lib.search("文搜索"), Ids{5});
    QCOMPARE(lib.search("h"), (Ids{1, 6, 7, 9}));
    lib.session.close();
}

void TestContent::switchingLibrariesFollowsEach()
{
    Library lib({{"C", "Files", "One", "first"}});
    const QString other = lib.dir.filePath(QStringLiteral("other.dat"));
    fixtures::makeStore(other, {{"C", "Files", "Other", "elsewhere"}});
    QVERIFY(lib.openReady());
    QVERIFY(lib.session.bind(1));
    lib.session.documents().setPendingContent(QStringLiteral("unsaved")); // written when the library switches

    // Opening the other library returns the first to its saved state, and its index with it.
    QVERIFY(lib.open(other));
    QCOMPARE(indexedText(lib.indexPath(), 1), QStringLiteral("first"));
    QVERIFY(lib.index().waitUntilSettled(kWait));
    QCOMPARE(lib.search("elsewhere"), Ids{1});
    QCOMPARE(lib.search("first"), Ids{});
    lib.notes.clear();
    QVERIFY(lib.open(lib.path()));
    QVERIFY(lib.index().waitUntilSettled(kWait));
    QCOMPARE(lib.index().status(), Status::Ready);
    QVERIFY(!lib.rebuilt());
    QCOMPARE(lib.search("unsaved"), Ids{});
    QCOMPARE(lib.search("first"), Ids{1});
    QCOMPARE(fixtures::contentOf(lib.path(), 1), QStringLiteral("first"));
    lib.session.close();
}

// Merging another library and compacting this one write through the session: the index follows both
// without a rebuild, and closing after an unsaved merge drops the merged texts from it.
void TestContent::mergeAndCompactionKeepTheIndexInStep()
{
    Library lib({{"C", "Files", "One", "alpha text"}, {"C", "Files", "Two", "beta text"}});
    QTemporaryDir other;
    const QString source = other.filePath(QStringLiteral("other.dat"));
    fixtures::makeStore(source, {{"C", "Files", "One", "not taken: the title is present"},
                                 {"Query", "Joins", "Three", "gamma merged"}});
    QVERIFY(lib.openReady());
    lib.notes.clear();

    const qint64 added =
        lib.session.importDocuments([&](sqlite::Database& db) { return libraryfiles::mergeFrom(db, source).imported; });
    QCOMPARE(added, 1);
    QCOMPARE(lib.index().status(), Status::Ready);
    QCOMPARE(lib.search("gamma merged"), Ids{3});
    QCOMPARE(lib.search("not taken"), Ids{});

    QVERIFY(lib.session.save(0));
    QVERIFY(lib.session.replaceFile(
        [](sqlite::Database& db, const QString& target) { libraryfiles::compactInto(db, target); }));
    QCOMPARE(lib.index().status(), Status::Ready);
    QCOMPARE(lib.search("TEXT"), (Ids{1, 2}));
    QCOMPARE(lib.search("gamma"), Ids{3});
    QVERIFY2(!lib.rebuilt(), qPrintable(lib.notes.join(u'\n')));

    // An unsaved merge is dropped at closing, in the index as in the library; no rebuild at the next open.
    QVERIFY(lib.session.importDocuments([&](sqlite::Database& db) {
        fixtures::makeStore(other.filePath(QStringLiteral("third.dat")), {{"C", "Files", "Four", "delta merged"}});
        return libraryfiles::mergeFrom(db, other.filePath(QStringLiteral("third.dat"))).imported;
    }) == 1);
    QCOMPARE(lib.search("delta merged"), Ids{4});
    QVERIFY(lib.session.close());
    QVERIFY(lib.openReady());
    QVERIFY2(!lib.rebuilt(), qPrintable(lib.notes.join(u'\n')));
    QCOMPARE(lib.search("delta merged"), Ids{});
    QCOMPARE(lib.search("gamma merged"), Ids{3});
    QVERIFY(lib.prompts.errors.isEmpty());
    lib.session.close();
}

// A text too large for the index is only named there: searches read it from the library and answer as
// they do for any other text, through its edits, a save and a close that drops what was not saved.
void TestContent::largeTextsAreFoundAsAnyOther()
{
    const auto large = [](const QString& middle) {
        QString text;
        text.reserve(contentindex::kLargeText + 64);
        while (text.size() < contentindex::kLargeText / 2)
            text += QStringLiteral("pad ");
        text += middle;
        while (text.size() <= contentindex::kLargeText)
            text += QStringLiteral(" pad");
        return text;
    };
    Library lib({{"C", "Files", "D1", large(QStringLiteral("Quartz 中文 \U00010400x"))},
                 {"C", "Files", "D2", "quartz crystal"},
                 {"C", "Files", "D3", "nothing special"},
                 {"C", "Files", "D4", large(QString())}});
    // Each term as the index answers it.
    const auto expect = [&lib](const QList<std::pair<QString, Ids>>& cases) {
        QCOMPARE(lib.index().status(), Status::Ready);
        for (const auto& [term, expected] : cases)
            QCOMPARE(lib.search(term), expected);
    };
    const auto reopen = [&lib] {
        lib.notes.clear();
        QVERIFY(lib.openReady());
        QVERIFY2(!lib.rebuilt(), qPrintable(lib.notes.join(u'\n')));
    };

    QVERIFY(lib.openReady());
    expect({{"q", {1, 2}},
            {"中", {1}},
            {"中文", {1}},
            {"QUARTZ", {1, 2}},
            {"tz 中文", {1}},
            {"\U00010428X", {1}},
            {"ad", {1, 4}},
            {"d p", {1, 4}},
            {"pad pad", {1, 4}},
            {"crystal", {2}},
            {"zzz", {}},
            {"special", {3}}});
    const std::vector<DocumentDataSet::Found> looked = lib.session.documents().lookUp("quartz 中文", 10, {});
    QCOMPARE(looked.size(), size_t(1));
    QCOMPARE(looked.front().row.id, qint64(1));
    QVERIFY(lib.session.close());
    QCOMPARE(indexedText(lib.indexPath(), 1), QStringLiteral("<none>"));
    QCOMPARE(indexedText(lib.indexPath(), 4), QStringLiteral("<none>"));
    QCOMPARE(indexedText(lib.indexPath(), 2), QStringLiteral("quartz crystal"));

    // Saved edits: a large text rewritten, one made small (indexed now), a small one made large.
    reopen();
    lib.edit(1, large(QStringLiteral("Feldspar")));
    lib.edit(4, QStringLiteral("tiny now"));
    lib.edit(3, large(QStringLiteral("special")));
    QVERIFY(lib.session.save(0));
    const QList<std::pair<QString, Ids>> saved{{"quartz", {2}},  {"feldspar", {1}}, {"pad pad", {1, 3}}, {"tiny", {4}},
                                               {"special", {3}}, {"中", {}},        {"d p", {1, 3}},     {"ow", {4}}};
    expect(saved);
    QVERIFY(lib.session.close());
    QCOMPARE(indexedText(lib.indexPath(), 4), QStringLiteral("tiny now"));
    QCOMPARE(indexedText(lib.indexPath(), 3), QStringLiteral("<none>"));

    // Unsaved edits the other way round are found, and dropped at closing, in the index too.
    reopen();
    lib.edit(4, large(QStringLiteral("again")));
    lib.edit(3, QStringLiteral("small special"));
    lib.edit(1, large(QStringLiteral("Mica")));
    expect({{"tiny", {}}, {"again", {4}}, {"small", {3}}, {"feldspar", {}}, {"mica", {1}}, {"pad pad", {1, 4}}});
    QVERIFY(lib.session.close());
    reopen();
    expect(saved);

    // The library read through, without the index, gives the same answers.
    lib.index().release();
    for (const auto& [term, expected] : saved)
        QCOMPARE(lib.search(term), expected);
    QVERIFY(lib.prompts.errors.isEmpty());
    lib.session.close();
}

// Texts are compared many bytes at a time: a term is found at every place of a text, first and last too.
void TestContent::termsAreFoundAtEveryPlace()
{
    constexpr int places = 40;
    QList<fixtures::Doc> docs;
    for (int i = 0; i < places; ++i)
        docs.append({"C", "Files", QStringLiteral("D%1").arg(i),
                     QString(i, u'x') + QStringLiteral("abcd") + QString(places - 1 - i, u'.')});
    Library lib(docs);
    QVERIFY(lib.openReady());
    const auto ids = [](int from, int to) {
        Ids result;
        for (int id = from; id <= to; ++id)
            result << id;
        return result;
    };
    const QList<std::pair<QString, Ids>> cases{{"abcd", ids(1, places)},
                                               {"xabcd", ids(2, places)},
                                               {"abcd.", ids(1, places - 1)},
                                               {"d.", ids(1, places - 1)},
                                               {"d.", ids(1, places - 1)},
                                               {"xa", ids(2, places)},
                                               {QString(places - 1, u'x') + QStringLiteral("a"), {places}},
                                               {QStringLiteral("abcd") + QString(places - 1, u'.'), {1}}};
    for (const auto& [term, expected] : cases)
        QCOMPARE(lib.search(term), expected);
    lib.index().release();
    for (const auto& [term, expected] : cases)
        QCOMPARE(lib.search(term), expected);
    lib.session.close();
}

QTEST_GUILESS_MAIN(TestContent)
#include "test_content.moc"
