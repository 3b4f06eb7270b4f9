/*
 * Exercises the editor's commands, its search and replace, the two dialogs, printing and the look
 * of the text, on a real editor widget with scripted answers in place of message boxes. A test
 * loads text and a selection into an Editing, calls a command or a dialog's click method, then
 * compares the text, the selection and the messages recorded by the prompts. Positions in the
 * tables are QString offsets, so rows with Chinese text or an emoji show whether the conversion to
 * the editor's own positions is right.
 */
#include "common/ScriptedPrompts.h"
#include "editor/CodeEditor.h"
#include "editor/EditorCommands.h"
#include "editor/EditorSearch.h"
#include "editor/HighlighterTable.h"
#include "editor/ReplaceText.h"
#include "editor/SearchText.h"

#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciprinter.h>

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kLocked = QStringLiteral("The document has been locked.");
// The comma is the full-width one; the comparison is exact, so an ASCII comma here would fail the
// tests.
const QString kNoMatch = QStringLiteral("Sorry，there is no matching content.");
const QString kComplete = QStringLiteral("Search completely.");
const QString kNothingToFind = QStringLiteral("Please input the words that you want to find.");

// The main editor with its editing commands, in a window of its own.
struct Editing
{
    // The order of the members matters: the editor is a child of the window and has to go before
    // it, and the commands refer to all the others, so they are made last and destroyed first. The
    // two lambdas read syntax and title when called, which lets a test change either after
    // construction.
    QWidget window;
    CodeEditor editor{&window};
    ScriptedPrompts prompts;
    QString syntax = QStringLiteral("C/C++");
    QString title;
    EditorCommands commands{{editor, prompts, window, [this] { return syntax; }, [this] { return title; }}};

    // Text with the selection from `from` to `to`, the caret at `to`.
    void load(const QString& text, int from = 0, int to = -1)
    {
        editor.setText(text);
        // Without this an undo could go back past the loaded text, and the tests that undo once
        // and expect that text would prove nothing.
        editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        const int end = to < 0 ? from : to;
        // The first argument is the anchor and the second the caret, so a `from` greater than `to`
        // makes a backward selection. Scintilla counts bytes where QString counts UTF-16 units,
        // hence the conversion: in "中文 abc!" the "abc" starts at offset 3, but at byte 7 in UTF-8.
        editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, ulong(editor.positionFromOffset(from)),
                             long(editor.positionFromOffset(end)));
    }
    QString selected() const
    {
        // Cut out of the whole text by offsets instead of asking the editor for its selected text,
        // so a wrong offset shows up as wrong text.
        const int start = editor.selectionStartOffset();
        return editor.text().mid(start, editor.selectionEndOffset() - start);
    }
    QStringList messages() const
    {
        // The English wording alone; the tests compare the Chinese wording separately, from
        // prompts.asked.
        QStringList texts;
        for (const ScriptedPrompts::Asked& asked : prompts.asked)
            texts << asked.english;
        return texts;
    }
};

// The hyphens do not include head and tail: "<!" with 74 hyphens and ">" makes 2 + 74 + 1 = 77
// characters.
QString ruler(const QString& head, int hyphens, const QString& tail = QString())
{
    return head + QString(hyphens, u'-') + tail;
}

int pdfPages(const QByteArray& pdf)
{
    // The character after "/Page" is part of what is counted, because the page tree's own entry
    // reads "/Type /Pages" and would otherwise count as one more page.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/"));
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a _data partner once for
// each row of that partner. Nothing is kept in the class between runs: the tests make their own
// editor, so a row cannot depend on the one before it.
class TestEditing : public QObject
{
    Q_OBJECT

private slots:
    void rulerForSyntax_data();
    void rulerForSyntax();
    void insertRulerLine_data();
    void insertRulerLine();
    void wordWrapToggles();

    void findInEditor_data();
    void findInEditor();
    void secondSearchAndFailedSearch();
    void replace_data();
    void replace();
    void replaceOnALockedEditorChangesNothing();

    void dialogControls_data();
    void dialogControls();
    void findDialogSearchesAndKeepsItsValues();
    void replaceDialogOptions_data();
    void replaceDialogOptions();
    void replaceDialogButtons();

    void printRendersAPdf();
    void printCancelledOrFailing();

    void everyHighlighterHasOneLineHeight();
    void stylesKeepTheColumns();
    void menuKeysAreLeftToTheMenu();
};

// ---- Comment Line, word wrap

void TestEditing::rulerForSyntax_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<QString>("ruler");

    // The five shapes differ in their marks but come to the same 77 characters: 1 + 76, 2 + 74 +
    // 1, 77, 2 + 75 and 2 + 75.
    const QString apostrophe = ruler(QStringLiteral("'"), 76);
    const QString markup = ruler(QStringLiteral("<!"), 74, QStringLiteral(">"));
    const QString plain = ruler(QString(), 77);
    const QString semicolons = ruler(QStringLiteral(";;"), 75);
    const QString slashes = ruler(QStringLiteral("//"), 75);
    QTest::newRow("Basic") << "Basic" << apostrophe;
    QTest::newRow("ASP") << "ASP" << apostrophe;
    QTest::newRow("HTML") << "HTML" << markup;
    QTest::newRow("XML") << "XML" << markup;
    QTest::newRow("SQL") << "SQL" << plain;
    QTest::newRow("Text") << "Text" << plain;
    QTest::newRow("ASM") << "ASM" << semicolons;
    // The fallback is two slashes, and names are matched by exact spelling: "HTML" has the markup
    // ruler while "html" falls through to slashes, and so does "Normaltext" although "Text" has
    // plain hyphens. The quotes put round the row's name keep the row for the empty syntax from
    // being nameless.
    for (const char* other : {"C/C++", "Java", "Pascal", "PHP", "Jsp", "Python", "Cobol", "C#", "CSS", "Wrong", "VB",
                              "Normaltext", "JSP", "html", "", "Auto Select"})
        QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QString::fromLatin1(other))))
            << QString::fromLatin1(other) << slashes;
}

