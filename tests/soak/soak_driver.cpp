// soak_driver: the child and the checker of the kill soak (kill_soak.sh is the parent).
//
//   soak_driver init <folder> <documents>   a library of that many documents and the three settings files
//   soak_driver run <folder> <seed>         random edits, saves, file writes, merges, compactions and
//                                            shutdowns through the program's own classes, until killed
//   soak_driver check <folder>              opens the library as the program does after a kill (restoring
//                                            the last save), and checks it and the files against the journal
//   soak_driver refuse <folder>             opens the library whose backup was torn or replaced by another
//                                            library's: the backup must be refused with a message, never
//                                            offered, and the library must stay whole (the parent compares
//                                            the bytes of both files before and after)
//   soak_driver leave-backup <folder>       opens the library as the program does and ends without closing,
//                                            leaving its backup and stamp (another library's, for refuse)
//   soak_driver inspect <file>               prints SQLite's integrity check and a digest of every document
//
// The run writes a journal of what it did to <folder>/journal, synced before and after each save, so that
// the checker knows what was durable at the kill. The checker keeps the saved state it found in
// <folder>/model. Exit status: 0 when everything holds, 1 with the reason on stderr otherwise.

#include "../common/ScriptedPrompts.h"
#include "exchange/LibraryFiles.h"
#include "settings/Settings.h"
#include "settings/SettingsFiles.h"
#include "store/Catalogue.h"
#include "store/DocumentSession.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <unistd.h>

namespace {

// A bare file name: the runner, the checker and the refusal run make the folder current before
// they open it.
const QString kLibrary = QStringLiteral("codicarta.dat");
// The runner picks from this list and from kCategories with fixed moduli (% 4 and % 3), so a
// change in the length of either list has to be carried into add() and merge().
const QStringList kLanguages = {QStringLiteral("C++"), QStringLiteral("Python"), QStringLiteral("SQL"),
                                QStringLiteral("Shell")};
const QStringList kCategories = {QStringLiteral("Files"), QStringLiteral("Text"), QStringLiteral("Net")};

// _Exit runs no destructors and no exit handlers, so an open session is not closed on the way out
// and the library and its backup keep the state in which the failure was seen.
[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(1);
}

// id -> digest of every column of the document.
using Documents = QMap<qint64, QByteArray>;

// Each column is followed by a separator byte, so text that moves from one column to the next
// changes the digest: "ab" and "c" hash differently from "a" and "bc". The order of the columns
// must be the same in readDocuments() and rowDigest(), because the checker compares digests made
// by both.
QByteArray digest(const QString& keywords, const QString& syntax, const QString& kind, const QString& title,
                  const QString& content)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString* part : {&keywords, &syntax, &kind, &title, &content}) {
        hash.addData(part->toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    }
    return hash.result().toHex();
}

// A negative after reads the whole table; zero or more reads the rows with a higher id, which is
// how merge() picks out what it has just added.
Documents readDocuments(sqlite::Database& db, qint64 after = -1)
{
    Documents documents;
    auto rows = db.prepare(after < 0 ? "SELECT id, keywords, syntax, kind, title, content FROM data"
                                     : "SELECT id, keywords, syntax, kind, title, content FROM data WHERE id > ?1");
    // The statement without the condition has no ?1 to bind.
    if (after >= 0)
        rows.bind(1, after);
    while (rows.step())
        documents.insert(rows.integer(0), digest(rows.text(1), rows.text(2), rows.text(3), rows.text(4), rows.text(5)));
    return documents;
}

// Reads the row back from the database instead of hashing the values that were sent, so the
// journal records what the library really holds after the edit.
QByteArray rowDigest(sqlite::Database& db, qint64 id)
{
    auto row = db.prepare("SELECT keywords, syntax, kind, title, content FROM data WHERE id = ?1");
    row.bind(1, id);
    if (!row.step())
        fail(QStringLiteral("document %1 is not in the file after it was written").arg(id));
    return digest(row.text(0), row.text(1), row.text(2), row.text(3), row.text(4));
}

// ---- The three settings files, in a numbered version each time they are written ----

