#pragma once

#include <QObject>
#include <QString>
#include <functional>

class CodeEditor;
class EditorSearch;
class Prompts;
class QPrinter;
class QWidget;
class QsciPrinter;
class TReplaceForm;
class TSearchForm;

// The editing commands of the main editor that are more than one call: the ruler line of Comment Line,
// the word-wrap toggle, printing, and find and replace with their two dialogs.
class EditorCommands : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        CodeEditor& editor;
        Prompts& prompts;
        QWidget& window; // the find and replace dialogs stand over it
        // The syntax name of the current document, which picks the ruler line.
        std::function<QString()> syntaxName;
        // The title of a print job: the selected node's text.
        std::function<QString()> jobTitle;
        // Each of the two dialogs, made at its first use, is handed over here (to take the interface language).
        std::function<void(QWidget*)> adopt = {};
    };

    explicit EditorCommands(Deps deps, QObject* parent = nullptr);

    // The 77-character ruler line of a syntax name.
    static QString RulerForSyntax(const QString& syntaxName);
    // Puts the ruler line on a line of its own below the selection (or at the caret), the caret on the
    // line after it. A locked editor says so and changes nothing.
    void InsertRulerLine();

    // Turns word wrap over; returns the new state.
    bool WordWrap1Click();

    // Asks for a printer and prints the whole text on it; false when cancelled or when printing failed.
    bool Print1Click();
    // The page settings of a print job: one copy; margins left 25, top 25, right 15, bottom 25 mm.
    static void applyPageSettings(QPrinter& printer);
    // Prints the text, without line numbers, in the editor's fonts and colours on white pages; false when the
    // printer could not be used.
    bool print(QsciPrinter& printer);

    // Find and Replace show their dialog modally unless it is up; Find Next goes on with the last search.
    void Find1Click();
    void Replace1Click();
    void FindNext1Click();
    // Find Next is possible once a search has found something, until a search finds nothing.
    bool canFindNext() const;
    EditorSearch& search() { return *search_; }
    // Made at first use, and then kept hidden between openings, so that they keep what was typed and chosen.
    TSearchForm* SearchForm();
    TReplaceForm* ReplaceForm();

signals:
    void findNextEnabledChanged(bool enabled);

private:
    // The dialog in `made`, made the first time.
    template <class Form> Form* dialog(Form*& made);

    Deps p_;
    EditorSearch* search_;
    TSearchForm* SearchForm_ = nullptr;
    TReplaceForm* ReplaceForm_ = nullptr;
};
