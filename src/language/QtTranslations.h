#pragma once

#include "language/Texts.h"

#include <QLocale>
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

    // Installs the translation of the language into the application and makes Chinese the default locale,
    // or removes both again for English. False when Chinese was asked for and Qt's Chinese file could not be
    // loaded: Qt's texts then stay English.
    bool apply(UiLanguage language);
    bool isInstalled() const { return installed_; }

private:
    QString folder_;
    QLocale locale_; // the default locale before Chinese was applied
    std::unique_ptr<QTranslator> translator_;
    std::unique_ptr<QTranslator> missing_; // the few texts Qt's file lacks
    bool installed_ = false;
};
