/*
 * Brings shipped files into a start directory without replacing what is already there, and builds
 * the sample database from plain text files. findDataDir picks the source folder that the two
 * seeding functions take as dataDir. seedIfFirstStart copies that folder, then creates the
 * template and the sample database if they are absent; addMissingFiles tops up a single folder.
 * Both record what they made in one list that copyTree extends by reference. The database is built
 * under a temporary name and renamed at the end.
 */
#include "store/LibrarySeeder.h"

#include "language/TextCodec.h"
#include "store/DocumentStore.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace libraryseeder {

namespace {

const QString kSettings = QStringLiteral("Codicarta.ini");
const QString kTemplate = QStringLiteral("Codicarta.dll");
const QString kDatabase = QStringLiteral("codicarta.dat");

// Goes down the tree depth first. prefix holds the path so far with a trailing slash: called with
// "help/", the file en/a.html is recorded as "help/en/a.html". Names already in created stay there
// if a later copy throws.
void copyTree(const QString& from, const QString& to, QStringList& created, const QString& prefix)
{
    QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            QDir().mkpath(target);
            copyTree(entry.filePath(), target, created, prefix + entry.fileName() + u'/');
        } else if (!QFileInfo::exists(target)) {
            safefile::copyFile(entry.filePath(), target, safefile::Sync::No);
            created << prefix + entry.fileName();
        }
    }
}

} // namespace

QString findDataDir(const QString& applicationDir)
{
    const QString fromEnvironment = qEnvironmentVariable("CODICARTA_DATA_DIR");
    const QStringList candidates = {fromEnvironment, applicationDir + QStringLiteral("/data"),
                                    applicationDir + QStringLiteral("/../share/codicarta")};
    for (const QString& dir : candidates) {
        // An unset variable gives an empty candidate, which would otherwise test "/Syntax.ini" in
        // the root folder.
        if (!dir.isEmpty() && QFileInfo::exists(dir + QStringLiteral("/Syntax.ini")))
            return QDir(dir).absolutePath();
    }
    return QString();
}

QStringList seedIfFirstStart(const QString& startDir, const QString& dataDir)
{
    QStringList created;
    const QDir start(startDir);
    // The settings file marks a directory as seeded. An empty dataDir is findDataDir's answer when
    // no candidate fits, and QDir would read it as the current directory.
    if (dataDir.isEmpty() || QFileInfo::exists(start.filePath(kSettings)))
        return created;

    // Plain files beside the program (settings, colour files, language files, help) as shipped.
    const QDir data(dataDir);
    for (const QFileInfo& entry : data.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The samples are the source of the database built below, not files for the start
        // directory.
        if (entry.fileName() == QStringLiteral("samples"))
            continue;
        const QString target = start.filePath(entry.fileName());
        if (entry.isDir()) {
            start.mkpath(entry.fileName());
            copyTree(entry.filePath(), target, created, entry.fileName() + u'/');
        } else if (!QFileInfo::exists(target)) {
            safefile::copyFile(entry.filePath(), target, safefile::Sync::No);
            created << entry.fileName();
        }
    }
    if (!QFileInfo::exists(start.filePath(kTemplate))) {
        DocumentStore::createEmpty(start.filePath(kTemplate));
        created << kTemplate;
    }
    if (!QFileInfo::exists(start.filePath(kDatabase)) && QFileInfo(data.filePath(QStringLiteral("samples"))).isDir()) {
        writeSampleLibrary(data.filePath(QStringLiteral("samples")), start.filePath(kDatabase));
        created << kDatabase;
    }
    return created;
}

QStringList addMissingFiles(const QString& startDir, const QString& dataDir, const QString& folder)
{
    QStringList created;
    const QString source = QDir(dataDir).filePath(folder);
    if (dataDir.isEmpty() || !QFileInfo(source).isDir())
        return created;
    const QString target = QDir(startDir).filePath(folder);
    if (!QDir().mkpath(target))
        return created;
    try {
        // created is filled in place, so files copied before an exception are still reported.
        copyTree(source, target, created, folder + u'/');
    } catch (const ModelError&) {
        // A read-only library goes on with the files it has.
    }
    return created;
}

int writeSampleLibrary(const QString& samplesDir, const QString& databasePath)
{
    const QString temp = databasePath + QStringLiteral(".seed");
    QFile::remove(temp);
    DocumentStore::createEmpty(temp);
    int count = 0;
    {
        sqlite::Database db;
        db.open(temp, sqlite::Database::Mode::ReadWrite);
        {
            sqlite::Transaction transaction(db);
            auto insert =
                db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES(?1, ?2, ?3, ?4, ?5)");
            // The iterator promises no order, so the paths are sorted to insert the rows in a
            // repeatable one.
            QStringList files;
            QDirIterator it(samplesDir, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
            for (const QString& path : files) {
                const QString relative = QDir(samplesDir).relativeFilePath(path);
                const QStringList parts = relative.split(u'/');
                // "C_C++/Strings/trim-left.txt" has three parts and becomes language "C/C++", kind
                // "Strings", title "trim-left" and keywords "trim left". Files at another depth
                // are skipped.
                if (parts.size() != 3)
                    continue;
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                QString language = parts.at(0);
                if (language == QStringLiteral("C_C++"))
                    language = QStringLiteral("C/C++");
                const QString title = QFileInfo(parts.at(2)).completeBaseName();
                const QString keywords = QString(title).toLower().replace(u'-', u' ');
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                insert.reset();
                insert.bind(1, keywords).bind(2, language).bind(3, parts.at(1)).bind(4, title);
                insert.bind(5, textcodec::decode(file.readAll()));
                insert.run();
                ++count;
            }
            transaction.commit();
        }
        // SQLite will not close while a statement is open; the inner block has already finalized
        // insert.
        if (!db.close())
            throw sqlite::StoreError(QStringLiteral("Cannot finish the sample library."));
    }
    // QFile::rename does not overwrite, so a database already at databasePath ends in this error.
    if (!QFile::rename(temp, databasePath)) {
        QFile::remove(temp);
        throw sqlite::StoreError(QStringLiteral("Cannot create %1.").arg(QDir::toNativeSeparators(databasePath)));
    }
    return count;
}

} // namespace libraryseeder
