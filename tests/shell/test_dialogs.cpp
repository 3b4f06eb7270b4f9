/*
 * Drives the syntax colour, font and options dialogs of the main form through their widgets and
 * checks the dialog, the live program and the stored settings against each other. A test sets up a
 * Library on a small document store, starts the main form from it, opens a dialog with FormShow or
 * show, and then clicks, types or calls the handler a user action would reach. Prompts do not
 * block: ScriptedPrompts records what was asked and supplies the scripted answers, so answers have
 * to be set before the click that needs them. Much of the checking is about timing: which changes
 * act at once, which wait for OK, and what Cancel, a refused OK, a restart or termination leaves
 * behind.
 */
#include "common/Fixtures.h"
#include "common/LibraryFixture.h"
#include "common/MainFormProbe.h"
#include "common/ScriptedPrompts.h"
#include "editor/CodeEditor.h"
#include "editor/ColorComboBox.h"
#include "editor/EditorCommands.h"
#include "editor/FontSelect.h"
#include "editor/HighlighterTable.h"
#include "editor/ReplaceText.h"
#include "editor/SearchText.h"
#include "editor/SynColor.h"
#include "editor/SynColorValue.h"
#include "editor/SyntaxSelection.h"
#include "language/QtPrompts.h"
#include "settings/Option.h"
#include "settings/Skins.h"
#include "settings/ViewToggles.h"
#include "shell/Commands.h"
#include "shell/DocumentView.h"
#include "shell/Main.h"
#include "shell/SettingsBinding.h"
#include "shell/SettingsDialogs.h"
#include "store/DocumentSession.h"

#include <Qsci/qscilexer.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using fixtures::Doc;

namespace {

// Compared as a whole string with the recorded message, so it has to match the program's wording
// letter for letter, grammar included.
const QString kNotInLibrary = QStringLiteral("The class is not existed in this library.");
// The small library the tests start from: one document under C / Files and one under Query /
// Joins. Tests look them up as node 0 of those groups, so a document added in front of either one
// would shift what they open.
const QList<Doc> kDocs = {{"C", "Files", "hello.c", "int main() { return 0; }\n"},
                          {"Query", "Joins", "join.sql", "SELECT 1;\n"}};

// Every attribute of every highlighter, to see which ones an action changed.
QList<HighlighterAttribute> attributesOf(const HighlighterTable& table)
{
    // The result is flat: class c of highlighter h sits at h * TokenClassCount + c. With that
    // layout a test can copy the list, alter one entry and compare the whole, which also catches
    // changes to highlighters it did not mean to touch.
    QList<HighlighterAttribute> all;
    for (int h = 0; h < table.count(); ++h) {
        for (int c = 0; c < TokenClassCount; ++c)
            all << table.at(h).attribute(static_cast<TokenClass>(c));
    }
    // These are the attributes at the moment of the call, held in a list of its own, so a list
    // taken before an action can be compared with one taken after it.
    return all;
}

// Chooses a class in the class box as the user does.
void chooseClass(TSynColorForm& dialog, const QString& name)
{
    // setCurrentIndex does not emit activated, which Qt reserves for user choices, so the change
    // handler is called by hand afterwards. A name that is not in the box gives findText -1 and
    // leaves nothing selected.
    dialog.ComboBox3->setCurrentIndex(dialog.ComboBox3->findText(name));
    dialog.ComboBox3Change();
}

// Chooses a colour of the picker's list as the user does.
void chooseColour(TSynColorForm& dialog, qint32 value)
{
    // Looks the colour up by its stored value and not by its name, so it works in either interface
    // language. The value has to be an entry of the list; others go through setColour or
    // "More...".
    const int index = dialog.ComboBox4->findData(value);
    // A failed QVERIFY returns from this helper only. The calling test is marked as failed but
    // carries on without the colour having been chosen.
    QVERIFY(index >= 0);
    dialog.ComboBox4->setCurrentIndex(index);
    // Qt does not emit activated for a programmatic index change, so the signal is sent by hand to
    // stand for the user's click.
    emit dialog.ComboBox4->activated(index);
}

// Writes the text instead of picking an index, so a test can also enter a language that does not
// exist, such as "Fortran". The handler is then run explicitly, and it must come second because
// the text has to be in place.
void chooseLanguage(TSynColorForm& dialog, const QString& language)
{
    dialog.ComboBox1->setEditText(language);
    dialog.ComboBox1Change();
}

// Works like chooseLanguage, for the library box. Running ComboBox2Change is what assigns the
// library to the chosen language, so a test that calls this may change the catalogue as well as
// the picker.
void chooseLibrary(TSynColorForm& dialog, const QString& library)
{
    dialog.ComboBox2->setEditText(library);
    dialog.ComboBox2Change();
}

} // namespace

// QTest runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, running it once per row. The class has no fields, and a test that needs
// the main form builds its own Library, so no test depends on what an earlier one did.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void colourClassesFollowTheLibrary_data();
    void colourClassesFollowTheLibrary();
    void foregroundAndBackgroundAreShownApart();
    void cancelRestoresTheFileAndOkSurvivesARestart();
    void libraryAssignmentOutlivesCancel();
    void defaultLoadsEachTimeItIsChecked();
    void moreOffersAnyColour();

    void fontListAndSelectionsFollowTheEditor();
    void fontChoicesShowAtOnceAndCancelPutsThemBack();
    void fontDefaultWaitsForOk();
    void fontSaysWhatIsWrongAsItIsTyped();
    void fontRefusesWhatCannotBeUsed_data();
    void fontRefusesWhatCannotBeUsed();

    void showBoxesActAtOnceAndCancelPutsThemBack();
    void defaultThenCancelChangesNothing();
    void fontOnlyOkLeavesLanguageAndSkin();
    void chineseAndOkSwitchesTheInterface();
    void backgroundColourDialog();
    void ownColoursShowUnderEverySkin();
    void noColourAndEveryFileHaveTheirNames();
    void okOpensAnotherLibraryOnlyWhenThePathChanged();
    void okRefusesAPathThatIsNoLibrary_data();
    void okRefusesAPathThatIsNoLibrary();
    void autoSaveFollowsOk();
    void storedZeroIntervalIsCheckedOnlyWhenTouched();
    void toolBarButtonAndMenusOpenTheDialogs();
    void endingWithDialogsOpenKeepsOnlyWhatWasConfirmed();
    void dialogButtonsNeverTouchInAnySkin();
};

// ---------------------------------------------------------------------------------------------------
// Syntax colours

