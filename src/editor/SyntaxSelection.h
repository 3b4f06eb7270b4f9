#pragma once

#include "editor/StatusPanel.h"

#include <QObject>
#include <QString>
#include <functional>

class Catalogue;
class CodeEditor;
class HighlighterTable;

// Picks the highlighter of the document on screen: from its language's syntax name ("Auto Select") or a
// syntax fixed by the user. Also keeps the editor's caret panels (line, column, insert mode) current.
class SyntaxSelection : public QObject
{
    Q_OBJECT
public:
    static inline const QString AutoSelect = QStringLiteral("Auto Select");

    struct MenuEntry
    {
        const char* objectName;
        const char* caption;
        const char* syntaxName;
    };
    // The Syntax Select menu in menu order: "Auto Select" first, then the sixteen syntaxes.
    static const MenuEntry MenuEntries[17];

    SyntaxSelection(HighlighterTable& highlighters, CodeEditor& editor, const Catalogue& catalogue,
                    QObject* parent = nullptr);

    // Where the language of the current document comes from (the tree, or the search grid's record).
    void setLanguageSource(std::function<QString()> source) { languageSource_ = std::move(source); }
    // Writes a status panel's text.
    void setPanelWriter(std::function<void(StatusPanel, const QString&)> writer) { panelWriter_ = std::move(writer); }

    // "Auto Select" or a syntax name; empty until the settings are applied, which selects nothing.
    QString selection() const { return selection_; }
    // Stores the selection and shows it in panel 1, without picking a highlighter.
    void setSelection(const QString& selection);

    // The syntax name for a document of this language: the language's own with "Auto Select", else the
    // selection.
    QString syntaxFor(const QString& language) const;
    // Attaches the highlighter for the current document; an unknown syntax name keeps the one attached.
    void ChooseHighlighter();
    // The index in the highlighter table of the attached highlighter.
    int attachedIndex() const { return attached_; }

    // The Syntax Select menu's entry (an index into MenuEntries) was chosen.
    void selectEntry(int entry);

    // Panels 2 and 3 (after a click) and 4 (before a key acts).
    void updateCaretPanels();
    void updateInsertPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writePanel(StatusPanel panel, const QString& text);

    HighlighterTable& highlighters_;
    CodeEditor& editor_;
    const Catalogue& catalogue_;
    std::function<QString()> languageSource_;
    std::function<void(StatusPanel, const QString&)> panelWriter_;
    QString selection_;
    int attached_ = 0;
};
