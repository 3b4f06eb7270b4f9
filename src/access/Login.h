#pragma once

#include "access/LoginCheck.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
struct LoginRecord;

// The login dialog that guards a library with a password at start: it closes only through OK, which
// is enabled while the user name and password match the library's, or through Exit.
class TLoginForm : public QDialog
{
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    // Asks for the record's user name and password, modally, centred on the screen. True after OK,
    // false after Exit. The entries are cleared again before it returns.
    bool Login(const LoginRecord& record);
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
};
