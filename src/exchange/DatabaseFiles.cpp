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

// Added to what an import or a conversion says when documents of a damaged file had to be left out.
std::pair<QString, QString> damagedNote(qint64 documents)
{
    return {QStringLiteral("\n\n%1 document(s) could not be read because the file is damaged there; they have not "
                           "been taken.")
                .arg(documents),
            QStringLiteral("\n\n文件有 %1 篇文档因所在位置损坏而无法读取，未被取入。").arg(documents)};
}

} // namespace

DatabaseFiles::DatabaseFiles(Deps deps, QObject* parent) : QObject(parent), p_(std::move(deps))
{
    p_.session.setConverter([this](const QString& path) { return convertOldLibrary(path); });
}

bool DatabaseFiles::convertOldLibrary(const QString& path)
{
    const JetReader::Kind kind = JetReader::kindOf(path);
    if (kind == JetReader::Kind::NotJet)
        return true;
    const QString shown = native(path);
    if (kind == JetReader::Kind::EncryptedAce) {
        say(QStringLiteral("The database ") + shown +
                QStringLiteral(" is an Access file with the encryption of Access 2007 or later, which cannot be read "
                               "here. Open it in Access, remove its password and save it, then open it again."),
            QStringLiteral("数据库 ") + shown +
                QStringLiteral(
                    " 是用 Access 2007 或更高版本加密的文件，这里无法读取。请在 Access 中去掉它的密码并保存，"
                    "然后再打开它。"));
        return false;
    }
    const QString kept = oldlibraries::keptOriginalName(shown);
    const Answer answer = p_.prompts.ShowBilingualMessage(
        QStringLiteral("The database ") + shown +
            QStringLiteral(" is a library of the Windows version of Codicarta. Convert it into a library of this "
                           "version?\n\nThe original is kept unchanged as ") +
            kept + u'.',
        QStringLiteral("数据库 ") + shown +
            QStringLiteral(" 是 Windows 版 Codicarta 的数据库。要把它转换为本版本的数据库吗？\n\n原文件将原样保留为 ") +
            kept + QStringLiteral("。"),
        MessageLayout::YesNo);
    if (answer != Answer::Yes)
        return false;
    QString keptAs;
    qint64 damaged = 0;
    try {
        const auto progress = p_.prompts.showProgress(QStringLiteral("Converting ") + shown + QStringLiteral("..."),
                                                      QStringLiteral("正在转换 ") + shown + QStringLiteral("..."));
        BusyCursor busy;
        keptAs = oldlibraries::convertWindowsLibrary(
            path, [&progress](qint64 done, qint64 total) { return progress->step(done, total); }, &damaged);
    } catch (const StoreError& error) {
        say(QStringLiteral("The database ") + shown + QStringLiteral(" could not be converted. It is as it was.\n\n") +
                error.message(),
            QStringLiteral("数据库 ") + shown + QStringLiteral(" 无法转换，原文件未改动。\n\n") + error.message());
        return false;
    }
    if (keptAs.isEmpty()) {
        say(QStringLiteral("The conversion was stopped. The database ") + shown + QStringLiteral(" is as it was."),
            QStringLiteral("转换已停止。数据库 ") + shown + QStringLiteral(" 未改动。"));
        return false;
    }
    if (p_.setPanel)
        p_.setPanel(StatusPanel::Message, QStringLiteral("Converted; the original is kept as ") + native(keptAs));
    if (damaged > 0) {
        const auto [english, chinese] = damagedNote(damaged);
        say(QStringLiteral("The database ") + shown + QStringLiteral(" has been converted; the original is kept as ") +
                native(keptAs) + u'.' + english,
            QStringLiteral("数据库 ") + shown + QStringLiteral(" 已转换，原文件保留为 ") + native(keptAs) +
                QStringLiteral("。") + chinese);
    }
    return true;
}

void DatabaseFiles::say(const QString& english, const QString& chinese)
{
    p_.prompts.ShowBilingualMessage(english, chinese, MessageLayout::Ok);
}

bool DatabaseFiles::askToSave()
{
    if (!p_.session.postOrSay())
        return false;
    // Cancel goes on as No does; a save that was asked for and failed stops, or its changes would be dropped.
    bool saveFailed = false;
    p_.session.askToSave([this, &saveFailed] {
        saveFailed = !p_.saveDocuments();
        return !saveFailed;
    });
    return !saveFailed;
}