void TestDialogs::colourClassesFollowTheLibrary_data()
{
    // The columns are matched by name with the QFETCH calls of the test below. The rows fall into
    // three kinds: the library lacks the class, the class exists and one highlighter is edited, or
    // the class is accepted but no highlighter belongs to the text.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("tokenClass");
    QTest::addColumn<bool>("absent");
    // The highlighter the choice recolours; empty: nothing is recoloured.
    QTest::addColumn<QString>("edits");

    QTest::newRow("HTML has no Number") << "HTML"
                                        << "Number" << true << "";
    QTest::newRow("XML has no Key") << "XML"
                                    << "Key" << true << "";
    QTest::newRow("Cobol has no Symbol") << "Cobol"
                                         << "Symbol" << true << "";
    QTest::newRow("Text has no Identifier") << "Text"
                                            << "Identifier" << true << "";
    QTest::newRow("CSS has no class") << "CSS"
                                      << "Comment" << true << "";
    // The library name shown in the box and the object name of its highlighter are separate: "VB"
    // edits the highlighter named "Basic", "Text" edits "Normaltext". The last column therefore
    // cannot be derived from the first.
    QTest::newRow("VB Key") << "VB"
                            << "Key" << false << "Basic";
    QTest::newRow("HTML Identifier") << "HTML"
                                     << "Identifier" << false << "Html";
    QTest::newRow("Text Comment") << "Text"
                                  << "Comment" << false << "Normaltext";
    QTest::newRow("Pascal typed") << "Pascal"
                                  << "String" << false << "Pascal";
    // No complaint is expected in this row and the two after it, although nothing is recoloured.
    // They keep apart "the library has no such class", which is said, and "no highlighter for this
    // text", which passes silently.
    QTest::newRow("Delphi edits nothing") << "Delphi"
                                          << "Key" << false << "";
    QTest::newRow("VC++ edits nothing") << "VC++"
                                        << "Comment" << false << "";
    QTest::newRow("unknown text edits nothing") << "Fortran"
                                                << "Key" << false << "";
}

void TestDialogs::colourClassesFollowTheLibrary()
{
    QFETCH(QString, library);
    QFETCH(QString, tokenClass);
    QFETCH(bool, absent);
    QFETCH(QString, edits);
    Library lib(kDocs);
    TMainForm& form = lib.start();
    // The dialogs come from the form by pointer and are used here by reference. They belong to the
    // running form, so the references are good only while that form lives.
    TSynColorForm& dialog = *probe(form).dialogs().SynColorForm();
    HighlighterTable& table = probe(form).highlighters();
    dialog.FormShow();
    chooseColour(dialog, syncolor::rgb(0, 0, 255)); // the picker shows blue before the class is chosen
    // Taken after the blue was chosen, so an effect of that first choice is not counted. From here
    // on, the one permitted difference is the red and bold edit made further down.
    const QList<HighlighterAttribute> before = attributesOf(table);

    // ComboBox2Change is not called by hand here, unlike in chooseLibrary. The class choice that
    // follows has to work from the text standing in the box.
    dialog.ComboBox2->setEditText(library);
    chooseClass(dialog, tokenClass);
    // A missing class is reported as a plain message, exactly once. In the other rows the list of
    // messages has to stay empty.
    QCOMPARE(lib.prompts.messages, absent ? QStringList{kNotInLibrary} : QStringList{});
    // After the refusal the class box is blank and the picker is back at no colour, so the blue
    // chosen earlier does not linger as if it belonged to a class.
    if (absent) {
        QCOMPARE(dialog.ComboBox3->currentText(), QString());
        QCOMPARE(dialog.ComboBox4->colour(), syncolor::None);
    }
    const int index = table.indexOfObjectName(edits);
    // The optional is dereferenced without a test, so a new data row has to use a class name that
    // tokenClassFromName knows.
    const TokenClass cls = *tokenClassFromName(tokenClass);
    if (index >= 0) // the picker shows the class's colour; "Default" for none of its own
        QCOMPARE(dialog.ComboBox4->colour(), table.at(index).attribute(cls).foreground);

    const qint32 red = syncolor::rgb(255, 0, 0);
    // Done in the refused rows too: with no valid class chosen, neither the colour nor the bold
    // box may reach the table, which the unchanged expected list then proves.
    chooseColour(dialog, red);
    dialog.CheckBox1->click(); // bold
    QList<HighlighterAttribute> expected = before;
    if (index >= 0) {
        // Same layout as attributesOf builds. For highlighter 2 and the class with number 3, this
        // is entry 2 * TokenClassCount + 3.
        HighlighterAttribute& changed = expected[index * TokenClassCount + int(cls)];
        changed.foreground = red;
        // Flipped rather than set to true, because one click inverts whatever the box showed for
        // this class. A class that ships bold is expected to lose it.
        changed.bold = !changed.bold;
        // The lexer shows it at once.
        const int style = table.at(index).styles(cls).first();
        QCOMPARE(table.lexer(index)->color(style), QColor(Qt::red));
    }
    // Comparing the whole table shows that the edit hit one class of one highlighter, or none at
    // all in the rows that name no highlighter.
    QCOMPARE(attributesOf(table), expected);
}

void TestDialogs::foregroundAndBackgroundAreShownApart()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TSynColorForm& dialog = *probe(form).dialogs().SynColorForm();
    HighlighterTable& table = probe(form).highlighters();
    const int cpp = table.indexOfObjectName(QStringLiteral("Cpp"));
    // Works on a copy: the yellow background reaches the table only through setAttribute. This is
    // done before the dialog opens, so the dialog meets a class whose two colours differ.
    HighlighterAttribute comment = table.at(cpp).attribute(TokenClass::Comment);
    comment.background = syncolor::rgb(255, 255, 0);
    table.setAttribute(cpp, TokenClass::Comment, comment);
    dialog.FormShow();
    chooseLibrary(dialog, QStringLiteral("C/C++"));
    chooseClass(dialog, QStringLiteral("Comment"));
    QCOMPARE(dialog.ComboBox4->colour(), comment.foreground);

    // Switches the picker from foreground to background. That is a change of view only, so the
    // attribute has to be unchanged afterwards, even though the picker now shows another colour.
    dialog.RadioButton2->click();
    QCOMPARE(dialog.ComboBox4->colour(), syncolor::rgb(255, 255, 0));
    QCOMPARE(table.at(cpp).attribute(TokenClass::Comment), comment);
    // A class without a background of its own shows "Default", never a colour left from before.
    chooseClass(dialog, QStringLiteral("Key"));
    QCOMPARE(dialog.ComboBox4->colour(), syncolor::None);
    QCOMPARE(dialog.ComboBox4->currentText(), QStringLiteral("Default"));
    // The background button is still selected, so this choice goes into the background of Key and
    // not into its foreground.
    chooseColour(dialog, syncolor::rgb(0, 128, 0));
    QCOMPARE(table.at(cpp).attribute(TokenClass::Key).background, syncolor::rgb(0, 128, 0));
}

void TestDialogs::cancelRestoresTheFileAndOkSurvivesARestart()
{
    Library lib(kDocs);
    // The first run sits in a lambda called on the spot. Its references to form, table and dialog
    // end with it, so none is left when the library closes and a second form starts; only the
    // shipped attribute is handed out.
    const HighlighterAttribute shipped = [&] {
        TMainForm& form = lib.start();
        HighlighterTable& table = probe(form).highlighters();
        const int sql = table.indexOfObjectName(QStringLiteral("Sql"));
        const HighlighterAttribute original = table.at(sql).attribute(TokenClass::String);
        TSynColorForm& dialog = *probe(form).dialogs().SynColorForm();
        dialog.FormShow();
        chooseLibrary(dialog, QStringLiteral("SQL"));
        chooseClass(dialog, QStringLiteral("String"));
        chooseColour(dialog, syncolor::rgb(128, 0, 128));
        dialog.CheckBox2->click();
        dialog.Button2->click(); // Cancel
        // QCOMPARE leaves its function with a plain return, which does not compile inside a lambda
        // that returns an attribute. The inner void lambda takes that return; a failure is still
        // recorded, but the steps after it go on.
        [&] { QCOMPARE(table.at(sql).attribute(TokenClass::String), original); }();

        // Opened again, the boxes show the colours put back.
        dialog.FormShow();
        [&] { QVERIFY(!dialog.CheckBox2->isChecked()); }();
        // A different colour from the cancelled one, so the restarted program can show which of
        // the two was kept: 128, 0, 128 was dropped and 0, 128, 128 was confirmed.
        chooseColour(dialog, syncolor::rgb(0, 128, 128));
        dialog.Button1->click(); // OK
        return original;
    }();
    // The program has to be closed before the second start, which then reads its colours from the
    // files in the library's directory.
    QVERIFY(lib.close());
    // Deleting the shipped default file shows the restart reads SynColor.ini, not the default.
    QFile::remove(lib.dir.filePath(QStringLiteral("default/SynColor.ini")));
    TMainForm& again = lib.start();
    const int sql = probe(again).highlighters().indexOfObjectName(QStringLiteral("Sql"));
    // Starts from the shipped attribute and changes the foreground alone. If the CheckBox2 click
    // of the cancelled round had been saved, this comparison would fail.
    HighlighterAttribute expected = shipped;
    expected.foreground = syncolor::rgb(0, 128, 128);
    QCOMPARE(probe(again).highlighters().at(sql).attribute(TokenClass::String), expected);
}

