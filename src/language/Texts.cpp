/*
 * Holds the words shown to the user in English and Chinese as one table compiled into the program,
 * and turns a row into finished text. A text is found by using its id as an index, so the table
 * must follow the order of the enum, which is checked while compiling. Message::in() drives the
 * rest: it puts each value into the chosen language, fetches the pattern in that language, and has
 * fill() set the values in place of the numbered marks. fill() and placeholders() read the marks
 * through the same helper, so they agree on what counts as one. Nothing here changes after
 * start-up: the functions share only the constant table and keep no state between calls.
 */
#include "language/Texts.h"

#include <algorithm>
#include <iterator>

namespace {

using enum MessageLayout;
using enum MessageKind;

// clang-format off
constexpr TextEntry kTexts[] = {
    // The message box and the progress window
    {Text::MessageCaption, u"Information", u"信息", Ok},
    {Text::ButtonOk, u"OK", u"确定", Ok},
    {Text::ButtonYes, u"&Yes", u"是(&Y)", Ok},
    {Text::ButtonNo, u"&No", u"否(&N)", Ok},
    {Text::ButtonCancel, u"&Cancel", u"取消(&C)", Ok},
    {Text::ErrorOccurred, u"An error occurred; the program goes on.\n\n%1", u"出现错误，程序继续运行。\n\n%1", Ok, Error},

    // The documents and the library file
    {Text::FileNotFound, u"File %1 not found.", u"文件 %1 不存在", Ok, Warning},
    {Text::NotALibraryFile, u"%1 is %2, not a database file. Choose the database's .dat file.",
     u"%1 是%2，不是数据库文件。请选择数据库的 .dat 文件。", Ok, Warning},
    {Text::KindFolder, u"a folder", u"文件夹", Ok},
    {Text::KindFifo, u"a FIFO (named pipe)", u"命名管道 (FIFO)", Ok},
    {Text::KindSocket, u"a socket", u"套接字", Ok},
    {Text::KindDevice, u"a device", u"设备文件", Ok},
    {Text::OpenedReadOnly,
     u"The database %1 is read-only. It has been opened for reading, and the documents are locked.\n\n%2",
     u"数据库 %1 是只读文件，已以只读方式打开，文档已锁定。\n\n%2", Ok, Warning},
    {Text::RestoreLeftover,
     u"Codicarta did not close normally the last time it used %1, and the documents hold changes that were not "
     u"saved.\nRestore the last saved state? Yes drops those changes; No keeps them, not yet saved, so that you can "
     u"save them.",
     u"上次使用 %1 时 Codicarta 没有正常关闭，文档中有未保存的修改。\n"
     u"恢复到上次保存的状态吗? 选“是”放弃这些修改；选“否”保留它们（尚未保存），可以再保存。", YesNo},
    {Text::LastEditNotWritten, u"The last edit could not be written.\n\n%1", u"最后的修改无法写入。\n\n%1", Ok, Error},
    {Text::SaveChanges, u"Save changes to the documents?", u"文档已经被修改，要保存么?", YesNoCancel},
    {Text::SaveChangesWithoutBackup,
     u"Save changes to the documents?\nNo backup of the last saved state could be taken, so the changes already "
     u"written to %1 cannot be dropped: No goes on and keeps them in the file, Cancel stays.",
     u"文档已经被修改，要保存么?\n未能备份上次保存的状态，已写入 %1 的修改无法放弃：选“否”继续并将修改保留在文件中，"
     u"选“取消”留在这里。", YesNoCancel},
    {Text::CloseWithoutLastEdit, u"The last edit could not be written. Close without it?\n\n%1",
     u"最后的修改无法写入。不保存它而关闭吗?\n\n%1", YesNo},
    {Text::DocumentsNotSaved, u"The documents could not be saved.\n\n%1", u"文档保存失败。\n\n%1", Ok, Error},
    {Text::LibraryReadOnly, u"The database is read-only: its documents cannot be changed.",
     u"数据库是只读的，文档不能修改。", Ok, Warning},
    {Text::ChangesNotWritten, u"Some changes could not be written:\n\n%1", u"部分修改无法写入:\n\n%1", Ok, Error},

    // Libraries as files: new, open, convert, optimise, merge
    {Text::EncryptedAccessFile,
     u"The database %1 is an Access file with the encryption of Access 2007 or later, which cannot be read here. "
     u"Open it in Access, remove its password and save it, then open it again.",
     u"数据库 %1 是用 Access 2007 或更高版本加密的文件，这里无法读取。请在 Access 中去掉它的密码并保存，然后再打开它。",
     Ok, Warning},
    {Text::ForeignAccessFile,
     u"The database %1 is an Access file, but not a library of Codicarta: it has no table of documents (data). It "
     u"cannot be opened or converted, and is left as it is.",
     u"数据库 %1 是 Access 文件，但不是 Codicarta 的数据库：其中没有文档表（data）。它无法打开或转换，已原样保留。", Ok, Warning},
    {Text::ConvertWindowsLibrary,
     u"The database %1 is a library of the Windows version of Codicarta. Convert it into a library of this "
     u"version?\n\nThe original is kept unchanged as %2.",
     u"数据库 %1 是 Windows 版 Codicarta 的数据库。要把它转换为本版本的数据库吗？\n\n原文件将原样保留为 %2。", YesNo},
    {Text::Converting, u"Converting %1...", u"正在转换 %1...", Ok},
    {Text::NotConverted, u"The database %1 could not be converted. It is as it was.\n\n%2",
     u"数据库 %1 无法转换，原文件未改动。\n\n%2", Ok, Error},
    {Text::ConversionStopped, u"The conversion was stopped. The database %1 is as it was.",
     u"转换已停止。数据库 %1 未改动。", Ok, Warning},
    {Text::ConvertedWithDamage,
     u"The database %1 has been converted; the original is kept as %2.\n\n%3 document(s) could not be read because "
     u"the file is damaged there; they have not been taken.",
     u"数据库 %1 已转换，原文件保留为 %2。\n\n文件有 %3 篇文档因所在位置损坏而无法读取，未被取入。", Ok, Warning},
    {Text::LibraryIsOpenNow, u"The database %1 is the one open now.", u"数据库 %1 就是当前打开的数据库。", Ok, Warning},
    {Text::BelongsToOpenLibrary,
     u"%1 belongs to the database open now, %2 (it holds its last saved state or its lock), and is left as it is.",
     u"%1 属于当前打开的数据库 %2（保存着它上次保存的状态或它的锁），不能改动。", Ok, Warning},
    {Text::NewLibraryIsFolder, u"%1 is a folder. Choose a file name for the new database.",
     u"%1 是文件夹。请为新数据库选择一个文件名。", Ok, Warning},
    {Text::LibraryInUse, u"%1 is in use by another copy of Codicarta (process %2) and is left as it is.",
     u"%1 正由另一个 Codicarta（进程 %2）使用，不能覆盖。", Ok, Warning},
    {Text::OverwriteLibrary, u"The file is existent,overwrite it?", u"文件已经存在，要覆盖么?", YesNo},
    {Text::NotMadeFromTemplate, u"The new database %1 could not be made from the template %2.\n\n%3",
     u"无法用模板 %2 建立新数据库 %1。\n\n%3", Ok, Error},
    {Text::TurnToNewLibrary, u"Turn to new database %1 ?", u"转向新数据库 %1 ?", YesNo},
    {Text::FolderNotLibrary, u"%1 is a folder, not a database file.", u"%1 是文件夹，不是数据库文件。", Ok, Warning},
    {Text::NoLibraryOpen, u"No database is open.", u"没有打开的数据库。", Ok, Warning},
    {Text::CannotOptimizeReadOnly, u"The database %1 is read-only: it cannot be optimized.",
     u"数据库 %1 是只读的，无法优化。", Ok, Warning},
    {Text::SaveBeforeOptimize, u"The document must be saved first,continue?",
     u"要执行优化操作要首先保存已经更改的文档,要继续么", YesNo},
    {Text::Optimized, u"The database has been optimized.", u"数据库优化压缩成功", Ok},
    {Text::NotOptimized, u"The database %1 has not been optimized and is as it was.\n\n%2",
     u"数据库 %1 未能优化，保持原样。\n\n%2", Ok, Error},
    {Text::NotReopenedAfterOptimize,
     u"The database %1 could not be opened again after the optimization, and has been closed.\n\n%2",
     u"数据库 %1 优化后无法重新打开，已关闭。\n\n%2", Ok, Error},
    {Text::FileNotExistent, u"The file is not existent.", u"指定的文件不存在", Ok, Warning},
    {Text::NoLibraryForImport, u"No database is open to take the documents.", u"没有打开的数据库可以接收文档。", Ok, Warning},
    {Text::ImportingDocuments, u"Importing the documents of %1...", u"正在导入 %1 中的文档...", Ok},
    {Text::Optimizing, u"Optimizing %1...", u"正在优化 %1...", Ok},
    {Text::CannotOpenFile, u"Can not open the file.\n\n%1", u"文件无法打开\n\n%1", Ok, Error},
    {Text::ImportStopped, u"The import was stopped: no document has been added.",
     u"导入已停止，没有添加任何文档。", Ok, Warning},
    {Text::MergeFailed, u"The documents of the file could not be added: the library is as it was.\n\n%1",
     u"无法添加该文件中的文档，数据库保持原样。\n\n%1", Ok, Error},
    {Text::CatalogueNotSaved, u"The catalogue could not be saved: %1", u"无法保存目录：%1", Ok, Error},
    {Text::ImportedNotSaved,
     u"%1 document(s) have been added to the library but could not be saved: they stay changes not yet saved.",
     u"已向数据库添加 %1 篇文档，但无法保存：它们仍是尚未保存的修改。", Ok, Error},
    {Text::ImportedInAll, u"Import %1 document(s) in all.", u"共导入 %1 篇文档", Ok},

    // The importer
    {Text::ImportedInAllWithDamage,
     u"Import %1 document(s) in all.\n\n%2 document(s) could not be read because the file is damaged there; they "
     u"have not been taken.",
     u"共导入 %1 篇文档\n\n文件有 %2 篇文档因所在位置损坏而无法读取，未被取入。", Ok, Warning},
    {Text::TargetIsWindowsLibrary,
     u"The target %1 is a library of the Windows version. Open it once in Codicarta, which converts it, then "
     u"import into it.",
     u"目标 %1 是 Windows 版的数据库。请先用 Codicarta 打开它一次（将自动转换），再向它导入。", Ok, Warning},
    {Text::SameSourceAndTarget, u"The source and the target are the same file.",
     u"源数据库与目标数据库是同一个文件。", Ok, Warning},
    {Text::TargetInUse, u"The target %1 is open in Codicarta (process %2). Close it there, then import again.",
     u"目标 %1 正在 Codicarta（进程 %2）中打开。请先在那里关闭它，再重新导入。", Ok, Warning},
    {Text::ImportBackupNotWritten, u"The backup %1 could not be written, so nothing has been imported.\n\n%2",
     u"无法写入备份 %1，因此没有导入任何文档。\n\n%2", Ok, Error},
    {Text::ImportSourceUnreadable, u"The source %1 cannot be read as a database of the previous version.\n\n%2",
     u"无法把源数据库 %1 作为旧版本的数据库读取。\n\n%2", Ok, Error},
    {Text::ImportTargetUnusable, u"The target %1 cannot be used.\n\n%2", u"目标数据库 %1 无法使用。\n\n%2", Ok, Error},
    {Text::ImportFailed, u"Nothing has been imported: the target %1 is as it was.\n\n%2",
     u"没有导入任何文档，目标数据库 %1 未改动。\n\n%2", Ok, Error},
    {Text::ImportedInTotal, u"Import %1 document(s) in total", u"共导入 %1 篇文档", Ok},

    // Text files
    {Text::ImportedInTotalWithDamage,
     u"Import %1 document(s) in total\n\n%2 document(s) could not be read because the source is damaged there; "
     u"they have not been imported.",
     u"共导入 %1 篇文档\n\n源数据库有 %2 篇文档因所在位置损坏而无法读取，未被导入。", Ok, Warning},
    {Text::OverwriteOrAppend, u"The file is existent,press Yes to overwrite,press No to append.",
     u"文件已经存在，覆盖请选是，追加请选否", YesNoCancel},
    {Text::NotExported, u"The document could not be exported to %1.\n\n%2", u"当前文档未能导出到 %1。\n\n%2", Ok, Error},
    {Text::Exported, u"The document has been exported to %1 .", u"当前文档已成功导出到 %1 .", Ok},
    {Text::ImportIntoCurrent,
     u"Press Yes to import the content to the current document,Press No to import the content to a new document.",
     u"要在把文件导入当前文档请选是，要导入新文档请选否", YesNo},
    {Text::NoDocumentForText,
     u"No document is open to take the text. Open a document first, or import into a new one.",
     u"没有打开的文档可以接收文本。请先打开一个文档，或导入到新文档。", Ok, Warning},
    {Text::FileNotRead, u"The file %1 could not be read.\n\n%2", u"无法读取文件 %1。\n\n%2", Ok, Error},
    {Text::NoDocumentForDrop, u"No document is open to take the dropped text.",
     u"没有打开的文档可以接收拖放的文本。", Ok, Warning},
    {Text::FileTooLarge, u"The file %1 is larger than the %2 MB the editor holds: it was not taken in.",
     u"文件 %1 超过编辑器可容纳的 %2 MB，未被接收。", Ok, Warning},
    {Text::DroppedTextTooLarge, u"The dropped text is larger than the %1 MB the editor holds: it was not taken in.",
     u"拖放的文本超过编辑器可容纳的 %1 MB，未被接收。", Ok, Warning},
    {Text::DocumentTooLarge,
     u"The document %1 is larger than the %2 MB the editor holds: it is not shown, and it is kept as it is.",
     u"文档 %1 超过编辑器可容纳的 %2 MB，不予显示，原样保留。", Ok, Warning},
    {Text::FileLineTooLong,
     u"The file %1 has a line longer than the %2 MB the editor holds in one line: it was not taken in.",
     u"文件 %1 中有一行超过编辑器单行可容纳的 %2 MB，未被接收。", Ok, Warning},
    {Text::DroppedTextLineTooLong,
     u"The dropped text has a line longer than the %1 MB the editor holds in one line: it was not taken in.",
     u"拖放的文本中有一行超过编辑器单行可容纳的 %1 MB，未被接收。", Ok, Warning},
    {Text::DocumentLineTooLong,
     u"The document %1 has a line longer than the %2 MB the editor holds in one line: it is not shown, and it "
     u"is kept as it is.",
     u"文档 %1 中有一行超过编辑器单行可容纳的 %2 MB，不予显示，原样保留。", Ok, Warning},

    // The Search tab: the boxes' greyed words and the list word that compares nothing
    {Text::SearchKeywords, u"Keywords", u"关键字", Ok},
    {Text::SearchLanguage, u"Language", u"语言", Ok},
    {Text::SearchClass, u"Class", u"类别", Ok},
    {Text::SearchAll, u"All", u"全部", Ok},

    // The catalogue tree
    {Text::TooManyLanguages, u"The catalogue holds at most %1 languages.", u"目录最多容纳 %1 种语言。", Ok, Warning},
    {Text::TooManyCategories, u"A language holds at most %1 categories.", u"每种语言最多容纳 %1 个类别。", Ok, Warning},
    {Text::NoCategoryYet,
     u"The language %1 has no category yet. Add a category first: a document belongs to one.",
     u"语言 %1 还没有类别。请先添加类别：文档必须属于某个类别。", Ok, Warning},
    {Text::SelectNodeForDocument,
     u"Select a language, category or document in the tree first: the new document is added there.",
     u"请先在目录树中选择语言、类别或文档：新文档将添加到那里。", Ok, Warning},
    {Text::EmptyName, u"A name cannot be empty; the old name stays.", u"名称不能为空，保留原来的名称。", Ok, Warning},
    {Text::DeleteHighlightedNodes, u"Delete the %1 highlighted nodes?", u"删除选中的 %1 个节点?", YesNo},

    // The editor, find and replace, printing; the comma of NoMatch is a full-width one
    {Text::DocumentLocked, u"The document has been locked.", u"文档处于只读状态", Ok},
    {Text::NothingToFind, u"Please input the words that you want to find.", u"请输入您要搜索的文字", Ok, Warning},
    {Text::NoMatch, u"Sorry\uFF0Cthere is no matching content.", u"对不起，没有符合条件的内容", Ok},
    {Text::SearchComplete, u"Search completely.", u"搜索完毕", Ok},
    {Text::NotPrinted, u"The document could not be printed.", u"文档无法打印。", Ok, Error},

    // Colours and fonts
    {Text::NotSyntaxLibrary, u"\"%1\" is not a syntax library. Choose one from the list; \"%2\" keeps \"%3\".",
     u"“%1”不是语法库，请从列表中选择；“%2”仍使用“%3”。", Ok, Warning},
    {Text::ColourFileUnreadable, u"The colour file %1 could not be read: the colours stay as they are.",
     u"无法读取配色文件 %1，颜色保持不变。", Ok, Error},
    {Text::ColourFileLost, u"Configuration file %1 lost.", u"配置文件%1 丢失", Ok, Warning},
    {Text::DefaultColoursLoaded, u"Default syntax color configuration loaded.", u"默认语法着色配置被载入", Ok},
    {Text::NotWholeNumber, u"\"%1\" is not a valid %2: type a whole number from %3 to %4.",
     u"“%1”不是有效的%2：请输入 %3 到 %4 之间的整数。", Ok, Warning},
    {Text::FontSize, u"font size", u"字号", Ok},
    {Text::LineSpacing, u"line spacing", u"行距", Ok},
    {Text::FontNotInstalled, u"The font \"%1\" is not installed. The editor keeps the font \"%2\".",
     u"字体“%1”没有安装，编辑器仍使用字体“%2”。", Ok, Warning},
    {Text::FontSample, u"Example:AaBbYyZz Codicarta", u"例子：AaBbYyZz Codicarta", Ok},
    {Text::ColourDefault, u"Default", u"默认", Ok},
    {Text::ColourBlack, u"Black", u"黑色", Ok},
    {Text::ColourMaroon, u"Maroon", u"褐红色", Ok},
    {Text::ColourGreen, u"Green", u"绿色", Ok},
    {Text::ColourOlive, u"Olive", u"橄榄色", Ok},
    {Text::ColourNavy, u"Navy", u"藏青色", Ok},
    {Text::ColourPurple, u"Purple", u"紫色", Ok},
    {Text::ColourTeal, u"Teal", u"蓝绿色", Ok},
    {Text::ColourGray, u"Gray", u"灰色", Ok},
    {Text::ColourSilver, u"Silver", u"银色", Ok},
    {Text::ColourRed, u"Red", u"红色", Ok},
    {Text::ColourLime, u"Lime", u"亮绿色", Ok},
    {Text::ColourYellow, u"Yellow", u"黄色", Ok},
    {Text::ColourBlue, u"Blue", u"蓝色", Ok},
    {Text::ColourFuchsia, u"Fuchsia", u"紫红色", Ok},
    {Text::ColourAqua, u"Aqua", u"青色", Ok},
    {Text::ColourWhite, u"White", u"白色", Ok},
    {Text::ColourWindowText, u"Window Text", u"窗口文字", Ok},
    {Text::ColourWindow, u"Window", u"窗口", Ok},
    {Text::ColourButtonFace, u"Button Face", u"按钮表面", Ok},
    {Text::ColourHighlight, u"Highlight", u"高亮", Ok},
    {Text::ColourMenuHighlight, u"Menu Highlight", u"菜单高亮", Ok},
    {Text::ColourMore, u"More...", u"更多...", Ok},
    {Text::AllFilesFilter, u"All files (*)", u"所有文件 (*)", Ok},

    // Options and the login
    {Text::ChooseLibraryFile, u"Type or choose the database file.", u"请输入或选择数据库文件。", Ok, Warning},
    {Text::NotMinutes, u"\"%1\" is not a number of minutes: type a whole number from 1 to %2.",
     u"“%1”不是有效的分钟数：请输入 1 到 %2 之间的整数。", Ok, Warning},
    {Text::AutoSaveMinutesHint,
     u"Minutes between automatic saves (1 to %1). 0, or Auto Save off: nothing is saved automatically.",
     u"两次自动保存之间的分钟数（1 到 %1）。0 或关闭自动保存：不自动保存。", Ok},
    {Text::PasswordWithoutLibrary, u"No database is open, so no user name and password can be set.",
     u"没有打开的数据库,无法设置用户名和密码。", Ok, Warning},
    {Text::PasswordLibraryReadOnly,
     u"The database %1 is read-only, so no user name and password can be stored in it.",
     u"数据库 %1 是只读的,无法保存用户名和密码。", Ok, Warning},
    {Text::PasswordWithoutLoginTable,
     u"The database %1 has no login table with the columns username and usercode, so no user name and password "
     u"can be stored in it.",
     u"数据库 %1 没有带 username 和 usercode 列的登录表,无法保存用户名和密码。", Ok, Warning},
    {Text::PasswordNotStored, u"The user name and password could not be stored: %1", u"用户名和密码无法保存:%1", Ok, Error},
    {Text::LoginRecordUnreadable,
     u"%1\n\nWithout it the documents cannot be shown, so Codicarta closes. The README says how to repair the login "
     u"table.",
     u"数据库的登录记录无法读取：%1\n\n没有它就不能显示文档，因此 Codicarta 将关闭。修复登录表的方法见 README。", Ok, Error},

    // Quick Find
    {Text::QuickFindCaption, u"Quick Find - Codicarta", u"快速查找 - Codicarta", Ok},
    {Text::QuickFindHint, u"Words of a title, keywords or text", u"标题、关键字或正文中的词", Ok},
    {Text::QuickFindKeys, u"Enter: copy   Ctrl+Enter: copy the line   Shift+Enter: open   Esc: close",
     u"Enter：复制   Ctrl+Enter：复制该行   Shift+Enter：打开   Esc：关闭", Ok},
    {Text::QuickFindKeyTaken,
     u"The Quick Find key Ctrl+Alt+Space is taken by another program (or the display has no global keys): bind "
     u"the command codicarta --quick-find to a key in the desktop's keyboard settings.",
     u"快速查找的热键 Ctrl+Alt+Space 已被其他程序占用（或显示系统不支持全局热键）：请在桌面的键盘设置中为命令 "
     u"codicarta --quick-find 绑定一个按键。", Ok},
    {Text::QuickFindNotInTree, u"The document \"%1\" is filed under no language and category of the tree.",
     u"文档“%1”不在目录树的任何语言和分类之下。", Ok},
};
// clang-format on

// Each row sits at the place of its id, so that a text is found by its id alone.
constexpr bool inOrder()
{
    // The array takes its size from its rows, so a forgotten row makes it shorter than Count,
    // which stands last in the enum and thus equals the number of texts. The loop below runs only
    // over the rows present and would not notice that the last ones are missing; this test does.
    if (std::size(kTexts) != std::size_t(Text::Count))
        return false;
    // With the sizes equal, a match at every index also rules out duplicates: an id that stood
    // twice would be at a wrong place at least once.
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        // The ids count up from 0 without gaps, as no enumerator is given a value of its own. Row
        // 0 must therefore be MessageCaption, row 1 ButtonOk, and so on.
        if (kTexts[i].id != Text(i))
            return false;
    }
    return true;
}
// Swapping two rows, or adding an id without its row, stops the build here instead of showing the
// wrong message at run time. Only the ids are compared: whether the words suit the id, or both
// languages use the same placeholders, is not checked at this point.
static_assert(inOrder(), "the rows of the text table follow the order of enum class Text, one row each");

} // namespace

