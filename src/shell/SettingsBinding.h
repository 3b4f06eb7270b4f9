#pragma once

#include "settings/Settings.h"

class TMainForm;

// Puts the values of the settings file into the main window's parts at start, and reads them back from
// those parts for the file at shutdown: the parts hold the state while the program runs.
namespace settingsbinding {

// Applies every value in file order: language, skin, lock, word wrap, splitter, pop window place, syntax
// selection, stored position, auto-save, the six view switches, the three views' fonts and colours, the
// recent list.
void ReadSettings(TMainForm& form, const Settings& settings);

// Puts the fonts and colours of the three views (catalogue tree, gutter, editor) on their parts.
void applyViews(TMainForm& form, const Settings& settings);

// The values as they stand now; those no part holds come from stored.
Settings collect(TMainForm& form, const Settings& stored);

} // namespace settingsbinding
