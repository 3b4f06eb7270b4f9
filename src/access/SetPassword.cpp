/*
 * Runs a modal dialog in two stages: the old login is checked first, then a new one is written or
 * the stored one cleared. SetPassword1Click refuses or calls FormShow, which resets the controls,
 * hands the stored record to check_ and tests the still empty fields. Edits to the old fields
 * repeat that test, and a match reaches unlock(), which swaps the enabled group of controls. Both
 * changes to the login go through store(), which depends on unlocked_. Hiding the dialog wipes the
 * entries, so FormShow has to run before each showing.
 */
#include "access/SetPassword.h"

#include "access/PasswordFields.h"
#include "access/PasswordHash.h"
#include "language/Prompts.h"
#include "store/DocumentStore.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

TSetPasswordForm::TSetPasswordForm(DocumentStore& store, Prompts& prompts, QWidget* parent)
    : QDialog(parent), store_(store), prompts_(prompts)
{
    setObjectName(QStringLiteral("SetPasswordForm"));
    setWindowTitle(QStringLiteral("Set Database Password"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    const char* const captions[] = {
        "Old Username:", "Old Password:", "New Username:", "New Password:", "Confirm Password:"};
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    QLineEdit** edits[] = {&SnEdit1, &SnEdit2, &SnEdit3, &SnEdit4, &SnEdit5};
    auto* entries = new QGridLayout;
    entries->setHorizontalSpacing(10);
    entries->setVerticalSpacing(8);
    entries->setColumnMinimumWidth(1, 200);
    for (int i = 0; i < 5; ++i) {
        // Rows 0 and 2 hold user names and are plain line edits; the other three come from
        // passwordfields::make. Object names count from 1, so i = 3 gives SnEdit4 and Label4.
        const QString edit = QStringLiteral("SnEdit%1").arg(i + 1);
        *edits[i] = i == 0 || i == 2 ? new QLineEdit(this) : passwordfields::make(this, edit);
        (*edits[i])->setObjectName(edit);
        *labels[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        (*labels[i])->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        (*labels[i])->setBuddy(*edits[i]);
        entries->addWidget(*labels[i], i, 0);
        entries->addWidget(*edits[i], i, 1);
    }
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1StringView(name));
        // QDialog makes its push buttons auto-default, which would let a focused button take over
        // Enter; with that off, SnButton1 stays the default.
        b->setAutoDefault(false);
        return b;
    };
    SnButton1 = button("SnButton1", "OK");
    SnButton3 = button("SnButton3", "Remove");
    SnButton2 = button("SnButton2", "Cancel");
    SnButton1->setDefault(true);

    connect(SnEdit1, &QLineEdit::textChanged, this, &TSetPasswordForm::SnEdit1Change);
    connect(SnEdit2, &QLineEdit::textChanged, this, &TSetPasswordForm::SnEdit2Change);
    connect(SnEdit4, &QLineEdit::textChanged, this, &TSetPasswordForm::SnEdit4Change);
    connect(SnEdit5, &QLineEdit::textChanged, this, &TSetPasswordForm::SnEdit5Change);
    connect(SnButton1, &QPushButton::clicked, this, &TSetPasswordForm::SnButton1Click);
    connect(SnButton2, &QPushButton::clicked, this, &TSetPasswordForm::SnButton2Click);
    connect(SnButton3, &QPushButton::clicked, this, &TSetPasswordForm::SnButton3Click);
    // A failed check changes nothing, so the user simply goes on typing.
    connect(&check_, &LoginCheck::result, this, [this](bool matches) {
        if (matches)
            unlock();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(14);
    layout->addLayout(entries);
    auto* buttons = new QHBoxLayout;
    // The platform's gap between push buttons (a skin's style sheet may leave none).
    buttons->setSpacing(
        std::max(6, style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal)));
    buttons->addStretch();
    buttons->addWidget(SnButton1);
    buttons->addWidget(SnButton3);
    buttons->addWidget(SnButton2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setLocked(true);
}

void TSetPasswordForm::SetPassword1Click()
{
    const QString path = QDir::toNativeSeparators(store_.path());
    // The first reason that applies wins, and the login record is read only from a library that is
    // open and writable.
    std::optional<Text> refusal;
    if (!store_.isOpen())
        refusal = Text::PasswordWithoutLibrary;
    else if (store_.isReadOnly())
        refusal = Text::PasswordLibraryReadOnly;
    else if (!store_.loginRecord().canHoldLogin)
        refusal = Text::PasswordWithoutLoginTable;
    if (refusal) {
        prompts_.show(*refusal, path);
        return;
    }
    FormShow();
    adjustSize();
    // rect() must already have its final size, hence adjustSize() first. With a 1920 x 1040 area
    // at the origin and a 400 x 260 dialog, (959, 519) - (199, 129) puts the corner at (760, 390).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

// SnButton1 is left out because it also depends on the two new passwords matching; see
// confirmationTest().
void TSetPasswordForm::setLocked(bool locked)
{
    unlocked_ = !locked;
    for (QWidget* old : QList<QWidget*>{Label1, Label2, SnEdit1, SnEdit2})
        old->setEnabled(locked);
    for (QWidget* fresh : QList<QWidget*>{Label3, Label4, Label5, SnEdit3, SnEdit4, SnEdit5, SnButton3})
        fresh->setEnabled(!locked);
}

void TSetPasswordForm::clearEntries()
{
    passwordfields::clearQuietly({SnEdit1, SnEdit2, SnEdit3, SnEdit4, SnEdit5});
}

void TSetPasswordForm::FormShow()
{
    clearEntries();
    setLocked(true);
    SnButton1->setEnabled(false);
    SnButton2->setEnabled(true);
    const LoginRecord record = store_.loginRecord();
    // The record must be set before unlockTest() below, which has to be called by hand because
    // nothing has been typed yet.
    check_.setRecord(record.username, record.usercode);
    // Focus is set before the test, since a match moves it on to SnEdit3.
    SnEdit1->setFocus();
    unlockTest();
}

void TSetPasswordForm::unlockTest()
{
    if (!unlocked_)
        check_.check(SnEdit1->text(), SnEdit2->text());
}

// The fields are enabled first because a disabled widget cannot take the focus. The old user name
// is carried over, so changing just the password needs no retyping of it.
void TSetPasswordForm::unlock()
{
    setLocked(false);
    SnEdit3->setText(SnEdit1->text());
    SnEdit3->setFocus();
}

void TSetPasswordForm::confirmationTest()
{
    SnButton1->setEnabled(unlocked_ && SnEdit4->text() == SnEdit5->text());
}

void TSetPasswordForm::SnEdit1Change()
{
    unlockTest();
}

void TSetPasswordForm::SnEdit2Change()
{
    unlockTest();
}

void TSetPasswordForm::SnEdit4Change()
{
    confirmationTest();
}

void TSetPasswordForm::SnEdit5Change()
{
    confirmationTest();
}

// A change reports failure by throwing; accept() is then skipped and the entries stay for another
// try. Exceptions not derived from std::exception pass through.
template <class Change> void TSetPasswordForm::store(Change&& change)
{
    if (!unlocked_)
        return;
    try {
        change();
    } catch (const std::exception& error) {
        prompts_.show(Text::PasswordNotStored, QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

void TSetPasswordForm::SnButton1Click()
{
    if (SnEdit4->text() != SnEdit5->text())
        return;
    store([this] {
        // Making the hash takes a moment.
        struct WaitCursor
        {
            WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            // Also runs when writeLogin throws, so the normal cursor is back before store() shows
            // its message.
            ~WaitCursor() { QApplication::restoreOverrideCursor(); }
        } wait;
        store_.writeLogin(SnEdit3->text(), passwordhash::storedForm(SnEdit4->text()));
    });
}

void TSetPasswordForm::SnButton3Click()
{
    store([this] { store_.clearLogin(); });
}

void TSetPasswordForm::SnButton2Click()
{
    reject();
}

// accept() and reject() both hide the dialog, so a stored change and a cancelled one are cleaned
// up here alike. unlocked_ keeps its value until FormShow locks the dialog again.
void TSetPasswordForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Nothing typed stays in the dialog once it is gone; the next showing asks again.
    check_.clear();
    clearEntries();
}
