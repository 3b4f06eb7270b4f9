#include "exchange/DatabaseFiles.h"

#include "editor/CodeEditor.h"
#include "exchange/JetReader.h"
#include "exchange/LibraryFiles.h"
#include "exchange/OldLibraries.h"
#include "exchange/RecentList.h"
#include "language/BusyCursor.h"
#include "language/Prompts.h"
#include "store/CatalogueTree.h"
#include "store/DocumentSession.h"
#include "store/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>
#include <utility>

using sqlite::StoreError;

namespace {

const QString kAllFiles = QStringLiteral("*.*");

using safefile::native;

} // namespace

DatabaseFiles::DatabaseFiles(Deps deps, QObject* parent) : QObject(parent), p_(std::move(deps)) {}

bool DatabaseFiles::openLibrary(const QString& path)
{
    // A file that is not there is said by the session; one of the Windows program is converted first. A path
    // without its folder names a file in the library folder.
    const QString file = path.isEmpty() ? path : QDir(p_.folder).absoluteFilePath(path);
    if (!file.isEmpty() && QFileInfo(file).isFile() && !convertOldLibrary(file))
        return false;
    return p_.prompts.report(p_.session.open(path, [this](const QString& file) {
        return p_.prompts.show(Text::RestoreLeftover, file) == Answer::Yes ? DocumentStore::LeftoverBackup::Restore
                                                                           : DocumentStore::LeftoverBackup::KeepChanges;
    }));
}

bool DatabaseFiles::convertOldLibrary(const QString& path)
{
    const JetReader::Kind kind = JetReader::kindOf(path);
    if (kind == JetReader::Kind::NotJet)
        return true;
    const QString shown = native(path);
    if (kind == JetReader::Kind::EncryptedAce) {
        p_.prompts.show(Text::EncryptedAccessFile, shown);
        return false;
    }
    // Only a library of the Windows program is offered for conversion; another Access file is named as such.
    try {
        if (!oldlibraries::isWindowsLibrary(path)) {
            p_.prompts.show(Text::ForeignAccessFile, shown);
            return false;
        }
    } catch (const ModelError& error) {
        p_.prompts.show(Text::NotConverted, shown, error.message());
        return false;
    }
    const QString kept = oldlibraries::keptOriginalName(shown);
    const Answer answer = p_.prompts.show(Text::ConvertWindowsLibrary, shown, kept);
    if (answer != Answer::Yes)
        return false;
    QString keptAs;
    qint64 damaged = 0;
    try {
        const auto progress = p_.prompts.showProgress(Message(Text::Converting, {shown}));
        BusyCursor busy;
        keptAs = oldlibraries::convertWindowsLibrary(
            path, [&progress](qint64 done, qint64 total) { return progress->step(done, total); }, &damaged);
    } catch (const ModelError& error) {
        p_.prompts.show(Text::NotConverted, shown, error.message());
        return false;
    }
    if (keptAs.isEmpty()) {
        p_.prompts.show(Text::ConversionStopped, shown);
        return false;
    }
    if (p_.setPanel)
        p_.setPanel(StatusPanel::Message, QStringLiteral("Converted; the original is kept as ") + native(keptAs));
    if (damaged > 0)
        p_.prompts.show(Text::ConvertedWithDamage, shown, native(keptAs), damaged);
    return true;
}

bool DatabaseFiles::askToSave()
{
    if (!p_.prompts.report(p_.session.postEdit()))
        return false;
    // Cancel goes on as No does; a save that was asked for and failed stops, or its changes would be dropped.
    const std::optional<Message> question = p_.session.saveQuestion();
    return !question || p_.prompts.show(*question) != Answer::Yes || p_.saveDocuments();
}