void TestEditing::rulerForSyntax()
{
    QFETCH(QString, syntax);
    QFETCH(QString, ruler);
    // Checks the row itself, so a miscounted hyphen in the table is told apart from a wrong
    // result. In this function the fetched value hides the helper of the same name.
    QCOMPARE(ruler.size(), 77);
    QCOMPARE(EditorCommands::RulerForSyntax(syntax), ruler);
}

void TestEditing::insertRulerLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("afterCaret"); // the text from the caret on

    // The ruler goes in on a line of its own after the end of the selection, and the selected text
    // stays. With "x abc y" and 2 to 5 selected, a line break, 77 hyphens and a line break go in
    // at offset 5, which leaves the caret at 5 + 1 + 77 + 1 = 84 with " y" behind it.
    const QString markup = ruler(QStringLiteral("<!"), 74, QStringLiteral(">"));
    const QString plain = ruler(QString(), 77);
    QTest::newRow("HTML, no selection") << "ab" << 1 << 1 << "HTML" << false << "a\n" + markup + "\nb"
                                        << "b";
    QTest::newRow("SQL, abc selected") << "x abc y" << 2 << 5 << "SQL" << false << "x abc\n" + plain + "\n y"
                                       << " y";
    // The caret is at 2 here, yet the result is the same as in the row above: the end of the
    // selection decides the place, not the caret.
    QTest::newRow("selection made backward") << "x abc y" << 5 << 2 << "SQL" << false << "x abc\n" + plain + "\n y"
                                             << " y";
    QTest::newRow("ASM at the end") << "mov" << 3 << 3 << "ASM" << false
                                    << "mov\n" + ruler(QStringLiteral(";;"), 75) + "\n"
                                    << "";
    // The offset 6 lies after two Chinese characters, so an insertion that took it for a byte
    // position would land inside the text before "abc".
    QTest::newRow("after Chinese text") << "中文 abc!" << 3 << 6 << "Basic" << false
                                        << "中文 abc\n" + ruler(QStringLiteral("'"), 76) + "\n!"
                                        << "!";
    QTest::newRow("unknown syntax") << "" << 0 << 0 << "Wrong" << false << "\n" + ruler(QStringLiteral("//"), 75) + "\n"
                                    << "";
    // The last column is not looked at in this row, as the test returns before it compares the
    // caret.
    QTest::newRow("locked") << "x abc y" << 2 << 5 << "SQL" << true << "x abc y"
                            << "";
}

void TestEditing::insertRulerLine()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, syntax);
    QFETCH(bool, locked);
    QFETCH(QString, expected);
    QFETCH(QString, afterCaret);

    Editing e;
    e.syntax = syntax;
    e.load(text, from, to);
    e.editor.setReadOnly(locked);
    // Connected after load(), so changes signalled while the text was being set are not counted.
    QSignalSpy changed(&e.editor, &CodeEditor::edited);
    e.commands.InsertRulerLine();
    QCOMPARE(e.editor.text(), expected);
    // A refused command has to say so in both languages and leave no trace: neither the text nor
    // the edited signal may suggest a change.
    if (locked) {
        QCOMPARE(e.messages(), QStringList{kLocked});
        QCOMPARE(e.prompts.asked.first().chinese, QStringLiteral("文档处于只读状态"));
        QCOMPARE(changed.count(), 0);
        return;
    }
    QVERIFY(e.prompts.asked.isEmpty());
    QVERIFY(changed.count() > 0); // the change reaches the document record like typing
    QCOMPARE(e.editor.text().mid(e.editor.caretOffset()), afterCaret);
    // Equal ends mean nothing is selected, so the next key typed does not replace the ruler.
    QCOMPARE(e.editor.selectionStartOffset(), e.editor.selectionEndOffset());
    // One undo step takes it all back.
    e.editor.undo();
    QCOMPARE(e.editor.text(), text);
}

void TestEditing::wordWrapToggles()
{
    Editing e;
    // Either way only the lines in view keep their layout: a wrapped text's layout, kept whole, would take
    // tens of bytes a character.
    const auto layoutCache = [&] { return e.editor.SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE); };
    QCOMPARE(e.editor.wrapMode(), QsciScintilla::WrapWord);
    QCOMPARE(layoutCache(), long(QsciScintillaBase::SC_CACHE_PAGE));
    // The result is the state after the click. The editor starts wrapped, so the first click
    // returns false and the second true. The layout cache is read again after both, since a change
    // of wrapping must leave it at one page.
    QCOMPARE(e.commands.WordWrap1Click(), false);
    QCOMPARE(e.editor.wrapMode(), QsciScintilla::WrapNone);
    QCOMPARE(layoutCache(), long(QsciScintillaBase::SC_CACHE_PAGE));
    QCOMPARE(e.commands.WordWrap1Click(), true);
    QCOMPARE(e.editor.wrapMode(), QsciScintilla::WrapWord);
    QCOMPARE(layoutCache(), long(QsciScintillaBase::SC_CACHE_PAGE));
}

