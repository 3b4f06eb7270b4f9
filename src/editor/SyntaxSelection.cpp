/*
 * Decides which lexer of the highlighter table the editor uses and writes the status panel texts
 * that go with it. A menu choice is stored and shown, then resolved to a syntax name, through the
 * catalogue or as it stands, and looked up in the table. Setting the selection alone leaves the
 * lexer as it is until ChooseHighlighter runs. An event filter on the editor and its viewport
 * refreshes the caret panels.
 */
#include "editor/SyntaxSelection.h"

#include "editor/CodeEditor.h"
#include "editor/HighlighterTable.h"
#include "store/Catalogue.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>

// The syntaxName column is what gets looked up, and it can differ from the caption ("JSP" against
// "Jsp"). The first syntaxName must equal AutoSelect, because syntaxFor compares the stored
// selection with it.
const SyntaxSelection::MenuEntry SyntaxSelection::MenuEntries[17] = {
    {"AutoSelect1", "Auto Select", "Auto Select"},
    {"VB1", "Basic", "Basic"},
    {"CC1", "C/C++", "C/C++"},
    {"C1", "C#", "C#"},
    {"Java1", "Java", "Java"},
    {"Delphi1", "Pascal", "Pascal"},
    {"ASP1", "ASP", "ASP"},
    {"PHP1", "PHP", "PHP"},
    {"JSP1", "JSP", "Jsp"},
    {"HTML1", "HTML", "HTML"},
    {"XML1", "XML", "XML"},
    {"ASM1", "ASM", "ASM"},
    {"SQL1", "SQL", "SQL"},
    {"Python1", "Python", "Python"},
    {"Cobol1", "Cobol", "Cobol"},
    {"CSS1", "CSS", "CSS"},
    {"Text1", "Text", "Text"},
};

SyntaxSelection::SyntaxSelection(HighlighterTable& highlighters, CodeEditor& editor, const Catalogue& catalogue,
                                 QObject* parent)
    : QObject(parent), highlighters_(highlighters), editor_(editor), catalogue_(catalogue)
{
    // A lexer is attached from the start, so ChooseHighlighter has one to keep when a name is
    // unknown.
    attached_ = highlighters_.indexOfObjectName(QStringLiteral("Cpp"));
    editor_.setHighlighter(highlighters_.lexer(attached_));
    editor_.installEventFilter(this);
    // Mouse events go to the viewport and key events to the editor itself, so both need the
    // filter.
    editor_.viewport()->installEventFilter(this);
}

void SyntaxSelection::setSelection(const QString& selection)
{
    selection_ = selection;
    writePanel(StatusPanel::Syntax, selection);
}

QString SyntaxSelection::syntaxFor(const QString& language) const
{
    return selection_ == AutoSelect ? catalogue_.syntaxOfLanguage(language) : selection_;
}

void SyntaxSelection::ChooseHighlighter()
{
    const int index = highlighters_.indexOfSyntaxName(syntaxFor(languageSource_ ? languageSource_() : QString()));
    if (index < 0 || index == attached_)
        return;
    attached_ = index;
    editor_.setHighlighter(highlighters_.lexer(index));
}

void SyntaxSelection::selectEntry(int entry)
{
    if (entry < 0 || entry >= static_cast<int>(std::size(MenuEntries)))
        return;
    // Stored first, because ChooseHighlighter reads the selection through syntaxFor.
    setSelection(QString::fromUtf8(MenuEntries[entry].syntaxName));
    ChooseHighlighter();
}

void SyntaxSelection::updateCaretPanels()
{
    writePanel(StatusPanel::Line, QStringLiteral("Line %1").arg(editor_.caretLine()));
    writePanel(StatusPanel::Column, QStringLiteral("Array %1").arg(editor_.caretColumn()));
}

void SyntaxSelection::updateInsertPanel()
{
    writePanel(StatusPanel::Insert, editor_.overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert"));
}

bool SyntaxSelection::eventFilter(QObject* watched, QEvent* event)
{
    // Key-down updates before the editor acts on the key; a click after the caret has moved.
    if (watched == &editor_ && event->type() == QEvent::KeyPress) {
        updateCaretPanels();
        updateInsertPanel();
    } else if (watched == editor_.viewport() && event->type() == QEvent::MouseButtonRelease) {
        updateCaretPanels();
    }
    // False passes the event on; true would keep the key or click from the editor.
    return false;
}

void SyntaxSelection::writePanel(StatusPanel panel, const QString& text)
{
    if (panelWriter_)
        panelWriter_(panel, text);
}
