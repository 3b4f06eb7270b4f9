#pragma once

#include "language/Multilanguages.h"
#include "language/Prompts.h"
#include "language/QtPropertyAccess.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace importer {

// What the Importer takes from the main program's settings file, Codicarta.ini, read by line position: the
// interface language (line 3), the skin (line 4) and the library path (line 11). A missing or short file
// gives the values a new library has.
struct ImporterSettings
{
    QString language = QStringLiteral("English");
    QString skin = QStringLiteral("WinXP");
    QString database = QStringLiteral("Codicarta.dat");

    static ImporterSettings read(const QString& path);
};

// Where Auto Backup copies the target before an import: codicarta.dat gives codicarta.import.bak. Not the
// library's own backup name (codicarta.bak): Codicarta overwrites that one at every opening, and finding it at
// start it takes it for the last save of a session that did not end, whose restore would drop the import.
QString importBackupPathFor(const QString& target);

// The window of the Importer ("Old Version Database Importer"): copies the documents of a previous-version
// database (folianta.mdb, Jet or SQLite) into a library of this version, skipping titles the library holds.
class TImporterForm : public QDialog
{
    Q_OBJECT
public:
    // startDirectory holds Codicarta.ini and the folder lng; prompts is the one door to the user.
    TImporterForm(const QString& startDirectory, Prompts& prompts, QWidget* parent = nullptr);

    // Reads the settings file and sets language, skin and target path.
    void FormCreate();

    void SnButton1Click(); // Import
    void SnButton2Click(); // Exit
    void SnButton3Click(); // Browse for the source
    void SnButton4Click(); // Browse for the target
    // Writes the window's texts into lng/ImporterForm.txt beside the program, for making language files.
    void SnButton5Click();

    // The skin number in use (skins::WinXP unless the settings name another).
    int skin() const { return skin_; }
    // The language file laid over the window, empty when none.
    QString languageFile() const { return language_.LanguageFile(); }
    UiLanguage uiLanguage() const;

    QLineEdit* SnEdit1;
    QLineEdit* SnEdit2;
    QCheckBox* SnCheckBox1;

private:
    void import();

    QString startDirectory_;
    Prompts& prompts_;
    QtPropertyAccess access_;
    TMultiLanguages language_;
    QString uiLanguageText_ = QStringLiteral("English");
    int skin_;
    QLabel* SnLabel1;
    QLabel* SnLabel2;
    QPushButton* SnButton1;
    QPushButton* SnButton2;
    QPushButton* SnButton3;
    QPushButton* SnButton4;
    QPushButton* SnButton5;
};

} // namespace importer
