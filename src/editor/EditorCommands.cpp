/*
 * Runs the larger editing commands on the editor, prompts and callbacks held in p_. One
 * EditorSearch, made in the constructor, is handed to both dialogs and used by Find Next, so they
 * share the last search. The dialogs are built on demand by dialog() and reused. Printing is split
 * in two: Print1Click prepares the printer and asks the user, print() does the drawing and reports
 * success.
 */
#include "editor/EditorCommands.h"

#include "editor/CodeEditor.h"
#include "editor/EditorMessages.h"
#include "editor/EditorSearch.h"
#include "editor/ReplaceText.h"
#include "editor/SearchText.h"

#include <Qsci/qsciprinter.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>

EditorCommands::EditorCommands(Deps deps, QObject* parent) : QObject(parent), p_(std::move(deps))
{
    search_ = new EditorSearch(p_.editor, p_.prompts, this);
    connect(search_, &EditorSearch::findNextEnabledChanged, this, &EditorCommands::findNextEnabledChanged);
}

QString EditorCommands::RulerForSyntax(const QString& syntaxName)
{
    constexpr int width = 77;
    const auto ruler = [](const QString& head, const QString& tail = QString()) {
        // Dashes fill what head and tail leave of the width: for HTML 77 - 2 - 1 = 74 of them.
        return head + QString(width - head.size() - tail.size(), u'-') + tail;
    };
    if (syntaxName == u"Basic" || syntaxName == u"ASP")
        return ruler(QStringLiteral("'"));
    if (syntaxName == u"HTML" || syntaxName == u"XML")
        return ruler(QStringLiteral("<!"), QStringLiteral(">"));
    if (syntaxName == u"SQL" || syntaxName == u"Text")
        return ruler(QString());
    if (syntaxName == u"ASM")
        return ruler(QStringLiteral(";;"));
    // Names are compared exactly, case included; any other name, also an empty one, gets the
    // slashes.
    return ruler(QStringLiteral("//"));
}

void EditorCommands::InsertRulerLine()
{
    // Checked first, so that a locked editor keeps its focus state and text as they were.
    if (p_.editor.isReadOnly()) {
        editormessages::documentLocked(p_.prompts);
        return;
    }
    const QString syntax = p_.syntaxName ? p_.syntaxName() : QString();
    p_.editor.setFocus();
    const int start = p_.editor.selectionStartOffset();
    const int end = p_.editor.selectionEndOffset();
    const QString selected = p_.editor.text().mid(start, end - start);
    // The selected text is written back because the replacement covers it. With "ab" selected at
    // 10 to 12, 2 + 1 + 77 + 1 = 81 characters go in and the caret lands at 91.
    const QString inserted = selected + u'\n' + RulerForSyntax(syntax) + u'\n';
    p_.editor.replaceOffsets(start, end, inserted);
    p_.editor.setCaretOffset(start + int(inserted.size()));
}

bool EditorCommands::WordWrap1Click()
{
    // Any wrap mode other than none counts as on and is switched off.
    const bool wrap = p_.editor.wrapMode() == QsciScintilla::WrapNone;
    p_.editor.setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    return wrap;
}

void EditorCommands::applyPageSettings(QPrinter& printer)
{
    printer.setCopyCount(1);
    printer.setPageMargins(QMarginsF(25, 25, 15, 25), QPageLayout::Millimeter);
}

bool EditorCommands::Print1Click()
{
    QsciPrinter printer(QPrinter::HighResolution);
    // Set before the dialog, so that what the user chooses there is not overwritten.
    applyPageSettings(printer);
    // Named before the dialog, so that printing to a file offers the document's title as its name.
    printer.setDocName(p_.jobTitle ? p_.jobTitle() : QString());
    if (!p_.prompts.showPrintDialog(printer))
        return false;
    if (print(printer))
        return true;
    // Reached only when printing failed; cancelling the dialog returns without a message.
    p_.prompts.show(Text::NotPrinted);
    return false;
}

bool EditorCommands::print(QsciPrinter& printer)
{
    // The highlighter's colours on white paper, whatever the editor's background.
    p_.editor.SendScintilla(QsciScintillaBase::SCI_SETPRINTCOLOURMODE, QsciScintillaBase::SC_PRINT_COLOURONWHITE);
    printer.setWrapMode(QsciScintilla::WrapWord);
    // The printer's own painter would go on drawing into nothing when the printer or file cannot be opened.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The text alone: the line numbers stay on the screen.
    const int numbers = p_.editor.marginWidth(0);
    p_.editor.setMarginWidth(0, 0);
    const bool printed = printer.printRange(&p_.editor, painter) != 0;
    // Put back before the result is looked at, so a failed print does not leave the screen without
    // line numbers.
    p_.editor.setMarginWidth(0, numbers);
    // end() stands first so that it runs even when printRange failed; its own failure counts as
    // well.
    return painter.end() && printed;
}

template <class Form> Form* EditorCommands::dialog(Form*& made)
{
    // `made` refers to the member pointer, so the new form is remembered there and adopt runs once
    // per dialog.
    if (!made) {
        made = new Form(*search_, p_.prompts, &p_.window);
        if (p_.adopt)
            p_.adopt(made);
    }
    return made;
}

TSearchForm* EditorCommands::SearchForm()
{
    return dialog(SearchForm_);
}

TReplaceForm* EditorCommands::ReplaceForm()
{
    return dialog(ReplaceForm_);
}

void EditorCommands::Find1Click()
{
    SearchForm()->showModal();
}

void EditorCommands::Replace1Click()
{
    ReplaceForm()->showModal();
}

void EditorCommands::FindNext1Click()
{
    search_->FindNextInEditor();
}

bool EditorCommands::canFindNext() const
{
    return search_->canFindNext();
}