bool DatabaseFiles::belongsToOpenLibrary(const QString& path)
{
    const DocumentStore& store = p_.session.store();
    if (!p_.session.isOpen())
        return false;
    if (libraryfiles::sameFile(path, store.path())) {
        p_.prompts.show(Text::LibraryIsOpenNow, path);
        return true;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString lock = store.path() + QStringLiteral(".lock");
    if (absolute == store.backupPath() || absolute == lock || libraryfiles::sameFile(path, store.backupPath()) ||
        libraryfiles::sameFile(path, lock)) {
        p_.prompts.show(Text::BelongsToOpenLibrary, path, native(store.path()));
        return true;
    }
    return false;
}

bool DatabaseFiles::switchTo(const QString& path)
{
    // What can be seen before the open library is closed is checked first: then it stays open as it is.
    const QString problem = libraryfiles::problemOf(path);
    if (!problem.isEmpty()) {
        p_.prompts.show(Text::CannotOpenFile, problem);
        return false;
    }
    const QString previous = p_.session.store().path();
    const bool opened = openLibrary(path) && p_.prompts.report(p_.session.verify());
    // The open library was closed, the other one could not be opened after all: back to the library that
    // was open, in its saved state.
    if (!opened && !p_.session.isOpen() && !previous.isEmpty() && openLibrary(previous))
        p_.prompts.report(p_.session.verify());
    p_.openNode(nullptr);
    if (opened)
        p_.recordPath(path);
    return opened;
}

void DatabaseFiles::CreateNewDatabase()
{
    if (!askToSave())
        return;
    const QString file = p_.prompts.getSaveFileName(kAllFiles);
    if (file.isEmpty() || belongsToOpenLibrary(file))
        return;
    const QFileInfo info(file);
    if (info.isDir()) {
        p_.prompts.show(Text::NewLibraryIsFolder, file);
        return;
    }
    if (info.exists()) {
        if (const qint64 pid = libraryfiles::holderOf(file)) {
            p_.prompts.show(Text::LibraryInUse, file, pid);
            return;
        }
        const Answer answer = p_.prompts.show(Text::OverwriteLibrary);
        if (answer != Answer::Yes)
            return;
    }
    try {
        libraryfiles::copyTemplate(p_.templatePath, file);
    } catch (const ModelError& error) {
        p_.prompts.show(Text::NotMadeFromTemplate, file, native(p_.templatePath), error.message());
        return;
    }
    const Answer turn = p_.prompts.show(Text::TurnToNewLibrary, file);
    if (turn != Answer::Yes || !switchTo(file))
        return;
    QStringList captions = p_.recent.captions();
    if (!captions.isEmpty()) {
        captions.first() = QStringLiteral("&1 New Document");
        p_.recent.setCaptions(captions);
    }
}

void DatabaseFiles::OpenOtherDatabase()
{
    if (!askToSave())
        return;
    const QString file = p_.prompts.getOpenFileName(kAllFiles);
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        p_.prompts.show(Text::FileNotFound, file);
        return;
    }
    if (belongsToOpenLibrary(file))
        return;
    switchTo(file);
}

bool DatabaseFiles::OpenDatabasePath(const QString& typed)
{
    // A path typed without its folder names a file in the library folder; messages show it as typed.
    const QString path = typed.isEmpty() ? typed : QDir(p_.folder).absoluteFilePath(typed);
    if (p_.session.isOpen() && libraryfiles::sameFile(path, p_.session.store().path())) {
        p_.recordPath(typed);
        return true;
    }
    if (QFileInfo(path).isDir()) {
        p_.prompts.show(Text::FolderNotLibrary, typed);
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        p_.prompts.show(Text::FileNotFound, typed);
        return false;
    }
    if (belongsToOpenLibrary(path) || !askToSave())
        return false;
    return switchTo(path);
}

void DatabaseFiles::OptimizeDatabase()
{
    DocumentSession& session = p_.session;
    if (!session.isOpen()) {
        p_.prompts.show(Text::NoLibraryOpen);
        return;
    }
    if (session.store().isReadOnly()) {
        p_.prompts.show(Text::CannotOptimizeReadOnly, native(session.store().path()));
        return;
    }
    // The restore point: the node, the record number and the caret.
    QTreeWidgetItem* node = p_.tree.currentItem();
    const int place = session.documents().recordNumber();
    const int caret = p_.editor.caretOffset();
    if (!p_.prompts.report(session.postEdit()))
        return;
    if (session.documentChanged()) {
        const Answer answer = p_.prompts.show(Text::SaveBeforeOptimize);
        if (answer != Answer::Yes || !p_.saveDocuments())
            return;
    }
    const QString path = session.store().path();
    Outcome compacted;
    {
        BusyCursor busy;
        const auto progress = p_.prompts.showProgress(Message(Text::Optimizing, {native(path)}));
        compacted = session.replaceFile([&progress](sqlite::Database& db, const QString& target) {
            libraryfiles::compactInto(db, target,
                                      [&progress](qint64 done, qint64 total) { return progress->step(done, total); });
        });
    }
    // A library that could not be reopened was taken out of the tree; otherwise the nodes are the same.
    if (session.isOpen()) {
        if (node && p_.tree.currentItem() != node)
            p_.tree.setCurrentItem(node);
        p_.editor.setCaretOffset(caret);
        session.setStoredPosition(place, caret);
    }
    if (!compacted && !session.isOpen()) {
        // The file may have been replaced by its compacted copy before it failed to open again.
        p_.prompts.show(Text::NotReopenedAfterOptimize, native(path), compacted.systemReason);
        return;
    }
    if (!compacted) {
        p_.prompts.show(Text::NotOptimized, native(path), compacted.systemReason);
        return;
    }
    p_.prompts.show(Text::Optimized);
}

