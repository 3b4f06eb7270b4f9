#pragma once

#include "language/Texts.h"

#include <QDialog>
#include <QFont>
#include <QString>
#include <optional>

class CodeEditor;
class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The editor font dialog: the font name, size and extra line spacing of the editor. A choice in a list is
// applied to the editor at once; OK applies the fields, Cancel (or closing the window) puts back the values
// the editor had when the dialog opened. The dialog lives for the whole run and keeps its values.
class TFontForm : public QDialog
{
    Q_OBJECT
public:
    TFontForm(CodeEditor& editor, Prompts& prompts, QWidget* parent = nullptr);

    static inline const QString DefaultName = QStringLiteral("Courier New");
    static inline const QString DefaultSize = QStringLiteral("9");
    static constexpr int MinimumSize = 1;
    static constexpr int MaximumSize = 96;
    static constexpr int MaximumSpacing = 40;

    void FormShow();
    void ListBox1Click();
    void ListBox2Click();
    void SnComboBox1Change();
    void CheckBox1Click();
    void SnButton1Click();
    void SnButton2Click();

    // Applies the three fields to the editor; says what is wrong with a field, changes nothing and returns
    // false when one cannot be used.
    bool apply();

    QLabel* Label1;
    QLineEdit* Edit1;
    QListWidget* ListBox1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QListWidget* ListBox2;
    QLabel* Label3;
    QComboBox* SnComboBox1;
    QPlainTextEdit* Memo1;
    QLabel* FieldHint; // what is wrong with a typed size or spacing
    QCheckBox* CheckBox1;
    QPushButton* SnButton1;
    QPushButton* SnButton2;

signals:
    // The editor took this font (name and size), by a choice, OK or Cancel.
    void editorFontChanged(const QFont& font);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // The whole number in text, or says what is wrong with it and gives nothing.
    // name is what the number is (a font size, a line spacing).
    std::optional<int> wholeNumber(const QString& text, Text name, int minimum, int maximum);
    void setSampleFont();
    void showFieldHint();
    void setEditorFont(const QString& name, int size, int spacing);

    CodeEditor& editor_;
    Prompts& prompts_;
    QString rememberedName_;
    int rememberedSize_ = 9;
    int rememberedSpacing_ = 3;
};
