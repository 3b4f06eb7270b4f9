#pragma once

#include "editor/HighlighterTable.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class Catalogue;
class ColorComboBox;
class Prompts;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The syntax colour dialog: gives each language of the catalogue a syntax library, and recolours and
// restyles the token classes of the highlighters. Colour and style changes go straight into the live
// highlighters, so the editor shows them at once; OK writes the colour file, Cancel (or closing the window)
// reads it back. The dialog lives for the whole run and keeps its control values between openings.
class TSynColorForm : public QDialog
{
    Q_OBJECT
public:
    // folder is the start folder, which holds SynColor.ini and default/SynColor.ini.
    TSynColorForm(HighlighterTable& highlighters, Catalogue& catalogue, Prompts& prompts, QString folder,
                  QWidget* parent = nullptr);

    // The library names of the library box, in list order.
    static const QStringList LibraryNames;
    // The highlighter (its object name) that a library text edits; empty for a text that edits none.
    static QString highlighterOf(const QString& library);
    // Whether the library has the class; "CSS" has none.
    static bool hasClass(const QString& library, TokenClass tokenClass);

    // Handlers of the controls, called by their user events.
    void FormShow();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void ShowClassColours();
    void ApplyClassColours();
    void CheckBox5Click();
    void Button1Click();
    void Button2Click();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* Label2;
    QComboBox* ComboBox2;
    QLabel* Label3;
    QComboBox* ComboBox3;
    QLabel* Label4;
    ColorComboBox* ComboBox4;
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QGroupBox* GroupBox3;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;
    // Escape and the title bar's close button drop the changes as Cancel does.
    void reject() override;

private:
    // The highlighter index and class the boxes name, when the library edits that class.
    struct Target
    {
        int highlighter;
        TokenClass tokenClass;
    };
    std::optional<Target> target() const;
    void updatePlaceholders();

    HighlighterTable& highlighters_;
    Catalogue& catalogue_;
    Prompts& prompts_;
    QString folder_;
    bool FillingControls = false;
};
