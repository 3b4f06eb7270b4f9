#pragma once

#include "language/Texts.h"
#include "store/SafeFile.h"
#include "store/Sqlite.h"

#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QLockFile;

// The login record: the first row of the info table. An empty usercode means that no login is asked.
struct LoginRecord
{
    QString username;
    QString usercode;
    // The info table exists with both columns, so a login can be stored in it.
    bool canHoldLogin = false;
};

// The database file of documents with its backup, which holds the last saved state.
//
// Every posted change goes straight into the file; saving copies the file to the backup, and closing
// copies the backup back, so that closing without saving returns the file to its last saved state.
class DocumentStore
{
public:
    enum class OpenResult { NotFound, Opened, OpenedReadOnly };
    // What to do with a backup that a run which did not close left beside the file: it holds that run's
    // last saved state, and the file holds the changes made after it.
    enum class LeftoverBackup { Restore, KeepChanges };
    using LeftoverQuestion = std::function<LeftoverBackup()>;

    DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;
    ~DocumentStore();

    // The database path without its last four characters, followed by ".bak".
    // What is at path when it is there but no regular file (a folder, a FIFO, a socket, a device), links
    // followed; none for a regular file or nothing. Opens nothing: opening a FIFO waits for a writer.
    static std::optional<Text> notAFile(const QString& path);
    static QString backupPathFor(const QString& path);

    // Opens the file at path, closing the store that was open (restoring its backup). Throws StoreError
    // when the file cannot serve as a store, when another running copy holds it, or when the store that
    // was open cannot be closed (it then stays open). A file that cannot be written, or beside which no
    // lock can be made, opens read-only (readOnlyReason() says why). When a run that did not close left
    // its backup, and it differs from the file, leftover decides: restore it, or keep the changes (the
    // backup then stays the last saved state, and hasLeftoverChanges() is true).
    OpenResult open(const QString& path, const LeftoverQuestion& leftover = {});

    // Waits for the full check of the file begun at open. A damaged file is closed as it is (it was not
    // written to) and StoreError tells why.
    void checkFile();
    // Waits for the backup begun at open and for the full check (checkFile()). Writing callers call it first;
    // saving and closing do.
    void verify();

    // Makes the backup equal to the database file and reopens the connection. Throws StoreError; after a
    // failure in the copy the connection is open again, after a failure to reopen it stays closed.
    void saveBackup();

    // Puts a file made from the store in place of both the store file and its backup, so that it becomes the
    // saved state: writer gets the connection and an empty file beside the store to fill (a compacted copy,
    // which must hold the documents as saved). The backup is written first and the store file is replaced
    // last, by a rename: when anything fails (StoreError), the store file is exactly as it was. The
    // connection is open again afterwards, unless it could not be reopened.
    using FileWriter = std::function<void(sqlite::Database& db, const QString& target)>;
    void replaceFile(const FileWriter& writer);

    // Closes the connection and returns the file to its backup, then deletes the backup. Only a backup
    // that this run wrote completely, or that was proven whole and this library's own, is restored: a backup
    // that fails the check (backupProblem) is left beside the file as it is, and so is the file. Returns false
    // when something could not be done, and closeProblem() says what; the store stays open only when the
    // connection could not be closed or the copy failed (the file is then as it was).
    bool closeAndRestore();
    QString closeProblem() const { return closeProblem_; }
    // Why the backup beside the file cannot be put back (gone, without this program's stamp for this
    // library, changed or cut short since it was written, damaged, without the documents table); empty when
    // it can.
    QString backupProblem() const;
    // A backup left by a run that did not close that failed the check at open, said in plain words: it was not
    // put back and stays beside the file, and this run has no backup. Empty otherwise.
    QString rejectedBackup() const { return rejectedBackup_; }
    // Closes the connection and keeps the backup beside the file, so that the next start offers to
    // restore it (an ending by a signal). Returns false when the connection could not be closed.
    bool closeKeepingBackup();

