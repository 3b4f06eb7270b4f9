// A damaged library: the bytes as the database file, opened as the program opens it (backup, lock, check),
// every document read, and closed. It either opens or is refused with a StoreError, and the file is the
// same afterwards.
#include "FuzzFile.h"
#include "store/DocumentDataSet.h"
#include "store/DocumentStore.h"
#include "store/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        } catch (const sqlite::StoreError& error) {
            FUZZ_CHECK(error.what()[0] != '\0');
        }
        if (store.isOpen())
            FUZZ_CHECK(store.closeAndRestore());
    }
    FUZZ_CHECK(contentOf(path) == bytes);
    return 0;
}