Settings settingsOf(int version)
{
    // The version goes into a number and into a text, and the checker compares the whole
    // serialized file, not just these two fields.
    Settings settings;
    settings.popWindowTop = version;
    settings.recent[0] = QStringLiteral("&1 version %1").arg(version);
    return settings;
}

void fillCatalogue(Catalogue& catalogue, int version)
{
    // The runner fills the same catalogue again for each version, so the entries of the last one
    // have to go first.
    catalogue.clear();
    for (int l = 0; l < kLanguages.size(); ++l) {
        catalogue.insertLanguage(l, kLanguages[l], kLanguages[l]);
        for (int c = 0; c < kCategories.size(); ++c)
            catalogue.insertCategory(l, c, kCategories[c]);
    }
    // The version is carried by one more language after the fixed ones, at index 4, with a single
    // category of its own.
    catalogue.insertLanguage(kLanguages.size(), QStringLiteral("Version %1").arg(version), QStringLiteral("Text"));
    catalogue.insertCategory(kLanguages.size(), 0, QStringLiteral("Notes"));
}

// The bytes the catalogue file must have at this version, built from a fresh catalogue. The check
// holds as long as serialize() gives the same bytes that end up in the file.
QByteArray cataloguetOf(int version)
{
    Catalogue catalogue;
    fillCatalogue(catalogue, version);
    return catalogue.serialize();
}

// Large enough that a torn write would show.
QByteArray coloursOf(int version)
{
    QByteArray colours = "[Version]\nNumber=" + QByteArray::number(version) + '\n';
    // The numbers depend on the version in every line, so a file mixed from two versions matches
    // neither. Version 2, for example, has Style5=15843,0,0,0,0 (2 * 7919 + 5).
    for (int i = 0; i < 600; ++i)
        colours += "Style" + QByteArray::number(i) + "=" + QByteArray::number(version * 7919 + i) + ",0,0,0,0\n";
    return colours;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // The marker equals no version's content, so versionOf() reports a file that cannot be opened
    // as a mismatch of 9 bytes.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// ---- The journal ----

class Journal
{
public:
    explicit Journal(const QString& path)
    {
        // Lines go straight to the descriptor with no buffer in the process, so a line whose write
        // has returned outlives a kill. O_APPEND keeps the lines that are already there.
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0)
            fail(QStringLiteral("cannot open the journal"));
    }
    ~Journal() { ::close(fd_); }
    void line(const QByteArray& text, bool sync = false)
    {
        const QByteArray data = text + '\n';
        // One write per line, newline included. A kill can therefore leave at most the last line
        // incomplete, and the checker recognises it by the missing newline.
        if (::write(fd_, data.constData(), static_cast<size_t>(data.size())) != data.size())
            fail(QStringLiteral("cannot write the journal"));
        // The sync covers the whole file, so the unsynced P and D lines before an S become durable
        // together with it.
        if (sync && ::fsync(fd_) != 0)
            fail(QStringLiteral("cannot sync the journal"));
    }

private:
    int fd_ = -1;
};

// The state the last check found, or init() made: the starting point from which the journal is
// replayed. The three versions are kept apart because a kill between two of the files leaves them
// at different ones.
struct Model
{
    Documents saved;
    int settings = 0, catalogue = 0, colours = 0;
};

// Format: a first line "files <settings> <catalogue> <colours>", then one line "<id> <digest>" for
// each document.
Model readModel(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("model")));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no model in %1").arg(folder));
    Model model;
    const QList<QByteArray> head = file.readLine().trimmed().split(' ');
    if (head.size() != 4 || head[0] != "files")
        fail(QStringLiteral("the model has no files line"));
    model.settings = head[1].toInt();
    model.catalogue = head[2].toInt();
    model.colours = head[3].toInt();
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
        if (parts.size() == 2)
            model.saved.insert(parts[0].toLongLong(), parts[1]);
    }
    return model;
}

