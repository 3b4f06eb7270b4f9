// Fault injection in the write paths of the main program, driven through its window: the backup at open, the
// save, the restore at close, the settings files, export, compaction, a new library, merge and the conversion of
// a library of the Windows program (FaultHarness.h says what each run must show).

#include "FaultHarness.h"
#include "JetWriter.h"
#include "common/LibraryFixture.h"
#include "editor/HighlighterTable.h"
#include "exchange/JetReader.h"
#include "shell/Commands.h"

#include <QAction>
#include <QToolButton>
#include <map>

using namespace faultharness;

namespace {

// The main window on a small library.
class WindowScenario : public Scenario
{
public:
    // Scenarios that don't override this, such as Save and Compaction, work on the library
    // together with its backup; the others name the one file their run writes.
    QStringList files() const override { return {QStringLiteral("lib.dat"), QStringLiteral("lib.bak")}; }
    void prepare() override
    {
        // The store has to exist before start(), which opens it. BackupAtOpen and Conversion leave
        // start() to run(), because there the opening itself is under test.
        fixtures::makeStore(lib.dbPath(), someDocuments());
        lib.start();
    }
    // Gathers what the user was told in one list: errors, the English text of the questions and
    // messages, and the first status panel. A check on this list doesn't care which way a failure
    // was reported.
    QStringList said() override
    {
        QStringList all = lib.prompts.errors;
        for (const ScriptedPrompts::Asked& asked : lib.prompts.asked)
            all << asked.english;
        // Before start() there may be no form to ask for its panel.
        if (lib.form)
            all << lib.panel(0);
        return all;
    }
    // Matches part of a text, so a phrase is enough. Errors and the status panel are not searched
    // here, unlike in said().
    bool askedAbout(const QString& text)
    {
        for (const ScriptedPrompts::Asked& asked : lib.prompts.asked)
            if (asked.english.contains(text))
                return true;
        return false;
    }
    void finish() override
    {
        // A run that closed its window has nothing left to finish, so a second close is not tried.
        if (lib.form && lib.form->isVisible()) {
            // The answers are queued before the close because the questions come during it. No
            // declines to save, so a window still holding changes after a failed run can close
            // without writing them as wanted.
            lib.prompts.answers = {Answer::No, Answer::No, Answer::No};
            lib.close();
        }
    }
    QString folder() const override { return lib.dir.path(); }
    // A library still in the format of the Windows program is what a conversion that failed early
    // leaves behind. It is no SQLite file, so checking it as one would report damage where there
    // is none.
    QString damage() override { return JetReader::isJetFile(lib.dbPath()) ? QString() : libraryDamage(lib.dbPath()); }
    QString file(const QString& name) const { return lib.dir.filePath(name); }
    TMainForm& form() { return *lib.form; }
    // Needs a started window. The document opened is the one whose text is "first text", which
    // Save relies on when it compares the editor.
    void openFirst() { lib.open(lib.node(QStringLiteral("C"), QStringLiteral("Files"), 0)); }

