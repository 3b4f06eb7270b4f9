// A damaged library: the bytes as the database file, opened as the program opens it (backup, lock, check),
// every document read, and closed. It either opens or is refused with a StoreError, and the file is the
// same afterwards — unless it is a sound library that needs one of the two changes the store makes at open:
// the index of the tree's columns, when it lacks it, and the rollback journal its backups rely on, when
// another tool switched it to a write-ahead log.
#include "FuzzFile.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"
#include "store/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class Upgrade { None, Journal, Index };

// Which of the store's two changes opening the file read-write makes to it (judged on a copy).
Upgrade upgradeOf(const QByteArray& bytes, const QDir& folder)
{
    if (bytes.size() >= 20 && (bytes.at(18) == 2 || bytes.at(19) == 2))
        return Upgrade::Journal;
    const QString copy = folder.filePath(QStringLiteral("probe.dat"));
    {
        QFile file(copy);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    bool lacksIndex = false;
    try {
        sqlite::Database db;
        db.open(copy, sqlite::Database::Mode::ReadOnly);
        auto index = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'data_light'");
        lacksIndex = !index.step();
    } catch (const ModelError&) {
    }
    QFile::remove(copy);
    return lacksIndex ? Upgrade::Index : Upgrade::None;
}

// The file without what switching its journal mode rewrites in the header: the two version bytes, the change
// counter and the SQLite version that wrote it last.
QByteArray withoutJournalMode(QByteArray file)
{
    for (const auto& [from, length] : {std::pair{18, 2}, std::pair{24, 4}, std::pair{92, 8}}) {
        if (file.size() >= from + length)
            file.replace(from, length, QByteArray(length, '\0'));
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    QDir folder(dir.path());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
    const QString path = folder.filePath(QStringLiteral("codicarta.dat"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Upgrade upgrade = upgradeOf(bytes, folder);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    {
        DocumentStore store;
        try {
            store.open(path, [] { return DocumentStore::LeftoverBackup::KeepChanges; });
            store.verify();
            DocumentDataSet documents(store);
            documents.open();
            for (documents.first(); !documents.eof(); documents.next())
                (void)documents.content();
            documents.close();
            (void)store.loginRecord();
        } catch (const ModelError& error) {
            FUZZ_CHECK(error.what()[0] != '\0');
        }
        if (store.isOpen())
            FUZZ_CHECK(store.closeAndRestore());
    }
    if (upgrade == Upgrade::None)
        FUZZ_CHECK(contentOf(path) == bytes);
    else if (upgrade == Upgrade::Journal)
        FUZZ_CHECK(withoutJournalMode(contentOf(path)) == withoutJournalMode(bytes));
    return 0;
}