void writeModel(const QString& folder, const Model& model)
{
    QByteArray text = "files " + QByteArray::number(model.settings) + ' ' + QByteArray::number(model.catalogue) + ' ' +
                      QByteArray::number(model.colours) + '\n';
    for (auto it = model.saved.cbegin(); it != model.saved.cend(); ++it)
        text += QByteArray::number(it.key()) + ' ' + it.value() + '\n';
    // Only the checker writes the model, and it is never killed.
    QFile modelFile(QDir(folder).filePath(QStringLiteral("model")));
    if (!modelFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || modelFile.write(text) != text.size())
        fail(QStringLiteral("cannot write the model"));
    // The journal lists changes made since the model before this one, so replaying it on the new
    // model would start from the wrong state. Opening it for writing also creates it, and check()
    // needs it to exist even when it is empty.
    QFile journal(QDir(folder).filePath(QStringLiteral("journal")));
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot empty the journal"));
}

QString randomText(std::mt19937_64& random, int length)
{
    // Each character here is a single UTF-16 unit, so picking by index cannot cut a surrogate pair
    // in half. The mix covers line ends, tabs and text that takes two or three bytes in UTF-8.
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz {}();=+-*/\n\tÄöüß中文текст");
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += letters[static_cast<qsizetype>(random() % static_cast<quint64>(letters.size()))];
    return text;
}

// ---- init ----

int init(const QString& folder, int count)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(kLibrary);
    DocumentStore::createEmpty(path);
    // With a fixed seed, the same document count gives the same texts in each library that is
    // made.
    std::mt19937_64 random(12345);
    {
        sqlite::Database db;
        db.open(path, sqlite::Database::Mode::ReadWrite);
        sqlite::Transaction transaction(db);
        auto insert = db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES(?1, ?2, ?3, ?4, ?5)");
        // Columns cycle with the index: document 5 gets key5, Python (5 % 4 = 1), Net (5 % 3 = 2),
        // and a text of 50 to 749 characters.
        for (int i = 0; i < count; ++i) {
            insert.bind(1, QStringLiteral("key%1").arg(i % 17))
                .bind(2, kLanguages[i % kLanguages.size()])
                .bind(3, kCategories[i % kCategories.size()])
                .bind(4, QStringLiteral("Document %1").arg(i))
                .bind(5, randomText(random, 50 + static_cast<int>(random() % 700)));
            insert.run();
            insert.reset();
        }
        transaction.commit();
        db.close();
    }
    Model model;
    {
        // The model is read back through a second connection after the first is closed, so it
        // describes what reached the file and uses the same digests as the checker.
        sqlite::Database db;
        db.open(path, sqlite::Database::Mode::ReadOnly);
        model.saved = readDocuments(db);
    }
    QDir::setCurrent(folder);
    // All three files start at version 0, which is also what a new Model says.
    settingsfile::write(SettingsFiles::SettingsFile, settingsOf(0));
    Catalogue catalogue;
    fillCatalogue(catalogue, 0);
    catalogue.write(SettingsFiles::CatalogueFile);
    safefile::writeFile(SettingsFiles::ColourFile, coloursOf(0));
    writeModel(folder, model);
    return 0;
}

// ---- open, as the program does at start ----

void openLibrary(DocumentSession& session, ScriptedPrompts& prompts, const QString& path)
{
    // Whoever is asked about a leftover backup answers as a user would: restore the last save.
    prompts.answers = {Answer::Yes};
    // The question goes through the scripted prompts so that its wording can be checked below. Yes
    // leads to Restore, and that is why the checker may expect the last save and not the edits
    // made after it.
    const auto leftover = [&prompts](const QString& library) {
        return prompts.show(Text::RestoreLeftover, library) == Answer::Yes ? DocumentStore::LeftoverBackup::Restore
                                                                           : DocumentStore::LeftoverBackup::KeepChanges;
    };
    // A sound backup of this library is never refused.
    const QMetaObject::Connection refused = QObject::connect(
        &session, &DocumentSession::problem, [](const QString& reason) { fail(QStringLiteral("at open: ") + reason); });
    // verify() runs only if open() succeeded.
    const bool opened = prompts.report(session.open(path, leftover)) && prompts.report(session.verify());
    // The runner opens the same session again and again. Without this, a handler would be added at
    // each open, and a problem reported later would be blamed on the opening.
    QObject::disconnect(refused);
    if (!opened || !prompts.errors.isEmpty())
        fail(QStringLiteral("the library did not open: %1").arg(prompts.errors.join(u'|')));
    // No question at all is accepted too, as after a normal close; any other question is a
    // failure.
    for (const auto& asked : prompts.asked) {
        if (!asked.english.contains(QStringLiteral("did not close normally")))
            fail(QStringLiteral("unexpected question at open: %1").arg(asked.english));
    }
    // A read-only session also counts as opened, but the edits and saves that follow need a
    // writable one.
    if (session.store().isReadOnly())
        fail(QStringLiteral("the library opened read-only: %1").arg(session.store().readOnlyReason()));
    // Leaves nothing behind for the next open to judge.
    prompts.asked.clear();
}

