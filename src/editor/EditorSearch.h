#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

class CodeEditor;
class Prompts;

// What the last successful search found, for Find Next. Offsets are the editor's character offsets
// (CodeEditor): a line break counts as one character, or two where the text has CR LF.
struct SearchState
{
    bool wholeText = true; // false: the search ran over the selection
    int scopeStart = 0;    // 0, or the offset of the selection's start at search time
    int patternLength = 0; // the length of every selected match
    QList<int> matches;    // 1-based positions of the matches in the searched text, ascending
    int visited = 0;       // matches after the first that Find Next has selected
};

// The options of a search and replace.
enum class ReplaceOption {
    MatchCase = 0x01,
    WholeWord = 0x02,
    Prompt = 0x04,       // accepted; every match is replaced without a question
    SelectedOnly = 0x08, // inside the selection (the whole text when nothing is selected)
    Backwards = 0x10,
    EntireScope = 0x20, // from the start (or end) of the scope rather than from the caret
    Replace = 0x40,
    ReplaceAll = 0x80,
};
Q_DECLARE_FLAGS(ReplaceOptions, ReplaceOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ReplaceOptions)

namespace textsearch {

// Letters, digits (of any script) and the underscore.
bool isWordCharacter(QChar ch);

// Start offsets of the matches of pattern in text[from, to), scanning forward; after a match the scan goes
// on behind it, so matches never overlap. A whole-word match must not touch a word character of text on
// either side. An empty pattern matches nothing.
QList<int> findAll(QStringView text, QStringView pattern, bool wholeWord, bool caseSensitive, qsizetype from = 0,
                   qsizetype to = -1);

} // namespace textsearch

// Find, Find Next and Replace on the main editor.
class EditorSearch : public QObject
{
    Q_OBJECT
public:
    EditorSearch(CodeEditor& editor, Prompts& prompts, QObject* parent = nullptr);

    // Searches the whole text or the selection and selects the first match; says so when there is none.
    void FindInEditor(const QString& pattern, int length, bool wholeText, bool wholeWord, bool caseSensitive);
    // Selects the next match of the last search; after the last one says the search is complete.
    void FindNextInEditor();
    // Selects the first occurrence of term in the whole text in any letter case (folded as the Search tab
    // folds it), for Find Next to go on from. Without one, says nothing and Find Next waits for a search.
    bool FindOccurrences(const QString& term);
    // Find Next is possible once a search has found something, until a search finds nothing.
    bool canFindNext() const { return findNextEnabled_; }
    const SearchState& state() const { return state_; }

    // Replaces the next match, or every match with ReplaceAll, as the options say; returns how many.
    // From the caret, a selected match counts as the next one. A locked editor changes nothing.
    int SearchReplace(const QString& find, const QString& replacement, ReplaceOptions options);

signals:
    void findNextEnabledChanged(bool enabled);

private:
    void setFindNextEnabled(bool enabled);

    CodeEditor& editor_;
    Prompts& prompts_;
    SearchState state_;
    bool findNextEnabled_ = false;
};