void TestDialogs::libraryAssignmentOutlivesCancel()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TSynColorForm& dialog = *probe(form).dialogs().SynColorForm();
    dialog.FormShow();
    QCOMPARE(dialog.ComboBox1->count(), 4);
    chooseLanguage(dialog, QStringLiteral("C"));
    QCOMPARE(dialog.ComboBox2->currentText(), QStringLiteral("C/C++"));
    chooseLibrary(dialog, QStringLiteral("C#"));
    // Cancel drops colour edits but not the library assigned to a language: the catalogue still
    // names C# for C, and a C document opened afterwards gets the Csharp highlighter.
    dialog.Button2->click();
    QCOMPARE(probe(form).catalogue().syntaxOfLanguage(QStringLiteral("C")), QStringLiteral("C#"));
    lib.open(lib.node(QStringLiteral("C"), QStringLiteral("Files"), 0));
    QCOMPARE(probe(form).syntaxSelection().attachedIndex(),
             probe(form).highlighters().indexOfObjectName(QStringLiteral("Csharp")));

    // The boxes follow the library a language change names: no style of another library is carried over.
    chooseLanguage(dialog, QStringLiteral("Query"));
    chooseClass(dialog, QStringLiteral("Key"));
    const HighlighterTable& table = probe(form).highlighters();
    const HighlighterAttribute sqlKey =
        table.at(table.indexOfObjectName(QStringLiteral("Sql"))).attribute(TokenClass::Key);
    // The boxes are deliberately given values that differ from the SQL class, without going
    // through the helpers. If the language change did not reload them, the opposite underline
    // state or the red would still stand there.
    dialog.CheckBox3->setChecked(!sqlKey.underline);
    dialog.ComboBox4->setColour(syncolor::rgb(255, 0, 0));
    chooseLanguage(dialog, QStringLiteral("C"));
    // The class box keeps "Key" across the language change, so the boxes now have to show Key of
    // the library assigned to C, which since the first part of the test is C#.
    const HighlighterAttribute csKey =
        table.at(table.indexOfObjectName(QStringLiteral("Csharp"))).attribute(TokenClass::Key);
    QCOMPARE(dialog.CheckBox3->isChecked(), csKey.underline);
    QCOMPARE(dialog.ComboBox4->colour(), csKey.foreground);

    // A name that is no language shows "Wrong"; a typed name that is no library is refused and said.
    chooseLanguage(dialog, QStringLiteral("Fortran"));
    QCOMPARE(dialog.ComboBox2->currentText(), QStringLiteral("Wrong"));
    chooseLanguage(dialog, QStringLiteral("Query"));
    chooseLibrary(dialog, QStringLiteral("Sq"));
    // Exactly one prompt so far, so the unknown language "Fortran" was answered by the word
    // "Wrong" in the box alone, without a question.
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.last().english.contains(QStringLiteral("\"Sq\" is not a syntax library")));
    // "Sq" is the beginning of "SQL" but is not completed or accepted. The box returns to the
    // assigned library and the catalogue entry stays as it was.
    QCOMPARE(dialog.ComboBox2->currentText(), QStringLiteral("SQL"));
    QCOMPARE(probe(form).catalogue().syntaxOfLanguage(QStringLiteral("Query")), QStringLiteral("SQL"));
}

void TestDialogs::defaultLoadsEachTimeItIsChecked()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TSynColorForm& dialog = *probe(form).dialogs().SynColorForm();
    HighlighterTable& table = probe(form).highlighters();
    const int java = table.indexOfObjectName(QStringLiteral("Java"));
    // Read before any edit, so it holds the value that loading the defaults has to bring back.
    const HighlighterAttribute shipped = table.at(java).attribute(TokenClass::Number);
    dialog.FormShow();
    chooseLibrary(dialog, QStringLiteral("Java"));
    chooseClass(dialog, QStringLiteral("Number"));
    const QString loaded = QStringLiteral("Default syntax color configuration loaded.");
    // Two rounds are needed because the point is repetition. A load that ran only on the first
    // check would pass round 1 and leave the magenta in place in round 2.
    for (int round = 1; round <= 2; ++round) {
        chooseColour(dialog, syncolor::rgb(255, 0, 255));
        QVERIFY(table.at(java).attribute(TokenClass::Number) != shipped);
        dialog.CheckBox5->click(); // checked: loads
        QCOMPARE(table.at(java).attribute(TokenClass::Number), shipped);
        QCOMPARE(dialog.ComboBox4->colour(), shipped.foreground);
        QCOMPARE(lib.prompts.asked.size(), round);
        QCOMPARE(lib.prompts.asked.last().english, loaded);
        dialog.CheckBox5->click(); // unchecked: nothing
        // Unchecking loads nothing and says nothing, so the count stays equal to the round: 1
        // after the first pair of clicks, 2 after the second.
        QCOMPARE(lib.prompts.asked.size(), round);
    }
}

void TestDialogs::moreOffersAnyColour()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TSynColorForm& dialog = *probe(form).dialogs().SynColorForm();
    HighlighterTable& table = probe(form).highlighters();
    const int python = table.indexOfObjectName(QStringLiteral("Python"));
    dialog.FormShow();
    chooseLibrary(dialog, QStringLiteral("Python"));
    chooseClass(dialog, QStringLiteral("Key"));
    const HighlighterAttribute before = table.at(python).attribute(TokenClass::Key);
    const int shown = dialog.ComboBox4->currentIndex();
    // "More..." is the last entry of the list, behind the colours. It is an action and not a
    // colour, which is why its index has to be put back when the dialog is cancelled.
    const int more = dialog.ComboBox4->count() - 1;
    QCOMPARE(dialog.ComboBox4->itemText(more), QStringLiteral("More..."));
    QVERIFY(dialog.ComboBox4->colourCount() >= 17);

    // Cancelled: the colour shown before stays, and nothing changes.
    dialog.ComboBox4->setCurrentIndex(more);
    emit dialog.ComboBox4->activated(more);
    QCOMPARE(dialog.ComboBox4->currentIndex(), shown);
    QCOMPARE(table.at(python).attribute(TokenClass::Key), before);

    // The callback plays the user: it writes the chosen colour through the reference and returns
    // true for accepted.
    lib.prompts.colourDialog = [](QColor& colour) {
        colour = QColor(0x12, 0x34, 0x56);
        return true;
    };
    dialog.ComboBox4->setCurrentIndex(more);
    emit dialog.ComboBox4->activated(more);
    QCOMPARE(table.at(python).attribute(TokenClass::Key).foreground, syncolor::rgb(0x12, 0x34, 0x56));
    // A colour outside the list is shown by its hex value: red 0x12, green 0x34 and blue 0x56
    // become "#123456".
    QCOMPARE(dialog.ComboBox4->currentText(), QStringLiteral("#123456"));
    // The counter includes the cancelled dialog, so two openings mean that each choice of
    // "More..." asked exactly once.
    QCOMPARE(lib.prompts.colourDialogs, 2);
}