    bool isOpen() const { return db_.isOpen(); }
    bool isReadOnly() const { return readOnly_; }
    QString readOnlyReason() const { return readOnlyReason_; }
    // The file holds changes made after the backup by a run that did not close, and they were kept.
    bool hasLeftoverChanges() const { return leftoverChanges_; }
    // The backup taken at open is written by a worker thread, so that the library opens without waiting for a
    // copy of all of it; nothing is written to the file before that copy is complete (writers call verify(),
    // which waits for it, and the copy holds a read lock on the file while it runs). The two questions below
    // wait for it too. True while it is still being written.
    bool backupPending() const;
    bool hasValidBackup() const;
    // Why the backup at open could not be taken; empty when it was.
    QString backupError() const;
    // Why the backup could not be taken while the file was opened; one written by the worker says its failure
    // through the notice below instead. Does not wait.
    QString backupErrorAtOpen() const { return pendingBackup_.valid() ? QString() : backupError_; }
    // Called on the thread that waits for the backup begun at open when it could not be taken, with why.
    void setBackupFailureNotice(std::function<void(const QString&)> notice)
    {
        backupFailureNotice_ = std::move(notice);
    }
    QString path() const { return path_; }
    QString backupPath() const { return backupPath_; }
    sqlite::Database& database() { return db_; }
    // The login record; empty, and unable to hold a login, when no store is open or the file has no
    // info table with both columns. Throws StoreError when the table is there but cannot be read: the
    // login it may hold is then unknown.
    LoginRecord loginRecord();
    // Sets the user name and the stored form of the password in every row of the info table (adding the
    // row where the table has none), or clears both. The change is made in the backup too, so that it
    // holds whether or not the documents are saved. Throws StoreError, and then nothing has changed.
    void writeLogin(const QString& username, const QString& usercode);
    void clearLogin();

    // Creates an empty store file with the documents and login tables.
    static void createEmpty(const QString& path);

private:
    void connect(sqlite::Database::Mode mode);
    bool hasLightIndex();
    bool idsAreUnique();
    static QString quickCheck(const QString& path);
    void checkSchema();
    void closeConnection();
    void writeBackup();
    void copyToBackup(const QString& source);
    // Starts the backup of the file as it stands on a worker thread (see backupPending()).
    void startBackup();
    // Waits for the backup begun at open, if one is being written, and takes its result.
    void settleBackup() const;
    static void requireDocumentsTable(sqlite::Database& db);
    // Both files hold the same documents and login rows (their bytes may differ).
    static bool sameDocuments(const QString& path, const QString& backup);
    void releaseLock();
    // No file is open any more: the lock is released and the state cleared.
    void forget();
    void takeBackup(const LeftoverQuestion& leftover);
    // Notes where the file stands right after the backup was made equal to it.
    void markSaved();
    // Runs change in the file and in a backup written by this run, in one transaction each: the file's
    // is committed only once the backup's was.
    void changeLogin(void (*change)(sqlite::Database&, const QString&, const QString&), const QString& username,
                     const QString& usercode);

    // What the worker writing the backup at open hands back: why it failed, or the backup's signature.
    struct BackupMade
    {
        QString error;
        QByteArray signature;
    };

    sqlite::Database db_;
    std::unique_ptr<QLockFile> lock_;
    QString path_;
    QString backupPath_;
    bool readOnly_ = false;
    QString readOnlyReason_;
    bool leftoverChanges_ = false;
    // Settled by the const questions above once the worker is done, hence mutable.
    mutable std::future<BackupMade> pendingBackup_;
    mutable bool backupValid_ = false;
    mutable QString backupError_;
    std::function<void(const QString&)> backupFailureNotice_;
    QString rejectedBackup_;
    QString closeProblem_;
    std::future<QString> check_;
    QString damage_;
    // The file's stamp when it last equalled the backup; none when that is not known.
    mutable std::optional<sqlite::Database::ChangeStamp> savedStamp_;
    // The backup file as this run last wrote it (device, inode, size, modification time): a backup changed
    // since by anything else is never taken for current.
    mutable QByteArray backupSignature_;
};
