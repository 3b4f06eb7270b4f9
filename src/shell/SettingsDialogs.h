#pragma once

#include <QObject>

class Prompts;
class TFontForm;
class TMainForm;
class TOptionForm;
class TSynColorForm;
struct Settings;

// The three settings dialogs of the main window (syntax colours, editor font, options), made at start-up,
// hidden until asked for, in the window's skin and interface language, and tied to the parts they change.
class SettingsDialogs : public QObject
{
    Q_OBJECT
public:
    // settings are the main window's, which the dialogs keep current.
    SettingsDialogs(TMainForm& form, Settings& settings, Prompts& prompts);

    void showSynColor();
    void showFont();
    void showOptions();
    // The program is ending while a dialog is open: its unconfirmed changes are dropped as its Cancel
    // drops them, so that what is written at the end is what the user confirmed.
    void dropUnconfirmed();

    TSynColorForm* SynColorForm() const { return SynColorForm_; }
    TFontForm* FontForm() const { return FontForm_; }
    TOptionForm* OptionForm() const { return OptionForm_; }

private:
    // Opens the library at path from the options dialog; a path naming the open library opens nothing.
    bool switchLibrary(const QString& path);

    TMainForm& form_;
    Settings& settings_;
    TSynColorForm* SynColorForm_ = nullptr;
    TFontForm* FontForm_ = nullptr;
    TOptionForm* OptionForm_ = nullptr;
};
