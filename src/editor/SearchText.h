#pragma once

#include <QDialog>

class EditorSearch;
class Prompts;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Find dialog: the text to find, case and whole-word options and the scope. It lives for the whole
// run and keeps its values between openings.
class TSearchForm : public QDialog
{
    Q_OBJECT
public:
    TSearchForm(EditorSearch& search, Prompts& prompts, QWidget* parent = nullptr);

    // Shows the dialog modally, unless it is already up.
    void showModal();

    // OK: searches and closes; with nothing to find it says so and stays open.
    void SnButton1Click();
    // Cancel: closes.
    void SnButton2Click();

    QLabel* Label1;
    QLineEdit* Edit1;
    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    EditorSearch& search_;
    Prompts& prompts_;
};