namespace texts {

// Looks a row up in constant time, without a search. The reference points into the constant table,
// so it stays valid for the whole run and callers may hold on to it.
const TextEntry& entry(Text id)
{
    // Count is a number and not a text: as an index it would lie one past the last row. Q_ASSERT
    // checks this only in builds with assertions on, so passing a real text is a precondition for
    // every caller.
    Q_ASSERT(id < Text::Count);
    // The cast is needed because an enum class does not convert to an index by itself. That the
    // row found belongs to id rests on the static_assert above.
    return kTexts[std::size_t(id)];
}

// Settles the kind from the two columns of a row. It takes them as plain values, so the rule can
// be applied without a table row.
MessageKind kindOf(MessageLayout layout, MessageKind kind)
{
    // A kind written in the row wins over the layout: ErrorOccurred has the layout Ok and the kind
    // Error, and stays an error.
    if (kind != MessageKind::ByLayout)
        return kind;
    // Rows that name no kind arrive here as ByLayout. Optimized, with Ok, becomes information;
    // SaveChanges, with YesNoCancel, becomes a question, as does each YesNo row without a kind. A
    // new layout added to the enum would count as a question too unless it is handled here.
    return layout == MessageLayout::Ok ? MessageKind::Information : MessageKind::Question;
}

// The form that Message::kind() uses: it reads both columns of the row and leaves the decision to
// the overload above, so the rule stands in one place.
MessageKind kindOf(Text id)
{
    // Both calls return the same constant row, so the layout and the kind belong together.
    return kindOf(entry(id).layout, entry(id).kind);
}

// Returns the raw pattern, with %1, %2 and so on still in it; Message::in() passes it on to
// fill(). Texts without placeholders can be used as they come from here.
QString in(UiLanguage language, Text id)
{
    // A reference avoids copying the row; it remains valid because the table outlives the call.
    const TextEntry& row = entry(id);
    // Without a length, fromUtf16 reads up to the terminating NUL of the literal, so a NUL inside
    // a text would cut it short. Any language other than Chinese gets the English words, which a
    // further language would have to change here.
    return QString::fromUtf16(language == UiLanguage::Chinese ? row.chinese : row.english);
}

namespace {

// The number of the placeholder at pattern[at] ('%' followed by 1 to 99), and its length; 0 when none.
int placeholderAt(const QString& pattern, qsizetype at, qsizetype& length)
{
    // The order of the tests matters: the length is checked before the next character is read, so
    // a '%' at the very end of a pattern is plain text. The index at itself must lie within the
    // pattern, as both callers' loops ensure. On this return length is left untouched, which is
    // why the callers set it to 0 first.
    if (pattern.at(at) != u'%' || at + 1 >= pattern.size() || !pattern.at(at + 1).isDigit())
        return 0;
    // One digit is certain by now; the number may still become a two-digit one below.
    int number = pattern.at(at + 1).digitValue();
    // The '%' and its digit.
    length = 2;
    // A second digit belongs to the number whenever there is one: "%12" is placeholder 12, not
    // placeholder 1 followed by a 2. A third digit is not looked at, so "%123" gives 12 with
    // length 3 and the 3 remains text. A pattern that needs a digit right after a value has to
    // keep them apart.
    if (at + 2 < pattern.size() && pattern.at(at + 2).isDigit()) {
        // For "%12" this is 1 * 10 + 2 = 12; for "%05" it is 0 * 10 + 5 = 5, so a leading zero
        // does no harm.
        number = number * 10 + pattern.at(at + 2).digitValue();
        length = 3;
    }
    // "%0" and "%00" come out as 0 although length has been set to 2 or 3. Callers must therefore
    // judge by the number and not by the length.
    return number;
}

} // namespace

// Walks the pattern once from left to right and builds the result separately, so inserted values
// are not scanned again. With the pattern "%2 of %1" and the values "a" and "%1" the result is "%1
// of a". Replacing one number after another in the same string would turn that inserted "%1" into
// "a" as well.
QString fill(const QString& pattern, const QStringList& values)
{
    QString result;
    // Only a first estimate: the string grows by itself when the values are longer than their
    // placeholders.
    result.reserve(pattern.size());
    // The step is taken in the body, because a placeholder moves on by two or three characters and
    // plain text by one.
    for (qsizetype i = 0; i < pattern.size();) {
        qsizetype length = 0;
        const int number = placeholderAt(pattern, i, length);
        // The lower bound rejects both "no placeholder" and "%0"; the upper one keeps values.at()
        // within the list. With a single value, "%10" fails the test and stays whole: it is not
        // read as %1 followed by a 0.
        if (number >= 1 && number <= values.size()) {
            // Placeholders count from 1, the list from 0.
            result += values.at(number - 1);
            // Skips the '%' together with its digits, so that they do not appear behind the value.
            i += length;
        } else {
            // Copies a single character, even at a placeholder that has no value. Its digits
            // follow in the next rounds, since a digit cannot start a placeholder, and so the
            // whole mark is kept.
            result += pattern.at(i);
            ++i;
        }
    }
    return result;
}

// Uses the same reading of a placeholder as fill(), so the list names exactly the values a pattern
// can take. Since the result does not depend on where the numbers stand, the patterns of two
// languages can be compared by it even when their word order differs.
QList<int> placeholders(const QString& pattern)
{
    QList<int> numbers;
    // Advancing by one is enough here: after a placeholder the next characters are its digits, and
    // these are not taken for the start of another.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        qsizetype length = 0;
        const int number = placeholderAt(pattern, i, length);
        // Drops 0, which stands for no placeholder, and numbers already found. The search through
        // the list stays short, as a placeholder number is at most 99.
        if (number >= 1 && !numbers.contains(number))
            numbers << number;
    }
    // Up to here the numbers stand in the order of their first appearance: "%2 %1 %2" has given 2,
    // 1 and becomes 1, 2.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace texts

// Builds the finished text anew on each call and leaves the message unchanged, so one Message can
// be shown in either language, also after the interface language has changed.
QString Message::in(UiLanguage language) const
{
    // The values keep the order of args, because fill() finds them by position: args[0] goes to
    // %1, args[1] to %2.
    QStringList values;
    values.reserve(args.size());
    // Each argument is put into the language of the message before it is inserted. NotALibraryFile
    // with a path and KindFolder thus reads "... is a folder, not a database file" in English and
    // takes the Chinese word in the Chinese text. Words given as they are come back the same for
    // both languages.
    for (const TextArg& arg : args)
        values << arg.in(language);
    // A text used as an argument arrives as its raw pattern and is not filled itself: placeholders
    // of its own would be shown as they stand. Only texts without placeholders, such as FontSize
    // or KindFolder, therefore suit as arguments. Too few arguments leave the remaining marks
    // visible, and surplus ones are ignored.
    return texts::fill(texts::in(language, id), values);
}