// ---- Find and Find Next

void TestEditing::findInEditor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("wholeText");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("caseSensitive");
    // The offset Find selects ("none": nothing found), then what each Find Next selects ("!": the search is
    // complete).
    QTest::addColumn<QString>("steps");

    // After the "!" the next step selects 3 and not 0: once the search has been said to be
    // complete, Find Next goes on with the second match. A row ending in "!" right after its first
    // offset has a single match.
    QTest::newRow("ab ab ab") << "ab ab ab" << 0 << 0 << "ab" << true << false << false << "0 3 6 ! 3 6 !";
    const QString selection = QStringLiteral("....ab.............ab..");
    // The selection is 23 characters long and ends at 123. Its matches are at 100 + 4 = 104 and
    // 100 + 19 = 119; the "ab" at 124 lies outside and must not turn up.
    QTest::newRow("selected text at offset 100")
        << QString(100, u'x') + selection + QStringLiteral(" ab") << 100 << int(100 + selection.size()) << "ab" << false
        << false << false << "104 119 ! 119";
    // An empty selection is an empty scope: nothing is found, although the text holds two matches.
    // Replace treats this case differently, see its row for selected text with nothing selected.
    QTest::newRow("selected text, nothing selected") << "ab ab" << 2 << 2 << "ab" << false << false << false << "none";
    QTest::newRow("whole word skips abc") << "abc ab" << 0 << 0 << "ab" << true << true << false << "4 !";
    QTest::newRow("whole word, only abc") << "abc" << 0 << 0 << "ab" << true << true << false << "none";
    // Underscore and digit belong to a word, so "_ab" and "ab1" are passed over and the one match
    // is the last, at 8.
    QTest::newRow("whole word, underscore and digit")
        << "_ab ab1 ab" << 0 << 0 << "ab" << true << true << false << "8 !";
    QTest::newRow("case sensitive") << "AB ab" << 0 << 0 << "ab" << true << false << true << "3 !";
    QTest::newRow("case sensitive, only AB") << "AB" << 0 << 0 << "ab" << true << false << true << "none";
    QTest::newRow("case ignored") << "AB ab" << 0 << 0 << "ab" << true << false << false << "0 3 !";
    // The search goes on behind a match, so "aa" in "aaaa" is found at 0 and 2 but not at 1.
    QTest::newRow("matches do not overlap") << "aaaa" << 0 << 0 << "aa" << true << false << false << "0 2 !";
    QTest::newRow("after a line of Chinese text")
        << "中文的一行\nfind me" << 0 << 0 << "find" << true << false << false << "6 !";
    // Both characters of the line end count: 2 for "ab" and 2 for CR LF put the second match at 4.
    QTest::newRow("after a CR LF line") << "ab\r\nab" << 0 << 0 << "ab" << true << false << false << "0 4 !";
    QTest::newRow("Chinese inside the selection")
        << "中文 x ab 中 ab" << 3 << 12 << "ab" << false << false << false << "5 10 !";
    QTest::newRow("Chinese pattern") << "你好，世界。世界" << 0 << 0 << "世界" << true << false << false << "3 6 !";
    // The emoji takes two UTF-16 units and the space one, which puts "ab" at 3. A conversion that
    // counted characters would give 2.
    QTest::newRow("after a character outside the BMP") << "😀 ab" << 0 << 0 << "ab" << true << false << false << "3";
}

void TestEditing::findInEditor()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, pattern);
    QFETCH(bool, wholeText);
    QFETCH(bool, wholeWord);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, steps);

    Editing e;
    e.load(text, from, to);
    const QStringList expected = steps.split(u' ');
    // The second argument is the pattern's length in UTF-16 units.
    e.commands.search().FindInEditor(pattern, int(pattern.size()), wholeText, wholeWord, caseSensitive);
    if (expected.first() == u"none") {
        QCOMPARE(e.messages(), QStringList{kNoMatch});
        QCOMPARE(e.prompts.asked.first().chinese, QStringLiteral("对不起，没有符合条件的内容"));
        QVERIFY(!e.commands.canFindNext());
        // Compared with the smaller of the two because the selection's start is its left end
        // whichever way it was made.
        QCOMPARE(e.editor.selectionStartOffset(), std::min(from, to)); // the selection stays
        return;
    }
    QVERIFY(e.commands.canFindNext());
    // Counts the messages expected so far. A "!" step must add exactly one, and a step that
    // selects a match must add none, so a message too many is caught at the step that caused it.
    int said = 0;
    for (int i = 0; i < expected.size(); ++i) {
        if (i > 0)
            e.commands.FindNext1Click();
        const QString step = expected.at(i);
        if (step == u"!") {
            QCOMPARE(e.prompts.asked.size(), ++said);
            QCOMPARE(e.prompts.asked.last().english, kComplete);
            QCOMPARE(e.prompts.asked.last().chinese, QStringLiteral("搜索完毕"));
            continue;
        }
        QCOMPARE(e.prompts.asked.size(), said);
        QCOMPARE(e.editor.selectionStartOffset(), step.toInt());
        // Exactly the match is selected, whatever came before it.
        QCOMPARE(e.selected().compare(pattern, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), 0);
        // The editor's own selected text has to be as long as the pattern too; selected() above
        // was cut out by offsets, so the two ways of reading the selection are checked against
        // each other.
        QCOMPARE(e.editor.selectedText().size(), pattern.size());
    }
}

