/*
 * Edits the colours and styles of the highlighters' token classes and assigns a syntax library to
 * a language. The language box fills the library box from the catalogue; library and class
 * together name a target, which ShowClassColours reads into the controls and ApplyClassColours
 * writes back from them. FillingControls keeps the first from setting off the second. Changes act
 * on the shared highlighter table at once, so OK only has to save the table and Cancel has to load
 * the file again.
 */
#include "editor/SynColor.h"

#include "editor/ColorComboBox.h"
#include "editor/DialogWidgets.h"
#include "editor/SynColorFile.h"
#include "language/Prompts.h"
#include "store/Catalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using dialogwidgets::make;

namespace {

// One row of the library box: the text shown and the highlighter it edits.
struct Library
{
    const char* name;
    const char* highlighter; // object name; empty: edits nothing
};

// Row order is the order of the library box, through LibraryNames. A row with an empty
// highlighter, such as "VC++", can still be assigned to a language, but its colours cannot be
// edited here.
const Library kLibraries[] = {
    {"C/C++", "Cpp"},       {"VC++", ""},     {"VC++.net", ""},     {"VB", "Basic"},    {"VB.net", ""},
    {"C#", "Csharp"},       {"Java", "Java"}, {"Delphi", ""},       {"C++Builder", ""}, {"ASP", "Asp"},
    {"ASP.net", ""},        {"PHP", "Php"},   {"JSP", "Jsp"},       {"HTML", "Html"},   {"XML", "Xml"},
    {"SQL", "Sql"},         {"ASM", "Asm"},   {"Python", "Python"}, {"Cobol", "Cobol"}, {"CSS", "Css"},
    {"Text", "Normaltext"},
};

// This library has a highlighter in the table above, yet hasClass refuses every class for it, so
// it is never a target.
const QString kCss = QStringLiteral("CSS");

// The six classes the class box offers, in list order.
const TokenClass kClasses[] = {TokenClass::Comment, TokenClass::Identifier, TokenClass::Key,
                               TokenClass::Number,  TokenClass::String,     TokenClass::Symbol};

// Compares whole names, case included: "java" does not find "Java".
bool hasLanguage(const Catalogue& catalogue, const QString& language)
{
    for (int i = 0; i < catalogue.languageCount(); ++i) {
        if (catalogue.languageName(i) == language)
            return true;
    }
    return false;
}

// Turns a label's caption into placeholder text: "&Language:" becomes "Language". The caption is a
// copy, so the label keeps its mnemonic. Both the ASCII and the full-width colon are cut, and only
// at the end.
QString withoutMarks(QString caption)
{
    caption.remove(u'&');
    while (caption.endsWith(u':') || caption.endsWith(u'：'))
        caption.chop(1);
    return caption;
}

} // namespace

// Built from kLibraries when the program starts. The table must stay above this in the same file,
// and a new row there shows up here by itself.
const QStringList TSynColorForm::LibraryNames = [] {
    QStringList names;
    for (const Library& library : kLibraries)
        names << QString::fromLatin1(library.name);
    return names;
}();

// Matches the text exactly against the table first: "C/C++" gives "Cpp", while "VC++" matches and
// gives an empty name at once. A text found in neither list gives an empty name too, so a caller
// that must tell an unknown name from a library without colours has to look in LibraryNames as
// well.
QString TSynColorForm::highlighterOf(const QString& library)
{
    for (const Library& entry : kLibraries) {
        if (library == QLatin1String(entry.name))
            return QString::fromLatin1(entry.highlighter);
    }
    // A syntax name that picks a highlighter and is not a library name ("Pascal", "Basic", "Jsp") stands in
    // the box when a language of that syntax is chosen: it edits that highlighter.
    for (const char* syntax : {"Pascal", "Basic", "Jsp"}) {
        // These syntax names are also the object names of their highlighters, so the text is
        // returned as it is.
        if (library == QLatin1String(syntax))
            return library;
    }
    return {};
}

