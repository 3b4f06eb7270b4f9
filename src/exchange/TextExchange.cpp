#include "exchange/TextExchange.h"

#include "editor/CodeEditor.h"
#include "exchange/TextFiles.h"
#include "language/BusyCursor.h"
#include "language/Prompts.h"
#include "store/CatalogueEditor.h"
#include "store/DocumentSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using sqlite::StoreError;

namespace {

const QString kAllFiles = QStringLiteral("*.*");

} // namespace

TextExchange::TextExchange(Deps deps, QObject* parent) : QObject(parent), p_(std::move(deps)) {}

namespace {

QString tooLarge(const QString& what)
{
    return QStringLiteral("%1 is larger than the %2 MB the editor holds: it was not taken in.")
        .arg(what)
        .arg(CodeEditor::maxTextBytes >> 20);
}

QString tooLargeChinese(const QString& what)
{
    return QStringLiteral("%1 超过编辑器可容纳的 %2 MB，未被接收。").arg(what).arg(CodeEditor::maxTextBytes >> 20);
}

} // namespace

bool TextExchange::refuseHuge(const QString& text)
{
    // UTF-8 takes at most three bytes for each UTF-16 unit; counted exactly only near the limit.
    if (text.size() * qint64(3) <= CodeEditor::maxTextBytes || text.toUtf8().size() <= CodeEditor::maxTextBytes)
        return false;
    say(tooLarge(QStringLiteral("The dropped text")), tooLargeChinese(QStringLiteral("拖放的文本")));
    return true;
}

void TextExchange::say(const QString& english, const QString& chinese)
{
    p_.prompts.ShowBilingualMessage(english, chinese, MessageLayout::Ok);
}

void TextExchange::ExportDocumentFile()
{
    const QString file = p_.prompts.getSaveFileName(kAllFiles);
    if (file.isEmpty())
        return;
    textfiles::ExportMode mode = textfiles::ExportMode::Replace;
    if (QFileInfo::exists(file)) {
        const Answer answer = p_.prompts.ShowBilingualMessage(
            QStringLiteral("The file is existent,press Yes to overwrite,press No to append."),
            QStringLiteral("文件已经存在，覆盖请选是，追加请选否"), MessageLayout::YesNoCancel);
        if (answer == Answer::Cancel)
            return;
        mode = answer == Answer::Yes ? textfiles::ExportMode::Replace : textfiles::ExportMode::Append;
    }
    try {
        textfiles::writeExport(file, textfiles::exportBytes(p_.editor.text()), mode);
    } catch (const StoreError& error) {
        say(QStringLiteral("The document could not be exported to ") + file + QStringLiteral(".\n\n") + error.message(),
            QStringLiteral("当前文档未能导出到 ") + file + QStringLiteral("。\n\n") + error.message());
        return;
    }
    say(QStringLiteral("The document has been exported to ") + file + QStringLiteral(" ."),
        QStringLiteral("当前文档已成功导出到 ") + file + QStringLiteral(" ."));
    p_.setPanel(StatusPanel::Message, QStringLiteral("The selected document has been exported..."));
}

void TextExchange::ImportTextFile()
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
    // Refused before a new document is made for it.
    if (QFileInfo(file).size() > CodeEditor::maxTextBytes) {
        say(tooLarge(QStringLiteral("The file ") + file), tooLargeChinese(QStringLiteral("文件 ") + file));
        return;
    }
    const Answer answer = p_.prompts.ShowBilingualMessage(
        QStringLiteral("Press Yes to import the content to the current document,Press No to import the content "
                       "to a new document."),
        QStringLiteral("要在把文件导入当前文档请选是，要导入新文档请选否"), MessageLayout::YesNo);
    if (answer == Answer::No) {
        const qint64 before = p_.session.boundId();
        p_.catalogue.addDocument();
        if (p_.session.boundId() == before)
            return; // no node to add it to: the add operation has said why
    }
    if (p_.session.boundId() == 0) {
        say(QStringLiteral("No document is open to take the text. Open a document first, or import into a new "
                           "one."),
            QStringLiteral("没有打开的文档可以接收文本。请先打开一个文档，或导入到新文档。"));
        return;
    }
    BusyCursor busy;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("The file ") + file + QStringLiteral(" could not be read.\n\n") + in.errorString(),
            QStringLiteral("无法读取文件 ") + file + QStringLiteral("。\n\n") + in.errorString());
        return;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        say(QStringLiteral("The file ") + file + QStringLiteral(" could not be read.\n\n") + in.errorString(),
            QStringLiteral("无法读取文件 ") + file + QStringLiteral("。\n\n") + in.errorString());
        return;
    }
    const QString text = textfiles::importText(bytes);
    p_.editor.setFocus();
    insertBlock(text);
    p_.session.setDocumentChanged(true);
    p_.setPanel(StatusPanel::Message, QStringLiteral("Import document completely..."));
}

void TextExchange::insertBlock(const QString& text)
{
    p_.editor.replaceSelection(p_.editor.selectedText() + u'\n');
    p_.editor.replaceSelection(text);
    p_.editor.replaceSelection(QStringLiteral("\n"));
}

void TextExchange::collapseSelectionToStart()
{
    int line = 0;
    int index = 0;
    int lineTo = 0;
    int indexTo = 0;
    p_.editor.getSelection(&line, &index, &lineTo, &indexTo);
    if (line >= 0)
        p_.editor.setCursorPosition(line, index);
}

void TextExchange::dropOnEditor(const QString& text)
{
    if (refuseHuge(text))
        return;
    // Nothing typed or dropped can be kept while no document is open.
    if (p_.session.boundId() == 0)
        return;
    collapseSelectionToStart();
    // A drop goes in even while the document is locked.
    const bool readOnly = p_.editor.isReadOnly();
    p_.editor.setReadOnly(false);
    p_.editor.insertText(text);
    p_.editor.setReadOnly(readOnly);
}

void TextExchange::dropOnPopWindow(const QString& text)
{
    if (refuseHuge(text))
        return;
    if (p_.locked())
        return;
    if (p_.dropDocument() == NewDocument) {
        const qint64 before = p_.session.boundId();
        p_.catalogue.addDocument();
        if (p_.session.boundId() == before)
            return;
    }
    if (p_.session.boundId() == 0) {
        say(QStringLiteral("No document is open to take the dropped text."),
            QStringLiteral("没有打开的文档可以接收拖放的文本。"));
        return;
    }
    switch (p_.dropPosition()) {
    case AtFront:
        p_.editor.setCaretOffset(0);
        break;
    case AtEnd:
        p_.editor.setCaretOffset(static_cast<int>(p_.editor.text().size()));
        break;
    default:
        collapseSelectionToStart();
        break;
    }
    p_.editor.replaceSelection(QStringLiteral("\n"));
    p_.editor.replaceSelection(text);
    p_.editor.replaceSelection(QStringLiteral("\n"));
    // Written to the document's record at once; it joins the saved state with the next save.
    p_.session.post();
    p_.session.setDocumentChanged(true);
}