bool DatabaseFiles::belongsToOpenLibrary(const QString& path)
{
    const DocumentStore& store = p_.session.store();
    if (!p_.session.isOpen())
        return false;
    if (libraryfiles::sameFile(path, store.path())) {
        say(QStringLiteral("The database ") + path + QStringLiteral(" is the one open now."),
            QStringLiteral("数据库 ") + path + QStringLiteral(" 就是当前打开的数据库。"));
        return true;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString lock = store.path() + QStringLiteral(".lock");
    if (absolute == store.backupPath() || absolute == lock || libraryfiles::sameFile(path, store.backupPath()) ||
        libraryfiles::sameFile(path, lock)) {
        say(path + QStringLiteral(" belongs to the database open now, ") + native(store.path()) +
                QStringLiteral(" (it holds its last saved state or its lock), and is left as it is."),
            path + QStringLiteral(" 属于当前打开的数据库 ") + native(store.path()) +
                QStringLiteral("（保存着它上次保存的状态或它的锁），不能改动。"));
        return true;
    }
    return false;
}

bool DatabaseFiles::switchTo(const QString& path)
{
    // What can be seen before the open library is closed is checked first: then it stays open as it is.
    const QString problem = libraryfiles::problemOf(path);
    if (!problem.isEmpty()) {
        p_.prompts.showError(problem);
        return false;
    }
    const QString previous = p_.session.store().path();
    const bool opened = p_.session.open(path) && p_.session.verify();
    // The open library was closed, the other one could not be opened after all: back to the library that
    // was open, in its saved state.
    if (!opened && !p_.session.isOpen() && !previous.isEmpty() && p_.session.open(previous))
        p_.session.verify();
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
        say(file + QStringLiteral(" is a folder. Choose a file name for the new database."),
            file + QStringLiteral(" 是文件夹。请为新数据库选择一个文件名。"));
        return;
    }
    if (info.exists()) {
        if (const qint64 pid = libraryfiles::holderOf(file)) {
            say(file + QStringLiteral(" is in use by another copy of Codicarta (process %1) and is left as it is.")
                           .arg(pid),
                file + QStringLiteral(" 正由另一个 Codicarta（进程 %1）使用，不能覆盖。").arg(pid));
            return;
        }
        const Answer answer =
            p_.prompts.ShowBilingualMessage(QStringLiteral("The file is existent,overwrite it?"),
                                            QStringLiteral("文件已经存在，要覆盖么?"), MessageLayout::YesNo);
        if (answer != Answer::Yes)
            return;
    }
    try {
        libraryfiles::copyTemplate(p_.templatePath, file);
    } catch (const StoreError& error) {
        say(QStringLiteral("The new database ") + file + QStringLiteral(" could not be made from the template ") +
                native(p_.templatePath) + QStringLiteral(".\n\n") + error.message(),
            QStringLiteral("无法用模板 ") + native(p_.templatePath) + QStringLiteral(" 建立新数据库 ") + file +
                QStringLiteral("。\n\n") + error.message());
        return;
    }
    const Answer turn = p_.prompts.ShowBilingualMessage(
        QStringLiteral("Turn to new database ") + file + QStringLiteral(" ?"),
        QStringLiteral("转向新数据库 ") + file + QStringLiteral(" ?"), MessageLayout::YesNo);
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
        say(QStringLiteral("File ") + file + QStringLiteral(" not found."),
            QStringLiteral("文件 ") + file + QStringLiteral(" 不存在"));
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
        say(typed + QStringLiteral(" is a folder, not a database file."),
            typed + QStringLiteral(" 是文件夹，不是数据库文件。"));
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        say(QStringLiteral("File ") + typed + QStringLiteral(" not found."),
            QStringLiteral("文件 ") + typed + QStringLiteral(" 不存在"));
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
        say(QStringLiteral("No database is open."), QStringLiteral("没有打开的数据库。"));
        return;
    }
    if (session.store().isReadOnly()) {
        say(QStringLiteral("The database ") + native(session.store().path()) +
                QStringLiteral(" is read-only: it cannot be optimized."),
            QStringLiteral("数据库 ") + native(session.store().path()) + QStringLiteral(" 是只读的，无法优化。"));
        return;
    }
    // The restore point: the node, the record number and the caret.
    QTreeWidgetItem* node = p_.tree.currentItem();
    const int place = session.documents().recordNumber();
    const int caret = p_.editor.caretOffset();
    if (!session.postOrSay())
        return;
    if (session.documentChanged()) {
        const Answer answer = p_.prompts.ShowBilingualMessage(
            QStringLiteral("The document must be saved first,continue?"),
            QStringLiteral("要执行优化操作要首先保存已经更改的文档,要继续么"), MessageLayout::YesNo);
        if (answer != Answer::Yes || !p_.saveDocuments())
            return;
    }
    const QString path = session.store().path();
    QString failure;
    {
        BusyCursor busy;
        try {
            session.replaceFile(&libraryfiles::compactInto);
        } catch (const StoreError& error) {
            failure = error.message();
        }
    }
    // A library that could not be reopened was taken out of the tree; otherwise the nodes are the same.
    if (session.isOpen()) {
        if (node && p_.tree.currentItem() != node)
            p_.tree.setCurrentItem(node);
        p_.editor.setCaretOffset(caret);
        session.setStoredPosition(place, caret);
    }
    if (!failure.isEmpty() && !session.isOpen()) {
        // The file may have been replaced by its compacted copy before it failed to open again.
        p_.prompts.showError(QStringLiteral("The database %1 could not be opened again after the optimization, and "
                                            "has been closed.\n\n%2")
                                 .arg(native(path), failure));
        return;
    }
    if (!failure.isEmpty()) {
        p_.prompts.showError(QStringLiteral("The database %1 has not been optimized and is as it was.\n\n%2")
                                 .arg(native(path), failure));
        return;
    }
    say(QStringLiteral("The database has been optimized."), QStringLiteral("数据库优化压缩成功"));
}