// ---------------------------------------------------------------------------------------------------
// Editor font

void TestDialogs::fontListAndSelectionsFollowTheEditor()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TFontForm& dialog = *probe(form).dialogs().FontForm();
    CodeEditor& editor = *probe(form).SynEdit1();
    QFont font = editor.editorFont();
    font.setFamily(QStringLiteral("Courier New"));
    font.setPointSize(9);
    editor.setEditorFont(font);
    // Opened twice on purpose. If FormShow added to the lists instead of refilling them, the
    // second call would leave each family in the list twice.
    dialog.FormShow();
    dialog.FormShow();
    QStringList names;
    for (int i = 0; i < dialog.ListBox1->count(); ++i)
        names << dialog.ListBox1->item(i)->text();
    // removeDuplicates returns how many entries it removed, so 0 means that the names were already
    // unique.
    QCOMPARE(names.removeDuplicates(), 0);
    // Every installed family once, by its name alone, also where several foundries make it.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    for (const QString& family : QFontDatabase::families()) {
        QString name = family;
        name.remove(foundry);
        QVERIFY2(names.contains(name), qPrintable(name));
    }
    for (const QString& name : names)
        QVERIFY2(!name.contains(foundry), qPrintable(name));
    QCOMPARE(dialog.ListBox1->currentItem()->text(), QStringLiteral("Courier New"));
    QCOMPARE(dialog.ListBox2->currentItem()->text(), QStringLiteral("9"));
    QCOMPARE(dialog.Edit2->text(), QStringLiteral("9"));
    QCOMPARE(dialog.SnComboBox1->currentText(), QStringLiteral("3"));
    QCOMPARE(dialog.Memo1->toPlainText(), QStringLiteral("Example:AaBbYyZz Codicarta"));

    // Size 13 appears in the edit box while the size list has no selection, so an editor size
    // without a list entry is still shown truthfully and no neighbouring size is marked for it.
    font.setPointSize(13);
    editor.setEditorFont(font);
    probe(form).ApplyUiLanguage(UiLanguage::Chinese);
    dialog.FormShow();
    QCOMPARE(dialog.Edit2->text(), QStringLiteral("13"));
    QVERIFY(dialog.ListBox2->selectedItems().isEmpty());
    QCOMPARE(dialog.Memo1->toPlainText(), QStringLiteral("例子：AaBbYyZz Codicarta"));
}

void TestDialogs::fontChoicesShowAtOnceAndCancelPutsThemBack()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TFontForm& dialog = *probe(form).dialogs().FontForm();
    CodeEditor& editor = *probe(form).SynEdit1();
    // Both the font and the stored style are kept as copies. A reference to the style would follow
    // the edits below and make the comparison after Cancel meaningless.
    const QFont opened = editor.editorFont();
    const ViewStyle stored = probe(form).settings().views[Settings::EditorStyle];
    dialog.FormShow();
    // setCurrentItem does not emit itemClicked, so the lambda sends it. The QVERIFY guards against
    // a text that is not in the list, but ends only the lambda, not the test.
    const auto click = [](QListWidget* list, const QString& text) {
        QListWidgetItem* item = list->findItems(text, Qt::MatchExactly).value(0);
        QVERIFY(item);
        list->setCurrentItem(item);
        emit list->itemClicked(item);
    };
    click(dialog.ListBox2, QStringLiteral("14"));
    QCOMPARE(editor.editorFont().pointSize(), 14);
    QCOMPARE(dialog.Memo1->font().pointSize(), 14);
    click(dialog.ListBox1, QStringLiteral("Liberation Mono"));
    QCOMPARE(editor.editorFont().family(), QStringLiteral("Liberation Mono"));
    dialog.SnComboBox1->setCurrentIndex(dialog.SnComboBox1->findText(QStringLiteral("0")));
    emit dialog.SnComboBox1->activated(0);
    QCOMPARE(editor.lineSpacing(), 0);
    // Cleared with setText, then typed with real key events, because a line edit emits textEdited
    // for typing but not for setText. The box thus goes through both ways of choosing: from the
    // list and by hand.
    dialog.SnComboBox1->lineEdit()->setText(QString());
    QTest::keyClicks(dialog.SnComboBox1->lineEdit(), QStringLiteral("2"));
    QCOMPARE(editor.lineSpacing(), 2);
    // The settings follow the preview at once, not just the editor. Cancel therefore has two
    // places to restore, and both are checked below.
    QCOMPARE(probe(form).settings().views[Settings::EditorStyle].fontSize, 14);

    dialog.SnButton2->click(); // Cancel
    QCOMPARE(editor.editorFont().family(), opened.family());
    QCOMPARE(editor.editorFont().pointSize(), opened.pointSize());
    QCOMPARE(editor.lineSpacing(), CodeEditor::extraLineSpacing);
    QCOMPARE(probe(form).settings().views[Settings::EditorStyle], stored);
    QVERIFY(lib.prompts.asked.isEmpty());
}

void TestDialogs::fontDefaultWaitsForOk()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TFontForm& dialog = *probe(form).dialogs().FontForm();
    CodeEditor& editor = *probe(form).SynEdit1();
    QFont font = editor.editorFont();
    // Set on the editor before the dialog opens, so that the font in use differs from the default
    // in both family and size and the later change can be seen.
    font.setFamily(QStringLiteral("Liberation Mono"));
    font.setPointSize(12);
    editor.setEditorFont(font);
    dialog.FormShow();
    QCOMPARE(dialog.ListBox1->currentItem()->text(), QStringLiteral("Liberation Mono"));
    QCOMPARE(dialog.ListBox2->currentItem()->text(), QStringLiteral("12"));
    // Unlike a click in the lists, the default fills only the dialog: edit boxes, lists and sample
    // text change, while the editor keeps Liberation Mono until OK.
    dialog.CheckBox1->click();
    QCOMPARE(dialog.Edit1->text(), QStringLiteral("Courier New"));
    QCOMPARE(dialog.Edit2->text(), QStringLiteral("9"));
    // The lists show the default too.
    QCOMPARE(dialog.ListBox1->selectedItems().size(), 1);
    QCOMPARE(dialog.ListBox1->currentItem()->text(), QStringLiteral("Courier New"));
    QCOMPARE(dialog.ListBox2->selectedItems().size(), 1);
    QCOMPARE(dialog.ListBox2->currentItem()->text(), QStringLiteral("9"));
    QCOMPARE(dialog.Memo1->font().pointSize(), 9);
    QCOMPARE(editor.editorFont().family(), QStringLiteral("Liberation Mono"));
    dialog.SnButton1->click(); // OK
    QCOMPARE(editor.editorFont().family(), QStringLiteral("Courier New"));
    QCOMPARE(editor.editorFont().pointSize(), 9);
    // Kept for the next start.
    const Settings written = probe(form).collectSettings();
    QCOMPARE(written.views[Settings::EditorStyle].fontName, QStringLiteral("Courier New"));
    QCOMPARE(written.views[Settings::EditorStyle].fontSize, 9);
}

