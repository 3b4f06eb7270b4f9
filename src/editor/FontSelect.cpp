/*
 * Runs the dialog that picks the editor's font family, point size and line spacing. The edit
 * fields hold the truth: a list choice is first copied into its field, then apply() reads the
 * three fields, checks them all and passes them to setEditorFont, which changes the editor and
 * emits the signal. FormShow stores the editor's values on opening, and Cancel or closing the
 * window sends them back through setEditorFont without those checks. Typing a size only refreshes
 * the hint, while a usable typed spacing is applied at once.
 */
#include "editor/FontSelect.h"

#include "editor/CodeEditor.h"
#include "editor/DialogWidgets.h"
#include "language/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

using dialogwidgets::make;

namespace {

int pointsOf(const QFont& font)
{
    // A font sized in pixels reports -1 here and falls through to the conversion below.
    if (font.pointSizeF() > 0)
        return int(std::lround(font.pointSizeF()));
    // Assumes 96 pixels and 72 points to the inch: 12 pixels give 9 points, 16 give 12.
    return int(std::lround(font.pixelSize() * 72.0 / 96.0));
}

// The family the system draws a name with that no font has.
QString fallbackFamily()
{
    // Looked up once, on the first call, and kept for the rest of the run.
    static const QString family = QFontInfo(QFont(QStringLiteral("Codicarta No Such Font"))).family();
    return family;
}

// A name the system draws with a font of its own: an installed family, or another name the system maps to
// an installed font (as "Courier New" to a metric-compatible one), not the fallback for unknown names.
bool usable(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    if (QFontDatabase::hasFamily(name))
        return true;
    // An unknown name is drawn with the fallback family, so getting any other family means the
    // system has a mapping for this name.
    const QString drawnWith = QFontInfo(QFont(name)).family();
    return drawnWith != fallbackFamily();
}

// The installed families, each once: where several foundries make a family, the system lists it once per
// foundry ("C059 [UKWN]", "C059 [urw]"); the plain name draws with the best of them.
QStringList familiesOnce()
{
    // Group 1 is the name without the bracketed foundry and the space before it: "C059 [urw]"
    // gives "C059". A name without a bracketed ending does not match and is kept whole.
    static const QRegularExpression foundry(QStringLiteral("^(.*\\S)\\s+\\[[^\\]]*\\]$"));
    QStringList names;
    for (const QString& family : QFontDatabase::families()) {
        const QRegularExpressionMatch match = foundry.match(family);
        const QString name = match.hasMatch() ? match.captured(1) : family;
        // Entries of one family usually follow each other, so comparing with the last name skips
        // most repeats cheaply; contains() catches those further apart.
        if (names.isEmpty() || names.constLast() != name) {
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

void selectEqual(QListWidget& list, const QString& text)
{
    // Selecting from code does not emit itemClicked, so this never applies anything to the editor.
    // A text that is not in the list, such as size 13, leaves no row current or selected.
    const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) {
        list.setCurrentRow(-1);
        list.clearSelection();
        return;
    }
    list.setCurrentItem(found.first());
    list.scrollToItem(found.first());
}

} // namespace

TFontForm::TFontForm(CodeEditor& editor, Prompts& prompts, QWidget* parent)
    : QDialog(parent), editor_(editor), prompts_(prompts)
{
    dialogwidgets::dialogFrame(*this, "FontForm", QStringLiteral("Font"));

    Label1 = make<QLabel>(this, "Label1", QStringLiteral("FontName:"));
    Edit1 = make<QLineEdit>(this, "Edit1");
    ListBox1 = make<QListWidget>(this, "ListBox1");
    ListBox1->setMinimumSize(220, 180);
    Label1->setBuddy(Edit1);
    Label2 = make<QLabel>(this, "Label2", QStringLiteral("FontSize:"));
    Edit2 = make<QLineEdit>(this, "Edit2");
    ListBox2 = make<QListWidget>(this, "ListBox2");
    ListBox2->addItems({QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
                        QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"),
                        QStringLiteral("18")});
    ListBox2->setFixedWidth(80);
    Edit2->setFixedWidth(80);
    Label2->setBuddy(Edit2);
    Label3 = make<QLabel>(this, "Label3", QStringLiteral("LineSpacing:"));
    SnComboBox1 = make<QComboBox>(this, "SnComboBox1");
    SnComboBox1->setEditable(true);
    SnComboBox1->setInsertPolicy(QComboBox::NoInsert);
    SnComboBox1->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9")});
    SnComboBox1->setFixedWidth(80);
    Label3->setBuddy(SnComboBox1);
    Memo1 = make<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFixedHeight(64);
    // What is wrong with a typed size or spacing, said as it is typed (OK says it again and stays open).
    FieldHint = make<QLabel>(this, "FieldHint");
    FieldHint->setWordWrap(true);
    FieldHint->setMinimumHeight(FieldHint->fontMetrics().lineSpacing());
    CheckBox1 = make<QCheckBox>(this, "CheckBox1", QStringLiteral("Default"));
    SnButton1 = make<QPushButton>(this, "SnButton1", QStringLiteral("OK"));
    SnButton2 = make<QPushButton>(this, "SnButton2", QStringLiteral("Cancel"));
    SnButton1->setDefault(true);

    // Turns a member handler into a slot that runs it through runGuarded with this dialog's
    // prompts. The handler pointer is captured by value because the slot outlives the constructor.
    const auto guarded = [this](void (TFontForm::*handler)()) {
        return [this, handler] { runGuarded(prompts_, [this, handler] { (this->*handler)(); }); };
    };
    connect(ListBox1, &QListWidget::itemClicked, this, guarded(&TFontForm::ListBox1Click));
    connect(ListBox2, &QListWidget::itemClicked, this, guarded(&TFontForm::ListBox2Click));
    connect(SnComboBox1, &QComboBox::activated, this, guarded(&TFontForm::SnComboBox1Change));
    // textEdited comes from the user's typing only, so the setEditText in FormShow does not reach
    // the editor through here.
    connect(SnComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typed spacing shows once it is a usable number; until then the window says what is wrong with it.
        showFieldHint();
        bool number = false;
        const int spacing = text.trimmed().toInt(&number);
        // Typing "12" applies 1 and then 12; "41" or an empty field changes only the hint.
        if (number && spacing >= 0 && spacing <= MaximumSpacing)
            runGuarded(prompts_, [this] { SnComboBox1Change(); });
    });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { showFieldHint(); });
    connect(CheckBox1, &QCheckBox::clicked, this, guarded(&TFontForm::CheckBox1Click));
    connect(SnButton1, &QPushButton::clicked, this, guarded(&TFontForm::SnButton1Click));
    connect(SnButton2, &QPushButton::clicked, this, guarded(&TFontForm::SnButton2Click));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(6);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Label2, 0, 1);
    layout->addWidget(Label3, 0, 2);
    layout->addWidget(Edit1, 1, 0);
    layout->addWidget(Edit2, 1, 1);
    layout->addWidget(SnComboBox1, 1, 2, Qt::AlignTop);
    layout->addWidget(ListBox1, 2, 0);
    layout->addWidget(ListBox2, 2, 1);
    layout->addWidget(Memo1, 3, 0, 1, 3);
    layout->addWidget(FieldHint, 4, 0, 1, 3);
    auto* buttons = dialogwidgets::buttonRow(*this, {SnButton1, SnButton2});
    buttons->insertWidget(0, CheckBox1);
    layout->addLayout(buttons, 5, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    // The window keeps the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFontForm::showEvent(QShowEvent* event)
{
    // The fields are filled before the base class handles the event, and are read from the editor
    // again at each showing.
    FormShow();
    QDialog::showEvent(event);
}

void TFontForm::FormShow()
{
    // These three values are what Cancel puts back, so they must be taken before any choice can
    // reach the editor.
    rememberedName_ = editor_.editorFont().family();
    rememberedSize_ = pointsOf(editor_.editorFont());
    rememberedSpacing_ = editor_.lineSpacing();
    SnComboBox1->setEditText(QString::number(rememberedSpacing_));
    Edit1->setText(rememberedName_);

    // The installed families, and the names this system draws with one of them (such as the default
    // "Courier New"), each once.
    QStringList names = familiesOnce();
    for (const QString& name : {rememberedName_, DefaultName}) {
        if (!names.contains(name) && usable(name)) {
            // Finds the place that keeps the list in order without regard to case; the search
            // relies on the names already being in that order.
            const auto at = std::lower_bound(names.begin(), names.end(), name, [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
            names.insert(at, name);
        }
    }
    ListBox1->clear();
    ListBox1->addItems(names);
    selectEqual(*ListBox1, rememberedName_);

    Edit2->setText(QString::number(rememberedSize_));
    selectEqual(*ListBox2, Edit2->text());

    Memo1->setPlainText(texts::in(prompts_.language(), Text::FontSample));
    // Filling the fields from code emits no textEdited, so a hint left from the previous showing
    // has to be refreshed here.
    showFieldHint();
}

namespace {

// What is wrong with a typed whole number, in the window's language; empty when it can be used.
QString problemWith(const QString& text, Text name, int minimum, int maximum, UiLanguage language)
{
    // toInt clears the flag for empty text, for "9.5" and for a number too large for int, so all
    // of them count as problems.
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    if (number && value >= minimum && value <= maximum)
        return QString();
    return Message(Text::NotWholeNumber, {text, name, minimum, maximum}).in(language);
}

} // namespace

// Shows one problem at a time, the size before the spacing, and clears the label when both are
// usable.
void TFontForm::showFieldHint()
{
    QString problem = problemWith(Edit2->text(), Text::FontSize, MinimumSize, MaximumSize, prompts_.language());
    if (problem.isEmpty())
        problem = problemWith(SnComboBox1->currentText(), Text::LineSpacing, 0, MaximumSpacing, prompts_.language());
    FieldHint->setText(problem);
}

// Makes the same check as problemWith, but reports through a prompt and hands the number back.
std::optional<int> TFontForm::wholeNumber(const QString& text, Text name, int minimum, int maximum)
{
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    if (number && value >= minimum && value <= maximum)
        return value;
    prompts_.show(Text::NotWholeNumber, text, name, minimum, maximum);
    return std::nullopt;
}

void TFontForm::setSampleFont()
{
    QFont font = Memo1->font();
    // The family is shown before the size is checked, so with an unusable size the sample still
    // changes family and keeps its former size.
    font.setFamily(Edit1->text());
    Memo1->setFont(font);
    if (const std::optional<int> size = wholeNumber(Edit2->text(), Text::FontSize, MinimumSize, MaximumSize)) {
        font.setPointSize(*size);
        Memo1->setFont(font);
    }
}

bool TFontForm::apply()
{
    // All three fields are checked before the editor is touched, so a failure in the last one
    // leaves nothing half applied.
    const QString name = Edit1->text().trimmed();
    if (!usable(name)) {
        // The message also names the family the editor stays with.
        const QString kept = editor_.editorFont().family();
        prompts_.show(Text::FontNotInstalled, name, kept);
        return false;
    }
    const std::optional<int> size = wholeNumber(Edit2->text(), Text::FontSize, MinimumSize, MaximumSize);
    if (!size)
        return false;
    const std::optional<int> spacing = wholeNumber(SnComboBox1->currentText(), Text::LineSpacing, 0, MaximumSpacing);
    if (!spacing)
        return false;
    setEditorFont(name, *size, *spacing);
    return true;
}

void TFontForm::setEditorFont(const QString& name, int size, int spacing)
{
    // Starts from the editor's current font, so properties other than family and size, such as
    // bold, carry over.
    QFont font = editor_.editorFont();
    font.setFamily(name);
    font.setPointSize(size);
    editor_.setEditorFont(font);
    editor_.setLineSpacing(spacing);
    // Emitted after font and spacing are both set, so a receiver that asks the editor sees the new
    // values.
    emit editorFontChanged(font);
}

void TFontForm::ListBox1Click()
{
    if (!ListBox1->currentItem())
        return;
    // apply() reads the field and not the list, so the choice must be copied first.
    Edit1->setText(ListBox1->currentItem()->text());
    setSampleFont();
    apply();
}

void TFontForm::ListBox2Click()
{
    if (!ListBox2->currentItem())
        return;
    Edit2->setText(ListBox2->currentItem()->text());
    setSampleFont();
    apply();
}

void TFontForm::SnComboBox1Change()
{
    apply();
}

void TFontForm::CheckBox1Click()
{
    // Unticking restores nothing; the fields keep what they hold.
    if (!CheckBox1->isChecked())
        return;
    Edit1->setText(DefaultName);
    Edit2->setText(DefaultSize);
    selectEqual(*ListBox1, DefaultName);
    selectEqual(*ListBox2, DefaultSize);
    showFieldHint();
    // Only the sample changes here, and the spacing field is left alone. The editor gets the
    // default font when something next calls apply(), such as OK.
    setSampleFont();
}

void TFontForm::SnButton1Click()
{
    // A field that cannot be used keeps the dialog open for correction.
    if (apply())
        accept();
}

void TFontForm::SnButton2Click()
{
    // Bypasses apply(), so unusable text in the fields cannot stop Cancel.
    setEditorFont(rememberedName_, rememberedSize_, rememberedSpacing_);
    // The qualified call matters: a plain reject() would enter the override below, which calls
    // this method again.
    QDialog::reject();
}

void TFontForm::reject()
{
    // Escape and closing the window arrive here, so they restore the editor just as the Cancel
    // button does.
    runGuarded(prompts_, [this] { SnButton2Click(); });
    // Still visible means the handler did not get as far as closing the dialog, so it is closed
    // here.
    if (isVisible())
        QDialog::reject();
}
