#pragma once

#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QString>
#include <future>
#include <memory>

class QLockFile;

// The database file of documents with its backup, which holds the last saved state.
//
// Every posted change goes straight into the file; saving copies the file to the backup, and closing
// copies the backup back, so that closing without saving returns the file to its last saved state.
class DocumentStore
{
public:
    enum class OpenResult { NotFound, Opened, OpenedReadOnly };

    DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;
    ~DocumentStore();

    // The database path without its last four characters, followed by ".bak".
    static QString backupPathFor(const QString& path);

    // Opens the file at path, closing the store that was open (restoring its backup). Throws StoreError
    // when the file cannot serve as a store: the store is then closed and the file untouched.
    OpenResult open(const QString& path);

    // Waits for the full check of the file begun at open. A damaged file is closed as it is (it was not
    // written to) and StoreError tells why. Writing callers call it first; saving and closing do.
    void verify();

    // Makes the backup equal to the database file and reopens the connection. Throws StoreError; after a
    // failure in the copy the connection is open again, after a failure to reopen it stays closed.
    void saveBackup();

    // Closes the connection and returns the file to its backup, then deletes the backup. Only a backup
    // that this run wrote completely is restored. Returns false when something could not be done.
    bool closeAndRestore();

    bool isOpen() const { return db_.isOpen(); }
    bool isReadOnly() const { return readOnly_; }
    bool hasValidBackup() const { return backupValid_; }
    // Why the backup at open could not be taken; empty when it was.
    QString backupError() const { return backupError_; }
    QString path() const { return path_; }
    QString backupPath() const { return backupPath_; }
    sqlite::Database& database() { return db_; }

    // Creates an empty store file with the documents and login tables.
    static void createEmpty(const QString& path);

private:
    void connect(sqlite::Database::Mode mode);
    bool hasLightIndex();
    static QString quickCheck(const QString& path);
    void checkSchema();
    void closeConnection();
    void writeBackup(safefile::Sync sync);
    void releaseLock();

    sqlite::Database db_;
    std::unique_ptr<QLockFile> lock_;
    QString path_;
    QString backupPath_;
    bool readOnly_ = false;
    bool backupValid_ = false;
    QString backupError_;
    std::future<QString> check_;
    QString damage_;
};
