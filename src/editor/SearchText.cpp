/*
 * Runs the modal Find dialog and passes what the user typed to EditorSearch. The constructor
 * builds the controls and wires the two buttons; showModal starts the event loop, and showEvent
 * readies the text box on each opening. OK reads the controls straight into one FindInEditor call
 * and then closes. Nothing resets the controls, so the last pattern and options still stand there
 * next time.
 */
#include "editor/SearchText.h"

#include "editor/DialogWidgets.h"
#include "editor/EditorMessages.h"
#include "editor/EditorSearch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using dialogwidgets::group;
using dialogwidgets::make;

TSearchForm::TSearchForm(EditorSearch& search, Prompts& prompts, QWidget* parent)
    : QDialog(parent), search_(search), prompts_(prompts)
{
    dialogwidgets::dialogFrame(*this, "SearchForm", QStringLiteral("Find Text"));

    Label1 = make<QLabel>(this, "Label1", QStringLiteral("&Text to find:"));
    Edit1 = make<QLineEdit>(this, "Edit1");
    Edit1->setMinimumWidth(240);
    Label1->setBuddy(Edit1);

    CheckBox1 = make<QCheckBox>(this, "CheckBox1", QStringLiteral("&Case sensitive"));
    CheckBox2 = make<QCheckBox>(this, "CheckBox2", QStringLiteral("&Whole words only"));
    GroupBox1 = group(this, "GroupBox1", QStringLiteral("Options"), {CheckBox1, CheckBox2});
    RadioButton1 = make<QRadioButton>(this, "RadioButton1", QStringLiteral("&Global"));
    RadioButton2 = make<QRadioButton>(this, "RadioButton2", QStringLiteral("&Selected text"));
    GroupBox2 = group(this, "GroupBox2", QStringLiteral("Scope"), {RadioButton1, RadioButton2});
    // One scope is set from the start, so SnButton1Click can read RadioButton1 alone: unchecked
    // means the selected text.
    RadioButton1->setChecked(true);

    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { runGuarded(prompts_, [this] { SnButton1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { SnButton2Click(); });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(Label1);
    findRow->addWidget(Edit1, 1);
    layout->addLayout(findRow, 0, 0, 1, 2);
    layout->addWidget(GroupBox1, 1, 0);
    layout->addWidget(GroupBox2, 1, 1);
    layout->addLayout(dialogwidgets::buttonRow(*this, {Button1, Button2}), 2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSearchForm::showModal()
{
    // A second exec() on a visible dialog would start another event loop inside the first one.
    if (!isVisible())
        exec();
}

void TSearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
    // With the old pattern selected, the first key typed replaces it.
    Edit1->selectAll();
}

void TSearchForm::SnButton1Click()
{
    const QString pattern = Edit1->text();
    if (pattern.isEmpty()) {
        editormessages::nothingToFind(prompts_);
        return;
    }
    // The length counts UTF-16 units, so "int" passes 3. The search runs before accept(), while
    // the dialog is still up.
    search_.FindInEditor(pattern, int(pattern.size()), RadioButton1->isChecked(), CheckBox2->isChecked(),
                         CheckBox1->isChecked());
    accept();
}

void TSearchForm::SnButton2Click()
{
    reject();
}