void TestEditing::secondSearchAndFailedSearch()
{
    Editing e;
    EditorSearch& search = e.commands.search();
    QSignalSpy enabled(&e.commands, &EditorCommands::findNextEnabledChanged);
    QVERIFY(!e.commands.canFindNext());
    // "ab" stands at 0 and 6, "cd" at 3, 9 and 12; the offsets below refer to these.
    e.load(QStringLiteral("ab cd ab cd cd"));
    search.FindInEditor(QStringLiteral("ab"), 2, true, false, false);
    e.commands.FindNext1Click();
    QCOMPARE(e.editor.selectionStartOffset(), 6);
    // The signal tells of changes only: the search turned Find Next on, and the step to the second
    // match left it on without another signal.
    QCOMPARE(enabled.count(), 1);

    // Nothing found: Find Next is off, the selection and the last search stay.
    search.FindInEditor(QStringLiteral("zz"), 2, true, false, false);
    QVERIFY(!e.commands.canFindNext());
    QCOMPARE(enabled.count(), 2);
    QCOMPARE(e.messages(), QStringList{kNoMatch});
    QCOMPARE(e.selected(), QStringLiteral("ab"));
    // Matches are counted from 1 at the start of the scope: the offsets 0 and 6 are kept as 1 and
    // 7. The failed search for "zz" must overwrite neither these nor the position among them.
    QCOMPARE(search.state().matches, (QList<int>{1, 7}));
    QCOMPARE(search.state().visited, 1);

    // A new search half-way through the old one starts its own count.
    search.FindInEditor(QStringLiteral("cd"), 2, true, false, false);
    // The count starts over at the first "cd", even though the old search had already reached its
    // second match.
    QVERIFY(e.commands.canFindNext());
    QCOMPARE(e.editor.selectionStartOffset(), 3);
    e.commands.FindNext1Click();
    QCOMPARE(e.editor.selectionStartOffset(), 9);
    e.commands.FindNext1Click();
    QCOMPARE(e.editor.selectionStartOffset(), 12);
    e.commands.FindNext1Click();
    QCOMPARE(e.messages().last(), kComplete);

    // Matches are those of the search: text deleted since then is not searched again.
    e.editor.setText(QStringLiteral("ab"));
    // The round has just been completed, so this step goes to the second match, kept from the
    // search as offset 9. The text is now two characters long, and the selection is held at its
    // end, 2.
    e.commands.FindNext1Click();
    QCOMPARE(e.editor.selectionStartOffset(), 2); // the old position, kept inside the text
}

// ---- Replace

