#pragma once

#include "access/LoginCheck.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class DocumentStore;
class Prompts;
class QLabel;
class QLineEdit;
class QPushButton;
struct LoginRecord;
namespace passwordhash {
class SecretBytes;
}

// The login record of the library open at start. When it cannot be read, the library must not be shown
// without its login: beforeMessage runs (it hides the documents), the user is told what is wrong and how
// to repair it, and nothing is returned, so that the program ends.
std::optional<LoginRecord> loginRecordAtStart(DocumentStore& store, Prompts& prompts,
                                              const std::function<void()>& beforeMessage);

// The login dialog that guards a library with a password at start: it closes only through OK, which
// is enabled while the user name and password match the library's, or through Exit.
class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);
    ~TLoginForm() override;

    // Asks for the record's user name and password, modally, centred on the screen. True after OK,
    // false after Exit. The entries are cleared again before it returns. After OK, a password the record
    // keeps as typed, or as a hash of other limits than ours, is stored in store as a new hash (where it
    // cannot be, it stays as it was and is renewed at a later login).
    bool Login(const LoginRecord& record, DocumentStore* store = nullptr);
    // Prepares the dialog for the record without showing it: empty entries, OK disabled.
    void prepare(const LoginRecord& record);

    // Both run the verification; OK stays disabled until its result for the present entry is a match.
    void SnEdit1Change();
    void SnEdit2Change();
    void SnButton1Click();
    void SnButton2Click();

    LoginCheck& check() { return check_; }

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* SnEdit1;
    QLineEdit* SnEdit2;
    QPushButton* SnButton1;
    QPushButton* SnButton2;

protected:
    // Escape and the window manager's close do nothing: only OK and Exit end the dialog.
    void reject() override;
    void hideEvent(QHideEvent* event) override;
    // Minimised by the window manager, it comes back: the main window is hidden, so nothing else would.
    void changeEvent(QEvent* event) override;

private:
    void verify();

    LoginCheck check_;
    // The password OK was pressed with, until its stored form has been renewed.
    std::unique_ptr<passwordhash::SecretBytes> accepted_;
};
