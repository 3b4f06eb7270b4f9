#pragma once

#include "language/Prompts.h"

#include <QString>

// The help pages shipped beside the program and the product's home page, opened by the desktop.
namespace helplinks {

// The help page of the interface language in the start folder: help/CodicartaChn.html for Chinese when it is
// there, else help/Codicarta.html.
QString helpPage(const QString& startDirectory, UiLanguage language);
// Opens helpPage(); returns why it could not, or an empty text.
QString openHelp(const QString& startDirectory, UiLanguage language);
void openHomePage();

} // namespace helplinks