void DatabaseFiles::ImportFromDatabase()
{
    if (p_.locked()) {
        p_.prompts.show(Text::DocumentLocked);
        return;
    }
    const QString file = p_.prompts.getOpenFileName(kAllFiles);
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        p_.prompts.show(Text::FileNotExistent);
        return;
    }
    DocumentSession& session = p_.session;
    if (!session.isOpen()) {
        p_.prompts.show(Text::NoLibraryForImport);
        return;
    }
    p_.setPanel(StatusPanel::Message, QStringLiteral("Start to import document from database..."));
    if (!p_.prompts.report(session.postEdit()) || !p_.prompts.report(session.verify()))
        return;
    libraryfiles::MergeResult result;
    try {
        const auto progress = p_.prompts.showProgress(Message(Text::ImportingDocuments, {file}));
        // The new documents are written in one transaction; the library is then reopened (below).
        session.importDocuments([&](sqlite::Database& db) {
            result = libraryfiles::mergeFrom(
                db, file, [&progress](qint64 done, qint64 total) { return progress->step(done, total); });
            return result.imported;
        });
    } catch (const libraryfiles::MergeFailure& error) {
        // The file was read; adding its documents failed, all of them together.
        p_.setPanel(StatusPanel::Message, QStringLiteral("No document has been imported..."));
        p_.prompts.show(Text::MergeFailed, error.message());
        return;
    } catch (const ModelError& error) {
        p_.setPanel(StatusPanel::Message, QStringLiteral("No document has been imported..."));
        p_.prompts.show(Text::CannotOpenFile, error.message());
        return;
    }
    if (result.stopped) {
        p_.setPanel(StatusPanel::Message, QStringLiteral("No document has been imported..."));
        p_.prompts.show(Text::ImportStopped);
        return;
    }
    // The merge ends by reopening the library on its file: what it holds now, the merged documents and any
    // edit made before, becomes its saved state (a failure to save is said, and they stay unsaved changes).
    const bool saved = result.imported == 0 || p_.saveDocuments();
    p_.setPanel(StatusPanel::Message, QStringLiteral("Import document from database completely..."));
    if (!saved) // the failure to save was said; the documents are in, as changes not yet saved
        p_.prompts.show(Text::ImportedNotSaved, result.imported);
    else if (result.damaged > 0)
        p_.prompts.show(Text::ImportedInAllWithDamage, result.imported, result.damaged);
    else
        p_.prompts.show(Text::ImportedInAll, result.imported);
    p_.catalogueTree.ResetCatalogueTree();
    p_.catalogueTree.BuildCatalogueTree();
    p_.openNode(nullptr);
}

QStringList DatabaseFiles::closeLibrary(bool autoOptimize)
{
    const QString path = p_.session.store().path();
    const bool compact = autoOptimize && p_.session.isOpen() && !p_.session.store().isReadOnly();
    const Outcome closed = p_.session.close();
    QStringList problems;
    if (!closed)
        problems << closed.systemReason;
    if (compact && problems.isEmpty() && !p_.session.isOpen()) {
        BusyCursor busy;
        const auto progress = p_.prompts.showProgress(Message(Text::Optimizing, {native(path)}));
        try {
            libraryfiles::compactFile(path,
                                      [&progress](qint64 done, qint64 total) { return progress->step(done, total); });
        } catch (const ModelError& error) {
            problems << QStringLiteral("%1 could not be optimized: %2").arg(native(path), error.message());
        }
    }
    return problems;
}
