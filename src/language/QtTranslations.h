#pragma once

#include "language/Texts.h"

#include <QString>
#include <memory>

class QTranslator;

// Qt's own texts in the interface language: the file, font, colour and print dialogs, the standard buttons
// and the context menus of text boxes, from the translations Qt ships (qtbase_zh_CN). Switching to English
// removes them again.
class QtTranslations
{
public:
    // folder holds Qt's translation files; by default where this Qt keeps them.
    QtTranslations();
    explicit QtTranslations(const QString& folder);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs the translation of the language into the application, or removes it for English. False when
    // Chinese was asked for and Qt's Chinese file could not be loaded: Qt's texts then stay English.
    bool apply(UiLanguage language);
    bool isInstalled() const { return installed_; }

private:
    QString folder_;
    std::unique_ptr<QTranslator> translator_;
    bool installed_ = false;
};
