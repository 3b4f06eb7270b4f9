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

bool TextExchange::refuseHuge(const QString& text)
{
    switch (CodeEditor::refusalFor(text)) {
    case CodeEditor::Refusal::None:
        return false;
    case CodeEditor::Refusal::TooLarge:
        p_.prompts.show(Text::DroppedTextTooLarge, CodeEditor::maxTextBytes >> 20);
        return true;
    case CodeEditor::Refusal::LineTooLong:
        p_.prompts.show(Text::DroppedTextLineTooLong, CodeEditor::maxLineBytes >> 20);
        return true;
    }
    return true;
}

void TextExchange::ExportDocumentFile()
{
    const QString file = p_.prompts.getSaveFileName(kAllFiles);
    if (file.isEmpty())
        return;
    textfiles::ExportMode mode = textfiles::ExportMode::Replace;
    if (QFileInfo::exists(file)) {
        const Answer answer = p_.prompts.show(Text::OverwriteOrAppend);
        if (answer == Answer::Cancel)
            return;
        mode = answer == Answer::Yes ? textfiles::ExportMode::Replace : textfiles::ExportMode::Append;
    }
    try {
        textfiles::writeExport(file, textfiles::exportBytes(p_.editor.text()), mode);
    } catch (const ModelError& error) {
        p_.prompts.show(Text::NotExported, file, error.message());
        return;
    }
    p_.prompts.show(Text::Exported, file);
    p_.setPanel(StatusPanel::Message, QStringLiteral("The selected document has been exported..."));
}

void TextExchange::ImportTextFile()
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
    // Refused before a new document is made for it.
    if (QFileInfo(file).size() > CodeEditor::maxTextBytes) {
        p_.prompts.show(Text::FileTooLarge, file, CodeEditor::maxTextBytes >> 20);
        return;
    }
    // Read before anything is asked or made: a file that cannot be read, or whose lines the editor cannot
    // hold, changes nothing.
    QString text;
    {
        BusyCursor busy;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            p_.prompts.show(Text::FileNotRead, file, in.errorString());
            return;
        }
        const QByteArray bytes = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            p_.prompts.show(Text::FileNotRead, file, in.errorString());
            return;
        }
        text = textfiles::importText(bytes);
    }
    if (CodeEditor::lineTooLong(text)) {
        p_.prompts.show(Text::FileLineTooLong, file, CodeEditor::maxLineBytes >> 20);
        return;
    }
    const Answer answer = p_.prompts.show(Text::ImportIntoCurrent);
    if (answer == Answer::No) {
        const qint64 before = p_.session.boundId();
        p_.catalogue.addDocument();
        if (p_.session.boundId() == before)
            return; // no node to add it to: the add operation has said why
    }
    if (p_.session.boundId() == 0) {
        p_.prompts.show(Text::NoDocumentForText);
        return;
    }
    BusyCursor busy;
    // A new document keeps the focus in its title's editor, where the user names it; otherwise the editor
    // takes it. Never both seem to have it.
    if (answer != Answer::No)
        p_.editor.setFocus();
    insertBlock(text);
    if (answer == Answer::No)
        p_.catalogue.focusRename();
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
        p_.prompts.show(Text::NoDocumentForDrop);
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
