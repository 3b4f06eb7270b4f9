/*
 * Reads the login record of a library and runs the modal dialog that asks for its user name and
 * password. An edit of either entry goes through verify() to check_, whose result signal switches
 * the OK button, so the form compares no password itself. Login() prepares the form, runs it, and
 * after OK may have the store keep a renewed hash, made from the copy that SnButton1Click puts in
 * accepted_. Hiding the form empties the entries, so that copy has to be taken before done().
 */
#include "access/Login.h"

#include "access/PasswordFields.h"
#include "access/PasswordHash.h"
#include "language/Prompts.h"
#include "store/DocumentStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(QStringLiteral("Login"));
    // A title without a close box or any other button; above every other window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QLatin1StringView(name));
        return l;
    };
    Label1 = label("Label1", "The datebase has been encrypted.");
    Label2 = label("Label2", "Please input the username and password.");
    Label3 = label("Label3", "Username:");
    Label4 = label("Label4", "Password:");
    SnEdit1 = new QLineEdit(this);
    SnEdit1->setObjectName(QStringLiteral("SnEdit1"));
    SnEdit2 = passwordfields::make(this, QStringLiteral("SnEdit2"));
    Label3->setBuddy(SnEdit1);
    Label4->setBuddy(SnEdit2);
    SnButton1 = new QPushButton(QStringLiteral("OK"), this);
    SnButton1->setObjectName(QStringLiteral("SnButton1"));
    SnButton1->setEnabled(false);
    SnButton1->setDefault(true);
    SnButton2 = new QPushButton(QStringLiteral("Exit"), this);
    SnButton2->setObjectName(QStringLiteral("SnButton2"));
    // Otherwise Exit would become the default button on taking the focus, and Enter would press it
    // instead of OK.
    SnButton2->setAutoDefault(false);

    connect(SnEdit1, &QLineEdit::textChanged, this, &TLoginForm::SnEdit1Change);
    connect(SnEdit2, &QLineEdit::textChanged, this, &TLoginForm::SnEdit2Change);
    connect(SnButton1, &QPushButton::clicked, this, &TLoginForm::SnButton1Click);
    connect(SnButton2, &QPushButton::clicked, this, &TLoginForm::SnButton2Click);
    connect(&check_, &LoginCheck::result, SnButton1, &QPushButton::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(10);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    auto* entries = new QGridLayout;
    entries->setHorizontalSpacing(10);
    entries->addWidget(Label3, 0, 0);
    entries->addWidget(SnEdit1, 0, 1);
    entries->addWidget(Label4, 1, 0);
    entries->addWidget(SnEdit2, 1, 1);
    entries->setColumnMinimumWidth(1, 180);
    layout->addLayout(entries);
    auto* buttons = new QHBoxLayout;
    // The platform's gap between push buttons (a skin's style sheet may leave none).
    buttons->setSpacing(
        std::max(6, style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal)));
    buttons->addStretch();
    buttons->addWidget(SnButton1);
    buttons->addWidget(SnButton2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<LoginRecord> loginRecordAtStart(DocumentStore& store, Prompts& prompts,
                                              const std::function<void()>& beforeMessage)
{
    try {
        return store.loginRecord();
    } catch (const sqlite::StoreError& error) {
        // An empty function would throw when called. An exception other than StoreError goes on to
        // the caller.
        if (beforeMessage)
            beforeMessage();
        prompts.show(Text::LoginRecordUnreadable, error.message());
        return std::nullopt;
    }
}

// Defined here, where SecretBytes is complete: the header only declares it, and the unique_ptr
// needs its destructor.
TLoginForm::~TLoginForm() = default;

void TLoginForm::prepare(const LoginRecord& record)
{
    // The entries change without a signal, so no verification starts and the button has to be
    // disabled by hand below.
    passwordfields::clearQuietly({SnEdit1, SnEdit2});
    check_.setRecord(record.username, record.usercode);
    SnButton1->setEnabled(false);
    SnEdit1->setFocus();
}

bool TLoginForm::Login(const LoginRecord& record, DocumentStore* store)
{
    prepare(record);
    // The size must be settled before the move, which subtracts half of it: a 300 by 200 dialog on
    // a free area of 1920 by 1040 at the origin goes to 959 - 149 = 810, 519 - 99 = 420.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const bool passed = exec() == QDialog::Accepted;
    // The entries are already empty here, so the password comes from accepted_. An empty record
    // needs no renewal, a plain one does.
    if (passed && store && accepted_ && passwordhash::needsRenewal(record.usercode)) {
        try {
            store->writeLogin(record.username, passwordhash::storedForm(*accepted_));
        } catch (const std::exception&) {
            // A read-only or damaged file keeps the old form, which still verifies: the next login tries again.
        }
    }
    // Dropping the copy wipes its bytes, whether or not it was stored.
    accepted_.reset();
    return passed;
}

void TLoginForm::verify()
{
    // Disabled first, because check() answers at once for a record that is not a hash: the other
    // way round, a match would be switched off again.
    SnButton1->setEnabled(false);
    check_.check(SnEdit1->text(), SnEdit2->text());
}

void TLoginForm::SnEdit1Change()
{
    verify();
}

void TLoginForm::SnEdit2Change()
{
    verify();
}

void TLoginForm::SnButton1Click()
{
    // The slot is public and can be called without the button, so the result is asked for again.
    if (!check_.matches())
        return;
    QString password = SnEdit2->text();
    accepted_ = std::make_unique<passwordhash::SecretBytes>(password);
    passwordhash::wipe(password);
    done(QDialog::Accepted);
}

void TLoginForm::SnButton2Click()
{
    // Ends through done(), since reject() is overridden to do nothing.
    done(QDialog::Rejected);
}

void TLoginForm::reject() {}

void TLoginForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Restored from the event loop, after this change has been handled; by then the dialog may
    // have been closed, hence the visibility test.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                showNormal();
        });
}

void TLoginForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // The entries leave no trace in the dialog once it is gone.
    check_.clear();
    passwordfields::clearQuietly({SnEdit1, SnEdit2});
    SnButton1->setEnabled(false);
}
