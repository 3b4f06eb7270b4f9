/*
 * Brings documents of older libraries into a SQLite library, either by adding them to one that is
 * open or by converting a whole Jet file in its place. RowSource::open picks a reader by the
 * file's content; the other code pulls rows from it with next() and reads columns by their
 * position in the requested list. Adding skips titles already present and runs in one transaction.
 * Converting holds a lock, fills a new library beside the original, reads the original a second
 * time to compare, closes the copy and only then swaps the names, so that the original stays under
 * a .jet name.
 */
#include "exchange/OldLibraries.h"

#include "access/PasswordHash.h"
#include "exchange/JetReader.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>

namespace oldlibraries {

namespace {

using sqlite::Database;
using sqlite::StoreError;

using safefile::native;

class JetRows : public RowSource
{
public:
    // Selecting here makes a missing table or column fail while the source is opened, before a
    // caller has begun a change that depends on it.
    JetRows(const QString& path, const QString& table, const QStringList& columns) : reader_(path)
    {
        reader_.select(table, columns);
    }
    bool next() override { return reader_.next(); }
    bool isNull(int column) const override { return reader_.isNull(column); }
    QString value(int column) const override { return reader_.value(column); }
    qint64 expectedRows() const override { return reader_.expectedRows(); }
    qint64 damagedRows() const override { return reader_.damagedRows(); }

private:
    JetReader reader_;
};

// SQLite names are quoted as identifiers; a quote inside is doubled.
QString identifier(const QString& name)
{
    // A name such as a"b becomes "a""b", so that it cannot end the quoted identifier early.
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Reads one table of a SQLite file through a read-only connection of its own. The constructor
// checks the names, counts the rows and prepares the query; next() then steps it, so that no more
// than the current row is asked for at a time.
class SqliteRows : public RowSource
{
public:
    SqliteRows(const QString& path, const QString& table, const QStringList& columns)
    {
        try {
            db_.open(path, Database::Mode::ReadOnly);
            QStringList names;
            {
                auto info = db_.prepare("SELECT name FROM pragma_table_info(?1)");
                info.bind(1, table);
                while (info.step())
                    names << info.text(0);
            }
            if (names.isEmpty())
                throw FormatError(QStringLiteral("it has no table %1.").arg(table));
            QStringList quoted;
            // Each name is checked before it is quoted, because SQLite may take a double-quoted
            // name that matches no column as a text literal: the query would then succeed and give
            // the column's name as the value in every row.
            for (const QString& column : columns) {
                if (!names.contains(column, Qt::CaseInsensitive))
                    throw FormatError(QStringLiteral("the table %1 has no column %2.").arg(table, column));
                quoted << identifier(column);
            }
            {
                // Table and column names cannot be bound as parameters, so they go into the SQL
                // text through identifier().
                auto count =
                    db_.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(identifier(table)).toUtf8().constData());
                expected_ = count.step() ? count.integer(0) : 0;
            }
            rows_ = std::make_unique<sqlite::Statement>(db_.prepare(
                QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(u','), identifier(table)).toUtf8().constData()));
        } catch (const ModelError& error) {
            // Failures of the open, the checks and the queries leave as one FormatError that names
            // the file.
            throw FormatError(QStringLiteral("%1 cannot be read: %2").arg(native(path), error.message()));
        }
    }
    bool next() override { return rows_->step(); }
    bool isNull(int column) const override { return rows_->isNull(column); }
    QString value(int column) const override { return rows_->text(column); }
    qint64 expectedRows() const override { return expected_; }

private:
    // Members are destroyed in reverse order, so the statement declared after the connection is
    // gone before the connection closes. Keep this order.
    Database db_;
    std::unique_ptr<sqlite::Statement> rows_;
    qint64 expected_ = 0;
};

bool isSqliteFile(const QString& path)
{
    QFile file(path);
    // The header is 15 characters and a zero byte. The explicit length 16 keeps that zero in the
    // comparison; a shorter file, an empty one included, does not match.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The positions matter: column 0 is the id, and columns 1 to 5 are bound to parameters 2 to 6 of
// the insert. The query in checkCopy leaves the id out, so there the title, column 4 here, is
// column 3.
const QStringList kDocumentColumns{QStringLiteral("id"),   QStringLiteral("keywords"), QStringLiteral("syntax"),
                                   QStringLiteral("kind"), QStringLiteral("title"),    QStringLiteral("content")};
const QStringList kLoginColumns{QStringLiteral("username"), QStringLiteral("usercode")};

void bindValue(sqlite::Statement& statement, int index, const RowSource& rows, int column)
{
    // value() gives empty text for a null, so the null is asked for first; otherwise the copy
    // would differ from the original in checkCopy.
    if (rows.isNull(column))
        statement.bindNull(index);
    else
        statement.bind(index, rows.value(column));
}

// The login password as this version stores it: a password the Windows program kept as typed becomes its hash.
void bindPassword(sqlite::Statement& statement, int index, const RowSource& rows, int column)
{
    const QString code = rows.value(column);
    // Null and empty codes stay as they are, and a code already in hash form is not hashed a
    // second time.
    if (rows.isNull(column) || code.isEmpty() || passwordhash::isHashForm(code)) {
        bindValue(statement, index, rows, column);
        return;
    }
    try {
        statement.bind(index, passwordhash::storedForm(code));
    } catch (const std::runtime_error& error) {
        // Turned into a StoreError so that a hashing failure reaches callers in the same form as a
        // database failure.
        throw StoreError(QString::fromUtf8(error.what()));
    }
}

// Fills the empty library open on db from the Jet library at source. Returns the number of documents; damaged
// is set to the number of documents left out because the original is damaged there.
qint64 copyWindowsLibrary(Database& db, const QString& source, const Progress& progress, qint64& done, qint64& total,
                          bool& stopped, qint64& damaged)
{
    // Documents and logins are written in one transaction. A stop or an error leaves before the
    // commit.
    sqlite::Transaction transaction(db);
    qint64 count = 0;
    {
        auto documents = RowSource::open(source, QStringLiteral("data"), kDocumentColumns);
        // Every row is read twice, once to copy and once to check. With 1000 rows the total is
        // 2000: copying brings done to about 1000 and checking carries it on from there.
        total = 2 * documents->expectedRows();
        auto insert =
            db.prepare("INSERT INTO data(id, keywords, syntax, kind, title, content) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        while (documents->next()) {
            if (documents->isNull(0))
                insert.bindNull(1);
            else
                insert.bind(1, documents->value(0).toLongLong());
            for (int c = 1; c < 6; ++c)
                bindValue(insert, c + 1, *documents, c);
            try {
                insert.run();
            } catch (const StoreError& error) {
                throw StoreError(QStringLiteral("the document with id %1 could not be copied: %2")
                                     .arg(documents->value(0), error.message()));
            }
            // SQLite accepts new bindings only after a statement that has run is reset.
            insert.reset();
            ++count;
            // Progress is told every 256 rows. The larger of total and done is passed, so that
            // done never exceeds the total even if the expected row count was too low.
            if (progress && ++done % 256 == 0 && !progress(done, std::max(total, done))) {
                stopped = true;
                return count;
            }
        }
        // Read here because the number is known only after next() has returned false, and the
        // source is closed at the end of this block.
        damaged = documents->damagedRows();
    }
    // Clears the login rows the new library may have been created with, so that they do not mix
    // with those of the original.
    db.exec("DELETE FROM info");
    auto logins = RowSource::open(source, QStringLiteral("info"), kLoginColumns);
    auto insert = db.prepare("INSERT INTO info(username, usercode) VALUES(?1, ?2)");
    bool any = false;
    while (logins->next()) {
        bindValue(insert, 1, *logins, 0);
        bindPassword(insert, 2, *logins, 1);
        insert.run();
        insert.reset();
        any = true;
    }
    // An original without login rows gets one with an empty name and an empty code.
    if (!any)
        db.exec("INSERT INTO info(username, usercode) VALUES('', '')");
    transaction.commit();
    return count;
}

// Reads the original again and compares every value of every row with the copy. Throws StoreError.
void checkCopy(Database& db, const QString& source, qint64 expected, const Progress& progress, qint64& done,
               qint64 total, bool& stopped)
{
    auto documents = RowSource::open(source, QStringLiteral("data"), kDocumentColumns);
    auto byId = db.prepare("SELECT keywords, syntax, kind, title, content FROM data WHERE id = ?1");
    qint64 seen = 0;
    // This always throws, so the code after a call to it can rely on the condition that was
    // tested.
    const auto differs = [](const QString& what) {
        throw StoreError(QStringLiteral("the converted library differs from the original: %1").arg(what));
    };
    while (documents->next()) {
        ++seen;
        if (documents->isNull(0))
            continue; // given an id of its own: counted, not found by id
        byId.bind(1, documents->value(0).toLongLong());
        if (!byId.step())
            differs(QStringLiteral("the document with id %1 is missing.").arg(documents->value(0)));
        for (int c = 1; c < 6; ++c) {
            // Nulls are compared apart from the text, because a null and an empty text both read
            // as empty and would otherwise pass as equal.
            if (byId.isNull(c - 1) != documents->isNull(c) || byId.text(c - 1) != documents->value(c))
                differs(QStringLiteral("the %1 of the document with id %2.")
                            .arg(kDocumentColumns.at(c), documents->value(0)));
        }
        byId.reset();
        if (progress && ++done % 256 == 0 && !progress(done, std::max(total, done))) {
            stopped = true;
            return;
        }
    }
    qint64 copied = 0;
    {
        auto count = db.prepare("SELECT count(*) FROM data");
        copied = count.step() ? count.integer(0) : -1;
    }
    // Rows without an id are verified by these counts alone. If 500 rows were inserted, the second
    // reading must also give 500 and the table must hold 500; the -1 for a count without an answer
    // can never match.
    if (seen != expected || copied != expected)
        differs(QStringLiteral("%1 documents were read, %2 copied, %3 are in the copy.")
                    .arg(seen)
                    .arg(expected)
                    .arg(copied));
    auto integrity = db.prepare("PRAGMA integrity_check");
    const QString verdict = integrity.step() ? integrity.text(0) : QStringLiteral("no answer");
    if (verdict != QStringLiteral("ok"))
        differs(verdict);
}

// Makes a new, empty library beside path and returns its name.
QString newLibraryBeside(const QString& path)
{
    // Only the name is kept: the file under it is removed before createEmpty makes the library
    // there. Being beside the original, the library can later take its place by a rename.
    const QString made = safefile::makeFileBeside(path);
    safefile::removeFile(made);
    DocumentStore::createEmpty(made);
    return made;
}

// Renames original to its kept name and puts made in its place; when the second step fails, the original
// goes back. Returns the kept name. Throws StoreError.
QString swapIn(const QString& original, const QString& made)
{
    const QString kept = keptOriginalName(original);
    if (!QFile::rename(original, kept))
        throw FileError(QStringLiteral("%1 could not be renamed to %2.").arg(native(original), native(kept)));
    try {
        safefile::moveOver(made, original);
    } catch (const ModelError&) {
        QFile::rename(kept, original);
        throw;
    }
    return kept;
}

} // namespace

std::unique_ptr<RowSource> RowSource::open(const QString& path, const QString& table, const QStringList& columns)
{
    if (!QFileInfo(path).isFile())
        throw FileError(QStringLiteral("%1 is not a file.").arg(native(path)));
    // Jet is tested first, and a file that is neither kind also goes to the Jet reader, whose
    // error then describes it.
    if (JetReader::isJetFile(path) || !isSqliteFile(path))
        return std::make_unique<JetRows>(path, table, columns); // the reader says what else the file is
    return std::make_unique<SqliteRows>(path, table, columns);
}

QString oldVersionTable()
{
    return QStringLiteral("数据");
}

QStringList oldVersionColumns()
{
    // The order is what addDocuments expects: column 0 is the title, 1 to 3 go to keywords, syntax
    // and kind, and 4 goes to content.
    return {QStringLiteral("标题"), QStringLiteral("关键字"), QStringLiteral("环境"), QStringLiteral("分类"),
            QStringLiteral("内容")};
}

// Titles are compared in folded form, against the target and against rows already added. If the
// target holds "plan" and the source gives "Notes", "NOTES" and "Plan", only "Notes" is added.
// Skipped rows still count as progress.
ImportResult addDocuments(Database& target, RowSource& rows, const Progress& progress)
{
    const qint64 total = rows.expectedRows();
    QSet<QString> titles;
    {
        auto existing = target.prepare("SELECT title FROM data");
        while (existing.step())
            titles.insert(DocumentDataSet::fold(existing.text(0)));
    }
    ImportResult result;
    sqlite::Transaction transaction(target);
    auto insert = target.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES(?1, ?2, ?3, ?4, ?5)");
    qint64 done = 0;
    while (rows.next()) {
        const QString title = rows.value(0); // a null title is the empty one, in the test as in the insert
        QString folded = DocumentDataSet::fold(title);
        if (!titles.contains(folded)) {
            insert.bind(1, rows.value(1)).bind(2, rows.value(2)).bind(3, rows.value(3)).bind(4, title);
            insert.bind(5, rows.value(4));
            insert.run();
            insert.reset();
            titles.insert(std::move(folded));
            ++result.imported;
        }
        ++done;
        if (progress && done % 256 == 0 && !progress(done, std::max(total, done)))
            return {0, true};
    }
    // Reports the rows since the last multiple of 256 and gives a last chance to stop before the
    // commit. With 300 rows, progress is called at 256 and at 300.
    if (progress && !progress(done, std::max(total, done)))
        return {0, true};
    transaction.commit();
    result.damaged = rows.damagedRows();
    return result;
}

ImportResult importOldVersion(Database& target, const QString& source, const Progress& progress)
{
    auto rows = RowSource::open(source, oldVersionTable(), oldVersionColumns());
    return addDocuments(target, *rows, progress);
}

// Returns the name the original was kept under, or an empty string after a stop. The damaged count
// is written only once the swap has succeeded.
QString convertWindowsLibrary(const QString& path, const Progress& progress, qint64* damaged)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Nobody opens the file while it is converted, and no second conversion runs beside this one.
    QLockFile lock(absolute + QStringLiteral(".lock"));
    // A long conversion can outlast the age at which QLockFile takes a lock as stale by default;
    // zero turns that age test off.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        throw StoreError(QStringLiteral("%1 is in use, or no file can be made beside it.").arg(native(path)));
    const QString made = newLibraryBeside(absolute);
    try {
        bool stopped = false;
        qint64 done = 0, total = 0, skipped = 0;
        {
            Database db;
            db.open(made, Database::Mode::ReadWrite);
            const qint64 count = copyWindowsLibrary(db, absolute, progress, done, total, stopped, skipped);
            if (!stopped)
                checkCopy(db, absolute, count, progress, done, total, stopped);
            // The copy must be closed before it is moved. The statements of both steps are local
            // to them, so they are finished by now.
            if (!db.close())
                throw StoreError(QStringLiteral("The converted library %1 is still busy.").arg(native(made)));
        }
        if (stopped) {
            safefile::removeDatabaseFile(made);
            return QString();
        }
        // The steps of 256 rarely end on the total, so the end is reported here. The answer is
        // ignored: from here on the conversion can no longer be stopped.
        if (progress)
            progress(total, total);
        const QString kept = swapIn(absolute, made);
        if (damaged)
            *damaged = skipped;
        // A backup the Windows program left behind is no saved state of the new library: it is kept aside too.
        const QString backup = DocumentStore::backupPathFor(absolute);
        if (JetReader::isJetFile(backup))
            QFile::rename(backup, keptOriginalName(backup));
        return kept;
    } catch (...) {
        safefile::removeDatabaseFile(made);
        throw;
    }
}

// Nothing is copied from the old template: an empty library takes its name, and the name the old
// one was kept under is returned.
QString replaceJetTemplate(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString made = newLibraryBeside(absolute);
    try {
        return swapIn(absolute, made);
    } catch (...) {
        safefile::removeDatabaseFile(made);
        throw;
    }
}

QString keptOriginalName(const QString& path)
{
    // The first free name is taken, so earlier kept files are not overwritten: a.mdb becomes
    // a.mdb.jet, then a.mdb.2.jet, then a.mdb.3.jet.
    QString kept = path + QStringLiteral(".jet");
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = path + QStringLiteral(".%1.jet").arg(n);
    return kept;
}

} // namespace oldlibraries
