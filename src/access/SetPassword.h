#pragma once

#include "access/LoginCheck.h"

#include <QDialog>

class DocumentStore;
class Prompts;
class QLabel;
class QLineEdit;
class QPushButton;

// Database > Set Password: sets, changes or removes the user name and password that the open library
// asks for at start. It unlocks once the present user name and password are entered (at once when
// none are set); the change is written to the library at once and applies from the next start.
//
// Its object name, SetPasswordForm, is the name a skin addresses it by.
class TSetPasswordForm : public QDialog
{
    Q_OBJECT
public:
    TSetPasswordForm(DocumentStore& store, Prompts& prompts, QWidget* parent = nullptr);

    // Shows the dialog modally, centred on the screen, or says why the open library cannot hold a login.
    void SetPassword1Click();
    // Every control to its opening state, the login record read anew, then the unlock test.
    void FormShow();

    void SnEdit1Change();
    void SnEdit2Change();
    void SnEdit4Change();
    void SnEdit5Change();
    void SnButton1Click();
    void SnButton2Click();
    void SnButton3Click();

    bool isUnlocked() const { return unlocked_; }
    LoginCheck& check() { return check_; }

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* SnEdit1;
    QLineEdit* SnEdit2;
    QLineEdit* SnEdit3;
    QLineEdit* SnEdit4;
    QLineEdit* SnEdit5;
    QPushButton* SnButton1;
    QPushButton* SnButton2;
    QPushButton* SnButton3;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void unlockTest();
    void unlock();
    void confirmationTest();
    void setLocked(bool locked);
    void clearEntries();
    // Runs a change of the stored login; closes the dialog when it was made, else says why and stays.
    template <class Change> void store(Change&& change);

    DocumentStore& store_;
    Prompts& prompts_;
    LoginCheck check_;
    bool unlocked_ = false;
};