void TestEditing::replace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selectionStart"); // afterwards
    QTest::addColumn<int>("selectionEnd");

    using O = ReplaceOption;
    // A single replacement needs the Replace option, and Replace All is asked for with both; the
    // options below are added to one of these. The last three columns give the number of
    // replacements and where the selection stands afterwards.
    const int one = int(O::Replace);
    const int all = int(O::Replace | O::ReplaceAll);
    const int entire = int(O::EntireScope);
    const int back = int(O::Backwards);
    const int selected = int(O::SelectedOnly);
    const QString abs = QStringLiteral("ab ab ab");
    // From offset 1 the "ab" at 0 is already behind, so the one at 3 is replaced and the caret
    // ends behind it, at 5.
    QTest::newRow("next match from the caret") << abs << 1 << 1 << "ab"
                                               << "xy" << one << "ab xy ab" << 1 << 5 << 5;
    // The caret stands at 5, behind the selected match. The search has to begin at the start of
    // the selection, otherwise the "ab" at 6 would be replaced.
    QTest::newRow("the selected match first") << abs << 3 << 5 << "ab"
                                              << "xy" << one << "ab xy ab" << 1 << 5 << 5;
    QTest::newRow("entire scope") << abs << 4 << 4 << "ab"
                                  << "xy" << (one | entire) << "xy ab ab" << 1 << 2 << 2;
    // Going backward, the match ending right at the caret counts, and the caret ends in front of
    // the replacement, at 3, ready for the next one on the left.
    QTest::newRow("backward from the caret") << abs << 5 << 5 << "ab"
                                             << "xy" << (one | back) << "ab xy ab" << 1 << 3 << 3;
    // With the entire scope a backward search begins at the end of the text, so the caret at 0
    // does not matter and the last match is taken.
    QTest::newRow("backward, entire scope") << abs << 0 << 0 << "ab"
                                            << "xy" << (one | back | entire) << "ab ab xy" << 1 << 6 << 6;
    // The search does not wrap round to the start: the result is 0, and text and caret stay as
    // they were.
    QTest::newRow("nothing after the caret") << abs << 8 << 8 << "ab"
                                             << "xy" << one << abs << 0 << 8 << 8;
    QTest::newRow("all from the caret") << abs << 3 << 3 << "ab"
                                        << "xy" << all << "ab xy xy" << 2 << 8 << 8;
    QTest::newRow("all, entire scope") << abs << 4 << 4 << "ab"
                                       << "xy" << (all | entire) << "xy xy xy" << 3 << 8 << 8;
    // The matches at 3 and 0 are replaced on the way to the left, which leaves the caret at 0; the
    // one at 6 lies behind the starting point and stays.
    QTest::newRow("all backward from the caret") << abs << 5 << 5 << "ab"
                                                 << "xy" << (all | back) << "xy xy ab" << 2 << 0 << 0;
    QTest::newRow("all in the selection only") << "ab ab ab ab" << 3 << 8 << "ab"
                                               << "xy" << (all | selected) << "ab xy xy ab" << 2 << 3 << 8;
    QTest::newRow("all in the selection, selected backward")
        << "ab ab ab ab" << 8 << 3 << "ab"
        << "xy" << (all | selected) << "ab xy xy ab" << 2 << 3 << 8;
    // The selection grows with the text: it was 5 long, and two replacements of two characters by
    // four add 2 * 2, so it runs from 3 to 3 + 9 = 12. A fixed end at 8 would cut the second
    // replacement off.
    QTest::newRow("all in the selection, longer replacement")
        << "ab ab ab ab" << 3 << 8 << "ab"
        << "long" << (all | selected) << "ab long long ab" << 2 << 3 << 12;
    // Unlike Find, this does not take an empty selection for an empty scope: from the caret at 0
    // both matches are replaced.
    QTest::newRow("selected text with nothing selected") << "ab ab" << 0 << 0 << "ab"
                                                         << "xy" << (all | selected) << "xy xy" << 2 << 5 << 5;
    QTest::newRow("whole words") << "ab abc ab" << 0 << 0 << "ab"
                                 << "xy" << (all | int(O::WholeWord)) << "xy abc xy" << 2 << 9 << 9;
    QTest::newRow("match case") << "AB ab" << 0 << 0 << "ab"
                                << "xy" << (all | int(O::MatchCase)) << "AB xy" << 1 << 5 << 5;
    QTest::newRow("case ignored") << "AB ab" << 0 << 0 << "ab"
                                  << "xy" << all << "xy xy" << 2 << 5 << 5;
    QTest::newRow("prompt replaces without asking") << abs << 0 << 0 << "ab"
                                                    << "xy" << (all | int(O::Prompt)) << "xy xy xy" << 3 << 8 << 8;
    // The text put in is not searched again. If it were, "a" inside the new "aa" would match for
    // ever.
    QTest::newRow("replacement holds the text found") << "a a" << 0 << 0 << "a"
                                                      << "aa" << all << "aa aa" << 2 << 5 << 5;
    QTest::newRow("Chinese text") << "中文\nab 中 ab" << 0 << 0 << "ab"
                                  << "是" << all << "中文\n是 中 是" << 2 << 8 << 8;
    // Offset 4 is in the middle of the first "ab", so that one is skipped. The next is at 8, and
    // its two-character replacement ends at 10.
    QTest::newRow("Chinese, one after the caret") << "中文\nab 中 ab" << 4 << 4 << "ab"
                                                  << "是的" << one << "中文\nab 中 是的" << 1 << 10 << 10;
    QTest::newRow("nothing to find") << abs << 0 << 0 << ""
                                     << "xy" << all << abs << 0 << 0 << 0;
    // The result is 1 although the text is unchanged: without the option the match is found and
    // left selected, from 3 to 5.
    QTest::newRow("without the replace option, selects") << abs << 1 << 1 << "ab"
                                                         << "xy" << 0 << abs << 1 << 3 << 5;
}

void TestEditing::replace()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(int, options);
    QFETCH(QString, expected);
    QFETCH(int, count);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);

    Editing e;
    e.load(text, from, to);
    QCOMPARE(e.commands.search().SearchReplace(find, replacement, ReplaceOptions(options)), count);
    QCOMPARE(e.editor.text(), expected);
    QCOMPARE(e.editor.selectionStartOffset(), selectionStart);
    QCOMPARE(e.editor.selectionEndOffset(), selectionEnd);
    QVERIFY(e.prompts.asked.isEmpty());
    // Rows that change nothing are left out, as there is no step to take back.
    if (expected != text) {
        e.editor.undo(); // one step, also for Replace All
        QCOMPARE(e.editor.text(), text);
    }
}

void TestEditing::replaceOnALockedEditorChangesNothing()
{
    Editing e;
    e.load(QStringLiteral("ab ab"));
    e.editor.setReadOnly(true);
    // There are two matches, so a result of 0 comes from the lock and not from a search without
    // success.
    QCOMPARE(e.commands.search().SearchReplace(QStringLiteral("ab"), QStringLiteral("xy"),
                                               ReplaceOption::Replace | ReplaceOption::ReplaceAll),
             0);
    QCOMPARE(e.editor.text(), QStringLiteral("ab ab"));
    QCOMPARE(e.messages(), QStringList{kLocked});
}

// ---- The dialogs