void TestDialogs::fontSaysWhatIsWrongAsItIsTyped()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TFontForm& dialog = *probe(form).dialogs().FontForm();
    CodeEditor& editor = *probe(form).SynEdit1();
    // Really shown, because isVisible is false for a child of a hidden window and the hint's
    // visibility is checked below.
    dialog.show();
    QVERIFY(dialog.FieldHint->text().isEmpty());
    QLineEdit* spacing = dialog.SnComboBox1->lineEdit();
    spacing->clear();
    QTest::keyClicks(spacing, QStringLiteral("x"));
    QCOMPARE(dialog.FieldHint->text(),
             QStringLiteral("\"x\" is not a valid line spacing: type a whole number from 0 to 40."));
    QVERIFY(dialog.FieldHint->isVisible());
    // While the text is invalid, the editor keeps its last valid spacing. The hint is the only
    // reaction.
    QCOMPARE(editor.lineSpacing(), CodeEditor::extraLineSpacing);
    QVERIFY(lib.prompts.asked.isEmpty()); // no box while typing
    // Backspace removes the "x", so the field reads "5" and not "x5". The hint goes away and the
    // spacing is applied at the same moment.
    QTest::keyClick(spacing, Qt::Key_Backspace);
    QTest::keyClicks(spacing, QStringLiteral("5"));
    QVERIFY(dialog.FieldHint->text().isEmpty());
    QCOMPARE(editor.lineSpacing(), 5);
    dialog.Edit2->clear();
    QTest::keyClicks(dialog.Edit2, QStringLiteral("0"));
    QVERIFY(dialog.FieldHint->text().startsWith(QStringLiteral("\"0\" is not a valid font size")));
    // The language changes while the dialog is open, so the next hint has to be worded in Chinese
    // without the dialog being opened again.
    probe(form).ApplyUiLanguage(UiLanguage::Chinese);
    dialog.Edit2->clear();
    QTest::keyClicks(dialog.Edit2, QStringLiteral("x"));
    QVERIFY2(dialog.FieldHint->text().startsWith(QStringLiteral("“x”不是有效的字号")),
             qPrintable(dialog.FieldHint->text()));
    dialog.SnButton2->click();
}

void TestDialogs::fontRefusesWhatCannotBeUsed_data()
{
    // The first three columns are what goes into the fields; the last is only the beginning of the
    // expected message, as the test uses startsWith. Each row spoils a single field, so the one
    // message can be traced to it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<QString>("said");
    QTest::newRow("size not a number") << "Liberation Mono"
                                       << "12pt"
                                       << "3"
                                       << "\"12pt\" is not a valid font size";
    QTest::newRow("size 0") << "Liberation Mono"
                            << "0"
                            << "3"
                            << "\"0\" is not a valid font size";
    QTest::newRow("size negative") << "Liberation Mono"
                                   << "-4"
                                   << "3"
                                   << "\"-4\" is not a valid font size";
    QTest::newRow("size 500") << "Liberation Mono"
                              << "500"
                              << "3"
                              << "\"500\" is not a valid font size";
    QTest::newRow("spacing not a number") << "Liberation Mono"
                                          << "12"
                                          << "two"
                                          << "\"two\" is not a valid line spacing";
    QTest::newRow("font not installed") << "No Such Font"
                                        << "12"
                                        << "3"
                                        << "The font \"No Such Font\" is not installed.";
}

void TestDialogs::fontRefusesWhatCannotBeUsed()
{
    QFETCH(QString, name);
    QFETCH(QString, size);
    QFETCH(QString, spacing);
    QFETCH(QString, said);
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TFontForm& dialog = *probe(form).dialogs().FontForm();
    CodeEditor& editor = *probe(form).SynEdit1();
    const QFont before = editor.editorFont();
    dialog.show();
    // Filled in directly with values that may be invalid, then judged as a whole by OK.
    dialog.Edit1->setText(name);
    dialog.Edit2->setText(size);
    dialog.SnComboBox1->setEditText(spacing);
    dialog.SnButton1->click(); // OK
    // One prompt and no more: the check stops at the first problem. Its Chinese text has to exist
    // too, since the same message is shown in either language.
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY2(lib.prompts.asked.last().english.startsWith(said), qPrintable(lib.prompts.asked.last().english));
    QVERIFY(!lib.prompts.asked.last().chinese.isEmpty());
    // A refused OK leaves the dialog open for correction and applies nothing. In the row with
    // spacing "two", the font name and size are valid, yet the editor must not take them over
    // either.
    QVERIFY(dialog.isVisible());
    QCOMPARE(editor.editorFont(), before);
    QCOMPARE(editor.lineSpacing(), CodeEditor::extraLineSpacing);
    dialog.SnButton2->click();
    QVERIFY(!dialog.isVisible());
}

// ---------------------------------------------------------------------------------------------------
// Options

void TestDialogs::showBoxesActAtOnceAndCancelPutsThemBack()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    ViewToggles& toggles = probe(form).viewToggles();
    dialog.FormShow();
    QVERIFY(dialog.SnCheckBoxShow[ViewToggles::ToolBar]->isChecked());
    // A click takes effect in the window at once, and the check mark of the menu command has to
    // follow, because the same toggle can be worked from both places.
    dialog.SnCheckBoxShow[ViewToggles::ToolBar]->click();
    QVERIFY(!toggles.isShown(ViewToggles::ToolBar));
    QVERIFY(!probe(form).commands().isChecked(Command::ToggleToolBar));
    dialog.SnCheckBoxShow[ViewToggles::LineNumbers]->click();
    QVERIFY(!probe(form).SynEdit1()->lineNumbersVisible());

    // Cancel has to undo the view, the command's check mark and the dialog's own box together;
    // restoring only one would leave them contradicting each other.
    dialog.SnButton3->click(); // Cancel
    QVERIFY(toggles.isShown(ViewToggles::ToolBar));
    QVERIFY(probe(form).commands().isChecked(Command::ToggleToolBar));
    QVERIFY(probe(form).SynEdit1()->lineNumbersVisible());
    QVERIFY(probe(form).commands().isChecked(Command::ToggleLineNumbers));
    QVERIFY(dialog.SnCheckBoxShow[ViewToggles::ToolBar]->isChecked());
}