// ---- run ----

class Runner
{
public:
    // Expects the journal to be empty, as init() and check() leave it. Opening after a kill goes
    // back to the last save, and no X is written for that here, so old P lines would wrongly count
    // as part of the next save.
    Runner(const QString& folder, quint64 seed)
        : folder_(folder), random_(seed), journal_(QDir(folder).filePath(QStringLiteral("journal"))),
          files_(catalogue_, folder)
    {
        const Model model = readModel(folder);
        // A kill during writeFiles() can leave the files at, say, 8, 7 and 7. Starting from the
        // highest makes the next version 9, which none of them holds.
        version_ = std::max({model.settings, model.catalogue, model.colours});
        QDir::setCurrent(folder);
        files_.readSettings(settings_);
        files_.readCatalogue();
        openLibrary(session_, prompts_, kLibrary);
    }

    // Draws one action per step by weight: 30 in 100 edit content, 15 save, 4 end as if by a
    // signal, and so on. A pick of 60 is past remove (below 57) and lands on save. The step number
    // serves the failure message alone.
    [[noreturn]] void loop()
    {
        for (quint64 step = 0;; ++step) {
            const int pick = static_cast<int>(random_() % 100);
            try {
                if (pick < 30)
                    editContent();
                else if (pick < 40)
                    retitle();
                else if (pick < 50)
                    add();
                else if (pick < 57)
                    remove();
                else if (pick < 72)
                    save();
                else if (pick < 82)
                    writeFiles();
                else if (pick < 88)
                    merge();
                else if (pick < 92)
                    compact();
                else if (pick < 96)
                    closeAndReopen();
                else
                    endBySignalAndReopen();
            } catch (const ModelError& error) {
                // An exception from any action counts as a failed soak, with the step and the pick
                // to find the action by.
                fail(QStringLiteral("step %1 (%2): %3").arg(step).arg(pick).arg(error.message()));
            }
            // The application never enters its event loop, so queued events are delivered here,
            // between actions.
            QCoreApplication::processEvents();
        }
    }

private:
    sqlite::Database& db() { return session_.store().database(); }

    // A random document, or 0 when the library is empty, which callers treat as nothing to do.
    // With 5 rows and a draw of 12 the offset is 2, and since the offset stays below the count a
    // row is found.
    qint64 anyId()
    {
        auto count = db().prepare("SELECT count(*) FROM data");
        const qint64 n = count.step() ? count.integer(0) : 0;
        if (n == 0)
            return 0;
        auto pick = db().prepare("SELECT id FROM data LIMIT 1 OFFSET ?1");
        pick.bind(1, static_cast<qint64>(random_() % static_cast<quint64>(n)));
        return pick.step() ? pick.integer(0) : 0;
    }

    // Must follow the edit, since it digests the row as stored. A kill between the edit and this
    // line does no harm: the edit was not saved, and the checker expects unsaved edits to be gone.
    void journalRow(qint64 id) { journal_.line("P " + QByteArray::number(id) + ' ' + rowDigest(db(), id)); }

    void setContent(qint64 id, const QString& text)
    {
        if (!session_.bind(id))
            fail(QStringLiteral("document %1 could not be bound").arg(id));
        session_.documents().setPendingContent(text);
        session_.post();
        // Reads the text back through the data set after the post, so an edit that was silently
        // dropped shows up here and not at a later check.
        if (session_.documents().content() != text)
            fail(QStringLiteral("document %1 does not hold what was posted").arg(id));
        journalRow(id);
    }