void DatabaseFiles::ImportFromDatabase()
{
    if (p_.locked()) {
        say(QStringLiteral("The document has been locked."), QStringLiteral("文档处于只读状态"));
        return;
    }
    const QString file = p_.prompts.getOpenFileName(kAllFiles);
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        say(QStringLiteral("The file is not existent."), QStringLiteral("指定的文件不存在"));
        return;
    }
    DocumentSession& session = p_.session;
    if (!session.isOpen()) {
        say(QStringLiteral("No database is open to take the documents."),
            QStringLiteral("没有打开的数据库可以接收文档。"));
        return;
    }
    p_.setPanel(StatusPanel::Message, QStringLiteral("Start to import document from database..."));
    if (!session.postOrSay() || !session.verify())
        return;
    libraryfiles::MergeResult result;
    try {
        const auto progress =
            p_.prompts.showProgress(QStringLiteral("Importing the documents of ") + file + QStringLiteral("..."),
                                    QStringLiteral("正在导入 ") + file + QStringLiteral(" 中的文档..."));
        // The new documents are written in one transaction; the library is then reopened (below).
        session.importDocuments([&](sqlite::Database& db) {
            result = libraryfiles::mergeFrom(
                db, file, [&progress](qint64 done, qint64 total) { return progress->step(done, total); });
            return result.imported;
        });
    } catch (const libraryfiles::MergeFailure& error) {
        // The file was read; adding its documents failed, all of them together.
        p_.setPanel(StatusPanel::Message, QStringLiteral("No document has been imported..."));
        say(QStringLiteral("The documents of the file could not be added: the library is as it was.\n\n") +
                error.message(),
            QStringLiteral("无法添加该文件中的文档，数据库保持原样。\n\n") + error.message());
        return;
    } catch (const StoreError& error) {
        p_.setPanel(StatusPanel::Message, QStringLiteral("No document has been imported..."));
        say(QStringLiteral("Can not open the file.\n\n") + error.message(),
            QStringLiteral("文件无法打开\n\n") + error.message());
        return;
    }
    if (result.stopped) {
        p_.setPanel(StatusPanel::Message, QStringLiteral("No document has been imported..."));
        say(QStringLiteral("The import was stopped: no document has been added."),
            QStringLiteral("导入已停止，没有添加任何文档。"));
        return;
    }
    // The merge ends by reopening the library on its file: what it holds now, the merged documents and any
    // edit made before, becomes its saved state (a failure to save is said, and they stay unsaved changes).
    if (result.imported > 0)
        p_.saveDocuments();
    p_.setPanel(StatusPanel::Message, QStringLiteral("Import document from database completely..."));
    const auto [damagedEnglish, damagedChinese] =
        result.damaged > 0 ? damagedNote(result.damaged) : std::pair<QString, QString>();
    say(QStringLiteral("Import ") + QString::number(result.imported) + QStringLiteral(" document(s) in all.") +
            damagedEnglish,
        QStringLiteral("共导入 ") + QString::number(result.imported) + QStringLiteral(" 篇文档") + damagedChinese);
    p_.catalogueTree.ResetCatalogueTree();
    p_.catalogueTree.BuildCatalogueTree();
    p_.openNode(nullptr);
}

QStringList DatabaseFiles::closeLibrary(bool autoOptimize)
{
    const QString path = p_.session.store().path();
    const bool compact = autoOptimize && p_.session.isOpen() && !p_.session.store().isReadOnly();
    QStringList problems = p_.session.close();
    if (compact && problems.isEmpty() && !p_.session.isOpen()) {
        BusyCursor busy;
        try {
            libraryfiles::compactFile(path);
        } catch (const StoreError& error) {
            problems << QStringLiteral("%1 could not be optimized: %2").arg(native(path), error.message());
        }
    }
    return problems;
}