void TestDialogs::defaultThenCancelChangesNothing()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    ViewToggles& toggles = probe(form).viewToggles();
    // Two elements are hidden first, so the state to be restored differs from the defaults. With
    // everything shown, Default would change no toggle and the test would prove little.
    toggles.set(ViewToggles::StatusBar, false);
    toggles.set(ViewToggles::Recently, false);
    // Indexed by ViewToggles::Element in the lambda below, so the order has to follow that enum
    // and there has to be an entry for each element up to Count.
    const Command marks[] = {Command::ToggleToolBar,   Command::ToggleStatusBar,   Command::ToggleTitleView,
                             Command::TogglePopWindow, Command::ToggleLineNumbers, Command::ToggleRecently};
    const auto state = [&] {
        // Two entries per element, shown and then checked: element 1 takes places 2 and 3.
        // Comparing the lists covers the window and the menu in one go.
        QList<bool> now;
        for (int e = 0; e < ViewToggles::Count; ++e)
            now << toggles.isShown(static_cast<ViewToggles::Element>(e)) << probe(form).commands().isChecked(marks[e]);
        return now;
    };
    const QList<bool> before = state();
    const Settings settings = probe(form).settings();

    dialog.FormShow();
    dialog.SnCheckBox7->click(); // Default
    QVERIFY(toggles.isShown(ViewToggles::StatusBar));
    // The default database name appears in the field only. The library in use stays open, as the
    // path check at the end shows.
    QCOMPARE(dialog.SnEdit1->text(), QStringLiteral("codicarta.dat"));
    QCOMPARE(dialog.preview(Settings::TitleViewStyle).fontName, QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.preview(Settings::GutterStyle).backColor, syncolor::system(syncolor::ButtonFace));
    QVERIFY(!dialog.SnCheckBox8->isChecked());
    QCOMPARE(dialog.SnComboBox1->currentText(), QStringLiteral("5"));
    dialog.SnButton3->click(); // Cancel

    QCOMPARE(state(), before);
    QCOMPARE(probe(form).settings(), settings);
    QCOMPARE(probe(form).session().store().path(), lib.dbPath());
}

void TestDialogs::fontOnlyOkLeavesLanguageAndSkin()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    // An earlier opening chose Chinese and BlueGlass and was cancelled.
    dialog.FormShow();
    dialog.SnRadioButton6->click();
    dialog.SkinButtons[4]->click();
    // Cancelled with both choices made, so the next opening has to reset the boxes from the
    // program's state. Otherwise the OK below would silently apply Chinese and BlueGlass.
    dialog.SnButton3->click();

    dialog.FormShow();
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(13);
    chosen.setItalic(true);
    // Replaces the font in the reference and reports acceptance. Family, size and italic are all
    // set, so that each can be followed to the tree and the settings.
    lib.prompts.fontDialog = [&](QFont& font) {
        font = chosen;
        return true;
    };
    dialog.FontButtons[Settings::TitleViewStyle]->click();
    dialog.SnButton2->click(); // OK
    QCOMPARE(lib.prompts.fontDialogs, 1);
    // Only the font was touched, so OK has to leave the language, the skin and the open library
    // alone and has nothing to ask.
    QCOMPARE(probe(form).uiLanguage(), UiLanguage::English);
    QCOMPARE(probe(form).skins().current(), skins::WinXP);
    QCOMPARE(probe(form).TreeView1()->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(probe(form).TreeView1()->font().pointSize(), 13);
    const ViewStyle& tree = probe(form).settings().views[Settings::TitleViewStyle];
    QCOMPARE(tree.fontName, QStringLiteral("DejaVu Serif"));
    QCOMPARE(tree.fontSize, 13);
    QVERIFY(tree.italic);
    QCOMPARE(probe(form).session().store().path(), lib.dbPath());
    QVERIFY(lib.prompts.asked.isEmpty());
}

void TestDialogs::chineseAndOkSwitchesTheInterface()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    dialog.FormShow();
    QVERIFY(dialog.SnRadioButton7->isChecked());
    QVERIFY(dialog.SkinButtons[0]->isChecked()); // WinXP
    dialog.SnRadioButton6->click();
    dialog.SkinButtons[2]->click(); // DeepBlue
    // OK applies language and skin together. What follows checks that this reaches the menu bar,
    // the options dialog itself and the two dialogs that are not open.
    dialog.SnButton2->click();
    QCOMPARE(probe(form).uiLanguage(), UiLanguage::Chinese);
    QVERIFY(probe(form).commands().isChecked(Command::UiLanguage, 0));
    QCOMPARE(form.menuBar()->actions().first()->text(), QStringLiteral("文件(&F)"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选项设置"));
    QCOMPARE(probe(form).dialogs().SynColorForm()->windowTitle(), QStringLiteral("语法颜色设置"));
    QCOMPARE(probe(form).dialogs().FontForm()->windowTitle(), QStringLiteral("字体"));
    // The colour dialog is opened before its picker is read, since the names of the colours are
    // part of the translated interface too.
    probe(form).dialogs().SynColorForm()->FormShow();
    QCOMPARE(probe(form).dialogs().SynColorForm()->ComboBox4->itemText(0), QStringLiteral("默认"));
    QCOMPARE(probe(form).dialogs().SynColorForm()->ComboBox4->itemText(1), QStringLiteral("黑色"));
    QCOMPARE(probe(form).skins().current(), skins::DeepBlue);
    // Provokes a failure through a file that does not exist, to see that prompts raised after the
    // switch use the new language as well.
    lib.prompts.report(probe(form).session().open(QStringLiteral("missing.dat")));
    QCOMPARE(lib.prompts.asked.last().language, UiLanguage::Chinese);
    const Settings written = probe(form).collectSettings();
    // Language and skin are stored by name, not by number, so these strings are what the next
    // start has to recognise.
    QCOMPARE(written.language, QStringLiteral("Chinese"));
    QCOMPARE(written.skin, QStringLiteral("DeepBlue"));
}

void TestDialogs::backgroundColourDialog()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    dialog.FormShow();
    const qint32 before = dialog.preview(Settings::EditorStyle).backColor;
    // Without a scripted callback the colour dialog is cancelled, so the preview has to keep its
    // colour.
    dialog.BackButtons[Settings::EditorStyle]->click(); // cancelled
    QCOMPARE(dialog.preview(Settings::EditorStyle).backColor, before);
    lib.prompts.colourDialog = [](QColor& colour) {
        colour = Qt::black;
        return true;
    };
    dialog.BackButtons[Settings::EditorStyle]->click();
    // Black is stored as 0, an ordinary colour value. It must not be mistaken for "no colour",
    // which is syncolor::None.
    QCOMPARE(dialog.preview(Settings::EditorStyle).backColor, 0);
    QCOMPARE(dialog.Previews[Settings::EditorStyle]->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(probe(form).settings().views[Settings::EditorStyle].backColor, before); // not before OK
    dialog.SnButton2->click();
    QCOMPARE(probe(form).settings().views[Settings::EditorStyle].backColor, 0);
    QCOMPARE(lib.prompts.colourDialogs, 2);
}

void TestDialogs::ownColoursShowUnderEverySkin()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    form.show();
    // The pixels are grabbed below, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A copy: the changed colours get into the program only through applyViews, called once per
    // skin in the loop.
    Settings settings = probe(form).settings();
    settings.views[Settings::TitleViewStyle].backColor = syncolor::rgb(255, 255, 0);
    ViewStyle& text = settings.views[Settings::EditorStyle];
    text.fontColor = syncolor::rgb(200, 0, 0);
    text.underline = true;
    // A class without a colour of its own shows the editor's text colour, not the lexer's built-in one.
    HighlighterTable& table = probe(form).highlighters();
    HighlighterAttribute plain = table.at(0).attribute(TokenClass::Comment);
    plain.foreground = syncolor::None;
    table.setAttribute(0, TokenClass::Comment, plain);
    const int commentStyle = table.at(0).styles(TokenClass::Comment).first();
    for (const int skin : {skins::MacOS, skins::WinXP, skins::DeepBlue, skins::Protein, skins::BlueGlass}) {
        // The skin comes first and the user's views second. The test is about this order, in which
        // the user's own colours have to win over those the skin brings.
        probe(form).skins().ApplySkin(skin);
        probe(form).binding().applyViews(settings);
        QTreeWidget* tree = probe(form).TreeView1();
        const QImage shot = tree->viewport()->grab().toImage();
        // Samples the empty area near the bottom right corner, away from the tree's entries: in a
        // viewport 200 pixels wide, column 197. The skin's own background there would show that
        // the user's colour was painted over.
        QCOMPARE(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), QColor(255, 255, 0));
        QsciLexer& lexer = *table.at(0).lexer();
        // Comment has no foreground of its own, so the expected value is the editor's text colour,
        // and the underline set for the editor has to arrive at the same style.
        QCOMPARE(lexer.color(commentStyle), QColor(200, 0, 0));
        QVERIFY(lexer.font(commentStyle).underline());
    }
}

