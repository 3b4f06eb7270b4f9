#pragma once

#include <QString>

// The help page shipped beside the program and the product's home page, opened by the desktop.
namespace helplinks {

// Opens help/Codicarta.html of the start folder; returns why it could not, or an empty text.
QString openHelp(const QString& startDirectory);
void openHomePage();

} // namespace helplinks