    Library lib{{}};
};

class BackupAtOpen : public WindowScenario
{
public:
    // The window is not started here, so that the faults of run() meet the first opening and the
    // first backup.
    void prepare() override { fixtures::makeStore(lib.dbPath(), someDocuments()); }
    void run() override { lib.start(); }
    QStringList failureTexts() const override
    {
        return {QStringLiteral("No backup could be taken"), QStringLiteral("cannot be opened")};
    }
    bool reportedSuccess() override
    {
        // Success is read from the session instead of from a message: the library must be open and
        // its store must vouch for the backup. An open library without a valid backup doesn't
        // count.
        return probe(form()).session().isOpen() && probe(form()).session().store().hasValidBackup();
    }
    State targets() override { return {{"lib.dat", fileState(lib.dbPath())}, {"lib.bak", fileState(file("lib.bak"))}}; }
    bool sound(const State& before, const State& after, const State& complete) override
    {
        // The library is only read: the backup is made or not, and the library is as it was.
        return after.value("lib.dat") == before.value("lib.dat") && Scenario::sound(before, after, complete);
    }
};

class Save : public WindowScenario
{
public:
    void prepare() override
    {
        WindowScenario::prepare();
        openFirst();
        // The words go in front of the existing text, so the editor then holds "saved words first
        // text", the string sound() looks for after a failure.
        lib.type(QStringLiteral("saved words "));
    }
    // The save is called directly and not through a command, so no question comes between the
    // fault and the write.
    void run() override { probe(form()).documentView().SaveDocuments(); }
    QStringList failureTexts() const override
    {
        return {QStringLiteral("The documents could not be saved"),
                QStringLiteral("could not be saved: they stay changes")};
    }
    // The whole panel text is compared, so a longer message that merely contains these words is no
    // success.
    bool reportedSuccess() override { return lib.panel(0) == QStringLiteral("Documents have been saved..."); }
    // The backup is the saved state.
    State targets() override { return {{"lib.bak", fileState(file("lib.bak"))}}; }
    // Replaces the general rule with a stricter one. The backup must equal its state before or
    // after a complete save; if it is the old one, the editor must also hold the typed words and
    // the session must still report a change. An old backup with a document marked as saved would
    // mean lost text.
    bool sound(const State& before, const State& after, const State& complete) override
    {
        // Nothing typed is lost: it is saved, or it is in the editor and still marked unsaved.
        return after == complete ||
               (after == before && probe(form()).SynEdit1()->text() == QStringLiteral("saved words first text") &&
                probe(form()).session().documentChanged());
    }
};

class RestoreAtClose : public WindowScenario
{
public:
    void prepare() override
    {
        WindowScenario::prepare();
        openFirst();
        lib.type(QStringLiteral("unsaved words "));
        // Posting carries the typed words on from the editor without saving them. The library then
        // differs from its backup at the close, which gives the restore something to undo.
        probe(form()).session().post();
    }
    void run() override
    {
        // No to saving is what leads the close into the restore; with Yes the changes would be
        // saved and this path not taken.
        lib.prompts.answers = {Answer::No};
        lib.close();
    }
    QStringList failureTexts() const override
    {
        return {QStringLiteral("could not be returned to its last saved state")};
    }
    // A restore that works has no message of its own to look for, so success is a window that has
    // gone with none of the failure texts said.
    bool reportedSuccess() override { return !lib.form->isVisible() && !failureSaid(); }
    // Returned to the saved state with the backup gone, or left with its changes and the backup kept beside it.
    State targets() override { return {{"lib.dat", fileState(lib.dbPath())}, {"lib.bak", fileState(file("lib.bak"))}}; }
};

// The settings files written at close.
class SettingsFile : public WindowScenario
{
public:
    explicit SettingsFile(QString name) : name_(std::move(name)) {}
    QStringList files() const override { return {name_}; }
    void prepare() override
    {
        // The window starts first, since each edit below goes through the running form. Each
        // branch changes what its own file stores, so that the close has a reason to write it.
        WindowScenario::prepare();
        if (name_ == QStringLiteral("Codicarta.ini")) {
            // Word wrap is switched from whatever it was, so the setting differs from the one read
            // at the start.
            probe(form()).commands().action(Command::WordWrap)->trigger();
        } else if (name_ == QStringLiteral("Syntax.ini")) {
            // The catalogue is saved with the documents: the edit is a change, and closing saves it.
            probe(form()).catalogue().insertLanguage(probe(form()).catalogue().languageCount(), QStringLiteral("Added"),
                                                     QStringLiteral("Python"));
            // Closing asks about the unsaved catalogue. Without Yes it would be dropped and the
            // write never reached.
            lib.prompts.answers = {Answer::Yes};
        } else {
            // The bold flag is inverted, not set: if comments were already bold, setting it to
            // true would change nothing and there would be no write to fail.
            HighlighterTable& table = probe(form()).highlighters();
            HighlighterAttribute bold = table.at(0).attribute(TokenClass::Comment);
            bold.bold = !bold.bold;
            table.setAttribute(0, TokenClass::Comment, bold);
        }
    }
    void run() override { lib.close(); }
    // The catalogue can fail in the save of the documents, which has its own text, while the other
    // files are reported together as changes that could not be written.
    QStringList failureTexts() const override
    {
        return {QStringLiteral("Some changes could not be written"),
                QStringLiteral("The catalogue could not be saved")};
    }
    bool reportedSuccess() override { return !lib.form->isVisible() && !failureSaid(); }
    // Just the named file is compared. The close may write the other settings files too, but they
    // say nothing about this run.
    State targets() override { return {{name_, fileState(file(name_))}}; }

private:
    QString name_;
};

class Export : public WindowScenario
{
public:
    // The mode settles both what lies at the target beforehand and how the question about an
    // existing file is answered.
    enum class Mode { NewFile, Replace, Append };
    explicit Export(Mode mode) : mode_(mode) {}
    QStringList files() const override { return {QStringLiteral("out.txt")}; }
    void prepare() override
    {
        WindowScenario::prepare();
        // Export works on the document that is open, so one has to be opened first.
        openFirst();
        // 1000 lines of 10 bytes make 10,000 bytes of older content. That is enough for a cut or
        // partly overwritten file to differ clearly from the original.
        if (mode_ != Mode::NewFile)
            fixtures::writeAll(file("out.txt"), QByteArray("kept line\n").repeated(1000));
    }
    void run() override
    {
        lib.prompts.fileNames = {file("out.txt")};
        // A new file raises no question, so none is answered. For an existing file Yes replaces it
        // and No appends to it, so a swapped answer would test the other mode.
        if (mode_ != Mode::NewFile)
            lib.prompts.answers = {mode_ == Mode::Replace ? Answer::Yes : Answer::No};
        probe(form()).commands().action(Command::Export)->trigger();
    }
    QStringList failureTexts() const override { return {QStringLiteral("could not be exported")}; }
    // The message of success passes through the same prompts as the questions, so it is looked for
    // among them.
    bool reportedSuccess() override { return askedAbout(QStringLiteral("has been exported")); }
    State targets() override { return {{"out.txt", fileState(file("out.txt"))}}; }

private:
    Mode mode_;
};

// A library with free pages inside, compacted.
class Compaction : public WindowScenario
{
public:
    void prepare() override
    {
        // WindowScenario::prepare() is not called, because it would make the small library and
        // start the window on it. This library has to be filled and thinned out first.
        QList<Doc> docs;
        // 60 documents of 3000 characters are far more than one page each can hold with the usual
        // small page sizes, so deleting most of them releases many pages. The letter changes with
        // the number: document 0 is all "a", 25 all "z" and 26 "a" again.
        for (int i = 0; i < 60; ++i)
            docs.append({"C", "Files", QStringLiteral("Doc %1").arg(i), QString(3000, QChar(u'a' + i % 26))});
        fixtures::makeStore(lib.dbPath(), docs);
        {
            // The inner scope ends this connection before the window opens the same file. SQLite
            // keeps the pages freed by the delete inside the file, and those are what the
            // compaction has to remove.
            sqlite::Database db;
            db.open(lib.dbPath(), sqlite::Database::Mode::ReadWrite);
            db.exec("DELETE FROM data WHERE id > 5");
        }
        lib.start();
    }
    void run() override { probe(form()).commands().action(Command::OptimizeDatabase)->trigger(); }
    QStringList failureTexts() const override
    {
        return {QStringLiteral("has not been optimized"), QStringLiteral("could not be opened again")};
    }
    bool reportedSuccess() override { return askedAbout(QStringLiteral("The database has been optimized.")); }
    State targets() override
    {
        State state{{"lib.dat", fileState(lib.dbPath())}, {"lib.bak", fileState(file("lib.bak"))}};
        // The state as the running window sees it is a third target. The entry is left out when
        // the session is closed, and sound() takes its absence as the sign of that.
        if (probe(form()).session().isOpen())
            state.insert("open library", libraryState(probe(form()).session().store().database()));
        return state;
    }
    // The files may end in different states, so they are judged one by one and then together,
    // instead of all having to be old or all new.
    bool sound(const State& before, const State& after, const State& complete) override
    {
        // The backup is compacted first and serves either file: the library file may still be the old one.
        const auto either = [&](const QString& key) {
            // A missing entry reads as an empty value, so this also holds for a key absent from
            // both states.
            return after.value(key) == before.value(key) || after.value(key) == complete.value(key);
        };
        const QString file = QStringLiteral("lib.dat"), backup = QStringLiteral("lib.bak"),
                      open = QStringLiteral("open library");
        // A library that could not be opened again afterwards is closed, and said to be.
        const bool reopened = after.value(open) == before.value(open) ||
                              (!after.contains(open) && said().join(u' ').contains(QStringLiteral("opened again")));
        // The last term ties the files together: a new library demands a new backup. Both old,
        // both new, or an old library beside a new backup pass; a new library beside an old backup
        // fails, because the backup is replaced first.
        return either(file) && either(backup) && reopened &&
               (after.value(file) == before.value(file) || after.value(backup) == complete.value(backup));
    }
};

// The compaction of the saved state when the program closes (AutoOptimize).
class CompactionAtClose : public Compaction
{
public:
    QStringList files() const override { return {QStringLiteral("lib.dat")}; }
    void prepare() override
    {
        // The settings must be on disk before Compaction::prepare() starts the window that reads
        // them. The added key belongs to whichever section the text of settingsFile() ends with,
        // so that text has to end in the right one.
        fixtures::writeAll(file("Codicarta.ini"), settingsFile("lib.dat") + "AutoOptimize=1\n");
        Compaction::prepare();
    }
    // The window is closed with no change pending, so no answer is queued for a question about
    // saving.
    void run() override { lib.close(); }
    QStringList failureTexts() const override { return {QStringLiteral("could not be optimized")}; }
    bool reportedSuccess() override { return !lib.form->isVisible() && !failureSaid(); }
    State targets() override { return {{"lib.dat", fileState(lib.dbPath())}}; }
    bool sound(const State& before, const State& after, const State& complete) override
    {
        // Goes past Compaction::sound() on purpose. With the library file as the sole target, the
        // terms there for the backup and the open library would compare missing entries with
        // missing entries and hold whatever happened.
        return Scenario::sound(before, after, complete);
    }
};

class NewLibrary : public WindowScenario
{
public:
    explicit NewLibrary(bool overwrite) : overwrite_(overwrite) {}
    QStringList files() const override { return {QStringLiteral("new.dat")}; }
    void prepare() override
    {
        // An empty library is put where the program finds its template; without it the command
        // would fail before it reached the write under test.
        DocumentStore::createEmpty(file("Codicarta.dll"));
        // The old content is no library at all, so whatever the program makes of the file can't be
        // mistaken for it.
        if (overwrite_)
            fixtures::writeAll(file("new.dat"), "precious");
        WindowScenario::prepare();
    }
    void run() override
    {
        lib.prompts.fileNames = {file("new.dat")};
        // With a file in the way there are two questions: Yes to writing over it, then No to
        // turning to the new library. A new name brings just the second. No keeps the window on
        // lib.dat, whose condition is checked after the run.
        lib.prompts.answers = overwrite_ ? QList<Answer>{Answer::Yes, Answer::No} : QList<Answer>{Answer::No};
        probe(form()).commands().action(Command::NewDatabase)->trigger();
    }
    QStringList failureTexts() const override { return {QStringLiteral("could not be made from the template")}; }
    // The offer to turn to the new library doubles as the report that it was made.
    bool reportedSuccess() override { return askedAbout(QStringLiteral("Turn to new database")); }
    State targets() override { return {{"new.dat", fileState(file("new.dat"))}}; }

private:
    bool overwrite_;
};

class Merge : public WindowScenario
{
public:
    QStringList files() const override { return {QStringLiteral("lib.dat")}; }
    void prepare() override
    {
        QList<Doc> docs;
        // 30 documents of 2000 characters make the merge write well over one page. The number also
        // appears in the message that reportedSuccess() looks for, so the two must be changed
        // together.
        for (int i = 0; i < 30; ++i)
            docs.append({"Query", "Joins", QStringLiteral("Merged %1").arg(i), QString(2000, QChar(u'a' + i % 26))});
        fixtures::makeStore(file("other.dat"), docs);
        WindowScenario::prepare();
    }
    void run() override
    {
        lib.prompts.fileNames = {file("other.dat")};
        probe(form()).commands().button(Command::ImportDatabase)->click();
    }
    // The merge can stop while opening the other library, while adding its documents or in the
    // save at the end, and each of these has its own wording.
    QStringList failureTexts() const override
    {
        return {QStringLiteral("Can not open the file."),
                QStringLiteral("could not be added: the library is as it was"),
                QStringLiteral("The documents could not be saved"),
                QStringLiteral("could not be saved: they stay changes")};
    }
    bool reportedSuccess() override { return askedAbout(QStringLiteral("Import 30 document(s) in all.")); }
    // All documents or none, as the open library sees them.
    State targets() override
    {
        // A closed session has no store to read, so it gets a value of its own that sound() can
        // recognise.
        if (!probe(form()).session().isOpen())
            return {{"open library", "closed"}};
        try {
            return {{"open library", libraryState(probe(form()).session().store().database())}};
        } catch (const ModelError& error) {
            // An unreadable library becomes a state that matches neither the old nor the complete
            // one. The run is then judged unsound, where an exception would end the test without a
            // comparison.
            return {{"open library", "unreadable: " + error.message().toUtf8()}};
        }
    }
    // The merge ends with a save: when that cannot open the library again, the library is closed with the
    // merged documents in its file, and the failure to save is said.
    bool sound(const State& before, const State& after, const State& complete) override
    {
        // A closed library can't show whether all documents or none arrived, so the one thing
        // demanded is that the user was told.
        if (after.value(QStringLiteral("open library")) == "closed")
            return failureSaid();
        return WindowScenario::sound(before, after, complete);
    }
};

// A library of the Windows program, converted when the window opens it.
class Conversion : public WindowScenario
{
public:
    QStringList files() const override { return {QStringLiteral("lib.dat")}; }
    void prepare() override
    {
        jetwriter::Table documents = jetwriter::windowsDataTable();
        // The numbers run 1, 3, 5 up to 39, with gaps, so they differ from a plain count of rows.
        // The contents grow from 500 to 6200 characters and the titles hold non-ASCII text, which
        // gives the conversion rows of very different sizes.
        for (int i = 0; i < 20; ++i)
            documents.rows.append(QVariantList{1 + i * 2, QStringLiteral("k"), QStringLiteral("C"),
                                               QStringLiteral("Files"), QStringLiteral("文档 %1").arg(i),
                                               QString(500 + i * 300, QChar(u'a' + i))});
        // The rows are complete before the tables are passed on, since the file is written in one
        // go here.
        jetwriter::write(lib.dbPath(), {documents, jetwriter::windowsInfoTable({}, {})});
    }
    void run() override
    {
        // The question whether to convert comes while the window starts, so Yes has to be waiting
        // before start().
        lib.prompts.answers = {Answer::Yes};
        lib.start();
    }
    // The converted library is opened next, which may fail on its own, and its backup is taken.
    QStringList failureTexts() const override
    {
        return {QStringLiteral("could not be converted"), QStringLiteral("lib.dat cannot be opened"),
                QStringLiteral("No backup could be taken")};
    }
    bool reportedSuccess() override
    {
        return probe(form()).session().isOpen() && probe(form()).session().store().hasValidBackup();
    }
    State targets() override
    {
        // The converted library is compared by its documents: the window has written to it since.
        const QByteArray library = fileState(lib.dbPath());
        // As long as the file is in the old format its bytes must be untouched, so they are
        // compared as they are. Once converted, the documents count. The .jet file beside it is
        // compared by its bytes in both cases.
        return {{"lib.dat", JetReader::isJetFile(lib.dbPath()) ? library : libraryState(lib.dbPath())},
                {"lib.dat.jet", fileState(lib.dbPath() + QStringLiteral(".jet"))}};
    }
};

// The key serves twice: it names the test rows and it finds the factory again when a row runs. A
// new scenario needs nothing but an entry here.
const std::map<QString, Factory>& paths()
{
    // The map holds factories, not scenarios, so each call gives a fresh window in a fresh folder
    // and no run inherits what a failed one left.
    static const std::map<QString, Factory> all{
        {"backup at open", [] { return std::make_unique<BackupAtOpen>(); }},
        {"save", [] { return std::make_unique<Save>(); }},
        {"restore at close", [] { return std::make_unique<RestoreAtClose>(); }},
        {"Codicarta.ini", [] { return std::make_unique<SettingsFile>(QStringLiteral("Codicarta.ini")); }},
        {"Syntax.ini", [] { return std::make_unique<SettingsFile>(QStringLiteral("Syntax.ini")); }},
        {"SynColor.ini", [] { return std::make_unique<SettingsFile>(QStringLiteral("SynColor.ini")); }},
        {"export to a new file", [] { return std::make_unique<Export>(Export::Mode::NewFile); }},
        {"export over a file", [] { return std::make_unique<Export>(Export::Mode::Replace); }},
        {"export appended", [] { return std::make_unique<Export>(Export::Mode::Append); }},
        {"compaction", [] { return std::make_unique<Compaction>(); }},
        {"compaction at close", [] { return std::make_unique<CompactionAtClose>(); }},
        {"new library", [] { return std::make_unique<NewLibrary>(false); }},
        {"new library over a file", [] { return std::make_unique<NewLibrary>(true); }},
        {"merge", [] { return std::make_unique<Merge>(); }},
        {"conversion", [] { return std::make_unique<Conversion>(); }},
    };
    return all;
}

// An append writes in place, and takes back what it added when it fails: it renames nothing.
const QList<Step> appendSteps{Step::Open, Step::Write, Step::ShortWrite, Step::Sync, Step::Close};

} // namespace