void TestDialogs::noColourAndEveryFileHaveTheirNames()
{
    // A class without a colour of its own says so, instead of showing the first colour of the list.
    ColorComboBox box;
    QVERIFY(box.setColour(syncolor::None));
    QCOMPARE(box.currentText(), QStringLiteral("Default"));
    // Changing the language renames the current entry without changing the choice: "no colour"
    // stays selected under its Chinese name.
    box.setChineseNames(true);
    QCOMPARE(box.currentText(), QStringLiteral("默认"));
    // "*.*" is every file, also those without a dot in the name.
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Chinese}) {
        const QString filter = QtPrompts::shownFilter(QStringLiteral("*.*"), language);
        // The pattern shown must be "*", because "*.*" would match only names that contain a dot.
        // Other filters, as the last check shows, pass unchanged.
        QVERIFY2(filter.endsWith(QStringLiteral("(*)")), qPrintable(filter));
    }
    QCOMPARE(QtPrompts::shownFilter(QStringLiteral("Text files (*.txt)"), UiLanguage::English),
             QStringLiteral("Text files (*.txt)"));
}

void TestDialogs::okOpensAnotherLibraryOnlyWhenThePathChanged()
{
    Library lib(kDocs);
    const QString other = lib.dir.filePath(QStringLiteral("other.dat"));
    // The second library is made before the program starts and holds a document with a different
    // name, so the tree can show which of the two is open.
    fixtures::makeStore(other, {{"Query", "Joins", "other.sql", "SELECT 2;\n"}});
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    // Counts the store changes from here on, after the start, so the opening at startup is not
    // included.
    QSignalSpy rebuilt(&probe(form).session(), &DocumentSession::storeChanged);

    dialog.FormShow();
    dialog.SnButton2->click(); // unchanged path: nothing opens
    QCOMPARE(rebuilt.count(), 0);
    QCOMPARE(probe(form).session().store().path(), lib.dbPath());

    lib.open(lib.node(QStringLiteral("C"), QStringLiteral("Files"), 0));
    // Makes the open document dirty, so that changing the library has to ask about saving first.
    // The answer and the file name for Browse are queued before the dialog is used.
    lib.type(QStringLiteral("// changed\n"));
    lib.prompts.answers = {Answer::No};
    lib.prompts.fileNames = {other};
    dialog.FormShow();
    dialog.SnButton1->click(); // Browse
    QCOMPARE(dialog.SnEdit1->text(), other);
    dialog.SnButton2->click();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.first().english, QStringLiteral("Save changes to the documents?"));
    QCOMPARE(probe(form).session().store().path(), other);
    // The setting follows the library that was actually opened, so the next start uses the new
    // path.
    QCOMPARE(probe(form).settings().database, other);
    QVERIFY(lib.node(QStringLiteral("Query"), QStringLiteral("Joins"), 0));
    QCOMPARE(lib.node(QStringLiteral("Query"), QStringLiteral("Joins"), 0)->text(0), QStringLiteral("other.sql"));
}

void TestDialogs::okRefusesAPathThatIsNoLibrary_data()
{
    // The messages repeat the path as it was typed. The "folder" row names the directory that
    // holds the shipped defaults, so the path exists but is no file.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("said");
    QTest::newRow("no file") << "missing.dat"
                             << "File missing.dat not found.";
    QTest::newRow("folder") << "default"
                            << "default is a folder, not a database file.";
    QTest::newRow("empty") << ""
                           << "Type or choose the database file.";
}

void TestDialogs::okRefusesAPathThatIsNoLibrary()
{
    QFETCH(QString, path);
    QFETCH(QString, said);
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    const QString before = probe(form).settings().database;
    dialog.FormShow();
    dialog.SnEdit1->setText(path);
    dialog.SnButton2->click();
    // One prompt with the exact text, and the library opened before is still open: the path has to
    // be checked before the old store is given up.
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(lib.prompts.asked.first().english, said);
    QCOMPARE(probe(form).session().store().path(), lib.dbPath());
    QVERIFY(probe(form).session().isOpen());
    // What the next start opens stays a library that opens.
    QCOMPARE(probe(form).settings().database, before);
}

void TestDialogs::autoSaveFollowsOk()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    QTimer* timer = probe(form).documentView().autoSaveTimer();
    dialog.FormShow();
    QVERIFY(!dialog.SnComboBox1->isEnabled());
    QCOMPARE(dialog.SnComboBox1->currentText(), QStringLiteral("0"));
    // Switching auto save on enables the interval and replaces the 0 by 5, so the user does not
    // start from a value that OK would refuse.
    dialog.SnCheckBox8->click();
    QVERIFY(dialog.SnComboBox1->isEnabled());
    QCOMPARE(dialog.SnComboBox1->currentText(), QStringLiteral("5")); // an interval to start from
    dialog.SnComboBox1->setEditText(QStringLiteral("0"));
    dialog.SnButton2->click(); // refused: on, but no interval
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(!timer->isActive());
    // Corrected in the same dialog without opening it again, which works because a refused OK
    // leaves the dialog and its entries in place.
    dialog.SnComboBox1->setEditText(QStringLiteral("7"));
    dialog.SnCheckBox9->click(); // compacting at every closing
    dialog.SnButton2->click();
    QVERIFY(probe(form).settings().autoOptimize);
    QVERIFY(timer->isActive());
    // The setting is in minutes, the timer in milliseconds: 7 minutes give 420000.
    QCOMPARE(timer->interval(), 7 * 60000);
    QVERIFY(probe(form).settings().autoSave);
    QCOMPARE(probe(form).settings().saveMinute, 7);

    dialog.FormShow();
    QCOMPARE(dialog.SnComboBox1->currentText(), QStringLiteral("7"));
    // Unchecking and pressing OK has to stop the running timer, not merely change the setting;
    // otherwise saving would go on until the program ends.
    dialog.SnCheckBox8->click(); // cleared
    dialog.SnButton2->click();
    QVERIFY(!timer->isActive());
    QVERIFY(!probe(form).settings().autoSave);
}