    void editContent()
    {
        if (const qint64 id = anyId())
            setContent(id, randomText(random_, 1 + static_cast<int>(random_() % 3000)));
    }

    void retitle()
    {
        const qint64 id = anyId();
        if (id == 0)
            return;
        session_.setField({id}, DocumentSession::Field::Title, QStringLiteral("Title %1").arg(random_() % 100000));
        journalRow(id);
    }

    void add()
    {
        const qint64 id = session_.addDocument(kLanguages[static_cast<qsizetype>(random_() % 4)],
                                               kCategories[static_cast<qsizetype>(random_() % 3)]);
        // The new row is journalled as added and again by setContent(). On replay the later P line
        // for an id replaces the earlier one.
        journalRow(id);
        session_.resetDocuments();
        // The length can be 0 here, so empty documents occur as well; editContent() writes at
        // least one character.
        setContent(id, randomText(random_, static_cast<int>(random_() % 2000)));
    }

    void remove()
    {
        QList<qint64> ids;
        // Draws one to three ids and drops repeats and the 0 of an empty library, so the list can
        // be shorter than the draw, or empty.
        for (int i = 1 + static_cast<int>(random_() % 3); i > 0; --i) {
            if (const qint64 id = anyId(); id && !ids.contains(id))
                ids << id;
        }
        session_.deleteDocuments(ids);
        for (const qint64 id : ids)
            journal_.line("D " + QByteArray::number(id));
    }

    void save()
    {
        // Must be durable before the save begins. From here on the checker accepts the old state
        // or the new one; without the line, a kill just after the save would leave documents that
        // the journal cannot explain.
        journal_.line("S", true);
        const Outcome saved = session_.save(0);
        if (!saved)
            fail(QStringLiteral("save failed: %1").arg(saved.systemReason));
        // Written only after the save has succeeded: from now on the old state is no longer
        // accepted. A kill just before this line leaves the save under way, and both states still
        // pass.
        journal_.line("s", true);
    }

    void compact()
    {
        // Journalled as a save, because the file that replaces the library holds the edits made so
        // far, saved or not.
        journal_.line("S", true);
        const Outcome compacted = session_.replaceFile(
            [](sqlite::Database& db, const QString& target) { libraryfiles::compactInto(db, target); });
        if (!compacted)
            fail(QStringLiteral("compaction failed: %1").arg(compacted.systemReason));
        journal_.line("s", true);
    }

    void writeFiles()
    {
        ++version_;
        settings_ = settingsOf(version_);
        fillCatalogue(catalogue_, version_);
        // Between F and f each of the three files may be at the old version or at this one; after
        // f all three must be at this one.
        journal_.line("F " + QByteArray::number(version_), true);
        const QStringList problems = files_.writeAll(settings_, coloursOf(version_));
        if (!problems.isEmpty())
            fail(QStringLiteral("settings files: %1").arg(problems.join(u'|')));
        journal_.line("f " + QByteArray::number(version_), true);
    }

    void merge()
    {
        // Another library with a few documents whose titles this one does not hold.
        const QString source = QDir(folder_).filePath(QStringLiteral("source.dat"));
        // A merge cut short by a kill can have left its source file behind.
        QFile::remove(source);
        DocumentStore::createEmpty(source);
        {
            sqlite::Database other;
            other.open(source, sqlite::Database::Mode::ReadWrite);
            sqlite::Transaction transaction(other);
            auto insert =
                other.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES('', ?1, ?2, ?3, ?4)");
            // The batch number is part of each title, which keeps the titles of one merge apart
            // from those of another.
            const quint64 batch = random_();
            // Counts down to 0 inclusive, so a draw of 7 makes eight documents and the source has
            // between 1 and 20.
            for (int i = static_cast<int>(random_() % 20); i >= 0; --i) {
                insert.bind(1, kLanguages[i % 4])
                    .bind(2, kCategories[i % 3])
                    .bind(3, QStringLiteral("Merged %1-%2").arg(batch).arg(i))
                    .bind(4, randomText(random_, static_cast<int>(random_() % 1000)));
                insert.run();
                insert.reset();
            }
            transaction.commit();
            other.close();
        }
        qint64 before = 0;
        const qint64 added = session_.importDocuments([&](sqlite::Database& db) {
            // Taken inside the import, before anything is merged. If the highest id is 120, the
            // rows above 120 afterwards are the merged ones; an empty library gives 0. This counts
            // on merged rows getting ids above the highest.
            auto highest = db.prepare("SELECT coalesce(max(id), 0) FROM data");
            before = highest.step() ? highest.integer(0) : 0;
            return libraryfiles::mergeFrom(db, source).imported;
        });
        const Documents merged = readDocuments(db(), before);
        // Compares the count the merge reports with the rows that are really there, before they
        // are journalled.
        if (merged.size() != added)
            fail(QStringLiteral("merge said %1 added, the file holds %2 new").arg(added).arg(merged.size()));
        for (auto it = merged.cbegin(); it != merged.cend(); ++it)
            journal_.line("P " + QByteArray::number(it.key()) + ' ' + it.value());
        session_.resetDocuments();
        QFile::remove(source);
    }