void TestEditing::dialogControls_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("checked");

    // The last argument matters for check boxes and radio buttons alone; for the other controls
    // the default is passed along and not compared.
    const auto row = [](const char* dialog, const char* control, const QString& caption, bool checked = false) {
        QTest::addRow("%s %s", dialog, control)
            << QString::fromLatin1(dialog) << QString::fromLatin1(control) << caption << checked;
    };
    row("SearchForm", "Label1", QStringLiteral("&Text to find:"));
    row("SearchForm", "Edit1", QString());
    row("SearchForm", "GroupBox1", QStringLiteral("Options"));
    row("SearchForm", "CheckBox1", QStringLiteral("&Case sensitive"));
    row("SearchForm", "CheckBox2", QStringLiteral("&Whole words only"));
    row("SearchForm", "GroupBox2", QStringLiteral("Scope"));
    row("SearchForm", "RadioButton1", QStringLiteral("&Global"), true);
    row("SearchForm", "RadioButton2", QStringLiteral("&Selected text"));
    row("SearchForm", "Button1", QStringLiteral("OK"));
    row("SearchForm", "Button2", QStringLiteral("Cancel"));
    row("ReplaceForm", "SnLabel1", QStringLiteral("&Text to find:"));
    row("ReplaceForm", "SnEdit1", QString());
    row("ReplaceForm", "SnLabel2", QStringLiteral("&Replace with:"));
    row("ReplaceForm", "SnEdit2", QString());
    row("ReplaceForm", "SnGroupBox1", QStringLiteral("Options:"));
    row("ReplaceForm", "SnCheckBox1", QStringLiteral("&Case sensitive"));
    row("ReplaceForm", "SnCheckBox2", QStringLiteral("&Whole words only"));
    row("ReplaceForm", "SnCheckBox4", QStringLiteral("&Prompt on replace"), true);
    row("ReplaceForm", "SnGroupBox2", QStringLiteral("Scope:"));
    row("ReplaceForm", "SnRadioButton1", QStringLiteral("&Global"), true);
    row("ReplaceForm", "SnRadioButton2", QStringLiteral("&Selected text"));
    row("ReplaceForm", "SnGroupBox3", QStringLiteral("Direction:"));
    row("ReplaceForm", "SnRadioButton3", QStringLiteral("&Forward"), true);
    row("ReplaceForm", "SnRadioButton4", QStringLiteral("&Backward"));
    row("ReplaceForm", "SnGroupBox4", QStringLiteral("Origin:"));
    row("ReplaceForm", "SnRadioButton5", QStringLiteral("Fr&om cursor"), true);
    row("ReplaceForm", "SnRadioButton6", QStringLiteral("&Entire scope"));
    row("ReplaceForm", "SnButton1", QStringLiteral("OK"));
    row("ReplaceForm", "SnButton3", QStringLiteral("Replace All"));
    row("ReplaceForm", "SnButton2", QStringLiteral("Cancel"));
}

void TestEditing::dialogControls()
{
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(bool, checked);

    Editing e;
    // Made at first use, as children of the window they stand over.
    QVERIFY(!e.window.findChild<QDialog*>(dialog));
    // The cast gives both branches the same type, which the conditional needs.
    QDialog* made = dialog == u"SearchForm" ? static_cast<QDialog*>(e.commands.SearchForm())
                                            : static_cast<QDialog*>(e.commands.ReplaceForm());
    // Found by object name below the window, which checks the name and the parent in one go; it
    // must be the same dialog the call returned, hidden until somebody shows it.
    auto* form = e.window.findChild<QDialog*>(dialog);
    QVERIFY(form);
    QCOMPARE(form, made);
    QVERIFY(form->isHidden());
    QVERIFY(form->isModal());
    QCOMPARE(form->windowTitle(),
             dialog == u"SearchForm" ? QStringLiteral("Find Text") : QStringLiteral("Replace Text"));
    QWidget* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    // Qt keeps the caption of a group box in the property "title", and that of labels, edits and
    // buttons in "text".
    const char* captionProperty = qobject_cast<QGroupBox*>(widget) ? "title" : "text";
    QCOMPARE(widget->property(captionProperty).toString(), caption);
    // Labels and edits have no such property, while group boxes and push buttons have it without
    // being ticked on or off here, so these two are excluded by type.
    if (widget->property("checkable").isValid() && !qobject_cast<QGroupBox*>(widget) &&
        !qobject_cast<QPushButton*>(widget))
        QCOMPARE(widget->property("checked").toBool(), checked);
}

void TestEditing::findDialogSearchesAndKeepsItsValues()
{
    Editing e;
    TSearchForm& form = *e.commands.SearchForm();
    // The selection from 2 to 9 begins inside "abc" and takes in both later words; it is made
    // before the dialog is used because the scope is read from the editor.
    e.load(QStringLiteral("abc ab ab"), 2, 9);
    form.show();

    // Nothing to find: said, and the dialog stays.
    form.SnButton1Click();
    QCOMPARE(e.messages(), QStringList{kNothingToFind});
    QCOMPARE(e.prompts.asked.first().chinese, QStringLiteral("请输入您要搜索的文字"));
    QVERIFY(form.isVisible());

    // The dialog's options reach the search: whole words in the selection.
    form.Edit1->setText(QStringLiteral("ab"));
    form.CheckBox2->setChecked(true);
    form.RadioButton2->setChecked(true);
    form.SnButton1Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.editor.selectionStartOffset(), 4);
    // The matches are kept relative to the scope and counted from 1: the words at 4 and 7 become 4
    // - 2 + 1 = 3 and 7 - 2 + 1 = 6. The offset in the text is the scope's start added back, less
    // one.
    QCOMPARE(e.commands.search().state().scopeStart, 2);
    QCOMPARE(e.commands.search().state().matches, (QList<int>{3, 6}));

    // Cancel closes; what was typed and chosen is there at the next opening.
    form.show();
    form.Edit1->setText(QStringLiteral("zz"));
    // The selection checked below is still the one from the search, so cancelling has not looked
    // for "zz".
    form.SnButton2Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.editor.selectionStartOffset(), 4);
    form.show();
    QCOMPARE(form.Edit1->text(), QStringLiteral("zz"));
    QVERIFY(form.CheckBox2->isChecked());
    QVERIFY(form.RadioButton2->isChecked());
    QCOMPARE(form.Edit1->selectedText(), QStringLiteral("zz")); // ready to be typed over
    form.hide();

    // Nothing found: the dialog closes all the same.
    form.RadioButton1->setChecked(true);
    form.show();
    // Still looks for the "zz" typed earlier. An empty search text keeps this dialog open, but a
    // search without result does not.
    form.SnButton1Click();
    QVERIFY(!form.isVisible());
    QCOMPARE(e.messages().last(), kNoMatch);
}