void TestDialogs::storedZeroIntervalIsCheckedOnlyWhenTouched()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TOptionForm& dialog = *probe(form).dialogs().OptionForm();
    QTimer* timer = probe(form).documentView().autoSaveTimer();
    // A reference to the live settings, so the values written here are what the dialog finds, and
    // the checks below see what OK stored.
    Settings& settings = probe(form).settingsAsRead();
    settings.autoSave = true; // as read from a file with AutoSave=1 and saveMinute=0
    settings.saveMinute = 0;

    // Shown as stored; OK without touching it is no question and keeps it (the timer does not start).
    dialog.FormShow();
    QVERIFY(dialog.SnCheckBox8->isChecked());
    QCOMPARE(dialog.SnComboBox1->currentText(), QStringLiteral("0"));
    dialog.SnCheckBox9->click(); // something else changed
    dialog.SnButton2->click();
    QVERIFY(lib.prompts.asked.isEmpty());
    QVERIFY(settings.autoOptimize); // OK went through
    QVERIFY(settings.autoSave);
    QCOMPARE(settings.saveMinute, 0);
    QVERIFY(!timer->isActive());

    // What the user types is checked.
    dialog.FormShow();
    dialog.SnComboBox1->setEditText(QStringLiteral("x"));
    dialog.SnButton2->click();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QVERIFY(lib.prompts.asked.first().english.startsWith(QStringLiteral("\"x\" is not a number of minutes")));
    QCOMPARE(settings.saveMinute, 0);
    // The second try is accepted: the prompt count stays at 1 from the refused "x", and the timer
    // now starts because the interval is no longer 0.
    dialog.SnComboBox1->setEditText(QStringLiteral("3"));
    dialog.SnButton2->click();
    QCOMPARE(lib.prompts.asked.size(), 1);
    QCOMPARE(settings.saveMinute, 3);
    QVERIFY(timer->isActive());
}

void TestDialogs::toolBarButtonAndMenusOpenTheDialogs()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    const std::pair<Command, QDialog*> opened[] = {{Command::Options, probe(form).dialogs().OptionForm()},
                                                   {Command::Font, probe(form).dialogs().FontForm()},
                                                   {Command::SyntaxColor, probe(form).dialogs().SynColorForm()}};
    // View > Option..., the tray's Option... and the tool bar's Option button; View > Font...; Setting >
    // Syntax Color and its tool button.
    const int expected[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        const auto& [command, dialog] = opened[i];
        const QList<QObject*> controls = probe(form).commands().controls(command);
        QCOMPARE(controls.size(), expected[i]);
        for (QObject* control : controls) {
            int shown = 0;
            // Queued before the control is triggered, because triggering blocks in the dialog's
            // own event loop. That loop runs the timer, which notes that the dialog is visible and
            // rejects it. The init-capture is there because a structured binding cannot be
            // captured directly in C++17.
            QTimer::singleShot(0, dialog, [&shown, dialog = dialog] {
                shown += dialog->isVisible() ? 1 : 0;
                dialog->reject();
            });
            // A command's controls are either actions of the menus or buttons of the tool bar, and
            // they have no common way to be triggered.
            if (auto* action = qobject_cast<QAction*>(control)) {
                QVERIFY(action->isEnabled());
                action->trigger();
            } else {
                auto* button = qobject_cast<QAbstractButton*>(control);
                QVERIFY(button && button->isEnabled());
                button->click();
            }
            // Read right after the click: 1 means that the dialog was open while the control was
            // being handled. The expected dialog itself is checked, so a control that opens
            // another one fails here.
            QCOMPARE(shown, 1);
            QVERIFY(!dialog->isVisible());
        }
    }
}

// SIGTERM (or the session ending) while the colour and options dialogs are open: their unconfirmed
// changes are dropped as Cancel drops them, and the files keep what was confirmed.
void TestDialogs::endingWithDialogsOpenKeepsOnlyWhatWasConfirmed()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    // The raw bytes before any edit. Comparing them at the end is stricter than comparing colours,
    // as a rewritten file with other contents would show.
    const QByteArray colours = fixtures::readAll(lib.dir.filePath(QStringLiteral("SynColor.ini")));
    TSynColorForm& synColor = *probe(form).dialogs().SynColorForm();
    synColor.FormShow();
    // Opened with show, which returns at once, so both dialogs can be open together with
    // unconfirmed changes when the program is ended.
    synColor.show();
    chooseLibrary(synColor, QStringLiteral("SQL"));
    chooseClass(synColor, QStringLiteral("String"));
    chooseColour(synColor, syncolor::rgb(128, 0, 128));
    TOptionForm& options = *probe(form).dialogs().OptionForm();
    options.FormShow();
    options.show();
    options.SnCheckBoxShow[ViewToggles::ToolBar]->click();
    // The tool bar is really hidden at this point, so the program has to put it back before it
    // writes the settings; saving the current state would store it as hidden.
    QVERIFY(!probe(form).viewToggles().isShown(ViewToggles::ToolBar));

    form.terminate();
    QVERIFY(!synColor.isVisible());
    QVERIFY(!options.isVisible());
    QCOMPARE(fixtures::readAll(lib.dir.filePath(QStringLiteral("SynColor.ini"))), colours);
    const QByteArray settings = fixtures::readAll(lib.dir.filePath(QStringLiteral("Codicarta.ini")));
    QVERIFY2(!settings.contains("ToolBar=0"), settings.constData());
    QVERIFY(probe(form).viewToggles().isShown(ViewToggles::ToolBar));
}

// Expands to main with an application object and runs the slots of the class. The class
// declaration is all it needs, so a slot may be defined after it.
QTEST_MAIN(TestDialogs)
void TestDialogs::dialogButtonsNeverTouchInAnySkin()
{
    Library lib(kDocs);
    TMainForm& form = lib.start();
    TReplaceForm& replace = *probe(form).editing().ReplaceForm();
    TSearchForm& find = *probe(form).editing().SearchForm();
    TFontForm& font = *probe(form).dialogs().FontForm();
    // Each row lists its buttons from left to right. The loop measures neighbours by geometry(),
    // which is relative to the parent widget, so the buttons of a row need the same parent and
    // this order.
    const QList<QList<QWidget*>> rows = {{replace.SnButton1, replace.SnButton3, replace.SnButton2},
                                         {find.Button1, find.Button2},
                                         {font.SnButton1, font.SnButton2}};
    // Counts through the skin numbers, which relies on them being consecutive from MacOS to
    // BlueGlass. A skin added outside that range would not be covered.
    for (int skin = skins::MacOS; skin <= skins::BlueGlass; ++skin) {
        probe(form).skins().ApplySkin(skin);
        // The dialogs are shown after the skin is applied, so that their layouts are worked out
        // with its font and button sizes before positions are read.
        for (QDialog* dialog : QList<QDialog*>{&replace, &find, &font})
            dialog->show();
        for (const QList<QWidget*>& row : rows) {
            for (int i = 1; i < row.size(); ++i) {
                // right() is the last column inside a widget, hence the extra 1. A button from
                // column 10 with width 80 ends at 89; if the next starts at 94, the gap is 94 - 89
                // - 1 = 4 pixels, which just passes.
                const int gap = row[i]->geometry().left() - row[i - 1]->geometry().right() - 1;
                QVERIFY2(gap >= 4, qPrintable(skins::name(skin) + u' ' + row[i]->objectName()));
            }
        }
        // The three two-way choices of Replace Text stand side by side, equally high: none half empty.
        QCOMPARE(replace.SnGroupBox2->height(), replace.SnGroupBox3->height());
        QCOMPARE(replace.SnGroupBox3->height(), replace.SnGroupBox4->height());
        QCOMPARE(replace.SnGroupBox2->y(), replace.SnGroupBox4->y());
        // Hidden again so that the next round shows the dialogs anew under the next skin.
        for (QDialog* dialog : QList<QDialog*>{&replace, &find, &font})
            dialog->hide();
    }
    lib.close();
}

#include "test_dialogs.moc"