    void closeAndReopen()
    {
        const Outcome closed = session_.close();
        if (!closed)
            fail(QStringLiteral("close: %1").arg(closed.systemReason));
        // Tells the replay that the edits since the last save are gone. It needs no sync: if it is
        // lost in a kill, no save follows that could include those edits.
        journal_.line("X");
        openLibrary(session_, prompts_, kLibrary);
    }

    void endBySignalAndReopen()
    {
        // The X below is right here too, because openLibrary() answers the leftover question with
        // Restore and so returns to the last save.
        session_.closeKeepingChanges();
        journal_.line("X");
        openLibrary(session_, prompts_, kLibrary);
    }

    QString folder_;
    std::mt19937_64 random_;
    Journal journal_;
    ScriptedPrompts prompts_;
    DocumentSession session_;
    // Declared before files_, which is constructed from it: writeFiles() fills this catalogue and
    // then has files_ write it.
    Catalogue catalogue_;
    SettingsFiles files_;
    Settings settings_;
    int version_ = 0;
};

// ---- check ----

// Which of the allowed versions the file holds, or fails.
int versionOf(const QString& file, const QList<int>& allowed, QByteArray (*contentOf)(int))
{
    // Compares all the bytes, so a file that parses but mixes two versions is refused.
    const QByteArray bytes = fileBytes(file);
    for (const int version : allowed) {
        if (bytes == contentOf(version))
            return version;
    }
    QStringList names;
    for (const int version : allowed)
        names << QString::number(version);
    fail(QStringLiteral("%1 is none of the versions %2 (%3 bytes)").arg(file, names.join(u',')).arg(bytes.size()));
}

// Gives the settings the same signature as cataloguetOf() and coloursOf(), so that versionOf() can
// take any of the three.
QByteArray settingsBytes(int version)
{
    return settingsfile::serialize(settingsOf(version));
}

