#pragma once

#include "editor/EditorSearch.h"

#include <QDialog>

class Prompts;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Replace dialog: the text to find and its replacement, the options, scope, direction and origin.
// It lives for the whole run and keeps its values between openings.
class TReplaceForm : public QDialog
{
    Q_OBJECT
public:
    TReplaceForm(EditorSearch& search, Prompts& prompts, QWidget* parent = nullptr);

    // Shows the dialog modally, unless it is already up.
    void showModal();

    // The options the controls ask for (without Replace and ReplaceAll).
    ReplaceOptions ReadReplaceOptions() const;
    // OK: replaces the next match and closes.
    void SnButton1Click();
    // Replace All: replaces every match and closes.
    void SnButton3Click();
    // Cancel: closes without replacing.
    void SnButton2Click();

    QLabel* SnLabel1;
    QLineEdit* SnEdit1;
    QLabel* SnLabel2;
    QLineEdit* SnEdit2;
    QGroupBox* SnGroupBox1;
    QCheckBox* SnCheckBox1;
    QCheckBox* SnCheckBox2;
    QCheckBox* SnCheckBox4;
    QGroupBox* SnGroupBox2;
    QRadioButton* SnRadioButton1;
    QRadioButton* SnRadioButton2;
    QGroupBox* SnGroupBox3;
    QRadioButton* SnRadioButton3;
    QRadioButton* SnRadioButton4;
    QGroupBox* SnGroupBox4;
    QRadioButton* SnRadioButton5;
    QRadioButton* SnRadioButton6;
    QPushButton* SnButton1;
    QPushButton* SnButton3;
    QPushButton* SnButton2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void replaceAndClose(ReplaceOptions how);

    EditorSearch& search_;
    Prompts& prompts_;
};