// The answers have to agree with the blocks that SynColorFile stores: a class allowed here but
// absent there would change on screen and never reach the file. For example "XML" with Key gives
// false, and "C#" with Key falls through to the last line and gives true.
bool TSynColorForm::hasClass(const QString& library, TokenClass tokenClass)
{
    using T = TokenClass;
    const QString highlighter = highlighterOf(library);
    // Text is refused for every library; the class box does not offer it either.
    if (highlighter.isEmpty() || library == kCss || tokenClass == T::Text)
        return false;
    if (highlighter == QLatin1String("Html"))
        return tokenClass != T::Number && tokenClass != T::String;
    if (highlighter == QLatin1String("Xml"))
        return tokenClass == T::Comment || tokenClass == T::Symbol;
    if (highlighter == QLatin1String("Cobol"))
        return tokenClass != T::Symbol;
    if (highlighter == QLatin1String("Normaltext"))
        return tokenClass == T::Comment;
    return highlighter != QLatin1String("Css");
}

TSynColorForm::TSynColorForm(HighlighterTable& highlighters, Catalogue& catalogue, Prompts& prompts, QString folder,
                             QWidget* parent)
    : QDialog(parent), highlighters_(highlighters), catalogue_(catalogue), prompts_(prompts), folder_(std::move(folder))
{
    dialogwidgets::dialogFrame(*this, "SynColorForm", QStringLiteral("Syntax Color Setting"));

    GroupBox1 = make<QGroupBox>(this, "GroupBox1", QStringLiteral("Select"));
    Label1 = make<QLabel>(GroupBox1, "Label1", QStringLiteral("Language"));
    ComboBox1 = make<QComboBox>(GroupBox1, "ComboBox1");
    // The box takes free text, but NoInsert keeps what is typed out of the list when Enter is
    // pressed.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Label2 = make<QLabel>(GroupBox1, "Label2", QStringLiteral("Syntax library"));
    ComboBox2 = make<QComboBox>(GroupBox1, "ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->addItems(LibraryNames);
    // Room for all 21 rows of kLibraries without scrolling; a longer table needs a higher number.
    ComboBox2->setMaxVisibleItems(21);
    // Adding items to an empty box selects the first one. Clearing the text makes the box start
    // empty, with its placeholder showing.
    ComboBox2->setEditText(QString());
    Label3 = make<QLabel>(GroupBox1, "Label3", QStringLiteral("Syntax class"));
    ComboBox3 = make<QComboBox>(GroupBox1, "ComboBox3");
    for (TokenClass tokenClass : kClasses)
        ComboBox3->addItem(tokenClassName(tokenClass));
    // No class is chosen at first. ShowClassColours tests for this index and leaves the controls
    // alone.
    ComboBox3->setCurrentIndex(-1);
    Label4 = make<QLabel>(GroupBox1, "Label4", QStringLiteral("Syntax Color"));
    ComboBox4 = new ColorComboBox(GroupBox1);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setMaxVisibleItems(24);
    ComboBox4->setColourDialog([this](QColor& colour) { return prompts_.getColor(colour); });
    const QList<std::pair<QLabel*, QComboBox*>> rows = {
        {Label1, ComboBox1}, {Label2, ComboBox2}, {Label3, ComboBox3}, {Label4, ComboBox4}};
    auto* select = new QGridLayout(GroupBox1);
    select->setHorizontalSpacing(10);
    for (int row = 0; row < rows.size(); ++row) {
        rows[row].first->setBuddy(rows[row].second);
        rows[row].second->setMinimumWidth(170);
        select->addWidget(rows[row].first, row, 0);
        select->addWidget(rows[row].second, row, 1);
    }

    RadioButton1 = make<QRadioButton>(this, "RadioButton1", QStringLiteral("Foreground"));
    RadioButton2 = make<QRadioButton>(this, "RadioButton2", QStringLiteral("Background"));
    RadioButton1->setChecked(true);
    GroupBox2 =
        dialogwidgets::group(this, "GroupBox2", QStringLiteral("Fore/Back ground"), {RadioButton1, RadioButton2});
    CheckBox1 = make<QCheckBox>(this, "CheckBox1", QStringLiteral("Bold"));
    CheckBox2 = make<QCheckBox>(this, "CheckBox2", QStringLiteral("Italic"));
    CheckBox3 = make<QCheckBox>(this, "CheckBox3", QStringLiteral("Underline"));
    CheckBox4 = make<QCheckBox>(this, "CheckBox4", QStringLiteral("StrikeOut"));
    // The four styles in two rows, as high as the two choices beside them: no group stands half empty.
    GroupBox3 = dialogwidgets::make<QGroupBox>(this, "GroupBox3", QStringLiteral("Style"));
    auto* styles = new QGridLayout(GroupBox3);
    const QList<QCheckBox*> styleBoxes = {CheckBox1, CheckBox2, CheckBox3, CheckBox4};
    for (int i = 0; i < styleBoxes.size(); ++i) {
        styleBoxes[i]->setParent(GroupBox3);
        styles->addWidget(styleBoxes[i], i / 2, i % 2);
    }
    // The empty third row takes any spare height, so the two rows of boxes stay together at the
    // top.
    styles->setRowStretch(2, 1);

    CheckBox5 = make<QCheckBox>(this, "CheckBox5", QStringLiteral("Default"));
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    Button1->setDefault(true);

    // Wraps a handler without parameters in a slot that runs it through runGuarded. The slot takes
    // no arguments, so it fits activated(int), textEdited(QString) and clicked(bool) alike: Qt
    // drops what a slot does not take.
    const auto guarded = [this](void (TSynColorForm::*handler)()) {
        return [this, handler] { runGuarded(prompts_, [this, handler] { (this->*handler)(); }); };
    };
    // Only the user's own changes run the handlers; filling the boxes from the program does not.
    connect(ComboBox1, &QComboBox::activated, this, guarded(&TSynColorForm::ComboBox1Change));
    // textEdited comes from typing only, not from setEditText. Running at each letter does no harm
    // here, because ComboBox1Change only reads the catalogue.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, guarded(&TSynColorForm::ComboBox1Change));
    connect(ComboBox2, &QComboBox::activated, this, guarded(&TSynColorForm::ComboBox2Change));
    // editingFinished also comes when the box merely loses the focus. The modified mark, set by
    // typing and cleared by setEditText, tells whether there is anything to assign.
    connect(ComboBox2->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Typed text is assigned once typing is done, not letter by letter.
        if (ComboBox2->lineEdit()->isModified()) {
            // Cleared before the handler runs: a message shown by ComboBox2Change can take the
            // focus and bring editingFinished again, which must not run the handler twice.
            ComboBox2->lineEdit()->setModified(false);
            runGuarded(prompts_, [this] { ComboBox2Change(); });
        }
    });
    connect(ComboBox3, &QComboBox::activated, this, guarded(&TSynColorForm::ComboBox3Change));
    // Switching between foreground and background only reloads the colour box from the stored
    // attribute. Applying here would write the foreground colour into the background.
    connect(RadioButton1, &QRadioButton::clicked, this, guarded(&TSynColorForm::ShowClassColours));
    connect(RadioButton2, &QRadioButton::clicked, this, guarded(&TSynColorForm::ShowClassColours));
    connect(ComboBox4, &ColorComboBox::colourChosen, this, [this] {
        if (!ComboBox2->currentText().isEmpty())
            runGuarded(prompts_, [this] { ApplyClassColours(); });
    });
    // clicked, unlike toggled, is not sent by setChecked, so ShowClassColours can set these boxes
    // without applying them.
    for (QCheckBox* style : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        connect(style, &QCheckBox::clicked, this, guarded(&TSynColorForm::ApplyClassColours));
    connect(CheckBox5, &QCheckBox::clicked, this, guarded(&TSynColorForm::CheckBox5Click));
    connect(Button1, &QPushButton::clicked, this, guarded(&TSynColorForm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TSynColorForm::Button2Click));

    auto* middle = new QHBoxLayout;
    middle->addWidget(GroupBox2, 1);
    middle->addWidget(GroupBox3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(dialogwidgets::buttonSpacing(*this));
    bottom->addWidget(CheckBox5);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(GroupBox1);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    updatePlaceholders();
}

void TSynColorForm::showEvent(QShowEvent* event)
{
    // The boxes are refilled before the base class handles the event, so the dialog opens with
    // current values.
    FormShow();
    QDialog::showEvent(event);
}

void TSynColorForm::updatePlaceholders()
{
    // An empty box shows what it is for, in the interface language of its label.
    ComboBox1->lineEdit()->setPlaceholderText(withoutMarks(Label1->text()));
    ComboBox2->lineEdit()->setPlaceholderText(withoutMarks(Label2->text()));
    ComboBox3->setPlaceholderText(withoutMarks(Label3->text()));
}

void TSynColorForm::FormShow()
{
    updatePlaceholders();
    ComboBox4->setChineseNames(prompts_.language() == UiLanguage::Chinese);
    // clear() empties the edit line too, and the first addItem would select that item. The text is
    // kept here and put back after the list is filled.
    const QString typed = ComboBox1->currentText();
    ComboBox1->clear();
    // Empty names are skipped, so a position in the box need not be the catalogue's index. The
    // handlers therefore look a language up by its name.
    for (int i = 0; i < catalogue_.languageCount() && i < Catalogue::MaxLanguages; ++i) {
        const QString name = catalogue_.languageName(i);
        if (!name.isEmpty())
            ComboBox1->addItem(name);
    }
    ComboBox1->setEditText(typed);
    // The boxes show the class as it is now: Cancel or Default may have changed it since.
    ShowClassColours();
}

// Shows the language's stored syntax. setEditText sends neither activated nor textEdited, so the
// value just read is not written back to the catalogue.
void TSynColorForm::ComboBox1Change()
{
    const QString language = ComboBox1->currentText();
    if (language.isEmpty())
        return;
    ComboBox2->setEditText(catalogue_.syntaxOfLanguage(language));
    // The boxes show the chosen class of that library, so that a colour chosen next starts from its style.
    ShowClassColours();
}

// Writes the library to the catalogue for the named language, and needs both texts. For a known
// language, "VC++" passes because it is in LibraryNames and "Pascal" because it has a highlighter;
// a text with neither is reported and the stored syntax is put back.
void TSynColorForm::ComboBox2Change()
{
    const QString library = ComboBox2->currentText();
    const QString language = ComboBox1->currentText();
    if (library.isEmpty() || language.isEmpty())
        return;
    const bool known = hasLanguage(catalogue_, language);
    if (known && !LibraryNames.contains(library) && highlighterOf(library).isEmpty()) {
        // A typed name that is no library would leave the language without a highlighter.
        const QString kept = catalogue_.syntaxOfLanguage(language);
        prompts_.show(Text::NotSyntaxLibrary, library, language, kept);
        ComboBox2->setEditText(kept);
        return;
    }
    catalogue_.setSyntaxOfLanguage(language, library);
    ShowClassColours();
}

void TSynColorForm::ComboBox3Change()
{
    if (!ComboBox3->currentText().isEmpty())
        ShowClassColours();
}

// Resolves the library and class boxes into a table index and a class. Both ShowClassColours and
// ApplyClassColours go through it, so what can be shown and what can be changed follow the same
// rule. hasClass also rejects a library with an empty highlighter name.
std::optional<TSynColorForm::Target> TSynColorForm::target() const
{
    const QString library = ComboBox2->currentText();
    const std::optional<TokenClass> tokenClass = tokenClassFromName(ComboBox3->currentText());
    const int index = highlighters_.indexOfObjectName(highlighterOf(library));
    if (index < 0 || !tokenClass || *tokenClass == TokenClass::Text || !hasClass(library, *tokenClass))
        return std::nullopt;
    return Target{index, *tokenClass};
}

void TSynColorForm::ShowClassColours()
{
    // While this is set, ApplyClassColours returns at once, so half-filled controls are never
    // written into the highlighter.
    FillingControls = true;
    // Clears the flag on every way out of the function, early returns and exceptions included. A
    // flag left set would block all later edits.
    const struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{FillingControls};

    const QString library = ComboBox2->currentText();
    const std::optional<TokenClass> tokenClass = tokenClassFromName(ComboBox3->currentText());
    // A missing choice, or a library without a highlighter, leaves the controls as they stand,
    // without a message.
    if (library.isEmpty() || ComboBox3->currentIndex() < 0 || highlighterOf(library).isEmpty())
        return;
    if (!tokenClass)
        return;
    // Reached for instance with "XML" and Key. Dropping the class choice makes later calls stop at
    // the index test above, so the message does not repeat until a class is chosen again.
    if (!hasClass(library, *tokenClass)) {
        prompts_.showMessage(QStringLiteral("The class is not existed in this library."));
        ComboBox3->setCurrentIndex(-1);
        ComboBox4->setColour(syncolor::None);
        return;
    }
    const std::optional<Target> chosen = target();
    if (!chosen)
        return;
    const HighlighterAttribute& attribute = highlighters_.at(chosen->highlighter).attribute(chosen->tokenClass);
    const qint32 colour = RadioButton1->isChecked() ? attribute.foreground : attribute.background;
    ComboBox4->setColour(colour); // "Default" for a class without a colour of its own
    CheckBox1->setChecked(attribute.bold);
    CheckBox2->setChecked(attribute.italic);
    CheckBox3->setChecked(attribute.underline);
    CheckBox4->setChecked(attribute.strikeOut);
}

// Writes the chosen colour and all four styles each time, even when one box was clicked. The
// controls must therefore already show the target class, which is why each change of language,
// library or class ends in ShowClassColours.
void TSynColorForm::ApplyClassColours()
{
    if (FillingControls)
        return;
    const std::optional<Target> chosen = target();
    if (!chosen)
        return;
    // Starting from a copy of the stored attribute keeps the ground that is not selected: with
    // Background chosen, the foreground stays as it was.
    HighlighterAttribute attribute = highlighters_.at(chosen->highlighter).attribute(chosen->tokenClass);
    if (RadioButton1->isChecked())
        attribute.foreground = ComboBox4->colour();
    else
        attribute.background = ComboBox4->colour();
    attribute.bold = CheckBox1->isChecked();
    attribute.italic = CheckBox2->isChecked();
    attribute.underline = CheckBox3->isChecked();
    attribute.strikeOut = CheckBox4->isChecked();
    highlighters_.setAttribute(chosen->highlighter, chosen->tokenClass, attribute);
}

void TSynColorForm::CheckBox5Click()
{
    // Only ticking the box loads the defaults; clearing it changes nothing.
    if (!CheckBox5->isChecked())
        return;
    // This changes the table alone. SynColor.ini keeps its old colours until OK, so Cancel can
    // still bring them back.
    syncolorfile::LoadDefaultSynColor(highlighters_, folder_, prompts_);
    ShowClassColours();
}

void TSynColorForm::Button1Click()
{
    // A file that cannot be written is reported, and the dialog stays open with the colours in place.
    syncolorfile::SaveSynColor(highlighters_, QDir(folder_).filePath(QStringLiteral("SynColor.ini")));
    accept();
}

void TSynColorForm::Button2Click()
{
    const QString file = QStringLiteral("SynColor.ini");
    // False means that the file is there but could not be read. A missing file is handled inside
    // LoadSynColor, which reports it and falls back to the defaults.
    if (!syncolorfile::LoadSynColor(highlighters_, folder_, file, prompts_))
        prompts_.show(Text::ColourFileUnreadable, file);
    // The base version is named on purpose: the override below calls this handler, and a plain
    // reject() would recurse without end.
    QDialog::reject();
}

void TSynColorForm::reject()
{
    runGuarded(prompts_, [this] { Button2Click(); });
    // Normally Button2Click has already closed the dialog. If it ended early, the dialog is still
    // visible and is closed here, so Escape works even when reading the colours back fails.
    if (isVisible())
        QDialog::reject();
}