// Works out from the model and the journal which states are allowed, opens the library as after a
// kill, compares, and stores what it found as the next model. A failure ends the process before
// the model is written, so the model and the journal stay as they were.
int check(const QString& folder)
{
    Model model = readModel(folder);
    QDir::setCurrent(folder);

    // Replay the journal: what was saved for certain, and what a save under way would make saved.
    Documents saved = model.saved;
    // saved is the last completed save, pending adds the edits since, and underWay is a copy of
    // pending taken when a save began.
    Documents pending = saved;
    std::optional<Documents> underWay;
    int files[3] = {model.settings, model.catalogue, model.colours};
    std::optional<int> filesUnderWay;
    {
        QFile journal(QDir(folder).filePath(QStringLiteral("journal")));
        if (!journal.open(QIODevice::ReadOnly))
            fail(QStringLiteral("no journal"));
        // For a model with document 1 at digest a, the lines "P 1 b" and "S" allow a or b. A
        // following "s" leaves only b, and a later "P 1 c" without a save changes nothing that is
        // allowed.
        while (!journal.atEnd()) {
            const QByteArray line = journal.readLine();
            if (!line.endsWith('\n'))
                break; // the line being written at the kill
            const QList<QByteArray> parts = line.trimmed().split(' ');
            const QByteArray& op = parts[0];
            if (op == "P")
                pending.insert(parts[1].toLongLong(), parts[2]);
            else if (op == "D")
                pending.remove(parts[1].toLongLong());
            else if (op == "S")
                underWay = pending;
            else if (op == "s") {
                // Relies on the S that save() and compact() write ahead of each s.
                saved = *underWay;
                underWay.reset();
            } else if (op == "X")
                pending = saved;
            else if (op == "F")
                filesUnderWay = parts[1].toInt();
            else if (op == "f") {
                files[0] = files[1] = files[2] = parts[1].toInt();
                filesUnderWay.reset();
            } else
                fail(QStringLiteral("journal line %1").arg(QString::fromUtf8(line)));
        }
    }

    ScriptedPrompts prompts;
    DocumentSession session;
    openLibrary(session, prompts, kLibrary);
    {
        auto integrity = session.store().database().prepare("PRAGMA integrity_check");
        const QString verdict = integrity.step() ? integrity.text(0) : QStringLiteral("no answer");
        if (verdict != QStringLiteral("ok"))
            fail(QStringLiteral("integrity_check: %1").arg(verdict));
    }
    // Every document through the data set, as the program reads them.
    DocumentDataSet& documents = session.documents();
    // Fetches the content of each document, so one that cannot be read fails here even if the row
    // count is right.
    documents.first();
    qint64 read = 0;
    while (!documents.eof()) {
        documents.content();
        ++read;
        documents.next();
    }
    const Documents found = readDocuments(session.store().database());
    if (read != found.size())
        fail(QStringLiteral("the data set shows %1 documents, the file holds %2").arg(read).arg(found.size()));

    // While a save is under way two states are good, but nothing in between: a mixture of old and
    // new documents equals neither.
    if (found != saved && !(underWay && found == *underWay)) {
        // Say what differs from the last certain save.
        QStringList diff;
        // Lists at most 5 saved documents that are missing or changed, then fills up to 10 with
        // ones that were never saved. The comparison is with the last certain save even if another
        // was under way.
        for (auto it = saved.cbegin(); it != saved.cend() && diff.size() < 5; ++it) {
            if (!found.contains(it.key()))
                diff << QStringLiteral("saved %1 is missing").arg(it.key());
            else if (found[it.key()] != it.value())
                diff << QStringLiteral("saved %1 differs").arg(it.key());
        }
        for (auto it = found.cbegin(); it != found.cend() && diff.size() < 10; ++it) {
            if (!saved.contains(it.key()))
                diff << QStringLiteral("%1 was never saved").arg(it.key());
        }
        fail(QStringLiteral("the documents are not the last save%1: %2")
                 .arg(underWay ? QStringLiteral(" nor the save under way") : QString(),
                      diff.join(QStringLiteral("; "))));
    }
    const Outcome closed = session.close();
    if (!closed)
        fail(QStringLiteral("close after the check: %1").arg(closed.systemReason));

    // Each settings file parses and is one version whole.
    const auto allowed = [&](int current) {
        // With the files at 7 and an F 8 that has no f, each file may be 7 or 8 independently of
        // the others.
        QList<int> versions{current};
        if (filesUnderWay)
            versions << *filesUnderWay;
        return versions;
    };
    const settingsfile::ReadResult settings = settingsfile::read(SettingsFiles::SettingsFile);
    // The line count is compared as well, so a settings file that was cut short does not pass as
    // read.
    if (settings.status != textlines::FileStatus::Read || settings.linesRead != settingsfile::LineCount)
        fail(QStringLiteral("the settings file does not read: %1").arg(settings.error));
    Catalogue catalogue;
    if (catalogue.read(SettingsFiles::CatalogueFile) != Catalogue::ReadStatus::Read)
        fail(QStringLiteral("the catalogue file does not read: %1").arg(catalogue.readError()));
    model.settings = versionOf(SettingsFiles::SettingsFile, allowed(files[0]), &settingsBytes);
    model.catalogue = versionOf(SettingsFiles::CatalogueFile, allowed(files[1]), &cataloguetOf);
    model.colours = versionOf(SettingsFiles::ColourFile, allowed(files[2]), &coloursOf);

    // Whichever state was found becomes the certain one, so the outcome of a save under way is
    // settled for the next run.
    model.saved = found;
    writeModel(folder, model);
    return 0;
}