void TestEditing::replaceDialogOptions_data()
{
    QTest::addColumn<QString>("control"); // clicked before reading
    QTest::addColumn<int>("options");

    using O = ReplaceOption;
    // "Prompt on replace" is ticked from the start, so its option is in the rows that leave the
    // box alone. None of the rows holds Replace or ReplaceAll, as the controls read here do not
    // decide between one and all.
    QTest::newRow("as opened") << QString() << int(O::Prompt);
    QTest::newRow("case sensitive") << "SnCheckBox1" << int(O::Prompt | O::MatchCase);
    QTest::newRow("whole words") << "SnCheckBox2" << int(O::Prompt | O::WholeWord);
    // A click turns a check box over, and this one starts ticked, so the option goes away and
    // nothing is left.
    QTest::newRow("no prompt") << "SnCheckBox4" << 0;
    // This button is already chosen when the dialog opens; clicking it must change nothing.
    QTest::newRow("global") << "SnRadioButton1" << int(O::Prompt);
    QTest::newRow("selected text") << "SnRadioButton2" << int(O::Prompt | O::SelectedOnly);
    QTest::newRow("backward") << "SnRadioButton4" << int(O::Prompt | O::Backwards);
    QTest::newRow("entire scope") << "SnRadioButton6" << int(O::Prompt | O::EntireScope);
}

void TestEditing::replaceDialogOptions()
{
    QFETCH(QString, control);
    QFETCH(int, options);

    Editing e;
    TReplaceForm& form = *e.commands.ReplaceForm();
    if (!control.isEmpty())
        form.findChild<QAbstractButton*>(control)->click();
    QCOMPARE(int(form.ReadReplaceOptions()), options);
}

void TestEditing::replaceDialogButtons()
{
    Editing e;
    TReplaceForm& form = *e.commands.ReplaceForm();
    e.load(QStringLiteral("ab AB ab"));
    form.SnEdit1->setText(QStringLiteral("ab"));
    form.SnEdit2->setText(QStringLiteral("xy"));
    // Case sensitive, so the "AB" in the middle has to survive both buttons.
    form.SnCheckBox1->setChecked(true);

    form.show();
    // From the caret at 0 the first "ab" is replaced, and the caret ends at 2.
    form.SnButton1Click(); // OK: the next match
    QVERIFY(!form.isVisible());
    QCOMPARE(e.editor.text(), QStringLiteral("xy AB ab"));
    form.show();
    // Starts at that caret and reaches the last "ab", passing over "AB". The first word is no
    // longer a match, so two calls have changed two words.
    form.SnButton3Click(); // Replace All, from the caret
    QCOMPARE(e.editor.text(), QStringLiteral("xy AB xy"));
    QVERIFY(e.prompts.asked.isEmpty()); // "Prompt on replace" asks nothing

    form.show();
    form.SnEdit1->setText(QStringLiteral("xy"));
    form.SnButton2Click(); // Cancel
    QVERIFY(!form.isVisible());
    // The dialog now holds "xy", which does occur in the text, so an unchanged text shows that
    // Cancel replaced nothing.
    QCOMPARE(e.editor.text(), QStringLiteral("xy AB xy"));

    // Nothing to find: said, nothing replaced, and the dialog closes.
    form.show();
    form.SnEdit1->clear();
    // With an empty search text this dialog closes after the message, where the find dialog stays
    // open.
    form.SnButton3Click();
    QCOMPARE(e.messages(), QStringList{kNothingToFind});
    QVERIFY(!form.isVisible());
    QCOMPARE(e.editor.text(), QStringLiteral("xy AB xy"));
}

// ---- Printing

