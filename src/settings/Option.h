#pragma once

#include "language/Prompts.h"
#include "settings/Settings.h"
#include "settings/ViewToggles.h"

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The options dialog: most settings of the program on one page. The Show boxes act at once (Cancel puts the
// six parts back); everything else waits for OK, which applies it to the main window in a fixed order.
// Nothing is written to the settings file here: that happens when the main window closes. The dialog lives
// for the whole run; each opening reloads it from the main window.
class TOptionForm : public QDialog
{
    Q_OBJECT
public:
    struct Deps
    {
        ViewToggles& toggles;
        // The main window's settings: drag options, the three views, the library path, auto-save.
        Settings& settings;
        Prompts& prompts;
        std::function<UiLanguage()> language;
        std::function<int()> skin;
        // Puts the three views' fonts and colours of the settings on the tree, the gutter and the editor.
        std::function<void()> applyViews;
        std::function<void(bool on, int minutes)> setAutoSave;
        // Opens the library at this path in place of the open one (asking to save first); false when it
        // could not be opened and the open one stayed.
        std::function<bool(const QString& path)> switchLibrary;
        std::function<void(UiLanguage)> applyLanguage;
        std::function<void(int skin)> applySkin;
    };

    explicit TOptionForm(Deps deps, QWidget* parent = nullptr);

    // The skin numbers of the five skin buttons, in button order.
    static constexpr std::array<int, 5> SkinButtonNumbers = {2, 1, 3, 4, 5};

    void FormShow();
    void SnCheckBoxShowClick(ViewToggles::Element element);
    void ChangeFont(int view);
    void ChangeBackground(int view);
    void SnButton1Click();
    void SnCheckBox7Click();
    void SnButton2Click();
    void SnButton3Click();

    // The pending choices of this opening.
    std::optional<UiLanguage> chosenLanguage() const { return chosenLanguage_; }
    int chosenSkin() const { return chosenSkin_; }
    // The font and background being edited for a view (Settings::TitleViewStyle, GutterStyle, EditorStyle).
    const ViewStyle& preview(int view) const { return views_.at(std::size_t(view)); }

    QGroupBox* SnGroupBox1;                                      // Show
    std::array<QCheckBox*, ViewToggles::Count> SnCheckBoxShow{}; // SnCheckBox1 ... SnCheckBox6
    QGroupBox* SnGroupBox2;                                      // Language
    QRadioButton* SnRadioButton6;
    QRadioButton* SnRadioButton7;
    QGroupBox* SnGroupBox3;                     // Skin
    std::array<QRadioButton*, 5> SkinButtons{}; // SnRadioButton8 ... SnRadioButton12
    QGroupBox* SnGroupBox4;                     // Drag text to
    QGroupBox* SnGroupBox5;                     // Document
    QRadioButton* SnRadioButton4;
    QRadioButton* SnRadioButton5;
    QGroupBox* SnGroupBox6; // Position
    QRadioButton* SnRadioButton2;
    QRadioButton* SnRadioButton1;
    QRadioButton* SnRadioButton3;
    QGroupBox* SnGroupBox7;                    // View
    std::array<QLabel*, 3> Previews{};         // SnRichEdit3, SnRichEdit1, SnRichEdit4 in view order
    std::array<QPushButton*, 3> FontButtons{}; // SnButton7, SnButton4, SnButton8
    std::array<QPushButton*, 3> BackButtons{}; // SnButton6, SnButton5, SnButton9
    QGroupBox* SnGroupBox8;                    // Database
    QLabel* SnLabel1;
    QLineEdit* SnEdit1;
    QPushButton* SnButton1;
    QCheckBox* SnCheckBox9;
    QCheckBox* SnCheckBox8;
    QComboBox* SnComboBox1;
    QLabel* SnLabel2;
    QCheckBox* SnCheckBox7;
    QPushButton* SnButton2;
    QPushButton* SnButton3;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPreview(int view);
    void setShowBoxes(const std::array<bool, ViewToggles::Count>& states);

    Deps p_;
    std::array<bool, ViewToggles::Count> shownAtOpening_{};
    std::array<ViewStyle, 3> views_;
    QString pathAtOpening_;
    bool autoSaveAtOpening_ = false;
    QString minutesAtOpening_;
    std::optional<UiLanguage> chosenLanguage_;
    int chosenSkin_ = 0;
};