int inspect(const QString& path)
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadOnly);
    QString verdict;
    {
        auto integrity = db.prepare("PRAGMA integrity_check");
        verdict = integrity.step() ? integrity.text(0) : QStringLiteral("no answer");
    }
    const Documents documents = readDocuments(db);
    // The map is walked in id order, so the digest does not depend on the order in which SQLite
    // returned the rows. The ids go in too: the same text under another id gives another digest.
    QCryptographicHash all(QCryptographicHash::Sha1);
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        all.addData(QByteArray::number(it.key()) + ' ' + it.value() + '\n');
    std::printf("integrity %s, %lld documents, digest %s\n", qPrintable(verdict),
                static_cast<long long>(documents.size()), all.result().toHex().constData());
    return verdict == QStringLiteral("ok") ? 0 : 1;
}

// ---- refuse, leave-backup ----

int refuse(const QString& folder)
{
    QDir::setCurrent(folder);
    ScriptedPrompts prompts;
    DocumentSession session;
    QStringList problems;
    // Connected before open(), because the refusal is reported while the library is being opened.
    QObject::connect(&session, &DocumentSession::problem, [&problems](const QString& reason) { problems << reason; });
    // The return type is spelled out because the body only calls fail() and returns nothing to
    // deduce it from.
    const auto leftover = [](const QString&) -> DocumentStore::LeftoverBackup {
        fail(QStringLiteral("a backup that is not whole or not this library's was offered back"));
    };
    if (!prompts.report(session.open(kLibrary, leftover)) || !prompts.report(session.verify()))
        fail(QStringLiteral("the library did not open: %1").arg(prompts.errors.join(u'|')));
    if (problems.isEmpty() || !problems.first().contains(QStringLiteral("was not put back")))
        fail(QStringLiteral("the refused backup was not said: %1").arg(problems.join(u'|')));
    {
        auto integrity = session.store().database().prepare("PRAGMA integrity_check");
        const QString verdict = integrity.step() ? integrity.text(0) : QStringLiteral("no answer");
        if (verdict != QStringLiteral("ok"))
            fail(QStringLiteral("integrity_check: %1").arg(verdict));
    }
    session.close();
    return 0;
}

int leaveBackup(const QString& folder)
{
    QDir::setCurrent(folder);
    ScriptedPrompts prompts;
    DocumentSession session;
    openLibrary(session, prompts, kLibrary);
    // The backup of the library as opened is written beside it meanwhile: the run ends once it is there.
    if (!session.store().hasValidBackup())
        fail(QStringLiteral("no backup was taken: %1").arg(session.store().backupError()));
    // Skips the destructor of the session, which therefore gets no chance to close the library and
    // clear away the backup.
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(
            stderr,
            "usage: soak_driver init <folder> <documents> | run <folder> <seed> | check <folder> | refuse <folder> | "
            "leave-backup <folder> | inspect <file>\n");
        // Status 2 marks a wrong call, apart from the 1 of a check that failed.
        return 2;
    }
    // Made absolute because the commands change the current folder and then still build paths from
    // this one. For inspect it is the path of a file.
    const QString folder = QDir(args[2]).absolutePath();
    try {
        if (args[1] == QStringLiteral("inspect"))
            return inspect(folder);
        // A count that is not a number converts to 0 and makes an empty library.
        if (args[1] == QStringLiteral("init") && args.size() == 4)
            return init(folder, args[3].toInt());
        // loop() does not return: this command ends by a kill or through fail().
        if (args[1] == QStringLiteral("run") && args.size() == 4)
            Runner(folder, args[3].toULongLong()).loop();
        if (args[1] == QStringLiteral("check"))
            return check(folder);
        if (args[1] == QStringLiteral("refuse"))
            return refuse(folder);
        if (args[1] == QStringLiteral("leave-backup"))
            return leaveBackup(folder);
    } catch (const ModelError& error) {
        fail(error.message());
    }
    // Also reached when a known command has the wrong number of arguments, such as run without a
    // seed.
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
