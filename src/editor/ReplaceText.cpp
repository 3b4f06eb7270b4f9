/*
 * Builds the replace dialog and turns its fields into one call of EditorSearch::SearchReplace. OK
 * and Replace All both end in replaceAndClose, which reads the two texts, combines the ticked
 * options with the flags of the button and then closes the dialog. Cancel closes it without a
 * search. The widgets themselves hold the user's choices; no separate copy is kept.
 */
#include "editor/ReplaceText.h"

#include "editor/DialogWidgets.h"
#include "editor/EditorMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using dialogwidgets::group;
using dialogwidgets::make;

TReplaceForm::TReplaceForm(EditorSearch& search, Prompts& prompts, QWidget* parent)
    : QDialog(parent), search_(search), prompts_(prompts)
{
    dialogwidgets::dialogFrame(*this, "ReplaceForm", QStringLiteral("Replace Text"));

    SnLabel1 = make<QLabel>(this, "SnLabel1", QStringLiteral("&Text to find:"));
    SnEdit1 = make<QLineEdit>(this, "SnEdit1");
    SnLabel2 = make<QLabel>(this, "SnLabel2", QStringLiteral("&Replace with:"));
    SnEdit2 = make<QLineEdit>(this, "SnEdit2");
    // The buddies make the labels' shortcuts work: Alt+T and Alt+R move the focus into the edits.
    SnLabel1->setBuddy(SnEdit1);
    SnLabel2->setBuddy(SnEdit2);
    // Both edits share a grid column, so this width holds for the second one too.
    SnEdit1->setMinimumWidth(260);

    SnCheckBox1 = make<QCheckBox>(this, "SnCheckBox1", QStringLiteral("&Case sensitive"));
    SnCheckBox2 = make<QCheckBox>(this, "SnCheckBox2", QStringLiteral("&Whole words only"));
    SnCheckBox4 = make<QCheckBox>(this, "SnCheckBox4", QStringLiteral("&Prompt on replace"));
    SnCheckBox4->setChecked(true);
    SnGroupBox1 =
        group(this, "SnGroupBox1", QStringLiteral("Options:"), {SnCheckBox1, SnCheckBox2, SnCheckBox4}, Qt::Horizontal);

    SnRadioButton1 = make<QRadioButton>(this, "SnRadioButton1", QStringLiteral("&Global"));
    SnRadioButton2 = make<QRadioButton>(this, "SnRadioButton2", QStringLiteral("&Selected text"));
    SnGroupBox2 = group(this, "SnGroupBox2", QStringLiteral("Scope:"), {SnRadioButton1, SnRadioButton2});
    SnRadioButton3 = make<QRadioButton>(this, "SnRadioButton3", QStringLiteral("&Forward"));
    SnRadioButton4 = make<QRadioButton>(this, "SnRadioButton4", QStringLiteral("&Backward"));
    SnGroupBox3 = group(this, "SnGroupBox3", QStringLiteral("Direction:"), {SnRadioButton3, SnRadioButton4});
    // The shortcut is O because F already belongs to Forward and R to the replacement text.
    SnRadioButton5 = make<QRadioButton>(this, "SnRadioButton5", QStringLiteral("Fr&om cursor"));
    SnRadioButton6 = make<QRadioButton>(this, "SnRadioButton6", QStringLiteral("&Entire scope"));
    SnGroupBox4 = group(this, "SnGroupBox4", QStringLiteral("Origin:"), {SnRadioButton5, SnRadioButton6});
    // Radio buttons exclude each other within one parent, and all six are created under the
    // dialog, so this must follow the group calls. The result is Global, Forward and From cursor.
    for (QRadioButton* first : {SnRadioButton1, SnRadioButton3, SnRadioButton5})
        first->setChecked(true);

    SnButton1 = make<QPushButton>(this, "SnButton1", QStringLiteral("OK"));
    SnButton3 = make<QPushButton>(this, "SnButton3", QStringLiteral("Replace All"));
    SnButton2 = make<QPushButton>(this, "SnButton2", QStringLiteral("Cancel"));
    // Enter pressed in either edit triggers OK, a single replace and not Replace All.
    SnButton1->setDefault(true);
    // The two buttons that start a replacement go through runGuarded; Cancel does no work that
    // needs it.
    connect(SnButton1, &QPushButton::clicked, this, [this] { runGuarded(prompts_, [this] { SnButton1Click(); }); });
    connect(SnButton3, &QPushButton::clicked, this, [this] { runGuarded(prompts_, [this] { SnButton3Click(); }); });
    connect(SnButton2, &QPushButton::clicked, this, [this] { SnButton2Click(); });

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(8);
    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(8);
    texts->addWidget(SnLabel1, 0, 0);
    texts->addWidget(SnEdit1, 0, 1);
    texts->addWidget(SnLabel2, 1, 0);
    texts->addWidget(SnEdit2, 1, 1);
    layout->addLayout(texts, 0, 0, 1, 3);
    // The three choices of two each side by side under the options, so that no group stands half empty.
    layout->addWidget(SnGroupBox1, 1, 0, 1, 3);
    layout->addWidget(SnGroupBox2, 2, 0);
    layout->addWidget(SnGroupBox3, 2, 1);
    layout->addWidget(SnGroupBox4, 2, 2);
    layout->addLayout(dialogwidgets::buttonRow(*this, {SnButton1, SnButton3, SnButton2}), 3, 0, 1, 3);
    // Keeps the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TReplaceForm::showModal()
{
    // exec() blocks until the dialog closes. A call while it is already open does nothing, as a
    // second exec() would nest another event loop.
    if (!isVisible())
        exec();
}

void TReplaceForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at each showing, so typing at once overwrites the text left from the last search.
    SnEdit1->setFocus();
    SnEdit1->selectAll();
}

// Reads just the second button of each radio pair, since the first is the absence of the flag. An
// untouched dialog gives Prompt alone. Replace and ReplaceAll are added by the caller.
ReplaceOptions TReplaceForm::ReadReplaceOptions() const
{
    ReplaceOptions options;
    options.setFlag(ReplaceOption::MatchCase, SnCheckBox1->isChecked());
    options.setFlag(ReplaceOption::WholeWord, SnCheckBox2->isChecked());
    options.setFlag(ReplaceOption::Prompt, SnCheckBox4->isChecked());
    options.setFlag(ReplaceOption::SelectedOnly, SnRadioButton2->isChecked());
    options.setFlag(ReplaceOption::Backwards, SnRadioButton4->isChecked());
    options.setFlag(ReplaceOption::EntireScope, SnRadioButton6->isChecked());
    return options;
}

void TReplaceForm::replaceAndClose(ReplaceOptions how)
{
    // With nothing to find the message comes, nothing is replaced, and the dialog still closes.
    if (SnEdit1->text().isEmpty())
        editormessages::nothingToFind(prompts_);
    search_.SearchReplace(SnEdit1->text(), SnEdit2->text(), ReadReplaceOptions() | how);
    // Comes after the search, so the dialog is still open while replacing runs, and an exception
    // from SearchReplace skips the closing.
    accept();
}

void TReplaceForm::SnButton1Click()
{
    replaceAndClose(ReplaceOption::Replace);
}

void TReplaceForm::SnButton3Click()
{
    // ReplaceAll goes along with Replace and does not stand in for it. Prompt still applies if
    // ticked.
    replaceAndClose(ReplaceOption::Replace | ReplaceOption::ReplaceAll);
}

void TReplaceForm::SnButton2Click()
{
    reject();
}
