/*
 * Searches the editor's text for plain strings and selects or replaces what it finds.
 * textsearch::findAll does the matching and returns ascending start offsets. FindInEditor and
 * FindOccurrences keep these in state_ and select the first; FindNextInEditor then steps through
 * the stored list without searching again. SearchReplace searches afresh at every call and leaves
 * state_ alone.
 */
#include "editor/EditorSearch.h"

#include "editor/CodeEditor.h"
#include "editor/EditorMessages.h"

#include <algorithm>

namespace textsearch {

namespace {

bool isWordCodePoint(char32_t c)
{
    if (c == U'_' || QChar::isLetterOrNumber(c))
        return true;
    // Combining marks belong to the word, so "cafe" is not a whole word where a combining accent
    // follows its e.
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

bool wordBefore(QStringView text, qsizetype at)
{
    if (at <= 0)
        return false;
    const QChar last = text[at - 1];
    // A surrogate pair is judged as one character, so letters outside the 16-bit range count as
    // letters; an unpaired half does not.
    if (last.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return isWordCodePoint(QChar::surrogateToUcs4(text[at - 2], last));
    return isWordCodePoint(last.unicode());
}

bool wordAt(QStringView text, qsizetype at)
{
    // The end of the text is a word boundary, as its start is in wordBefore.
    if (at >= text.size())
        return false;
    const QChar first = text[at];
    if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return isWordCodePoint(QChar::surrogateToUcs4(first, text[at + 1]));
    return isWordCodePoint(first.unicode());
}

} // namespace

bool isWordCharacter(QChar ch)
{
    return isWordCodePoint(ch.unicode());
}

// Returns offsets into `text`, not relative to `from`, of matches that do not overlap. A negative
// or too large `to` means the end of the text, a negative `from` its start.
QList<int> findAll(QStringView text, QStringView pattern, bool wholeWord, bool caseSensitive, qsizetype from,
                   qsizetype to)
{
    QList<int> found;
    if (to < 0 || to > text.size())
        to = text.size();
    from = std::max<qsizetype>(from, 0);
    // An empty pattern must stop here: it would match without moving `at` on, and the loop below
    // would not end.
    if (pattern.isEmpty() || from >= to)
        return found;
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QStringView range = text.left(to); // a match must end inside the range
    qsizetype at = from;
    while ((at = range.indexOf(pattern, at, sensitivity)) >= 0) {
        const qsizetype end = at + pattern.size();
        // The neighbours are looked up in the whole text, not the range: with "foobar" searched up
        // to 3, "foo" is refused because b follows.
        if (wholeWord && (wordBefore(text, at) || wordAt(text, end))) {
            // One step only, since a good match may overlap the refused one: for "a a" in "xa a a"
            // the match at 1 is refused and the one at 3 found.
            ++at;
            continue;
        }
        found << int(at);
        // An accepted match is skipped whole: "aa" in "aaaa" is found at 0 and 2.
        at = end;
    }
    return found;
}

} // namespace textsearch

EditorSearch::EditorSearch(CodeEditor& editor, Prompts& prompts, QObject* parent)
    : QObject(parent), editor_(editor), prompts_(prompts)
{
}

void EditorSearch::setFindNextEnabled(bool enabled)
{
    // The new value is stored before the signal goes out, and searches that leave it unchanged
    // send none.
    const bool changed = enabled != findNextEnabled_;
    findNextEnabled_ = enabled;
    if (changed)
        emit findNextEnabledChanged(enabled);
}

void EditorSearch::FindInEditor(const QString& pattern, int length, bool wholeText, bool wholeWord, bool caseSensitive)
{
    const QString text = editor_.text();
    const int selectionStart = editor_.selectionStartOffset();
    // A view into `text`, which must therefore outlive it. With a selection as scope, the offsets
    // found count from the selection's start.
    const QStringView searched =
        wholeText ? QStringView(text)
                  : QStringView(text).mid(selectionStart, editor_.selectionEndOffset() - selectionStart);
    const QList<int> starts = textsearch::findAll(searched, pattern, wholeWord, caseSensitive);
    if (starts.isEmpty()) {
        // The selection stays, and so does the last search for Find Next to come back to later.
        setFindNextEnabled(false);
        editormessages::noMatch(prompts_);
        return;
    }
    setFindNextEnabled(true);
    state_.wholeText = wholeText;
    state_.scopeStart = wholeText ? 0 : selectionStart;
    // The length selected for each match is the caller's, not taken from the pattern.
    state_.patternLength = length;
    state_.matches.clear();
    for (int start : starts)
        state_.matches << start + 1;
    state_.visited = 0;
    // Matches are stored counting from 1 within the scope: one at offset 4 of a scope starting at
    // 100 is kept as 5 and selected at 100 + 5 - 1 = 104.
    editor_.selectOffsets(state_.scopeStart + state_.matches.first() - 1, state_.patternLength);
}

void EditorSearch::FindNextInEditor()
{
    if (state_.matches.isEmpty())
        return;
    // `visited` is the index of the match last selected. After a search with three matches, two
    // calls select the second and third, and the next reports the end without moving the
    // selection.
    ++state_.visited;
    if (state_.visited < state_.matches.size()) {
        editor_.selectOffsets(state_.scopeStart + state_.matches.at(state_.visited) - 1, state_.patternLength);
        return;
    }
    state_.visited = 0;
    editormessages::searchComplete(prompts_);
}

bool EditorSearch::FindOccurrences(const QString& term)
{
    // Folding keeps every character's length, so that offsets in the folded text are the editor's.
    const QString original = editor_.text();
    const QString text = original.toCaseFolded();
    const QString pattern = term.toCaseFolded();
    // Both sides are folded already, so the comparison itself can be case-sensitive.
    const QList<int> starts = textsearch::findAll(text, pattern, false, true);
    // If folding changed the text's length, its offsets would not fit the editor, so this counts
    // as nothing found. Unlike in FindInEditor, the old matches are dropped, and the caller gets
    // false instead of a message.
    if (starts.isEmpty() || text.size() != original.size()) {
        state_.matches.clear();
        setFindNextEnabled(false);
        return false;
    }
    state_.wholeText = true;
    state_.scopeStart = 0;
    state_.patternLength = int(pattern.size());
    state_.matches.clear();
    for (int start : starts)
        state_.matches << start + 1;
    state_.visited = 0;
    setFindNextEnabled(true);
    editor_.selectOffsets(state_.matches.first() - 1, state_.patternLength);
    return true;
}

// Returns how many matches were selected or replaced, 0 when there were none; telling the user
// about that is left to the caller.
int EditorSearch::SearchReplace(const QString& find, const QString& replacement, ReplaceOptions options)
{
    if (find.isEmpty())
        return 0;
    const bool replacing = options & (ReplaceOption::Replace | ReplaceOption::ReplaceAll);
    // A plain find changes nothing and so works in a locked editor too.
    if (replacing && editor_.isReadOnly()) {
        editormessages::documentLocked(prompts_);
        return 0;
    }
    const QString text = editor_.text();
    const int selectionStart = editor_.selectionStartOffset();
    const int selectionEnd = editor_.selectionEndOffset();
    // With nothing selected, SelectedOnly falls back to the whole text.
    const bool inSelection = options.testFlag(ReplaceOption::SelectedOnly) && selectionEnd > selectionStart;
    const bool backwards = options.testFlag(ReplaceOption::Backwards);
    // Without EntireScope the range is cut below: with 5 to 8 selected in a text of 20, it becomes
    // 5 to 20 forward or 0 to 8 backward.
    int from = inSelection ? selectionStart : 0;
    int to = inSelection ? selectionEnd : int(text.size());
    if (!options.testFlag(ReplaceOption::EntireScope)) {
        // From the caret. A selection counts from its start going forward and from its end going backward, so
        // that a match just selected by Find is the next one; inside a selection that is the whole selection.
        if (backwards)
            to = std::clamp(selectionEnd, from, to);
        else
            from = std::clamp(selectionStart, from, to);
    }
    // The whole text goes in with a range, so the results are editor offsets and need no shifting.
    const QList<int> starts = textsearch::findAll(text, find, options.testFlag(ReplaceOption::WholeWord),
                                                  options.testFlag(ReplaceOption::MatchCase), from, to);
    if (starts.isEmpty())
        return 0;
    const int length = int(find.size());

    if (!options.testFlag(ReplaceOption::ReplaceAll)) {
        // Starts ascend, so going backward the last one is nearest to where the search begins.
        const int at = backwards ? starts.last() : starts.first();
        if (!replacing) {
            editor_.selectOffsets(at, length);
            return 1;
        }
        editor_.replaceOffsets(at, at + length, replacement);
        // Going backward the caret stays in front, so that the next replacement goes on backward.
        editor_.setCaretOffset(backwards ? at : at + int(replacement.size()));
        return 1;
    }

    // Every match at once, as one undo step.
    const int first = starts.first();
    const int last = starts.last() + length;
    QString rebuilt;
    int copied = first;
    // Only the span from the first match to the end of the last is rebuilt. Replacing "-" by "++"
    // in "a-b-c" turns offsets 1 to 4 into "++b++", a growth of 5 - 3 = 2.
    for (int at : starts) {
        rebuilt += QStringView(text).mid(copied, at - copied);
        rebuilt += replacement;
        copied = at + length;
    }
    editor_.replaceOffsets(first, last, rebuilt);
    const int growth = int(rebuilt.size()) - (last - first);
    if (inSelection)
        editor_.selectOffsets(selectionStart, selectionEnd - selectionStart + growth);
    else
        editor_.setCaretOffset(backwards ? first : last + growth);
    return int(starts.size());
}