void TestEditing::printRendersAPdf()
{
    Editing e;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("int line%1 = %1; // 中文注释").arg(i);
    e.load(lines.join(u'\n'));
    e.title = QStringLiteral("Binary search");

    QString docName;
    QMarginsF margins;
    int copies = 0;
    // Stands in for the user: first it notes what the command had set on the printer before the
    // dialog opened, then it sends the output to a PDF file and accepts. The notes are taken by
    // reference, so they can be compared after the call.
    e.prompts.printDialog = [&](QPrinter& printer) {
        docName = printer.docName();
        margins = printer.pageLayout().margins(QPageLayout::Millimeter);
        copies = printer.copyCount();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QVERIFY(e.commands.Print1Click());
    QCOMPARE(e.prompts.printDialogs, 1);
    QVERIFY(e.prompts.asked.isEmpty());
    QCOMPARE(docName, e.title);
    // The order is left, top, right, bottom: the right margin is 15 millimetres and the other
    // three are 25.
    QCOMPARE(margins, QMarginsF(25, 25, 15, 25));
    QCOMPARE(copies, 1);

    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // 150 lines of 12-pixel text need more than one page; the editor's font is embedded.
    QVERIFY2(pdfPages(bytes) >= 2, qPrintable(QString::number(pdfPages(bytes))));
    // QFontInfo gives the family really in use, which can differ from the one asked for when that
    // is not installed. The spaces are removed because font names in a PDF are written without
    // them.
    const QByteArray family = QFontInfo(e.editor.editorFont()).family().remove(u' ').toLatin1();
    QVERIFY2(bytes.contains(family), family.constData());
}

void TestEditing::printCancelledOrFailing()
{
    Editing e;
    QTemporaryDir dir;
    e.load(QStringLiteral("text"));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // Both are read by the lambda when the dialog is opened, so changing them further down turns
    // the same script from a cancelled dialog into an accepted one with an unusable target.
    bool print = false;
    QString target = pdf;
    e.prompts.printDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return print;
    };
    // The script has already set the output file when it returns false, so the missing file shows
    // that nothing was printed after the cancel.
    QVERIFY(!e.commands.Print1Click());
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(e.prompts.asked.isEmpty());

    // A file that cannot be written is said, not passed over.
    print = true;
    target = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
    // The result is false as for a cancelled dialog; the message is what tells a failure from a
    // choice of the user.
    QVERIFY(!e.commands.Print1Click());
    QCOMPARE(e.messages(), QStringList{QStringLiteral("The document could not be printed.")});
}

// ---- The editor's look

void TestEditing::everyHighlighterHasOneLineHeight()
{
    HighlighterTable table;
    CodeEditor editor;
    editor.setText(QStringLiteral("int main() { return 0; } // 中文"));
    const auto height = [&] { return editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL); };
    // Goes through the table upward and then downward, for three highlighters 0 1 2 2 1 0, so that
    // each is reached from both neighbours. A height that depended on the highlighter shown before
    // would differ on one of the two ways.
    QList<int> order;
    for (int i = 0; i < table.count(); ++i)
        order << i;
    for (int i = table.count() - 1; i >= 0; --i)
        order << i;
    editor.setHighlighter(table.lexer(order.first()));
    const long first = height();
    for (int index : order) {
        editor.setHighlighter(table.lexer(index));
        QVERIFY2(height() == first, qPrintable(table.at(index).objectName()));
        // Line numbers stand a few pixels off the text.
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINLEFT), long(CodeEditor::textGap));
    }
    // The loop compares the margin with this same constant, so a gap set too small would pass
    // there; the lower bound is checked here.
    QVERIFY(CodeEditor::textGap >= 3);
}

void TestEditing::stylesKeepTheColumns()
{
    QVERIFY(CodeEditor::facesAlign(CodeEditor::defaultFont()));
    // The check can fail: a proportional font's bold face is wider.
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        QVERIFY(!CodeEditor::facesAlign(QFont(QStringLiteral("DejaVu Sans"), 9)));

    HighlighterTable table;
    CodeEditor editor;
    const char sample[] = "for (i = 0; i < n; ++i) {}";
    // Gives the width in pixels of the sample drawn in one style, without needing the text in the
    // editor.
    const auto width = [&](int style) {
        return editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, uintptr_t(style), sample);
    };
    for (int i = 0; i < table.count(); ++i) {
        editor.setHighlighter(table.lexer(i));
        const long plain = width(QsciScintillaBase::STYLE_DEFAULT);
        for (int style = 0; style < 128; ++style) {
            // A lexer gives an empty description for a style number it does not use, so there is
            // nothing to measure.
            if (table.lexer(i)->description(style).isEmpty())
                continue;
            // One bold or italic style wider than the default would push the rest of its line out
            // of the columns, so the widths must be equal to the pixel.
            QVERIFY2(width(style) == plain,
                     qPrintable(QStringLiteral("%1 style %2").arg(table.at(i).objectName()).arg(style)));
        }
    }
}

void TestEditing::menuKeysAreLeftToTheMenu()
{
    CodeEditor editor;
    QsciCommandSet& keys = *editor.standardCommands();
    // Key and modifiers combined into one number, the form in which the editor's command set looks
    // up its bindings.
    const int ctrlL = QKeySequence(QStringLiteral("Ctrl+L"))[0].toCombined();
    const int ctrlC = QKeySequence(QStringLiteral("Ctrl+C"))[0].toCombined();
    const int ctrlIns = QKeySequence(QStringLiteral("Ctrl+Ins"))[0].toCombined();
    QVERIFY(keys.boundTo(ctrlL)); // the editor's own "cut line" until the menu takes the key
    // Takes key sequences, not commands: a command bound to another key as well has to keep that
    // one.
    editor.releaseKeys({QKeySequence(QStringLiteral("Ctrl+L")), QKeySequence(QStringLiteral("Ctrl+C"))});
    QVERIFY(!keys.boundTo(ctrlL));
    QVERIFY(!keys.boundTo(ctrlC));
    QVERIFY(keys.boundTo(ctrlIns)); // copy keeps its other key
}

// Makes a QApplication, which the widgets need. The class is declared in a source file, so its
// meta-object code has to be included below it.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