// Each write path is crossed with the steps that can fail in it, one row per pair. The harness
// does the repeating and the judging; the scenarios above supply the state and the rules.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Installed once and before any scenario opens a library, so that the file calls made by
        // SQLite can fail like those of the program.
        filefaults::installSqliteShim();
        // The path of the reader program comes from the build. Reading a library of the Windows
        // program depends on it, so it is set before the conversion rows run.
        JetReader::setProgram(QStringLiteral(JETREADER_PROGRAM));
    }
    void failureIsSaidAndLeavesNoHalfFile_data();
    void failureIsSaidAndLeavesNoHalfFile();
};

void TestFaults::failureIsSaidAndLeavesNoHalfFile_data()
{
    QTest::addColumn<QString>("path");
    // The step travels as a plain number, a type QTest can store in a column without registration,
    // and is cast back when the row runs.
    QTest::addColumn<int>("step");
    // The rows follow the order of the map, sorted by name, not the order in which the entries are
    // written.
    for (const auto& [path, make] : paths())
        addRows(qPrintable(path), path == QStringLiteral("export appended") ? appendSteps : everyStep);
}

void TestFaults::failureIsSaidAndLeavesNoHalfFile()
{
    QFETCH(QString, path);
    QFETCH(int, step);
    // at() throws for a name that is not in the map, so a row can't pass by quietly making an
    // empty scenario.
    failEveryTime(paths().at(path), static_cast<Step>(step));
}

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
